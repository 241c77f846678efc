#include "header_array/har_files.h"

#include "core/state_registry.h"
#include "core/termination.h"
#include "core/fixed_field.h"
#include "header_array/read_header_methods.h"

namespace har_files {

std::unique_ptr<registry_t> index;

namespace {

using header_index_types::header_index;
using termination::error_class;
using termination::routine;

// The unit's header dictionary, or null.
unit_index* unit_dict(int32_t unitnr) {
  if (!index) return nullptr;
  auto it = index->find(unitnr);
  return it == index->end() ? nullptr : it->second.get();
}

}  // namespace

std::string coded_header_name(int32_t n) {
  std::string s = "X";
  s += static_cast<char>(128 + (n / 10000) % 100);
  s += static_cast<char>(128 + (n / 100) % 100);
  s += static_cast<char>(128 + n % 100);
  return s;
}

void ensure_har_file_index(int32_t unitnr, size_t expected) {
  if (!index) index = std::make_unique<registry_t>();
  // Two headers whose names differ only in letter case both stay in the index; a query
  // finds the exact spelling first. The duplicate-header policy judges such files.
  auto d = std::make_unique<unit_index>(20, true, true);
  d->reserve(expected);
  (*index)[unitnr] = std::move(d);
}

header_index& add_header_to_har_file(int32_t unitnr, std::unique_ptr<header_index> hindex) {
  if (!hindex) termination::stop(routine{"add_header_to_HAR_file"}, "Problem hindex not associated", error_class::program);
  unit_index* d = unit_dict(unitnr);
  if (d == nullptr) termination::stop(routine{"add_header_to_HAR_file"}, "Unit not in Index", error_class::program);
  const m_str::str name = hindex->header_name;
  return d->set(name.view(), std::move(hindex));
}

header_index& get_header_index(int32_t unitnr, std::string_view header, bool should_generate) {
  unit_index* d = unit_dict(unitnr);
  if (d == nullptr) termination::stop(routine{"get_header_index"}, "Unit not in Index", error_class::program);
  const std::string_view name = fixed_field::rtrim(header);
  // A header to be written under another spelling of an existing name is a header of its
  // own: both go on the file and the duplicate-header policy decides at closing.
  header_index* h = should_generate ? d->get_exact(name) : d->get(name);
  if (h != nullptr) {
    read_header_methods::describe_header(unitnr, *h);
    return *h;
  }
  if (!should_generate) {
    termination::stop(routine{"get_header_index"}, "Header " + std::string(name) + " not on file", error_class::user);
  }
  auto made = std::make_unique<header_index>();
  made->pos = 0;
  made->header_name = name.size() <= 4 ? m_str::str(name) : m_str::str(coded_header_name(d->size()));
  return d->set(name, std::move(made));
}

header_info_types::header_info& get_subheader_info(int32_t unitnr, std::string_view header,
                                                   std::optional<std::string_view> subheader) {
  header_index& h = get_header_index(unitnr, header, false);
  const std::string_view sub = subheader ? fixed_field::rtrim(*subheader) : std::string_view("DATA");
  header_info_types::header_info* hi = h.hinfo_dict.get(sub);
  if (hi == nullptr) termination::stop(routine{"compile_meta"}, "Subheader does not exist", error_class::program);
  return *hi;
}

bool file_has_header(int32_t unitnr, std::string_view header, std::optional<std::string_view> subheader,
                     int64_t* headerpos) {
  unit_index* d = unit_dict(unitnr);
  if (d == nullptr) termination::stop(routine{"file_has_header"}, "File not in index", error_class::program);
  if (headerpos != nullptr) *headerpos = 0;
  header_index* h = d->get(fixed_field::rtrim(header));
  if (h == nullptr) return false;
  if (!subheader) {
    if (headerpos != nullptr) *headerpos = h->pos;
    return true;
  }
  read_header_methods::describe_header(unitnr, *h);
  const header_info_types::header_info* hi = h->hinfo_dict.get(fixed_field::rtrim(*subheader));
  if (hi != nullptr && headerpos != nullptr) *headerpos = hi->pos;
  return hi != nullptr;
}

void get_headers_on_file(int32_t unitnr, std::vector<m_str::str>& headers) {
  unit_index* d = unit_dict(unitnr);
  if (d == nullptr) termination::stop(routine{"get_headers_on_file"}, "File not in index", error_class::program);
  headers = d->keys();
}

void remove_har_file_index(int32_t unitnr) {
  if (!index) return;
  index->erase(unitnr);
  if (index->empty()) index.reset();
}

void reset_for_tests() { index.reset(); }

namespace {
const state_registry::registrar reg{state_registry::rank::header_array, "har_files",
                                    [] { reset_for_tests(); }};
}  // namespace

}  // namespace har_files

#include "header_array/har_files.h"

#include "core/state_registry.h"
#include "core/termination.h"
#include "files/text_fields.h"

namespace har_files {

registry_t* index = nullptr;

namespace {

using m_dict_str_header_index::dict_str_header_index;
using header_index_types::header_index;

m_str::str unit_key(int32_t unitnr) { return m_str::str(std::to_string(unitnr)); }

// The unit's header dictionary (a counted reference the caller releases), or null.
dict_str_header_index* unit_dict(int32_t unitnr) {
  if (index == nullptr) return nullptr;
  dict_str_header_index* d = nullptr;
  m_dict_str_dict_str_header_index::dict_str_dict_str_header_index_get(index, unit_key(unitnr), d);
  return d;
}

void release_dict(dict_str_header_index*& d) { m_dict_str_header_index::dict_str_header_index_release(d); }

m_str::str trimmed(std::string_view s) { return m_str::str(files_text::trim_right(s)); }

}  // namespace

std::string coded_header_name(int32_t n) {
  std::string s = "X";
  s += static_cast<char>(128 + (n / 10000) % 100);
  s += static_cast<char>(128 + (n / 100) % 100);
  s += static_cast<char>(128 + n % 100);
  return s;
}

void ensure_har_file_index(int32_t unitnr) {
  using namespace m_dict_str_dict_str_header_index;
  if (index == nullptr) dict_str_dict_str_header_index_init(index);
  const m_str::str key = unit_key(unitnr);
  if (dict_str_dict_str_header_index_haskey(index, key)) dict_str_dict_str_header_index_del(index, key);
  dict_str_header_index* d = nullptr;
  m_dict_str_header_index::dict_str_header_index_init(d, 20, "HINDEX", true);
  // Two headers whose names differ only in letter case both stay in the index; a query
  // finds the exact spelling first. The duplicate-header policy judges such files.
  d->case_variants = true;
  dict_str_dict_str_header_index_set(index, key, d);
  release_dict(d);
}

void add_header_to_har_file(int32_t unitnr, header_index* hindex) {
  if (hindex == nullptr) {
    termination::error_stop("add_header_to_HAR_file", "Problem hindex not associated", termination::prog_err_id);
    return;
  }
  dict_str_header_index* d = unit_dict(unitnr);
  if (d == nullptr) {
    termination::error_stop("add_header_to_HAR_file", "Unit not in Index", termination::prog_err_id);
    return;
  }
  m_dict_str_header_index::dict_str_header_index_set(d, hindex->header_name, hindex);
  release_dict(d);
}

void get_header_index(int32_t unitnr, std::string_view header, header_index*& hindex, bool should_generate) {
  header_index_types::header_index_release(hindex);
  dict_str_header_index* d = unit_dict(unitnr);
  if (d == nullptr) {
    termination::error_stop("get_header_index", "Unit not in Index", termination::prog_err_id);
    return;
  }
  const m_str::str name = trimmed(header);
  // A header to be written under another spelling of an existing name is a header of its
  // own: both go on the file and the duplicate-header policy decides at closing.
  if (should_generate) {
    har_dict_detail::get_exact(d, name, hindex);
  } else {
    m_dict_str_header_index::dict_str_header_index_get(d, name, hindex);
  }
  if (hindex == nullptr) {
    if (!should_generate) {
      release_dict(d);
      termination::error_stop("get_header_index", "Header " + std::string(name.view()) + " not on file",
                              termination::user_err_id);
      return;
    }
    header_index_types::header_index_init(hindex);
    hindex->pos = 0;
    if (name.length() <= 4) {
      hindex->header_name = name;
    } else {
      hindex->header_name = m_str::str(coded_header_name(m_dict_str_header_index::dict_str_header_index_size(d)));
    }
    m_dict_str_header_index::dict_str_header_index_set(d, name, hindex);
  }
  release_dict(d);
}

void get_subheader_info(int32_t unitnr, const m_str::str& header, std::optional<m_str::str> subheader,
                        header_info_types::header_info*& hinfo) {
  header_info_types::header_info_release(hinfo);
  header_index* h = nullptr;
  get_header_index(unitnr, header.view(), h, false);
  if (h == nullptr) return;
  const m_str::str sub = subheader ? trimmed(subheader->view()) : m_str::str("DATA");
  m_dict_str_header_info::dict_str_header_info_get(h->hinfo_dict, sub, hinfo);
  header_index_types::header_index_release(h);
  if (hinfo == nullptr) {
    termination::error_stop("compile_meta", "Subheader does not exist", termination::prog_err_id);
  }
}

bool file_has_header(int32_t unitnr, std::string_view header, std::optional<std::string_view> subheader,
                     int64_t* headerpos) {
  dict_str_header_index* d = unit_dict(unitnr);
  if (d == nullptr) {
    termination::error_stop("file_has_header", "File not in index", termination::prog_err_id);
    return false;
  }
  if (headerpos != nullptr) *headerpos = 0;
  header_index* h = nullptr;
  m_dict_str_header_index::dict_str_header_index_get(d, trimmed(header), h);
  release_dict(d);
  if (h == nullptr) return false;
  bool found = true;
  if (subheader) {
    header_info_types::header_info* hi = nullptr;
    m_dict_str_header_info::dict_str_header_info_get(h->hinfo_dict, trimmed(*subheader), hi);
    found = hi != nullptr;
    if (found && headerpos != nullptr) *headerpos = hi->pos;
    header_info_types::header_info_release(hi);
  } else if (headerpos != nullptr) {
    *headerpos = h->pos;
  }
  header_index_types::header_index_release(h);
  return found;
}

void get_headers_on_file(int32_t unitnr, std::vector<m_str::str>& headers) {
  dict_str_header_index* d = unit_dict(unitnr);
  if (d == nullptr) {
    termination::error_stop("get_headers_on_file", "File not in index", termination::prog_err_id);
    return;
  }
  headers = m_dict_str_header_index::dict_str_header_index_keys(d);
  release_dict(d);
}

void remove_har_file_index(int32_t unitnr) {
  using namespace m_dict_str_dict_str_header_index;
  if (index == nullptr) return;
  const m_str::str key = unit_key(unitnr);
  if (dict_str_dict_str_header_index_haskey(index, key)) dict_str_dict_str_header_index_del(index, key);
  if (dict_str_dict_str_header_index_size(index) == 0) {
    dict_str_dict_str_header_index_release(index);
    index = nullptr;
  }
}

void reset_for_tests() {
  if (index != nullptr) m_dict_str_dict_str_header_index::dict_str_dict_str_header_index_release(index);
  index = nullptr;
}

namespace {
const state_registry::registrar reg{state_registry::rank::header_array, "har_files",
                                    [] { reset_for_tests(); }};
}  // namespace

}  // namespace har_files

// The per-unit header index: an insertion-ordered table with a case-blind hash computed eight
// bytes at a time, names compared without regard to letter case, and headers described on
// first use.
#include "header_array/har_files.h"

#include <algorithm>
#include <cstring>

#include "core/state_registry.h"
#include "core/termination.h"
#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "core/unit_io.h"
#include "header_array/closed_files.h"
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

namespace {
// The eight bytes with the letters A-Z made lower case, all bytes at once: a byte has bit
// 0x20 added when, without its top bit, it is at least 'A' and not above 'Z', and its top
// bit is clear (no sum carries into the next byte).
uint64_t lower_case_bytes(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101, tops = 0x8080808080808080;
  const uint64_t low7 = w & ~tops;
  const uint64_t from_a = low7 + ones * (0x80 - 'A');     // top bit set where >= 'A'
  const uint64_t past_z = low7 + ones * (0x80 - 'Z' - 1);  // top bit set where > 'Z'
  const uint64_t upper = from_a & ~past_z & ~w & tops;
  return w + (upper >> 2);
}

// Up to eight bytes of the name as one word, without a loop: names of equal length and
// equal bytes give equal words (a short name's bytes may be taken twice).
uint64_t bytes_at(const char* p, size_t n) {
  uint32_t lo = 0, hi = 0;
  if (n >= 4) {
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
  } else if (n > 0) {
    lo = static_cast<unsigned char>(p[0]) | static_cast<uint32_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(p[n - 1])) << 16;
  }
  return uint64_t{hi} << 32 | lo;
}

// A hash of the name without regard to letter case (names equal but for letter case hash
// alike), eight bytes at a time: the table is this index's own.
uint32_t blind_hash(std::string_view name) {
  constexpr uint64_t mult = 0x9E3779B97F4A7C15;
  const char* p = name.data();
  const size_t n = name.size();
  uint64_t h = n * mult;
  // Whole blocks of eight, then the last eight bytes (which may overlap the blocks).
  size_t at = 0;
  for (; at + 8 < n; at += 8) {
    uint64_t w = 0;
    std::memcpy(&w, p + at, 8);
    h = (h ^ lower_case_bytes(w)) * mult;
    h ^= h >> 32;
  }
  const uint64_t last = n >= 8 ? [&] {
    uint64_t w = 0;
    std::memcpy(&w, p + n - 8, 8);
    return w;
  }() : bytes_at(p, n);
  h = (h ^ lower_case_bytes(last)) * mult;
  h ^= h >> 32;
  h *= mult;
  return static_cast<uint32_t>(h >> 32);
}
}  // namespace

size_t unit_index::find(std::string_view name, uint32_t hash, size_t& end) const {
  const size_t mask = slots_.size() - 1;
  for (end = hash & mask; slots_[end] != 0; end = (end + 1) & mask) {
    if (static_cast<uint32_t>(slots_[end] >> 32) != hash) continue;
    const size_t k = static_cast<uint32_t>(slots_[end]) - 1;
    if (m_str::equals_text(name_of(entries_[k]), name)) return k;
  }
  return none;
}

size_t unit_index::find(std::string_view name, uint32_t hash) const {
  if (slots_.empty()) return none;
  size_t end = 0;
  return find(name, hash, end);
}

void unit_index::place_slot(uint32_t hash, size_t k) {
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = uint64_t{hash} << 32 | (k + 1);
}

unit_index::entry& unit_index::add(std::string_view name) {
  // At most half of the slots taken.
  if (2 * (entries_.size() + 1) > slots_.size()) {
    std::vector<uint64_t> old(std::max<size_t>(16, 2 * slots_.size()), 0);
    old.swap(slots_);
    for (uint64_t slot : old) {
      if (slot != 0) place_slot(static_cast<uint32_t>(slot >> 32), static_cast<uint32_t>(slot) - 1);
    }
  }
  append_place(name, place{});
  place_slot(entries_.back().hash, entries_.size() - 1);
  settled_ = entries_.size();
  return entries_.back();
}

void unit_index::append_place(std::string_view name, const place& where) {
  entries_.push_back(entry{names_.size(), static_cast<uint32_t>(name.size()), blind_hash(name), where, 0});
  names_.append(name);
}

void unit_index::append(std::string_view name, std::unique_ptr<header_index> h) {
  append_place(name, place{});
  record_of(entries_.back()) = std::move(h);
}

std::unique_ptr<header_index>& unit_index::record_of(entry& e) {
  if (e.record == 0) {
    records_.emplace_back();
    e.record = static_cast<uint32_t>(records_.size());
  }
  return records_[e.record - 1];
}

void unit_index::reserve(size_t n, size_t name_bytes) {
  entries_.reserve(n);
  names_.reserve(name_bytes);
}

std::unique_ptr<unit_index> unit_index::copy_of_places() const {
  if (!records_.empty() || !from_file_only_) return nullptr;
  auto c = std::make_unique<unit_index>();
  c->names_ = names_;
  c->entries_ = entries_;
  c->settled_ = settled_;
  c->slots_ = slots_;
  return c;
}

void unit_index::settle() {
  if (settled_ == entries_.size()) return;
  // The table sized once for all the entries.
  size_t want = 16;
  while (want < 2 * entries_.size()) want *= 2;
  if (want > slots_.size()) {
    slots_.assign(want, 0);
    settled_ = 0;
  }
  // The slot of an entry a few ahead is fetched early.
  constexpr size_t ahead = 8;
  const size_t mask = slots_.size() - 1;
  bool merged = false;
  for (size_t k = settled_; k < entries_.size(); ++k) {
    if (k + ahead < entries_.size()) __builtin_prefetch(&slots_[entries_[k + ahead].hash & mask]);
    entry& e = entries_[k];
    // One probe: the entry of the same name, else the free slot that takes this one.
    size_t free_slot = 0;
    const size_t j = find(name_of(e), e.hash, free_slot);
    if (j == none) {
      slots_[free_slot] = uint64_t{e.hash} << 32 | (k + 1);
      continue;
    }
    // A name entered before (in any letter case): that entry, under its first spelling,
    // takes this one's place and record.
    entries_[j].where = e.where;
    if (entries_[j].record != 0) records_[entries_[j].record - 1].reset();
    entries_[j].record = e.record;
    e.name_len = static_cast<uint32_t>(-1);
    merged = true;
  }
  settled_ = entries_.size();
  if (!merged) return;
  std::erase_if(entries_, [](const entry& e) { return e.name_len == static_cast<uint32_t>(-1); });
  std::fill(slots_.begin(), slots_.end(), 0);
  for (size_t k = 0; k < entries_.size(); ++k) place_slot(entries_[k].hash, k);
  settled_ = entries_.size();
}

unit_index::entry& unit_index::entry_for(std::string_view name) {
  settle();
  const size_t k = find(name, blind_hash(name));
  return k == none ? add(name) : entries_[k];
}

header_index& unit_index::set(std::string_view name, std::unique_ptr<header_index> h) {
  entry& e = entry_for(name);
  std::unique_ptr<header_index>& r = record_of(e);
  r = std::move(h);
  return *r;
}

header_index* unit_index::get(std::string_view name) {
  settle();
  const size_t k = find(name, blind_hash(name));
  if (k == none) return nullptr;
  entry& e = entries_[k];
  std::unique_ptr<header_index>& r = record_of(e);
  if (!r) {
    r = std::make_unique<header_index>();
    r->pos = e.where.pos;
    r->headerversion = e.where.version;
    r->max_rec_len = e.where.max_rec_len;
    r->data_end = e.where.data_end;
    r->header_name = m_str::str(name_of(e));
    r->described = false;
  }
  return r.get();
}

std::optional<int64_t> unit_index::pos_of(std::string_view name) {
  settle();
  const size_t k = find(name, blind_hash(name));
  if (k == none) return std::nullopt;
  const entry& e = entries_[k];
  return e.record != 0 ? records_[e.record - 1]->pos : e.where.pos;
}

std::vector<m_str::str> unit_index::keys() {
  settle();
  std::vector<m_str::str> out;
  out.reserve(entries_.size());
  for (const entry& e : entries_) out.emplace_back(name_of(e));
  return out;
}

void ensure_har_file_index(int32_t unitnr) { install_har_file_index(unitnr, unit_index()); }

void install_har_file_index(int32_t unitnr, unit_index&& headers) {
  if (!index) index = std::make_unique<registry_t>();
  headers.settle();
  (*index)[unitnr] = std::make_unique<unit_index>(std::move(headers));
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
  d->mark_handed_out();
  const std::string_view name = fixed_field::rtrim(header);
  // Names differing only in letter case are one header: a header written under another
  // spelling of a name already in the index is a second write of it.
  header_index* h = d->get(name);
  if (h != nullptr) {
    read_header_methods::describe_header(unitnr, *h);
    return *h;
  }
  if (!should_generate) {
    // Which file lacks it, and whether it holds any header at all (an empty file, or one
    // that is no header-array file, holds none).
    qd_output::qd_to_out('t', 0, "\\\\n %% Header \"", name, "\" is not on file \"",
                         fixed_field::rtrim(unit_io::name_of(unitnr)), "\"",
                         d->size() == 0 ? ", which holds no header (it is empty or not a header-array file)." : ".");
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
  const std::string_view name = fixed_field::rtrim(header);
  if (!subheader) {
    // The position is known without the header's record.
    const std::optional<int64_t> pos = d->pos_of(name);
    if (!pos) return false;
    if (headerpos != nullptr) *headerpos = *pos;
    return true;
  }
  header_index* h = d->get(name);
  if (h == nullptr) return false;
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
  closed_files::forget(unitnr);
  if (!index) return;
  index->erase(unitnr);
  if (index->empty()) index.reset();
}

std::unique_ptr<unit_index> take_har_file_index(int32_t unitnr) {
  if (!index) return nullptr;
  auto it = index->find(unitnr);
  if (it == index->end()) return nullptr;
  std::unique_ptr<unit_index> taken = std::move(it->second);
  index->erase(it);
  if (index->empty()) index.reset();
  if (!taken || !taken->from_file_only()) return nullptr;
  return taken;
}

void reset_for_tests() { index.reset(); }

namespace {
const state_registry::registrar reg{state_registry::rank::header_array, "har_files",
                                    [] { reset_for_tests(); }};
}  // namespace

}  // namespace har_files

// Building the in-memory description of a header (module create_header_methods): its
// "HNAM" and "DATA" subheaders, the generic subheaders of its long name, coefficient
// name and set and element labelling with their friend links, the memory target of a
// read, and the subheaders read from a file.
#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/m_str.h"
#include "header_array/data_container_types.h"
#include "header_array/header_index_types.h"

namespace create_header_methods {

// The choice of version 3 headers a write follows: 'y' where needed, 'n' never, 'a' always
// (64-bit reals kept, names not cut to the version 1 lengths). A writer gives its own or
// takes the run's (the writehav3 option).
char run_v3_choice();

// Describes header `header` of the open unit for writing: creates its entry when absent,
// gives it "HNAM" (when missing) and "DATA" with the caller's array (not owned), whose
// element type in memory is data_type (c, s, i, r, d, l, q). `role` is the role of
// "DATA" ("DATA" when absent). `data` carries exactly one array and its walk or sizes.
void set_header_data_obj(int32_t unitnr, std::string_view header, char data_type,
                         std::optional<std::string_view> role, const data_container_types::data_args& data,
                         char v3choice = run_v3_choice());
// Attaches the caller's array as the memory target of an existing subheader ("DATA"
// when absent) for a following read.
void register_header_data_obj(int32_t unitnr, std::string_view header, std::optional<std::string_view> subheader,
                              const data_container_types::data_args& data);

void set_header_lname_via_hindex(header_index_types::header_index* hindex, std::string_view lname,
                                 m_str::str& subhead, char v3choice = run_v3_choice());
void set_header_lname_via_hname(int32_t unitnr, std::string_view header, std::string_view lname,
                                m_str::str& subhead, char v3choice = run_v3_choice());
void set_header_sname_via_hindex(header_index_types::header_index* hindex, std::string_view sname,
                                 m_str::str& subhead, char v3choice = run_v3_choice());
void set_header_sname_via_hname(int32_t unitnr, std::string_view header, std::string_view sname,
                                m_str::str& subhead, char v3choice = run_v3_choice());

// The set and element labelling of a coefficient of setnames.size() arguments. Per
// argument: its set name, status ('k' known elements, 'u' known size, 'e' one element),
// elemaddr the position in `elements` of its first element ('k') or of the element ('e'),
// arraydims the number of elements of a 'k' set, elementnums the number of an 'e'
// element in its set. `elements` holds the names back to back, lenelements characters
// each. subhead receives the name of the "SetElStruc" subheader describing it.
void set_header_setel_info_via_hindex(header_index_types::header_index* hindex,
                                      std::span<const std::string> setnames, std::span<const char> argstatus,
                                      std::string_view elements, int32_t lenelements,
                                      std::span<const int32_t> elemaddr, std::span<const int32_t> arraydims,
                                      std::span<const int32_t> elementnums, m_str::str& subhead);
void set_header_setel_info_via_hname(int32_t unitnr, std::string_view header,
                                     std::span<const std::string> setnames, std::span<const char> argstatus,
                                     std::string_view elements, int32_t lenelements,
                                     std::span<const int32_t> elemaddr, std::span<const int32_t> arraydims,
                                     std::span<const int32_t> elementnums, m_str::str& subhead);

// Appends `friend_` to the friends list of subheader `parent` of the header.
void add_header_friend(int32_t unitnr, std::string_view header, const m_str::str& parent,
                       const m_str::str& friend_);

// The meta and friends records of a version-3 subheader.
struct subheader_records {
  std::string type;      // element type on file (1 character)
  std::string transfer;  // 1 character
  std::string storage;   // "FULL" or "SPSE"
  std::string role;      // 10 characters
  std::vector<int32_t> sizes;  // for character data the string length first
  std::vector<std::string> friends;
  // The sizes of the stored array (for character data without the string length).
  std::span<const int32_t> dims() const {
    return type == "c" && !sizes.empty() ? std::span<const int32_t>(sizes).subspan(1) : std::span<const int32_t>(sizes);
  }
};
// Reads, at the unit's current position, the meta and friends records of a version-3
// subheader, checking them against the file (the run stops on a damaged record).
void read_subheader_records(int32_t unitnr, subheader_records& out);
// The number of elements of a subheader of sizes `dims` stored on the unit's file; stops
// the run when the sizes cannot be what the file holds.
int64_t stored_size(int32_t unitnr, std::span<const int32_t> dims, bool issparse);
// a * b for a in [0, cap], or cap when that is larger than cap (b = 0 gives 0); without a
// division where b is positive, since the walk that indexes a file makes it per size.
inline int64_t capped_product(int64_t a, int64_t b, int64_t cap) {
  if (b > 0) {
    int64_t p = 0;
    return __builtin_mul_overflow(a, b, &p) || p > cap ? cap : p;
  }
  return b != 0 && a > cap / b ? cap : a * b;
}

// As stored_size for a file of file_bytes bytes; -1 when the sizes cannot be what it holds.
inline int64_t stored_elements(int64_t file_bytes, std::span<const int32_t> dims, bool issparse) {
  int64_t n = 1;
  bool sane = true;
  // The walk over the array multiplies the sizes other than 0 too: they must stay bounded
  // even when a size of 0 leaves nothing to read.
  constexpr int64_t cap = int64_t{1} << 40;
  const auto capped = [](int64_t a, int64_t b) { return capped_product(a, b, cap); };
  int64_t walk = 1;
  for (int32_t d : dims) {
    sane = sane && d >= 0;
    n = sane ? capped(n, d) : 0;
    walk = sane ? capped(walk, std::max(d, 1)) : 0;
  }
  sane = sane && walk < cap;
  // The sizes come from the file: a damaged file must not make a huge allocation. Every
  // element of full storage takes at least four bytes of the file. The subheaders read here
  // describe a header (names, sets, elements); sparse ones are held to one element per
  // byte of the file (at least 2^20), far above what a description holds.
  const int64_t limit = issparse ? std::max<int64_t>(file_bytes, int64_t{1} << 20) : file_bytes / 4 + 1;
  return !sane || n > limit ? -1 : n;
}

// Whether what a version-3 subheader declares (element type, sparse storage or not, sizes
// as on file, for character data the string length first) fits in the `remaining` bytes
// after its records, of a file of file_bytes bytes: what it declares must fit before
// anything is sized by it.
inline bool declared_sizes_fit(char type, bool sparse, std::span<const int32_t> sizes, int64_t remaining,
                               int64_t file_bytes) {
  // A value (or a string's length field) of full storage takes at least four bytes, and no
  // string is longer than the file.
  constexpr int64_t cap = int64_t{1} << 62;
  int64_t need = 4;
  const bool chars = type == 'c';
  for (std::size_t k = chars ? 1 : 0; k < sizes.size(); ++k) need = capped_product(need, sizes[k], cap);
  const bool full = !sparse && type != 'v';
  return !(full && need > remaining) && !(chars && !sizes.empty() && sizes[0] > file_bytes);
}

// Reads the data records of subheader `subhead` of hindex into memory the subheader owns.
void store_data_from_file(int32_t unitnr, header_index_types::header_index* hindex, std::string_view subhead);
// Reads, at the unit's current position, the meta and friends records of the version-3
// subheader `subhead` whose name record began at ipos, and enters it in the header.
void replicate_header_from_file(int32_t unitnr, header_index_types::header_index* hindex,
                                std::string_view subhead, int64_t ipos);

}  // namespace create_header_methods

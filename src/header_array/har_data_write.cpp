// The writer of described headers: version-3 subheaders with their data records (sparse from the
// gathered non-zeros), version-1 records with the set and element record of "RE" headers.
#include "header_array/har_data_write.h"

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "core/termination.h"
#include "core/fixed_field.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/header_index_types.h"
#include "header_array/putheaders_v1.h"
#include "header_array/read_write_error_handler.h"
#include "header_array/v3_data_blocks.h"

namespace har_data_write {

namespace {

using header_index_types::header_index;
using header_info_types::header_info;
// Old-format headers of codes "RE" and "RL" carry seven sizes, unused ones written as 1: a 3 by 4
// array goes out as 3, 4, 1, 1, 1, 1, 1.
constexpr int max_v1_dims = 7;

// Null when the header has no subheader of that name. The dictionary keeps ownership, so the
// pointer holds only until that entry is replaced or removed.
header_info* subheader_of(header_index* h, const m_str::str& name) { return h->hinfo_dict.get(name.view()); }

// Yields the empty string for a null subheader, a missing string array or one without elements, so
// callers can fit the result to a field width without testing first.
m_str::str first_string(const header_info* hi) {
  if (hi == nullptr || hi->in_data.str_dat == nullptr || hi->in_data.dat_size < 1) return m_str::str("");
  return hi->in_data.str_dat[0];
}

// The builder's payload goes out as one framed record. `caller` and `line` only serve the error
// check, where the number tells apart the records written under one caller name.
void write_rec(int32_t unitnr, const har_stream::record_builder& b, std::string_view caller, int32_t line) {
  const int ios = har_stream::write_framed(unitnr, b.payload());
  read_write_error_handler::check_write(caller, line, ios);
}

template <typename T>
std::span<const T> span_of(const T* p, int64_t n) {
  // A null pointer or a negative count becomes an empty span; without the clamp, a negative count
  // would turn into a huge unsigned size.
  return p == nullptr ? std::span<const T>() : std::span<const T>(p, static_cast<std::size_t>(std::max<int64_t>(n, 0)));
}

[[maybe_unused]] void bad_combination(std::string_view rname, std::string_view onfile, char inmem) {
  termination::stop(termination::routine{rname}, "Bad combination '" + std::string(onfile) + "' '" + std::string(1, inmem) + "'", termination::error_class::program);
}

// The entries of type T gathered when the storage was chosen, or null.
template <typename T>
const data_container_types::nonzero_entries<T>* entries_of(const data_container_types::gathered_nonzeros& g) {
  // get_if gives null when the variant holds entries of another type, and that null is passed on
  // to the block writers.
  return std::get_if<data_container_types::nonzero_entries<T>>(&g);
}

// The non-zeros gathered when a header's storage was chosen, their room kept for the next
// header once they are written (or the write stops).
struct gathered_for_write {
  data_container_types::gathered_nonzeros entries;
  gathered_for_write() = default;
  explicit gathered_for_write(data_container_types::gathered_nonzeros g) : entries(std::move(g)) {}
  // With copying off, one object alone hands the room back. No move is generated either, so
  // write_header_v1 fills the `entries` member instead of assigning a whole object.
  gathered_for_write(const gathered_for_write&) = delete;
  gathered_for_write& operator=(const gathered_for_write&) = delete;
  ~gathered_for_write() { data_container_types::keep_gathered_room(entries); }
};

// The data records of a version-3 subheader by the type on file and the type in memory;
// sparse ones from the non-zeros gathered when there are some.
void write_subheader_data_v3(int32_t unitnr, header_info* hi, const data_container_types::gathered_nonzeros& g) {
  // The storage must have been chosen before this call: `issparse` is read again here and has to
  // agree with the FULL or SPSE word already written in the subheader's description.
  const auto& dc = hi->in_data;
  const char f = hi->data_type;
  const char m = dc.thisdata;
  const bool sp = hi->issparse;
  const int64_t nz = dc.nnon_zero;
  using v3_data_blocks::kind;
  using v3_data_blocks::write_block;
  // At most one of these three is non-null, because the variant holds one type at a time. The one
  // used below follows the type in memory, not the type on file.
  const auto* gi = entries_of<int32_t>(g);
  const auto* gr = entries_of<float>(g);
  const auto* gd = entries_of<double>(g);
  // Type 'v' has no data records; such a subheader ends after its friends record.
  if (f == 'v') return;
  if (f == 'c' && m == 'c') return v3_data_blocks::write_char_block(unitnr, span_of(dc.c_dat, dc.dat_size), dc.index, nz, sp);
  if (f == 'c' && m == 's') {
    return v3_data_blocks::write_string_block(unitnr, span_of(dc.str_dat, dc.dat_size), dc.index, nz, sp, dc.c_len);
  }
  // The template arguments are memory kind first, file kind second: reals on file from integers in
  // memory ('r', 'i') use <int4, real4>, with the span and the gathered entries both of int32_t.
  if (f == 'i' && m == 'i') return write_block<kind::int4, kind::int4>(unitnr, span_of(dc.i_dat, dc.dat_size), dc.index, nz, sp, gi);
  if (f == 'r' && m == 'i') return write_block<kind::int4, kind::real4>(unitnr, span_of(dc.i_dat, dc.dat_size), dc.index, nz, sp, gi);
  if (f == 'r' && m == 'r') return write_block<kind::real4, kind::real4>(unitnr, span_of(dc.r_dat, dc.dat_size), dc.index, nz, sp, gr);
  if (f == 'r' && m == 'd') return write_block<kind::real8, kind::real4>(unitnr, span_of(dc.d_dat, dc.dat_size), dc.index, nz, sp, gd);
  if (f == 'd' && m == 'i') return write_block<kind::int4, kind::real8>(unitnr, span_of(dc.i_dat, dc.dat_size), dc.index, nz, sp, gi);
  if (f == 'd' && m == 'r') return write_block<kind::real4, kind::real8>(unitnr, span_of(dc.r_dat, dc.dat_size), dc.index, nz, sp, gr);
  if (f == 'd' && m == 'd') return write_block<kind::real8, kind::real8>(unitnr, span_of(dc.d_dat, dc.dat_size), dc.index, nz, sp, gd);
  // Reached by pairs not listed above, such as 'i' on file with 'r' in memory.
  bad_combination("write_subheader_data_v3", std::string(1, f), m);
}

// The order of records is fixed: a version marker, then for each subheader its name, description,
// friends and data, and an END record last.
void write_header_v3(int32_t unitnr, header_index* h) {
  har_stream::record_builder b;
  b.chars("", 4).chars("V4", 2).chars("Ver4", 4).chars("This record only distinguishes V1 and V3 headers", 70).i32(0);
  write_rec(unitnr, b, "write_header_v3", 1);
  // The subheaders go out in the dictionary's listing order, so "DATA" gets no special place.
  for (const m_str::str& name : h->hinfo_dict.keys()) {
    header_info* hi = subheader_of(h, name);
    if (hi == nullptr) continue;
    // Taken before the name record is written, so `pos` marks the subheader's first record, while
    // `data_pos`, set further down, marks its data.
    hi->pos = har_stream::current_pos(unitnr);
    b.clear();
    b.chars("", 4).chars(name.view(), 4);
    write_rec(unitnr, b, "write_subheader_v3", 1);
    // The storage of numbers is chosen now, from the values they hold at the write.
    gathered_for_write gathered(header_info_types::choose_storage_for_write(*hi));
    // `gathered` lives until the end of this loop turn: its entries are still there when the data
    // are written, and their room is given back before the next subheader gathers its own.
    const auto& dc = hi->in_data;
    const std::vector<int32_t> dims = dc.data_dim.value_or(std::vector<int32_t>{});
    const bool chars = hi->data_type == 'c' || hi->data_type == 's';
    b.clear();
    b.chars("", 8)
        .chars(std::string(1, hi->data_type), 1)
        .chars(std::string(1, hi->transfer_type), 1)
        .chars(hi->issparse ? "SPSE" : "FULL", 4)
        .chars(hi->role.view(), 10)
        .i32(static_cast<int32_t>(dims.size()) + (chars ? 1 : 0));
    // For character data the string length counts as an extra first dimension: five strings of 12
    // characters give the count 2, then 12, then 5.
    if (chars) b.i32(dc.c_len);
    for (int32_t d : dims) b.i32(d);
    write_rec(unitnr, b, "write_subheader_v3", 2);
    b.clear();
    // A negative list size counts as no friends; the record is then still written, with a count of
    // 0.
    const int32_t nf = std::max(qd_list_str::list_str_size(hi->friends_list), 0);
    b.chars("", 8).i32(nf);
    // Friends are numbered from 1. Their names take four characters, the same width as in the
    // subheaders' name records, so they can be matched.
    for (int32_t k = 1; k <= nf; ++k) b.chars(qd_list_str::list_str_get(hi->friends_list, k).view(), 4);
    write_rec(unitnr, b, "write_subheader_v3", 3);
    // Has to stand between the friends record and the data: it stores the current position as the
    // start of the data.
    set_hinfo_data_onfile(unitnr, hi);
    write_subheader_data_v3(unitnr, hi, gathered.entries);
  }
  b.clear();
  b.chars("", 4).chars("END ", 4);
  write_rec(unitnr, b, "write_header_v3", 2);
}

// The set and element record of an "RE" header and the element lists of its known sets.
void write_se_records_v1(int32_t unitnr, header_index* h, header_info* sestruc, const std::string& csname) {
  har_stream::record_builder b;
  // A header labelled only by its symbol name still gets this record, with zero counts and false
  // flags around `csname`, and no element lists follow.
  if (sestruc == nullptr) {
    b.chars("", 4).i32(0).logical(false).i32(0).chars(csname, 12).logical(false).i32(0);
    write_rec(unitnr, b, "write_SE_record_v1", 1);
    return;
  }
  // The strings come in pairs: a set name at 2i, and at 2i+1 the name of the subheader that
  // describes that argument. Six strings describe m = 3 arguments.
  const std::span<const m_str::str> l = span_of(sestruc->in_data.str_dat, sestruc->in_data.dat_size);
  const std::size_t m = l.size() / 2;
  std::vector<std::string> setnames(m);
  std::vector<char> status(m, ' ');
  std::vector<int32_t> address(m, 0);
  std::vector<std::string> elnames;
  std::vector<std::string> known_names;
  std::vector<header_info*> known_sets;
  for (std::size_t i = 0; i < m; ++i) {
    setnames[i] = fixed_field::fit(l[2 * i].view(), 12);
    header_info* arg = subheader_of(h, l[2 * i + 1]);
    // A missing subheader gets an empty role, which matches no branch and ends in the stop below.
    const std::string_view role = arg != nullptr ? arg->role.view() : std::string_view();
    if (role == "ElementSet") {
      // The status letters are 'k' for a set whose element list is written, 'u' for an IntegerSet
      // and 'e' for a single element.
      status[i] = 'k';
      // A set used for several arguments has its elements written once: REG, COM, REG gives three
      // 'k' letters but two known sets.
      bool seen = false;
      for (std::size_t k = 0; k < known_names.size() && !seen; ++k) {
        if (!m_str::equals(m_str::str(known_names[k]), m_str::str(setnames[i]))) continue;
        seen = true;
        // One name may stand for one subheader only, since a single element list is written under
        // it.
        if (known_sets[k] != arg) {
          termination::stop(termination::routine{"write_SE_records_v1"}, "%%WARNING same set name uses different links",
                            termination::error_class::program);
        }
      }
      if (!seen) {
        known_names.push_back(setnames[i]);
        known_sets.push_back(arg);
      }
    } else if (role == "IntegerSet") {
      status[i] = 'u';
    } else if (role == "ElementInd") {
      status[i] = 'e';
      // Grows only for 'e' arguments, so the names keep argument order and their count equals the
      // number of 'e' letters.
      elnames.push_back(fixed_field::fit(first_string(arg).view(), 12));
      m_str::str aname;
      // The element's position comes from the friend with role ElAddress; without usable integer
      // data there, the address stays 0.
      const header_info* addr = header_index_types::get_header_friend_by_role(*h, arg->friends_list, "ElAddress", aname);
      if (addr != nullptr && addr->in_data.i_dat != nullptr && addr->in_data.dat_size > 0) {
        address[i] = addr->in_data.i_dat[0];
      }
    } else {
      termination::stop(termination::routine{"write_SE_records_v1"}, "Unknown argument description of set " + setnames[i],
                        termination::error_class::program);
    }
  }
  // Names, status letters and addresses have one entry per argument; element names only one per
  // 'e'. A known set REG followed by the element "food" gives 1 known set, 2 arguments, letters
  // "ke" and 1 element name.
  b.chars("", 4).i32(static_cast<int32_t>(known_sets.size())).logical(true).i32(static_cast<int32_t>(m));
  b.chars(csname, 12).logical(true);
  for (const auto& s : setnames) b.chars(s, 12);
  for (char c : status) b.chars(std::string(1, c), 1);
  for (int32_t a : address) b.i32(a);
  b.i32(static_cast<int32_t>(elnames.size()));
  for (const auto& e : elnames) b.chars(e, 12);
  write_rec(unitnr, b, "write_SE_record_v1", 2);
  // The element lists follow in the order in which the sets first appeared, as 12-character
  // strings.
  for (header_info* k : known_sets) putheaders_v1::write_header_1c_s(unitnr, k, 12);
}

void write_header_v1(int32_t unitnr, header_index* h, header_info* data) {
  // Blanks of full width stand in when the data have no LongName or SymName friend; a blank
  // `csname` also counts as no label when the code is chosen.
  std::string lname(70, ' ');
  std::string csname(12, ' ');
  header_info* sestruc = nullptr;
  const int32_t nf = std::max(qd_list_str::list_str_size(data->friends_list), 0);
  for (int32_t k = 1; k <= nf; ++k) {
    // Friends are stored as names and looked up in the same header; a name without a subheader is
    // passed over.
    header_info* f = subheader_of(h, qd_list_str::list_str_get(data->friends_list, k));
    if (f != nullptr) {
      const std::string_view role = f->role.view();
      if (role == "LongName") {
        lname = fixed_field::fit(first_string(f).view(), 70);
      } else if (role == "SymName") {
        csname = fixed_field::fit(first_string(f).view(), 12);
      } else if (role == "SetElStruc" && sestruc == nullptr) {
        // The first SetElStruc friend is kept, whereas a later LongName or SymName replaces an
        // earlier one.
        sestruc = f;
      }
    }
  }
  const auto& dc = data->in_data;
  const std::vector<int32_t> dd = dc.data_dim.value_or(std::vector<int32_t>{});
  // Must come before the copy into `sizes`, which has room for seven extents.
  if (dd.size() > max_v1_dims) {
    termination::stop(termination::routine{"write_header_to_file"}, "Bad Header version", termination::error_class::program);
  }
  std::vector<int32_t> sizes(max_v1_dims, 1);
  std::copy(dd.begin(), dd.end(), sizes.begin());
  std::string code;
  std::string storage = "FULL";
  gathered_for_write gathered;
  // Codes 1C, 2I and 2R are written with two sizes; a plain vector of 5 goes as 5 by 1.
  int32_t nd = 2;
  const bool chars = data->data_type == 'c' || data->data_type == 's';
  if (chars) {
    code = "1C";
    // Character data without a data dimension are one string.
    sizes = {dd.empty() ? 1 : dd[0], dc.c_len};
  } else if (data->data_type == 'i') {
    code = "2I";
    // Drops no real extent of data held as integers: write_header_to_file has already turned those
    // of three to seven dimensions into type 'r'.
    sizes.resize(2);
  } else if (data->data_type == 'r') {
    // Only code RE has a place for the symbol name and the sets, so any label forces it.
    // Unlabelled data become 2R when they have at most two dimensions and are not doubles: a 3 by
    // 4 float array is 2R, a 3 by 4 by 2 one is RL.
    const bool labelled = !fixed_field::is_blank(csname) || sestruc != nullptr;
    if (labelled) {
      code = "RE";
    } else if (dd.size() > 2 || dc.thisdata == 'd') {
      code = "RL";
    } else {
      code = "2R";
    }
    if (code != "2R") {
      nd = max_v1_dims;
      // The storage of numbers is chosen now, from the values they hold at the write.
      gathered.entries = header_info_types::choose_storage_for_write(*data);
      // Read only after the storage has been chosen, as the meta record states FULL or SPSE ahead
      // of the data.
      if (data->issparse) storage = "SPSE";
    } else {
      sizes.resize(2);
    }
  } else {
    bad_combination("write_data_v1", std::string(1, data->data_type), dc.thisdata);
    return;
  }
  har_stream::record_builder b;
  b.chars("", 4).chars(code, 2).chars(storage, 4).chars(lname, 70).i32(nd);
  for (int32_t k = 0; k < nd; ++k) b.i32(sizes[static_cast<std::size_t>(k)]);
  write_rec(unitnr, b, "write_meta_record_v1", 1);
  // The index keeps the same storage word and code as the meta record just written.
  data->onfile_storage = storage;
  data->onfile_dtype = code;
  if (code == "RE") write_se_records_v1(unitnr, h, sestruc, csname);
  // Comes after the set and element records, so that `data_pos` points at the first data record
  // and not at the labels.
  set_hinfo_data_onfile(unitnr, data);
  if (code == "1C") {
    if (dc.thisdata == 'c') return putheaders_v1::write_header_1c(unitnr, data);
    if (dc.thisdata == 's') return putheaders_v1::write_header_1c_s(unitnr, data, dc.c_len);
    return bad_combination("write_data_v1", "1C", dc.thisdata);
  }
  if (code == "2I") return putheaders_v1::write_header_2i(unitnr, data, h->max_rec_len);
  if (code == "2R") return putheaders_v1::write_header_2r(unitnr, data, h->max_rec_len);
  // Only RE and RL arrive here. The writer follows the type in memory, and the gathered entries
  // are asked for in that same type.
  switch (dc.thisdata) {
    case 'i':
      return har_data_write_i_r::write_header_i_r_v1(unitnr, span_of(dc.i_dat, dc.dat_size), dc.index, dc.nnon_zero,
                                                     data->issparse, entries_of<int32_t>(gathered.entries));
    case 'r':
      return har_data_write_r_r::write_header_r_r_v1(unitnr, span_of(dc.r_dat, dc.dat_size), dc.index, dc.nnon_zero,
                                                     data->issparse, entries_of<float>(gathered.entries));
    case 'd':
      return har_data_write_d_r::write_header_d_r_v1(unitnr, span_of(dc.d_dat, dc.dat_size), dc.index, dc.nnon_zero,
                                                     data->issparse, entries_of<double>(gathered.entries));
    default: return bad_combination("write_data_v1", "r", dc.thisdata);
  }
}

}  // namespace

void set_hinfo_data_onfile(int32_t unitnr, header_info* hdata) {
  hdata->data_pos = har_stream::current_pos(unitnr);
  hdata->onfile_clen = hdata->in_data.c_len;
  hdata->onfile_dim.reset();
  std::vector<int32_t> d;
  const indexing_types::indexer* x = hdata->in_data.index;
  // Without an indexer, `onfile_dim` ends up as an empty list, not as unset.
  if (x != nullptr) {
    // For single characters the indexer's first dimension is the position within the string, which
    // `onfile_clen` already holds: a 12 by 5 character array gives the data dimension 5 alone.
    const int32_t first = hdata->in_data.thisdata == 'c' ? 2 : 1;
    for (int32_t k = first; k <= x->ndim; ++k) d.push_back(static_cast<int32_t>(x->inds[static_cast<std::size_t>(k - 1)].dim_size));
  }
  hdata->onfile_dim = std::move(d);
}

void write_header_to_file(int32_t unitnr, std::string_view header, std::optional<int32_t> forced_hversion) {
  static constexpr std::string_view rname = "write_header_to_file";
  // With `false` a header missing from the index stops the run instead of being created.
  header_index* h = &har_files::get_header_index(unitnr, header, false);
  // Not final: the rule for integer data of three to seven dimensions below sets the version
  // again, whatever was forced.
  if (forced_hversion) h->headerversion = *forced_hversion;
  const int64_t size = har_stream::file_size(unitnr);
  const std::string name4 = fixed_field::fit(h->header_name.view(), 4);
  read_write_error_handler::set_error_info(unitnr, name4);
  // Positions count from 1, so the end of a file of 1000 bytes is position 1001. The index and the
  // unit must get the same value.
  h->pos = size + 1;
  har_stream::set_pos(unitnr, size + 1);
  har_stream::record_builder b;
  b.chars(name4, 4);
  write_rec(unitnr, b, "write_header_to_file", 1);
  header_info* data = subheader_of(h, m_str::str("DATA"));
  if (data == nullptr) termination::stop(termination::routine{rname}, "Subheader does not exist", termination::error_class::program);
  if (data->in_data.thisdata == ' ') {
    termination::stop(termination::routine{rname}, "E-Data of header " + name4 + " let go after an earlier write",
                      termination::error_class::program);
  }
  // Integer data of three to seven dimensions go as an old-format real array, except under
  // a name longer than four characters: only version 3 keeps that name, so they go there,
  // as integers.
  const std::size_t nd = data->in_data.data_dim ? data->in_data.data_dim->size() : 0;
  if (data->in_data.thisdata == 'i' && nd >= 3 && nd <= 7) {
    // Judged by the name the caller passed, not by `header_name`, which for a long name can hold a
    // four-character code. A 3 by 4 by 5 integer array goes to version 1 as reals under "ABCD",
    // but to version 3 as integers under "ABCDE".
    const bool long_name = fixed_field::rtrim(header).size() > 4;
    h->headerversion = long_name ? 3 : 1;
    data->data_type = long_name ? 'i' : 'r';
  }
  if (h->headerversion == 3) {
    write_header_v3(unitnr, h);
  } else if (h->headerversion == 1) {
    write_header_v1(unitnr, h, data);
  } else {
    termination::stop(termination::routine{rname}, "Bad Header version", termination::error_class::program);
  }
  // Data borrowed from the caller (a coefficient's array) is let go once written: the
  // description must not point at memory the caller may free or reuse.
  if (!data->in_data.owned) data_container_types::data_container_destroy(data->in_data);
}

}  // namespace har_data_write

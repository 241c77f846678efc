// The header index built on opening (in place through a read window where possible), version-1
// and version-3 header parsing with size checks, on-demand data reads and header transfers.
#include "header_array/read_header_methods.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/fixed_field.h"
#include "core/state_registry.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/file_open.h"
#include "header_array/closed_files.h"
#include "header_array/create_header_methods.h"
#include "header_array/har_data_read.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/putheaders_v1.h"
#include "header_array/read_write_error_handler.h"

namespace read_header_methods {

namespace {

using header_index_types::header_index;
using header_info_types::header_info;
using read_write_error_handler::check_read;
using read_write_error_handler::filler_seen;
using read_write_error_handler::stop_bad_length;

// Fields of the main record.
struct main_record {
  std::string type_word;
  std::string storage;
  std::string long_name;
  std::vector<int32_t> dims;
};

main_record parse_main_header(int32_t unit) {
  har_stream::cursor fr(unit);
  main_record m;
  const int32_t len = fr.i32();
  const std::string_view filler = filler_seen(fr.text(4));
  m.type_word = fr.text(2);
  m.storage = fr.text(4);
  // Only the old format keeps the long name of this record.
  const std::string_view long_name = fr.text(70);
  if (m.type_word.empty() || m.type_word[0] != 'V') m.long_name = long_name;
  const int32_t n = fr.i32();
  check_read("parse_main_header", 131, fr.ios(), len, len, filler);
  // The dimensions must lie within the record before they are read.
  if (n > 0 && (static_cast<int64_t>(n) * 4 > static_cast<int64_t>(len) - 84 ||
                static_cast<int64_t>(n) * 4 > har_stream::remaining(unit))) {
    stop_bad_length("parse_main_header", 133, len);
  }
  for (int32_t k = 0; k < n; ++k) m.dims.push_back(fr.i32());
  const int32_t len1 = fr.i32();
  check_read("parse_main_header", 135, fr.ios(), len, len1, "");
  return m;
}

// What does not agree in the main record of an old-format header of type w with n sizes;
// empty when all agrees.
std::string_view consistency_problem_v1(std::string_view w, size_t n, std::string_view storage) {
  if (w == "1C" || w == "2I" || w == "2R") {
    if (n != 2) return "Number of dimensions on Header /= 2";
    if (storage != "FULL") return "Storage Type /= FULL";
  } else {
    if (n != 7) return "Number of dimensions on Header /= 7";
    if (storage != "FULL" && storage != "SPSE") return "Storage Type Unknown";
  }
  return {};
}

void check_consistency_v1(const main_record& m) {
  const std::string_view problem = consistency_problem_v1(m.type_word, m.dims.size(), m.storage);
  if (!problem.empty()) {
    read_write_error_handler::stop_damaged("check_consistentcy_v1", problem);
  }
}

// The set-and-element record of an RE header.
struct set_el_record {
  int32_t nunique = 0;
  bool know_dim = false;
  int32_t ndim = 0;
  std::string coeff_name;
  bool know_sets = false;
  int64_t nargs = 0;
  int32_t nel = 0;
  std::vector<std::string> setnames;
  std::vector<char> status;
  std::vector<int32_t> elnums;
  std::vector<std::string> elnames;
};

// Reads and checks the set-and-element record at the current position.
void read_set_el_record(int32_t unit, set_el_record& r) {
  static constexpr std::string_view rname = "parse_set_el_v1";
  har_stream::cursor fr(unit);
  const int32_t len = fr.i32();
  const std::string_view filler = filler_seen(fr.text(4));
  r.nunique = fr.i32();
  r.know_dim = fr.logical();
  r.ndim = fr.i32();
  r.coeff_name = fr.text(12);
  r.know_sets = fr.logical();
  check_read(rname, 201, fr.ios(), len, len, filler);
  // Counts from the file are checked against the record before they size anything.
  const int64_t nargs = std::max(r.ndim, 0);
  r.nargs = nargs;
  if (r.ndim > 7 || 32 + 17 * nargs + 4 > static_cast<int64_t>(len)) stop_bad_length(rname, 203, len);
  r.setnames.resize(static_cast<size_t>(nargs));
  r.status.resize(static_cast<size_t>(nargs));
  r.elnums.resize(static_cast<size_t>(nargs));
  for (std::string& name : r.setnames) name = fr.text(12);
  for (char& st : r.status) st = fr.text(1)[0];
  for (int32_t& e : r.elnums) e = fr.i32();
  r.nel = fr.i32();
  check_read(rname, 205, fr.ios(), len, len, "");
  const int64_t nnames = std::max(r.nel, 0);
  if (32 + 17 * nargs + 4 + 12 * nnames > static_cast<int64_t>(len)) stop_bad_length(rname, 207, len);
  // The names and the trailing length are still to be read: a length field made to match a
  // damaged count does not size the names beyond the bytes the file holds.
  if (12 * nnames + 4 > har_stream::remaining(unit)) {
    read_write_error_handler::stop_damaged(rname, "E-Sizes on file do not fit the file");
  }
  r.elnames.resize(static_cast<size_t>(nnames));
  for (std::string& name : r.elnames) name = fr.text(12);
  const int32_t len1 = fr.i32();
  check_read(rname, 209, fr.ios(), len, len1, "");
}

// The set-and-element record of an RE header and the element lists of its known sets.
void parse_set_el_v1(int32_t unit, header_index* hindex, header_info* data, const main_record& m,
                     int32_t& ndim_out) {
  static constexpr std::string_view rname = "parse_set_el_v1";
  set_el_record r;
  read_set_el_record(unit, r);
  m_str::str subhead;
  create_header_methods::set_header_sname_via_hindex(hindex, r.coeff_name, subhead);
  qd_list_str::list_str_append(data->friends_list, subhead);
  const int64_t nargs = r.nargs;
  const int32_t nunique = r.nunique, ndim = r.ndim, nel = r.nel;
  const bool know_dim = r.know_dim, know_sets = r.know_sets;
  const std::vector<std::string>& setnames = r.setnames;
  const std::vector<char>& status = r.status;
  const std::vector<int32_t>& elnums = r.elnums;
  const std::vector<std::string>& elnames = r.elnames;

  if (know_dim) ndim_out = ndim;
  const auto& dims = m.dims;
  if (!know_sets) return;
  // The buffer holds the names read: 12 characters for each element argument (already in
  // the record) and for each element of a known set's first argument (still on file, so
  // they must fit in what the file has left). A damaged size never sizes the buffer.
  int64_t bufsize = 0, on_file = 0;
  for (int64_t i = 0; i < nargs && i < static_cast<int64_t>(dims.size()); ++i) {
    const char st = status[static_cast<size_t>(i)];
    if (st == 'e') bufsize += 12;
    if (st != 'k') continue;
    bool first_of_set = true;
    for (int64_t q = 0; q < i && first_of_set; ++q)
      first_of_set = status[static_cast<size_t>(q)] == 'e' || setnames[static_cast<size_t>(q)] != setnames[static_cast<size_t>(i)];
    if (first_of_set) on_file += 12 * static_cast<int64_t>(std::max(dims[static_cast<size_t>(i)], 0));
  }
  if (on_file > har_stream::remaining(unit)) read_write_error_handler::stop_damaged(rname, "E-Sizes on file do not fit the file");
  bufsize += on_file;
  std::string buffer(static_cast<size_t>(bufsize), ' ');
  std::vector<int32_t> elemaddr(static_cast<size_t>(nargs), 0);

  int64_t last = 0;
  int32_t p = 1, iel = 1, nread = 0;
  auto too_long = [&](int64_t end) {
    if (end > bufsize) read_write_error_handler::stop_damaged(rname, "E-Element names beyond the element buffer");
  };
  for (int64_t i = 0; i < nargs; ++i) {
    const int64_t first = last + 1;
    const char st = status[static_cast<size_t>(i)];
    if (st == 'e') {
      if (iel > nel) read_write_error_handler::stop_damaged(rname, "E-More element arguments than element names");
      too_long(last + 12);
      buffer.replace(static_cast<size_t>(first - 1), 12, elnames[static_cast<size_t>(iel - 1)]);
      last += 12;
      elemaddr[static_cast<size_t>(i)] = p;
      ++iel;
      ++p;
    } else if (st == 'k' || st == 'u') {
      int64_t j = -1;
      for (int64_t q = 0; q < i; ++q) {
        if (status[static_cast<size_t>(q)] != 'e' && setnames[static_cast<size_t>(q)] == setnames[static_cast<size_t>(i)]) {
          j = q;
          break;
        }
      }
      if (j >= 0) {
        if (dims[static_cast<size_t>(i)] != dims[static_cast<size_t>(j)]) {
          read_write_error_handler::stop_damaged(rname, "Two sets with different different number of elements");
        }
        if (status[static_cast<size_t>(j)] != st) {
          qd_output::qd_to_out_1('t', 0,
                                 " Set '" + fixed_field::rtrim_copy(setnames[static_cast<size_t>(i)]) +
                                     "' on File was defined multiple times but elements status is inconsistent");
          qd_output::qd_to_out_1('t', 0,
                                 " Program will continue but you might want to investigate Header '" +
                                     std::string(hindex->header_name.view()) + "'.");
        }
        if (st == 'k') elemaddr[static_cast<size_t>(i)] = elemaddr[static_cast<size_t>(j)];
      } else if (st == 'k') {
        const int32_t di = dims[static_cast<size_t>(i)];
        too_long(last + 12 * static_cast<int64_t>(std::max(di, 0)));
        last += 12 * static_cast<int64_t>(std::max(di, 0));
        elemaddr[static_cast<size_t>(i)] = p;
        const int32_t shape[2] = {12, di}, off[2] = {1, 1};
        const indexing_types::indexer_hold walk(shape, off, shape);
        std::span<char> target(buffer.data() + (first - 1), static_cast<size_t>(last - first + 1));
        putheaders_v1::read_header_1c(unit, target, walk.x, hindex->max_rec_len);
        ++nread;
        p += di;
      }
    } else {
      read_write_error_handler::stop_damaged(rname, "Bad ArgStatus");
    }
  }
  std::vector<int32_t> argdims(dims.begin(), dims.begin() + nargs);
  create_header_methods::set_header_setel_info_via_hindex(hindex, setnames, status, buffer, 12, elemaddr, argdims,
                                                          elnums, subhead);
  qd_list_str::list_str_append(data->friends_list, subhead);
  if (nunique != nread) read_write_error_handler::stop_damaged(rname, "nunique /= nread");
}

// The data a version-1 header of type w declares must fit in the `remaining` bytes after
// its main record before anything is sized by them: every string of a 1C header and every
// value of a full real or integer array takes its bytes on file. A sparse array may
// declare any size. What is wrong with its sizes; empty when they fit.
std::string_view sizes_problem_v1(std::string_view w, std::string_view storage, std::span<const int32_t> dims,
                                  int64_t remaining) {
  int64_t need = 1;
  constexpr int64_t cap = int64_t{1} << 62;
  for (int32_t d : dims) {
    if (d < 0) return "E-Negative size on file";
    need = d != 0 && need > cap / d ? cap : need * d;
  }
  if (w != "1C") {
    if (storage == "SPSE") return {};
    need = need > cap / 4 ? cap : need * 4;
  }
  return need > remaining ? "E-Sizes on file do not fit the file" : std::string_view();
}

void check_sizes_fit_v1(int32_t unit, const main_record& m) {
  const std::string_view problem = sizes_problem_v1(m.type_word, m.storage, m.dims, har_stream::remaining(unit));
  if (!problem.empty()) read_write_error_handler::stop_damaged("parse_main_header", problem);
}

void parse_header_v1(int32_t unit, header_index* hindex, const main_record& m) {
  check_consistency_v1(m);
  check_sizes_fit_v1(unit, m);
  int32_t ndim_out = static_cast<int32_t>(m.dims.size());
  m_str::str subhead;
  create_header_methods::set_header_lname_via_hindex(hindex, m.long_name, subhead);
  header_info* data = &hindex->hinfo_dict.set("DATA", std::make_unique<header_info>());
  qd_list_str::list_str_append(data->friends_list, subhead);
  data->role = m_str::str("DATA");
  const std::string& w = m.type_word;
  if (w == "RE") parse_set_el_v1(unit, hindex, data, m, ndim_out);
  data->onfile_dtype = w;
  data->onfile_storage = m.storage;
  data->issparse = m.storage == "SPSE";
  data->data_type = w == "1C" ? 'c' : (w == "2I" ? 'i' : 'r');
  if (w == "1C") {
    data->onfile_dim = std::vector<int32_t>{m.dims[0]};
    data->onfile_clen = m.dims[1];
  } else {
    const size_t n = static_cast<size_t>(std::clamp(ndim_out, 0, static_cast<int32_t>(m.dims.size())));
    data->onfile_dim = std::vector<int32_t>(m.dims.begin(), m.dims.begin() + static_cast<std::ptrdiff_t>(n));
  }
  data->data_pos = har_stream::current_pos(unit);
}

// Walks over a DATA block, noting the longest record.
void skip_data_block_v3(int32_t unit, header_index* hindex) {
  static constexpr std::string_view rname = "skip_data_block_v3";
  int64_t ipos = har_stream::current_pos(unit);
  int64_t nrec = -1;
  bool first = true;
  do {
    har_stream::set_pos(unit, ipos);
    har_stream::cursor fr(unit);
    const int32_t len = fr.i32();
    const std::string_view filler = filler_seen(fr.text(8));
    const int64_t r = fr.i64();
    check_read(rname, 301, fr.ios(), len, len, filler);
    if (len < 0) stop_bad_length(rname, 302, len);
    const int64_t prev_nrec = first ? r + 1 : nrec;
    nrec = r;
    har_stream::set_pos(unit, ipos + len + 4);
    har_stream::cursor tail(unit);
    const int32_t len1 = tail.i32();
    ipos = ipos + len + 8;
    hindex->max_rec_len = std::max<int64_t>(hindex->max_rec_len, len);
    check_read(rname, 303, tail.ios(), len, len1, filler);
    if (prev_nrec - 1 != nrec) read_write_error_handler::stop_damaged(rname, "nrec problem");
    first = false;
  } while (nrec != 1);
  har_stream::set_pos(unit, ipos);
}

// Reads the name record of the next subheader into `name`; stops on a blank name.
void read_subheader_name(int32_t unit, char (&name)[4]) {
  har_stream::cursor fr(unit);
  const int32_t len = fr.i32();
  const std::string_view filler = filler_seen(fr.text(4));
  fr.text(4).copy(name, 4);
  const int32_t len1 = fr.i32();
  check_read("parse_header_v3", 401, fr.ios(), len, len1, filler);
  if (std::string_view(name, 4) == "    ") {
    read_write_error_handler::stop_damaged("parse_header_v3", "Problem blanks when subhead expected");
  }
}

// data_end, when known (the records of DATA were walked when the file was indexed), is
// where the DATA records end: they are not walked again.
void parse_header_v3(int32_t unit, header_index* hindex, int64_t data_end) {
  while (true) {
    const int64_t ipos = har_stream::current_pos(unit);
    char name_text[4];
    read_subheader_name(unit, name_text);
    const std::string_view name(name_text, 4);
    if (name == "END ") return;
    create_header_methods::replicate_header_from_file(unit, hindex, name, ipos);
    if (name == "DATA" && data_end > 0) {
      har_stream::set_pos(unit, data_end);
    } else if (name == "DATA") {
      skip_data_block_v3(unit, hindex);
    } else {
      create_header_methods::store_data_from_file(unit, hindex, name);
    }
  }
}

// The name and main records of the header at the current position: hindex receives its
// position and on-file name.
main_record read_header_start(int32_t unitnr, header_index* hindex) {
  static constexpr std::string_view rname = "parse_next_header";
  read_write_error_handler::set_error_info(unitnr, "To be identified");
  if (hindex == nullptr) termination::stop(termination::routine{rname}, "Problem hinfo not associated", termination::error_class::program);
  if (har_stream::access_word(unitnr) != "STREAM") {
    termination::stop(termination::routine{rname}, "Problem access /= STREAM", termination::error_class::program);
  }
  const int64_t ipos = har_stream::current_pos(unitnr);
  har_stream::cursor fr(unitnr);
  const int32_t len = fr.i32();
  check_read(rname, 501, fr.ios(), len, len, "");
  if (len != 4) {
    std::string fname = unit_io::name_of(unitnr);
    if (fname.size() > 120) fname.resize(120);
    termination::stop(termination::routine{rname},
                      "Not a header array file or corrupted file " + fixed_field::rtrim_copy(fname),
                      termination::error_class::user);
  }
  char name_text[4];
  fr.text(4).copy(name_text, 4);
  const std::string_view name(name_text, 4);
  const int32_t len1 = fr.i32();
  read_write_error_handler::set_error_info(unitnr, name);
  check_read(rname, 503, fr.ios(), len, len1, "");
  hindex->pos = ipos;
  hindex->header_name = m_str::str(fixed_field::rtrim(name));
  return parse_main_header(unitnr);
}

// Moves over the data records up to the next name record (payload of 4 bytes) or the end.
void skip_to_next_header(int32_t unitnr, header_index* hindex, bool& at_end) {
  static constexpr std::string_view rname = "parse_next_header";
  int64_t ipos = har_stream::current_pos(unitnr);
  while (true) {
    har_stream::set_pos(unitnr, ipos);
    har_stream::cursor head(unitnr);
    const int32_t len = head.i32();
    if (head.ios() != unit_io::iostat_ok) {
      at_end = true;
      return;
    }
    if (len < 0) stop_bad_length(rname, 511, len);
    hindex->max_rec_len = std::max<int64_t>(hindex->max_rec_len, len);
    har_stream::cursor tail(unitnr);
    har_stream::set_pos(unitnr, ipos + 4 + len);
    const int32_t len1 = tail.i32();
    check_read(rname, 513, tail.ios(), len, len1, "");
    if (len == 4) {
      at_end = false;
      har_stream::set_pos(unitnr, ipos);
      return;
    }
    ipos += static_cast<int64_t>(len) + 8;
  }
}

// --- Records read in place ----------------------------------------------------------
// The walks that index a file read the fields of the records they pass over where the read
// window holds them, without a call per field.

int32_t i32_at(const std::byte* at) { return har_stream::load_le<int32_t>(at); }
int64_t i64_at(const std::byte* at) { return har_stream::load_le<int64_t>(at); }
std::string_view text_at(const std::byte* at, size_t n) { return {reinterpret_cast<const char*>(at), n}; }
// Whether the n bytes at `at` are `text` (n = its length: compared in place, not char by char).
template <size_t N>
bool is_at(const std::byte* at, const char (&text)[N]) {
  return std::memcmp(at, text, N - 1) == 0;
}
bool blank_at(const std::byte* at, size_t n) {
  return n == 8 ? is_at(at, "        ") : n == 4 ? is_at(at, "    ") : fixed_field::is_blank(text_at(at, n));
}

// Longest list of sizes or friends, and longest name, taken in place.
constexpr int32_t most_fields = 64;
constexpr int64_t longest_name = 65000;

// The bytes of the file through the unit's read window, kept between reads while the
// window holds them.
class file_bytes {
 public:
  file_bytes(int32_t unit, int64_t size) : unit_(unit), size_(size) {}
  // The n bytes at pos; null when they are not all in the file (or the unit has no window).
  const std::byte* at(int64_t pos, int64_t n) {
    if (pos >= from_ && pos + n <= from_ + held_) return base_ + (pos - from_);
    base_ = har_stream::window_bytes(unit_, pos, n, held_);
    from_ = pos;
    return base_;
  }
  int64_t size() const { return size_; }
  // Forgets the bytes held: a read through the window by other means may have moved them.
  void forget() { held_ = 0; }

 private:
  int32_t unit_;
  int64_t size_;
  const std::byte* base_ = nullptr;
  int64_t from_ = 0;
  int64_t held_ = 0;
};

// What the walk learns of one header.
struct header_seen {
  char name4[4] = {};     // the name of its name record
  std::string_view name;  // its full name: in name4 or in room
  std::string room;       // a name read from the file, kept from one header to the next
  har_files::unit_index::place where;
};

// The records of a DATA block from pos: whole records with a blank filler whose records to
// come count down to 1; pos moves after them.
bool pass_data_block(file_bytes& f, int64_t& pos, int32_t& max_rec_len) {
  int64_t nrec = 0;  // records to come of the last record; 0 before the first
  do {
    const std::byte* b = f.at(pos, 20);
    if (b == nullptr) return false;
    const int32_t len = i32_at(b);
    const int64_t r = i64_at(b + 12);
    if (len < 16 || !blank_at(b + 4, 8) || r < 1 || (nrec != 0 && r != nrec - 1)) return false;
    const std::byte* tail = f.at(pos + 4 + len, 4);
    if (tail == nullptr || i32_at(tail) != len) return false;
    max_rec_len = std::max(max_rec_len, len);
    nrec = r;
    pos += static_cast<int64_t>(len) + 8;
  } while (nrec != 1);
  return true;
}

// Moves pos over the data records of a subheader: whole records with a blank filler whose
// records to come count down to 1, followed by the name record of the next subheader (8
// bytes). False when the records are anything else.
bool pass_records(file_bytes& f, int64_t& pos) {
  int64_t nrec = 0;
  while (true) {
    const std::byte* b = f.at(pos, 4);
    if (b == nullptr) return false;
    const int32_t len = i32_at(b);
    if (len < 0 || pos + 8 + static_cast<int64_t>(len) - 1 > f.size()) return false;
    if (nrec == 1) return len == 8;
    if (len < 32 || (b = f.at(pos, 20)) == nullptr || !blank_at(b + 4, 8)) return false;
    const int64_t r = i64_at(b + 12);
    if (r < 1 || (nrec != 0 && r != nrec - 1)) return false;
    const std::byte* tail = f.at(pos + 4 + len, 4);
    if (tail == nullptr || i32_at(tail) != len) return false;
    nrec = r;
    pos += static_cast<int64_t>(len) + 8;
  }
}

// The single string of a full character subheader of one element ("HNAM") of sizes dims,
// whose data record is at pos; name receives it, copied into room (which only grows), and
// pos moves after the record. False when its record is anything else.
bool name_in_place(file_bytes& f, int64_t& pos, std::span<const int32_t> dims, std::string& room,
                   std::string_view& name) {
  if (dims.size() != 1 || dims[0] != 1) return false;
  const std::byte* b = f.at(pos, 4);
  if (b == nullptr) return false;
  const int32_t len = i32_at(b);
  if (len < 36 || len > longest_name || pos + 8 + static_cast<int64_t>(len) - 1 > f.size()) return false;
  if ((b = f.at(pos, len + 8)) == nullptr || !blank_at(b + 4, 8)) return false;
  const int32_t m = i32_at(b + 36);
  if (i64_at(b + 12) != 1 || i64_at(b + 20) != 1 || static_cast<int64_t>(m) + 36 != len ||
      i32_at(b + 4 + len) != len) {
    return false;
  }
  if (room.size() < static_cast<size_t>(m)) room.resize(static_cast<size_t>(m));
  std::memcpy(room.data(), b + 40, static_cast<size_t>(m));
  name = std::string_view(room.data(), static_cast<size_t>(m));
  pos += static_cast<int64_t>(len) + 8;
  return true;
}

// --- Indexing without describing ----------------------------------------------------
// When a file is opened, a header is indexed by its name, position and version, reading
// its records once and building nothing of its subheaders. Every check
// of the full walk on the records it reads is made here too (the same messages); the data
// records of subheaders other than DATA are passed over as whole records, and their
// values are read, and checked, when the header is first asked for. A header this walk
// does not take as it is (an old-format header that lists the elements of its sets, a
// name subheader it cannot read at a glance, records that are not whole) is read by the
// full walk instead, which reports what is wrong as it always did.

// The subheaders of a version-3 header, checked and passed over; false when the header
// must be read by the full walk.
bool index_subheaders_v3(int32_t unit, header_index* hindex, create_header_methods::subheader_records& meta) {
  while (true) {
    char name_text[4];
    read_subheader_name(unit, name_text);
    const std::string_view name(name_text, 4);
    if (name == "END ") return true;
    create_header_methods::read_subheader_records(unit, meta);
    if (name == "DATA") {
      skip_data_block_v3(unit, hindex);
      hindex->data_end = har_stream::current_pos(unit);
      continue;
    }
    create_header_methods::stored_size(unit, meta.dims(), meta.storage == "SPSE");
    file_bytes f(unit, har_stream::file_size(unit));
    int64_t pos = har_stream::current_pos(unit);
    if (m_str::equals_text(fixed_field::rtrim(name), "HNAM")) {
      std::string room;
      std::string_view text;
      if (meta.type != "c" || meta.storage == "SPSE" || !name_in_place(f, pos, meta.dims(), room, text)) return false;
      m_str::char_to_str(hindex->header_name, text);
    } else if (!pass_records(f, pos)) {
      return false;
    }
    har_stream::set_pos(unit, pos);
  }
}

// --- Indexing headers in place --------------------------------------------------------
// The walk over a file of many small headers takes a header whole from the bytes in place
// only when every check of the walk record by record passes on it (a subset of what that
// walk accepts, with the same result); anything else (a damaged record, a layout that
// walk takes record by record) is left to that walk, from the header's first record, which
// reports what is wrong as it always did.

// As skip_to_next_header, from pos: `next` receives the position of the next name record
// (a record of 4 bytes), passing over any other records, or at_end is set.
bool next_header_in_place(file_bytes& f, int64_t pos, int32_t& max_rec_len, int64_t& next, bool& at_end) {
  while (true) {
    const std::byte* b = f.at(pos, 4);
    if (b == nullptr) {
      at_end = true;
      next = pos;
      return true;
    }
    const int32_t len = i32_at(b);
    if (len < 0 || (b = f.at(pos + 4 + len, 4)) == nullptr || i32_at(b) != len) return false;
    max_rec_len = std::max(max_rec_len, len);
    if (len == 4) {
      at_end = false;
      next = pos;
      return true;
    }
    pos += static_cast<int64_t>(len) + 8;
  }
}

// The element names of a known set of `count` names from pos: records of 12-character
// names (blank filler, records to come, total, count), the last with one record to come;
// pos moves after them and max_rec_len takes their lengths. An empty set has one record
// of no names, whose length is not taken. False when the records are anything else.
bool set_elements_in_place(file_bytes& f, int64_t& pos, int32_t count, int32_t& max_rec_len) {
  int32_t left = count;
  do {
    const std::byte* b = f.at(pos, 20);
    if (b == nullptr) return false;
    const int32_t len = i32_at(b);
    const int32_t nrec = i32_at(b + 8);
    const int32_t in_record = i32_at(b + 16);
    if (!blank_at(b + 4, 4) || (count == 0 ? in_record != 0 : in_record < 1 || in_record > left) ||
        static_cast<int64_t>(len) != 16 + 12 * static_cast<int64_t>(in_record)) {
      return false;
    }
    const std::byte* tail = f.at(pos + 4 + len, 4);
    if (tail == nullptr || i32_at(tail) != len) return false;
    if (count == 0) {
      pos += static_cast<int64_t>(len) + 8;
      return true;
    }
    max_rec_len = std::max(max_rec_len, len);
    left -= in_record;
    if (left == 0 && nrec != 1) return false;
    pos += static_cast<int64_t>(len) + 8;
  } while (left > 0);
  return true;
}

// The set-and-element record of an old-format header that labels its arguments (RE),
// at pos, and the element names of its known sets that follow it, checked as the full
// walk checks them; pos moves after them and max_rec_len takes the element records'
// lengths. A header that names one set for two arguments is left to the full walk (it
// compares their elements and may warn), as is anything else it does not take as it is.
bool set_records_in_place(file_bytes& f, int64_t& pos, std::span<const int32_t> dims, int32_t& max_rec_len) {
  const std::byte* b = f.at(pos, 40);
  if (b == nullptr) return false;
  const int32_t len = i32_at(b);
  const int32_t nunique = i32_at(b + 8);
  const int32_t ndim = i32_at(b + 16);
  const bool know_sets = i32_at(b + 32) != 0;
  if (!blank_at(b + 4, 4) || ndim < 0 || ndim > 7 || static_cast<size_t>(ndim) > dims.size() || len < 36 + 17 * ndim ||
      len > longest_name || (b = f.at(pos, static_cast<int64_t>(len) + 8)) == nullptr || i32_at(b + 4 + len) != len) {
    return false;
  }
  const size_t nargs = static_cast<size_t>(ndim);
  const std::byte* setnames = b + 36;
  const std::byte* status = setnames + 12 * nargs;
  const int32_t nel = i32_at(status + 5 * nargs);
  if (nel < 0 || static_cast<int64_t>(len) != 36 + 17 * static_cast<int64_t>(nargs) + 12 * static_cast<int64_t>(nel))
    return false;
  pos += static_cast<int64_t>(len) + 8;
  if (!know_sets) return true;
  // The statuses, kept: the reads of the element names may move the bytes.
  char kinds[7];
  std::memcpy(kinds, status, nargs);
  int32_t elements = 0, known = 0;
  int64_t on_file = 0;
  for (size_t i = 0; i < nargs; ++i) {
    const char st = kinds[i];
    if (st != 'e' && st != 'k' && st != 'u') return false;
    elements += st == 'e' ? 1 : 0;
    known += st == 'k' ? 1 : 0;
    if (st == 'k') on_file += 12 * static_cast<int64_t>(dims[i]);
    const std::string_view name = fixed_field::rtrim(text_at(setnames + 12 * i, 12));
    for (size_t j = 0; j < i; ++j) {
      if (m_str::equals_text(fixed_field::rtrim(text_at(setnames + 12 * j, 12)), name)) return false;
    }
  }
  if (elements > nel || known != nunique || on_file > f.size() - pos + 1) return false;
  for (size_t i = 0; i < nargs; ++i) {
    if (kinds[i] == 'k' && !set_elements_in_place(f, pos, dims[i], max_rec_len)) return false;
  }
  return true;
}

// The header whose name record is at pos, checked and passed over: a version-3 header, or
// an old-format one whose data records follow its main record; `next` receives where the
// next header starts (at_end when none follows). False when the walk above must read it.
bool index_in_place(file_bytes& f, int64_t pos, header_seen& seen, int64_t& next, bool& at_end) {
  const std::byte* b = f.at(pos, 12);
  if (b == nullptr || i32_at(b) != 4 || i32_at(b + 8) != 4) return false;
  std::memcpy(seen.name4, b + 4, 4);
  har_files::unit_index::place& where = seen.where;
  where = {pos, 3, 0, 0};
  seen.name = fixed_field::rtrim(std::string_view(seen.name4, 4));
  // The main record: its type, and its sizes within it.
  int64_t q = pos + 12;
  if ((b = f.at(q, 88)) == nullptr) return false;
  int32_t len = i32_at(b);
  int32_t n = i32_at(b + 84);
  if (!blank_at(b + 4, 4) || n < 0 || n > most_fields || len != 84 + 4 * n) return false;
  if ((b = f.at(q, static_cast<int64_t>(len) + 8)) == nullptr || i32_at(b + 4 + len) != len) return false;
  q += static_cast<int64_t>(len) + 8;
  if (!(is_at(b + 8, "V3") || is_at(b + 8, "V4"))) {
    // An old-format header other than one that lists the elements of its sets: its data
    // records follow.
    const std::string_view w = text_at(b + 8, 2), storage = text_at(b + 10, 4);
    if (w != "1C" && w != "2I" && w != "2R" && w != "RL" && w != "RE") return false;
    int32_t dims[most_fields];
    for (int32_t k = 0; k < n; ++k) dims[k] = i32_at(b + 88 + 4 * k);
    if (!consistency_problem_v1(w, static_cast<size_t>(n), storage).empty() ||
        !sizes_problem_v1(w, storage, std::span<const int32_t>(dims, static_cast<size_t>(n)), f.size() - q + 1).empty()) {
      return false;
    }
    where.version = 1;
    if (w == "RE" && !set_records_in_place(f, q, std::span<const int32_t>(dims, static_cast<size_t>(n)), where.max_rec_len))
      return false;
    return next_header_in_place(f, q, where.max_rec_len, next, at_end);
  }
  // The subheaders, up to "END ".
  while (true) {
    if ((b = f.at(q, 16)) == nullptr || i32_at(b) != 8 || !blank_at(b + 4, 4) || i32_at(b + 12) != 8) return false;
    // The name, kept: the next reads may move the bytes.
    char sub_text[4];
    std::memcpy(sub_text, b + 8, 4);
    const std::string_view sub(sub_text, 4);
    const std::byte* sub_bytes = reinterpret_cast<const std::byte*>(sub_text);
    q += 16;
    if (is_at(b + 8, "END ")) break;
    if (is_at(b + 8, "    ")) return false;
    // Meta record: type, transfer, storage, role, count, sizes.
    if ((b = f.at(q, 32)) == nullptr) return false;
    len = i32_at(b);
    n = i32_at(b + 28);
    if (!blank_at(b + 4, 8) || n < 0 || n > most_fields || len != 28 + 4 * n) return false;
    if ((b = f.at(q, static_cast<int64_t>(len) + 8)) == nullptr || i32_at(b + 4 + len) != len) return false;
    const char dtype = static_cast<char>(b[12]);
    const bool sparse = is_at(b + 14, "SPSE");
    int32_t sizes[most_fields];
    for (int32_t k = 0; k < n; ++k) {
      sizes[k] = i32_at(b + 32 + 4 * k);
      if (sizes[k] < 0) return false;
    }
    const std::span<const int32_t> all(sizes, static_cast<size_t>(n));
    q += static_cast<int64_t>(len) + 8;
    if (!create_header_methods::declared_sizes_fit(dtype, sparse, all, f.size() - q + 1, f.size())) return false;
    // Friends record.
    if ((b = f.at(q, 16)) == nullptr) return false;
    len = i32_at(b);
    n = i32_at(b + 12);
    if (!blank_at(b + 4, 8) || n < 0 || n > most_fields || len != 12 + 4 * n) return false;
    if ((b = f.at(q + 4 + len, 4)) == nullptr || i32_at(b) != len) return false;
    q += static_cast<int64_t>(len) + 8;
    if (is_at(sub_bytes, "DATA")) {
      if (!pass_data_block(f, q, where.max_rec_len)) return false;
      where.data_end = q;
      continue;
    }
    const std::span<const int32_t> dims = dtype == 'c' && !all.empty() ? all.subspan(1) : all;
    if (create_header_methods::stored_elements(f.size(), dims, sparse) < 0) return false;
    if (is_at(sub_bytes, "HNAM") || m_str::equals_text(fixed_field::rtrim(sub), "HNAM")) {
      if (dtype != 'c' || sparse || !name_in_place(f, q, dims, seen.room, seen.name)) return false;
    } else if (!pass_records(f, q)) {
      return false;
    }
  }
  return next_header_in_place(f, q, where.max_rec_len, next, at_end);
}

// How the index walk goes.
struct index_settings {
  bool in_place = true;
  void reset() { *this = index_settings{}; }
};
index_settings settings;
const state_registry::registrar reg{state_registry::rank::header_array, "read_header_methods",
                                    [] { settings.reset(); }};

// Room for the records of one header, kept from one header to the next.
struct walk_room {
  create_header_methods::subheader_records meta;
  set_el_record set_el;
  header_index header;
};

// Indexes the header at the current position without describing it; false (the
// position anywhere) when the full walk must read it.
bool index_next_header(int32_t unitnr, header_index* hindex, bool& at_end, walk_room& room) {
  const main_record m = read_header_start(unitnr, hindex);
  const std::string& w = m.type_word;
  if (w == "V3" || w == "V4") {
    hindex->headerversion = 3;
    if (!index_subheaders_v3(unitnr, hindex, room.meta)) return false;
  } else if (w == "1C" || w == "2I" || w == "2R" || w == "RE" || w == "RL") {
    // The checks of the full walk; a header that lists the elements of its sets is read
    // by it.
    hindex->headerversion = 1;
    check_consistency_v1(m);
    check_sizes_fit_v1(unitnr, m);
    if (w == "RE") {
      read_set_el_record(unitnr, room.set_el);
      if (room.set_el.know_sets) return false;
    }
  } else {
    return false;
  }
  skip_to_next_header(unitnr, hindex, at_end);
  hindex->described = false;
  return true;
}

// The subheaders of the header whose name and main records were read.
void parse_header_body(int32_t unitnr, header_index* hindex, const main_record& m, int64_t data_end) {
  const std::string& w = m.type_word;
  if (w == "V3" || w == "V4") {
    hindex->headerversion = 3;
    parse_header_v3(unitnr, hindex, data_end);
  } else if (w == "1C" || w == "2I" || w == "2R" || w == "RE" || w == "RL") {
    hindex->headerversion = 1;
    parse_header_v1(unitnr, hindex, m);
  } else if (w == "03" || w == "DE" || w == "DL") {
    read_write_error_handler::stop_damaged("parse_main_header", "Found previous attempted version " + w);
  } else {
    if (w[0] == 'V' && w[1] >= '0' && w[1] <= '9') {
      qd_output::qd_to_out_1('t', 0,
                             "A more recent version of this program is required to read files containing version " +
                                 std::string(1, w[1]) + " Headers.");
      read_write_error_handler::stop_damaged("parse_main_header", "This program is too old to deal with files header Type " + w);
    }
    read_write_error_handler::stop_damaged("parse_main_header", "Unknown Header Type " + w);
  }
}

}  // namespace

void parse_next_header(int32_t unitnr, header_index* hindex, bool& at_end) {
  parse_header_body(unitnr, hindex, read_header_start(unitnr, hindex), 0);
  skip_to_next_header(unitnr, hindex, at_end);
}

void describe_header(int32_t unitnr, header_index& hindex) {
  if (hindex.described) return;
  // A read on the side: the unit's position and the names the messages give stay.
  const read_write_error_handler::context_keeper keep_context;
  const int64_t keep_pos = har_stream::current_pos(unitnr);
  har_stream::set_pos(unitnr, hindex.pos);
  // The records of the data were walked, and their longest length taken, when the file
  // was indexed: they are not walked again.
  header_index full;
  parse_header_body(unitnr, &full, read_header_start(unitnr, &full), hindex.data_end);
  hindex.header_name = full.header_name;
  hindex.nsubhead = full.nsubhead;
  hindex.sestructs = full.sestructs;
  hindex.hinfo_dict = std::move(full.hinfo_dict);
  hindex.described = true;
  har_stream::set_pos(unitnr, keep_pos);
}

void set_index_in_place(bool in_place) { settings.in_place = in_place; }

namespace {

// A name of the walk's list in file order: at least 40 characters.
void list_name(std::vector<std::string>& names, std::string_view name) {
  std::string n(name);
  n.resize(std::max<size_t>(n.size(), 40), ' ');
  names.push_back(std::move(n));
}

}  // namespace

void create_har_file_index(int32_t unitnr) {
  // A new file reopened to append, untouched since its close, keeps the index it had.
  if (closed_files::reopen(unitnr)) return;
  // A file opened only to be read, untouched since it was last walked, takes that walk's
  // index again; a file opened to be written is walked afresh.
  const bool read_only = !files_writing.units.contains(unitnr);
  if (!read_only) {
    closed_files::forget_read(unitnr);
  } else if (closed_files::reread(unitnr)) {
    return;
  }
  // The walk reads many small fields: they come from a window of the file read in large
  // pieces.
  har_stream::read_window window(unitnr);
  const int64_t p = har_stream::current_pos(unitnr);
  const int64_t s = har_stream::file_size(unitnr);
  struct stat before {};
  const bool to_keep = read_only && p == 1 && closed_files::identity(unitnr, before);
  har_files::ensure_har_file_index(unitnr);
  // The headers read belong to this walk until they are entered, all at once; a stop on
  // the way frees them.
  har_files::unit_index found;
  // Room for as many headers as the file can hold (each takes at least its name record and
  // main record), up to a bound beyond which the table grows as it fills.
  const size_t most = static_cast<size_t>(std::clamp<int64_t>((s - p + 1) / 104, 0, int64_t{1} << 16));
  found.reserve(most, 8 * most);
  walk_room room;
  file_bytes bytes(unitnr, s);
  const bool in_place = settings.in_place && har_stream::access_word(unitnr) == "STREAM";
  header_seen seen;
  // A walk from the file's start also lists the names in file order, duplicates kept: the
  // duplicate-header check at the file's close then reads only the headers appended since.
  closed_files::walked names;
  const bool listing = p == 1;
  const auto list = [&](std::string_view name) {
    if (listing) list_name(names.names, name);
  };
  bool last_in_place = false;
  bool all_in_place = true;
  bool at_end = p >= s;
  int64_t start = p;  // of the next header
  while (!at_end) {
    int64_t next = 0;
    if (in_place && index_in_place(bytes, start, seen, next, at_end)) {
      found.append_place(seen.name, seen.where);
      list(seen.name);
      start = next;
      last_in_place = true;
      continue;
    }
    last_in_place = false;
    all_in_place = false;
    header_index& h = room.header;
    h.pos = -1;
    h.headerversion = 1;
    h.max_rec_len = 0;
    h.data_end = 0;
    har_stream::set_pos(unitnr, start);
    if (index_next_header(unitnr, &h, at_end, room)) {
      // Record lengths are 32-bit: the longest fits the place.
      found.append_place(h.header_name.view(),
                         {h.pos, h.headerversion, static_cast<int32_t>(h.max_rec_len), h.data_end});
      list(h.header_name.view());
    } else {
      har_stream::set_pos(unitnr, start);
      auto whole = std::make_unique<header_index>();
      parse_next_header(unitnr, whole.get(), at_end);
      const m_str::str name = whole->header_name;
      list(name.view());
      found.append(name.view(), std::move(whole));
    }
    bytes.forget();
    start = har_stream::current_pos(unitnr);
  }
  har_stream::set_pos(unitnr, start);
  // The messages name the last header read, as after a walk record by record.
  const std::string_view last_name = last_in_place ? std::string_view(seen.name4, 4) : std::string_view();
  if (last_in_place) read_write_error_handler::set_error_info(unitnr, last_name);
  if (listing) {
    found.settle();
    names.places = found.copy_of_places();
    names.end = start;
  }
  har_files::install_har_file_index(unitnr, std::move(found));
  if (listing) {
    if (to_keep && all_in_place) closed_files::keep_read(unitnr, before, names, last_name);
    closed_files::record.by_unit[unitnr] = std::move(names);
  }
}

void walk_header_names(int32_t unitnr, closed_files::walked& w) {
  har_stream::read_window window(unitnr);
  const int64_t s = har_stream::file_size(unitnr);
  int64_t start = har_stream::current_pos(unitnr);
  file_bytes bytes(unitnr, s);
  const bool in_place = settings.in_place && har_stream::access_word(unitnr) == "STREAM";
  header_seen seen;
  bool last_in_place = false;
  bool at_end = start > s;
  while (!at_end) {
    int64_t next = 0;
    if (in_place && index_in_place(bytes, start, seen, next, at_end)) {
      list_name(w.names, seen.name);
      if (w.places) w.places->append_place(seen.name, seen.where);
      start = next;
      last_in_place = true;
      continue;
    }
    last_in_place = false;
    w.places.reset();
    har_stream::set_pos(unitnr, start);
    header_index h;
    parse_next_header(unitnr, &h, at_end);
    list_name(w.names, h.header_name.view());
    bytes.forget();
    start = har_stream::current_pos(unitnr);
  }
  har_stream::set_pos(unitnr, start);
  if (last_in_place) read_write_error_handler::set_error_info(unitnr, std::string_view(seen.name4, 4));
  w.end = start;
}

void read_header_data(int32_t unitnr, std::string_view header, std::optional<std::string_view> subheader) {
  read_write_error_handler::set_error_info(unitnr, header);
  header_index* hindex = &har_files::get_header_index(unitnr, header, false);
  const std::string sub = subheader ? fixed_field::rtrim_copy(*subheader) : std::string("DATA");
  header_info* hinfo = &har_files::get_subheader_info(unitnr, header, sub);
  if (hinfo->data_pos < 0) termination::stop(termination::routine{"read_header_data"}, "POS <0", termination::error_class::program);
  har_stream::set_pos(unitnr, hinfo->data_pos);
  // The readers walk the target from its start.
  indexing_types::indexer_restart(hinfo->in_data.index);
  if (hindex->headerversion == 3) {
    har_data_read::read_data_v3(unitnr, hinfo);
  } else {
    har_data_read::read_data_v1(unitnr, hinfo, hindex->max_rec_len);
  }
}

namespace {

// What is wrong with the records of an old-format character header ("1C": the main
// record gives the number of strings and their length; each data record holds a blank
// fill, the records still to come, the total and its own count of strings); empty when
// every count agrees with the sizes. `records` are the payloads after the name record.
std::string character_header_problem(std::span<const std::vector<std::byte>> records) {
  if (records.empty() || records[0].size() < 92 || text_at(records[0].data() + 4, 2) != "1C") return {};
  const int32_t strings = i32_at(records[0].data() + 84), length = i32_at(records[0].data() + 88);
  int64_t seen = 0;
  int32_t to_come = 0;
  for (size_t k = 1; k < records.size(); ++k) {
    const std::vector<std::byte>& b = records[k];
    if (to_come == 1) return "E-Records after the last one of a character header";
    if (b.size() < 16 || !blank_at(b.data(), 4)) return "E-Character record too short or not blank-filled";
    const int32_t rtc = i32_at(b.data() + 4), total = i32_at(b.data() + 8), count = i32_at(b.data() + 12);
    if (rtc < 1 || (k > 1 && rtc != to_come - 1)) return "E-Records to come of a character header out of order";
    if (total != strings) return "E-Total of strings differs from the header's size";
    if (count < 0 || static_cast<int64_t>(b.size()) != 16 + static_cast<int64_t>(count) * length)
      return "E-Count of strings differs from the record's length";
    seen += count;
    to_come = rtc;
  }
  if (to_come != 1 || seen != strings) return "E-Character header does not hold its strings";
  return {};
}

}  // namespace

void transfer_header(std::string_view header, int32_t inunit, int32_t outunit) {
  static constexpr std::string_view rname = "transfer_header";
  // Only the position of the header's name record is needed: the copy goes record by
  // record, its subheaders are not read.
  int64_t inpos = 0;
  if (!har_files::file_has_header(inunit, header, std::nullopt, &inpos)) {
    termination::stop(termination::routine{rname}, "Header Not on Infile upon transfer", termination::error_class::user);
  }
  if (har_files::file_has_header(outunit, header)) {
    termination::stop(termination::routine{rname}, "Header already on Outfile upon transfer", termination::error_class::user);
  }
  const int64_t outpos = har_stream::file_size(outunit) + 1;
  har_stream::set_pos(inunit, inpos);
  har_stream::set_pos(outunit, outpos);
  har_stream::framed_record r = har_stream::read_framed(inunit);
  check_read(rname, 601, r.ios, r.len, r.len1, "");
  if (r.len != 4) termination::stop(termination::routine{rname}, "Not at Header ???", termination::error_class::program);
  // The header's records are read whole first: a damaged header is refused before a byte
  // of it reaches the output file.
  const std::vector<std::byte> name = std::move(r.payload);
  std::vector<std::vector<std::byte>> records;
  while (har_stream::remaining(inunit) != 0) {  // the input file may end after any record
    r = har_stream::read_framed(inunit);
    check_read(rname, 605, r.ios, r.len, r.len1, "");
    if (r.len == 4) break;
    records.push_back(std::move(r.payload));
  }
  if (const std::string problem = character_header_problem(records); !problem.empty()) {
    read_write_error_handler::set_error_info(inunit, header);
    read_write_error_handler::stop_damaged(rname, problem);
  }
  read_write_error_handler::check_write(rname, 603, har_stream::write_framed(outunit, name));
  for (const std::vector<std::byte>& rec : records)
    read_write_error_handler::check_write(rname, 603, har_stream::write_framed(outunit, rec));
  har_stream::set_pos(outunit, outpos);
  auto copy = std::make_unique<header_index>();
  bool at_end = false;
  parse_next_header(outunit, copy.get(), at_end);
  har_files::add_header_to_har_file(outunit, std::move(copy));
}

}  // namespace read_header_methods

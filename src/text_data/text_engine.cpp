// The text-data engine: the statement, the block of the caller's array moved to or from a
// work vector (unless it lies in the array in storage order), and the body written in its
// layout or read by the body reader.
#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "coefficients/set_labels.h"
#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/m_str.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/unit_names.h"
#include "header_array/echo_lines.h"
#include "model_tables/wnmzcom1.h"
#include "text_data/text_data.h"

namespace text_data {

namespace {

using termination::error_class;

// Bounds both the caller's arguments and the file dimensions, although the size arrays hold 15
// entries: block_transfer and elements() stop above it, and matrices() steps its indices only up
// to this dimension.
constexpr int32_t max_dims = 10;
constexpr std::size_t string_line = 1024;
constexpr int32_t element_name_length = 12;

// Index cast for the 1-based and 64-bit arithmetic below. A negative value would wrap to a huge
// index, so callers guard subtractions such as r1 - 1 when an argument number may be 0.
std::size_t z(int64_t i) { return static_cast<std::size_t>(i); }

// The number of elements of a block of these sizes. Sizes a "how much data" line gives may
// multiply past 64 bits: such a block counts as the largest number (no array holds it, and
// the size checks refuse it), unless a size of 0 makes it empty.
int64_t block_elements(const sizes15i8& sizes) {
  // The zero test has to come before the product: sizes 2^40, 2^40, 0 would otherwise overflow at
  // the second factor and count as the largest number instead of as empty.
  if (std::ranges::find(sizes, 0) != sizes.end()) return 0;
  int64_t n = 1;
  for (const int64_t s : sizes)
    if (__builtin_mul_overflow(n, s, &n)) return std::numeric_limits<int64_t>::max();
  return n;
}

// The numbers of the array in use; none for strings.
printed_values numbers_of(const text_array& a) {
  return std::visit(
      [](auto values) -> printed_values {
        // A span of float, double or int32_t converts to its read-only alternative. A span of
        // strings converts to none of them and becomes monostate, so string bodies must go through
        // wronestring and not through numbers().
        if constexpr (std::is_constructible_v<printed_values, decltype(values)>) return values;
        else return std::monostate{};
      },
      a.array);
}

// The work vector of the block: n values of the caller's kind, strings of the caller's
// length to read or write.
struct work_vectors {
  // One vector for each kind, of which view() sizes just the one the caller's array uses. The view
  // is a span into that vector, so this object must outlive it, and a second view() of the same
  // kind may invalidate the first.
  std::tuple<std::vector<float>, std::vector<double>, std::vector<int32_t>, std::vector<std::string>> vectors;
  text_array view(const text_array& a, std::size_t n) {
    text_array w = a;
    w.array = std::visit(
        [&]<class S>(S) -> compact_transfer::array_in_use {
          if constexpr (std::is_same_v<S, std::monostate>) {
            return std::monostate{};
          } else {
            using T = typename S::value_type;
            auto& v = std::get<std::vector<T>>(vectors);
            // String slots are made at their full length in blanks here, because to_work fills and
            // overwrites a slot without ever lengthening it.
            if constexpr (std::is_same_v<T, std::string>)
              v.assign(n, std::string(z(std::max(a.lenstringstoreadorwrite, 0)), ' '));
            else
              v.resize(n);
            return S(v);
          }
        },
        a.array);
    // The slots hold only the slice, no longer the caller's whole string, so the view describes
    // itself as strings of that length starting at character 1. Keeping the caller's charstpos
    // would skip the characters twice.
    w.lenstringsinmemory = a.lenstringstoreadorwrite;
    w.charstpos = 1;
    return w;
  }
};

// One value of the caller's array into its work slot and back: numbers whole, strings
// as the slice charstpos .. charstpos+lenstringstoreadorwrite-1 of the caller's string.
template <class T>
void to_work(const T& value, T& slot, const text_array&) {
  slot = value;
}
void to_work(const std::string& s, std::string& slot, const text_array& a) {
  // With charstpos 3 and a length of 4, "ABCDE" gives from = 2 and the slot "CDE ". A string that
  // ends before the slice leaves the slot blank.
  const std::size_t from = z(a.charstpos - 1);
  std::fill(slot.begin(), slot.end(), ' ');
  if (from < s.size()) slot.replace(0, std::min(slot.size(), s.size() - from), s, from, std::min(slot.size(), s.size() - from));
}
template <class T>
void from_work(const T& slot, T& value, const text_array&) {
  value = slot;
}
void from_work(const std::string& slot, std::string& s, const text_array& a) {
  // The caller's characters outside the slice are kept, and a string too short for it is first
  // extended with blanks: "AB" with charstpos 4, length 2 and slot "XY" grows to 5 characters and
  // becomes "AB XY".
  const std::size_t from = z(a.charstpos - 1);
  const std::size_t len = z(a.lenstringstoreadorwrite);
  if (s.size() < from + len) s.resize(from + len, ' ');
  s.replace(from, len, slot, 0, len);
}

// Visits the block in storage order of the caller's array: f(work index, array position).
template <class F>
void block_transfer(const text_request& q, bool doall, bool write, std::string& errmes, F&& f) {
  if (q.csdim > max_dims)
    stops::stop(stops::routine{"RWRICTX"}, errmes,
                write ? "E-Not implemented for CSDIM>10 [1]" : "E-Not implemented for CSDIM>10",
                error_class::program);
  // mult holds the step in storage of each dimension. In a 4 by 3 array the steps are 1 and 4, so
  // a 2 by 2 block starting at (2,1) is visited at positions 2, 3, 6 and 7.
  sizes15i8 mult{};
  qdcmultarr(15, q.dimarray, mult, errmes);
  sizes15i8 apos = q.stposarray;
  sizes15i8 endpos;
  for (int i = 0; i < 15; ++i) endpos[z(i)] = q.stposarray[z(i)] + q.hmtoreadorwritearray[z(i)] - 1;
  const int64_t ntot = block_elements(q.hmtoreadorwritearray);
  if (ntot <= 0) return;
  std::array<int64_t, 16> base{};  // base[k]: offset of dimensions k+1 up (0-based k)
  const auto refresh = [&](int from) {
    // Runs downwards because each entry builds on the one above. After a carry into dimension k
    // only the entries from k down are stale, since no higher index has moved.
    for (int k = from; k >= 1; --k) base[z(k)] = (apos[z(k)] - 1) * mult[z(k)] + base[z(k + 1)];
  };
  refresh(14);
  int64_t position = 0;
  for (int64_t n = 0; n < ntot; ++n) {
    if (doall) {
      // When the whole array is wanted, the work order and the storage order are the same, so the
      // position is the running count.
      position = n + 1;
    } else {
      position = apos[0] + base[1];
    }
    // The position is worked out a second time from the indices and must agree before f touches
    // the array. A doall flag or a step that does not fit the block therefore stops the run
    // instead of moving wrong elements.
    int64_t check = 0;
    qdarrposi8(15, 15, apos, q.dimarray, check, errmes);
    if (check != position) {
      qd_output::qd_to_out('t', 0, "APOS(1,2)=", std::to_string(apos[0]), " ", std::to_string(apos[1]));
      qd_output::qd_to_out('t', 0, "APOS(3,4)=", std::to_string(apos[2]), " ", std::to_string(apos[3]));
      qd_output::qd_to_out('t', 0, "ArrPos,X=", std::to_string(check), " ", std::to_string(position));
      stops::stop(stops::routine{"RWRICTX"}, errmes,
                  write ? "E-ArrPos/X error [1]" : "E-ArrPos/X error [2]", error_class::program);
    }
    f(n, position);
    for (int k = 0; k < 15; ++k) {  // the next index, first dimension fastest
      // Works like an odometer: a dimension that passes its end returns to its start and the next
      // one advances. The lower indices are already reset when refresh runs, so the offsets are
      // built from the new position.
      if (++apos[z(k)] <= endpos[z(k)]) {
        if (k > 0) refresh(k);
        break;
      }
      apos[z(k)] = q.stposarray[z(k)];
    }
  }
}

// The requested block is one stretch of the array in storage order.
bool contiguous_block(const text_request& q) {
  // Every dimension before one of size other than 1 must be taken whole. In a 4 by 3 array a 4 by
  // 2 block qualifies and so does 2 by 1, but 2 by 2 leaves gaps. Only sizes are compared; the
  // caller tests the start positions itself.
  for (int32_t j = 0; j < q.csdim; ++j) {
    if (q.hmtoreadorwritearray[z(j)] == 1) continue;
    for (int32_t i = 0; i < j; ++i)
      if (q.hmtoreadorwritearray[z(i)] != q.dimarray[z(i)]) return false;
  }
  return true;
}

// One string line of the row and column layouts: the string at the file length, then
// "  !  " and its element label.
void wronestring(int32_t actun, int64_t n, const text_array& a, int32_t csdim, const sizes15i8& thisargposarray,
                 const std::array<int32_t, 15>& setnoarray, std::string& errmes) {
  qd_callinfo::trace_scope trace("WrOneString");
  const int64_t len = a.lenstringstoreadorwrite;
  // n is a 1-based element position and charstpos a 1-based character position; both are reduced
  // by one below, so 0 or less must stop here.
  if (n < 1 || a.charstpos < 1)
    stops::stop(stops::routine{"WRONESTRING"}, errmes, "E-Expect SkipPosCharArray at least 0", error_class::program);
  const std::span<std::string> strings = a.get<std::string>();
  if (n > static_cast<int64_t>(strings.size()))
    stops::stop(stops::routine{"WRONESTRING"}, errmes, "E-SizeStringCharArray problem", error_class::program);
  std::string line(string_line, ' ');
  const std::string& slot = strings[z(n - 1)];
  // Takes no more characters than the file length or the memory length, and no more than the
  // string really has; the rest of the field stays blank.
  const int64_t c = std::min<int64_t>(len, a.lenstringsinmemory);
  const std::size_t from = z(a.charstpos - 1);
  if (from < slot.size()) {
    const std::string_view piece = std::string_view(slot).substr(from, z(std::min<int64_t>(c, static_cast<int64_t>(slot.size() - from))));
    line.replace(0, std::min(piece.size(), string_line), piece.substr(0, std::min(piece.size(), string_line)));
  }
  // The marker goes in column len + 3 and the label starts in column len + 6: for 12 characters,
  // columns 15 and 18. A length above 1021 leaves no room for the marker, and one above 1018 none
  // for the label.
  if (len + 3 <= static_cast<int64_t>(string_line)) line[z(len + 2)] = '!';
  if (len + 6 <= static_cast<int64_t>(string_line)) {
    const auto& tables = wnmzcom1::tables;
    std::string chr(string_line - z(len + 5), ' ');
    int32_t lchar = 0;
    std::span<const int64_t> pos(thisargposarray.data(), 15);
    set_labels::qdatc3i8(csdim, pos, true, setnoarray, tables.stelst, tables.eladi8, element_name_length, tables.stel,
                         ":", false, false, {}, chr, lchar, errmes);
    line.replace(z(len + 5), chr.size(), chr);
  }
  qd_output::qd_to_out('u', actun, fixed_field::rtrim(line));
}

// The body of a write (after the statement), from the values v (the caller's array on
// the direct path, else the work vectors).
class body_writer {
 public:
  // The request, the statement, the array and errmes are kept as references, so they must live
  // until write() returns. One object writes one body, since its position counters move on as it
  // goes.
  body_writer(const text_request& q, const hmd_request& h, const text_array& v, bool direct, bool addlab, bool ssel,
              bool ssnel, char setsep, std::string& errmes)
      : q_(q), h_(h), v_(v), direct_(direct), addlab_(addlab), ssel_(ssel), ssnel_(ssnel), setsep_(setsep),
        errmes_(errmes) {}

  void write() {
    const int32_t rqdim = h_.rqdim;
    const auto& rqsz = h_.rqsz;
    const bool strings = v_.holds<std::string>();
    if (rqdim >= 3 && !ssnel_) {
      // File dimensions 3 and up only number the matrices: a 2 by 3 by 4 by 5 array is announced
      // as 20 matrices of size 2 by 3. The spreadsheet without labels gets no such line.
      int64_t count = 1;
      for (int32_t k = 2; k < rqdim; ++k) count *= rqsz[z(k)];
      std::string chr(32, ' ');
      int32_t l = 0;
      std::array<int32_t, 7> d{rqsz[0], rqsz[1], 1, 1, 1, 1, 1};
      set_labels::qdcxsz(2, d, chr, l, errmes_);
      const std::string line = "! (This array is shown as " + std::to_string(count) + " matrices - each of size " +
                               chr.substr(0, z(l)) + ".)";
      qd_output::qd_to_out('u', q_.actun, line.substr(0, std::min<std::size_t>(line.size(), 128)),
                           strings ? "" : "\\\\n");
    }
    // An empty block ends here with a note in the file, before the layout is looked at, so the
    // layout methods below can count on at least one value.
    if (block_elements(q_.hmtoreadorwritearray) == 0) {
      qd_output::qd_to_out('u', q_.actun, " ! (Is no data to show.)", "\\\\n");
      return;
    }
    // Must run before any layout method: it sets the starts, set numbers, fixed elements and first
    // position that they all read.
    elements();
    const std::string_view d = fixed_field::rtrim(q_.dftopt);
    // One-dimensional data has its values along file dimension 1, so the column form prints them
    // as one slice. The row form would cut them into rqsz[0] slices of rqsz[1] values, and is used
    // only when fixdim asks for it.
    if (d == "col" || (rqdim == 1 && d == "row" && !q_.fixdim)) return matrices(&body_writer::column_matrix);
    if (d == "row") return matrices(&body_writer::row_matrix);
    if (d == "sse" || d == "sso") {
      spreadsheet_setup();
      return matrices(&body_writer::spreadsheet_matrix);
    }
    stops::stop(stops::routine{"RWRICTX"}, errmes_, "E-Bad value of data format option DFTOPT", error_class::program);
  }

 private:
  void elements() {
    // These arrays are indexed by argument number, with entry 0 standing for "no argument". File
    // dimensions that map to no argument can then be read and written through rqmap without a
    // test.
    orst_[0] = 1;
    stn_[0] = 0;
    for (int h = 1; h <= 15; ++h) {
      orst_[z(h)] = static_cast<int32_t>(q_.stposarray[z(h - 1)]);
      // Without set information a used argument is marked with 1 and an unused one with 0.
      stn_[z(h)] = q_.usesei ? q_.setnoarray[z(h - 1)] : (h <= q_.csdim ? 1 : 0);
      const int64_t size = q_.hmtoreadorwritearray[z(h - 1)];
      if (h > q_.csdim) {
        meln_[z(h)] = 0;
      } else if (q_.usesei) {
        const int64_t e = q_.eltnoarray[z(h - 1)];
        // An element number below 1 means the argument runs over its set, which is supported only
        // from the first element. Otherwise the argument is fixed at that element and must take up
        // one position.
        if (e < 1) {
          if (orst_[z(h)] != 1)
            stops::stop(stops::routine{"RWRICTX"}, errmes_, "E-Expect ORST=1", error_class::program);
          meln_[z(h)] = 0;
        } else {
          if (size != 1) stops::stop(stops::routine{"RWRICTX"}, errmes_, "E-Expect ORSZ=1", error_class::program);
          meln_[z(h)] = static_cast<int32_t>(e);
        }
      } else {
        meln_[z(h)] = size == 1 ? orst_[z(h)] : 0;
      }
      // An argument neither fixed nor shown (one position) is labelled by its start.
      pos_[z(h - 1)] = h > q_.csdim ? 1 : meln_[z(h)] >= 1 ? meln_[z(h)] : size == 1 ? orst_[z(h)] : 0;
    }
    // Position of the first value less one. Work vectors begin at the first value; on the direct
    // path the values lie inside the caller's array, so a block starting at position 7 gives 6.
    skip_ = 0;
    if (direct_) {
      qdarrposi8(15, 15, q_.stposarray, q_.dimarray, skip_, errmes_);
      --skip_;
    }
    if (h_.rqdim > max_dims)
      stops::stop(stops::routine{"RWRICTX"}, errmes_, "E-Not implemented for RQDIM>10 [2]", error_class::program);
  }

  // Visits the matrices, file dimension 3 fastest.
  void matrices(void (body_writer::*matrix)()) {
    const auto& rqsz = h_.rqsz;
    const auto& rqmap = h_.rqmap;
    std::array<int32_t, 15> idx;
    idx.fill(1);
    int64_t count = 1;
    for (int k = 2; k < max_dims; ++k) count *= rqsz[z(k)];
    p_ = skip_;
    for (int64_t m = 0; m < count; ++m) {
      for (int k = 2; k < max_dims; ++k) {
        // Argument 0 (no argument) lands in entry 0 of meln_, which belongs to no real argument.
        // pos_ has no such entry, so the test on rqdim below keeps at - 1 from wrapping.
        const auto at = z(rqmap[z(k)]);
        // The element shown is the block's start plus the matrix index: start 3 and index 2 give
        // element 4.
        meln_[at] = orst_[at] + idx[z(k)] - 1;
        if (k < h_.rqdim) pos_[at - 1] = idx[z(k)];
      }
      (this->*matrix)();
      // Dimension 3 advances first and carries into the next when it passes its size, which
      // follows the storage order that p_ and skip_ walk through.
      for (int k = 2; k < max_dims; ++k) {
        if (++idx[z(k)] <= rqsz[z(k)]) break;
        idx[z(k)] = 1;
      }
    }
  }

  // With dowrite false nothing is written, but csexp_ and lcsexp_ can still receive the matrix
  // name. The call changes the row and column entries of meln_, so the layout methods set those
  // again for each slice.
  void matrix_comment(bool dowrite) {
    txsmhd(dowrite, q_.actun, q_.csdim, q_.usesei, q_.csname, setsep_, stn_, meln_, h_.rqmap, h_.rqsz, csexp_,
           lcsexp_, errmes_);
  }

  // Hands one slice to the printer: start is a 1-based position and jump the distance between
  // values. fixed_at is the argument held still along the slice and varying_at the one that runs;
  // argument 0 gives set number 0.
  void numbers(int64_t start, int64_t number, int64_t jump, char chrow, int32_t fixed_at, char chcol,
               int32_t varying_at, bool begmat) {
    slice_labels lab;
    lab.addlab = addlab_;
    lab.usesei = q_.usesei;
    lab.begmat = begmat;
    lab.chrow = chrow;
    lab.chcol = chcol;
    lab.setnor = stn_[z(fixed_at)];
    lab.elnor = meln_[z(fixed_at)];
    lab.setnoc = stn_[z(varying_at)];
    qdoardie('u', q_.actun, numbers_of(v_), start, number, jump, lab, errmes_);
  }

  // A column is contiguous in storage, so each slice has jump 1. This layout moves p_ on column by
  // column and leaves skip_ alone, while the other two move skip_ on by whole matrices.
  void column_matrix() {
    const auto& rqsz = h_.rqsz;
    const int32_t r1 = h_.rqmap[0], r2 = h_.rqmap[1];
    if (h_.rqdim >= 2) matrix_comment(true);
    bool begmat = true;
    for (int32_t j = 1; j <= rqsz[1]; ++j) {
      // With one file dimension r2 may be 0, and this then writes the "no argument" entry. pos_
      // needs the guard below for the same reason.
      meln_[z(r2)] = orst_[z(r2)] + j - 1;
      const char colch = h_.rqdim == 1 ? ' ' : '1';
      if (h_.rqdim > 1) pos_[z(r2 - 1)] = j;
      if (v_.holds<std::string>()) {
        qd_output::qd_to_out('u', q_.actun, "! The entries in column " + std::to_string(j) + " of this matrix");
        for (int32_t i = 1; i <= rqsz[0]; ++i) {
          if (r1 >= 1) pos_[z(r1 - 1)] = i;
          wronestring(q_.actun, p_ + i, v_, q_.csdim, pos_, q_.setnoarray, errmes_);
        }
      } else {
        numbers(p_ + 1, rqsz[0], 1, '2', r2, colch, r1, begmat);
      }
      begmat = false;
      p_ += rqsz[0];
    }
    if (!v_.holds<std::string>()) qd_output::qd_to_out('u', q_.actun, " ");
  }

  // The values of a row lie rqsz[0] apart: in a 2 by 3 matrix with skip_ 0, row 2 starts at
  // position 2 with jump 2 and prints positions 2, 4 and 6. The next matrix then starts after
  // position 6.
  void row_matrix() {
    const auto& rqsz = h_.rqsz;
    const int32_t r1 = h_.rqmap[0], r2 = h_.rqmap[1];
    if (h_.rqdim >= 2) matrix_comment(true);
    bool begmat = true;
    for (int32_t i = 1; i <= rqsz[0]; ++i) {
      meln_[z(r1)] = orst_[z(r1)] + i - 1;
      if (r1 >= 1) pos_[z(r1 - 1)] = i;
      const char colch = h_.rqdim == 1 ? ' ' : '2';
      if (v_.holds<std::string>()) {
        qd_output::qd_to_out('u', q_.actun, "! The entries in row " + std::to_string(i) + " of this matrix");
        for (int32_t j = 1; j <= rqsz[1]; ++j) {
          if (r2 >= 1) pos_[z(r2 - 1)] = j;
          wronestring(q_.actun, skip_ + i + static_cast<int64_t>(j - 1) * rqsz[0], v_, q_.csdim, pos_, q_.setnoarray,
                      errmes_);
        }
      } else {
        numbers(skip_ + i, rqsz[1], rqsz[0], '1', r1, colch, r2, begmat);
      }
      begmat = false;
    }
    skip_ += static_cast<int64_t>(rqsz[0]) * rqsz[1];
    if (!v_.holds<std::string>()) qd_output::qd_to_out('u', q_.actun, " ");
  }

  // The test on s keeps set number 0, "no argument", from being looked up in the status table.
  static bool known(int32_t s) { return s >= 1 && wnmzcom1::tables.stelst(s) == "k"; }
  // e counts from 1 within the set, so element 1 stands at the set's own address. The name is cut
  // to width first and trimmed afterwards.
  static std::string element_cell(int32_t s, int64_t e, std::size_t width) {
    const auto& tables = wnmzcom1::tables;
    std::string name(tables.stel(tables.stadd(s) + e - 1));
    return std::string(fixed_field::trim(std::string_view(name).substr(0, std::min(name.size(), width))));
  }

  void spreadsheet_setup() {
    const auto& rqsz = h_.rqsz;
    const int32_t s1 = stn_[z(h_.rqmap[0])];
    // A single row of one-dimensional data whose set is not known gets no row label column; every
    // other shape has one reserved, though it is filled only when labels are in use.
    if (h_.rqdim <= 1 && rqsz[0] <= 1 && !known(s1)) {
      c1rlab_ = false;
      mxprow_ = q_.mcprow >= 1 ? (q_.mcprow - 1) / 16 : rqsz[1];
    } else {
      c1rlab_ = true;
      // Gives the number of values on a line. An mcprow of 132 allows (132 - 52) / 16 = 5 with
      // labels and (132 - 1) / 16 = 8 without; 0 or less puts the whole row on one line.
      mxprow_ = q_.mcprow <= 0 ? rqsz[1] : ssel_ ? (q_.mcprow - 52) / 16 : (q_.mcprow - 1) / 16;
    }
    // A small mcprow divides to 0 or below. At least one value a line is needed, because the
    // number of pieces is found by dividing by this.
    mxprow_ = std::max(mxprow_, 1);
  }

  // Each line is made in one buffer kept between lines: the cells joined by the data
  // separator.
  void spreadsheet_matrix() {
    const auto& rqsz = h_.rqsz;
    const int32_t r1 = h_.rqmap[0];
    const char sep = q_.datsep;
    bool txsmhdcalled = false;
    if (h_.rqdim >= 2 && !ssnel_) {
      // A labelled table of two dimensions gets no comment line; the call is still made to obtain
      // the matrix name for the corner cell.
      matrix_comment(!(h_.rqdim == 2 && ssel_));
      txsmhdcalled = true;
    }
    // Rounded up, so the last piece may be short: 10 columns at 4 a line make 3 pieces, covering 1
    // to 4, 5 to 8 and 9 to 10.
    const int32_t pieces = (rqsz[1] + mxprow_ - 1) / mxprow_;
    const auto piece_end = [&](int32_t q) { return std::min(q * mxprow_, rqsz[1]); };
    std::string& line = line_;
    bool cells = false;  // the line has a cell already: the next one follows a separator
    const auto start_line = [&] {
      line.clear();
      cells = false;
    };
    const auto next_cell = [&] {
      // The flag decides, not whether the line is empty: a blank label cell adds no text yet still
      // needs a separator after it.
      if (cells) line.push_back(sep);
      cells = true;
    };
    const int32_t s2 = stn_[z(h_.rqmap[1])];
    if (ssel_ && known(s2)) {
      std::string corner = "Unknown_Name";
      if (txsmhdcalled) {
        corner = csexp_.substr(0, z(std::min<int32_t>(lcsexp_, static_cast<int32_t>(csexp_.size()))));
        // A name longer than 50 characters is cut to 47 and closed with a 3-character mark, so it
        // takes 50 at most.
        if (lcsexp_ > 50) corner = corner.substr(0, 47) + ".. ";
      }
      // When rows are split into pieces, the column names are split the same way, and all the name
      // lines come before the first row.
      for (int32_t q = 1; q <= pieces; ++q) {
        start_line();
        if (c1rlab_) {
          next_cell();
          line += corner;
        }
        for (int32_t j = (q - 1) * mxprow_ + 1; j <= piece_end(q); ++j) {
          next_cell();
          line += element_cell(s2, j, 12);
        }
        qd_output::qd_to_out_1('f', q_.actun, line);
      }
    }
    const bool label_cell = c1rlab_ && ssel_;
    const int32_t s1 = stn_[z(r1)];
    for (int32_t i = 1; i <= rqsz[0]; ++i) {
      meln_[z(r1)] = orst_[z(r1)] + i - 1;
      if (r1 >= 1) pos_[z(r1 - 1)] = i;
      for (int32_t q = 1; q <= pieces; ++q) {
        start_line();
        if (label_cell) {
          next_cell();
          // Only the first piece of a row carries its label. Later pieces keep the cell but leave
          // it blank, so their values stay under the same columns as the first piece's.
          if (q == 1) line += known(s1) ? element_cell(s1, i, 40) : "#" + std::to_string(i);
        }
        for (int32_t j = (q - 1) * mxprow_ + 1; j <= piece_end(q); ++j) {
          next_cell();
          // Rows are gathered across column-ordered storage: in a 2 by 3 matrix with skip_ 0, row
          // 1 takes positions 1, 3 and 5.
          cell(line, skip_ + i + static_cast<int64_t>(j - 1) * rqsz[0], label_cell);
        }
        qd_output::qd_to_out_1('f', q_.actun, line);
      }
    }
    skip_ += static_cast<int64_t>(rqsz[0]) * rqsz[1];
    if (!v_.holds<std::string>()) qd_output::qd_to_out('f', q_.actun, " ");
  }

  // Appends the text of the value at `position` to the line.
  void cell(std::string& line, int64_t position, bool label_cell) {
    const auto i = z(position - 1);
    if (v_.holds<float>()) {
      // The forms are static so that the descriptor is interpreted once and not for each cell.
      static const m_str::real_form single("1PG15.8E2");
      single.append(line, v_.get<float>()[i]);
    } else if (v_.holds<double>()) {
      const double x = v_.get<double>()[i];
      if (!label_cell) {
        // Fifteen significant digits take 23 characters with the sign and a three-digit
        // exponent; the default form lacks the third exponent digit beyond 1E+99.
        static const auto wide = *fortran_format::parse_descriptor("1PG23.15D3");
        field_.clear();
        fortran_format::append_real(field_, x, wide, 8);
        line += fixed_field::trim(field_);
        return;
      }
      static const m_str::real_form narrow("1PG15.7E2"), three_digit_exponent("1PG15.7E3");
      const std::size_t from = line.size();
      narrow.append(line, x);
      // Asterisks show that the value did not fit, as with an exponent of three digits. Only the
      // text just added is searched, since a label earlier in the line may contain an asterisk
      // itself; that text is then removed and written again in the wider form.
      if (std::string_view(line).substr(from).find('*') != std::string_view::npos) {
        line.resize(from);
        three_digit_exponent.append(line, x);
      }
    } else if (v_.holds<int32_t>()) {
      const int32_t v = v_.get<int32_t>()[i];
      line += (label_cell ? m_str::str_from_int(v) : m_str::str_from_int(v, "I10")).view();
    }
    // strings are not written in the spreadsheet layouts
  }

  const text_request& q_;
  const hmd_request& h_;
  const text_array& v_;
  bool direct_, addlab_, ssel_, ssnel_;
  char setsep_;
  std::string& errmes_;
  // Start position, set number and current element for each argument, with entry 0 for "no
  // argument". An element of 0 means the argument varies.
  std::array<int32_t, 16> orst_{}, stn_{}, meln_{};
  sizes15i8 pos_{};
  // Both count the values before the current place: skip_ before the current matrix, p_ before the
  // current column. matrices() starts p_ from skip_.
  int64_t skip_ = 0, p_ = 0;
  int32_t mxprow_ = 1;
  bool c1rlab_ = false;
  std::string line_, field_;  // the spreadsheet line and a wide field, kept between cells
  std::string csexp_ = std::string(128, ' ');
  int32_t lcsexp_ = 0;
};

}  // namespace

void rwrictx(text_request& q, const text_array& a, bool& doneok, std::string& errmes) {
  qd_callinfo::trace_scope trace("RWRICTX");
  const int nhere = std::holds_alternative<std::monostate>(a.array) ? 0 : 1;
  if (nhere != 1) {
    qd_output::qd_to_out('t', 0, "NHERE=", std::to_string(nhere));
    stops::stop(stops::routine{"RWRICTX"}, errmes, "E-Problem with logicals", error_class::program);
  }
  doneok = true;
  // One letter for each alternative of array_in_use, in the order of that variant; changing the
  // order there means changing it here. Both real kinds share 'r', and the first entry is never
  // used because an absent array has already stopped.
  constexpr std::array<char, std::variant_size_v<compact_transfer::array_in_use>> data_types{'r', 'r', 'r', 'i', 'c'};
  const char thisdatatype = data_types[a.array.index()];
  if (q.actun >= 1) {
    bool attached = false;
    qdflatun(q.actun, true, "internal", attached, errmes);
  }
  // True when the block is the whole array from its first element. It only lets block_transfer
  // take the running count as the position and does not choose the direct path.
  bool doall = true;
  for (int32_t i = 0; i < q.csdim; ++i)
    if (q.hmtoreadorwritearray[z(i)] != q.dimarray[z(i)] || q.stposarray[z(i)] != 1) doall = false;
  const std::string_view acttp = fixed_field::rtrim(q.acttp);
  const std::string_view dftopt = fixed_field::rtrim(q.dftopt);
  bool ssel = false, ssnel = false, knowsz = q.knosz;
  char setsep = ',';
  if (acttp == "w") {
    if (dftopt != "row" && dftopt != "col" && dftopt != "sse" && dftopt != "sso") {
      qd_output::qd_to_out('t', 0, "DFTOPT=\"", dftopt, "\"");
      qd_output::qd_to_out('t', 0, " Allowed values of DFTOPT are row, col, sse or sso");
      stops::stop(stops::routine{"RWRICTX"}, errmes, "E - bad call to RWRICTX", error_class::program);
    }
    const bool spreadsheet = dftopt == "sse" || dftopt == "sso";
    if (spreadsheet && q.actun < 1) {
      qd_output::qd_to_out('t', 0, "DFTOPT=\"", dftopt, "\"");
      qd_output::qd_to_out('t', 0, " Terminal writes (unit ", std::to_string(q.actun),
                           ") are not allowed for DFTOPT=\"", dftopt, "\"");
      stops::stop(stops::routine{"RWRICTX"}, errmes, "E - bad call to RWRICTX", error_class::program);
    }
    // The labelled spreadsheet needs set information for its names, so "sse" without it is written
    // in the form without labels.
    ssel = dftopt == "sse" && q.usesei;
    ssnel = dftopt == "sso" || (dftopt == "sse" && !q.usesei);
    knowsz = true;
    // The name in the corner cell can contain the separator between its sets. With commas between
    // data cells, a comma there would split the name over several cells.
    if (spreadsheet && q.datsep == ',') setsep = ':';
  } else if (acttp != "r") {
    stops::stop(stops::routine{"RWRICTX"}, errmes, "E-Unexpected ACTTP", error_class::program);
  }
  hmd_request h;
  h.acttp = acttp;
  h.rqdtp = thisdatatype;
  h.knowsz = knowsz;
  h.fixdim = q.fixdim;
  h.dftopt = std::string(dftopt);
  h.datsep = q.datsep;
  h.solnfl = q.solnfl;
  h.usesei = q.usesei;
  h.wrhdln = q.wrhdln;
  h.wrhead = q.wrhead;
  h.wrlnm = q.wrlnm;
  // Sizes are passed on only when known beforehand, which a write always forces. Otherwise a read
  // takes them from the statement in the file.
  if (knowsz)
    for (int i = 0; i < 15; ++i) h.orsz[z(i)] = static_cast<int32_t>(q.hmtoreadorwritearray[z(i)]);
  if (!q.readwritedirectly) {
    for (int i = 0; i < 15; ++i) {
      if (q.stposarray[z(i)] >= 1) continue;
      qd_output::qd_to_out('t', 0, "StposArray(", std::to_string(i + 1), ")=", std::to_string(q.stposarray[z(i)]));
      stops::stop(stops::routine{"RWRICTX"}, errmes, "E-Start pos error", error_class::program);
    }
  }
  const bool write = acttp == "w";
  if (write) {
    for (int32_t i = 0; i < q.csdim; ++i)
      if (h.orsz[z(i)] == 1) h.wras = true;
    h.lengthstringsonfile = a.lenstringstoreadorwrite;
  }
  const bool addlab = !q.neltx && q.csdim != 0;
  if (write && q.usesei) {
    std::string sech(128, ' ');
    int32_t l = 0;
    if (q.csdim >= 1) {
      std::array<int32_t, 15> eln{};
      for (int i = 0; i < 15; ++i) eln[z(i)] = static_cast<int32_t>(q.eltnoarray[z(i)]);
      set_labels::qdses3(q.csdim, ",", q.setnoarray, eln, sech, l, errmes);
    }
    qd_output::qd_to_out('u', q.actun, "\\\\n! Coefficient ", fixed_field::rtrim(q.csname),
                         fixed_field::rtrim(std::string_view(sech).substr(0, z(std::max(l, 0)))));
  }
  // This step handles the statement and settles the layout, file dimensions and their mapping in
  // h. Everything after it uses those results, so nothing of the body can be moved ahead of it.
  txphmd2(q.actun, h, errmes);
  if (!h.doneok) {
    doneok = false;
    return;
  }
  // The layout settled with the statement replaces the requested one, and the caller sees the
  // change because q is a reference.
  q.dftopt = h.dftopt;
  bool direct = q.readwritedirectly;
  if (!write) {
    bool starts_one = true;
    for (int i = 0; i < 15; ++i) starts_one = starts_one && q.stposarray[z(i)] == 1;
    // Straight into the array only when the file's block is the array's first stretch.
    if (knowsz && starts_one && h.perfm && contiguous_block(q)) direct = true;
    // The sizes found in the file become the block to transfer and stay in q for the caller. This
    // must come before the element count and the bounds check below.
    if (!knowsz)
      for (int i = 0; i < 15; ++i) q.hmtoreadorwritearray[z(i)] = h.rqsz[z(i)];
    if (h.isterm) txortr(h.rqdim, q.dftopt, errmes);
  }
  const int64_t ntot = block_elements(q.hmtoreadorwritearray);
  if (!q.readwritedirectly) {
    for (int i = 0; i < 15; ++i) {
      // Start 3 with size 4 ends at 6 and is refused for a dimension of 5. Checking here also
      // keeps an excessive size from the file from being used to allocate the work vector.
      const int64_t endpos = q.stposarray[z(i)] + q.hmtoreadorwritearray[z(i)] - 1;
      if (endpos <= q.dimarray[z(i)]) continue;
      qd_output::qd_to_out('t', 0, "I=", std::to_string(i + 1));
      qd_output::qd_to_out('t', 0, "EndPosArray(i)=", std::to_string(endpos), ", DimArray(i)=",
                           std::to_string(q.dimarray[z(i)]));
      qd_output::qd_to_out('t', 0, "\\\\n %% The array in subroutine 'RWRICTX' is not large \\\\n  enough to complete "
                                   "this read/write.");
      qd_output::qd_to_out('t', 0, "\\\\n For this to succeed, at least one of its dimensions would need to be "
                                   "increased.");
      qd_output::qd_to_out('t', 0, "    [Is the amount of data on the file as expected?]");
      doneok = false;
      return;
    }
  }
  const sizes15 rdsz = h.rqsz;
  if (direct) {
    if (write) {
      body_writer(q, h, a, true, addlab, ssel, ssnel, setsep, errmes).write();
    } else {
      rdricvtx(q.actun, q.dftopt, rdsz, h.rqdim, a, doneok, errmes);
      if (!doneok) return;
    }
  } else {
    work_vectors w;
    // At least one slot is made, so an empty block still has a work vector.
    const text_array wv = w.view(a, z(std::max<int64_t>(ntot, 1)));
    // Walks the block with move(value in the caller's array, its work slot), typed by the
    // kind in use.
    const auto transfer = [&](auto move) {
      std::visit(
          [&]<class S>(S values) {
            if constexpr (!std::is_same_v<S, std::monostate>) {
              const S work = wv.get<typename S::value_type>();
              // p is a 1-based position in the caller's array, while k counts the work slots from
              // 0.
              block_transfer(q, doall, write, errmes,
                             [&](int64_t k, int64_t p) { move(values[z(p - 1)], work[z(k)]); });
            }
          },
          a.array);
    };
    // Gathered for a write, and for a read too: an element the file leaves unset (an
    // empty value of a spreadsheet row) keeps the caller's value.
    transfer([&](const auto& value, auto& slot) { to_work(value, slot, a); });
    if (write) {
      body_writer(q, h, wv, false, addlab, ssel, ssnel, setsep, errmes).write();
    } else {
      rdricvtx(q.actun, q.dftopt, rdsz, h.rqdim, wv, doneok, errmes);
      // After a failed read the values are not moved back, so the caller's array keeps what it
      // had. A direct read has no such protection, as it stores into the array while reading.
      if (!doneok) return;
      transfer([&](auto& value, const auto& slot) { from_work(slot, value, a); });
    }
  }
  if (q.report && q.actun != 0) {
    sizes15i8 size{};
    for (int i = 0; i < 15; ++i) size[z(i)] = h.rqsz[z(i)];
    // A write reports the precision of the reals, 's' or 'd'; a read reports the general letter
    // for the kind.
    const std::string type(1, write && a.holds<float>()    ? 's'
                              : write && a.holds<double>() ? 'd'
                                                           : thisdatatype);
    rprwhsv3(acttp, type, h.rqdim, size, a.lenstringstoreadorwrite, false, " ", 78, errmes);
  }
}

}  // namespace text_data

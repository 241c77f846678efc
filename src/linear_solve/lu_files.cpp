// The LU file and the pivot work file: writers, readers and the checks of what they read.
#include "linear_solve/lu_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/unit_io.h"
#include "files/constants.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/seq_binary.h"
#include "solution_files/record_groups.h"
#include "sparse_lu/factor_storage.h"

namespace linear_solve {

namespace {

using qd_output::qd_to_out;

// Four blanks open a value record, and read_value compares exactly these four bytes, so a change
// here would make existing files unreadable.
constexpr std::string_view fill = "    ";
constexpr std::string_view ylwlu_name = "YLWLU ", ylrnlu_name = "YLRNLU", ylrlu_name = "YLRLU ",
                           driver_name = "MZSIM_QD";

using model_tables::at;
// Counts are held as int32_t throughout, because the array and record routines called here take
// them in that width.
int32_t size_of(auto s) { return static_cast<int32_t>(s.size()); }

// The file a reader works on, as its messages name it.
struct file_ref {
  int32_t unit = 0;
  std::string_view what;     // "LU file" or "pivot work file"
  std::string_view routine;  // the caller named in a stop
};

// The status of a damaged or foreign file: the problem, and the file named. Such a file is
// the user's error.
std::string damage_text(const file_ref& f, std::string_view problem) {
  // Callers pass the problem with or without the "E-" prefix and may leave trailing blanks. "n2 /=
  // idisp(1) " becomes "E-n2 /= idisp(1)", followed by the kind of file and its name in brackets.
  std::string text(problem);
  if (!text.starts_with("E-")) text = "E-" + text;
  return std::string(fixed_field::rtrim(text)) + " (" + std::string(f.what) + " " + unit_io::name_of(f.unit) + ")";
}

// ---- sequential records --------------------------------------------------------------

// A value record: four blanks and one 4-byte value.
template <typename T>
void write_value(std::string_view routine, int32_t unit, T value, std::string& errmes) {
  // The record is 8 bytes: blanks at offsets 0 to 3, the raw bytes of the value at 4 to 7. T must
  // therefore be a 4-byte type; the calls here use int32_t and float.
  std::array<std::byte, 8> rec{};
  std::memcpy(rec.data(), fill.data(), 4);
  std::memcpy(rec.data() + 4, &value, 4);
  const int ios = unit_io::write_record(unit, rec);
  if (ios != unit_io::iostat_ok) {
    errmes = fixed_field::fit("E-" + unit_io::iostat_text(ios), 70);
    termination::stop(termination::routine{routine}, errmes, termination::error_class::write, ios, unit);
  }
}

// The next record of a sequential file; the end of the file and a read error stop with the
// unit.
std::vector<std::byte> read_next(const file_ref& f, std::string& errmes) {
  // The record is returned whole, whatever its length, so the caller has to check the size before
  // it looks inside. End of file is tested ahead of the general failure because it carries its own
  // error class.
  std::vector<std::byte> rec;
  const int ios = unit_io::read_record(f.unit, rec);
  if (ios == unit_io::iostat_end) {
    errmes = fixed_field::fit("E--END OF FILE DURING READ", 70);
    termination::stop(termination::routine{f.routine}, errmes, termination::error_class::end_of_file, ios, f.unit);
  }
  if (ios != unit_io::iostat_ok) {
    errmes = fixed_field::fit("E--READ ERROR", 70);
    termination::stop(termination::routine{f.routine}, errmes, termination::error_class::read, ios, f.unit);
  }
  return rec;
}

template <typename T>
T read_value(const file_ref& f, std::string& errmes) {
  // Size and leading blanks are both checked, so a label record or an array record met at this
  // place is reported as damage and not taken for a number. The copy through memcpy avoids reading
  // a T from a byte buffer that may not be aligned for it.
  const std::vector<std::byte> rec = read_next(f, errmes);
  if (rec.size() != 8 || std::memcmp(rec.data(), fill.data(), 4) != 0)
    stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "E-Value record expected"),
                         stops::error_class::user);
  T v{};
  std::memcpy(&v, rec.data() + 4, 4);
  return v;
}

// The 4-character label of the next record.
std::string read_label(const file_ref& f, std::string& errmes) {
  // A record shorter than four bytes is padded with blanks and a longer one is cut, so the result
  // can be compared directly with a 4-character label.
  const std::vector<std::byte> rec = read_next(f, errmes);
  std::string s(std::min<size_t>(rec.size(), 4), ' ');
  std::memcpy(s.data(), rec.data(), s.size());
  return fixed_field::fit(s, 4);
}

// Rewinding first makes the search independent of where the unit stood. The readers depend on this
// when they come back to a group after a failed search or after a first pass over it.
void position_after(const file_ref& f, std::string_view label, std::string& errmes) {
  unit_io::rewind(f.unit);
  std::string temp(4, ' ');
  posfil(f.unit, label, temp, errmes);
}

void write_ints(int32_t unit, std::span<const int32_t> v, int32_t mrecl, std::string& errmes) {
  static const int32_t none[1] = {0};
  const std::span<const int32_t> src = v.empty() ? std::span<const int32_t>(none) : v;
  wr1i1b(unit, size_of(src), src, 1, size_of(v), mrecl, fill, errmes);
}
void write_reals(int32_t unit, std::span<const float> v, int32_t mrecl, std::string& errmes) {
  // Same treatment of an empty vector as in write_ints, so that the order of sequences in the file
  // does not depend on their lengths.
  static const float none[1] = {0.0f};
  const std::span<const float> src = v.empty() ? std::span<const float>(none) : v;
  wr1r1b(unit, size_of(src), src, 1, size_of(v), mrecl, fill, errmes);
}

// One record sequence into the first `room` entries of arr; returns its total. More than
// `room` stops naming `dname`.
int32_t read_ints(int32_t unit, std::span<int32_t> arr, int32_t room, std::string_view dname, std::string& errmes) {
  std::string tfill(4, ' ');
  int32_t total = 0;
  // The limit is cut to the real size of arr, and a negative room counts as 0. The callers compute
  // room from several capacities, for example lhscst - 1, so it can differ from the array's own
  // length either way.
  r1i1bd(unit, std::clamp(room, 0, size_of(arr)), dname, arr, 1, total, fill, tfill, errmes);
  return total;
}
int32_t read_reals(int32_t unit, std::span<float> arr, int32_t room, std::string_view dname, std::string& errmes) {
  std::string tfill(4, ' ');
  int32_t total = 0;
  // The limit is clamped as in read_ints.
  r1r1bd(unit, std::clamp(room, 0, size_of(arr)), dname, arr, 1, total, fill, tfill, errmes);
  return total;
}
// The total of the record sequence at the unit's position, which is skipped.
int32_t skip_sequence(int32_t unit, std::string& errmes) {
  int32_t n = 0;
  // Used to learn a length before anything is stored, and to pass over values that the caller does
  // not want.
  rhmd1(unit, true, n, errmes);
  return n;
}

// ---- header-array headers ------------------------------------------------------------

// A header's values into the first `room` entries of arr; more than `room` stops as a
// capacity too small, named `dname`. Returns the number of values.
template <typename T>
int32_t get_header(int32_t unit, std::string_view header, std::span<T> arr, int32_t room, std::string_view dname,
                   std::string& errmes) {
  int32_t n = 0;
  // The number of values is fetched first and compared with the room, so that a capacity that is
  // too small is reported under dname before the read into arr begins.
  hahmd1(unit, header, n, errmes);
  // Clamped before the comparison, so the limit tested is space that arr really has, even if the
  // caller's capacity figure is larger.
  room = std::clamp(room, 0, size_of(arr));
  incpar(n, room, dname, errmes);
  int32_t nr = 0, nc = 0;
  std::string lname(70, ' ');
  // The type of the array picks the reader: real for float, integer otherwise. Both are given a
  // matrix of room rows and one column, and the product of the rows and columns found is the
  // number of values.
  if constexpr (std::is_same_v<T, float>)
    getrvn(unit, header, arr, room, 1, nr, nc, lname, errmes);
  else
    getivn(unit, header, arr, room, 1, nr, nc, lname, errmes);
  return nr * nc;
}

bool has_header(int32_t unit, std::string_view form, std::string_view header, std::string& errmes) {
  // A header that is present with no values counts as found; a negative count is what means
  // absent.
  return record_groups::count_of(unit, form, header, false, errmes) >= 0;
}

void put_reals(int32_t unit, std::string_view header, std::span<const float> v, std::string_view lname,
               std::string& errmes) {
  // The vector goes out as a matrix of size_of(v) rows and one column. When it is empty, the
  // one-element array is passed with a row count of 0.
  static const float none[1] = {0.0f};
  const std::span<const float> src = v.empty() ? std::span<const float>(none) : v;
  putrv(unit, header, src, size_of(src), 1, size_of(v), 1, fixed_field::fit(lname, 70), errmes);
}
void put_ints(int32_t unit, std::string_view header, std::span<const int32_t> v, std::string_view lname,
              std::string& errmes) {
  record_groups::put_ints(unit, header, v, fixed_field::fit(lname, 70), errmes);
}

// ---- soundness of the factors --------------------------------------------------------

// Whether v(1 .. n) is a permutation of 1 .. n (|v| when absolute).
bool is_permutation(std::span<const int32_t> v, int32_t n, bool absolute) {
  // One slot more than n, so that values 1 to n index it directly; slot 0 stays unused. n entries
  // that are in range and free of repeats must be a permutation, so no final count is needed. With
  // n = 3 and absolute set, 2, -3, 1 passes, while 2, 2, 1 fails at the second 2. The caller must
  // supply at least n entries.
  std::vector<bool> seen(static_cast<size_t>(n) + 1, false);
  for (int32_t x : v.first(static_cast<size_t>(n))) {
    if (absolute) x = x < 0 ? -x : x;
    if (x < 1 || x > n || seen[static_cast<size_t>(x)]) return false;
    seen[static_cast<size_t>(x)] = true;
  }
  return true;
}

bool nondecreasing_within(std::span<const int32_t> v, int32_t lo, int32_t hi) {
  // Equal neighbours are accepted, since a column without entries has the same start as the next
  // one.
  return std::ranges::all_of(v, [&](int32_t x) { return x >= lo && x <= hi; }) && std::ranges::is_sorted(v);
}

// What is wrong with MA48 factors of order n: lunz entries of irn, the keep array of
// exactly 6N + 3NB + 2 entries. Empty when they are sound: permutations, pointers, block
// table and every index inside the matrix and the factor area, so that a solve with them
// reads and writes only inside its arrays.
std::string ma48_fault(int32_t n, int32_t lunz, std::span<const int32_t> keep, std::span<const int32_t> irn) {
  // The checks run in a fixed order, because later ones index with values that earlier ones have
  // proved: first the block count, then the permutations, the matrix part, the block table, and
  // last the inside of each block. The caller must have made sure that irn holds lunz entries and
  // that keep has the length that belongs to its block count.
  const sparse_lu::keep_layout lay{n, n};
  // K takes positions counted from 1, as the layout does. The helper sub takes the number of
  // entries to pass over, so sub(n, n) is positions n + 1 to 2n.
  auto K = [&](int64_t k) { return keep[at(k)]; };
  const auto sub = [&](int64_t after, int32_t count) {
    return keep.subspan(static_cast<size_t>(after), static_cast<size_t>(count));
  };
  // The block count sits in the kblock slot of block 1. That is why the first block's start is
  // taken as 1 further down and is not read from the table.
  const int32_t nb = K(lay.kblock() + 3);
  if (nb < 1 || nb > n) return "Number of diagonal blocks out of range";
  // The first n entries are one permutation and the next n the other; neither may carry signs
  // here.
  if (!is_permutation(sub(0, n), n, false) || !is_permutation(sub(n, n), n, false))
    return "Row or column permutation not a permutation";
  // The last column pointer is one past the final matrix entry. For n = 3 and pointers 1, 3, 4, 6
  // it gives ne = 5.
  const int32_t ne = K(lay.iptro() + n + 1) - 1;
  if (ne < 0 || ne > lunz) return "LHS entry count outside the factors";
  // Both pointer arrays have n + 1 entries and may reach ne + 1, the position just after the
  // matrix, which is where an empty last column starts.
  if (!nondecreasing_within(sub(lay.iptrd(), n + 1), 1, ne + 1) ||
      !nondecreasing_within(sub(lay.iptro(), n + 1), 1, ne + 1))
    return "Column pointers decreasing or outside the matrix";
  // Taking the first ne entries is valid because ne was held to lunz above.
  if (std::ranges::any_of(irn.first(static_cast<size_t>(ne)), [n](int32_t r) { return r < 1 || r > n; }))
    return "Row index outside the matrix";
  // The blocks: orders adding up to N, each non-triangular one with its factors inside
  // the factor area (which follows the matrix's ne entries).
  const int64_t lfact = int64_t{lunz} - ne;
  // Start positions of the non-triangular blocks, counted from 1 inside the factor area. With lunz
  // = 20 and ne = 8 that area has 12 places, and its position 1 is irn position 9.
  std::vector<int64_t> starts;
  // First row and column of the current block in the whole matrix. It is 64 bits wide so that
  // adding a damaged order cannot overflow before the comparison with n.
  int64_t k1 = 1;
  for (int32_t jb = 1; jb <= nb; ++jb) {
    // The block table has three interleaved entries per block, hence the step of 3. A negative np
    // marks a triangular block, which has no factors to check.
    const int32_t order = K(lay.nblock() + 3 * int64_t{jb}), np = K(lay.mblock() + 3 * int64_t{jb});
    if (order < 1 || k1 + order - 1 > n) return "Block order out of range";
    if (np >= 0) {
      if (np > order) return "Block pivot count out of range";
      // Block 1 has no stored start, since its slot holds nb.
      const int64_t start = jb == 1 ? 1 : K(lay.kblock() + 3 * int64_t{jb});
      if (start < 1 || start > lfact) return "Block factors outside the factor area";
      // Starts must rise strictly, because the second pass takes the end of a block from the start
      // of the next one.
      if (!starts.empty() && start <= starts.back()) return "Block factors out of order";
      starts.push_back(start);
    }
    k1 += order;
  }
  // Each order was kept inside the matrix in the loop, so what is left to catch here is a sum that
  // falls short of n.
  if (k1 != n + 1) return "Block orders do not add up to N";
  // Inside each non-triangular block: the L and U ends of its columns, its rows and the
  // dense part, relative to the block's factors.
  k1 = 1;
  // Index into starts, which has entries for non-triangular blocks alone. It moves on separately
  // from jb, which counts triangular blocks too.
  size_t nth = 0;
  for (int32_t jb = 1; jb <= nb; ++jb) {
    const int32_t order = K(lay.nblock() + 3 * int64_t{jb}), np = K(lay.mblock() + 3 * int64_t{jb});
    if (np >= 0) {
      // A block runs up to the place before the next recorded start, and the last one to the end
      // of the factor area. With starts 1 and 40 and lfact = 100, the blocks cover 1 to 39 and 40
      // to 100.
      const int64_t start = starts[nth], end = nth + 1 < starts.size() ? starts[nth + 1] - 1 : lfact;
      ++nth;
      const int64_t len = end - start + 1;
      // Position 2 of the block is read below to get mf, so at least two places must exist.
      if (len < 2) return "Block factors outside the factor area";
      // L and U take a column number within the block; k1 - 1 shifts it to the column in the whole
      // matrix. The pointers they return are relative to the start of the block's factors.
      auto L = [&](int64_t j) { return K(lay.iptrl() + k1 - 1 + j); };
      auto U = [&](int64_t j) { return K(lay.iptru() + k1 - 1 + j); };
      // The first two places of a block are not row indices, so the pointers start from 2. The
      // chain to hold is 2 <= U(1) <= L(1) <= U(2) and so on up to len. U = 2, L = 4, then U = 5,
      // L = 7 passes and puts the dense part at 8.
      int64_t prev = 2;
      for (int32_t j = 1; j <= order; ++j) {
        if (U(j) < prev || L(j) < U(j) || L(j) > len) return "Factor pointers decreasing or outside the factors";
        prev = L(j);
      }
      // Adds the ne matrix entries and the block's start, so that p = 1 is the first place of this
      // block's factors in irn.
      auto F = [&](int64_t p) { return irn[at(ne + start - 1 + p)]; };
      // The dense part begins after the last column's L end, with mf rows and nf columns. The mf
      // row indices come first and the nf pivot entries follow, while the mf * nf values start at
      // the same place. With L(order) = 7, mf = 2 and nf = 2, the values take places 8 to 11, the
      // row indices 8 and 9, and the pivots 10 and 11, so len must be at least 11.
      const int64_t if1 = L(order) + 1, mf = F(2), nf = order - np;
      if (mf < 0 || mf > order || if1 - 1 + mf * nf > len || (nf > 0 && if1 + mf + nf - 1 > len))
        return "Dense factor part outside the factors";
      // Row indices inside a block count from the block's first row, so the limit is the block's
      // order and not n. Places 1 and 2 are left out because they hold no indices.
      for (int64_t p = 3; p < if1; ++p)
        if (F(p) < 1 || F(p) > order) return "Factor row index out of range";
      for (int64_t p = if1; p < if1 + mf; ++p)
        if (F(p) < 1 || F(p) > order) return "Factor row index out of range";
      // The dense part's pivot record: within its rank (the leading entries up to the last
      // positive one of the first min(MF, NF)) a row exchanged, beyond it a position
      // exchanged, negated; both inside the dense part.
      if (mf > 0 && nf > 0) {
        // The pivot entries follow the mf row indices of the dense part.
        auto piv = [&](int64_t k) { return F(if1 + mf + k - 1); };
        const int64_t most = std::max(mf, nf);
        // Starts from the largest possible rank and drops trailing entries that are not positive.
        // For mf = nf = 3 and pivots 2, 3, -3 the rank comes out as 2: the first two must lie in 1
        // to 3 and the third in -3 to -1, so the record is accepted.
        int64_t rank = std::min(mf, nf);
        while (rank > 0 && piv(rank) < 1) --rank;
        // A zero fails on either side of the rank, because the leading entries must be at least 1
        // and the others at most -1.
        for (int64_t k = 1; k <= nf; ++k)
          if (k <= rank ? piv(k) < 1 || piv(k) > most : piv(k) > -1 || piv(k) < -most)
            return "Dense pivot record out of range";
      }
    }
    k1 += order;
  }
  return {};
}

// The same for MA28 factors: idisp, lunz column indices, the keep array of 5N entries
// (by columns LENR, IP, IQ, LENRL, LENOFF).
std::string ma28_fault(int32_t n, const std::array<int32_t, 2>& idisp, std::span<const int32_t> icn,
                       std::span<const int32_t> keep) {
  // IDISP(2) is the total number of entries and IDISP(1) the place where the factors start. The
  // callers have compared the total with the number of indices read, so the first lunz entries of
  // icn exist.
  const int32_t lunz = idisp[1];
  // A start of lunz + 1 is allowed and means that no place is left for factor entries.
  if (idisp[0] < 1 || idisp[0] > lunz + 1) return "IDISP out of range";
  if (std::ranges::any_of(icn.first(static_cast<size_t>(lunz)), [n](int32_t c) { return c < 1 || c > n; }))
    return "Column index outside the matrix";
  // keep is an array of n rows and 5 columns stored by columns, so column c begins after (c - 1) *
  // n entries.
  const auto col = [&](int32_t c) {
    return keep.subspan(static_cast<size_t>(c - 1) * static_cast<size_t>(n), static_cast<size_t>(n));
  };
  const auto lenr = col(1), ip = col(2), iq = col(3), lenrl = col(4), lenoff = col(5);
  // Running totals of the row lengths in 64 bits, as a sum of damaged lengths could pass the
  // 32-bit range.
  int64_t lu = 0, off = 0;
  for (int32_t i = 0; i < n; ++i) {
    // LENRL is a part of LENR and may not exceed it. IQ may carry a sign and may be zero, so only
    // its size is limited.
    if (lenr[static_cast<size_t>(i)] < 0 || lenrl[static_cast<size_t>(i)] < 0 ||
        lenrl[static_cast<size_t>(i)] > lenr[static_cast<size_t>(i)] || iq[static_cast<size_t>(i)] < -n ||
        iq[static_cast<size_t>(i)] > n)
      return "Keep array entry out of range";
    lu += lenr[static_cast<size_t>(i)];
    // A negative first LENOFF switches the column off as a whole: its other entries are not
    // examined and off stays 0.
    if (lenoff[0] >= 0) {
      if (lenoff[static_cast<size_t>(i)] < 0) return "Keep array entry out of range";
      off += lenoff[static_cast<size_t>(i)];
    }
  }
  // Signs in IP are ignored here and only the absolute values have to form a permutation.
  if (!is_permutation(ip, n, true)) return "Row permutation not a permutation";
  // The places before IDISP(1) hold the off-diagonal entries, those from it on the factors. With
  // IDISP = 6 and 20, the LENR sum may reach 15 and the LENOFF sum 5.
  if (lu > int64_t{lunz} - idisp[0] + 1 || off > idisp[0] - 1) return "Row lengths do not fit the factors";
  return {};
}

// The scaling vectors of a file, N entries each.
void check_scaling_count(const file_ref& f, int32_t got, int32_t n, std::string_view text, std::string& errmes) {
  // Both a short and a long vector are refused, since the scaling must have one value for each of
  // the n equations or columns.
  if (got != n) stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, text), stops::error_class::user);
}

// The headers of a group of factors (header-array form) and its label (sequential form).
struct factor_group {
  std::string_view label, values, index, index_name, keep;
};
// For MA48 the label and the values share one header, because no IDISP is written for it. For MA28
// the label header holds IDISP and the values have their own. Finding a header MA48 is therefore
// enough to tell the two kinds apart.
constexpr factor_group ma48_group{"MA48", "MA48", "IR48", "IRN array - row positions", "IK48"};
constexpr factor_group ma28_group{"MA28", "AE28", "IC28", "ICN array - column positions", "IK28"};

// One group: in the header-array form IDISP (when given, under the group's label), the
// values, the indices and the keep array; in the sequential form the label, the value
// record and the three sequences.
void write_factor_group(int32_t unit, bool ha, const factor_group& g, int32_t value, std::span<const int32_t> idisp,
                        std::span<const float> a, std::span<const int32_t> idx, std::span<const int32_t> keep,
                        std::string& errmes) {
  // The header form has no place for value: MA28 carries the number within IDISP, and for MA48 it
  // is the length of the values header.
  if (ha) {
    if (!idisp.empty()) put_ints(unit, g.label, idisp, "IDISP(1,2)", errmes);
    put_reals(unit, g.values, a, "A array - entries", errmes);
    put_ints(unit, g.index, idx, g.index_name, errmes);
    put_ints(unit, g.keep, keep, "IKEEP1 array", errmes);
    return;
  }
  // ylrlu reads these records in exactly this order, so writer and reader must change together.
  // For MA28 the value record holds IDISP(1) alone; the reader recovers IDISP(2) as the length of
  // the first sequence.
  record_groups::write_name(ylwlu_name, unit, g.label, errmes);
  write_value(ylwlu_name, unit, value, errmes);
  write_reals(unit, a, record_length("mmrlr", errmes), errmes);
  write_ints(unit, idx, record_length("mmrli", errmes), errmes);
  write_ints(unit, keep, record_length("mmrli", errmes), errmes);
}

}  // namespace

// ---- LU file ---------------------------------------------------------------------------

void ylwlu(int32_t luunit, const lu_file_factors& f, std::string& errmes) {
  qd_callinfo::trace_scope trace(ylwlu_name);
  const std::string form = record_groups::form_of(ylwlu_name, f.form, "E-Unexpected LU file form ", errmes);
  const bool ha = form == "ha";
  const int32_t mmrlr = record_length("mmrlr", errmes);
  // The entry count is in idisp[1] for both kinds of factors, and ylrlu returns it in the same
  // place.
  const int32_t n = f.nendog, lunz = f.idisp[1];
  // 2. U, for information only.
  if (ha) {
    put_reals(luunit, "UVAL", std::span<const float>(&f.u, 1), "Value of Harwell U parameter", errmes);
  } else {
    // The sequential form needs its own label here, since a value record carries no name.
    record_groups::write_name(ylwlu_name, luunit, "UVAL", errmes);
    write_value(ylwlu_name, luunit, f.u, errmes);
  }
  // 3. The factors.
  if (f.use48) {
    // Checked before the spans are cut, because taking more entries than a span has is undefined
    // behaviour.
    if (lunz < 0 || lunz > std::min(size_of(f.a), size_of(f.irn)))
      stops::stop(stops::routine{ylwlu_name}, errmes, "E-LUNZ,DimA,DimIRN error", stops::error_class::program);
    const sparse_lu::keep_layout lay{n, n};
    const int32_t nb = f.ikeep1[at(lay.kblock() + 3)];
    // Only the used part of ikeep1 is written. Its length depends on n and the block count, and
    // the reader uses that relation in reverse to check the file.
    const int64_t nkeep = lay.saved(nb);
    if (nb < 1 || nb > n || nkeep > size_of(f.ikeep1))
      stops::stop(stops::routine{ylwlu_name}, errmes, "E-NumDiagBlocks problem", stops::error_class::program);
    write_factor_group(luunit, ha, ma48_group, lunz, {}, f.a.first(static_cast<size_t>(lunz)),
                       f.irn.first(static_cast<size_t>(lunz)), f.ikeep1.first(static_cast<size_t>(nkeep)), errmes);
  } else {
    // The same guard for MA28, whose indices are in icn and not in irn.
    if (lunz < 0 || lunz > std::min(size_of(f.a), size_of(f.icn)))
      stops::stop(stops::routine{ylwlu_name}, errmes, "E-LUNZ,DimA,DimICN error", stops::error_class::program);
    write_factor_group(luunit, ha, ma28_group, f.idisp[0], f.idisp, f.a.first(static_cast<size_t>(lunz)),
                       f.icn.first(static_cast<size_t>(lunz)),
                       f.ikeep1.first(static_cast<size_t>(5) * static_cast<size_t>(n)), errmes);
  }
  // 4. The scaling.
  if (f.scaleq) {
    // A file without scaling simply lacks this part, and the readers take its absence to mean
    // unscaled factors.
    const auto rs = f.rscal.first(static_cast<size_t>(n)), cs = f.cscal.first(static_cast<size_t>(n));
    if (ha) {
      put_reals(luunit, "RSCL", rs, "RSCAL array - row scaling values", errmes);
      put_reals(luunit, "CSCL", cs, "CSCAL array - column scaling values", errmes);
    } else {
      // One label covers both vectors, so the order, rows before columns, is what tells them apart
      // on reading.
      record_groups::write_name(ylwlu_name, luunit, "SCAL", errmes);
      write_reals(luunit, rs, mmrlr, errmes);
      write_reals(luunit, cs, mmrlr, errmes);
    }
  }
}

namespace {

// The form of an existing LU file ("ha" or "4b"), the unit rewound.
std::string lu_form(const file_ref& f, std::string& errmes) {
  // The form is read from the start of the file, so the unit may stand anywhere when this is
  // called.
  unit_io::rewind(f.unit);
  std::string form = record_groups::read_form(f.unit, false, "", errmes);
  if (form != "ha" && form != "4b")
    stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "E-Unexpected file form " + form),
                         stops::error_class::user);
  return form;
}

// Whether the file holds MA48 factors; a 4b file is left just after "MA48" when it does.
bool holds_ma48(const file_ref& f, std::string_view form, std::string& errmes) {
  if (form == "ha") return has_header(f.unit, form, "MA48", errmes);
  // A successful search leaves the unit at the value record, and ylrnlu and ylrlu read on from
  // there without positioning again. When it fails, the place is of no use and they go back
  // through position_after.
  unit_io::rewind(f.unit);
  return record_groups::find_group(f.unit, "MA48", errmes);
}

bool holds_scaling(const file_ref& f, std::string_view form, std::string& errmes) {
  if (form == "ha") return has_header(f.unit, form, "RSCL", errmes);
  // There is no rewind here, so the search begins where the caller left the unit. In ylrlu that is
  // just after the keep array, which is where ylwlu puts the scaling.
  return record_groups::find_group(f.unit, "SCAL", errmes);
}

}  // namespace

// Meant to run before the factor arrays are sized: it finds the kind of factors and the entry
// count without storing any of them, and ylrlu then reads the same file again from the start.
void ylrnlu(int32_t oldnvu, bool& use48, int32_t& lunz, std::string& errmes) {
  qd_callinfo::trace_scope trace(ylrnlu_name);
  const file_ref f{oldnvu, "LU file", ylrnlu_name};
  const std::string form = lu_form(f, errmes);
  // The order of the branches below matters, since in the sequential form this call also positions
  // the unit for the MA48 case.
  use48 = holds_ma48(f, form, errmes);
  if (use48 && form == "ha") {
    lunz = record_groups::count_of(oldnvu, form, "MA48", true, errmes);
  } else if (use48) {
    // The value record (LUNZ) comes first; the count is that of the A sequence after it,
    // which is what a read stores.
    (void)read_value<int32_t>(f, errmes);
    lunz = skip_sequence(oldnvu, errmes);
  } else if (form == "4b") {
    // The failed search for MA48 has moved the unit, so the MA28 group is looked up from the start
    // of the file.
    position_after(f, "MA28", errmes);
    (void)read_value<int32_t>(f, errmes);
    lunz = skip_sequence(oldnvu, errmes);
  } else {
    lunz = record_groups::count_of(oldnvu, form, "AE28", true, errmes);
  }
  if (lunz < 0)
    stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "E-Negative factor count"),
                         stops::error_class::user);
  // The count sizes the factor workspace: each entry's row or column index (never zero)
  // takes at least 4 bytes of the file, so a count the file cannot hold is damaged.
  if (4 * int64_t{lunz} > unit_io::inquire(oldnvu).size)
    stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "E-Factor count beyond the file"),
                         stops::error_class::user);
}

lu_read_result ylrlu(int32_t oldnvu, std::string_view action, int32_t nendog, const lu_read_target& t, int32_t lhsnz,
                     std::string& errmes) {
  qd_callinfo::trace_scope trace(ylrlu_name);
  const file_ref f{oldnvu, "LU file", ylrlu_name};
  // Trailing blanks are dropped, so an action padded to a fixed width still matches. "pivot"
  // leaves out the values and the scaling, and is accepted for MA28 factors alone.
  const std::string act(fixed_field::rtrim(action));
  if (act != "all" && act != "pivot")
    stops::stop(stops::routine{ylrlu_name}, errmes, "E-Unexpected action", stops::error_class::program);
  const bool all = act == "all";
  const int32_t n = nendog;
  if (n < 1) stops::stop(stops::routine{ylrlu_name}, errmes, "E-Unexpected NENDOG", stops::error_class::program);
  const std::string form = lu_form(f, errmes);
  const bool ha = form == "ha";
  lu_read_result r;
  // For a sequential MA48 file this leaves the unit at the value record, which the MA48 branch
  // reads next.
  r.use48 = holds_ma48(f, form, errmes);
  const int32_t dkeep1 = size_of(t.ikeep1);
  int32_t nkeep = 0;
  if (!r.use48) {
    // MA28 factors, which must end before the LHS copy at lhscst.
    const int32_t room = std::min({t.lhscst - 1, size_of(t.a), size_of(t.icn)});
    if (!ha) {
      position_after(f, "MA28", errmes);
      // First pass: the length of the values sequence gives IDISP(2) without storing anything, so
      // the capacity can be checked before the arrays are filled.
      r.idisp[0] = read_value<int32_t>(f, errmes);
      r.idisp[1] = skip_sequence(oldnvu, errmes);
      if (r.idisp[1] > t.lhscst - 1) {
        // The LHS copy has to move up by the overlap, and LLICN must grow by the same amount. With
        // llicn = 100, lhscst = 81 and IDISP(2) = 90, the request is 100 + 90 - 81 + 1 = 110.
        incpar(t.llicn + r.idisp[1] - t.lhscst + 1, t.llicn, t.name1, errmes);
      }
      // Second pass over the same group. Reading the value again also moves the unit past it to
      // the values sequence.
      position_after(f, "MA28", errmes);
      if (read_value<int32_t>(f, errmes) != r.idisp[0])
        stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "n2 /= idisp(1) "),
                             stops::error_class::user);
      int32_t n3 = 0;
      // With "pivot" the values are still passed over, because the indices come after them in the
      // file. Here n3 stays 0 and is not compared.
      if (all)
        n3 = read_reals(oldnvu, t.a, room, "?LLICN", errmes);
      else
        (void)skip_sequence(oldnvu, errmes);
      const int32_t n2 = read_ints(oldnvu, t.icn, room, "?LLICN", errmes);
      if (n2 != r.idisp[1])
        stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "N2 /= idisp(2) "),
                             stops::error_class::user);
      if (all && n2 != n3)
        stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "N2 /= N3 "), stops::error_class::user);
      nkeep = read_ints(oldnvu, t.ikeep1, dkeep1, t.dnamkp, errmes);
      // The product is formed in 64 bits, as 5 * n can exceed 32 bits for a large n.
      if (int64_t{nkeep} != 5 * int64_t{n})
        stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "N2 /= 5*NENDOG "),
                             stops::error_class::user);
    } else {
      std::array<int32_t, 2> idisp{};
      if (get_header(oldnvu, "MA28", std::span<int32_t>(idisp), 2, "MA28", errmes) != 2)
        stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "Header MA28 must hold 2 values"),
                             stops::error_class::user);
      r.idisp = idisp;
      // A negative total has to be refused here, before the capacity test and before ma28_fault
      // uses it as a length.
      if (r.idisp[1] < 0)
        stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "N2 /= idisp(2) "),
                             stops::error_class::user);
      if (r.idisp[1] > t.lhscst - 1) incpar(t.llicn + r.idisp[1] - t.lhscst + 1, t.llicn, t.name1, errmes);
      // The test on all comes first, so for "pivot" the values header is not read at all.
      if (all && get_header(oldnvu, "AE28", t.a, room, "?LLICN", errmes) != r.idisp[1])
        stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "N2 /= N3 "), stops::error_class::user);
      if (get_header(oldnvu, "IC28", t.icn, room, "?LLICN", errmes) != r.idisp[1])
        stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "N2 /= idisp(2) "),
                             stops::error_class::user);
      nkeep = get_header(oldnvu, "IK28", t.ikeep1, dkeep1, t.dnamkp, errmes);
      if (int64_t{nkeep} != 5 * int64_t{n})
        stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "NIKeep1Read /= 5*NENDOG "),
                             stops::error_class::user);
    }
    // Run after the counts agree, because the check takes lunz indices and 5n keep entries for
    // granted.
    if (const std::string fault = ma28_fault(n, r.idisp, t.icn, t.ikeep1); !fault.empty())
      stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, fault), stops::error_class::user);
    // The older factors do not record the matrix they were made for.
    r.lhsnz = lhsnz;
  } else {
    if (!all)
      stops::stop(stops::routine{ylrlu_name}, errmes, "E-cannot read pivots from MA48 LU file",
                  stops::error_class::program);
    // Values and indices are filled in parallel, so the smaller of the two arrays limits both,
    // along with the stated capacity.
    const int32_t room = std::min({t.mmnz48, size_of(t.a), size_of(t.irn)});
    int32_t lunz = 0;
    if (!ha) {
      // Relies on holds_ma48 having left the unit just after the label.
      lunz = read_value<int32_t>(f, errmes);
      if (lunz < 0)
        stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "N3 /= lunz "),
                             stops::error_class::user);
      if (read_reals(oldnvu, t.a, room, t.dnam48, errmes) != lunz)
        stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "N3 /= lunz "),
                             stops::error_class::user);
      if (read_ints(oldnvu, t.irn, room, t.dnam48, errmes) != lunz)
        stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "N2 /= lunz "),
                             stops::error_class::user);
      nkeep = read_ints(oldnvu, t.ikeep1, dkeep1, t.dnamkp, errmes);
    } else {
      // In this form no separate count is stored; the length of the values header is LUNZ.
      lunz = get_header(oldnvu, "MA48", t.a, room, t.dnam48, errmes);
      if (get_header(oldnvu, "IR48", t.irn, room, t.dnam48, errmes) != lunz)
        stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "N2 /= lunz "),
                             stops::error_class::user);
      nkeep = get_header(oldnvu, "IK48", t.ikeep1, dkeep1, t.dnamkp, errmes);
    }
    // idisp[0] keeps its initial value, since MA48 has no use for it here.
    r.idisp[1] = lunz;
    const sparse_lu::keep_layout lay{n, n};
    // The length is tested before the block count is fetched from the array, so that the entry
    // looked at was really read. One block is the least possible: for n = 10 a file must give 65
    // entries or more, and 64 or fewer stops.
    if (nkeep <= 6 * int64_t{n} + 4)
      stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "E-NIKeep1Read error"),
                           stops::error_class::user);
    const int32_t nb = t.ikeep1[at(lay.kblock() + 3)];
    // The block count taken from the array must account for the length exactly.
    if (nb < 1 || nkeep != lay.saved(nb))
      stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "NIKeep1Read /=  6*NENDOG+2+3*nblock "),
                           stops::error_class::user);
    if (const std::string fault = ma48_fault(n, lunz, t.ikeep1.first(static_cast<size_t>(nkeep)), t.irn);
        !fault.empty())
      stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, fault), stops::error_class::user);
    // The factors can be sound and still belong to another matrix. The last column pointer gives
    // the number of LHS entries they were made for, and a difference from the current count rules
    // the file out.
    const int32_t stored = t.ikeep1[at(lay.iptro() + n + 1)] - 1;
    if (stored != lhsnz) {
      qd_to_out('t', 0,
                "\\\\n %% Cannot use this LU file since the number of LHS nonzeros when\\\\n  LU decomp was calculated "
                "is different from the \\\\n   current number of LHS nonzeros.\\\\n");
      stops::stop(stops::routine{ylrlu_name}, errmes, "E-LHSNZ mismatch on LU file", stops::error_class::user);
    }
    r.lhsnz = stored;
  }
  if (all) {
    // In the sequential form the search goes on from the end of the keep array, where both
    // branches above leave the unit.
    r.scaleq = holds_scaling(f, form, errmes);
    if (r.scaleq) {
      const int32_t room = std::min({t.mmtend, size_of(t.rscal), size_of(t.cscal)});
      if (!ha) {
        check_scaling_count(f, read_reals(oldnvu, t.rscal, room, t.name2, errmes), n, "nendog /= N3 ", errmes);
        check_scaling_count(f, read_reals(oldnvu, t.cscal, room, t.name2, errmes), n, "nendog /= N3 ", errmes);
      } else {
        check_scaling_count(f, get_header(oldnvu, "RSCL", t.rscal, room, t.name2, errmes), n, "nendog /= N3 ", errmes);
        // holds_scaling looks for RSCL alone, so the column vector has to be confirmed separately
        // before it is read.
        if (!has_header(oldnvu, form, "CSCL", errmes))
          stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "Header CSCL missing"),
                               stops::error_class::user);
        check_scaling_count(f, get_header(oldnvu, "CSCL", t.cscal, room, t.name2, errmes), n, "nendog /= N3 ", errmes);
      }
    }
    qd_to_out('t', 0, "\\\\n  (Old LU decomposition read.)");
    if (r.scaleq) qd_to_out('t', 0, "  (Equations are scaled.)");
  }
  return r;
}

void require_ma48_lu_file(int32_t oldnvu, std::string& errmes) {
  const file_ref f{oldnvu, "LU file", driver_name};
  // lu_form runs first, as an argument, and its string lives until the end of the whole
  // expression, so the view passed to holds_ma48 stays valid during the call.
  if (holds_ma48(f, lu_form(f, errmes), errmes)) return;
  qd_to_out('t', 0, " %% Old LU file is not from MA48. So please adjust");
  qd_to_out('t', 0, "    \"M28\" flag in from your Command file and rerun this.");
  stops::stop(stops::routine{driver_name}, errmes, "E-LU not from MA48", stops::error_class::user);
}

bool lu_file_is_scaled(int32_t oldnvu, std::string& errmes) {
  const file_ref f{oldnvu, "LU file", driver_name};
  // Reading the form leaves the unit near the start, so the search for the scaling label can run
  // through the file.
  const std::string form = lu_form(f, errmes);
  return holds_scaling(f, form, errmes);
}

// ---- pivot work file -------------------------------------------------------------------

void write_pivot_file(int32_t pwkun, const pivot_file_contents& c, std::string& errmes) {
  const int32_t mmi = c.mmi, mmr = c.mmr;
  const sparse_lu::keep_layout lay{c.n, c.n};
  // The file is written from its beginning, replacing what an earlier pass left there.
  unit_io::rewind(pwkun);
  record_groups::write_name(driver_name, pwkun, "PIV1", errmes);
  record_groups::write_name(driver_name, pwkun, "MA48", errmes);
  // The lengths nfac and lhsnz are not stored as numbers. read_pivot_file takes them from the
  // lengths of these two sequences.
  write_ints(pwkun, c.eqrow.first(static_cast<size_t>(c.nfac)), mmi, errmes);
  write_ints(pwkun, c.eqcol.first(static_cast<size_t>(c.lhsnz)), mmi, errmes);
  record_groups::write_name(driver_name, pwkun, "IKP1", errmes);
  const int32_t nb = c.ikeep1[at(lay.kblock() + 3)];
  // The block count decides how much of ikeep1 is written, so it is checked before the span is
  // cut.
  if (nb > c.n || nb < 1 || lay.saved(nb) > size_of(c.ikeep1))
    stops::stop(stops::routine{driver_name}, errmes, "E-NumDiagBlocks problem", stops::error_class::program);
  write_ints(pwkun, c.ikeep1.first(static_cast<size_t>(lay.saved(nb))), mmi, errmes);
  // With rustp1 set the file ends its factor part at the keep array. read_pivot_file expects the
  // values, so it can be used on files written with rustp1 false.
  if (!c.rustp1) {
    write_reals(pwkun, c.eqcoef.first(static_cast<size_t>(c.nfac)), mmr, errmes);
    // Nothing in the file records whether scaling follows; the reader has to be given the same
    // scaleq.
    if (c.scaleq) {
      write_reals(pwkun, c.rscal.first(static_cast<size_t>(c.n)), mmr, errmes);
      write_reals(pwkun, c.cscal.first(static_cast<size_t>(c.n)), mmr, errmes);
    }
  }
  record_groups::write_name(driver_name, pwkun, "LH2 ", errmes);
}

pivot_file_counts read_pivot_file(int32_t pwkun, int32_t n, bool scaleq, const pivot_file_target& t,
                                  std::string& errmes) {
  const file_ref f{pwkun, "pivot work file", driver_name};
  if (n < 1) stops::stop(stops::routine{driver_name}, errmes, "E-Unexpected TOTROW", stops::error_class::program);
  const sparse_lu::keep_layout lay{n, n};
  position_after(f, "PIV1", errmes);
  // The labels are checked at their fixed places, so a file with another order of parts stops here
  // and is not misread.
  if (read_label(f, errmes) != "MA48")
    stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "E-THEAD should be MA48"),
                         stops::error_class::user);
  pivot_file_counts c;
  // The spans of the target set the limits, and "MMNZ48" is the capacity named if the file holds
  // more.
  c.nfac = read_ints(pwkun, t.eqrow, size_of(t.eqrow), "MMNZ48", errmes);
  c.lhsnz = read_ints(pwkun, t.eqcol, size_of(t.eqcol), "MMNZ48", errmes);
  if (read_label(f, errmes) != "IKP1")
    stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "E-Expect IKP1 here"),
                         stops::error_class::user);
  const int32_t nkeep = read_ints(pwkun, t.ikeep1, size_of(t.ikeep1), "DKEEP1", errmes);
  // As in ylrlu, the length is tested before the block count is taken from the array.
  if (nkeep <= 6 * int64_t{n} + 4)
    stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "E-N1 problem"), stops::error_class::user);
  const int32_t nb = t.ikeep1[at(lay.kblock() + 3)];
  if (nb < 1 || nkeep != lay.saved(nb))
    stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "nkeep1 is not equal n1"),
                         stops::error_class::user);
  // Row indices and values describe the same factor entries, so the two sequences must be equally
  // long.
  if (read_reals(pwkun, t.eqcoef, size_of(t.eqcoef), "MMNZ48", errmes) != c.nfac)
    stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "n2 is not equal n3"),
                         stops::error_class::user);
  // Here eqrow plays the part of irn and nfac that of lunz: the matrix entries come first and the
  // factor area after them.
  if (const std::string fault = ma48_fault(n, c.nfac, t.ikeep1.first(static_cast<size_t>(nkeep)), t.eqrow);
      !fault.empty())
    stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, fault), stops::error_class::user);
  if (t.ikeep1[at(lay.iptro() + n + 1)] - 1 != c.lhsnz)
    stops::stop_as_given(stops::routine{f.routine}, errmes,
                         damage_text(f, "LHS entry count differs from the keep array"), stops::error_class::user);
  // The entry map: positions 1 .. lhsnz (the first negated when entries were summed).
  const auto map = t.eqcol.first(static_cast<size_t>(c.lhsnz));
  const int32_t ne = c.lhsnz;
  // The sign of the first map entry is a flag, so its size is what counts there; the rest must be
  // positive. With ne = 4, the map -2, 1, 3, 4 passes, but a zero or a negative number in a later
  // place is refused. Testing ne > 0 first keeps an empty map from being indexed.
  if (ne > 0 && (map[0] == 0 || map[0] < -ne || map[0] > ne ||
                 std::ranges::any_of(map.subspan(1), [ne](int32_t j) { return j < 1 || j > ne; })))
    stops::stop_as_given(stops::routine{f.routine}, errmes, damage_text(f, "Entry map outside the matrix"),
                         stops::error_class::user);
  if (scaleq) {
    // The smaller of the two arrays limits both reads, and each vector must then have exactly n
    // values.
    const int32_t room = std::min(size_of(t.rscal), size_of(t.cscal));
    check_scaling_count(f, read_reals(pwkun, t.rscal, room, "DSCAL", errmes), n, "totrow is not equal n3", errmes);
    check_scaling_count(f, read_reals(pwkun, t.cscal, room, "DSCAL", errmes), n, "totrow is not equal n3", errmes);
  }
  qd_to_out('t', 0, " (Read LU decomposition from PWK file.)");
  return c;
}

}  // namespace linear_solve

// Column-major positions in 64-bit arithmetic, block copies, linear name and integer searches,
// and the quick sort with its permutation (a not-a-number key sorts last).
#include "core/qd_arrays.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/termination.h"

using qd_callinfo::trace_scope;

namespace {

// Sizes the local dimension array in get1vria and caps the number of strides qdcmultarr fills.
constexpr int32_t max_index_dims = 15;

// Column-major position of an index vector in 64-bit arithmetic; nullopt when it does
// not fit 64 bits. A stride that overflows matters only where its index is above 1.
template <typename I>
std::optional<int64_t> column_major_position(int32_t acdim, std::span<const I> arg,
                                             std::span<const I> dim) {
  // Without dimensions the position is 1, the first element.
  if (acdim <= 0) return 1;
  int64_t offset = static_cast<int64_t>(arg[0]) - 1;
  int64_t mult = 1;
  bool mult_overflow = false;
  // The stride for index i is the product of the dimensions before it, so the last dimension is
  // not used. With dimensions 3 and 4 and indices 2, 3, 2 the offset grows 1, 7, 19 and the
  // position is 20. Indices are not compared with their dimensions here.
  for (int32_t i = 2; i <= acdim; ++i) {
    if (!mult_overflow &&
        __builtin_mul_overflow(mult, static_cast<int64_t>(dim[static_cast<size_t>(i - 2)]), &mult))
      mult_overflow = true;
    int64_t idx;
    if (__builtin_sub_overflow(static_cast<int64_t>(arg[static_cast<size_t>(i - 1)]), int64_t{1}, &idx))
      return std::nullopt;
    // An index of 1 adds nothing whatever its stride, which is why an overflowed stride is
    // remembered above instead of failing at once.
    if (idx == 0) continue;
    if (mult_overflow) return std::nullopt;
    int64_t term;
    if (__builtin_mul_overflow(mult, idx, &term)) return std::nullopt;
    if (__builtin_add_overflow(offset, term, &offset)) return std::nullopt;
  }
  int64_t pos;
  if (__builtin_add_overflow(offset, int64_t{1}, &pos)) return std::nullopt;
  return pos;
}

// Dimension counts beyond the vectors the caller passed are a misuse.
bool dims_fit(int32_t acdim, size_t nargs, size_t ndims) {
  // One dimension fewer than indices is enough: three indices need two dimensions. Callers test
  // this before column_major_position reads the vectors.
  return acdim <= 0 || (static_cast<size_t>(acdim) <= nargs &&
                        static_cast<size_t>(acdim - 1) <= ndims);
}

// Callers rely on this not returning: they use the position straight afterwards without testing it
// again.
[[noreturn]] void position_error(termination::routine r, std::string_view text, std::string& errmes) {
  errmes = text;
  termination::stop(r, errmes, termination::error_class::program);
}

// Block copy shared by the single and double precision forms.
template <typename T>
void block_copy(std::string_view rname, const dims7& d, std::span<const T> arr1,
                std::span<T> arr2, const dims7& s, const dims7& n, std::string& errmes) {
  static constexpr const char* start_codes[7] = {"E 1 110", "E 1 120", "E 1 130", "E 1 140",
                                                 "E 1 150", "E 1 160", "E 1 170"};
  static constexpr const char* count_codes[7] = {"E 1 210", "E 1 220", "E 1 230", "E 1 240",
                                                 "E 1 250", "E 1 260", "E 1 270"};
  static constexpr const char* end_codes[7] = {"E 1 310", "E 1 320", "E 1 330", "E 1 340",
                                               "E 1 350", "E 1 360", "E 1 370"};
  // The three groups of checks cover start, count and end of the block in each dimension, and
  // report through errmes. The text is examined after the loops, where a leading E stops the run.
  for (int k = 0; k < 7; ++k) tstlei(1, s[k], start_codes[k], errmes);
  for (int k = 0; k < 7; ++k) tstlei(0, n[k], count_codes[k], errmes);
  for (int k = 0; k < 7; ++k) {
    // A block starting at 3 with 4 elements ends at 6, which must not exceed the extent. The sum
    // is formed in 64 bits and clamped, since a plain narrowing could wrap to a negative end that
    // looks acceptable.
    const int64_t last = static_cast<int64_t>(s[k]) + n[k] - 1;
    const int32_t last32 = static_cast<int32_t>(std::clamp<int64_t>(
        last, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    tstlei(last32, d[k], end_codes[k], errmes);
  }
  if (!errmes.empty() && errmes[0] == 'E') {
    termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
  }
  // A zero count in one dimension makes the whole block empty. This returns before the size test,
  // so arrays too small for their extents are not reported then.
  for (int k = 0; k < 7; ++k)
    if (n[k] == 0) return;
  // Every extent is now at least 1; both arrays must hold all of them.
  int64_t stride[7];
  int64_t total = 1;
  // stride[k] is the product of the extents below k. On overflow total becomes -1 and the later
  // strides stay unset, which is harmless because the test below stops before they are used.
  for (int k = 0; k < 7; ++k) {
    stride[k] = total;
    if (__builtin_mul_overflow(total, static_cast<int64_t>(d[k]), &total)) total = -1;
    if (total < 0) break;
  }
  if (total < 0 || static_cast<uint64_t>(total) > arr1.size() ||
      static_cast<uint64_t>(total) > arr2.size()) {
    errmes = "E-Array smaller than its extents";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  int64_t idx[7];
  for (int k = 0; k < 7; ++k) idx[k] = s[k];
  // Odometer over the block, first index fastest.
  while (true) {
    // The same position serves both arrays: the block lands where it came from, and elements of
    // arr2 outside it keep their values. With extents 4 and 3, start 2, 1 and counts 2, 3 (the
    // rest 1), p runs 1, 2, 5, 6, 9, 10.
    int64_t p = 0;
    for (int k = 0; k < 7; ++k) p += (idx[k] - 1) * stride[k];
    arr2[static_cast<size_t>(p)] = arr1[static_cast<size_t>(p)];
    int k = 0;
    while (k < 7) {
      // An index that runs past its block goes back to its start and carries into the next one.
      // When the seventh carries too, k reaches 7 and the copy is complete.
      if (++idx[k] < static_cast<int64_t>(s[k]) + n[k]) break;
      idx[k] = s[k];
      ++k;
    }
    if (k == 7) return;
  }
}

// Name search shared by gicfd and gicfdi8.
constexpr int32_t mmlen = 200;

using fixed_field::is_blank;

// Positions are 1-based, and the caller must have checked that stpos..stpos+number-1 lies inside
// the array. pos is written on a match and otherwise left alone; gicfd depends on that to hand
// back the old value.
void name_search(std::string_view name, std::span<const std::string> array, int64_t stpos,
                 int64_t number, bool blank_name_found, bool& found, int64_t& pos,
                 std::string& errmes) {
  found = false;
  if (number <= 0) return;
  // The first element's length stands for the whole array, so a name longer than it is given up
  // without a search.
  const size_t elem_len = array.empty() ? 0 : array[0].size();
  int32_t l = fixed_field::len_trim(name);
  // Without blank_name_found, a name made of blanks is searched with length 1. It finds nothing,
  // because the loop below skips elements that are blank at that place.
  if (!blank_name_found) l = std::max(l, 1);
  if (static_cast<size_t>(l) > elem_len) return;
  const int64_t last = stpos + number - 1;
  // Reached with a blank name when blank_name_found is true; the first blank element is the match.
  if (l == 0) {
    for (int64_t p = stpos; p <= last; ++p) {
      if (is_blank(array[static_cast<size_t>(p - 1)])) {
        found = true;
        pos = p;
        return;
      }
    }
    return;
  }
  if (l > mmlen) {
    qd_output::qd_to_out('t', 0,
                         "\\\\n Must increase parameter MMLEN declared locally in subroutine 'GICFD'.");
    incpar(l, mmlen, "MMLEN", errmes);
    peret("GICFD ");
    return;
  }
  const std::string_view head = name.substr(0, static_cast<size_t>(l));
  std::string swapped(static_cast<size_t>(l), ' ');
  // swapped is a second form of the name, and a character matches if it equals either form at its
  // place. The choice is made per character, so an element mixing the two forms matches too.
  chcs(head, swapped, errmes);
  for (int64_t p = stpos; p <= last; ++p) {
    const std::string_view e = array[static_cast<size_t>(p - 1)];
    // Cheap rejection before the character loop: an element with a blank where the name has its
    // last character is shorter than the name.
    if (e.size() < static_cast<size_t>(l) || e[static_cast<size_t>(l - 1)] == ' ') continue;
    bool same = true;
    for (size_t k = 0; k < static_cast<size_t>(l) && same; ++k)
      same = e[k] == head[k] || e[k] == swapped[k];
    // The rest of the element must be blank, otherwise searching for AB would also find ABC.
    if (!same || !is_blank(e.substr(static_cast<size_t>(l)))) continue;
    found = true;
    pos = p;
    return;
  }
}

// Sort of keys with their permutation. Keys are ordered as by the ordinary comparisons;
// a not-a-number real counts as larger than every number (and equal to another), which
// keeps the partition scans inside the range. The smaller part is sorted by recursion,
// the larger by the loop, so the depth stays logarithmic; the parts are disjoint, so the
// result is that of sorting the left part first.
template <typename K>
bool key_less(K a, K b) {
  // Plain comparisons with a not-a-number value are false, which would make it equal to every key
  // and the order inconsistent. Integer keys compile without this branch.
  if constexpr (std::is_floating_point_v<K>) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
  }
  return a < b;
}

// Ranges of up to this many keys go to interchange_sort: 1..6 does, 1..7 is partitioned.
constexpr int32_t max_simple_sort_size = 6;

// Keys and order entries must move together; that is what keeps order[k] naming the original
// position of the key now at k. Positions are 1-based.
template <typename K>
void swap_at(std::span<K> key, std::span<int32_t> order, int32_t i, int32_t j) {
  std::swap(key[static_cast<size_t>(i - 1)], key[static_cast<size_t>(j - 1)]);
  std::swap(order[static_cast<size_t>(i - 1)], order[static_cast<size_t>(j - 1)]);
}

// After the pass for i, position i holds the smallest of the keys from i to right_end. A range of
// one key or none is left untouched.
template <typename K>
void interchange_sort(std::span<K> key, std::span<int32_t> order, int32_t left_end,
                      int32_t right_end) {
  for (int32_t i = left_end; i <= right_end - 1; ++i)
    for (int32_t j = i + 1; j <= right_end; ++j)
      if (key_less(key[static_cast<size_t>(j - 1)], key[static_cast<size_t>(i - 1)]))
        swap_at(key, order, i, j);
}

template <typename K>
void quick_sort_1(std::span<K> key, std::span<int32_t> order, int32_t left_end,
                  int32_t right_end) {
  while (true) {
    if (right_end < left_end + max_simple_sort_size) {
      interchange_sort(key, order, left_end, right_end);
      return;
    }
    // A copy, since the swaps below may move the middle key. For 5 1 4 2 3 7 6 the reference is 2:
    // the scans stop at 1 and 4 and swap, giving 2 1 4 5 3 7 6. They then stop at i = 3 and j = 2,
    // leaving the parts 1..2 and 3..7.
    const K reference = key[static_cast<size_t>((left_end + right_end) / 2 - 1)];
    int32_t i = left_end - 1;
    int32_t j = right_end + 1;
    while (true) {
      // Both scans step before they compare, so they move past a pair just swapped. They also stop
      // on keys equal to the reference, which are swapped as well; this keeps the parts balanced
      // when many keys are equal.
      do {
        ++i;
      } while (i < right_end && key_less(key[static_cast<size_t>(i - 1)], reference));
      do {
        --j;
      } while (j > left_end && key_less(reference, key[static_cast<size_t>(j - 1)]));
      if (i < j) {
        swap_at(key, order, i, j);
      } else {
        // Both scans stopped on the same key, which equals the reference. Moving i on keeps that
        // key out of the right part, so the two parts do not overlap.
        if (i == j) ++i;
        break;
      }
    }
    // Parts left_end..j and i..right_end.
    if (j - left_end < right_end - i) {
      if (left_end < j) quick_sort_1(key, order, left_end, j);
      // The right part has at most one key left and needs no sorting, so this range is finished.
      if (!(i < right_end)) return;
      left_end = i;
    } else {
      if (i < right_end) quick_sort_1(key, order, i, right_end);
      if (!(left_end < j)) return;
      right_end = j;
    }
  }
}

template <typename K>
void sort_with_order(std::string_view rname, int32_t numbertosort, bool rankdown,
                     std::span<K> list, std::span<int32_t> order) {
  // A count of zero or less passes this test, and the loops below then do nothing.
  if (numbertosort > 0 && (static_cast<size_t>(numbertosort) > list.size() ||
                           static_cast<size_t>(numbertosort) > order.size())) {
    termination::stop(termination::routine{rname}, "E-Array shorter than NumberToSort",
                      termination::error_class::program);
  }
  // Whatever order held before is overwritten with 1..numbertosort. Sorting 30 10 20 gives 10 20
  // 30 with order 2 3 1: the smallest key came from position 2.
  for (int32_t i = 1; i <= numbertosort; ++i) order[static_cast<size_t>(i - 1)] = i;
  if (numbertosort > 1) quick_sort_1(list, order, 1, numbertosort);
  // Descending order is the ascending result reversed, so not-a-number keys then come first. With
  // an odd count the middle entry stays in place.
  if (rankdown) {
    for (int32_t k = 1; k <= numbertosort / 2; ++k) swap_at(list, order, k, numbertosort + 1 - k);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------

void qdarrposi4(int32_t acdim, int32_t sizearrays, std::span<const int32_t> argarray,
                std::span<const int32_t> dimarray, int32_t& arrposition, std::string& errmes) {
  (void)sizearrays;
  if (!dims_fit(acdim, argarray.size(), dimarray.size())) {
    arrposition = 0;
    position_error(termination::routine{"QDARRPOSI4"}, "E-ACDIM beyond the index arrays", errmes);
  }
  const auto p = column_major_position(acdim, argarray, dimarray);
  // The position is computed in 64 bits and tested before narrowing, so a large array gives an
  // error instead of a wrapped position.
  if (!p || *p > std::numeric_limits<int32_t>::max() || *p < std::numeric_limits<int32_t>::min()) {
    arrposition = 0;
    position_error(termination::routine{"QDARRPOSI4"}, "E-Array position beyond the 32-bit range", errmes);
  }
  arrposition = static_cast<int32_t>(*p);
}

// Same calculation as qdarrposi4 with 64-bit indices; the one range error left is overflow of the
// 64-bit arithmetic itself.
void qdarrposi8(int32_t acdim, int32_t sizearrays, std::span<const int64_t> argarray,
                std::span<const int64_t> dimarray, int64_t& arrposition, std::string& errmes) {
  (void)sizearrays;
  if (!dims_fit(acdim, argarray.size(), dimarray.size())) {
    arrposition = 0;
    position_error(termination::routine{"QDARRPOSI8"}, "E-ACDIM beyond the index arrays", errmes);
  }
  const auto p = column_major_position(acdim, argarray, dimarray);
  if (!p) {
    arrposition = 0;
    position_error(termination::routine{"QDARRPOSI8"}, "E-Array position beyond the 64-bit range", errmes);
  }
  arrposition = *p;
}

// Fills the strides that qdcbpbase multiplies by: dimensions 3, 4, 5 with acdim 3 give 1, 3, 12.
void qdcmultarr(int64_t acdim, std::span<const int64_t> dimarray, std::span<int64_t> multarray,
                std::string& errmes) {
  trace_scope trace("QDCMultArr");
  (void)errmes;
  const int64_t n = std::min<int64_t>(max_index_dims, static_cast<int64_t>(multarray.size()));
  // Entries beyond acdim keep the stride 1.
  for (int64_t i = 1; i <= n; ++i) multarray[static_cast<size_t>(i - 1)] = 1;
  // The extra 1 is there because the last dimension enters no stride: three strides need two
  // dimensions.
  const int64_t last = std::min<int64_t>(
      {acdim, n, static_cast<int64_t>(dimarray.size()) + 1});
  for (int64_t i = 2; i <= last; ++i)
    multarray[static_cast<size_t>(i - 1)] =
        multarray[static_cast<size_t>(i - 2)] * dimarray[static_cast<size_t>(i - 2)];
}

// Adds one dimension's share to the 0-based offset accumulated from the higher ones, so it has to
// be called from acdim down to 1, with the entry after acdim already set. With strides 1, 3, 12,
// positions 2, 3, 2 and that entry 0, the bases become 12, 18, 19, which is position 20.
void qdcbpbase(int64_t thisdim, int64_t acdim, std::span<const int64_t> aposarray,
               std::span<const int64_t> multarray, std::span<int64_t> bigposbase,
               std::string& errmes) {
  (void)errmes;
  if (thisdim > acdim || thisdim < 1) return;
  const auto t = static_cast<size_t>(thisdim);
  // bigposbase needs one entry more than thisdim, as the next dimension's base is read. When an
  // array is too short, nothing is written.
  if (t > aposarray.size() || t > multarray.size() || t + 1 > bigposbase.size()) return;
  bigposbase[t - 1] = (aposarray[t - 1] - 1) * multarray[t - 1] + bigposbase[t];
}

void qdeqar(const dims7& d, std::span<const float> arr1, std::span<float> arr2, const dims7& s,
            const dims7& n, std::string& errmes) {
  trace_scope trace("QDEQAR");
  block_copy<float>("QDEQAR", d, arr1, arr2, s, n, errmes);
}

void qdeqardbl(const dims7& d, std::span<const double> arr1, std::span<double> arr2,
               const dims7& s, const dims7& n, std::string& errmes) {
  trace_scope trace("QDEQARDBL");
  block_copy<double>("QDEQARDBL", d, arr1, arr2, s, n, errmes);
}

void qdeqr7(const dims7& d, std::span<const float> arr1, std::span<float> arr2,
            std::string& errmes) {
  trace_scope trace("QDEQR7");
  const dims7 ones{1, 1, 1, 1, 1, 1, 1};
  // Starting at 1 with the extents as counts makes the block the whole array.
  qdeqar(d, arr1, arr2, ones, d, errmes);
}

void get1vria(scalar_array array, int32_t sizearray, int32_t sizearrays, std::span<const int32_t> dimarray,
              std::span<const int32_t> argposarray, float& singlevalue, double& doublevalue,
              int32_t& intvalue, std::string& errmes) {
  trace_scope trace("GET1VRIA");
  int32_t position = 0;
  // sizearrays is passed as the dimension count too, so each declared dimension takes part in the
  // position.
  qdarrposi4(sizearrays, sizearrays, argposarray, dimarray, position, errmes);
  if (sizearrays > max_index_dims) {
    errmes = "E-SizeArrays problem";
    termination::stop(termination::routine{"GET1VRIA"}, errmes, termination::error_class::program);
  }
  std::array<int64_t, max_index_dims> dims64;
  // Dimensions not supplied count as 1.
  dims64.fill(1);
  for (int32_t i = 1; i <= sizearrays && static_cast<size_t>(i) <= dimarray.size(); ++i)
    dims64[static_cast<size_t>(i - 1)] = dimarray[static_cast<size_t>(i - 1)];
  get1vriap(array, sizearray, sizearrays, dims64, position, singlevalue, doublevalue, intvalue, errmes);
}

void get1vriap(scalar_array array, int64_t sizearray, int64_t sizearrays, std::span<const int64_t> dimarray,
               int64_t arrposition, float& singlevalue, double& doublevalue, int32_t& intvalue,
               std::string& errmes) {
  trace_scope trace("GET1VRIAP");
  (void)sizearrays;
  (void)dimarray;
  // The three outputs are cleared first, so the two that do not match the array's type come back
  // as zero.
  singlevalue = 0;
  doublevalue = 0;
  intvalue = 0;
  // The position must lie in the array as declared and as passed.
  const size_t held = std::visit([](auto a) { return a.size(); }, array);
  // The declared size and the span's own length are separate limits, and the position has to
  // respect both. Indices outside their dimensions pass if the resulting position still lies in
  // the array.
  if (arrposition < 1 || arrposition > sizearray || static_cast<uint64_t>(arrposition) > held) {
    errmes = "E-ArrPosition error";
    termination::stop(termination::routine{"GET1VRIAP"}, errmes, termination::error_class::program);
  }
  const auto at = static_cast<size_t>(arrposition - 1);
  if (const auto* a = std::get_if<std::span<const float>>(&array)) singlevalue = (*a)[at];
  else if (const auto* b = std::get_if<std::span<const double>>(&array)) doublevalue = (*b)[at];
  else intvalue = std::get<std::span<const int32_t>>(array)[at];
}

void gicfd(std::string_view name, int32_t arrdim, std::span<const std::string> array,
           int32_t stpos, int32_t number, bool& found, int32_t& pos, std::string& errmes) {
  trace_scope trace("GICFD ");
  if (stpos < 1) {
    termination::stop(termination::routine{"GICFD "}, "STPOS < 1", termination::error_class::user);
  }
  // Computed in 64 bits so that stpos + number cannot wrap. With number 0, last is stpos - 1 and
  // the search finds nothing.
  const int64_t last = static_cast<int64_t>(stpos) + number - 1;
  if (arrdim < last || static_cast<int64_t>(array.size()) < last) {
    termination::stop(termination::routine{"GICFD "}, "ARRDIM < STPOS+NUMBER-1",
                      termination::error_class::user);
  }
  // Starts from the caller's pos, so an unsuccessful search leaves it unchanged; gicfdi8 returns 0
  // in that case.
  int64_t p = pos;
  name_search(name, array, stpos, number, true, found, p, errmes);
  pos = static_cast<int32_t>(p);
}

// Differs from gicfd in more than integer width: pos is zeroed first, and a name of blanks does
// not match a blank element.
void gicfdi8(std::string_view name, int64_t arrdim, std::span<const std::string> array,
             int64_t stpos, int64_t number, bool& found, int64_t& pos, std::string& errmes) {
  trace_scope trace("GICFD ");
  found = false;
  pos = 0;
  if (stpos < 1) {
    errmes = "E-Unexpected STPOS";
    termination::stop(termination::routine{"GICFDI8"}, errmes, termination::error_class::program);
  }
  int64_t last;
  // The overflow test comes first, so the comparisons after it work on a valid last.
  if (__builtin_add_overflow(stpos, number - 1, &last) || arrdim < last ||
      static_cast<int64_t>(array.size()) < last) {
    errmes = "E-Unexpected STPOS/ARRDIM";
    termination::stop(termination::routine{"GICFDI8"}, errmes, termination::error_class::program);
  }
  name_search(name, array, stpos, number, false, found, pos, errmes);
}

void iarfd(int32_t int_, int32_t dim, std::span<const int32_t> iarray, int32_t stpos,
           int32_t number, bool& found, int32_t& pos, std::string& errmes) {
  found = false;
  pos = 0;
  const int64_t last = static_cast<int64_t>(stpos) + number - 1;
  if (dim < last || static_cast<int64_t>(iarray.size()) < last) {
    errmes = "E-END too large";
    termination::stop(termination::routine{"IARFD "}, errmes, termination::error_class::program);
  }
  // Positions below 1 hold nothing.
  for (int64_t p = std::max<int64_t>(stpos, 1); p <= last; ++p) {
    if (iarray[static_cast<size_t>(p - 1)] == int_) {
      found = true;
      pos = static_cast<int32_t>(p);
      return;
    }
  }
}

// Sorts list in place; order receives the original 1-based positions.
void qdqsort(int32_t numbertosort, bool rankdown, std::span<float> list,
             std::span<int32_t> order) {
  sort_with_order<float>("QDQSORT", numbertosort, rankdown, list, order);
}

// The keys are 64-bit but the permutation stays 32-bit, as the count is a 32-bit number.
void qdqsorti8(int32_t numbertosort, bool rankdown, std::span<int64_t> list,
               std::span<int32_t> order) {
  sort_with_order<int64_t>("QDQSORTI8", numbertosort, rankdown, list, order);
}

// Ranks without disturbing the input: the values are copied and the copy is sorted. Afterwards the
// k-th ranked value is the input value at position rankedorder2origorder(k).
void qdrank(int32_t numbertorank, bool rankdown, std::span<const float> rankingvalues,
            std::span<float> rankedvalues, std::span<int32_t> rankedorder2origorder,
            std::string& errmes) {
  trace_scope trace("QDRANK");
  // The length of the order array is not tested here; sort_with_order does that after the copy.
  if (numbertorank > 0 && (static_cast<size_t>(numbertorank) > rankingvalues.size() ||
                           static_cast<size_t>(numbertorank) > rankedvalues.size())) {
    errmes = "E-Array shorter than NumberToRank";
    termination::stop(termination::routine{"QDRANK"}, errmes, termination::error_class::program);
  }
  for (int32_t i = 0; i < numbertorank; ++i)
    rankedvalues[static_cast<size_t>(i)] = rankingvalues[static_cast<size_t>(i)];
  qdqsort(numbertorank, rankdown, rankedvalues, rankedorder2origorder);
}

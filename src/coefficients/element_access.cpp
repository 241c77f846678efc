// Element positions of coefficients and variables with arguments 7 onward folded into the
// seventh dimension, reads of single elements, and the fill of a variable from a flat array.
#include "coefficients/element_access.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <vector>

#include "coefficients/coefficient_views.h"
#include "command_file/mzbas1.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/wnmzcom1.h"
#include "coefficients/coefficient_services.h"

namespace {

using termination::error_class;

// Sizes of the argument sets of coefficient ("cs") or variable ("vc") n.
std::vector<int32_t> argument_sizes(std::string_view kind, int32_t n, std::string_view rname, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const bool cs = kind == "cs";
  // Any kind other than "cs" is looked up as a variable, so callers have to settle the kind
  // themselves. The range test comes before the tables are read with n.
  if (cs ? (n < 1 || n > tables.numcs) : (n < 1 || n > tables.numvc))
    stops::stop(stops::routine{rname}, errmes, cs ? "E-CSVCNO out of range (cs)" : "E-CSVCNO out of range (vc)",
                error_class::program);
  const int32_t nind = cs ? tables.csnind(n) : tables.vcnind(n);
  const int32_t start = cs ? tables.csstnp(n) : tables.vcstnp(n);
  std::vector<int32_t> sizes;
  for (int32_t j = 0; j < nind; ++j) {
    const int32_t set = cs ? tables.csstn(start + j) : tables.vcstn(start + j);
    // A set number outside the set table counts as size 0. The list keeps one entry per argument,
    // which callers rely on when they take its length as the argument count.
    sizes.push_back(set >= 1 && set <= tables.numst ? tables.ssz(set) : 0);
  }
  return sizes;
}

// Column-major position of the indices over the extents.
int64_t position(std::span<const int32_t> idx, std::span<const int32_t> extents) {
  // One-based result: indices (2, 3) over extents (4, 3) give 1 + 1 * 1 + 2 * 4 = 10. An empty
  // index list gives 1, the position of an item without arguments.
  int64_t pos = 1, mult = 1;
  for (size_t d = 0; d < idx.size(); ++d) {
    pos += static_cast<int64_t>(idx[d] - 1) * mult;
    mult *= d < extents.size() ? extents[d] : 1;
  }
  return pos;
}

// Pairs an argument count with the text printed when the tables show a different count.
struct fold_row {
  int32_t nind;
  std::string_view text;
};
// fold picks a row by count minus 8, so the rows must stay in ascending order without gaps.
constexpr std::array<fold_row, 5> fold_rows{{{8, "** MZCA78. Expect NIND=8 but found NIND="},
                                             {9, "** MZCA79. Expect NIND=9 but found NIND="},
                                             {10, "** MZCA710. Expect NIND=10 but found NIND="},
                                             {11, "** MZCA711. Expect NIND=11 but found NIND="},
                                             {12, "** MZCA712. Expect NIND=12 but found NIND="}}};

// Combines the indices of arguments 7 onward into one index for the seventh dimension. The number
// of indices fixes the expected argument count: two mean 8 arguments, six mean 12. It must be
// called with two to six, or the message lookup leaves the table.
int32_t fold(std::string_view csvctp, int32_t csvcno, std::span<const int32_t> idx) {
  const auto n = static_cast<int32_t>(idx.size()) + 6;
  // The mzca functions have no message parameter, so the text of a stop goes into this local
  // string.
  std::string errmes;
  const std::vector<int32_t> sizes = argument_sizes(csvctp, csvcno, "MZCA7", errmes);
  // A different count is only reported; the calculation goes on with the extents that exist.
  if (static_cast<int32_t>(sizes.size()) != n)
    qd_output::qd_to_out('t', 0, fold_rows[static_cast<size_t>(n - 8)].text, std::to_string(sizes.size()),
                         ". Please tell QUORLAN developers. **");
  // Extents start at 1, so arguments that the tables lack have a usable value. The offset 6 skips
  // the first six arguments: k = 0 is argument 7.
  std::vector<int32_t> extents(idx.size(), 1);
  for (size_t k = 0; k < idx.size(); ++k)
    if (k + 6 < sizes.size()) extents[k] = sizes[k + 6];
  int32_t p = 0;
  qdarrposi4(static_cast<int32_t>(idx.size()), 15, idx, extents, p, errmes);
  return p;
}

}  // namespace

// This function and its siblings up to mzca712 list the indices in argument order from argument 7,
// the order in which fold pairs them with the set sizes.
int32_t mzca78(std::string_view k, int32_t n, int32_t i7, int32_t i8) {
  const std::array<int32_t, 2> i{i7, i8};
  return fold(k, n, i);
}
int32_t mzca79(std::string_view k, int32_t n, int32_t i7, int32_t i8, int32_t i9) {
  const std::array<int32_t, 3> i{i7, i8, i9};
  return fold(k, n, i);
}
int32_t mzca710(std::string_view k, int32_t n, int32_t i7, int32_t i8, int32_t i9, int32_t i10) {
  const std::array<int32_t, 4> i{i7, i8, i9, i10};
  return fold(k, n, i);
}
int32_t mzca711(std::string_view k, int32_t n, int32_t i7, int32_t i8, int32_t i9, int32_t i10, int32_t i11) {
  const std::array<int32_t, 5> i{i7, i8, i9, i10, i11};
  return fold(k, n, i);
}
int32_t mzca712(std::string_view k, int32_t n, int32_t i7, int32_t i8, int32_t i9, int32_t i10, int32_t i11,
                int32_t i12) {
  const std::array<int32_t, 6> i{i7, i8, i9, i10, i11, i12};
  return fold(k, n, i);
}

// Reads one element in three steps: the item's type and the precision flags choose the storage,
// the argument positions are turned into one 1-based position, and the value is taken from the
// view of the chosen kind. A coefficient whose type is neither 'r' nor 'i' leaves kind at its
// default.
element_value mzget1vri(int32_t csvcno, std::string_view csvctp, std::span<const int32_t> argarray,
                        std::string& errmes) {
  static constexpr std::string_view rname = "MZGET1VRI";
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  const auto& mzbas1_vars = mzbas1::mzbas1_vars;
  // The kind of the value: the storage it is read from.
  element_value kind;
  coefficient_views v;
  if (csvctp == "cs") {
    if (coefficient_services.mzctp == nullptr)
      stops::stop(stops::routine{rname}, errmes, "E-Coefficient storage not available", error_class::program);
    if (csvcno < 1 || csvcno > tables.numcs)
      stops::stop(stops::routine{rname}, errmes, "E-CSVCNO out of range (cs)", error_class::program);
    coefficient_services.mzctp(csvcno, v, errmes);
    // The zeros serve only to select float, double or integer; the visit at the end replaces them
    // with the stored value.
    if (tables.cstp(csvcno) == 'r')
      kind = mzbas1_vars.usedoublec ? element_value(0.0) : element_value(0.0f);
    else if (tables.cstp(csvcno) == 'i')
      kind = int32_t{0};
  } else if (csvctp == "vc") {
    if (coefficient_services.mzvtp == nullptr)
      stops::stop(stops::routine{rname}, errmes, "E-Variable storage not available", error_class::program);
    coefficient_services.mzvtp(csvcno, v, errmes);
    kind = mzbas1_vars.usedoublev ? element_value(0.0) : element_value(0.0f);
  } else {
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected CSVCTP: " + std::string(csvctp), error_class::program);
  }
  const std::vector<int32_t> sizes = argument_sizes(csvctp, csvcno, rname, errmes);
  const auto n = static_cast<int32_t>(sizes.size());
  int32_t rank = 0;
  mzptrdim(csvctp, csvcno, rank, errmes);
  const auto nargs = static_cast<size_t>(std::max(n, 1));
  // The bound works out as n, so an item without arguments accepts an empty argarray. Extra
  // entries are ignored.
  if (argarray.size() < std::min<size_t>(nargs, static_cast<size_t>(n)))
    stops::stop(stops::routine{rname}, errmes, "E-Too few element positions", error_class::program);
  int64_t pos = 1;
  // The folded path needs all four conditions: outside the interpreter, view rank 7, more than 7
  // arguments and a store limited to rank 7. A string coefficient has rank 1 and takes the direct
  // path with however many arguments.
  if (mzbas1_vars.isvantre || rank != 7 || n <= 7 || tables.maxdimptrtgprog != 7) {
    // On this path a rank above 11 means that many arguments held unfolded. Inside the interpreter
    // the rank is 1, so 12 arguments pass.
    if (rank > 11)
      stops::stop(stops::routine{rname}, errmes, "E-Not yet implemented for NIND>11", error_class::program);
    // Every rank up to 11 reads the column-major position over all argument sets.
    pos = position(argarray.first(static_cast<size_t>(n)), sizes);
  } else {
    // The first six positions stay as they are and slot 6 takes the folded index of the rest. The
    // case labels match the argument counts that fold expects.
    std::array<int32_t, 7> idx{};
    std::copy_n(argarray.begin(), 6, idx.begin());
    const auto a = argarray;
    switch (n) {
      case 8: idx[6] = mzca78(csvctp, csvcno, a[6], a[7]); break;
      case 9: idx[6] = mzca79(csvctp, csvcno, a[6], a[7], a[8]); break;
      case 10: idx[6] = mzca710(csvctp, csvcno, a[6], a[7], a[8], a[9]); break;
      case 11: idx[6] = mzca711(csvctp, csvcno, a[6], a[7], a[8], a[9], a[10]); break;
      case 12: idx[6] = mzca712(csvctp, csvcno, a[6], a[7], a[8], a[9], a[10], a[11]); break;
      default:
        stops::stop(stops::routine{rname}, errmes, "E-Not implemented (compress case) for NIND>12",
                    error_class::program);
    }
    std::array<int32_t, 7> extents{};
    std::copy_n(sizes.begin(), 6, extents.begin());
    extents[6] = 1;
    // The seventh extent is the product of the remaining sizes: sets of 3 and 5 elements for
    // arguments 7 and 8 make it 15.
    for (int32_t j = 6; j < n; ++j) extents[6] *= sizes[static_cast<size_t>(j)];
    pos = position(idx, extents);
  }
  // Last guard before the read, turning the 1-based position into a span index. An empty view,
  // such as one of the other precision, stops here too because no position fits it.
  const auto at = [&](auto span) {
    if (pos < 1 || pos > static_cast<int64_t>(span.size()))
      stops::stop(stops::routine{rname}, errmes, "E-Element position outside the values", error_class::program);
    return span[static_cast<size_t>(pos - 1)];
  };
  // The alternative held in kind decides at run time which view is read, and the result has that
  // same type.
  return std::visit(
      [&](auto of_kind) -> element_value {
        using T = decltype(of_kind);
        if constexpr (std::is_same_v<T, float>) return at(v.cvrp);
        else if constexpr (std::is_same_v<T, double>) return at(v.cvdp);
        else if constexpr (std::is_same_v<T, int32_t>) return at(v.cvip);
        else return of_kind;
      },
      kind);
}

// Fills a whole variable from a run of values that starts at a 1-based position. Both sides are in
// storage order, so no index mapping is needed. The tests on caller, kind, precision and argument
// count all come before the copy, so a stop leaves the variable unchanged.
void mz1datcv(std::string_view caller, std::string_view csvctp, int32_t csvcno, std::span<const float> inrealarray,
              int32_t inrealarraystartpos, std::string& errmes) {
  static constexpr std::string_view rname = "MZ1DATCV";
  qd_callinfo::trace_scope trace(rname);
  if (caller != "mz")
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected CALLER: " + std::string(caller), error_class::program);
  if (csvctp == "cs")
    stops::stop(stops::routine{rname}, errmes, "E-Do not expect Coeff here", error_class::program);
  if (csvctp != "vc")
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected CSVCTP:" + std::string(csvctp), error_class::program);
  if (coefficient_services.mzvtp == nullptr)
    stops::stop(stops::routine{rname}, errmes, "E-Variable storage not available", error_class::program);
  coefficient_views v;
  coefficient_services.mzvtp(csvcno, v, errmes);
  // Only the single-precision view is written below, so variables held in double precision have to
  // stop here.
  if (mzbas1::mzbas1_vars.usedoublev)
    stops::stop(stops::routine{rname}, errmes, "E-Expect UseDoubleV to be false here", error_class::program);
  const std::vector<int32_t> sizes = argument_sizes("vc", csvcno, rname, errmes);
  if (sizes.size() > 7)
    stops::stop(stops::routine{rname}, errmes, "E-Not implemented NIND>7 here", error_class::program);
  // A variable without arguments has size 1; one empty set brings the product to 0.
  int64_t size = 1;
  for (const int32_t s : sizes) size *= s;
  // Twelve values from start 5 need 12 + 5 - 1 = 16 entries. The test also runs for size 0, so a
  // start below 1 stops even when there is nothing to copy.
  if (inrealarraystartpos < 1 || static_cast<int64_t>(inrealarray.size()) < size + inrealarraystartpos - 1)
    stops::stop(stops::routine{rname}, errmes, "E-Not enough values in InRealArray", error_class::program);
  if (size < 1) return;
  // Without this test the copy could run past the end of the view.
  if (static_cast<int64_t>(v.cvrp.size()) < size)
    stops::stop(stops::routine{rname}, errmes, "E-Variable storage too small", error_class::program);
  std::copy_n(inrealarray.begin() + (inrealarraystartpos - 1), size, v.cvrp.begin());
}

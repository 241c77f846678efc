// The set-expression tables and stacks: allocators and growers (one grow step for every column),
// the four headers read and written with their totals checked, and operator code conversions.
#include "model_tables/set_expression_tables.h"

#include <algorithm>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/stops.h"
#include "core/termination.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"
#include "model_tables/table_file_reads.h"

namespace mzbas1 {

namespace {

// Keeps set expressions as counts per set plus joined arrays that hold the entries of all sets end
// to end, so the counts of the earlier sets tell where a set's entries start. The count tables are
// allocated first; the joined arrays are then sized from the sums of the counts when a file is
// read, and the same sums limit what is written. All tables live in the shared record mzbas1_vars,
// where one capacity field describes each group of columns that grows together. The operator
// conversions at the end use none of these tables.
void zero(model_tables::column<int32_t>& c) { std::fill(c.data().begin(), c.data().end(), 0); }

// Sum of the first n entries in 64 bits; a negative entry or a total beyond 32 bits means
// the file does not fit the tables.
int32_t total(std::string_view what, const model_tables::column<int32_t>& c, int32_t n, std::string& errmes) {
  // The sum is kept in 64 bits so that it can be checked before it is narrowed: two counts of
  // 2,000,000,000 give 4,000,000,000, which the last check_count compares with INT32_MAX before
  // the cast. With n = 0 the loop is skipped and the total is 0.
  int64_t t = 0;
  for (int32_t i = 1; i <= n; ++i) {
    table_file_reads::check_count("MZRDSETEXPINFO", what, c(i), INT32_MAX, errmes);
    t += c(i);
  }
  table_file_reads::check_count("MZRDSETEXPINFO", std::string("the total of ") + std::string(what), t, INT32_MAX,
                                errmes);
  return static_cast<int32_t>(t);
}

// The growers' common step: every column of the table grows to newsize keeping its
// entries (new rows take the column's fill: 0 or blanks).
template <class... C>
void grow_table(std::string_view rname, std::string_view not_allocated_text, bool must_increase, int32_t newsize,
                int32_t& capacity, std::string& errmes, C&... cols) {
  // The fold covers every column of the call, so a single unallocated one stops the grower before
  // any column changes.
  if (!(cols.allocated() && ...))
    stops::stop(stops::routine{rname}, errmes, not_allocated_text, termination::error_class::program);
  // An equal size stops too: going from 100 to 100 is refused for callers that pass true, while
  // callers that pass false go on to the grow step.
  if (must_increase && newsize <= capacity)
    stops::stop(stops::routine{rname}, errmes, "E-Expect to be increasing size", termination::error_class::program);
  model_tables::grow(rname, "d", std::max(newsize, 0), std::max(newsize, 0), capacity, errmes, cols...);
  capacity = newsize;
}

// Operator characters by code -1 .. -7.
constexpr std::string_view op_chars = "()ui+-\\";

}  // namespace

void mzantermssetexp(int32_t dimarray, std::string& errmes) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  model_tables::alloc_once("MZANTermsSetExp", errmes, dimarray, mzbas1_vars.ntermssetexp);
  mzbas1_vars.dimntermssetexp = dimarray;
  // A count of 0 means that the set has no expression and takes no room in setexparray, so only
  // sets with an expression need their entry filled in later.
  zero(mzbas1_vars.ntermssetexp);
}

void mzanumsetsingleton(int32_t dimarray, std::string& errmes) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  model_tables::alloc_once("MZANumSetSingleton", errmes, dimarray, mzbas1_vars.numsetsingleton);
  mzbas1_vars.dimnumsetsingleton = dimarray;
  zero(mzbas1_vars.numsetsingleton);
}

// Unlike the count allocators, this one does no zeroing of its own; the counts in ntermssetexp
// decide which entries are in use.
void mzasetexparray(int32_t dimarray, std::string& errmes) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  model_tables::alloc_once("MZASetExpArray", errmes, dimarray, mzbas1_vars.setexparray);
  mzbas1_vars.dimsetexparray = dimarray;
}

void mzasetsingletonarray(int32_t dimarray, std::string& errmes) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  model_tables::alloc_once("MZASetSingletonArray", errmes, dimarray, mzbas1_vars.setsingletonarray);
  mzbas1_vars.dimsetsingletonarray = dimarray;
}

// Columns that share a capacity are allocated in one call, because a stack level is spread over
// all of them at the same index. The growers below enlarge the same groups, and each needs a
// newsize above the capacity set here, so at least 101 for the set stack when it starts at 100.
void mzasetexpstack(bool uselowvalues, std::string& errmes) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  mzbas1_vars.dimsetexpstack = uselowvalues ? 2 : 100;
  mzbas1_vars.dimsetexpopstack = uselowvalues ? 2 : 100;
  mzbas1_vars.dimsetexpeltstack = uselowvalues ? 2 : 20000;
  constexpr std::string_view rname = "MZASetExpStack";
  model_tables::alloc_once(rname, errmes, mzbas1_vars.dimsetexpstack, mzbas1_vars.setexpstartstack,
                           mzbas1_vars.setexpsizestack, mzbas1_vars.setexpstposstack, mzbas1_vars.setexpendposstack);
  model_tables::alloc_once(rname, errmes, mzbas1_vars.dimsetexpopstack, mzbas1_vars.setexpopstack,
                           mzbas1_vars.setexpoppostack);
  model_tables::alloc_once(rname, errmes, mzbas1_vars.dimsetexpeltstack, mzbas1_vars.setexpeltstack,
                           mzbas1_vars.setexplongeltstack);
}

void mzrdsetexpinfo(int32_t numst, int32_t readunit, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZRDSETEXPINFO");
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  const int32_t n = std::max(numst, 0);
  // Both count columns receive n entries below, so the shorter of the two must be able to hold
  // them.
  table_file_reads::check_count("MZRDSETEXPINFO", "the number of sets with expressions", n,
                                std::min(mzbas1_vars.ntermssetexp.size(), mzbas1_vars.numsetsingleton.size()), errmes);
  // NTSE alone decides: without it the other three headers are not looked at. The joined arrays
  // still get one entry each, so that the growers find them allocated.
  if (!har_files::file_has_header(readunit, "NTSE")) {
    for (int32_t i = 1; i <= n; ++i) mzbas1_vars.ntermssetexp(i) = mzbas1_vars.numsetsingleton(i) = 0;
    mzasetexparray(1, errmes);
    mzasetsingletonarray(1, errmes);
    return;
  }
  table_file_reads::read_rows("MZRDSETEXPINFO", readunit, "NTSE", mzbas1_vars.ntermssetexp, n, errmes);
  // Counts of 3, 0 and 2 give t = 5, so five terms are read and set 3 owns entries 4 and 5. The
  // array can be sized only once its counts are known, hence NTSE before SXPA and NSSG before
  // SSGA.
  const int32_t t = total("the terms of a set expression", mzbas1_vars.ntermssetexp, n, errmes);
  mzasetexparray(std::max(t, 1), errmes);
  table_file_reads::read_rows("MZRDSETEXPINFO", readunit, "SXPA", mzbas1_vars.setexparray, t, errmes);
  table_file_reads::read_rows("MZRDSETEXPINFO", readunit, "NSSG", mzbas1_vars.numsetsingleton, n, errmes);
  const int32_t g = total("the singletons of a set expression", mzbas1_vars.numsetsingleton, n, errmes);
  mzasetsingletonarray(std::max(g, 1), errmes);
  table_file_reads::read_rows("MZRDSETEXPINFO", readunit, "SSGA", mzbas1_vars.setsingletonarray, g, errmes);
}

void mzwrsetexpinfo(int32_t numst, int32_t outunit, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZWRSETEXPINFO");
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  const int32_t n = std::max(numst, 0);
  // Both totals are taken before the first header is written, so a bad count stops the routine
  // with nothing written by it. They also leave out spare capacity: with 500 entries allocated and
  // t = 120, only 120 terms go to the file.
  const int32_t t = total("the terms of a set expression", mzbas1_vars.ntermssetexp, n, errmes);
  const int32_t g = total("the singletons of a set expression", mzbas1_vars.numsetsingleton, n, errmes);
  const auto ints = [&](std::string_view header, const model_tables::column<int32_t>& c, int32_t rows,
                        std::string_view lname) {
    std::vector<int32_t> v(c.data().begin(), c.data().begin() + rows);
    // With no rows the vector still gets one 0, to match the first dimension of 1 passed to putim,
    // while the row count passed stays 0.
    v.resize(static_cast<size_t>(std::max(rows, 1)), 0);
    putim(outunit, header, v, std::max(rows, 1), 1, rows, 1, lname, errmes);
  };
  ints("NTSE", mzbas1_vars.ntermssetexp, n, "NTermsSetExp");
  ints("SXPA", mzbas1_vars.setexparray, t, "SetExpArray");
  ints("NSSG", mzbas1_vars.numsetsingleton, n, "NumSetSingleton");
  std::vector<std::string> names(mzbas1_vars.setsingletonarray.data().begin(),
                                 mzbas1_vars.setsingletonarray.data().begin() + g);
  // The same padding for names: one blank name of 12 characters fills the buffer while g = 0 is
  // passed as the row count.
  if (names.empty()) names.emplace_back(12, ' ');
  putcv(outunit, "SSGA", names, static_cast<int32_t>(names.size()), 1, g, 12, "SetSingletonArray", errmes);
}

// Gives both count tables the same size, which suits mzrdsetexpinfo, as it needs numst entries in
// each.
void mzantermnsing(int32_t dimarray, std::string& errmes) {
  mzantermssetexp(dimarray, errmes);
  mzanumsetsingleton(dimarray, errmes);
}

void mzrantermssetexp(int32_t newsize, std::string& errmes) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  grow_table("MZRANTermsSetExp", "E-Expect NTermsSetExp to be allocated", true, newsize, mzbas1_vars.dimntermssetexp,
             errmes, mzbas1_vars.ntermssetexp);
}

void mzranumsetsingleton(int32_t newsize, std::string& errmes) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  grow_table("MZRANumSetSingleton", "E-Expect NumSetSingleton to be allocated", false, newsize,
             mzbas1_vars.dimnumsetsingleton, errmes, mzbas1_vars.numsetsingleton);
}

// The first grower insists on an increase, so a newsize not above dimntermssetexp stops before
// numsetsingleton is touched.
void mzrantermnsing(int32_t newsize, std::string& errmes) {
  mzrantermssetexp(newsize, errmes);
  mzranumsetsingleton(newsize, errmes);
}

void mzrasetexparray(int32_t newsize, std::string& errmes) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  grow_table("MZRASetExpArray", "E-Expect SetExpArray to be allocated", true, newsize, mzbas1_vars.dimsetexparray,
             errmes, mzbas1_vars.setexparray);
}

void mzrasetsingletonarray(int32_t newsize, std::string& errmes) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  grow_table("MZRASetSingletonArray", "E-Expect SetSingletonArray to be allocated", false, newsize,
             mzbas1_vars.dimsetsingletonarray, errmes, mzbas1_vars.setsingletonarray);
}

// All four columns go through one grow_table call because dimsetexpstack is their common capacity;
// growing one alone would leave that field wrong for the others.
void mzrasetexpstack(int32_t newsize, std::string& errmes) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  grow_table("MZRASetExpStack", "E-Expect already allocated", true, newsize, mzbas1_vars.dimsetexpstack, errmes,
             mzbas1_vars.setexpstartstack, mzbas1_vars.setexpsizestack, mzbas1_vars.setexpstposstack,
             mzbas1_vars.setexpendposstack);
}

void mzrasetexpopstack(int32_t newsize, std::string& errmes) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  grow_table("MZRASetExpOpStack", "E-Expect already allocated", true, newsize, mzbas1_vars.dimsetexpopstack, errmes,
             mzbas1_vars.setexpopstack, mzbas1_vars.setexpoppostack);
}

void mzrasetexpeltstack(int32_t newsize, std::string& errmes) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  grow_table("MZRASetExpEltStack", "E-Expect already allocated", true, newsize, mzbas1_vars.dimsetexpeltstack, errmes,
             mzbas1_vars.setexpeltstack, mzbas1_vars.setexplongeltstack);
}

char mzsetopaschar(int32_t thisint) {
  // The bounds keep the index below within 0 to 6, the seven characters of op_chars.
  if (thisint > -1 || thisint < -static_cast<int32_t>(op_chars.size())) {
    std::string errmes;
    stops::stop(stops::routine{"MZSetOpAsChar"}, errmes, "E-Unexpected ThisOpInt", termination::error_class::program);
  }
  // Code -1 maps to index 0, so -3 gives index 2, 'u', and -7 gives index 6, the backslash.
  return op_chars[static_cast<size_t>(-thisint - 1)];
}

// The inverse of mzsetopaschar, using the same string: '+' is found at index 4 and becomes -5.
// Adding a character at the end of op_chars extends both conversions, but reordering it would
// change the meaning of stored terms.
int32_t mzsetopasint(char thisop) {
  const size_t k = op_chars.find(thisop);
  if (k == std::string_view::npos) {
    std::string errmes;
    // The text before the operator is 20 characters long, so a width of 21 just holds the
    // offending character.
    stops::stop(stops::routine{"MZSetOpAsInt"}, errmes,
                fixed_field::fit(std::string("E-Unexpected ThisOp:") + thisop, 21), termination::error_class::program);
  }
  return -static_cast<int32_t>(k) - 1;
}

bool mzintissetop(int32_t thisint, char& intasopchar) {
  // Blanked first, so that a false return never leaves the caller with an earlier character.
  intasopchar = ' ';
  // Set numbers (1 and up), 0 and singleton terms (-20 and below) are turned away here. A reserved
  // code such as -12 passes this test but then stops in mzsetopaschar, so true comes back only for
  // -1 to -7.
  if (thisint > -1 || thisint < -19) return false;
  intasopchar = mzsetopaschar(thisint);
  return true;
}

}  // namespace mzbas1

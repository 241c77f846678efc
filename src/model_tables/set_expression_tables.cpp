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

void zero(model_tables::column<int32_t>& c) { std::fill(c.data().begin(), c.data().end(), 0); }

// Sum of the first n entries in 64 bits; a negative entry or a total beyond 32 bits means
// the file does not fit the tables.
int32_t total(std::string_view what, const model_tables::column<int32_t>& c, int32_t n, std::string& errmes) {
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
  if (!(cols.allocated() && ...))
    stops::stop(stops::routine{rname}, errmes, not_allocated_text, termination::error_class::program);
  if (must_increase && newsize <= capacity)
    stops::stop(stops::routine{rname}, errmes, "E-Expect to be increasing size", termination::error_class::program);
  model_tables::grow(rname, "d", std::max(newsize, 0), std::max(newsize, 0), capacity, errmes, cols...);
  capacity = newsize;
}

// Operator characters by code -1 .. -7.
constexpr std::string_view op_chars = "()ui+-\\";

}  // namespace

void mzantermssetexp(int32_t dimarray, std::string& errmes) {
  auto& s = mzbas1::mzbas1_vars;
  model_tables::alloc_once("MZANTermsSetExp", errmes, dimarray, s.ntermssetexp);
  s.dimntermssetexp = dimarray;
  zero(s.ntermssetexp);
}

void mzanumsetsingleton(int32_t dimarray, std::string& errmes) {
  auto& s = mzbas1::mzbas1_vars;
  model_tables::alloc_once("MZANumSetSingleton", errmes, dimarray, s.numsetsingleton);
  s.dimnumsetsingleton = dimarray;
  zero(s.numsetsingleton);
}

void mzasetexparray(int32_t dimarray, std::string& errmes) {
  auto& s = mzbas1::mzbas1_vars;
  model_tables::alloc_once("MZASetExpArray", errmes, dimarray, s.setexparray);
  s.dimsetexparray = dimarray;
}

void mzasetsingletonarray(int32_t dimarray, std::string& errmes) {
  auto& s = mzbas1::mzbas1_vars;
  model_tables::alloc_once("MZASetSingletonArray", errmes, dimarray, s.setsingletonarray);
  s.dimsetsingletonarray = dimarray;
}

void mzasetexpstack(bool uselowvalues, std::string& errmes) {
  auto& s = mzbas1::mzbas1_vars;
  s.dimsetexpstack = uselowvalues ? 2 : 100;
  s.dimsetexpopstack = uselowvalues ? 2 : 100;
  s.dimsetexpeltstack = uselowvalues ? 2 : 20000;
  constexpr std::string_view rname = "MZASetExpStack";
  model_tables::alloc_once(rname, errmes, s.dimsetexpstack, s.setexpstartstack, s.setexpsizestack,
                           s.setexpstposstack, s.setexpendposstack);
  model_tables::alloc_once(rname, errmes, s.dimsetexpopstack, s.setexpopstack, s.setexpoppostack);
  model_tables::alloc_once(rname, errmes, s.dimsetexpeltstack, s.setexpeltstack, s.setexplongeltstack);
}

void mzrdsetexpinfo(int32_t numst, int32_t readunit, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZRDSETEXPINFO");
  auto& s = mzbas1::mzbas1_vars;
  const int32_t n = std::max(numst, 0);
  table_file_reads::check_count("MZRDSETEXPINFO", "the number of sets with expressions", n,
                                std::min(s.ntermssetexp.size(), s.numsetsingleton.size()), errmes);
  if (!har_files::file_has_header(readunit, "NTSE")) {
    for (int32_t i = 1; i <= n; ++i) s.ntermssetexp(i) = s.numsetsingleton(i) = 0;
    mzasetexparray(1, errmes);
    mzasetsingletonarray(1, errmes);
    return;
  }
  table_file_reads::read_rows("MZRDSETEXPINFO", readunit, "NTSE", s.ntermssetexp, n, errmes);
  const int32_t t = total("the terms of a set expression", s.ntermssetexp, n, errmes);
  mzasetexparray(std::max(t, 1), errmes);
  table_file_reads::read_rows("MZRDSETEXPINFO", readunit, "SXPA", s.setexparray, t, errmes);
  table_file_reads::read_rows("MZRDSETEXPINFO", readunit, "NSSG", s.numsetsingleton, n, errmes);
  const int32_t g = total("the singletons of a set expression", s.numsetsingleton, n, errmes);
  mzasetsingletonarray(std::max(g, 1), errmes);
  table_file_reads::read_rows("MZRDSETEXPINFO", readunit, "SSGA", s.setsingletonarray, g, errmes);
}

void mzwrsetexpinfo(int32_t numst, int32_t outunit, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZWRSETEXPINFO");
  auto& s = mzbas1::mzbas1_vars;
  const int32_t n = std::max(numst, 0);
  const int32_t t = total("the terms of a set expression", s.ntermssetexp, n, errmes);
  const int32_t g = total("the singletons of a set expression", s.numsetsingleton, n, errmes);
  const auto ints = [&](std::string_view header, const model_tables::column<int32_t>& c, int32_t rows,
                        std::string_view lname) {
    std::vector<int32_t> v(c.data().begin(), c.data().begin() + rows);
    v.resize(static_cast<size_t>(std::max(rows, 1)), 0);
    putim(outunit, header, v, std::max(rows, 1), 1, rows, 1, lname, errmes);
  };
  ints("NTSE", s.ntermssetexp, n, "NTermsSetExp");
  ints("SXPA", s.setexparray, t, "SetExpArray");
  ints("NSSG", s.numsetsingleton, n, "NumSetSingleton");
  std::vector<std::string> names(s.setsingletonarray.data().begin(), s.setsingletonarray.data().begin() + g);
  if (names.empty()) names.emplace_back(12, ' ');
  putcv(outunit, "SSGA", names, static_cast<int32_t>(names.size()), 1, g, 12, "SetSingletonArray", errmes);
}

void mzantermnsing(int32_t dimarray, std::string& errmes) {
  mzantermssetexp(dimarray, errmes);
  mzanumsetsingleton(dimarray, errmes);
}

void mzrantermssetexp(int32_t newsize, std::string& errmes) {
  auto& s = mzbas1::mzbas1_vars;
  grow_table("MZRANTermsSetExp", "E-Expect NTermsSetExp to be allocated", true, newsize, s.dimntermssetexp, errmes,
             s.ntermssetexp);
}

void mzranumsetsingleton(int32_t newsize, std::string& errmes) {
  auto& s = mzbas1::mzbas1_vars;
  grow_table("MZRANumSetSingleton", "E-Expect NumSetSingleton to be allocated", false, newsize,
             s.dimnumsetsingleton, errmes, s.numsetsingleton);
}

void mzrantermnsing(int32_t newsize, std::string& errmes) {
  mzrantermssetexp(newsize, errmes);
  mzranumsetsingleton(newsize, errmes);
}

void mzrasetexparray(int32_t newsize, std::string& errmes) {
  auto& s = mzbas1::mzbas1_vars;
  grow_table("MZRASetExpArray", "E-Expect SetExpArray to be allocated", true, newsize, s.dimsetexparray, errmes,
             s.setexparray);
}

void mzrasetsingletonarray(int32_t newsize, std::string& errmes) {
  auto& s = mzbas1::mzbas1_vars;
  grow_table("MZRASetSingletonArray", "E-Expect SetSingletonArray to be allocated", false, newsize,
             s.dimsetsingletonarray, errmes, s.setsingletonarray);
}

void mzrasetexpstack(int32_t newsize, std::string& errmes) {
  auto& s = mzbas1::mzbas1_vars;
  grow_table("MZRASetExpStack", "E-Expect already allocated", true, newsize, s.dimsetexpstack, errmes,
             s.setexpstartstack, s.setexpsizestack, s.setexpstposstack, s.setexpendposstack);
}

void mzrasetexpopstack(int32_t newsize, std::string& errmes) {
  auto& s = mzbas1::mzbas1_vars;
  grow_table("MZRASetExpOpStack", "E-Expect already allocated", true, newsize, s.dimsetexpopstack, errmes,
             s.setexpopstack, s.setexpoppostack);
}

void mzrasetexpeltstack(int32_t newsize, std::string& errmes) {
  auto& s = mzbas1::mzbas1_vars;
  grow_table("MZRASetExpEltStack", "E-Expect already allocated", true, newsize, s.dimsetexpeltstack, errmes,
             s.setexpeltstack, s.setexplongeltstack);
}

char mzsetopaschar(int32_t thisint) {
  if (thisint > -1 || thisint < -static_cast<int32_t>(op_chars.size())) {
    std::string errmes;
    stops::stop(stops::routine{"MZSetOpAsChar"}, errmes, "E-Unexpected ThisOpInt", termination::error_class::program);
  }
  return op_chars[static_cast<size_t>(-thisint - 1)];
}

int32_t mzsetopasint(char thisop) {
  const size_t k = op_chars.find(thisop);
  if (k == std::string_view::npos) {
    std::string errmes;
    stops::stop(stops::routine{"MZSetOpAsInt"}, errmes,
                fixed_field::fit(std::string("E-Unexpected ThisOp:") + thisop, 21), termination::error_class::program);
  }
  return -static_cast<int32_t>(k) - 1;
}

bool mzintissetop(int32_t thisint, char& intasopchar) {
  intasopchar = ' ';
  if (thisint > -1 || thisint < -19) return false;
  intasopchar = mzsetopaschar(thisint);
  return true;
}

}  // namespace mzbas1

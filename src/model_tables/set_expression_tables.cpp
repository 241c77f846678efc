#include "model_tables/set_expression_tables.h"

#include <algorithm>

#include "core/qd_callinfo.h"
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

}  // namespace mzbas1

/*
 * Reaches coefficient values through the mzctp hook, either as a whole integer span or as one
 * element chosen by its argument positions, and works out the pointer dimension of a coefficient
 * or variable. Both value accessors test the hook before they call it, so it has to be registered
 * first. Counts, types and dimensions come from wnmzcom1::tables.
 */
#include "statements/coefficient_views.h"

#include <array>

#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "model_tables/wnmzcom1.h"
#include "statements/statement_stops.h"

namespace statements_hooks {
void (*mzctp)(int32_t csno, coefficient_views& views, std::string& errmes) = nullptr;

namespace {
// Gives the state registry a function that puts the hook back to null, the state in which both
// accessors stop instead of calling through it.
const state_registry::registrar reg{state_registry::rank::statements, "statements_hooks_mzctp",
                                    [] { mzctp = nullptr; }};
}  // namespace
}  // namespace statements_hooks

namespace coefficient_values {

std::span<int32_t> integers(int32_t csno, std::string_view rname, std::string& errmes) {
  using termination::error_class;
  if (statements_hooks::mzctp == nullptr)
    statement_stops::stop(rname, errmes, "E-Coefficient values not available in this program", error_class::program);
  coefficient_views v;
  statements_hooks::mzctp(csno, v, errmes);
  if (v.cvip.empty())
    statement_stops::stop(rname, errmes, "E-Coefficient " + std::to_string(csno) + " has no integer values",
                          error_class::program);
  return v.cvip;
}

}  // namespace coefficient_values

void mzget1vri(int32_t csvcno, std::string_view csvctp, std::span<const int32_t> argarray, bool& isreal,
               bool& isdouble, float& realvalue, double& doublevalue, int32_t& intvalue, std::string& errmes) {
  static constexpr std::string_view rname = "MZGET1VRI";
  using termination::error_class;
  const auto& t = wnmzcom1::tables;
  if (csvctp != "cs") statement_stops::stop(rname, errmes, "E-Unexpected CSVCTP: " + std::string(csvctp), error_class::program);
  if (csvcno < 1 || csvcno > t.numcs) statement_stops::stop(rname, errmes, "E-CSVCNO out of range (cs)", error_class::program);
  if (statements_hooks::mzctp == nullptr)
    statement_stops::stop(rname, errmes, "E-Coefficient values not available in this program", error_class::program);
  const int32_t nind = t.csnind(csvcno);
  // args has room for 7 positions, so a larger count has to stop before the loop writes into it.
  if (nind > 7) statement_stops::stop(rname, errmes, "E-More than 7 arguments", error_class::program);
  std::array<int32_t, 7> args{};
  for (int32_t j = 1; j <= nind; ++j) {
    // argarray is indexed directly, so the caller must supply at least nind positions, each
    // counted from 1.
    const int32_t p = argarray[static_cast<size_t>(j - 1)];
    if (p < 1 || p > t.csdim(j, csvcno))
      statement_stops::stop(rname, errmes, "E-Position " + std::to_string(p) + " outside argument " + std::to_string(j),
                            error_class::program);
    args[static_cast<size_t>(j - 1)] = p;
  }
  int64_t pos = 1;
  wnmzcom1::csarrpos(csvcno, args, pos, errmes);
  coefficient_views v;
  statements_hooks::mzctp(csvcno, v, errmes);
  // Generic over the element type, so one bounds check serves the integer, double and single
  // views. pos counts from 1: pos 1 reads span[0], and an empty view fails for every pos.
  const auto at = [&](auto span) {
    if (pos < 1 || pos > static_cast<int64_t>(span.size()))
      statement_stops::stop(rname, errmes, "E-Position outside the coefficient's storage", error_class::program);
    return span[static_cast<size_t>(pos - 1)];
  };
  // Both flags false tells the caller that the result is in intvalue; just one of the three value
  // outputs is written.
  isreal = isdouble = false;
  if (t.cstp(csvcno) == 'i') {
    intvalue = at(v.cvip);
  } else if (mzbas1::mzbas1_vars.usedoublec) {
    isdouble = true;
    doublevalue = at(v.cvdp);
  } else {
    isreal = true;
    realvalue = at(v.cvrp);
  }
}

void mzptrdim(std::string_view csvctp, int32_t csvcno, int32_t& pointerdim, std::string& errmes) {
  static constexpr std::string_view rname = "MZPTRDIM";
  qd_callinfo::trace_scope trace(rname);
  using termination::error_class;
  const auto& t = wnmzcom1::tables;
  const std::string_view kind = fixed_field::rtrim(csvctp.substr(0, 2));
  const bool cs = kind == "cs" || kind == "uc";
  int32_t nind = 0;
  if (cs) {
    if (csvcno < 1 || csvcno > t.numcs)
      statement_stops::stop(rname, errmes, "E-CSVCNO out of range (cs)", error_class::program);
    nind = t.csnind(csvcno);
  } else if (kind == "vc") {
    if (csvcno < 1 || csvcno > t.numvc)
      statement_stops::stop(rname, errmes, "E-CSVCNO out of range (vc)", error_class::program);
    nind = t.vcnind(csvcno);
  } else {
    statement_stops::stop(rname, errmes, "E-Unexpected CSVCTP: " + std::string(kind), error_class::program);
  }
  // A string coefficient, a set isvantre, or 0 or 1 arguments give 1. With 9 arguments the result
  // is 7 if maxdimptrtgprog is 7, otherwise 9; with 3 it is 3.
  if ((cs && t.cstp(csvcno) == 's') || mzbas1::mzbas1_vars.isvantre || nind <= 1) pointerdim = 1;
  else if (nind > 7 && t.maxdimptrtgprog == 7) pointerdim = 7;
  else pointerdim = nind;
}

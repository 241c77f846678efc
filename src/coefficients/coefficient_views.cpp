// The hooks that give a coefficient's or variable's storage views, the wrappers that fetch
// current, updated or variable views and integer values, and the pointer-rank query.
#include "coefficients/coefficient_views.h"

#include <array>

#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/wnmzcom1.h"
#include "coefficients/coefficient_services.h"

namespace {

// The views that hook gives of item `number`; an empty hook stops under rname.
coefficient_views through(void (*hook)(int32_t, coefficient_views&, std::string&), std::string_view what,
                          int32_t number, std::string_view rname, std::string& errmes) {
  // The null test has to precede the call. `what` completes the message, so an unset mzctp reached
  // through current gives "E-Coefficient values not available in this program".
  if (hook == nullptr)
    stops::stop(stops::routine{rname}, errmes, "E-" + std::string(what) + " not available in this program",
                termination::error_class::program);
  // A new record for each call means that a view the hook leaves alone comes back empty.
  coefficient_views v;
  hook(number, v, errmes);
  return v;
}

}  // namespace

namespace mzbas1 {
namespace {
// These have static lifetime, so a reset view never dangles. Two reset views of one type share the
// same element, and a write through one shows in the other.
float tempra1[1];
double tempda1[1];
int32_t tempia1[1];
char tempca1[1];
}  // namespace
void mzinitspv3(std::span<float>& cvrp, std::string&) { cvrp = tempra1; }
void mzinitdpv3(std::span<double>& cvdp, std::string&) { cvdp = tempda1; }
void mzinitipv3(std::span<int32_t>& cvip, std::string&) { cvip = tempia1; }
void mzinitcp(std::span<char>& cscp, std::string&) { cscp = tempca1; }
}  // namespace mzbas1

void mzutp4(int32_t csno, coefficient_views& views, std::string& errmes) {
  views = through(coefficient_services.mzutp, "Updated values", csno, "MZUTP4", errmes);
  // Cleared after the hook has run, so the result has no integer or string view whatever the hook
  // filled.
  views.cvip = {};
  views.cscp = {};
}

namespace coefficient_values {

coefficient_views current(int32_t csno, std::string_view rname, std::string& errmes) {
  return through(coefficient_services.mzctp, "Coefficient values", csno, rname, errmes);
}

coefficient_views variable(int32_t vcno, std::string_view rname, std::string& errmes) {
  return through(coefficient_services.mzvtp, "Variable values", vcno, rname, errmes);
}

std::span<int32_t> integers(int32_t csno, std::string_view rname, std::string& errmes) {
  using termination::error_class;
  const coefficient_views v = current(csno, rname, errmes);
  // Only emptiness is tested, so a real coefficient and an integer one with zero-length storage
  // stop alike.
  if (v.cvip.empty())
    stops::stop(stops::routine{rname}, errmes, "E-Coefficient " + std::to_string(csno) + " has no integer values",
                error_class::program);
  return v.cvip;
}

}  // namespace coefficient_values

void mzptrdim(std::string_view csvctp, int32_t csvcno, int32_t& pointerdim, std::string& errmes) {
  static constexpr std::string_view rname = "MZPTRDIM";
  qd_callinfo::trace_scope trace(rname);
  using termination::error_class;
  const auto& tables = wnmzcom1::tables;
  // At most two characters count and trailing blanks are dropped, so a blank-padded "cs" still
  // matches.
  const std::string_view kind = fixed_field::rtrim(csvctp.substr(0, 2));
  const bool cs = kind == "cs" || kind == "uc";
  int32_t nind = 0;
  if (cs) {
    if (csvcno < 1 || csvcno > tables.numcs)
      stops::stop(stops::routine{rname}, errmes, "E-CSVCNO out of range (cs)", error_class::program);
    nind = tables.csnind(csvcno);
  } else if (kind == "vc") {
    if (csvcno < 1 || csvcno > tables.numvc)
      stops::stop(stops::routine{rname}, errmes, "E-CSVCNO out of range (vc)", error_class::program);
    nind = tables.vcnind(csvcno);
  } else {
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected CSVCTP: " + std::string(kind), error_class::program);
  }
  // The order of the tests matters: a string coefficient with 9 arguments gets 1 and never reaches
  // the test for 7. A real one with 9 arguments, outside the interpreter, gets 7 if
  // maxdimptrtgprog is 7 and 9 otherwise; no arguments gives 1.
  if ((cs && tables.cstp(csvcno) == 's') || mzbas1::mzbas1_vars.isvantre || nind <= 1)
    pointerdim = 1;
  else if (nind > 7 && tables.maxdimptrtgprog == 7)
    pointerdim = 7;
  else pointerdim = nind;
}

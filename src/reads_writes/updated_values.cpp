// The copy of updated values over current values, for one coefficient (whole or a selection) or,
// at the start of a pass, for every updated coefficient.
#include "reads_writes/updated_values.h"

#include <algorithm>
#include <array>

#include "coefficients/coefficient_views.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/value_mover.h"
#include "coefficients/coefficient_services.h"

namespace updated_values {

using termination::error_class;

void require_updated(std::string_view rname, int32_t csno, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (tables.csiufm(csno) == 'y' && tables.cstp(csno) == 'r' && tables.cspostsim(csno) == 'n') return;
  qd_output::qd_to_out('t', 0, "Coefficient is \"", fixed_field::trim(tables.csnam(csno)), "\" - not updated");
  stops::stop(stops::routine{rname}, errmes, "E-Invalid CSNO", error_class::program);
}

}  // namespace updated_values

void mzutca(int32_t csno, bool usearginfo, std::span<const int32_t> argsetno, std::span<const int32_t> argeltno,
            bool ignorepostsimss, int32_t numsstouse, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZUTCA");
  const auto& tables = wnmzcom1::tables;
  if (csno < 1 || csno > tables.numcs)
    stops::stop(stops::routine{"MZUTCA"}, errmes, "E - csno out of range", termination::error_class::program);
  updated_values::require_updated("MZUTCA", csno, errmes);
  if (coefficient_services.mzctp == nullptr)
    stops::stop(stops::routine{"MZUTCA"}, errmes, "E-Coefficient storage not available",
                termination::error_class::program);
  coefficient_views v;
  coefficient_services.mzctp(csno, v, errmes);
  // The current values are the target; the other precision gets a one-element dummy.
  std::array<float, 1> dummy_real{};
  std::array<double, 1> dummy_double{};
  const bool dbl = mzbas1::mzbas1_vars.usedoublec;
  value_mover::move_request r;
  r.csvctp = "cs";
  r.csvcno = csno;
  r.writeupdatedvalues = true;
  r.writeto = "arr-gaps";
  r.outarray = dbl || v.cvrp.empty() ? std::span<float>(dummy_real) : v.cvrp;
  r.copytooutarraydbl = dbl;
  r.outarraydbl = dbl && !v.cvdp.empty() ? v.cvdp : std::span<double>(dummy_double);
  r.usearginfo = usearginfo;
  if (usearginfo) {
    std::copy_n(argsetno.begin(), std::min<size_t>(argsetno.size(), 15), r.argsetno.begin());
    std::copy_n(argeltno.begin(), std::min<size_t>(argeltno.size(), 15), r.argeltno.begin());
  }
  r.ignorepostsimss = ignorepostsimss;
  r.numsstouse = numsstouse;
  value_mover::mzwcvva(r, errmes);
}

void mzutcall(std::string& errmes) {
  qd_callinfo::trace_scope trace("MZUTCALL");
  const auto& tables = wnmzcom1::tables;
  qd_output::qd_to_out_1('t', 0, " [Copying all updated values for use in this pass.]");
  for (int32_t c = 1; c <= tables.numcs; ++c)
    if (tables.csiufm(c) == 'y') mzutca(c, false, {}, {}, true, tables.numss, errmes);
}

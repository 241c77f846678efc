// The servant-run record (reset by the state registry), the master-stop file a servant writes,
// and the simulation area's registration of its hooks.
#include "simulation/mslave.h"

#include "coefficients/statement_memory.h"
#include "core/fixed_field.h"
#include "core/hooks.h"
#include "core/qd_callinfo.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "simulation/run_files.h"

namespace mslave {

bool isslave = false;
std::string thisslavefinishedfile;
std::string thisslave_masterstopfile;

namespace {
// The lambda is the reset of this record: it puts the flag back to false and empties both names. A
// variable added to this namespace needs its line here too, or a reset leaves its old value in
// place.
const state_registry::registrar reg{state_registry::rank::simulation, "mslave", [] {
  isslave = false;
  thisslavefinishedfile.clear();
  thisslave_masterstopfile.clear();
}};
}  // namespace

}  // namespace mslave

namespace {
using fixed_field::rtrim;
}  // namespace

// The reason is compared without its trailing blanks, so a blank-padded "fatal" still matches;
// another word stops the run as a program error before a unit is taken.
void mzcmsf(std::string_view stopreason, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZCMSF");
  std::string line;
  const std::string_view reason = rtrim(stopreason);
  if (reason == "fatal") {
    // Copied before the file calls below, which receive errmes as their own status argument and
    // could replace the message.
    line = rtrim(errmes);
  } else if (reason == "outrange") {
    line = "outrange";
  } else {
    termination::stop(termination::routine{"MZCMSF"}, "E-Unexpected StopReason: " + std::string(stopreason),
                      termination::error_class::program);
  }
  int32_t unit = 0;
  if (core_hooks::qduni2) core_hooks::qduni2("new", unit, "MASTSF", errmes);
  bool openok = false;
  if (core_hooks::opflpn)
    core_hooks::opflpn(unit, rtrim(mslave::thisslave_masterstopfile), "new", "formatted", openok,
                       errmes);
  const int ios = unit_io::write_line(unit, line);
  if (ios != unit_io::iostat_ok) {
    termination::stop(termination::routine{"MZCMSF"}, errmes, termination::error_class::write, ios, unit);
  }
  if (core_hooks::clfile) core_hooks::clfile(unit, "keep", errmes);
}

void simulation_register_hooks() {
  core_hooks::mzcmsf = &mzcmsf;
  core_hooks::isslave = [] { return mslave::isslave; };
  core_hooks::thisslavefinishedfile = [] { return mslave::thisslavefinishedfile; };
  // The CVL and value-dump files for the statements that free coefficients and dump values.
  statements_hooks::value_files = [] {
    // The record is read at each call and not at registration, so the caller gets the units as
    // they stand then.
    const auto& r = run_files::record;
    run_value_files f;
    f.wrcvl = r.wrcvl;
    // The CVL file has no unit field of its own: it is opened on slcun, the field that holds the
    // SLC file's unit in a simulation.
    f.cvlun = r.slcun;
    f.dumpun = r.dumpcuvallstepsunit;
    return f;
  };
}

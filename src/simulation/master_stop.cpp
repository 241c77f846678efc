// The master-stop file a servant writes when it stops.
#include "simulation/master_stop.h"

#include "core/fixed_field.h"
#include "core/core_services.h"
#include "core/qd_callinfo.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "model_tables/mslave.h"

namespace {
using fixed_field::rtrim;
}  // namespace

void mzcmsf(std::string_view stopreason, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZCMSF");
  std::string line;
  const std::string_view reason = rtrim(stopreason);
  if (reason == "fatal") {
    line = rtrim(errmes);
  } else if (reason == "outrange") {
    line = "outrange";
  } else {
    termination::stop(termination::routine{"MZCMSF"}, "E-Unexpected StopReason: " + std::string(stopreason),
                      termination::error_class::program);
  }
  int32_t unit = 0;
  if (core_services.qduni2) core_services.qduni2("new", unit, "MASTSF", errmes);
  bool openok = false;
  if (core_services.opflpn)
    core_services.opflpn(unit, rtrim(mslave::thisslave_masterstopfile), "new", "formatted", openok,
                         errmes);
  const int ios = unit_io::write_line(unit, line);
  if (ios != unit_io::iostat_ok) {
    termination::stop(termination::routine{"MZCMSF"}, errmes, termination::error_class::write, ios, unit);
  }
  if (core_services.clfile) core_services.clfile(unit, "keep", errmes);
}

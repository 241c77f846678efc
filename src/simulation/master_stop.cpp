// The master-stop file a servant writes when it stops.
#include "simulation/master_stop.h"

#include "core/fixed_field.h"
#include "core/exchange_files.h"
#include "core/qd_callinfo.h"
#include "core/termination.h"
#include "model_tables/mslave.h"

namespace {
using fixed_field::rtrim;
}  // namespace

void mzcmsf(std::string_view stopreason, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZCMSF");
  std::string line;
  const std::string_view reason = rtrim(stopreason);
  if (reason == "fatal") {
    line = errmes;  // whole, trailing blanks included: the master reads 70 characters
  } else if (reason == "outrange") {
    line = "outrange";
  } else {
    termination::stop(termination::routine{"MZCMSF"}, "E-Unexpected StopReason: " + std::string(stopreason),
                      termination::error_class::program);
  }
  // Written whole under a temporary name and renamed: the master reads the record as soon
  // as the file is there. A file that cannot be written is left out: the Finished file
  // still tells the master that this servant has ended.
  std::string why;
  exchange_files::publish_stamped(std::string(rtrim(mslave::thisslave_masterstopfile)), {line}, why);
}

// Stand-in until the value mover is built.
#include "statements/value_mover.h"

#include "statements/statement_stops.h"

namespace value_mover {

void mzwcvva(const move_request&, std::string& errmes) {
  statement_stops::stop("MZWCVVA", errmes, "E-Coefficient values not available in this program",
                        termination::error_class::program);
}

}  // namespace value_mover

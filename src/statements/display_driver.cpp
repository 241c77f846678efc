// Stand-in until the display pages are built.
#include "statements/display_driver.h"

#include "statements/statement_stops.h"

namespace display_driver {

// Both entry points end in a program-class stop under their own routine name, whatever display
// array or subset path they are given; errmes is the one argument they use, to carry the message.
void mzdspss(const display_array&, const compact_transfer::subset_path&, std::string& errmes) {
  statement_stops::stop("MZDSPSS", errmes, "E-Displays not available in this program",
                        termination::error_class::program);
}

void mzdsp(const display_array&, std::string& errmes) {
  statement_stops::stop("MZDSP", errmes, "E-Displays not available in this program",
                        termination::error_class::program);
}

}  // namespace display_driver

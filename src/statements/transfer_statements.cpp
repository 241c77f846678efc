// Stand-in until TRANSFER statements are built.
#include "statements/transfer_statements.h"

#include "statements/statement_stops.h"

// The three inputs are unnamed because the stop is the same whatever they hold; only errmes is
// used.
void mztrhd(std::string_view, int32_t, bool, std::string& errmes) {
  statement_stops::stop("MZTRHD", errmes, "E-TRANSFER not available in this program",
                        termination::error_class::program);
}

// Stand-in until the READ, WRITE and DISPLAY executor is built.
#include "statements/read_write_executor.h"

#include "statements/statement_stops.h"

void mzdorwd(int32_t, std::string& errmes) {
  statement_stops::stop("MZDORWD", errmes, "E-READ, WRITE and DISPLAY not available in this program",
                        termination::error_class::program);
}

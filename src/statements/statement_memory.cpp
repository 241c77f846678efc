// Stand-in until per-statement coefficient memory is built.
#include "statements/statement_memory.h"

#include "statements/statement_stops.h"

namespace {
// Shared end of the five routines below, told apart by rname. The noreturn promise holds only as
// long as statement_stops::stop itself does not return.
[[noreturn]] void unavailable(const char* rname, std::string& errmes) {
  statement_stops::stop(rname, errmes, "E-Coefficient memory not available in this program",
                        termination::error_class::program);
}
}  // namespace

void mzbpre(std::string& errmes) { unavailable("MZBPRE", errmes); }
// The statement group number has no influence here: the stop comes for any value.
void mzchmembefig(int32_t, std::string& errmes) { unavailable("MZCHMEMBEFIG", errmes); }
void mzchmemaftig(int32_t, std::string& errmes) { unavailable("MZCHMEMAFTIG", errmes); }
void mzalanpc(std::string& errmes) { unavailable("MZALANPC", errmes); }
void mzdaac(std::string& errmes) { unavailable("MZDAAC", errmes); }

// Stand-ins until the set, mapping, table and comment-line writers are built.
#include "statements/set_and_table_writes.h"

#include "statements/statement_stops.h"

namespace {
// Callers differ only in the routine name they pass, so the stop message tells which entry point
// was reached. Declared noreturn, so statement_stops::stop must never come back here; otherwise
// the behaviour is undefined.
[[noreturn]] void unavailable(const char* rname, std::string& errmes) {
  statement_stops::stop(rname, errmes, "E-Writes of sets and tables not available in this program",
                        termination::error_class::program);
}
}  // namespace

// The inputs stay unnamed because the outcome does not depend on them; only errmes is handed on,
// and control does not return to the caller.
void mzwse(char, int32_t, int32_t, std::string_view, std::string_view, std::string& errmes) {
  unavailable("MZWSE", errmes);
}
void mzwseg(int32_t, int32_t, std::string& errmes) { unavailable("MZWSEG", errmes); }
void mzwase(char, int32_t, bool, bool, std::string& errmes) { unavailable("MZWASE", errmes); }
void mzwmap(const mapping_write&, std::string& errmes) { unavailable("MZWMAP", errmes); }
void mzwrtbl(int32_t, int32_t, int32_t, std::string& errmes) { unavailable("MZWRTBL", errmes); }
void mzhwct2(int32_t, std::string_view, char, int32_t, const std::array<int32_t, 15>&, std::string_view,
             std::string_view, const std::array<int32_t, 15>&, const std::array<int32_t, 15>&,
             std::string& errmes) {
  unavailable("MZHWCT2", errmes);
}

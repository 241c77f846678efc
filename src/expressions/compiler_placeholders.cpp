// The compiler-only routines as placeholders: each reports that it should not be called here
// and returns an error status without stopping.
#include "expressions/compiler_placeholders.h"

#include "core/error_handlers.h"
#include "core/termination.h"

namespace {
// Calls qdncal first, which sets errmes, and then peret, which adds the line that names the
// routine. Neither call ends the program here, so the caller must look at errmes after each of
// these routines.
void not_here(std::string_view name, std::string& errmes) {
  qdncal(name, errmes);
  peret(name);
}
}  // namespace

// The parameters have no names because none is read. Apart from errmes nothing is written, so
// reference arguments keep what the caller put in them.
void wncdfa(int32_t, int32_t, bool, std::string& errmes) { not_here("WNCDFA", errmes); }
void wncdsc(std::string& errmes) { not_here("WNCDSC", errmes); }
void wnsaor(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, std::span<const int32_t>,
            std::span<const int32_t>, std::span<const int32_t>, std::span<const int32_t>,
            std::span<const std::string>, std::span<const int32_t>, std::span<const int32_t>,
            std::span<const std::string>, int32_t, int32_t, std::span<const std::string>, int32_t,
            std::span<const std::string>, std::string& errmes) {
  not_here("WNSAOR", errmes);
}
void wnscvi(int32_t, int32_t, std::span<const int32_t>, std::span<const int32_t>, std::span<const int32_t>, int32_t,
            std::string_view, std::span<const int32_t>, std::string& errmes) {
  not_here("WNSCVI", errmes);
}
void wnsel(int32_t, std::string_view, std::string& errmes) { not_here("WNSEL", errmes); }
// The end-of-file flag is left as it was: a caller that loops until it is set must test errmes
// too, or the loop does not end.
void wnsesc(bool, bool&, std::string& errmes) { not_here("WNSESC", errmes); }
void wnsgnl(int32_t&, bool, bool&, std::string&, int32_t&, std::string& errmes) { not_here("WNSGNL", errmes); }
void wnsgnt(bool, std::string&, int32_t&, std::string&, int32_t&, std::string& errmes) {
  not_here("WNSGNT", errmes);
}
void wnsgsc(char, bool, bool, bool&, bool&, std::string& errmes) { not_here("WNSGSC", errmes); }
void wnsme(int32_t, int32_t, std::string& errmes) { not_here("WNSME", errmes); }
void wnsse(int32_t, int32_t, std::string& errmes) { not_here("WNSSE", errmes); }
void wnssnm(int32_t, int32_t, std::string& errmes) { not_here("WNSSNM", errmes); }
void wnttk9(int32_t, int32_t, std::string_view, std::span<std::string>, int32_t, std::string_view, int32_t,
            std::string_view, int32_t&, std::string& errmes) {
  not_here("WNTTK9", errmes);
}
// The record count nrec is not set, so it must not be used to advance a position unless errmes has
// been checked.
void wntmo(int32_t, int32_t, std::string_view, std::span<std::string>, int32_t, int32_t, int32_t, int32_t&,
           std::string& errmes) {
  not_here("WNTMO", errmes);
}

#include "statements/compiler_placeholders.h"

#include "core/error_handlers.h"
#include "core/termination.h"

namespace {

// The notice of a routine that must not be called here, and its error-return line.
void not_here(std::string_view name, std::string& errmes) {
  qdncal(name, errmes);
  peret(name);
}

}  // namespace

void wnsgnl(int32_t&, bool, bool&, std::string&, int32_t&, std::string& errmes) { not_here("WNSGNL", errmes); }
void wnsgsc(char, bool, bool, bool&, bool&, std::string& errmes) { not_here("WNSGSC", errmes); }
void wnsesc(bool, bool&, std::string& errmes) { not_here("WNSESC", errmes); }
void wnsme(int32_t, int32_t, std::string& errmes) { not_here("WNSME", errmes); }
void wnsse(int32_t, int32_t, std::string& errmes) { not_here("WNSSE", errmes); }

// Temporary stand-in for the error stop until its branch is merged.
#include <cstdio>
#include <string>

#include "core/run_stop.h"
#include "core/termination.h"

namespace termination {
// Throws code 4 for prog_err_id and 1 for other types, with the message text unchanged.
void error_stop(std::string_view caller, std::string_view errmes, int32_t error_type,
                std::optional<int32_t>, std::optional<int32_t>) {
  std::printf("ERROR STOP %.*s: %.*s\n", static_cast<int>(caller.size()), caller.data(),
              static_cast<int>(errmes.size()), errmes.data());
  // Flushed before the throw so that the message is out even if the exception ends the process.
  std::fflush(stdout);
  throw run_stop(error_type == prog_err_id ? 4 : 1, std::string(errmes));
}
void reset_for_tests() {}
}  // namespace termination

// Unlike error_stop, this and peretm only print and then return to the caller.
void peret(std::string_view name) {
  std::printf(" (Error return from %.*s)\n", static_cast<int>(name.size()), name.data());
}
void peretm(std::string_view name, std::string_view errmes) {
  std::printf(" (Error return from %.*s: %.*s)\n", static_cast<int>(name.size()), name.data(),
              static_cast<int>(errmes.size()), errmes.data());
}

#include "core/run_stop.h"

#include <cstdio>

#include "core/unit_io.h"

void qd_halt(std::string_view text, int exit_code) {
  unit_io::terminal_flush();
  std::fprintf(stderr, "STOP %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  throw run_stop(exit_code, std::string(text));
}

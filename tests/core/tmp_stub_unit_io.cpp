// Temporary stand-in for the terminal part of unit_io until the record I/O layer is merged.
// Weak, so that the real layer wins wherever both are linked.
#include <cstdio>

#include "core/unit_io.h"

namespace unit_io {
__attribute__((weak)) void terminal_write_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}
__attribute__((weak)) void terminal_flush() { std::fflush(stdout); }
}  // namespace unit_io

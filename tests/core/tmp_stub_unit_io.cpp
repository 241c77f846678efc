// Temporary stand-in for the terminal part of unit_io until the record I/O layer is merged.
#include <cstdio>

#include "core/unit_io.h"

namespace unit_io {
void terminal_write_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}
void terminal_flush() { std::fflush(stdout); }
}  // namespace unit_io

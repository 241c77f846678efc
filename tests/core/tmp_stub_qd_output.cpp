// Temporary stand-in for the output routine until it is merged: the text on the terminal.
// Weak, so that the real routine wins wherever both are linked.
#include "core/qd_output.h"
#include "core/unit_io.h"

namespace qd_output {
__attribute__((weak)) void qd_to_out_1(char, int32_t, const m_str::str& s1) {
  unit_io::terminal_write_line(s1.view());
}
}  // namespace qd_output

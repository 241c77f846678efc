// Temporary stand-in for the output routine until it is merged: turns the line-break
// and tabulation markers into a line end (the next line begins with a blank) and a tab.
// Weak, so that the real routine wins wherever both are linked.
#include <string>

#include "core/qd_output.h"
#include "core/unit_io.h"

namespace qd_output {
__attribute__((weak)) void qd_to_out_1(char, int32_t, const m_str::str& s1) {
  const std::string t(s1.view());
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t.compare(i, 3, "\\\\n") == 0) {
      unit_io::terminal_write_line(out);
      out = " ";
      i += 2;
    } else if (t.compare(i, 3, "\\\\t") == 0) {
      out += '\t';
      i += 2;
    } else {
      out += t[i];
    }
  }
  unit_io::terminal_write_line(out);
}
}  // namespace qd_output

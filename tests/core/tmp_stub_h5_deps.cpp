// Temporary stand-ins for routines of other areas not yet merged.
#include <cstdio>
#include <iostream>
#include <string>

#include "core/fortran_format.h"
#include "core/m_str.h"
#include "core/qd_output.h"
#include "core/unit_io.h"

namespace m_str {
str::str(std::string_view line) : ch_vec_(line), has_buffer_(true) {}
str concat_str_str(const str& a, const str& b) { return str(std::string(a.view()) + std::string(b.view())); }
str concat_str_char(const str& a, std::string_view b) { return str(std::string(a.view()) + std::string(b)); }
}  // namespace m_str

namespace unit_io {
void terminal_write_line(std::string_view line) { std::cout << line << '\n'; }
void terminal_flush() { std::cout.flush(); }
}  // namespace unit_io

namespace qd_output {
void qd_to_out_1(char, int32_t, const m_str::str& s1) {
  std::string t(s1.view()), out;
  for (size_t i = 0; i < t.size(); ++i) {
    // The marker is three characters, two backslashes and an n. Adding 2 here and 1 in the loop
    // header steps over it. Near the end of the text compare sees only what is left, so an
    // incomplete marker is copied as ordinary text.
    if (t.compare(i, 3, "\\\\n") == 0) { out += "\n "; i += 2; }
    else if (t.compare(i, 3, "\\\\t") == 0) { out += "\t"; i += 2; }
    else out += t[i];
  }
  std::cout << out << '\n';
}
}  // namespace qd_output

namespace fortran_format {
// Ignores the requested format: 1.5 gives "1.500" after eight blanks. Wider values extend the
// field, up to the 63 characters that buf can hold.
std::string write_real(double value, std::string_view, int) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%13.3f", value);
  return buf;
}
}  // namespace fortran_format

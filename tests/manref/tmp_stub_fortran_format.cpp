// Temporary stand-in for the number formatter until it is merged: I0, Iw, Fw.d and
// 1PGw.dEe only, enough for the string conversions. Weak, so that the real one wins.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/fortran_format.h"

namespace fortran_format {
namespace {
// Turns integers and reals into right-justified text of the width that the descriptor gives. The
// two writers parse the descriptor, format with the C library and pad through fit: width 0 keeps
// the text at its natural length, and text that is too long becomes w asterisks, so 12345 under I3
// gives three of them.
std::string fit(const std::string& s, int w) {
  if (w == 0) return s;
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<size_t>(w), '*');
  return std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
}
}  // namespace

__attribute__((weak)) bool valid_int_descriptor(std::string_view d) { return !d.empty() && (d[0] == 'I' || d[0] == 'i'); }
__attribute__((weak)) bool valid_real_descriptor(std::string_view d) {
  return !d.empty() && (d[0] == 'F' || d[0] == 'f' || d.substr(0, 3) == "1PG");
}

__attribute__((weak)) std::string write_int(int64_t value, std::string_view d) {
  const int w = std::atoi(std::string(d.substr(1)).c_str());
  return fit(std::to_string(value), w);
}

__attribute__((weak)) std::string write_real(double value, std::string_view d, int) {
  char buf[512];
  if (d[0] == 'F' || d[0] == 'f') {
    int w = 0, p = 0;
    std::sscanf(std::string(d.substr(1)).c_str(), "%d.%d", &w, &p);
    p = p < 0 ? 0 : (p > 30 ? 30 : p);
    std::snprintf(buf, sizeof buf, "%.*f", p, value);
    return fit(buf, w);
  }
  int w = 0, p = 0, e = 2;
  std::sscanf(std::string(d.substr(3)).c_str(), "%d.%dE%d", &w, &p, &e);
  p = p < 1 ? 1 : (p > 30 ? 30 : p);
  if (value == 0.0) {
    return fit("0." + std::string(static_cast<size_t>(p - 1), '0'), w - e - 2) + std::string(static_cast<size_t>(e + 2), ' ');
  }
  // The exponent is read after rounding to p significant digits, so under 1PG12.4E2 the value
  // 9999.6 becomes 1.000e+04 and leaves the fixed form, as 4 is not below p.
  std::snprintf(buf, sizeof buf, "%.*e", p - 1, value);
  const int ex = std::atoi(std::strchr(buf, 'e') + 1);
  if (ex >= -1 && ex < p) {
    std::snprintf(buf, sizeof buf, "%.*f", (p - 1 - ex) & 63, value);
    std::string s = buf;
    if (p - 1 - ex == 0) s += '.';
    // Blanks stand where the exponent would go: 12.5 under 1PG12.4E2 is 12.50 in 8 columns, then 4
    // blanks.
    return fit(s, w - e - 2) + std::string(static_cast<size_t>(e + 2), ' ');
  }
  std::snprintf(buf, sizeof buf, "%.*E", p, value);
  std::string s = buf;
  const size_t epos = s.find('E');
  // Read again because this form has one more digit: 9999.6 is now 9.9996E+03, with exponent 3
  // instead of 4.
  const int ex2 = std::atoi(s.c_str() + epos + 1);
  if (std::abs(ex2) >= 100 && e < 3) return std::string(static_cast<size_t>(w), '*');
  char eb[16];
  std::snprintf(eb, sizeof eb, "E%c%0*d", ex2 < 0 ? '-' : '+', e, std::abs(ex2));
  return fit(s.substr(0, epos) + eb, w);
}
}  // namespace fortran_format

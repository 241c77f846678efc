// Temporary stand-in for the string module until its branch is merged.
#include <cstdio>

#include "core/m_str.h"
#include "core/run_stop.h"

namespace m_str {

// Copies the text into ch_vec_ and sets has_buffer_ even when the line is empty.
str::str(std::string_view line) : ch_vec_(line), has_buffer_(true) {}

// Throws run_stop with code 1, so the checks in the functions below need no return after them.
[[noreturn]] void mstr_error_stop(std::string_view mess) { throw run_stop(1, std::string(mess)); }

// Checks both operands before reading either view, then builds the result from copies, leaving a
// and b unchanged.
str concat_str_str(const str& a, const str& b) {
  if (!a.initialised() || !b.initialised()) mstr_error_stop("concat of uninitialised str");
  return str(std::string(a.view()) + std::string(b.view()));
}
str concat_str_char(const str& a, std::string_view b) {
  if (!a.initialised()) mstr_error_stop("concat of uninitialised str");
  return str(std::string(a.view()) + std::string(b));
}
str concat_char_str(std::string_view a, const str& b) {
  if (!b.initialised()) mstr_error_stop("concat of uninitialised str");
  return str(std::string(a) + std::string(b.view()));
}
int32_t ilen(const str& s) { return s.length(); }
std::string s2c(const str& s) { return std::string(s.view()); }

}  // namespace m_str

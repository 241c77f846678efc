// Temporary stand-in for the assertion routines and the integer digits until the
// branches that build them are merged. Weak, so that the real routines win.
#include <cstdio>
#include <string>

#include "core/qd_checks_digits.h"
#include "core/qd_field.h"
#include "core/termination.h"

// Equal values pass. On failure errval is split by position, so it needs at least three
// characters: "E12ABC" gives "E--TYPE:12  POSITION:ABC". errmes is filled before the stop, so the
// caller's string already holds the text when the stop takes effect.
__attribute__((weak)) void tstlei(int32_t i1, int32_t i2, std::string_view errval, std::string& errmes) {
  if (i1 <= i2) return;
  std::printf(" %% One integer with value %d should not have been greater than %d.\n", i1, i2);
  errmes = std::string(errval.substr(0, 1)) + "--TYPE:" + std::string(errval.substr(1, 2)) +
           "  POSITION:" + std::string(errval.substr(3));
  termination::error_stop("TSTLEI", errmes, termination::prog_err_id);
}

// parval is the current value and testva the least one allowed; equality passes.
__attribute__((weak)) void incpar(int32_t testva, int32_t parval, std::string_view parnam, std::string&) {
  if (parval >= testva) return;
  std::printf(" (Parameter problem with '%.*s'.)\n (Current value is %d but should be at least %d.)\n",
              static_cast<int>(parnam.size()), parnam.data(), parval, testva);
  termination::error_stop("INCPAR", "E-Parameter value problem", termination::prog_err_id);
}

// Swaps the case of ASCII letters, whose two forms lie 32 apart ('a' is 97, 'A' is 65), and copies
// other characters.
__attribute__((weak)) void chcs1(char orig, char& final_, std::string&) {
  if (orig >= 'a' && orig <= 'z') final_ = static_cast<char>(orig - 32);
  else if (orig >= 'A' && orig <= 'Z') final_ = static_cast<char>(orig + 32);
  else final_ = orig;
}

// Stops at the shorter string and never resizes final_: characters beyond orig keep their old
// content, and an empty final_ receives nothing.
__attribute__((weak)) void chcs(std::string_view orig, std::string& final_, std::string& errmes) {
  for (size_t k = 0; k < orig.size() && k < final_.size(); ++k) chcs1(orig[k], final_[k], errmes);
}

__attribute__((weak)) void qdpitc(int32_t posint, std::string& chr, int32_t& length, std::string&) {
  if (posint < 0)
    termination::error_stop("QDPITC", "E-At line __LINE__: Negative integer not allowed in qdpitc ",
                            termination::prog_err_id);
  const std::string d = std::to_string(posint);
  // Counts the digits of the number, not the size of chr: 120 gives 3 and 0 gives 1.
  length = static_cast<int32_t>(d.size());
  qd_field::set_field(chr, d);
}

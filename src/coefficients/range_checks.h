// Range restrictions of coefficients: each restricted coefficient is tested after the
// statement that last needs it and at the end of the model's statements of a pass;
// failing values are warned about (at most mxinrw, mxudrw, mxexrw printed warnings for
// initial, updated and extrapolated values, all counted), stop the run through the
// caller, or ask for a subinterval to be redone, and are summarised at the end of the run.
//
// A restriction text in csvrst is an operator "LE", "LT", "GE" or "GT" followed directly
// by a real constant (GE0LE1 holds two); csvrp(c) is 0 without a restriction, else
// |csvrp(c)| - 1 is the position before c's text, negative for two restrictions.
// Values are tested in the precision they are held in (a real constant is read as a
// 32-bit real); integer coefficients are tested on their integer values. A value that is
// not a number passes every restriction.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// Module mzrcw1: automatic accuracy and the limits and counts of range-check warnings.
struct mzrcw1_t {
  bool autacc = false;
  int32_t mxinrw = 0, ninrw = 0;  // initial values
  int32_t mxudrw = 0, nudrw = 0;  // updated values
  int32_t mxexrw = 0, nexrw = 0;  // extrapolated values
  void reset() { *this = mzrcw1_t{}; }
};
extern mzrcw1_t mzrcw1;

// Module mzrcw2: range tests of initial values ('y' test and stop, 'n' no, 'w' warn) and
// of updated values ('u' updated, 'e' extrapolated, 'b' both, 'n' neither, 'w' both
// with warnings only).
struct mzrcw2_t {
  char inrtst = 'y';
  char udrtst = 'b';
  void reset() { *this = mzrcw2_t{}; }
};
extern mzrcw2_t mzrcw2;

// Module cplog4: automatic accuracy in force.
struct cplog4_t {
  bool autac0 = false;
  void reset() { *this = cplog4_t{}; }
};
extern cplog4_t cplog4;

// The place of a test in a simulation and what to do there.
struct range_test_step {
  int32_t kstepa = 1, kmstsl = 1, ksinta = 1;  // step, multi-step calculation, subinterval
  bool autacc = false;
  bool postsimpass3 = false;
  double silen = 1.0;    // current subinterval length
  float minsil = 0.1f;   // minimum subinterval length
  char minsfl = 's';     // 'c': continue when the minimum length fails
  char udrtst = 'b', inrtst = 'y';
};

// The values of one coefficient in element order (first argument fastest).
using range_values = std::variant<std::span<const float>, std::span<const double>, std::span<const int32_t>>;

// Limits 5 for each kind and for failed-assertion warnings, counts 0, 20 failing
// positions kept per assertion.
void mzirwa(std::string& errmes);
// Tests every restricted coefficient (mzpcuv of each); ovok and contsi are not looked at.
void mzcaiv(const range_test_step& step, bool& ovok, bool& contsi, std::string& errmes);
// Tests current ("s") or updated ("u") values of csno when the settings and the step ask
// for it and it has not been tested in this step.
void mzpcuv(int32_t csno, std::string_view when, const range_test_step& step, bool& rtsiok, bool& contsi,
            std::string& errmes);
// Tests values (of csno, "s", "u" or "e") against csno's restrictions and reports.
void mzcuv(int32_t csno, std::string_view when, const range_values& values, const range_test_step& step,
           bool& rtsiok, bool& contsi, std::string& errmes);
// The end-of-run summary of range-check and failed-assertion warnings.
void mzerwa(std::string& errmes);

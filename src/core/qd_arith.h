// Arithmetic-problem detection. Arithmetic in model formulas never traps: floating-point
// problems raise the processor's exception flags, integer overflow in the guarded
// operations raises the integer-overflow flag below. The checks around each generated
// formula read and clear those flags, describe what was found, count it, and warn or
// stop as "arithmetic problems = fatal|warn ;" says
// (qdbas1_variables.arithmeticproblemfatal).
// Every routine here stops on failure.
#pragma once
#include <cfenv>
#include <cstdint>
#include <string>
#include <string_view>

namespace qd_arith {

// Problems printed in full under the warn setting; later ones are only counted.
constexpr int32_t maxarithmeticproblemwarnings = 20;

struct qd_arith_state {
  // Integer-overflow flag: set by qdintop and qdrintop when a result does not fit;
  // cleared when a check reports it, so that later formulas are not blamed for it.
  bool intarithproblem = false;
  void reset() { *this = qd_arith_state(); }
};
extern qd_arith_state qd_arith_vars;

// Keeps the processor's overflow, division-by-zero and invalid-operation flags of the
// model's arithmetic apart from the runtime's own floating-point work: the flags are
// saved on construction and put back on destruction, so whatever the runtime raised
// in between is dropped. Wrap runtime-internal work (powers, conversions, formatting,
// timing divisions) in one.
class runtime_fp_scope {
 public:
  runtime_fp_scope();
  ~runtime_fp_scope();
  runtime_fp_scope(const runtime_fp_scope&) = delete;
  runtime_fp_scope& operator=(const runtime_fp_scope&) = delete;

 private:
  std::fexcept_t saved_{};
};

}  // namespace qd_arith

// The reporter: reads and clears all flags; when a problem is found it counts it and
// warns (first 20 in full) or, under the fatal setting, prints the error block and, when
// stopiffindandfatal, ends the run (through mzier's report when callmzier).
void qdapw3(bool callmzier, int32_t axtun, bool whilecompletingupdate, int32_t updatecsno,
            std::string_view prbln1, std::string_view prbln2, bool stopiffindandfatal,
            bool& foundonehereandfatal, std::string& errmes);
// Check before a generated formula (and wherever code wants problems reported against
// its own texts).
void qdaprw(std::string_view prbln1, std::string_view prbln2, std::string& errmes);
// Check after a generated formula or assertion.
void qdaprw2(bool callmzier, int32_t axtun, bool whilecompletingupdate, int32_t updatecsno,
             std::string_view prbln1, std::string_view prbln2, std::string& errmes);
// Check whose caller decides itself whether to stop.
void qdapw2(std::string_view prbln1, std::string_view prbln2, bool stopiffindandfatal,
            bool& foundonehereandfatal, std::string& errmes);

// Overflow-guarded integer operation ("+", "-", "*", "^"): the 32-bit result, or 1 with
// the integer-overflow flag set when it does not match the double-precision result within
// 10000 (or when the flag is already set).
int32_t qdintop(char optype, int32_t int1, int32_t int2);
// Overflow-guarded real-by-integer operation in single precision, truncated toward zero:
// 1 with the flag set when the result lies outside -2147483647..2147483647.
int32_t qdrintop(char optype, float real1, int32_t int2, std::string& errmes);
int64_t qdinti8(int32_t inti4);
// Narrowing with a range test (-2147483647..2147483647); out of range stops the run.
void qdi8toi4(int64_t inti8, int32_t& inti4, std::string& errmes);

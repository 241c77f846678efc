// The arithmetic-error context of the statement being executed (module aritherror) and
// the arithmetic error report mzier that ends the run when a statement meets an
// arithmetic problem. This is the part of the report that the core's arithmetic check
// needs (codes -100 and -120): what was being done, where, and the closing lines. The
// expression, the active indices and the value dumps come with the statement tables.
#pragma once
#include <cstdint>
#include <string>

namespace aritherror {

struct aritherror_t {
  std::string currentaction;   // what is being done, e.g. formula for coefficient "X"
  std::string currentaction2;  // where, e.g. at line 119 in the MXI file
  int32_t currentigno = 0;     // statement number
  std::string currentigtp = "  ";  // statement kind ("fm", "as", ...)
  int32_t currentactno1 = 0;
  int32_t currentactno2 = 0;
  void reset() { *this = aritherror_t(); }
};
extern aritherror_t aritherror_vars;

}  // namespace aritherror

// The arithmetic error report. ier -100: after the core's check found a floating-point or
// integer problem (axtun: the auxiliary table unit); -120: while completing an update
// (axtun: the number of the coefficient updated). Ends the run through the error stop
// (class 15500) unless errmes already begins with 'E', when it returns.
void mzier(int32_t ier, int32_t axtun, std::string& errmes);

// Registers mzier with the core's arithmetic check (arith_hooks::mzier).
void mzier_register_hooks();

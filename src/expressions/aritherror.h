// The arithmetic-error context of the statement being executed (module aritherror): what
// is being done and where, which operation failed with its operands, and the loop indices
// active at the time. The expression routines and the generated routines fill it; the
// arithmetic error report (statements/mzier.h) reads it.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace aritherror {

inline constexpr int32_t max_active_indices = 10;

struct aritherror_t {
  std::string currentaction;   // what is being done, e.g. formula for coefficient "X"
  std::string currentaction2;  // where, e.g. at line 119 in the MXI file
  int32_t currentigno = 0;     // statement number
  std::string currentigtp = "  ";  // statement kind ("fm", "as", ...)
  int32_t currentactno1 = 0;   // formula (update, equation) number: the token-record header
  int32_t currentactno2 = 0;   // second number of a submatrix or backsolve
  // Which operation of its kind failed (1 for the first of the statement, in the order in
  // which the expression processor reduces them), and its two operands.
  int32_t errordivno = 0, errorpowerno = 0, errorsqrtno = 0, errorlogeno = 0, errorlog10no = 0;
  int32_t errorlognormalno = 0, errorcumlognormalno = 0;
  float errorrval1 = 0, errorrval2 = 0;
  // The loop indices active when it failed: name, set, position (entries 1..numactiveind).
  int32_t numactiveind = 0;
  std::array<std::string, max_active_indices + 1> errorindname{};
  std::array<int32_t, max_active_indices + 1> errorindsetno{};
  std::array<int32_t, max_active_indices + 1> errorindval{};
  void reset() { *this = aritherror_t(); }
};
extern aritherror_t aritherror_vars;

}  // namespace aritherror

// The arithmetic-error context of the statement being executed (module aritherror) and
// the arithmetic error report mzier that ends the run when a statement meets an
// arithmetic problem: what went wrong and where, the values and active indices, the
// failing subexpression and the whole statement printed back from its token records on
// the auxiliary table file, and the values of the statement's coefficients and variables
// written to the assertion-failure values file.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The arithmetic error report. ier: the code a generated formula or assertion recorded
// (2 to 35); -100 after the core's check found a floating-point or integer problem (axtun:
// the auxiliary table unit); -120 while completing an update (axtun: the number of the
// coefficient updated). Always ends the run through the error stop (class 15500; an
// inconsistent call, class 15300).
void mzier(int32_t ier, int32_t axtun, std::string& errmes);

// The name of a statement's token-record header: "FM" n (formulas), "UD" n (updates),
// "SME" n "V" m (submatrices), "BSE" n "V" m (backsolves); thisheader keeps its length
// when not empty (blank-padded or cut), len is the name's length.
void mzierheader(std::string_view actp, int32_t actno1, int32_t actno2, std::string& thisheader, int32_t& len,
                 std::string& errmes);

// The token records of a header of the auxiliary table file on unit axtun: character
// data of one dimension, 4 characters each (else the report stops).
std::vector<std::string> statement_token_records(int32_t axtun, std::string_view header, std::string& errmes);

// Registers mzier with the core's arithmetic check (arith_hooks::mzier).
void mzier_register_hooks();

// One step of a generated statement-sequence routine, as a row of its table, and the
// loop that carries the rows out in order.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kopa/statement_sequence.h"

namespace kopa_sequence {

enum class step_kind {
  set,           // mzst
  subset,        // mzniss
  read_write,    // mzdorwd: READ, WRITE or DISPLAY
  transfer,      // mztrhd
  formula,       // its routine, echoed " Formula for '<name>'"
  assertion,     // its routine, echoed " Assertion "<label>""
  zerodivide,    // zdzval = the constant
  zerodivide_c1  // zdzval = element 1 of coefficient 1 (DEFREGSHR)
};

struct step {
  int32_t ig;
  step_kind kind;
  void (*routine)(std::string& errmes) = nullptr;  // formulas and assertions
  std::string_view echo = {};                      // name or label
  float value = 0.0f;                              // constant of a ZERODIVIDE
};

void run_steps(std::span<const step> steps, pass_arguments& a, std::string& errmes);

// The rows of m00001 to m00004.
extern const std::span<const step> m00001_steps, m00002_steps, m00003_steps, m00004_steps;

}  // namespace kopa_sequence

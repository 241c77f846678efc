// One step of a generated statement-sequence routine, as a row of its table, and the
// loop that carries the rows out in order. Each model keeps its own tables.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model_program/generated_model.h"

namespace model_steps {

enum class step_kind {
  set,           // mzst
  subset,        // mzniss
  read_write,    // mzdorwd: READ, WRITE or DISPLAY
  transfer,      // mztrhd
  formula,       // its routine, echoed " Formula for '<name>'"
  assertion,     // its routine, echoed " Assertion "<label>""
  zerodivide,    // zdzval = the constant
  zerodivide_c1  // zdzval = element 1 of coefficient 1
};

struct step {
  int32_t ig;
  step_kind kind;
  void (*routine)(std::string& errmes) = nullptr;  // formulas and assertions
  std::string_view echo = {};                      // name or label
  float value = 0.0f;                              // constant of a ZERODIVIDE
};

void run_steps(std::span<const step> steps, model_sequence::pass_arguments& a, std::string& errmes);

// The range check of the first pass after the preliminary pass (or of post-simulation
// pass 3), once per pass: the end of a model's last statement-sequence routine.
void end_of_pass_range_check(model_sequence::pass_arguments& a, std::string& errmes);

}  // namespace model_steps

// Generated statement-sequence routine m00001: statements 2 to 50 of the model.
#include <array>

#include "sage/formula_routines.h"
#include "sage/statement_sequence.h"

namespace sage_sequence {

namespace {
using model_steps::step;
using model_steps::step_kind;

// The rows stand in rising statement number, and a row's number need not follow the last by one: 8
// and 10, for example, have no step here. The array takes its length from the rows, so a new one
// needs no count changed, but it must come after the rows whose coefficients its formula reads.
const std::array steps_table{
    step{2, step_kind::set},
    step{3, step_kind::set},
    step{4, step_kind::set},
    step{5, step_kind::set},
    step{6, step_kind::subset},
    step{7, step_kind::set},
    step{9, step_kind::read_write},
    step{11, step_kind::read_write},
    step{13, step_kind::read_write},
    step{15, step_kind::read_write},
    step{17, step_kind::read_write},
    step{19, step_kind::formula, sage_formulas::s00001, "VOUT"},
    step{21, step_kind::formula, sage_formulas::s00002, "SALES"},
    step{22, step_kind::assertion, sage_formulas::s00003, "Sales equal costs for every commodity"},
    step{24, step_kind::formula, sage_formulas::s00004, "SFAC"},
    step{26, step_kind::formula, sage_formulas::s00005, "SINT"},
    step{28, step_kind::formula, sage_formulas::s00006, "PURCH"},
    step{30, step_kind::formula, sage_formulas::s00007, "TAX"},
    step{32, step_kind::formula, sage_formulas::s00008, "VFACTOT"},
    step{34, step_kind::formula, sage_formulas::s00009, "INC"},
    step{36, step_kind::formula, sage_formulas::s00010, "CSHR"},
    step{38, step_kind::formula, sage_formulas::s00011, "PP"},
    step{40, step_kind::formula, sage_formulas::s00012, "VLAB"},
    step{42, step_kind::formula, sage_formulas::s00013, "VOUTSEC"},
    step{44, step_kind::read_write},
    step{45, step_kind::read_write},
    step{46, step_kind::read_write},
    step{47, step_kind::read_write},
    step{48, step_kind::read_write},
    step{49, step_kind::read_write},
    step{50, step_kind::read_write},
};
}  // namespace

// The span only refers to steps_table, which lives as long as the program, so it never dangles.
// The extern declaration in the header gives this const external linkage.
const std::span<const model_steps::step> m00001_steps{steps_table};

// Both calls share one errmes, and nothing tests it between them.
void m00001(pass_arguments& a, std::string& errmes) {
  model_steps::run_steps(m00001_steps, a, errmes);
  // Runs after the steps because it closes the pass.
  model_steps::end_of_pass_range_check(a, errmes);
}

}  // namespace sage_sequence

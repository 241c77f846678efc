// Generated statement-sequence routine m00001: statements 5 to 75 of the model.
#include <array>

#include "kopa/formula_routines.h"
#include "kopa/statement_sequence.h"

namespace kopa_sequence {

namespace {
// Holds statements 5 to 75 as rows of data and hands them to run_steps, so the routine has no
// control flow of its own. Each row gives a statement number and a kind; the formula rows add the
// routine for that statement and a text label. The numbers have gaps (24 is followed by 26, 47 by
// 51), so a row's position can't stand in for its statement number. Labels repeat as well: 66 and
// 67 both carry ALLDEMAND but call different routines, s00006 and s00007.
const std::array steps_table{
    step{5, step_kind::set},
    step{6, step_kind::set},
    step{7, step_kind::set},
    step{8, step_kind::set},
    step{9, step_kind::set},
    step{10, step_kind::set},
    step{11, step_kind::set},
    step{12, step_kind::set},
    step{13, step_kind::subset},
    step{14, step_kind::set},
    step{15, step_kind::subset},
    step{16, step_kind::set},
    step{17, step_kind::set},
    step{18, step_kind::subset},
    step{19, step_kind::subset},
    step{20, step_kind::set},
    step{21, step_kind::set},
    step{22, step_kind::subset},
    step{23, step_kind::subset},
    step{24, step_kind::subset},
    step{26, step_kind::formula, kopa_formulas::s00001, "DEFREGSHR"},
    step{30, step_kind::read_write},
    step{31, step_kind::read_write},
    step{32, step_kind::read_write},
    step{35, step_kind::read_write},
    step{36, step_kind::read_write},
    step{44, step_kind::read_write},
    step{45, step_kind::read_write},
    step{46, step_kind::read_write},
    step{47, step_kind::read_write},
    step{51, step_kind::formula, kopa_formulas::s00002, "COSTS"},
    step{52, step_kind::formula, kopa_formulas::s00003, "MAKE_C"},
    step{53, step_kind::formula, kopa_formulas::s00004, "DIFFIND"},
    step{54, step_kind::read_write},
    step{55, step_kind::read_write},
    step{56, step_kind::read_write},
    step{58, step_kind::read_write},
    step{65, step_kind::formula, kopa_formulas::s00005, "MARDEMAND"},
    step{66, step_kind::formula, kopa_formulas::s00006, "ALLDEMAND"},
    step{67, step_kind::formula, kopa_formulas::s00007, "ALLDEMAND"},
    step{68, step_kind::formula, kopa_formulas::s00008, "MAKE_I"},
    step{69, step_kind::formula, kopa_formulas::s00009, "MAKE_I"},
    step{70, step_kind::formula, kopa_formulas::s00010, "ALLSUPPLY"},
    step{71, step_kind::formula, kopa_formulas::s00011, "ALLSUPPLY"},
    step{72, step_kind::formula, kopa_formulas::s00012, "ALLSUPPLY"},
    step{73, step_kind::formula, kopa_formulas::s00013, "DIFFCOM"},
    step{74, step_kind::formula, kopa_formulas::s00014, "SUPPRATIO"},
    step{75, step_kind::formula, kopa_formulas::s00015, "SUPPRATIO"},
};
}  // namespace

// Views steps_table without copying it. The table has static storage, so the span stays valid for
// the whole run.
const std::span<const step> m00001_steps{steps_table};

void m00001(pass_arguments& a, std::string& errmes) {
  // The body adds nothing around the table, so changing the rows is enough to change what
  // run_steps is given.
  run_steps(m00001_steps, a, errmes);
}

}  // namespace kopa_sequence

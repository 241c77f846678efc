// Generated statement-sequence routine m00002: statements 78 to 136 of the model.
#include <array>

#include "kopa/formula_routines.h"
#include "kopa/statement_sequence.h"

namespace kopa_sequence {

namespace {
// Passes statements 78 to 136 to run_steps as one ordered table, in which the same short run of
// statements comes round four times. A round has a TEMTOTCSD formula, a zerodivide_c1 row, a
// SOURCESHR formula, a TRADE formula and two read_write rows. The first is 101 to 106: s00023, the
// zerodivide_c1 row, s00024, s00025, then 105 and 106. The others have their zerodivide_c1 rows at
// 109, 119 and 126. The rounds share labels but not routines, so tell them apart by statement
// number and keep each row inside its own round.
const std::array steps_table{
    step{78, step_kind::read_write},
    step{79, step_kind::read_write},
    step{80, step_kind::read_write},
    step{81, step_kind::formula, kopa_formulas::s00016, "OWNSHARE"},
    step{82, step_kind::formula, kopa_formulas::s00017, "OWNSHARE"},
    step{83, step_kind::formula, kopa_formulas::s00018, "OWNSHARE"},
    step{84, step_kind::formula, kopa_formulas::s00019, "OTHSHARE"},
    step{85, step_kind::read_write},
    step{86, step_kind::read_write},
    step{87, step_kind::read_write},
    step{88, step_kind::read_write},
    step{89, step_kind::read_write},
    step{90, step_kind::read_write},
    step{91, step_kind::read_write},
    step{98, step_kind::formula, kopa_formulas::s00020, "SOURCESHR"},
    step{99, step_kind::formula, kopa_formulas::s00021, "SOURCESHR"},
    step{100, step_kind::formula, kopa_formulas::s00022, "TEMTOTCSD"},
    step{101, step_kind::formula, kopa_formulas::s00023, "TEMTOTCSD"},
    step{102, step_kind::zerodivide_c1},
    step{103, step_kind::formula, kopa_formulas::s00024, "SOURCESHR"},
    step{104, step_kind::formula, kopa_formulas::s00025, "TRADE"},
    step{105, step_kind::read_write},
    step{106, step_kind::read_write},
    step{107, step_kind::formula, kopa_formulas::s00026, "SOURCESHR"},
    step{108, step_kind::formula, kopa_formulas::s00027, "TEMTOTCSD"},
    step{109, step_kind::zerodivide_c1},
    step{110, step_kind::formula, kopa_formulas::s00028, "SOURCESHR"},
    step{111, step_kind::formula, kopa_formulas::s00029, "TRADE"},
    step{112, step_kind::read_write},
    step{113, step_kind::read_write},
    step{114, step_kind::set},
    step{115, step_kind::subset},
    step{116, step_kind::formula, kopa_formulas::s00030, "SOURCESHR"},
    step{117, step_kind::formula, kopa_formulas::s00031, "SOURCESHR"},
    step{118, step_kind::formula, kopa_formulas::s00032, "TEMTOTCSD"},
    step{119, step_kind::zerodivide_c1},
    step{120, step_kind::formula, kopa_formulas::s00033, "SOURCESHR"},
    step{122, step_kind::formula, kopa_formulas::s00034, "TRADE"},
    step{123, step_kind::read_write},
    step{124, step_kind::read_write},
    step{125, step_kind::formula, kopa_formulas::s00035, "TEMTOTCSD"},
    step{126, step_kind::zerodivide_c1},
    step{127, step_kind::formula, kopa_formulas::s00036, "SOURCESHR"},
    step{128, step_kind::formula, kopa_formulas::s00037, "TRADE"},
    step{129, step_kind::read_write},
    step{130, step_kind::read_write},
    step{131, step_kind::set},
    step{132, step_kind::subset},
    step{133, step_kind::subset},
    step{135, step_kind::read_write},
    step{136, step_kind::formula, kopa_formulas::s00038, "MARWGT"},
};
}  // namespace

// The compiler deduces the array's size from its rows and the span takes its length from the
// array, so a new row needs no count changed.
const std::span<const step> m00002_steps{steps_table};

// The formula routines run on from the previous sequence, from s00016 at statement 81 to s00038 at
// statement 136.
void m00002(pass_arguments& a, std::string& errmes) {
  run_steps(m00002_steps, a, errmes);
}

}  // namespace kopa_sequence

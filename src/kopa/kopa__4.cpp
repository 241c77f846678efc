// Generated statement-sequence routine m00004: statements 204 to 235 of the model.
#include <array>

#include "kopa/formula_routines.h"
#include "kopa/statement_sequence.h"

namespace kopa_sequence {

namespace {
// Feeds statements 204 to 235 to run_steps and then makes the range check that ends the pass. The
// four assertions each stand between two formulas with the same label: 208 and 210 around 209 are
// both TEMTOTCSMD, 214 and 216 around 215 both TEMTOTCR. TEMTOTCR alone labels nine formulas from
// 214 to 227, so the read_write and assertion rows among them depend on their exact place in the
// order.
const std::array steps_table{
    step{204, step_kind::formula, kopa_formulas::s00063, "TEMTOTCSD"},
    step{205, step_kind::read_write},
    step{206, step_kind::formula, kopa_formulas::s00064, "TEMTOTCSD"},
    step{207, step_kind::read_write},
    step{208, step_kind::formula, kopa_formulas::s00065, "TEMTOTCSMD"},
    step{209, step_kind::assertion, kopa_formulas::s00066, "Assertion near line 303"},
    step{210, step_kind::formula, kopa_formulas::s00067, "TEMTOTCSMD"},
    step{211, step_kind::read_write},
    step{212, step_kind::formula, kopa_formulas::s00068, "TEMTOTCSMD"},
    step{213, step_kind::read_write},
    step{214, step_kind::formula, kopa_formulas::s00069, "TEMTOTCR"},
    step{215, step_kind::assertion, kopa_formulas::s00070, "Assertion near line 316"},
    step{216, step_kind::formula, kopa_formulas::s00071, "TEMTOTCR"},
    step{217, step_kind::read_write},
    step{218, step_kind::formula, kopa_formulas::s00072, "TEMTOTCR"},
    step{219, step_kind::read_write},
    step{220, step_kind::formula, kopa_formulas::s00073, "TEMTOTCR"},
    step{221, step_kind::formula, kopa_formulas::s00074, "TEMTOTCR"},
    step{222, step_kind::assertion, kopa_formulas::s00075, "Assertion near line 332"},
    step{223, step_kind::formula, kopa_formulas::s00076, "TEMTOTCR"},
    step{224, step_kind::read_write},
    step{225, step_kind::formula, kopa_formulas::s00077, "TEMTOTCR"},
    step{226, step_kind::formula, kopa_formulas::s00078, "TEMTOTCR"},
    step{227, step_kind::formula, kopa_formulas::s00079, "TEMTOTCR"},
    step{228, step_kind::read_write},
    step{229, step_kind::formula, kopa_formulas::s00080, "TRADMAR_CS"},
    step{230, step_kind::formula, kopa_formulas::s00081, "TEMTOTMRD"},
    step{231, step_kind::assertion, kopa_formulas::s00082, "Assertion near line 345"},
    step{232, step_kind::formula, kopa_formulas::s00083, "TEMTOTMRD"},
    step{233, step_kind::read_write},
    step{234, step_kind::formula, kopa_formulas::s00084, "TEMTOTMRD"},
    step{235, step_kind::read_write},
};
}  // namespace

// Refers to the table above by address and length, so the rows exist only once.
const std::span<const step> m00004_steps{steps_table};

void m00004(pass_arguments& a, std::string& errmes) {
  run_steps(m00004_steps, a, errmes);
  // Of the four sequence routines only this one, which holds the highest statement numbers, makes
  // this call. It comes after run_steps, once the table has been handled, and gets the same
  // errmes.
  end_of_pass_range_check(a, errmes);
}

}  // namespace kopa_sequence

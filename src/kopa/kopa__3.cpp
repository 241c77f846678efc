// Generated statement-sequence routine m00003: statements 137 to 203 of the model.
#include <array>

#include "kopa/formula_routines.h"
#include "kopa/statement_sequence.h"

namespace kopa_sequence {

namespace {
// Gives run_steps statements 137 to 203, which mix formulas with assertions, transfers and
// zerodivide rows. Assertions name a routine just as formulas do and share one numbering with
// them: s00052 at 158 is an assertion, s00053 at 160 a formula. The zerodivide rows have no
// routine or label, so nullptr and {} fill those places to reach the value at the end. That value
// is 0.0f at 139 and 200 but 1.0f at 159, just ahead of the SCALEMRD formula, so these rows need
// to keep their places among the formulas.
const std::array steps_table{
    step{137, step_kind::formula, kopa_formulas::s00039, "TRADMAR"},
    step{138, step_kind::formula, kopa_formulas::s00040, "TRADMAR"},
    step{139, step_kind::zerodivide, nullptr, {}, 0.0f},
    step{140, step_kind::formula, kopa_formulas::s00041, "TEMTOTCSMD"},
    step{141, step_kind::formula, kopa_formulas::s00042, "TRADMAR"},
    step{143, step_kind::formula, kopa_formulas::s00043, "TRADMAR_CS"},
    step{144, step_kind::formula, kopa_formulas::s00044, "SUPPMAR"},
    step{145, step_kind::formula, kopa_formulas::s00045, "SUPPMAR"},
    step{146, step_kind::formula, kopa_formulas::s00046, "SUPPMAR"},
    step{148, step_kind::read_write},
    step{149, step_kind::formula, kopa_formulas::s00047, "LOCMAR"},
    step{150, step_kind::formula, kopa_formulas::s00048, "SUPPMAR"},
    step{151, step_kind::formula, kopa_formulas::s00049, "SUPPMAR"},
    step{152, step_kind::formula, kopa_formulas::s00050, "TRADMAR_CS"},
    step{153, step_kind::formula, kopa_formulas::s00051, "TEMTOTMRD"},
    step{154, step_kind::read_write},
    step{155, step_kind::read_write},
    step{156, step_kind::read_write},
    step{157, step_kind::read_write},
    step{158, step_kind::assertion, kopa_formulas::s00052, "Assertion no 1"},
    step{159, step_kind::zerodivide, nullptr, {}, 1.0f},
    step{160, step_kind::formula, kopa_formulas::s00053, "SCALEMRD"},
    step{161, step_kind::formula, kopa_formulas::s00054, "SUPPMAR"},
    step{164, step_kind::read_write},
    step{165, step_kind::read_write},
    step{166, step_kind::read_write},
    step{167, step_kind::read_write},
    step{168, step_kind::read_write},
    step{169, step_kind::read_write},
    step{170, step_kind::read_write},
    step{171, step_kind::read_write},
    step{172, step_kind::read_write},
    step{173, step_kind::read_write},
    step{174, step_kind::read_write},
    step{175, step_kind::read_write},
    step{176, step_kind::read_write},
    step{177, step_kind::read_write},
    step{178, step_kind::read_write},
    step{179, step_kind::read_write},
    step{180, step_kind::read_write},
    step{181, step_kind::transfer},
    step{182, step_kind::transfer},
    step{184, step_kind::read_write},
    step{190, step_kind::formula, kopa_formulas::s00055, "V1LAB_O"},
    step{191, step_kind::formula, kopa_formulas::s00056, "V1CAP"},
    step{192, step_kind::formula, kopa_formulas::s00057, "V1LND"},
    step{193, step_kind::formula, kopa_formulas::s00058, "V1PTX"},
    step{194, step_kind::formula, kopa_formulas::s00059, "V1LAB"},
    step{195, step_kind::read_write},
    step{196, step_kind::read_write},
    step{197, step_kind::read_write},
    step{198, step_kind::read_write},
    step{199, step_kind::read_write},
    step{200, step_kind::zerodivide, nullptr, {}, 0.0f},
    step{201, step_kind::assertion, kopa_formulas::s00060, "Check TRADMAR = 0 where TRADE=0"},
    step{202, step_kind::formula, kopa_formulas::s00061, "TEMTOTCSD"},
    step{203, step_kind::assertion, kopa_formulas::s00062, "Assertion near line 292"},
};
}  // namespace

// SUPPMAR labels six formulas in this table (144 to 146, 150, 151 and 161), with other statements
// between them; the label alone does not identify a row.
const std::span<const step> m00003_steps{steps_table};

// The table ends between two TEMTOTCSD formulas: 202 is here, assertion 203 closes the sequence
// and 204 opens m00004. The two routines therefore have to run in number order.
void m00003(pass_arguments& a, std::string& errmes) {
  run_steps(m00003_steps, a, errmes);
}

}  // namespace kopa_sequence

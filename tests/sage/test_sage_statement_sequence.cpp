// sage's statement sequence against its own statement tables (sage.axs and sage.axt as the
// build writes them beside the program): each statement that does work on a pass has its
// row, in statement order, and each formula and the assertion its own routine.
#include <gmock/gmock.h>

#include <array>
#include <string>
#include <vector>

#include "../support/statement_rows.h"
#include "sage/formula_routines.h"
#include "sage/statement_sequence.h"
#include "sage_tables_fixture.h"

namespace {

using SageStatementSequence = SageTablesTest;

TEST_F(SageStatementSequence, EveryStatementOfSageHasItsRowInOrder) {
  using namespace sage_formulas;
  const std::array<void (*)(std::string&), 13> routines{s00001, s00002, s00003, s00004, s00005, s00006, s00007,
                                                        s00008, s00009, s00010, s00011, s00012, s00013};
  const std::vector<model_steps::step> rows(sage_sequence::m00001_steps.begin(), sage_sequence::m00001_steps.end());
  kopa_test::expect_rows_match_tables(rows, routines);
}

}  // namespace

// sage's statement sequence against its own statement tables (sage.axs and sage.axt as the
// build writes them beside the program): each statement that does work on a pass has its
// row, in statement order, and each formula and the assertion its own routine.
#include <gmock/gmock.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "../model_program/main_program_fixture.h"
#include "../support/statement_rows.h"
#include "files/build_identity.h"
#include "header_array/header_array_hooks.h"
#include "sage/formula_routines.h"
#include "sage/sage_model.h"
#include "sage/statement_sequence.h"

namespace {

class SageStatementSequence : public MainProgramTest {
 protected:
  void SetUp() override {
    MainProgramTest::SetUp();
    set_this_model(sage_model());
    header_array_register_hooks();
    std::string e;
    qdscmp(e);
    const auto r = kopa_test::run_captured(
        [&] { open_and_fill_tables(std::filesystem::path(SAGE_BINARY).parent_path() / "sage"); });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
  }
};

TEST_F(SageStatementSequence, EveryStatementOfSageHasItsRowInOrder) {
  using namespace sage_formulas;
  const std::array<void (*)(std::string&), 13> routines{s00001, s00002, s00003, s00004, s00005, s00006, s00007,
                                                        s00008, s00009, s00010, s00011, s00012, s00013};
  const std::vector<model_steps::step> rows(sage_sequence::m00001_steps.begin(), sage_sequence::m00001_steps.end());
  kopa_test::expect_rows_match_tables(rows, routines);
}

}  // namespace

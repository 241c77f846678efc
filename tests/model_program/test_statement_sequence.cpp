// The model's statement sequence against kopa's own statement tables (the auxiliary files
// the build writes beside the program): every SET, SUBSET, READ, WRITE, DISPLAY,
// TRANSFER, FORMULA, ASSERTION and ZERODIVIDE statement has its row, in statement order,
// handed to the service of its kind, and each formula or assertion to its own routine.
#include <gmock/gmock.h>

#include <array>
#include <string>
#include <vector>

#include "files/build_identity.h"
#include "header_array/header_array_hooks.h"
#include "kopa/formula_routines.h"
#include "kopa/statement_sequence.h"
#include "../support/statement_rows.h"
#include "main_program_fixture.h"

namespace {

class StatementSequence : public MainProgramTest {
 protected:
  void SetUp() override {
    MainProgramTest::SetUp();
    header_array_register_hooks();
    std::string e;
    qdscmp(e);
    const auto r = kopa_test::run_captured(
        [&] { open_and_fill_tables(std::filesystem::path(KOPA_BINARY).parent_path() / "kopa"); });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
  }
};

TEST_F(StatementSequence, EveryStatementOfKopaHasItsRowInOrder) {
  using namespace kopa_formulas;
  const std::array<void (*)(std::string&), 84> routines{
      s00001, s00002, s00003, s00004, s00005, s00006, s00007, s00008, s00009, s00010, s00011, s00012,
      s00013, s00014, s00015, s00016, s00017, s00018, s00019, s00020, s00021, s00022, s00023, s00024,
      s00025, s00026, s00027, s00028, s00029, s00030, s00031, s00032, s00033, s00034, s00035, s00036,
      s00037, s00038, s00039, s00040, s00041, s00042, s00043, s00044, s00045, s00046, s00047, s00048,
      s00049, s00050, s00051, s00052, s00053, s00054, s00055, s00056, s00057, s00058, s00059, s00060,
      s00061, s00062, s00063, s00064, s00065, s00066, s00067, s00068, s00069, s00070, s00071, s00072,
      s00073, s00074, s00075, s00076, s00077, s00078, s00079, s00080, s00081, s00082, s00083, s00084};
  std::vector<kopa_sequence::step> rows;
  for (const auto part : {kopa_sequence::m00001_steps, kopa_sequence::m00002_steps, kopa_sequence::m00003_steps,
                          kopa_sequence::m00004_steps})
    rows.insert(rows.end(), part.begin(), part.end());

  kopa_test::expect_rows_match_tables(rows, routines);
}

}  // namespace

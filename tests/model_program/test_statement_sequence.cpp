// The model's statement sequence against kopa's own statement tables (the auxiliary files
// the build writes beside the program): every SET, SUBSET, READ, WRITE, DISPLAY,
// TRANSFER, FORMULA, ASSERTION and ZERODIVIDE statement has its row, in statement order,
// handed to the service of its kind, and each formula or assertion to its own routine.
#include <gmock/gmock.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "files/build_identity.h"
#include "header_array/header_array_hooks.h"
#include "kopa/formula_routines.h"
#include "kopa/statement_steps.h"
#include "main_program_fixture.h"
#include "model_tables/wnmzcom1.h"

namespace {

using kopa_sequence::step_kind;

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
  const std::map<std::string, std::vector<step_kind>> kinds = {
      {"st", {step_kind::set}},
      {"ss", {step_kind::subset}},
      {"rd", {step_kind::read_write}},
      {"wr", {step_kind::read_write}},
      {"ds", {step_kind::read_write}},
      {"tr", {step_kind::transfer}},
      {"fm", {step_kind::formula, step_kind::assertion}},
      {"zd", {step_kind::zerodivide, step_kind::zerodivide_c1}},
  };
  std::vector<kopa_sequence::step> rows;
  for (const auto part : {kopa_sequence::m00001_steps, kopa_sequence::m00002_steps, kopa_sequence::m00003_steps,
                          kopa_sequence::m00004_steps})
    rows.insert(rows.end(), part.begin(), part.end());

  const auto& t = wnmzcom1::tables;
  size_t next = 0;
  int32_t list_position = 0;  // entries of csrig before the group
  for (int32_t g = 1; g <= t.numig; ++g) {
    SCOPED_TRACE(g);
    const std::string kind = std::string(t.igtp(g)).substr(0, 2);
    const int32_t first_entry = t.ncsrig(g) > 0 ? t.csrig(int64_t{list_position} + 1) : 0;
    list_position += t.ncsrig(g);
    const auto k = kinds.find(kind);
    if (k == kinds.end()) continue;  // declarations: no row
    ASSERT_LT(next, rows.size());
    const auto& row = rows[next++];
    EXPECT_EQ(row.ig, g);
    EXPECT_THAT(k->second, testing::Contains(row.kind));
    if (kind == "fm") {
      // An assertion's list begins with the marker -100.
      EXPECT_EQ(row.kind == step_kind::assertion, first_entry == -100);
      const int32_t n = t.igtbn(g);
      ASSERT_TRUE(n >= 1 && n <= 84) << n;
      EXPECT_EQ(row.routine, routines[static_cast<size_t>(n - 1)]) << "routine of formula " << n;
    }
  }
  EXPECT_EQ(next, rows.size());
}

}  // namespace

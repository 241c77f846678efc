// The closure and shocks written to the shock work file and read back by MZRESL.
#include <gmock/gmock.h>

#include "command_file/kvinc1.h"
#include "command_file/sim_settings.h"
#include "simulation/step_shocks.h"
#include "solution_files/shock_work_file.h"
#include "../support/solution_tables.h"

using testing::HasSubstr;

namespace {

// Three condensed variables of sizes 4, 1 and 3: the first partly exogenous and partly
// shocked, the second exogenous and shocked, the third endogenous.
struct ShockWorkFile : kopa_test::SolutionTables {
  const std::vector<int32_t> sizes{4, 1, 3};
  const std::vector<int32_t> excmp{2, 1, 0}, endcmp{2, 0, 3}, shcomp{1, 1, 0};
  const std::vector<int32_t> exlst{1, 4}, endlst{2, 3}, shlst{4};
  const std::vector<float> shock{2.5f, -7.25f};

  void SetUp() override {
    kopa_test::SolutionTables::SetUp();
    kvinc1.numcvc = 3;
    model_tables::alloc_once("TEST", e, 3, kvinc1.cvcncp, kvinc1.excmp, kvinc1.endcmp, kvinc1.shcomp);
    std::copy(sizes.begin(), sizes.end(), kvinc1.cvcncp.data().begin());
    kvinc5.mmlist = 9;
    model_tables::alloc_once("TEST", e, 9, kvinc5.exlst, kvinc5.endlst, kvinc5.shlst);
    kvinc5.mmshk = 9;
    model_tables::alloc_once("TEST", e, 9, kvinc5.shock);
  }
  void write(const std::string& name, std::span<const float> values) {
    const int32_t u = open_file(name, "new", false);
    shock_work_file::write_closure(u, 3, {excmp, endcmp, shcomp, exlst, endlst, shlst, values}, 0.1f, e);
    close(u);
  }
  float read(const std::string& name) {
    const int32_t u = open_file(name, "old", false);
    float uma28 = -1.0f;
    shock_work_file::mzresl(u, uma28, e);
    close(u);
    return uma28;
  }
  template <class T>
  static std::vector<T> first(const model_tables::column<T>& c, int32_t n) {
    return {c.data().begin(), c.data().begin() + n};
  }
};

TEST_F(ShockWorkFile, ClosureAndShocksReadBackAsWritten) {
  write("sim.swk", shock);
  EXPECT_FLOAT_EQ(read("sim.swk"), 0.1f);
  EXPECT_EQ(first(kvinc1.excmp, 3), excmp);
  EXPECT_EQ(first(kvinc1.endcmp, 3), endcmp);
  EXPECT_EQ(first(kvinc1.shcomp, 3), shcomp);
  EXPECT_EQ(kvinc5.texlst, 2);
  EXPECT_EQ(kvinc5.tndlst, 2);
  EXPECT_EQ(kvinc5.tshlst, 1);
  EXPECT_EQ(first(kvinc5.exlst, 2), exlst);
  EXPECT_EQ(first(kvinc5.endlst, 2), endlst);
  EXPECT_EQ(first(kvinc5.shlst, 1), shlst);
  EXPECT_EQ(kvinc5.tshock, 2);
  EXPECT_EQ(first(kvinc5.shock, 2), shock);
}

// The shocks of a complementarity run's own closure replace the last item again and again
// (a shorter one leaves nothing of the longer one behind); the items before it stay.
TEST_F(ShockWorkFile, ComplementarityShocksReplaceTheLastItemOnly) {
  write("cp.swk", shock);
  const int32_t u = open_file("cp.swk", "wro", false);
  std::vector<float> got(9, 0.0f);
  int32_t n = 0;
  for (const std::vector<float>& shci : {std::vector<float>{1.0f, 2.0f, 3.0f}, std::vector<float>{-4.5f}}) {
    shock_work_file::write_shci(u, shci, e);
    step_shocks::read_shock_record(u, "SHCI", got, n, e);
    EXPECT_EQ(std::vector<float>(got.begin(), got.begin() + n), shci);
  }
  close(u);
  EXPECT_FLOAT_EQ(read("cp.swk"), 0.1f);
  EXPECT_EQ(first(kvinc5.shock, 2), shock);
  EXPECT_EQ(first(kvinc1.shcomp, 3), shcomp);
}

// Shock values that do not match the shocked components are refused as a damaged file,
// the user's error, naming the file and the two items that disagree.
TEST_F(ShockWorkFile, ValueCountOtherThanTheShockedComponentsStops) {
  const std::vector<float> three{1.0f, 2.0f, 3.0f};
  write("bad.swk", three);
  const auto r = kopa_test::expect_captured_stop([&] { read("bad.swk"); });
  EXPECT_THAT(r.text, HasSubstr("E-Shock work file damaged"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr("bad.swk\" is damaged: its item \"SHOC\" holds 3 shocks for the 2 shocked "
                               "components of item \"SHCK\""));
}

// More shock values than the shock array holds stop naming its size.
TEST_F(ShockWorkFile, ShocksBeyondTheArrayStop) {
  write("big.swk", shock);
  kvinc5.mmshk = 1;
  const auto r = kopa_test::expect_captured_stop([&] { read("big.swk"); });
  EXPECT_THAT(r.text, HasSubstr("E-Parameter value problem"));
  EXPECT_THAT(r.out, HasSubstr("MMSHK"));
}

}  // namespace

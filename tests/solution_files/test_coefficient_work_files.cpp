// Coefficient values carried through work files: the Update Work file written and read
// back (then deleted), and the temporary UDC file, each a header-array file.
#include <gmock/gmock.h>

#include "../support/value_fixture.h"
#include "files/files_hooks.h"
#include "header_array/har_files.h"
#include "header_array/header_array_hooks.h"
#include "files/file_open.h"
#include "files/units.h"
#include "files/closing.h"
#include "simulation/run_files.h"
#include "solution_files/coefficient_values_file.h"
#include "solution_files/coefficient_work_files.h"

namespace {

class CoefficientWorkFiles : public kopa_test::ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    files_register_hooks();
    header_array_register_hooks();
    auto& t = wnmzcom1::tables;
    for (int32_t c = 1; c <= t.numcs; ++c) {
      t.cscalc(c) = 'n';
      t.cspostsim(c) = 'n';
      t.csnud(c) = 'n';
    }
    fill_reals(V);
    t.cscalc(V) = 'y';
    t.csnud(V) = 'y';
  }
};

TEST_F(CoefficientWorkFiles, UpdateWorkFileRoundTrip) {
  int32_t un = 0;
  qduni2("new", un, "UWKUN ", errmes);
  const std::string name = file("sim.uwk").string();
  bool uwkop = false;
  const auto w = kopa_test::run_captured(
      [&] { coefficient_work_files::mzrwcv('w', 'u', un, name, 1, 1, uwkop, true, errmes); });
  ASSERT_FALSE(w.stopped) << w.text;
  EXPECT_TRUE(uwkop);
  EXPECT_THAT(w.out, testing::HasSubstr("(Writing the Update Work file.)"));
  clseq(un, "keep", errmes);
  EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), name}), 0);
  bool opened = false;
  opflpn(un, name, "old", "header", opened, errmes);
  ASSERT_TRUE(opened);
  const std::vector<float> written = kopa_test::store_of_test.reals[V];
  std::fill(kopa_test::store_of_test.reals[V].begin(), kopa_test::store_of_test.reals[V].end(), 0.0f);
  const auto r = kopa_test::run_captured(
      [&] { coefficient_work_files::mzrwcv('r', 'u', un, name, 1, 1, uwkop, true, errmes); });
  ASSERT_FALSE(r.stopped) << r.text;
  EXPECT_EQ(kopa_test::store_of_test.reals[V], written);
  EXPECT_FALSE(uwkop);
  EXPECT_FALSE(std::filesystem::exists(name));
}

// The temporary UDC file of calculation 2 (sim.uc6) holds the values under 0001 as a
// header-array file.
TEST_F(CoefficientWorkFiles, TemporaryUdcFileIsAHeaderArrayFile) {
  run_files::record.udcfil = fixed_field::fit(file("sim.udc").string(), 512);
  coefficient_values_file::write_request rq;
  rq.acttp = "udctmp";
  rq.kmstsl = 2;
  const auto out = kopa_test::run_captured([&] { coefficient_values_file::mzwacv(rq, errmes); });
  ASSERT_FALSE(out.stopped) << out.text;
  const std::string name = file("sim.uc6").string();
  EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), name}), 0);
  int32_t un = 0;
  qduni2("new", un, "CHECK ", errmes);
  bool opened = false;
  opflpn(un, name, "old", "header", opened, errmes);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(har_files::file_has_header(un, "0001"));
  clseq(un, "keep", errmes);
}

}  // namespace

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
#include "header_array/classic_writes.h"
#include "reads_writes/coefficient_value_writer.h"
#include "simulation/run_files.h"
#include "solution_files/coefficient_values_file.h"
#include "solution_files/coefficient_work_files.h"

namespace {

// Only V is flagged as computed and as needed for updates, so a test can tell its values apart
// from those of coefficients that should stay out of the file.
class CoefficientWorkFiles : public kopa_test::ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    files_register_hooks();
    header_array_register_hooks();
    auto& tables = wnmzcom1::tables;
    // Coefficient numbers start at 1. The flags are cleared for the whole model before V is
    // marked, so the order of these two steps matters.
    for (int32_t c = 1; c <= tables.numcs; ++c) {
      tables.cscalc(c) = 'n';
      tables.cspostsim(c) = 'n';
      tables.csnud(c) = 'n';
    }
    fill_reals(V);
    tables.cscalc(V) = 'y';
    tables.csnud(V) = 'y';
  }
};

// The write opens the file itself and reports that through uwkop. The read then finds uwkop still
// true, takes the values, clears uwkop and deletes the file, which is why this test ends without
// closing the unit.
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
  // The file is kept and closed here because the layout checker, a separate Python process, opens
  // it by name.
  clseq(un, "keep", errmes);
  EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), name}), 0);
  bool opened = false;
  // It is reopened on the same unit, the one mzrwcv is given again for the read.
  opflpn(un, name, "old", "header", opened, errmes);
  ASSERT_TRUE(opened);
  const std::vector<float> written = kopa_test::store_of_test.reals[V];
  // With the store zeroed, the written values can only come back from the file.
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
  // The temporary file's name is built from this one: the stem sim stays and the suffix changes to
  // uc6 for calculation 2.
  run_files::record.udcfil = fixed_field::fit(file("sim.udc").string(), 512);
  coefficient_values_file::write_request rq;
  rq.acttp = "udctmp";
  rq.kmstsl = 2;
  const auto out = kopa_test::run_captured([&] { coefficient_values_file::mzwacv(rq, errmes); });
  ASSERT_FALSE(out.stopped) << out.text;
  const std::string name = file("sim.uc6").string();
  EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), name}), 0);
  int32_t un = 0;
  // The writer was not given a unit, so the test gets one of its own to look into the finished
  // file.
  qduni2("new", un, "CHECK ", errmes);
  bool opened = false;
  opflpn(un, name, "old", "header", opened, errmes);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(har_files::file_has_header(un, "0001"));
  clseq(un, "keep", errmes);
}

// Pre-simulation values from an old SLC file: its CSCL decides which coefficients are
// read (V, not the allocated W whose flag there is 'n'), and V gets the file's values.
TEST_F(CoefficientWorkFiles, OldSlcFileValuesOfItsComputedCoefficients) {
  auto& tables = wnmzcom1::tables;
  // W gets storage and values too, so a read that wrongly included it would have somewhere to put
  // them and would be noticed.
  fill_reals(W);
  int32_t un = 0;
  qduni2("new", un, "BCVUN ", errmes);
  const std::string name = file("base.slc").string();
  bool opened = false;
  opflpn(un, name, "new", "header", opened, errmes);
  ASSERT_TRUE(opened);
  // The two lists written from this have zero entries; the single blank string only gives putcv an
  // element to point at.
  const std::vector<std::string> no_reads{std::string(70, ' ')};
  putcv(un, "RDTX", no_reads, 1, 1, 0, 1, "RDTXOR", errmes);
  putcv(un, "RDLN", no_reads, 1, 1, 0, 70, "RDLNM", errmes);
  std::vector<std::string> cscl(static_cast<size_t>(tables.numcs), "n");
  // The vector counts from 0 but V counts from 1.
  cscl[V - 1] = "y";
  putcv(un, "CSCL", cscl, tables.numcs, 1, tables.numcs, 1, "CSCALC", errmes);
  // V's values go under header 0001 while the store still holds them; they are zeroed only after
  // the file is closed.
  mzwcuvv("cs", V, "har", un, "0001", "V", false, true, errmes);
  clnwhf(un, "keep", errmes);
  const std::vector<float> on_file = kopa_test::store_of_test.reals[V];
  std::fill(kopa_test::store_of_test.reals[V].begin(), kopa_test::store_of_test.reals[V].end(), 0.0f);
  const std::vector<float> w_before = kopa_test::store_of_test.reals[W];
  tables.cscalc(W) = 'y';  // the file says otherwise
  opflpn(un, name, "old", "header", opened, errmes);
  ASSERT_TRUE(opened);
  bool uwkop = false;
  // Mode 'b' takes the computed flags from the file before it reads values, so the 'y' just set
  // for W is overwritten and W is passed over.
  const auto r = kopa_test::run_captured(
      [&] { coefficient_work_files::mzrwcv('r', 'b', un, name, 1, 1, uwkop, false, errmes); });
  ASSERT_FALSE(r.stopped) << r.text;
  EXPECT_THAT(r.out, testing::HasSubstr("(Reading pre-sim values from the old SLC file.)"));
  EXPECT_EQ(kopa_test::store_of_test.reals[V], on_file);
  EXPECT_EQ(kopa_test::store_of_test.reals[W], w_before);
  // The flag in memory now agrees with the file, so the read changes the model's tables as well as
  // the values.
  EXPECT_EQ(tables.cscalc(W), 'n');
  // Here the test closes the unit and keeps the file, unlike the Update Work file, which its
  // reader deletes.
  clseq(un, "keep", errmes);
}

}  // namespace

// Coefficient scratch files: one header-array file per coefficient in the run's own
// scratch folder, written and read back through the registered coefficient writer and
// reader, with the names checked and the folder removed at the end of the run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "coefficient_fixture.h"
#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/qdbas1.h"
#include "files/files_hooks.h"
#include "files/units.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/header_array_hooks.h"
#include "model_tables/coefficient_sizes.h"
#include "command_file/mzbas1.h"
#include "model_tables/psimmod1.h"
#include "model_tables/scratch_files.h"
#include "model_tables/value_writer_services.h"

using testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

using kopa_test::run_captured;
auto& T() { return wnmzcom1::tables; }

// What the reader was asked for, and the long name it found.
struct read_request {
  std::string header, lname;
  std::array<int32_t, 7> argsets{};
  bool postsim = false, report = false;
  std::string chstel;
};
read_request last_read;

// A coefficient writer and reader for single-precision real coefficients, on the
// header-array layer.
void write_coefficient(int32_t csno, int32_t unit, std::string_view header, std::string_view longname,
                       std::string& errmes) {
  const auto& v = T().kvsinglevectargetarr(csno).vector.data();
  const auto n = static_cast<int32_t>(v.size());
  putrv(unit, header, std::span<const float>(v), n, 1, n, 1, longname, errmes);
}
void read_coefficient(int32_t unit, std::string_view header, int32_t csno, const std::array<int32_t, 7>& argsets,
                      bool doingpostsim, std::string_view chstel, bool report, std::string& errmes) {
  auto& v = T().kvsinglevectargetarr(csno).vector.data();
  const auto n = static_cast<int32_t>(v.size());
  int32_t nr = 0, nc = 0;
  std::string lname(70, ' ');
  getrvn(unit, header, std::span<float>(v), n, 1, nr, nc, lname, errmes);
  last_read = {std::string(header), lname, argsets, doingpostsim, report, std::string(chstel)};
}

class ScratchFiles : public kopa_test::coefficient_model {
 protected:
  fs::path temp;
  std::string errmes = std::string(70, ' ');

  void SetUp() override {
    kopa_test::coefficient_model::SetUp();
    files_register_hooks();
    header_array_register_hooks();
    int32_t u = 0;
    qduni2("begin", u, std::string_view(), errmes);
    temp = kopa_test::make_test_dir("model_tables");
    qdbas1_variables.envvaluetempknown = true;
    qdbas1_variables.envvaluetempasstring = temp.string();
    value_writer_services.mzwcvva = write_coefficient;
    value_writer_services.mzrdpcu = read_coefficient;
    last_read = {};
  }
  void TearDown() override {
    kopa_test::coefficient_model::TearDown();
    kopa_test::remove_test_dir(temp);
  }
  // Coefficients 1..n, number n named `name` over one set of size 3, allocated.
  void model(int32_t n, const std::string& name) {
    sets({3, 5});
    std::vector<kopa_test::coefficient_decl> cs;
    for (int32_t i = 1; i < n; ++i) cs.push_back({"C" + std::to_string(i), 'r', {2}});
    cs.push_back({name, 'r', {1}});
    coefficients(cs);
    wnmzcom1::all1kvvec("p", true, false, n, errmes);
  }
  void values(int32_t c, std::vector<float> v) { T().kvsinglevectargetarr(c).vector.data() = std::move(v); }
  std::vector<float> values(int32_t c) { return T().kvsinglevectargetarr(c).vector.data(); }
  static std::vector<fs::path> entries(const fs::path& dir) {
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(dir)) r.push_back(e.path());
    return r;
  }
};

TEST_F(ScratchFiles, WriteAndReadBackThroughTheRunsScratchFolder) {
  model(12, "ABC");
  values(12, {1.5f, 2.5f, 3.5f});
  mzrwcsscr("w", 12, errmes);

  // One new folder under the temporary folder, holding ABC.har.
  const auto dirs = entries(temp);
  ASSERT_EQ(dirs.size(), 1u);
  EXPECT_TRUE(fs::is_directory(dirs[0]));
  EXPECT_EQ(coefficient_scratch::registered_scratch_folder(), dirs[0].string());
  EXPECT_EQ(std::string(fixed_field::rtrim(mzbas1::mzbas1_vars.progscratchdir)), dirs[0].string());
  EXPECT_EQ(entries(dirs[0]), std::vector<fs::path>{dirs[0] / "ABC.har"});

  values(12, {0, 0, 0});
  psimmod1.postsimpass2 = true;
  mzrwcsscr("r", 12, errmes);
  EXPECT_EQ(values(12), (std::vector<float>{1.5f, 2.5f, 3.5f}));
  EXPECT_EQ(last_read.header, "12");
  EXPECT_EQ(last_read.lname.substr(0, 12), "ABC         ");
  EXPECT_EQ(last_read.argsets, (std::array<int32_t, 7>{1, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(last_read.postsim);
  EXPECT_TRUE(last_read.report);
  EXPECT_EQ(last_read.chstel, mzchel.chstel);
  // Every unit went back to the table.
  EXPECT_FALSE(unit_io::is_open(51));
}

TEST_F(ScratchFiles, SecondWriteReplacesTheFile) {
  model(1, "PRICE");
  values(1, {1, 2, 3});
  mzrwcsscr("w", 1, errmes);
  values(1, {7, 8, 9});
  mzrwcsscr("w", 1, errmes);
  values(1, {0, 0, 0});
  mzrwcsscr("r", 1, errmes);
  EXPECT_EQ(values(1), (std::vector<float>{7, 8, 9}));
  EXPECT_EQ(entries(fs::path(coefficient_scratch::registered_scratch_folder())).size(), 1u);
}

TEST_F(ScratchFiles, ReadingACoefficientNeverWrittenStops) {
  model(2, "NEVER");
  const auto r = run_captured([&] { mzrwcsscr("r", 2, errmes); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.text, "E-Did not open scratch file");
  EXPECT_THAT(r.out, HasSubstr("ROUTINE:MZRWCSSCR"));
}

TEST_F(ScratchFiles, UnexpectedActionStops) {
  model(1, "A");
  const auto r = run_captured([&] { mzrwcsscr("x", 1, errmes); });
  EXPECT_EQ(r.text, "E-Unexpected ACTION: x");
  EXPECT_EQ(r.exit_code, 4);
}

TEST_F(ScratchFiles, NamesThatCouldLeaveTheFolderStop) {
  for (const char* name : {"../EVIL", "A/B", "..\\B", "C:X", "", "A\tB"}) {
    SCOPED_TRACE(name);
    state_registry::reset_all();
    kopa_test::set_startup_store();
    model(1, name);
    const auto r = run_captured([&] { mzrwcsscr("w", 1, errmes); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.text, "E-Coefficient name unusable as a file name");
    EXPECT_TRUE(entries(temp).empty());  // nothing created, inside the folder or beside it
  }
}

TEST_F(ScratchFiles, FolderIsRemovedWithItsFiles) {
  model(1, "A");
  values(1, {1, 2, 3});
  mzrwcsscr("w", 1, errmes);
  const fs::path dir = coefficient_scratch::registered_scratch_folder();
  ASSERT_TRUE(fs::exists(dir / "A.har"));
  coefficient_scratch::remove_scratch_folder();
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_EQ(coefficient_scratch::registered_scratch_folder(), "");
  EXPECT_EQ(mzbas1::mzbas1_vars.progscratchdir, std::string(512, ' '));

  // Each run gets a folder of its own: a new one after removal.
  coefficient_scratch::make_scratch_folder(errmes);
  EXPECT_NE(coefficient_scratch::registered_scratch_folder(), dir.string());
}

TEST_F(ScratchFiles, FolderIsRemovedWhenTheProcessEndsAfterAStop) {
  model(1, "A");
  values(1, {1, 2, 3});
  // The child (a fork: it shares this test's temporary folder) writes a scratch file,
  // then the run ends with an error stop and the process ends, as main ends it.
  EXPECT_EXIT(
      {
        try {
          mzrwcsscr("w", 1, errmes);
          mzrwcsscr("r", 2, errmes);  // no such coefficient: the run stops
        } catch (const run_stop& s) {
          std::exit(s.exit_code);
        }
        std::exit(0);
      },
      testing::ExitedWithCode(4), "");
  EXPECT_TRUE(entries(temp).empty());
}

}  // namespace

// The real binary on unusual user input: sets read with no elements, a folder named where
// a file is expected.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../support/har_bytes.h"
#include "../support/har_units.h"
#include "../support/kopa_example.h"
#include "../support/run_state.h"
#include "header_array/classic_reads.h"
#include "run_kopa.h"

using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

// The data files are written in this process by the program's own header-array writer,
// which works on a fresh run state.
class KopaUserInputs : public kopa_test::run_state {};

// Empties a set read from a file, and every coefficient read over it.
void empty_set(auxwriter::input_data& d, const std::string& name) {
  for (auto& s : d.sets)
    if (s.name == name) s.elements.clear();
  for (auto& c : d.coefficients) {
    for (size_t k = 0; k < c.arguments.size(); ++k) {
      if (c.arguments[k] != name) continue;
      c.extents[k] = 0;
      c.values.clear();
    }
  }
}

// A set read with no elements (OCC, and the subset FINDEM) is a set of size 0: the sets
// placed after it keep their names, so the data of later sets are not blamed.
TEST_F(KopaUserInputs, SetsWithoutElementsLeaveTheOtherSetsWhole) {
  for (const char* set : {"OCC", "FINDEM"}) {
    SCOPED_TRACE(set);
    const e2e::scratch_dir d(std::string("empty_") + set);
    kopa_test::write_kopa_example(d.path, [&](auxwriter::input_data& data) { empty_set(data, set); });
    const auto r = e2e::run_kopa(d.path, {"-cmf", "run.cmf"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_THAT(r.out, Not(HasSubstr("E:Check-on-read"))) << r.out;
    const size_t size_line = r.out.find("[Set has size ", e2e::position_of(r.out, std::string(" Set '") + set + "'\n"));
    ASSERT_NE(size_line, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(size_line, 17), "[Set has size 0.]");
    // SRC and FAC, fixed sets placed after the empty one, keep their names: the data read
    // over them are not blamed.
    EXPECT_THAT(r.out, Not(HasSubstr("but expected"))) << r.out;
    EXPECT_THAT(r.out, HasSubstr("(The program has completed without error.)"));
  }
}

// A data file holding a header twice under names that differ only in letter case (DEXP,
// then dexp with other values): the model's read of DEXP takes the later one.
TEST_F(KopaUserInputs, AHeaderRepeatedInOtherLetterCaseReadsAsTheLaterOne) {
  const e2e::scratch_dir d("case"), other("case_other");
  const auto later = [](auxwriter::input_data& data) {
    for (auto& c : data.coefficients)
      if (c.name == "DISTEXP")
        for (float& v : c.values) v = 2.0f * v + 0.25f;
  };
  kopa_test::write_kopa_example(d.path);
  kopa_test::write_kopa_example(other.path, later);
  // The other data's DEXP records, renamed dexp, appended to this data's params.har.
  const std::string from = e2e::slurp(other.path / "params.har");
  const std::vector<size_t> r = har_bytes::records_of(from, "DEXP");
  ASSERT_FALSE(r.empty());
  const size_t end = r.back() + 8 + static_cast<size_t>(har_bytes::get_i32(from, r.back()));
  std::string copy = from.substr(r.front(), end - r.front());
  copy.replace(4, 4, "dexp");
  e2e::put(d.path / "params.har", e2e::slurp(d.path / "params.har") + copy);
  e2e::put(d.path / "run.cmf", e2e::slurp(d.path / "run.cmf") +
                                   "xfile (new) XOUT \"xout.har\" ;\nxwrite DISTEXP to file XOUT header \"DXCK\" ;\n");

  const auto run = e2e::run_kopa(d.path, {"-cmf", "run.cmf"});
  ASSERT_EQ(run.exit_code, 0) << run.out;
  auxwriter::input_data want = auxwriter::load_input_data(kopa_test::kopa_data_description);
  later(want);
  std::vector<float> got(14, -1.0f);
  kopa_test::open_har(91, d.path / "xout.har");
  std::string lname(70, ' '), e(70, ' ');
  getrmc(91, "DXCK", got, 7, 2, 7, 2, lname, e);
  kopa_test::close_har(91);
  for (const auto& c : want.coefficients) {
    if (c.name == "DISTEXP") {
      EXPECT_EQ(got, c.values);
    }
  }
}

// A folder named as the Command file or as a data file the run reads is said to be a
// folder, not a file that does not exist; the run stops as a user error.
TEST_F(KopaUserInputs, AFolderNamedAsAFileIsSaidToBeAFolder) {
  const e2e::scratch_dir d("folder");
  kopa_test::write_kopa_example(d.path);
  fs::create_directories(d.path / "adir");
  std::string cmf = e2e::slurp(d.path / "run.cmf");
  const std::string basedata = "basedata.har";
  cmf.replace(cmf.find(basedata), basedata.size(), "adir");
  e2e::put(d.path / "folder.cmf", cmf);
  struct folder_case {
    std::string cmf, stop;
  };
  const folder_case cases[] = {
      {"adir", "(E-Unable to open Command file)"},
      {"folder.cmf", "(E-File not opened)"},
  };
  for (const folder_case& c : cases) {
    SCOPED_TRACE(c.cmf);
    const auto r = e2e::run_kopa(d.path, {"-cmf", c.cmf});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_THAT(r.out, HasSubstr("  %% UNABLE TO OPEN FILE 'adir'.\n   It is a folder, not a file.\n")) << r.out;
    EXPECT_THAT(r.out, Not(HasSubstr("does not exist"))) << r.out;
    EXPECT_THAT(r.out, HasSubstr(c.stop)) << r.out;
  }
}

}  // namespace

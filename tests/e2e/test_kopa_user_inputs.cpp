// The real binary on unusual user input: sets read with no elements, a folder named where
// a file is expected.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../support/run_state.h"
#include "auxwriter/input_data.h"
#include "run_kopa.h"

using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

// The data files are written in this process by the program's own header-array writer,
// which works on a fresh run state.
class KopaUserInputs : public kopa_test::run_state {};

// The example run in a fresh folder, its data written from kopa's data description after
// `change` has altered it; the folder is removed again also when the test fails.
struct example_with_data {
  fs::path dir;
  template <typename F>
  explicit example_with_data(const std::string& name, F&& change) : dir(e2e::fresh_dir(name)) {
    const fs::path source = fs::path(KOPA_TEST_DATA).parent_path().parent_path().parent_path();
    fs::create_directories(dir / "example");
    fs::create_directories(dir / "models" / "kopa" / "data");
    fs::copy_file(source / "example" / "kopa.cmf", dir / "example" / "kopa.cmf");
    auto data = auxwriter::load_input_data(source / "models" / "kopa" / "data" / "kopa_data.json");
    change(data);
    auxwriter::write_input_files(data, dir / "models" / "kopa" / "data");
  }
  ~example_with_data() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  e2e::run_result run() const { return e2e::run_kopa(dir / "example", {"-cmf", "kopa.cmf", "-p1=euler"}); }
};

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
    const example_with_data ex(std::string("empty_") + set, [&](auxwriter::input_data& d) { empty_set(d, set); });
    const auto r = ex.run();
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_THAT(r.out, Not(HasSubstr("E:Check-on-read"))) << r.out;
    const size_t size_line = r.out.find("[Set has size ", e2e::at(r.out, std::string(" Set '") + set + "'\n"));
    ASSERT_NE(size_line, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(size_line, 17), "[Set has size 0.]");
    // SRC and FAC, fixed sets placed after the empty one, keep their names: the data read
    // over them are not blamed.
    EXPECT_THAT(r.out, Not(HasSubstr("but expected"))) << r.out;
    EXPECT_THAT(r.out, HasSubstr("(The program has completed without error.)"));
  }
}

// A folder named as the Command file or as a data file the run reads is said to be a
// folder, not a file that does not exist; the run stops as a user error.
TEST_F(KopaUserInputs, AFolderNamedAsAFileIsSaidToBeAFolder) {
  const example_with_data ex("folder", [](auxwriter::input_data&) {});
  fs::create_directories(ex.dir / "adir");
  std::string cmf = e2e::slurp(ex.dir / "example" / "kopa.cmf");
  const std::string basedata = "../models/kopa/data/basedata.har";
  cmf.replace(cmf.find(basedata), basedata.size(), "../adir");
  e2e::put(ex.dir / "example" / "folder.cmf", cmf);
  struct folder_case {
    std::vector<std::string> args;
    std::string name, stop;
  };
  const folder_case cases[] = {
      {{"-cmf", "../adir"}, "../adir", "(E-Unable to open Command file)"},
      {{"-cmf", "folder.cmf", "-p1=euler"}, "../adir", "(E-File not opened)"},
  };
  for (const folder_case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const auto r = e2e::run_kopa(ex.dir / "example", c.args);
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_THAT(r.out, HasSubstr("  %% UNABLE TO OPEN FILE '" + c.name + "'.\n   It is a folder, not a file.\n")) << r.out;
    EXPECT_THAT(r.out, Not(HasSubstr("does not exist"))) << r.out;
    EXPECT_THAT(r.out, HasSubstr(c.stop)) << r.out;
  }
}

}  // namespace

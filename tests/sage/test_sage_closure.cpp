// sage's closure and shocks read from a Command file by the real sage program: a bad
// closure or shock, or updated data named as the original, stops the run as the user's
// error and leaves no output behind; a good one is written at the top of the Solution
// file, which an analyse-closure run keeps.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../support/har_units.h"
#include "../support/python_tool.h"
#include "header_array/classic_reads.h"
#include "sage_run_fixture.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// A Johansen run of the example with the statements given.
std::string command_file(const std::string& statements) {
  return "auxiliary files = sage ;\n"
         "file BASEDATA = data/basedata.har ;\n"
         "updated file BASEDATA = sim.upd ;\n"
         "file SUMMARY = sim_summary.har ;\n"
         "solution file = sim ;\n"
         "method = johansen ;\n"
         "verbal description = a closure test ;\n" +
         statements;
}

const std::string standard_closure = "exogenous xbar a t cpi ;\nrest endogenous ;\n";
const std::string example_shocks = "shock xbar(\"fac1\") = 10 ;\nshock a(\"com2\") = 5 ;\nshock t(\"com3\") = -5 ;\n";

class SageClosure : public sage_test::sage_run {
 protected:
  std::set<std::string> before;
  std::string errmes, lname;

  e2e::run_result run_with(const std::string& text) {
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "temp");
    fs::copy_file(sage_test::models_sage / "data" / "basedata.har", dir / "data" / "basedata.har",
                  fs::copy_options::overwrite_existing);
    std::ofstream(dir / "sim.cmf") << text;
    before = sage_test::tree(dir);
    return run({"-cmf", "sim.cmf"});
  }
  std::set<std::string> made() const {
    std::set<std::string> m;
    for (const std::string& f : sage_test::tree(dir))
      if (!before.contains(f)) m.insert(f);
    return m;
  }
  // The values of header h of a header-array file, read with getivn or getrvn.
  template <class T, class Reader>
  std::vector<T> read(const fs::path& p, const char* h, Reader reader) {
    constexpr int32_t unit = 64;
    kopa_test::open_har(unit, p);
    std::vector<T> a(64);
    int32_t nr = 0, nc = 0;
    reader(unit, h, std::span<T>(a), static_cast<int32_t>(a.size()), 1, nr, nc, lname, errmes);
    EXPECT_TRUE(errmes.empty() || errmes[0] != 'E') << h << ": " << errmes;
    kopa_test::close_har(unit);
    a.resize(static_cast<size_t>(nr) * static_cast<size_t>(nc));
    return a;
  }
  std::vector<int32_t> ints(const fs::path& p, const char* h) { return read<int32_t>(p, h, getivn); }
  std::vector<float> reals(const fs::path& p, const char* h) { return read<float>(p, h, getrvn); }
};

struct bad_case {
  const char* name;
  std::string statements;
  const char* text;  // in the output of the stop
};

// Each mistake is the user's: exit 1 with its message; only the files made before the
// closure is read are left: the Display file, the new summary file (said to be possibly
// incomplete) and the updated data file, still empty.
TEST_F(SageClosure, BadClosuresAndShocksStopBeforeAnyResult) {
  const std::vector<bad_case> cases{
      {"unknown variable", "exogenous xbar a t cpi nosuch ;\nrest endogenous ;\n", "E-Unknown variable"},
      {"unknown element", standard_closure + "shock xbar(\"fac9\") = 1 ;\n",
       "This is not an element of the required set 'FAC'."},
      {"too few exogenous", "exogenous xbar a t ;\nrest endogenous ;\n", "E-Endogenous count differs from equations"},
      {"incomplete", "exogenous xbar a t cpi ;\n", "E-Closure incomplete"},
      {"shock on endogenous", standard_closure + "shock p = uniform 1 ;\n", "E-Shock on an endogenous component"},
      {"wrong value count", standard_closure + "shock xbar = 1 2 3 ;\n", "E-Wrong number of shock values"},
      // A decimal comma: "1,5" holds two values for one component.
      {"decimal comma", standard_closure + "shock xbar(\"fac1\") = 1,5 ;\n",
       "The number of shock values (2) differs from the number of components shocked (1)."},
      {"decimal comma after uniform", standard_closure + "shock xbar = uniform 1,5 ;\n",
       "Expected one number after 'uniform' but found '1,5'."},
      {"both sides", "exogenous xbar a t cpi ;\nendogenous cpi ;\nrest endogenous ;\n",
       "E-Component both exogenous and endogenous"},
      {"component out of range", standard_closure + "shock xbar 3 = 1 ;\n", "E-Component number out of range"},
      {"set list choosing nothing", "exogenous xbar a t cpi (LAB) ;\nrest endogenous ;\n",
       "E-None chosen from set specification"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const e2e::run_result r = run_with(command_file(c.statements));
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_THAT(r.out, HasSubstr(c.text));
    EXPECT_THAT(r.out, testing::Not(HasSubstr("be cumulatively-retained endogenous")));
    EXPECT_EQ(made(), (std::set<std::string>{"sim.dis", "sim.upd", "sim_summary.har", "stdout.txt", "stderr.txt"}))
        << r.out;
    EXPECT_THAT(r.out, HasSubstr("Retained (possibly incomplete) file\n   '" + (dir / "sim_summary.har").string()));
    EXPECT_EQ(fs::file_size(dir / "sim.upd"), 0u);
  }
}

// The updated data may not be written over the original data: the stop names the file by
// its logical name, and the data stay as they were.
TEST_F(SageClosure, UpdatedDataNamedAsTheOriginalAreRefused) {
  std::string text = command_file(standard_closure + example_shocks);
  text.replace(text.find("sim.upd"), 7, "data/./basedata.har");
  const e2e::run_result r = run_with(text);
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_THAT(r.out, HasSubstr("  But you have used the same name \"data/./basedata.har\"\n   for updated logical file "
                               "\"BASEDATA\" as for\n   original logical file \"BASEDATA\".\n"));
  EXPECT_THAT(r.out, HasSubstr("E-Update file name same as orig file name"));
  EXPECT_EQ(e2e::slurp(dir / "data" / "basedata.har"), e2e::slurp(sage_test::models_sage / "data" / "basedata.har"));
}

// "simulation = analyse-closure ;" keeps a whole Solution file with the closure and the
// shocks over the 15 kept variables (a, t, xbar and cpi are the 11th to 14th; the backsolved
// gdp, endogenous, the 15th) and the sets.
TEST_F(SageClosure, AnalyseClosureKeepsTheClosureAndShocksOnTheSolutionFile) {
  const e2e::run_result r =
      run_with(command_file("simulation = analyse-closure ;\n" + standard_closure + example_shocks));
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_THAT(r.out, HasSubstr("E-Solution contains closure and zero endogenous values"));
  const fs::path sl4 = dir / "sim.sl4";
  ASSERT_TRUE(fs::exists(sl4)) << r.out;
  EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), sl4.string()}), 0);
  EXPECT_THAT(ints(sl4, "OREX"), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 2, 1, 0));
  EXPECT_THAT(ints(sl4, "ORND"), ElementsAre(6, 9, 3, 3, 3, 2, 6, 2, 1, 1, 0, 0, 0, 0, 1));
  EXPECT_THAT(ints(sl4, "SHCK"), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0));
  // One value per shocked component, in variable order: a("com2"), t("com3"), xbar("fac1").
  EXPECT_THAT(reals(sl4, "SHOC"), ElementsAre(5.0f, -5.0f, 10.0f));
  // The sets block is there too: the sizes of COM, FAC and FIN come first.
  const std::vector<int32_t> sizes = ints(sl4, "SSZ ");
  ASSERT_GE(sizes.size(), 3u);
  EXPECT_THAT(std::vector<int32_t>(sizes.begin(), sizes.begin() + 3), ElementsAre(3, 2, 2));
  EXPECT_FALSE(fs::exists(dir / "sim.cdk"));
}

}  // namespace

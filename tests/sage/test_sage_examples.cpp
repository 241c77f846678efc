// sage's example Command files (models/sage/*.cmf) run by the real sage program, laid out as
// in the source tree: until the simulation is built, each run settles its method and steps,
// opens its Solution file and work files, reads its closure and shocks after the
// preliminary pass, and stops before the first step with the program's message, leaving no output behind (no updated data, no summary, no Solution,
// SLC or work file): only its LOG file and the Display file, which a stop keeps, are new.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "sage_run_fixture.h"

namespace {

namespace fs = std::filesystem;

struct example {
  const char* name;
  std::vector<std::string> said;  // what its solution settings echo
};

std::ostream& operator<<(std::ostream& os, const example& e) { return os << e.name; }

class SageExamples : public sage_test::sage_run, public testing::WithParamInterface<example> {};

TEST_P(SageExamples, ReadTheirClosureAndStopBeforeTheFirstStepLeavingNoOutput) {
  const std::string name = GetParam().name;
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "temp");
  fs::copy_file(sage_test::models_sage / (name + ".cmf"), dir / (name + ".cmf"));
  fs::copy_file(sage_test::models_sage / "data" / "basedata.har", dir / "data" / "basedata.har");
  const std::set<std::string> before = sage_test::tree(dir);

  const e2e::run_result r = run({"-cmf", name + ".cmf"});
  EXPECT_EQ(r.exit_code, 4) << r.out << r.err;
  // What the Command file asks for was read: its closure, its method and steps.
  EXPECT_NE(r.out.find("exogenous xbar a t cpi ;"), std::string::npos) << r.out;
  for (const std::string& s : GetParam().said) EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
  // Its files were opened: the Solution file named in the Command file, the Display file;
  // then the model's data files, and the run stopped later in the set-up.
  const size_t solution = r.out.find("(Solution file is");
  EXPECT_NE(r.out.find((dir / (name + ".sl4")).string(), solution), std::string::npos) << r.out;
  const size_t data = r.out.find("(Data file with logical name 'BASEDATA')");
  // After the preliminary pass the closure is read over the condensed system (9 of its 45
  // components exogenous, the other 36 as many as the equations) and the top of the
  // Solution file is written; the run stops before the steps.
  const size_t closure = r.out.find("be exogenous is 9.");
  EXPECT_NE(r.out.find("be cumulatively-retained endogenous is 36.", closure), std::string::npos) << r.out;
  const size_t stop = r.out.find("The run stops before the passes of a simulation:");
  EXPECT_LT(closure, stop) << r.out;
  EXPECT_NE(solution, std::string::npos) << r.out;
  EXPECT_LT(solution, data) << r.out;
  EXPECT_NE(stop, std::string::npos) << r.out;
  EXPECT_LT(data, stop) << r.out;
  EXPECT_EQ(r.out.find("(ERROR RETURN FROM ROUTINE:MZONDF)"), std::string::npos) << r.out;

  std::set<std::string> made;
  for (const std::string& f : sage_test::tree(dir))
    if (!before.contains(f)) made.insert(f);
  EXPECT_EQ(made, (std::set<std::string>{name + ".log", name + ".dis", "stdout.txt", "stderr.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    CommandFiles, SageExamples,
    testing::Values(example{"johansen", {" (Using Johansen's method.)", " (Doing a single 1-step euler solution.)"}},
                    example{"euler246", {" (Method is euler.)", " (Extrapolating from 2, 4 and 6-step solutions.)"}},
                    example{"gragg", {" (Method is gragg.)", " (Extrapolating from 2, 4 and 6-step solutions.)"}},
                    example{"subintervals", {" (Method is euler.)", " (Number of subintervals is 2.)"}},
                    example{"autoacc",
                            {"(Automatic accuracy testing will be done.)", " (Method is gragg.)",
                             "(Setting 2 subintervals initially, by default.)"}}),
    [](const testing::TestParamInfo<example>& i) { return std::string(i.param.name); });

}  // namespace

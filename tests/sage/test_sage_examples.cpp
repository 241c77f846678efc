// sage's example Command files (models/sage/*.cmf) run by the real sage program, laid out as
// in the source tree: until the simulation is built, each run stops at the simulation's
// set-up with the program's message, and leaves no output behind (no updated data, no
// summary, no Solution file): only its LOG file is new.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "sage_run_fixture.h"

namespace {

namespace fs = std::filesystem;

// The files and folders under root, as paths relative to it.
std::set<std::string> tree(const fs::path& root) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root)) names.insert(fs::relative(e.path(), root).string());
  return names;
}

class SageExamples : public sage_test::sage_run, public testing::WithParamInterface<const char*> {};

TEST_P(SageExamples, StopsAtTheSimulationSetUpLeavingNoOutput) {
  const std::string name = GetParam();
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "temp");
  fs::copy_file(sage_test::models_sage / (name + ".cmf"), dir / (name + ".cmf"));
  fs::copy_file(sage_test::models_sage / "data" / "basedata.har", dir / "data" / "basedata.har");
  const std::set<std::string> before = tree(dir);

  const e2e::run_result r = run({"-cmf", name + ".cmf"});
  EXPECT_EQ(r.exit_code, 4) << r.out << r.err;
  EXPECT_NE(r.out.find("the simulation set-up is not part of this program yet."), std::string::npos) << r.out;
  // What the Command file asks for was read: its method and its closure.
  EXPECT_NE(r.out.find("exogenous xbar a t cpi ;"), std::string::npos) << r.out;

  std::set<std::string> made;
  for (const std::string& f : tree(dir))
    if (!before.contains(f)) made.insert(f);
  EXPECT_EQ(made, (std::set<std::string>{name + ".log", "stdout.txt", "stderr.txt"}));
}

INSTANTIATE_TEST_SUITE_P(CommandFiles, SageExamples,
                         testing::Values("johansen", "euler246", "gragg", "subintervals", "autoacc"));

}  // namespace

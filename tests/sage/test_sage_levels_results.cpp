// Levels results of a simulation, as the run-report file states them: given by sage, whose
// variables include levels variables, and not by the same model without any (its auxiliary
// files written here, the program placed beside them).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../support/scoped_env.h"
#include "auxwriter/aux_writer.h"
#include "sage_run_fixture.h"

namespace {

namespace fs = std::filesystem;

class SageLevelsResults : public sage_test::sage_run {};

TEST_F(SageLevelsResults, TheRunReportSaysWhetherAnyVariableHasLevels) {
  const struct {
    const char* what;
    bool levels;  // the model keeps its levels variables
    const char* said;
  } cases[] = {
      {"sage", true, "\nLevels solutions = yes\n"},
      {"sage without levels variables", false, "\nLevels solutions = no\n"},
  };
  write_data();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auxwriter::model m = auxwriter::load_model(sage_test::models_sage / "sage.json");
    if (!c.levels)
      for (auto& v : m.variables) v.levels = 0;
    const fs::path folder = dir / (c.levels ? "with" : "without");
    fs::create_directories(folder / "data");
    fs::copy_file(dir / "basedata.har", folder / "data" / "basedata.har");
    auxwriter::write_aux_files(m, folder / "sage");
    fs::create_hard_link(SAGE_BINARY, folder / "sage");
    fs::copy_file(sage_test::models_sage / "gragg.cmf", folder / "gragg.cmf");
    // The options menu: a report file, then the Command file; the selection finished.
    e2e::put(folder / "answers.txt", "rpt\nreport.txt\ncmf\ngragg.cmf\n\n");
    fs::create_directories(folder / "temp");
    const kopa_test::scoped_env temp("TEMP", (folder / "temp").string());
    const auto r = e2e::run_program(folder / "sage", folder, {}, folder / "answers.txt");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(e2e::slurp(folder / "report.txt").find(c.said), std::string::npos) << e2e::slurp(folder / "report.txt");
  }
}

}  // namespace

// kopa reads its own auxiliary files (written by the build beside the binary), checks them
// against the program, fills its model tables, and stops where the next phase begins.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "run_kopa.h"

using testing::HasSubstr;
using testing::Not;

namespace {

TEST(KopaBinary, ReadsItsAuxiliaryFilesAndFillsTheModelTables) {
  const auto dir = e2e::fresh_dir("tables");
  std::ofstream(dir / "run.cmf") << "log file = run.log;\n";
  const auto r = e2e::run_kopa(dir, {"-cmf", "run.cmf"});
  const auto at = [&](const std::string& text, size_t from) {
    const size_t p = r.out.find(text, from);
    EXPECT_NE(p, std::string::npos) << "missing: " << text << "\n" << r.out;
    return p == std::string::npos ? from : p;
  };
  size_t p = at(" Auxiliary Statement File\n", 0);
  p = at(" Auxiliary Table File\n", p);
  p = at(" Auxiliary Table File was created by MERIX at 01:06:01 on 31-DEC-2019\n", p);
  p = at(" [This MZ-program was created by MERIX at 01:06:01 on 31-DEC-2019.]\n", p);
  p = at(" When MERIX was run, QDDIR=\"C:\\QD\"\n", p);
  // The release, compiler, flag and table-file checks passed; the set-up after the
  // tables is not in this program yet.
  at(" (E-Set-up phase not available in this program)\n", p);
  EXPECT_THAT(r.out, Not(HasSubstr("HEADER NOT FOUND"))) << r.out;
  EXPECT_THAT(r.out, Not(HasSubstr("Auxiliary Table file does not fit"))) << r.out;
  EXPECT_EQ(r.exit_code, 4);
  std::filesystem::remove_all(dir);
}

}  // namespace

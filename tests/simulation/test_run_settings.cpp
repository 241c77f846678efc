// Range-test and accuracy settings from the Command file, the subtotal count, the check
// of the Display file against the logical files once they are opened, the names of the
// coefficient-value headers and the AVC file's averages.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "core/mzdebg.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/units.h"
#include "header_array/classic_writes.h"
#include "run_files_fixture.h"
#include "coefficients/range_checks.h"
#include "solution_files/coefficient_values_file.h"

using testing::HasSubstr;

namespace {

namespace fs = std::filesystem;
using kopa_test::line_index;

// Runs the settings readers directly on a few Command file lines, without opening the whole set of
// run files.
class RunSettings : public kopa_test::RunFilesTest {
 protected:
  // Every record as a new run has it, in a new folder.
  void fresh_run() {
    // Needed when one test runs several cases, since the framework itself calls SetUp just once
    // per test. TearDown must come first to end the current run; the framework's final TearDown
    // then matches the last SetUp.
    TearDown();
    SetUp();
  }

  // The settings read from a Command file of these lines, in a simulation or not.
  kopa_test::outcome settings(const std::string& lines, bool simulation) {
    // The lines must be stored before either reader looks for its statements. The accuracy
    // settings are read in a simulation only, and ahead of the range test, whose defaults differ
    // under automatic accuracy. A stop in any of the three calls comes back in the outcome.
    return kopa_test::run_captured([&] {
      store_command_file(lines);
      if (simulation) run_file_set::read_simulation_accuracy({}, errmes);
      run_file_set::read_initial_range_test(simulation, true, errmes);
    });
  }
};

TEST_F(RunSettings, RangeTestsAcceptNoneAsWellAsNo) {
  struct setting {
    std::string statement;
    char inrtst, udrtst;
    std::string echo;
  };
  // Each row sets one of the two range tests and expects the other to keep its default 'w', so a
  // statement that leaked into the wrong setting would show. The capitals in WARN check that the
  // case of the value does not matter.
  const std::vector<setting> cases = {
      {"range test initial values = none ;", 'n', 'w', " (Will not range test initial values.)"},
      {"range test initial values = no ;", 'n', 'w', " (Will not range test initial values.)"},
      {"range test initial values = WARN ;", 'w', 'w', " (Range test of initial values will produce warnings.)"},
      {"range test initial values = yes ;", 'y', 'w', " (Will range test initial values.)"},
      {"range test updated values = none ;", 'w', 'n', " (Will range test neither updated nor extrapolated values.)"},
      {"range test updated values = no ;", 'w', 'n', " (Will range test neither updated nor extrapolated values.)"},
      {"range test updated values = extrapolated ;", 'w', 'e', " (Will only range test extrapolated updated values.)"},
      {"range test updated values = warn ;", 'w', 'w',
       " (Range test of updated or extrapolated values will produce warnings.)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    // Without a new run, a statement stored by the previous row could still decide this one.
    fresh_run();
    const auto r = settings(c.statement + "\n", true);
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(mzrcw2.inrtst, c.inrtst);
    EXPECT_EQ(mzrcw2.udrtst, c.udrtst);
    EXPECT_GE(line_index(r, c.echo), 0) << r.out;
  }
}

TEST_F(RunSettings, ValuesThatMustBePositiveRefuseZero) {
  struct refusal {
    std::string statements;
    std::string line, text;
  };
  // Put before the statement in each case, so that the accuracy settings are in use when the bad
  // value is read.
  const std::string autacc = "automatic accuracy = yes ;\n";
  // The values lie at or just beyond the limits: 0 where the value must be positive, 100.5 above
  // the maximum of 100, and 7 figures where 6 is the most.
  const std::vector<refusal> cases = {
      {autacc + "accuracy percent = 0 ;", "  %% Accuracy percent must be positive and not more than 100.",
       "E-Unexpected Accuracy percent"},
      {autacc + "accuracy percent = 100.5 ;", "  %% Accuracy percent must be positive and not more than 100.",
       "E-Unexpected Accuracy percent"},
      {autacc + "minimum subinterval length = 0 ;", "  %% Minimum subinterval length must be positive.",
       "E-Unexpected Min subinterval length"},
      {autacc + "accuracy figures = 7 ;", "  %% Accuracy figures must be between 1 and 6",
       "E-Unexpected Accuracy figures"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements);
    fresh_run();
    const auto r = settings(c.statements + "\n", true);
    ASSERT_TRUE(r.stopped) << r.out;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.text, c.text);
    EXPECT_GE(line_index(r, c.line), 0) << r.out;
  }
}

TEST_F(RunSettings, AutomaticAccuracyEchoesItsDefaults) {
  // Accuracy percent, the minimum subinterval length and the range tests are left unset on
  // purpose. Under automatic accuracy the range tests default to full testing, not to the warnings
  // that the table of range-test cases expects.
  const auto r = settings("automatic accuracy = yes ;\naccuracy figures = 6 ;\naccuracy criterion = Solution ;\n", true);
  ASSERT_FALSE(r.stopped) << r.out;
  for (const char* line :
       {"  (Automatic accuracy testing will be done.)", " (Accuracy figures set at 6.)",
        " (Using default accuracy percent value of 80.00000.)", " (Accuracy criterion is the SOLUTION.)",
        " (Using default minimum subinterval length of 1.0000000E-06.)",
        " (Will STOP - the default - if minimum subinterval length fails.)",
        " (Will range test both updated and extrapolated values.)", " (Will range test initial values.)"})
    EXPECT_GE(line_index(r, line), 0) << line << "\n" << r.out;
  // The criterion is kept as one lower-case letter, whatever the case of the word in the
  // statement.
  EXPECT_EQ(run_files::record.accuracy.acctst, 's');
}

TEST_F(RunSettings, SubtotalStatementsAreCountedOnlyInASimulation) {
  const auto count = [&](bool simulation, int32_t& n) {
    return kopa_test::run_captured([&] { run_files::mzcsbt(true, simulation, n, mzdebg::debg, errmes); });
  };
  // The steps statement is there to show that other keywords do not add to the count.
  ASSERT_FALSE(kopa_test::run_captured([&] {
                 store_command_file("subtotal p1 = a ;\nsubtotal p2 = b ;\nsteps = 1 ;\n");
               }).stopped);
  // Starting from -1 proves that the call outside a simulation sets the count to 0 and does not
  // just leave it alone.
  int32_t n = -1;
  ASSERT_FALSE(count(false, n).stopped);
  EXPECT_EQ(n, 0);
  // One statement already taken by a handler is not counted, and looking takes none.
  qdcm::state.cmst[1] = -qdcm::state.cmst[1];
  // Switches on the report line that shows the count, checked below as NSUBTO=1.
  mzdebg::debg[mzdebg::report_capacities] = 1;
  // Two subtotal statements are stored and the first is marked as taken by its negative sign,
  // which leaves a count of 1.
  const auto r = count(true, n);
  EXPECT_EQ(n, 1);
  EXPECT_GE(line_index(r, "  NSUBTO=1"), 0) << r.out;
  EXPECT_TRUE(qdcm::state.taken(1));
  EXPECT_FALSE(qdcm::state.taken(2));
}

// After the logical files are opened: a Display file named like a version of one of them.
TEST_F(RunSettings, DisplayFileNamedLikeAVersionOfALogicalFile) {
  // The Display file is only described in the records, never opened, because mzntds compares
  // names. The length 7 is that of "out.dis" and must change along with the name.
  load_kopa();
  auto& tables = wnmzcom1::tables;
  auto& rec = run_files::record;
  rec.flags.dspop = true;
  rec.dspfil = fixed_field::fit("out.dis", 512);
  rec.ldspf = 7;
  // file is the logical file's number and v the version of its name. The table afn takes them the
  // other way round, as afn(v, file).
  struct version {
    int32_t file, v;
    std::string line, text;
  };
  // The two slots after the last logical file, numfl + 1 and numfl + 2, hold the terminal or
  // formula file and the extra files. In the last row the name sits in version 1 of slot numfl +
  // 1, which has no explanation of its own and ends in a different stop.
  const std::vector<version> cases = {
      {1, 2, "  %% The name of the updated file with logical name 'BASEDATA'",
       "E-Display file is same as for another file"},
      {4, 1, "  %% The name of the output file with logical name 'SUMMARY'",
       "E-Display file is same as for another file"},
      {tables.numfl + 1, 2, "  %% The name of the updated terminal or formula initial file",
       "E-Display file is same as for another file"},
      {tables.numfl + 2, 5, "  %% The name of the intermediate extra file",
       "E-Display file is same as for another file"},
      {tables.numfl + 1, 1, "", "E-Unexpected FSNO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + c.text);
    // Blanks the names in versions 1 to 9 of all slots, so that the name set next is the only
    // possible clash and the one from the previous case is gone.
    for (int32_t l = 1; l <= tables.mmnfl; ++l)
      for (int32_t v = 1; v <= 9; ++v) tables.afn(v, l) = std::string(512, ' ');
    tables.afn(c.v, c.file) = fixed_field::fit("out.dis", 512);
    const auto r = kopa_test::run_captured([&] { run_files::mzntds(errmes); });
    ASSERT_TRUE(r.stopped) << r.out;
    EXPECT_EQ(r.text, c.text);
    if (!c.line.empty()) {
      const int at = line_index(r, c.line);
      ASSERT_GE(at, 0) << r.out;
      EXPECT_EQ(r.lines.at(static_cast<size_t>(at + 1)), "   must be different from the name 'out.dis' of the Display file.");
    }
  }
  // Other names, or no Display file: nothing to say.
  tables.afn(1, 1) = fixed_field::fit("other.har", 512);
  // The last case left "out.dis" in this slot. It has to be cleared, since the Display file still
  // counts as open and the name would stop the run again.
  tables.afn(1, tables.numfl + 1) = std::string(512, ' ');
  tables.afn(5, tables.numfl + 2) = std::string(512, ' ');
  EXPECT_FALSE(kopa_test::run_captured([&] { run_files::mzntds(errmes); }).stopped);
}

TEST_F(RunSettings, ValuesHeaderNames) {
  struct name_case {
    int32_t i;
    bool letter_coded;
    std::string name;
  };
  // Plain names are the number padded to four digits. In letter-coded names a letter stands for
  // the thousands and three digits for the rest: 0 gives U, 6 gives "[", the character after Z,
  // and 7 starts again at A, so 7005 is A005. 23 gives Q, but 24 gives T and not R.
  const std::vector<name_case> cases = {{1, false, "0001"},    {40, false, "0040"},   {9999, false, "9999"},
                                        {1, true, "U001"},     {6999, true, "[999"},  {7005, true, "A005"},
                                        {23999, true, "Q999"}, {24999, true, "T999"}};
  for (const auto& c : cases) {
    std::string e;
    EXPECT_EQ(coefficient_values_file::values_header_name(c.i, c.letter_coded, e), c.name) << c.i;
  }
  // Beyond what the names can hold the run stops with the limit.
  auto r = kopa_test::run_captured([&] { coefficient_values_file::values_header_name(10000, false, errmes); });
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.text, "E-Parameter value problem");
  EXPECT_THAT(r.out, HasSubstr("coefficients with four-digit value headers")) << r.out;
  r = kopa_test::run_captured([&] { coefficient_values_file::values_header_name(25000, true, errmes); });
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.text, "E-Not enough headers");
  EXPECT_EQ(r.exit_code, 4);
}

TEST_F(RunSettings, ValuesLongNames) {
  load_kopa();
  auto& tables = wnmzcom1::tables;
  // The label is taken from the loaded tables, so the test does not depend on its wording. The
  // expected names are fitted to 70 characters, as the long names are.
  const std::string label = fixed_field::rtrim_copy(tables.cslb(1));
  EXPECT_EQ(coefficient_values_file::values_long_name(1, false), fixed_field::fit("DEFREGSHR " + label, 70));
  EXPECT_EQ(coefficient_values_file::values_long_name(1, true), fixed_field::fit("[Updated] DEFREGSHR " + label, 70));
  // The same call as before now gives another name: the Postsim mark goes between the
  // coefficient's name and its label, whereas the Updated mark goes in front of both.
  tables.cspostsim(1) = 'y';
  EXPECT_EQ(coefficient_values_file::values_long_name(1, false), fixed_field::fit("DEFREGSHR [Postsim] " + label, 70));
}

// The AVC file: a coefficient that the SLC or the UDC file lacks is left out and named.
TEST_F(RunSettings, AveragesSkipCoefficientsMissingFromEitherFile) {
  load_kopa();
  // Makes a valid header file that holds just a TEXT header and therefore no coefficient values.
  // The 14 passed to putcv is the length of the text written.
  const auto make = [&](const fs::path& name) {
    std::string e;
    int32_t un = 0;
    qdunit("new", un, e);
    bool ok = false;
    opflpn(un, name.string(), "new", "header", ok, e);
    const std::vector<std::string> text{"made by a test"};
    putcv(un, "TEXT", text, 1, 1, 1, 14, "a header", e);
    clnwhf(un, "keep", e);
  };
  // Both input files must be written and closed before mzwavc is given their names. The AVC file
  // is handed over differently, as a unit already open for writing.
  const auto r = kopa_test::run_captured([&] {
    make(dir / "run.slc");
    make(dir / "run.udc");
    int32_t avcun = 0;
    qdunit("new", avcun, errmes);
    bool ok = false;
    opflpn(avcun, (dir / "run.avc").string(), "new", "header", ok, errmes);
    coefficient_values_file::mzwavc((dir / "run.udc").string(), avcun, (dir / "run.slc").string(), 2, errmes);
  });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_GE(line_index(r, "  (Writing Average values of all Coefficients to AVC file.)"), 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("are not on both the SLC and the UDC file")) << r.out;
  // The coefficient is listed with the plain header name of its number, in the form
  // values_header_name gives for 1. Leaving coefficients out does not stop the run, and the AVC
  // file still exists afterwards.
  EXPECT_GE(line_index(r, "    DEFREGSHR (0001)"), 0) << r.out;
  EXPECT_TRUE(fs::exists(dir / "run.avc"));
}

}  // namespace

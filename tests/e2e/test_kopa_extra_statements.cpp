// Extra statements in kopa's Command file through the real binary: files declared and
// headers transferred each pass, and errors reported against their statements before the
// run stops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "run_kopa.h"

using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

// The layout check of the header-array files given (their folder is dir), and its output.
std::string check_layout(const fs::path& dir, const std::vector<std::string>& files, int& exit_code) {
  std::vector<std::string> args{(e2e::source_root() / "tools" / "check_har_layout.py").string()};
  for (const auto& f : files) args.push_back(f);
  const auto r = e2e::run_program("/usr/bin/python3", dir, args);
  exit_code = r.exit_code;
  return r.out;
}

}  // namespace

TEST(KopaExtraStatements, DeclaredFilesReceiveTransferredHeaders) {
  const e2e::scratch_dir d("extra_transfer");
  e2e::add_to_example(d.path,
                 "\n! Extra statements.\n"
                 "xfile (new) EXTRA ;\n"
                 "file extra = extra.har ;\n"
                 "xfile (new, header) REST \"rest.har\" #All unread headers# ;\n"
                 "xtransfer \"MAKE\" from file BASEDATA to file EXTRA ;\n"
                 "xtransfer (ifheaderexists) \"NONE\" from file BASEDATA to file EXTRA ;\n"
                 "xtransfer unread from file BASEDATA to file REST ;\n");
  const auto r = e2e::run_example(d.path);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("[Starting to check \"extra\" statements on the Command file.]"));
  EXPECT_THAT(r.out, HasSubstr("[Finished checking \"extra\" statements on the Command file.]"));
  EXPECT_THAT(r.out, HasSubstr("(The program has completed without error.)"));
  const fs::path ex = d.path / "example";
  ASSERT_TRUE(fs::exists(ex / "extra.har"));
  ASSERT_TRUE(fs::exists(ex / "rest.har"));
  int code = -1;
  const std::string layout = check_layout(ex, {"extra.har", "rest.har"}, code);
  EXPECT_EQ(code, 0) << layout;
  // The file's own three headers of its history and the one transferred.
  EXPECT_THAT(layout, HasSubstr("extra.har: 4 headers, layout sound")) << layout;
  EXPECT_THAT(r.out, HasSubstr("Transferring \"MAKE\" from file 'BASEDATA' to file 'EXTRA'"));
  EXPECT_THAT(r.out, HasSubstr("Transferring unread from file 'BASEDATA' to file 'REST'"));
  // The transferred header is the one on BASEDATA, byte for byte.
  const std::string extra = e2e::slurp(ex / "extra.har");
  const std::string base = e2e::slurp(d.path / "models" / "kopa" / "data" / "basedata.har");
  EXPECT_NE(base.find(extra.substr(extra.find("MAKE"))), std::string::npos);
  // A second run in the same place replaces the files declared new.
  const auto again = e2e::run_example(d.path);
  EXPECT_EQ(again.exit_code, 0) << again.out;
  // No work file of the checking run is left.
  for (const auto& e : fs::directory_iterator(ex)) {
    EXPECT_NE(e.path().extension(), ".exs") << e.path();
    EXPECT_NE(e.path().extension(), ".inx") << e.path();
  }
}

TEST(KopaExtraStatements, NewSetsAreMadeEachPass) {
  const e2e::scratch_dir d("extra_sets");
  e2e::add_to_example(d.path,
                 "xset NEWS #Listed# (a, b, c1 - c3) ;\n"
                 "xset (intertemporal) TIME (t[0] - t[4]) ;\n"
                 "xset COMX read elements from file BASEDATA header \"COM\" ;\n"
                 "xset FOUR size 4 ;\n"
                 "xset SMALL (c2, a) ;\n"
                 "xset TINY (a) ;\n"
                 "xsubset SMALL is subset of NEWS ;\n"
                 "xsubset TINY is subset of SMALL ;\n"
                 "xsubset COMX is subset of COM ;\n");
  const auto r = e2e::run_example(d.path);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The checking run tells which statement the subsets imply.
  e2e::position_of(r.out, "  [Statement \"TINY is subset of NEWS ;\" added by MERIX.]\n",
          e2e::position_of(r.out, "[Starting to check \"extra\" statements on the Command file.]"));
  // The SET actions run after the model's statements of the preliminary pass.
  size_t p = e2e::position_of(r.out, "--->  Beginning the preliminary pass (aimed at sets and subsets).");
  for (const auto& [set, size] : std::vector<std::pair<std::string, int>>{{"NEWS", 5}, {"TIME", 5}, {"COMX", 7}, {"FOUR", 4}})
    p = e2e::position_of(r.out, " Set '" + set + "'\n   [Set has size " + std::to_string(size) + ".]", p);
  // The SUBSET actions, the implied one after the statement that implies it.
  for (const char* subset : {"'SMALL' as a subset of 'NEWS'", "'TINY' as a subset of 'SMALL'",
                             "'TINY' as a subset of 'NEWS'", "'COMX' as a subset of 'COM'"})
    p = e2e::position_of(r.out, subset, p);
  EXPECT_THAT(r.out, HasSubstr("(The program has completed without error.)"));
}

// The header names of a header-array file, in order.
std::vector<std::string> headers_of(const fs::path& file) {
  const std::string d = e2e::slurp(file);
  std::vector<std::string> names;
  for (size_t at = 0; at + 4 <= d.size();) {
    int32_t n = 0;
    std::memcpy(&n, d.data() + at, 4);
    if (n < 0 || at + 8 + static_cast<size_t>(n) > d.size()) break;
    if (n == 4) names.push_back(d.substr(at + 4, 4));
    at += 8 + static_cast<size_t>(n);
  }
  return names;
}

// Every kind of extra statement in one run of the example; the actions run in the order
// of their statements.
TEST(KopaExtraStatements, WritesAndDisplaysGoToTheirFiles) {
  const e2e::scratch_dir d("extra_writes");
  e2e::add_to_example(d.path,
                 "xfile (new) XOUT \"xout.har\" ;\n"
                 "xfile (new, text) XROW \"xrow.txt\" ;\n"
                 "xfile (new, text, col_order) XCOL \"xcol.txt\" ;\n"
                 "xfile (new, gams) XGMS \"xout.gms\" ;\n"
                 "xfile (new) XSETS \"xsets.har\" ;\n"
                 "xpostsim (begin) ;\n"
                 "xpostsim (end) ;\n"
                 "xset MARX (Trade, Transport) ;\n"
                 "xsubset MARX is subset of COM ;\n"
                 "xtransfer \"IMPS\" from file BASEDATA to file XOUT ;\n"
                 "xwrite DISTANCE to file XOUT header \"DIST\" longname \"Distances between regions\" ;\n"
                 "xwrite MAKE to file XOUT header \"MAKE\" ;\n"
                 "xwrite (set) COM to file XOUT header \"XCOM\" ;\n"
                 "xwrite (set) MARX to file XOUT header \"MARX\" ;\n"
                 "xwrite DISTANCE to file XROW ;\n"
                 "xwrite DISTANCE to file XCOL ;\n"
                 "xwrite DISTANCE to file XGMS ;\n"
                 "xwrite (allsets) to file XSETS ;\n"
                 "xwrite LOCMAR to terminal ;\n"
                 "xdisplay OCCSHR #Occupation shares# ;\n");
  const auto r = e2e::run_example(d.path);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const fs::path ex = d.path / "example";
  int code = -1;
  const std::string layout = check_layout(ex, {"xout.har", "xsets.har"}, code);
  EXPECT_EQ(code, 0) << layout;
  EXPECT_EQ(headers_of(ex / "xout.har"), (std::vector<std::string>{"XXCR", "XXCD", "XXCP", "IMPS", "DIST", "MAKE", "XCOM", "MARX"}));
  EXPECT_THAT(r.out, HasSubstr("'MARX' as a subset of 'COM'"));
  // All sets: every set of the model and the extra one.
  const auto sets = headers_of(ex / "xsets.har");
  EXPECT_GT(sets.size(), 10u);
  EXPECT_EQ(sets[3], "COM ");
  // Text in row and column order: the array's sizes, type and order before its values.
  EXPECT_THAT(e2e::slurp(ex / "xrow.txt"), HasSubstr("\n 4 4  real row_order;\n"));
  EXPECT_THAT(e2e::slurp(ex / "xcol.txt"), HasSubstr("\n 4 4  real col_order;\n"));
  EXPECT_THAT(e2e::slurp(ex / "xout.gms"), HasSubstr("PARAMETER DISTANCE( ORG, DST)"));
  // The write to the terminal and the display, after the model's own statements.
  size_t p = e2e::position_of(r.out, "--->  Beginning the reads, formulas (etc).");
  p = e2e::position_of(r.out, " Writing LOCMAR(MAR)", p);
  e2e::position_of(r.out, " Displaying OCCSHR(IND,OCC)", p);
  EXPECT_THAT(e2e::slurp(ex / "kopa.dis"), HasSubstr("Display of (all of) 'OCCSHR(IND,OCC)'."));
}

// Sets made from the model's sets by "=": those of listed sets at once, those of sets read
// from files when their action runs; each with the subsets it implies.
TEST(KopaExtraStatements, SetsMadeFromTheModelsSets) {
  const e2e::scratch_dir d("extra_set_expressions");
  e2e::add_to_example(d.path,
                 "xfile (new) XOUT \"xout.har\" ;\n"
                 "xset SRCFAC = SRC union FAC ;\n"
                 "xset FACLAND = FAC - \"Land\" ;\n"
                 "xset MARNON = MAR union NONMAR ;\n"
                 "xset NOTMAR = COM - MAR ;\n"
                 "xset LOCMARS = LOCCOM intersect (MAR + NONMAR) ;\n"
                 "xset COPYFAC = FAC ;\n"
                 "xset FACSRC = FAC x SRC ;\n"
                 "xset SRCREG = SRC x REG ;\n"
                 "xset MARRANK = MAR ranked down by LOCMAR ;\n"
                 "xwrite (set) MARNON to file XOUT header \"MNON\" ;\n"
                 "xwrite (set) FACSRC to file XOUT header \"FSRC\" ;\n"
                 "xwrite (set) MARRANK to file XOUT header \"MRNK\" ;\n"
                 "xwrite (set) NOTMAR to file XOUT header \"NMAR\" ;\n");
  const auto r = e2e::run_example(d.path);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The checking run adds the subsets that follow from those the new sets imply.
  size_t p = e2e::position_of(r.out, "[Starting to check \"extra\" statements on the Command file.]");
  p = e2e::position_of(r.out, "  [Statement \"FACLAND is subset of SRCFAC ;\" added by MERIX.]\n", p);
  p = e2e::position_of(r.out, "  [Statement \"DISTMAR is subset of MARNON ;\" added by MERIX.]\n", p);
  p = e2e::position_of(r.out, "--->  Beginning the preliminary pass (aimed at sets and subsets).", p);
  for (const auto& [set, size] : std::vector<std::pair<std::string, int>>{
           {"SRCFAC", 6}, {"FACLAND", 3}, {"MARNON", 7}, {"NOTMAR", 5}, {"LOCMARS", 2}, {"COPYFAC", 4},
           {"FACSRC", 8}, {"SRCREG", 8}, {"MARRANK", 2}})
    p = e2e::position_of(r.out, " Set '" + set + "'\n   [Set has size " + std::to_string(size) + ".]", p);
  for (const char* subset : {"'MAR' as a subset of 'MARRANK'", "'MARRANK' as a subset of 'MAR'"}) p = e2e::position_of(r.out, subset, p);
  const fs::path ex = d.path / "example";
  int code = -1;
  const std::string layout = check_layout(ex, {"xout.har"}, code);
  EXPECT_EQ(code, 0) << layout;
  EXPECT_EQ(headers_of(ex / "xout.har"),
            (std::vector<std::string>{"XXCR", "XXCD", "XXCP", "MNON", "FSRC", "MRNK", "NMAR"}));
  EXPECT_THAT(r.out, HasSubstr("(The program has completed without error.)"));
}

TEST(KopaExtraStatements, EveryErrorIsReportedAgainstItsStatement) {
  const e2e::scratch_dir d("extra_errors");
  e2e::add_to_example(d.path,
                 "xfile (new) EXTRA \"extra.har\" ;\n"
                 "xfile (gams) G ;\n"
                 "xtransfer \"MAKE\" from file SUMMARY to file EXTRA ;\n"
                 "xtransfer \"ZZZZ\" from file BASEDATA to updated file ;\n"
                 "xtransfer \"MAKE\" from BASEDATA to file EXTRA ;\n"
                 "xset COM (a, A) ;\n"
                 "xset S2 size NOSUCH ;\n"
                 "xset S3 (x, y) ;\n"
                 "xset S4 (x) ;\n"
                 "xset S5 = COM union NOSUCH ;\n"
                 "xset S6 = COM union (MAR ;\n"
                 "xset S7 = FAC x ;\n"
                 "xsubset S3 is subset of S4 ;\n"
                 "xwrite DISTANCE to file EXTRA ;\n"
                 "xwrite (set) S4 to file EXTRA header \"XXS4\" ;\n"
                 "xdisplay NOSUCH ;\n");
  const auto r = e2e::run_example(d.path);
  EXPECT_EQ(r.exit_code, 1) << r.out;
  size_t p = e2e::position_of(r.out, "%% Semantic error in Command file statement number");
  p = e2e::position_of(r.out, " This is only valid for a NEW file.", p);
  p = e2e::position_of(r.out, " Old file required here.", p);
  p = e2e::position_of(r.out, "%% Semantic problem. Nothing on file 'BASEDATA' is being\n", p);
  p = e2e::position_of(r.out, "%% Syntax error in Command file statement number", p);
  p = e2e::position_of(r.out, " Expecting 'FILE'.", p);
  p = e2e::position_of(r.out, " This has already been used as a set.", p);
  p = e2e::position_of(r.out, " The same name (ignoring case) \"a\" has been used for", p);
  p = e2e::position_of(r.out, " Unknown coefficient.", p);
  p = e2e::position_of(r.out, " Unknown set.", p);
  p = e2e::position_of(r.out, " Bracket mismatch problem in set expression.", p);
  p = e2e::position_of(r.out, "Expecting second set name as part of set product statement.", p);
  p = e2e::position_of(r.out, " Element \"y\" of the first set \"S3\" is not in this set \"S4\".", p);
  p = e2e::position_of(r.out, " Header not specified but file is Header Array file.", p);
  p = e2e::position_of(r.out, " Headers beginning with XX are reserved for system use.", p);
  p = e2e::position_of(r.out, " Unknown coefficient.", p);
  e2e::position_of(r.out, "%% Stopping because errors have been found in", p);
  EXPECT_THAT(r.out, Not(HasSubstr("completed without error")));
  EXPECT_FALSE(fs::exists(d.path / "example" / "extra.har"));
}

// A WRITE (ALLSETS) to a file that earlier writes go to is one error, said once however
// many writes there are before it (the model writes several headers to SUMMARY); so is a
// write to a file that an earlier WRITE (ALLSETS) has taken.
TEST(KopaExtraStatements, AllSetsConflictIsSaidOnce) {
  struct test_case {
    const char* statements;
    const char* said;
  };
  const std::vector<test_case> cases{
      {"xwrite (allsets) to file SUMMARY ;\n", "  Cannot WRITE(ALLSETS) to this file since is\n   an earlier write"},
      {"xfile (new) XSETS \"xsets.har\" ;\nxwrite (allsets) to file XSETS ;\n"
       "xwrite DISTANCE to file XSETS header \"DIST\" ;\n",
       "  Cannot write again to this file since is an.\n   an earlier WRITE(ALLSETS)"},
  };
  for (const test_case& c : cases) {
    SCOPED_TRACE(c.statements);
    const e2e::scratch_dir d("extra_allsets");
    e2e::add_to_example(d.path, c.statements);
    const auto r = e2e::run_example(d.path);
    EXPECT_EQ(r.exit_code, 1) << r.out;
    const size_t first = e2e::position_of(r.out, c.said);
    EXPECT_EQ(r.out.find(c.said, first + 1), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("%% Semantic error in Command file statement number",
                         r.out.find("%% Semantic error in Command file statement number") + 1),
              std::string::npos)
        << r.out;
  }
}

// Refusals the SET parser makes: a set defined by a condition, each hint of an
// intertemporal element list, and a postsim set named by a SET statement, which only
// WRITE and DISPLAY statements may make postsim ones.
TEST(KopaExtraStatements, SetStatementsRefuseConditionsBadTimeListsAndPostsimSets) {
  const e2e::scratch_dir d("extra_set_refusals");
  e2e::add_to_example(d.path,
                 "xset COND = (all, c, COM: LOCMAR(c) > 0) ;\n"
                 "xset (intertemporal) T1 (p[0] - p 3) ;\n"
                 "xset (intertemporal) T2 (p[0) ;\n"
                 "xset (intertemporal) T3 (p[0] p[3]) ;\n"
                 "xset (intertemporal) T4 (p[0] - p[3] - ) ;\n"
                 "xpostsim (begin) ;\n"
                 "xset PS (a, b) ;\n"
                 "xset PS2 = PS ;\n"
                 "xpostsim (end) ;\n");
  const auto r = e2e::run_example(d.path);
  EXPECT_EQ(r.exit_code, 1) << r.out;
  size_t p = e2e::position_of(r.out, "%% Semantic error in Command file statement number");
  p = e2e::position_of(r.out,
              "\n  At present, sets defined by a condition are not\n   allowed in \"extra\" statements (that is, "
              "those on a Command file).\n",
              p);
  for (const char* hint : {"Expecting '[' as part of intertemporal element specification.",
                           "Expecting ']' as part of intertemporal element specification.",
                           "Expecting '-' or ')' as part of intertemporal element specification.",
                           "Expecting ')' as part of intertemporal element specification."})
    p = e2e::position_of(r.out, std::string("\n ") + hint + "\n", p);
  p = e2e::position_of(r.out, "\n  This set \"PS\" is a Postsim one, so is  only allowed in Postsim statements.\n", p);
  e2e::position_of(r.out, "%% Stopping because errors have been found in", p);
  // The condition is refused before its names are looked at.
  EXPECT_THAT(r.out, Not(HasSubstr("Unknown set.")));
}

// Names of an intertemporal set from its stem: the bracket form while the number of
// elements is below 10^(10-L) for a stem of L characters, else the plain form.
TEST(KopaExtraStatements, IntertemporalNamesTakeTheirFormFromTheNumberOfElements) {
  const e2e::scratch_dir d("extra_time_names");
  e2e::add_to_example(d.path,
                 "xfile (new, text) XT \"xt.txt\" ;\n"
                 "xset (intertemporal) PLAIN (pppppp[0] - pppppp[9999]) ;\n"
                 "xset (intertemporal) BRACK (qqqqqq[0] - qqqqqq[9998]) ;\n"
                 "xwrite (set) PLAIN to file XT ;\n"
                 "xwrite (set) BRACK to file XT ;\n");
  const auto r = e2e::run_example(d.path);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string text = e2e::slurp(d.path / "example" / "xt.txt");
  for (const char* name : {"\npppppp0\n", "\npppppp1\n", "\npppppp9999\n", "\nqqqqqq[0]\n", "\nqqqqqq[9998]\n"})
    EXPECT_THAT(text, HasSubstr(name)) << name;
  EXPECT_THAT(text, Not(HasSubstr("pppppp[")));
}

// Names cut to 12 characters that come out equal are refused as repeated element names.
TEST(KopaExtraStatements, IntertemporalNamesThatTheCutMakesEqualAreRefused) {
  const e2e::scratch_dir d("extra_time_repeats");
  e2e::add_to_example(d.path, "xset (intertemporal) vvv (abcdef[100000] - abcdef[100003]) ;\n");
  const auto r = e2e::run_example(d.path);
  EXPECT_EQ(r.exit_code, 1) << r.out;
  size_t p = e2e::position_of(r.out, "Set 'vvv'");
  p = e2e::position_of(r.out, "  Element numbers 1 and 2 are the same 'abcdef[10000' (ignoring case).\n", p);
  p = e2e::position_of(r.out, "  This is not allowed.\n", p);
  e2e::position_of(r.out, "E-Duplicate names", p);
}

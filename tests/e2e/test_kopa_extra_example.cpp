// kopa's example with extra statements of every kind through the real binary, and with
// more extra sets and subsets than the room the tables are first given.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_kopa.h"

using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

int layout_check(const fs::path& dir, const std::string& file, std::string& out) {
  const auto r = e2e::run_program("/usr/bin/python3", dir,
                                  {(e2e::source_root() / "tools" / "check_har_layout.py").string(), file});
  out = r.out;
  return r.exit_code;
}

// The text file's array: its "how much data" line, then its rows of values (comment lines
// and the labels after "!" aside), each with per_row numbers, and nothing more.
void expect_text_layout(const std::string& text, const std::string& how_much, size_t rows, size_t per_row) {
  const size_t p = text.find(how_much);
  ASSERT_NE(p, std::string::npos) << text;
  std::istringstream in(text.substr(p + how_much.size()));
  size_t found = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line.substr(0, line.find('!')));
    size_t values = 0;
    for (std::string w; words >> w; ++values) EXPECT_NO_THROW((void)std::stod(w)) << line;
    if (values == 0) continue;
    EXPECT_EQ(values, per_row) << line;
    ++found;
  }
  EXPECT_EQ(found, rows) << text;
}

}  // namespace

// An extra output file, sets made from kopa's sets (union, intersection, listed elements,
// a range of numbered elements), a subset and the subsets it implies, writes of a
// coefficient whole to header-array and text files (row and column order), through the new
// subset, as a table and to a GAMS file, all sets, a display and a transfer: echoed,
// checked, carried out in the passes, and every file sound.
TEST(KopaExtraExample, EveryKindOfExtraStatementOnTheExample) {
  const e2e::scratch_dir d("extra_example");
  const std::string extra =
      "xfile (new) XOUT \"xout.har\" ;\n"
      "xfile (new, text) XTXT \"xtxt.txt\" ;\n"
      "xfile (new, text, col_order) XCOL \"xcol.txt\" ;\n"
      "xfile (new, text, spreadsheet) XTAB \"xtab.csv\" ;\n"
      "xfile (new, gams) XGMS \"xout.gms\" ;\n"
      "xfile (new) XSETS \"xsets.har\" ;\n"
      "xset XUNI #Margins and others# = MAR union NONMAR ;\n"
      "xset XINT = COM intersect LOCCOM ;\n"
      "xset XLIST (Trade, Transport) ;\n"
      "xset XNUM (c1 - c5) ;\n"
      "xsubset XLIST is subset of MAR ;\n"
      "xwrite DISTANCE to file XOUT header \"DIST\" ;\n"
      "xwrite DISTANCE to file XTXT ;\n"
      "xwrite DISTANCE to file XCOL ;\n"
      "xwrite (set) XUNI to file XOUT header \"XUNI\" ;\n"
      "xwrite (set) XINT to file XOUT header \"XINT\" ;\n"
      "xwrite (set) XNUM to file XOUT header \"XNUM\" ;\n"
      "xwrite (all,c,XLIST) DISTEXP(c,\"dom\") to file XOUT header \"DSUB\" ;\n"
      "xwrite (table) IMPORTS : MAKE_I to file XTAB ;\n"
      "xwrite DISTEXP(XLIST, SRC) to file XGMS ;\n"
      "xwrite (allsets) to file XSETS ;\n"
      "xdisplay OCCSHR ;\n"
      "xtransfer \"IMPS\" from file BASEDATA to file XOUT ;\n";
  e2e::add_to_example(d.path, extra);
  const auto r = e2e::run_example(d.path);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The echo of the Command file, then the checking run with the implied subsets.
  size_t p = e2e::position_of(r.out, " xset XUNI #Margins and others# = MAR union NONMAR ;\n");
  p = e2e::position_of(r.out, " xtransfer \"IMPS\" from file BASEDATA to file XOUT ;\n", p);
  p = e2e::position_of(r.out, "[Starting to check \"extra\" statements on the Command file.]", p);
  for (const char* implied : {"DISTMAR is subset of XUNI", "LOCCOM is subset of XUNI", "XINT is subset of NONMAR",
                              "XINT is subset of XUNI", "XLIST is subset of COM", "XLIST is subset of XUNI"})
    p = e2e::position_of(r.out, "  [Statement \"" + std::string(implied) + " ;\" added by MERIX.]\n", p);
  p = e2e::position_of(r.out, "[Finished checking \"extra\" statements on the Command file.]", p);
  // The sets and subsets in the preliminary pass, after the model's own.
  p = e2e::position_of(r.out, "--->  Beginning the preliminary pass (aimed at sets and subsets).", p);
  for (const auto& [set, size] :
       std::vector<std::pair<std::string, int>>{{"XUNI", 7}, {"XINT", 2}, {"XLIST", 2}, {"XNUM", 5}})
    p = e2e::position_of(r.out, " Set '" + set + "'\n   [Set has size " + std::to_string(size) + ".]", p);
  for (const char* subset : {"'XLIST' as a subset of 'MAR'", "'XLIST' as a subset of 'COM'",
                             "'XLIST' as a subset of 'XUNI'"})
    p = e2e::position_of(r.out, subset, p);
  // The writes, the display and the transfer after the model's statements of the pass.
  p = e2e::position_of(r.out, "--->  Beginning the reads, formulas (etc).", p);
  p = e2e::position_of(r.out, " Writing DISTANCE(ORG,DST)\n (Written real array, size 4x4, header \"DIST\".)", p);
  for (int text_file = 0; text_file < 2; ++text_file)
    p = e2e::position_of(r.out, " Writing DISTANCE(ORG,DST)\n (Written real (single) array, size 4x4.)", p);
  p = e2e::position_of(r.out, " Writing elements of set \"XUNI\"\n 7 character strings", p);
  p = e2e::position_of(r.out, " Writing elements of set \"XINT\"\n 2 character strings", p);
  p = e2e::position_of(r.out, " Writing elements of set \"XNUM\"\n 5 character strings", p);
  p = e2e::position_of(r.out, " Writing DISTEXP(XLIST,\"dom\")", p);
  p = e2e::position_of(r.out, " Writing DISTEXP(XLIST,SRC)", p);
  p = e2e::position_of(r.out, " Displaying OCCSHR(IND,OCC)", p);
  e2e::position_of(r.out, " Transferring \"IMPS\" from file 'BASEDATA' to file 'XOUT'", p);
  EXPECT_THAT(r.out, HasSubstr("(The program has completed without error.)"));

  const fs::path ex = d.path / "example";
  std::string layout;
  EXPECT_EQ(layout_check(ex, "xout.har", layout), 0) << layout;
  EXPECT_THAT(layout, HasSubstr("xout.har: 9 headers, layout sound"));
  EXPECT_EQ(layout_check(ex, "xsets.har", layout), 0) << layout;
  EXPECT_THAT(layout, HasSubstr("layout sound"));
  EXPECT_THAT(e2e::slurp(ex / "xtab.csv"), HasSubstr(","));
  EXPECT_FALSE(e2e::slurp(ex / "xout.gms").empty());
  expect_text_layout(e2e::slurp(ex / "xtxt.txt"), "\n 4 4  real row_order;\n", 4, 4);
  expect_text_layout(e2e::slurp(ex / "xcol.txt"), "\n 4 4  real col_order;\n", 4, 4);
  EXPECT_THAT(e2e::slurp(ex / "kopa.dis"), HasSubstr("Display of (all of) 'OCCSHR(IND,OCC)'."));
}

// A chain of 85 subsets implies 3486 more subset statements, and 520 subsets of one set
// made a subset of another imply 520 at once: more than the subset and statement-group
// tables are first given room for, and more than 500 from one statement. The tables grow.
TEST(KopaExtraExample, MoreImpliedSubsetsThanTheTablesFirstHold) {
  const e2e::scratch_dir d("extra_capacities");
  std::string extra;
  constexpr int chain = 85, fan = 520;
  for (int i = 1; i <= chain; ++i) extra += "xset S" + std::to_string(i) + " (a) ;\n";
  for (int i = 1; i < chain; ++i)
    extra += "xsubset S" + std::to_string(i) + " is subset of S" + std::to_string(i + 1) + " ;\n";
  extra += "xset HUB (a) ;\nxset TOP (a) ;\n";
  for (int i = 1; i <= fan; ++i) {
    extra += "xset E" + std::to_string(i) + " (a) ;\n";
    extra += "xsubset E" + std::to_string(i) + " is subset of HUB ;\n";
  }
  extra += "xsubset HUB is subset of TOP ;\n";
  e2e::add_to_example(d.path, extra);
  const auto r = e2e::run_example(d.path);
  ASSERT_EQ(r.exit_code, 0) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
  EXPECT_THAT(r.out, Not(HasSubstr("Parameter problem")));
  size_t p = e2e::position_of(r.out, "[Starting to check \"extra\" statements on the Command file.]");
  p = e2e::position_of(r.out, "  [Statement \"S1 is subset of S85 ;\" added by MERIX.]\n", p);
  p = e2e::position_of(r.out, "  [Statement \"E520 is subset of TOP ;\" added by MERIX.]\n", p);
  p = e2e::position_of(r.out, "[Finished checking \"extra\" statements on the Command file.]", p);
  size_t added = 0;
  for (size_t q = r.out.find("added by MERIX.]"); q != std::string::npos; q = r.out.find("added by MERIX.]", q + 1))
    ++added;
  EXPECT_EQ(added, static_cast<size_t>((chain - 1) * (chain - 2) / 2 + fan));
  // Every subset is carried out, the implied ones too.
  p = e2e::position_of(r.out, "'S1' as a subset of 'S85'", p);
  e2e::position_of(r.out, "'E520' as a subset of 'TOP'", p);
  EXPECT_THAT(r.out, HasSubstr("(The program has completed without error.)"));
}

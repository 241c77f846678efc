// Extra WRITE and DISPLAY statements with quantifiers, argument lists, lists of sets and
// elements and WRITE (TABLE) lists in kopa's Command file, through the real binary: what
// each file receives every pass, and every error reported against its statement.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_kopa.h"

using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

// The example's statements: the extra ones that follow are statements 11 on.
constexpr int example_statements = 10;

// Puts the extra statements after the example's own, so their numbers go on from the example's
// last one. A test calls this once per folder, since laying out the example comes first and the
// text is then appended to whatever the Command file holds.
void add_to_example(const fs::path& dir, const std::string& extra) {
  e2e::lay_out_example(dir);
  const fs::path cmf = dir / "example" / "kopa.cmf";
  // The whole old text is read and joined before put is entered, so reading and writing the same
  // path in one expression is in order.
  e2e::put(cmf, e2e::slurp(cmf) + extra);
}

// Shared by both tests, and placed ahead of their own statements because those name these files
// and NEWSUB. The subset statement is what lets an index over NEWSUB stand in an argument that
// ranges over COM.
const std::string declarations =
    "xfile (new) XOUT \"xout.har\" ;\n"
    "xfile (new, text, spreadsheet) XTAB \"xtab.csv\" ;\n"
    "xfile (new, text) XROW \"xrow.txt\" ;\n"
    "xfile (new, text, col_order) XCOL \"xcol.txt\" ;\n"
    "xfile (new, gams) XGMS \"xout.gms\" ;\n"
    "xset NEWSUB (Trade, Transport) ;\n"
    "xsubset NEWSUB is subset of COM ;\n";
// Five xfile, one xset and one xsubset statement. It must change with the text above, or the
// statement numbers expected in the error test shift.
constexpr int declared = 7;

}  // namespace

TEST(KopaExtraArguments, WritesThroughSubsetsElementsAndTables) {
  const e2e::scratch_dir d("extra_arguments");
  // The same 2 x 2 part of DISTEXP is asked for by quantifiers and by listed sets, and to
  // header-array, column-order text and GAMS files, so one run covers both ways of writing an
  // argument and several output forms.
  add_to_example(d.path, declarations +
                             "xwrite (all,c,NEWSUB) DISTEXP(c,\"dom\") to file XOUT header \"ABCD\" ;\n"
                             "xwrite (ALL, c, NEWSUB) (all, s, SRC) DISTEXP(c, s) to file XOUT header \"DNEW\" ;\n"
                             "xwrite DISTEXP(NEWSUB, SRC) to file XOUT header \"DALT\" longname \"Listed sets\" ;\n"
                             "xwrite IMPORTS(\"Trade\", ORG) to file XOUT header \"IMPT\" ;\n"
                             "xwrite (all,c,NEWSUB) DISTEXP(c,\"imp\") to file XROW ;\n"
                             "xwrite (all,c,NEWSUB)(all,s,SRC) DISTEXP(c,s) to file XCOL ;\n"
                             "xwrite (table) IMPORTS : MAKE_I to file XTAB ;\n"
                             "xwrite DISTEXP(NEWSUB, SRC) to file XGMS ;\n"
                             "xdisplay (all,c,NEWSUB) DISTEXP(c,\"dom\") ;\n"
                             "xdisplay IMPORTS(\"Trade\", ORG) #Trade imports# ;\n");
  const auto r = e2e::run_example(d.path);
  // Fatal, unlike most checks below: after a failed run the passes and output files examined next
  // would only add misleading failures.
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The element of the set read at run time became a one-element set, made and tested as
  // a subset of COM in the preliminary pass like the statement's own set.
  size_t p = e2e::position_of(r.out, "--->  Beginning the preliminary pass (aimed at sets and subsets).");
  // Each search begins at the position the one before gave, so these checks test the order of the
  // output as well as its content. Set size and subset test are matched as one string and must
  // therefore follow each other directly.
  p = e2e::position_of(r.out, " Set 'NEWSUB'\n   [Set has size 2.]\n 'NEWSUB' as a subset of 'COM'", p);
  p = e2e::position_of(r.out, " Set 'S@Trade'\n   [Set has size 1.]\n 'S@Trade' as a subset of 'COM'", p);
  // The writes and displays after the model's own statements, in the order given.
  p = e2e::position_of(r.out, "--->  Beginning the reads, formulas (etc).", p);
  // A quantified DISTEXP(c,s) is reported with its sets in place of the indices, just like the
  // listed form, so DISTEXP(NEWSUB,SRC) recurs for DNEW, DALT, XCOL and XGMS. There are nine
  // entries for ten statements: the table write is left out here and checked through its file.
  for (const char* action : {" Writing DISTEXP(NEWSUB,\"dom\")", " Writing DISTEXP(NEWSUB,SRC)", " Writing DISTEXP(NEWSUB,SRC)",
                             " Writing IMPORTS(\"Trade\",ORG)", " Writing DISTEXP(NEWSUB,\"imp\")", " Writing DISTEXP(NEWSUB,SRC)",
                             " Writing DISTEXP(NEWSUB,SRC)", " Displaying DISTEXP(NEWSUB,\"dom\")",
                             " Displaying IMPORTS(\"Trade\",ORG)"})
    p = e2e::position_of(r.out, action, p);
  EXPECT_THAT(r.out, HasSubstr("(The program has completed without error.)"));

  const fs::path ex = d.path / "example";
  // The layout is judged by a separate Python script, not by the program that wrote the file. It
  // runs in the example folder, so the bare file name is enough.
  const auto layout = e2e::run_program("/usr/bin/python3", ex,
                                       {(e2e::source_root() / "tools" / "check_har_layout.py").string(), "xout.har"});
  EXPECT_EQ(layout.exit_code, 0) << layout.out;
  // The four writes to XOUT give ABCD, DNEW, DALT and IMPT; the count of seven thus includes three
  // headers that no statement here asks for.
  EXPECT_THAT(layout.out, HasSubstr("xout.har: 7 headers, layout sound"));
  // Text in row order over the subset, one element fixed; in column order over both sets.
  const std::string row = e2e::slurp(ex / "xrow.txt");
  // The fixed element "imp" still counts as a dimension of size 1 in this comment line, hence 2x1,
  // while the size line of the array gives only the 2 of NEWSUB.
  EXPECT_THAT(row, HasSubstr("! Values of DISTEXP(NEWSUB,\"imp\") - a real array of size 2x1"));
  EXPECT_THAT(row, HasSubstr("\n 2  real ;\n"));
  EXPECT_THAT(row, HasSubstr("!   Trade           Transport\n"));
  const std::string col = e2e::slurp(ex / "xcol.txt");
  // Both arguments vary here, so both sizes appear: 2 elements of NEWSUB by 2 of SRC. The
  // col_order word comes from the qualifier on XCOL's declaration.
  EXPECT_THAT(col, HasSubstr("\n 2 2  real col_order;\n"));
  EXPECT_THAT(col, HasSubstr("with %1 in NEWSUB and %2 in SRC."));
  // The table: one row per element pair, one column per coefficient.
  const std::string table = e2e::slurp(ex / "xtab.csv");
  EXPECT_THAT(table, HasSubstr("! Table with 2 columns of values"));
  EXPECT_THAT(table, HasSubstr("(COM:ORG)  , IMPORTS,  MAKE_I, \n"));
  // A row label joins one element of each set, here Trade from COM and Capital from ORG. The
  // leading line break ties the match to the start of a row.
  EXPECT_THAT(table, HasSubstr("\n     (Trade:Capital) ,"));
  const std::string gams = e2e::slurp(ex / "xout.gms");
  EXPECT_THAT(gams, HasSubstr("PARAMETER DISTEXP( NEWSUB, SRC)   /\n"));
  // Transport and imp are each the second element of their set, so this is the corner of the 2 x 2
  // array where a mix-up of subset positions would be likely to show.
  EXPECT_THAT(gams, HasSubstr("\n\"Transport\".\"imp\"    0.500000000000E+00\n"));
  const std::string dis = e2e::slurp(ex / "kopa.dis");
  // A partial display names both the part shown and the full array with its declared sets.
  EXPECT_THAT(dis, HasSubstr("Display of the DISTEXP(NEWSUB,\"dom\") part of\n 'DISTEXP(COM,SRC)'."));
  EXPECT_THAT(dis, HasSubstr("Display of the IMPORTS(\"Trade\",ORG) part of\n 'IMPORTS(COM,ORG)'."));
}

// Every error of the quantifiers, arguments, lists and tables, each in its own statement:
// reported against that statement as a syntax or semantic error with its explanation,
// all before the run stops.
TEST(KopaExtraArguments, EveryErrorIsReportedAgainstItsStatement) {
  // One bad statement with the report it must cause. The statement text must hold exactly one
  // statement, because the expected number grows by one per case.
  struct error_case {
    std::string statement;
    char kind;  // 's' syntax, 'm' semantic
    // Searched for one after the other, so they are listed in the order the program prints them.
    std::vector<std::string> explanations;
  };
  // The order of cases is free except for the first: the character-number check at the end of the
  // test relies on the NOSUCH quantifier leading the list. Limits are tested one step beyond, with
  // 8 quantifiers and 8 arguments where 7 are allowed.
  const std::vector<error_case> cases = {
      {"xwrite (all,c,NOSUCH) DISTEXP(c,\"dom\") to terminal ;", 'm', {" Unknown set."}},
      {"xwrite (all,c,COM)(all,c,SRC) DISTEXP(c,\"dom\") to terminal ;", 'm', {" Index is already active."}},
      {"xwrite (all,1c,NEWSUB) DISTEXP(1c,\"dom\") to terminal ;", 's', {" Index names must begin with a letter."}},
      {"xwrite (all,c NEWSUB) DISTEXP(c,\"dom\") to terminal ;", 's', {" Expecting ',' as part of a quantifier."}},
      {"xwrite (all,c,NEWSUB:c) DISTEXP(c,\"dom\") to terminal ;", 'm', {" Conditionals not allowed here."}},
      {"xwrite (all,c,NEWSUB)(all,s,SRC)(all,r,REG)(all,d,DST)(all,o,ORG)(all,m,MAR)(all,i,IND)(all,u,USER) "
       "DISTEXP(c,s) to terminal ;",
       's', {" At most 7 ALL quantifiers are allowed in one statement."}},
      {"xwrite (all,c,NEWSUB) DISTEXP(c,\"dom\" to terminal ;", 's', {" Expecting ',' or ')' to end an argument."}},
      {"xwrite (all,c,NEWSUB) DISTEXP(c+1,\"dom\") to terminal ;", 's', {" Index offsets not allowed in Write statement."}},
      {"xwrite (all,c,NEWSUB) DISTEXP(c,\"dom\"+1) to terminal ;", 's', {" Integer offset not allowed after set element."}},
      {"xwrite (all,c,NEWSUB) DISTEXP(LOCMAR(c),\"dom\") to terminal ;", 's',
       {" Set Mappings not allowed in Write statement."}},
      {"xwrite (all,c,NEWSUB) DISTEXP(c,\"nosuch\") to terminal ;", 'm', {" Expected an element of the set 'SRC'."}},
      {"xdisplay (all,c,NEWSUB) DISTEXP(c,\"\") ;", 'm', {" Expected an element name between the quotes \"\"."}},
      {"xwrite (all,c,FAC) DISTEXP(c,\"dom\") to terminal ;", 'm',
       {" Expected index \"c\" to range over (a subset of) \"COM\"."}},
      {"xwrite (all,c,NEWSUB) DISTEXP(c) to terminal ;", 'm', {" Expected 2 argument(s), but found 1."}},
      {"xwrite (all,c,NEWSUB)(all,s,SRC) DISTEXP(c,\"dom\") to terminal ;", 'm',
       {" ALL index 's' expected in one argument."}},
      {"xwrite (all,c,NEWSUB) DISTEXP(c,c) to terminal ;", 'm', {" Repeated indices not allowed here."}},
      {"xwrite (all,c,NEWSUB) DISTEXP(j,\"dom\") to terminal ;", 'm', {" Index is not active (or unknown set mapping)."}},
      {"xwrite (all,c,NEWSUB) DISTEXP(c,\"dom\",c,c,c,c,c,c) to terminal ;", 'm',
       {" Number of arguments must not exceed 7.", " Expected 2 argument(s), but found 8."}},
      {"xwrite DISTEXP(NEWSUB, NOSUCH) to terminal ;", 'm', {"Unknown set name."}},
      {"xwrite DISTEXP(FAC, SRC) to terminal ;", 'm', {" Expected set \"FAC\" to be a subset of \"COM\"."}},
      {"xwrite DISTEXP() to terminal ;", 's', {" Expecting set or element name."}},
      {"xwrite DISTEXP(NEWSUB SRC) to terminal ;", 's', {" Expecting \",\" or \")\"."}},
      {"xwrite (all,c,NEWSUB) (set) NEWSUB to terminal ;", 's', {" No quantifiers are allowed when writing a set."}},
      {"xwrite (table) IMPORTS : DISTEXP to file XTAB ;", 'm',
       {" Argument number 2 of the first Coeff/Var \"ORG\" is not a",
        "  subset of the corresponding argument \"SRC\" of this Coeff/Var."}},
      {"xwrite (table) IMPORTS : OWNSHARE to file XTAB ;", 'm',
       {" This Coeff/Var has 3 arguments but the first Coeff/Var", "  in this Write(TABLE) statement has a different number 2.",
        " These two numbers are meant to be the same."}},
      {"xwrite (table) IMPORTS : MAKE_I(COM, ORG) to file XTAB ;", 'm',
       {" Argument are not allowed in WRITE(TABLE) after second or subsequent Coeff/Var names."}},
      {"xwrite (table) IMPORTS to terminal ;", 'm', {" Write(TABLE) to terminal is not allowed."}},
      {"xwrite (table) IMPORTS to file XOUT header \"TTTT\" ;", 'm',
       {" Write(TABLE) only allowed to a NEW, TEXT file with SPREADSHEET or SSE order."}},
      {"xwrite (all,c,COM) (table) IMPORTS to file XTAB ;", 's', {" Quantifiers not allowed in WRITE(TABLE) statement."}},
      {"xwrite (table, table) IMPORTS to file XTAB ;", 'm', {"Qualifier \"TABLE\" has already been specified."}},
      {"xwrite (table, shortsetelt, longsetelt) IMPORTS to file XTAB ;", 'm',
       {"At most one of \"ShortSetElt\", \"LongSetElt\", \"NoFirstCol\" is allowed ."}},
      {"xwrite (nofirstcol) IMPORTS to file XOUT header \"NOFC\" ;", 'm',
       {"\"ShortSetElt\", \"LongSetElt\" and \"NoFirstCol\" only allowed", "  if qualifier \"TABLE\" also specified."}},
      {"xwrite (all,c,NEWSUB) DISTEXP(c,\"dom\") to file XGMS ;", 'm',
       {" No ALL quantifiers are allowed in WRITEs to a GAMS file."}},
  };
  // All cases share one Command file and one run, which shows that checking goes on after an error
  // instead of ending at the first.
  std::string extra = declarations;
  for (const auto& c : cases) extra += c.statement + "\n";
  const e2e::scratch_dir d("extra_argument_errors");
  add_to_example(d.path, extra);
  const auto r = e2e::run_example(d.path);
  EXPECT_EQ(r.exit_code, 1) << r.out;
  size_t p = e2e::position_of(r.out, "[Starting to check \"extra\" statements on the Command file.]");
  // Starts at 10 + 7 = 17, the last sound statement. The loop raises it before use, so the first
  // case is expected as statement 18.
  int number = example_statements + declared;
  for (const auto& c : cases) {
    ++number;
    // Any kind other than 's' is expected as a semantic error. The text after the number keeps one
    // number from matching as the beginning of a longer one.
    const std::string report = std::string(" %% ") + (c.kind == 's' ? "Syntax" : "Semantic") +
                               " error in Command file statement number " + std::to_string(number) + " near\n";
    p = e2e::position_of(r.out, report, p);
    for (const auto& e : c.explanations) p = e2e::position_of(r.out, e, p);
  }
  // Searched from the last explanation on, so the stop has to come after the reports of all cases.
  e2e::position_of(r.out, "%% Stopping because errors have been found in", p);
  // The character number counts from the statement's first character: NOSUCH is the 15th.
  EXPECT_THAT(r.out, HasSubstr("statement number " + std::to_string(example_statements + declared + 1) +
                               " near\n       character number 15."));
  EXPECT_THAT(r.out, Not(HasSubstr("completed without error")));
  EXPECT_THAT(r.out, Not(HasSubstr("(ERROR RETURN FROM ROUTINE: INCPAR)")));
  // XOUT is declared soundly, yet its file must not exist: the errors end the run before this
  // output is created.
  EXPECT_FALSE(fs::exists(d.path / "example" / "xout.har"));
}

// The parser's tables: system set names, intersection sets, default rows of new entries,
// names in generated code, the parser-only allocators, and the capacity requests that
// grow a full table or stop at a limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/run_state.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "model_tables/capacity_requests.h"
#include "model_tables/parser_tables.h"
#include "model_tables/set_expression_tables.h"
#include "model_tables/wnmzcom1.h"
#include "table_stop_checks.h"

using kopa_test::expect_table_stop;
using kopa_test::stop_kind;
using testing::HasSubstr;

namespace {

// The tests share one set of global tables, reached through a reference that stays valid when the
// registry is reset. Room and row count are separate here: a test picks the room to decide whether
// the next added row fits or makes a table grow.
class ParserTables : public kopa_test::run_state {
 protected:
  wnmzcom1_t& tables = wnmzcom1::tables;
  std::string errmes = "E-in the parser tables";

  // Sets 1..names.size() with these names and listed elements; room for `room` sets and
  // `ssroom` subsets.
  void sets(const std::vector<std::string>& names, int32_t room, int32_t ssroom) {
    wnmzcom1::allst("p", room, errmes);
    wnmzcom1::allss("p", ssroom, errmes);
    // Term counts have one entry for each set, so they get the same room as the set table. The
    // expression array starts with one element and has to grow when a set expression is added.
    mzbas1::mzantermnsing(room, errmes);
    mzbas1::mzasetexparray(1, errmes);
    mzbas1::mzasetsingletonarray(1, errmes);
    tables.numst = static_cast<int32_t>(names.size());
    for (int32_t i = 1; i <= tables.numst; ++i) {
      tables.stnam.set(i, names[static_cast<size_t>(i - 1)]);
      tables.stelst.set(i, "f");
      tables.stpostsim.set(i, "n");
    }
  }
};

TEST_F(ParserTables, SystemSetNamesAreTheFirstFreeOnes) {
  model_tables::text_column none{12};
  std::string name(12, 'x');
  // With no sets at all the column is not allocated, and the search must give SYS1 without reading
  // it.
  table::wnfindsyssetname(0, 0, none, name, errmes);
  EXPECT_EQ(name, "SYS1        ");
  sets({"SYS1", "sys2", "COM"}, 3, 1);
  std::string shorter(4, ' ');
  // SYS2 is passed over although it is stored as "sys2", so case does not matter. The result fits
  // the caller's string: four characters here, padded to twelve above.
  table::wnfindsyssetname(tables.mmnst, tables.numst, tables.stnam, shorter, errmes);
  EXPECT_EQ(shorter, "SYS3");
}

TEST_F(ParserTables, IntersectionSetsAreAddedFoundAndNamed) {
  sets({"A1", "A2", "COM", "A4", "A5", "A6", "REG"}, 8, 3);
  tables.numss = 2;  // the subset table has one row left: it grows for the two new rows
  // There is room for 8 sets, so set 8 fits without growth. The subset table has room for 3 rows
  // and needs 4.
  table::wnaddsetint(3, 7, errmes);
  EXPECT_EQ(tables.numst, 8);
  EXPECT_EQ(tables.stnam(8), "S3INTS7     ");
  EXPECT_EQ(tables.stnamedby(8), "s");
  EXPECT_EQ(std::string(fixed_field::rtrim(tables.stlb(8))), "Intersection of set 3 \"COM\" and set 7 \"REG\"");
  EXPECT_EQ(tables.stelst(8), "E");
  EXPECT_EQ(tables.stszst(8), "e");
  EXPECT_EQ(tables.stiscn(8), -150);
  EXPECT_EQ(tables.stiecn(8), -150);
  const auto& mzbas1_vars = mzbas1::mzbas1_vars;
  // The expression is stored as three terms, the two set numbers with a negative term between them
  // that stands for the operation.
  EXPECT_EQ(mzbas1_vars.ntermssetexp(8), 3);
  EXPECT_EQ(mzbas1_vars.setexparray(1), 3);
  EXPECT_EQ(mzbas1_vars.setexparray(2), -4);
  EXPECT_EQ(mzbas1_vars.setexparray(3), 7);
  ASSERT_EQ(tables.numss, 4);
  EXPECT_GE(tables.mmnss, 4);
  EXPECT_EQ(tables.ssios.size(), tables.mmnss);  // the program side grew with the table
  // An intersection is contained in both operands, so two subset rows are added: set 8 in set 3
  // and set 8 in set 7.
  EXPECT_EQ(tables.ssltsn(3), 8);
  EXPECT_EQ(tables.ssbgsn(3), 3);
  EXPECT_EQ(tables.ssltsn(4), 8);
  EXPECT_EQ(tables.ssbgsn(4), 7);
  EXPECT_EQ(tables.sstp(4), "e");

  bool found = false;
  int32_t no = -1;
  table::wnfindsetint(3, 7, found, no, errmes);
  EXPECT_TRUE(found);
  EXPECT_EQ(no, 8);
  // The search goes by operand order. The pair 7, 3 is not the stored 3, 7, and a failed search
  // sets the number to 0 so that the earlier 8 does not remain.
  table::wnfindsetint(7, 3, found, no, errmes);
  EXPECT_FALSE(found);
  EXPECT_EQ(no, 0);

  // The set table was full: it grows, and a name already taken gives way to a system name.
  tables.stnam.set(1, "s5ints6");
  // The wanted name S5INTS6 clashes with the "s5ints6" just planted, because names are compared
  // without regard to case.
  table::wnaddsetint(5, 6, errmes);
  EXPECT_EQ(tables.numst, 9);
  EXPECT_GE(tables.mmnst, 9);
  EXPECT_EQ(tables.ssz.size(), tables.mmnst);
  // The term counts must grow together with the set table, or the new set would have no entry
  // there.
  EXPECT_GE(mzbas1_vars.dimntermssetexp, tables.mmnst);
  EXPECT_EQ(tables.stnam(9), "SYS1        ");
  // New expressions are appended: the first used terms 1 to 3, so this one begins at 4.
  EXPECT_EQ(mzbas1_vars.setexparray(4), 5);
  table::wnfindsetint(5, 6, found, no, errmes);
  EXPECT_EQ(no, 9);
  // Long numbers are cut to the name's 12 characters.
  table::wnaddsetint(1234, 5678, errmes);
  // The full name S1234INTS5678 has 13 characters, so its last digit is lost.
  EXPECT_EQ(tables.stnam(10), "S1234INTS567");
}

TEST_F(ParserTables, NewStatementGroupRowsGetTheirDefaults) {
  wnmzcom1::allig(3, errmes);
  // Row 2 gets old values first, so the checks can tell a reset column from one that was never
  // touched.
  tables.doig.set(2, "y");
  tables.igtp.set(2, "wr");
  tables.igtbn(2) = 9;
  table::wnnewig(2);
  EXPECT_EQ(tables.igtp(2), "  ");
  EXPECT_EQ(tables.igpostsim(2), "n");
  for (const auto* c : {&tables.iglno, &tables.igtbn, &tables.ncsrig, &tables.igcno}) EXPECT_EQ((*c)(2), -1);
  // The column doig is not among those reset, and a caller that needs another value has to set it.
  EXPECT_EQ(tables.doig(2), "y");
  // Allocation through allig leaves out the parser-side columns. wnnewig has to cope with that and
  // skip them.
  EXPECT_FALSE(tables.igsc.allocated());
  // With the parser-side columns, all fifteen.
  state_registry::reset_all();
  // wnalig also allocates the parser-side columns, so the same call now has to fill those as well.
  wnmzcom1::wnalig("p", 3, 3, errmes);
  table::wnnewig(3);
  EXPECT_EQ(tables.igsc(3), -1);
  EXPECT_EQ(tables.igelineqn(3), -1);
  EXPECT_EQ(tables.igsyer(3), "n");
  EXPECT_EQ(tables.igiskw(3), "n");
}

TEST_F(ParserTables, NewRowsOfTheOtherTablesGetTheirDefaults) {
  wnmzcom1::allcs(2, errmes);
  tables.cstp(2) = 'r';
  table::wnnewcs(2);
  EXPECT_EQ(tables.csmptp(2), "? ");
  EXPECT_EQ(tables.cstp(2), ' ');
  EXPECT_EQ(tables.csvpqtype(2), 'u');
  EXPECT_EQ(tables.csas(2), 'n');

  sets({"A"}, 2, 1);
  // Row 2 lies within the room but beyond the one set in use, as a new row does before it is
  // counted.
  tables.stszub(2) = 5;
  table::wnnewst(2);
  EXPECT_EQ(tables.stszub(2), 0);
  EXPECT_EQ(tables.stnamedby(2), "u");
  EXPECT_EQ(tables.stpostsim(2), "n");
  EXPECT_EQ(tables.sttp(2), " ");

  wnmzcom1::mzalrd(2, errmes);
  // Arguments are stored as seven values per row, so row 1 is filled too, to catch a reset that
  // runs over into it.
  for (int k = 1; k <= 7; ++k) tables.rdarg(k, 1) = tables.rdarg(k, 2) = 4;
  table::wnnewrd(2);
  for (int k = 1; k <= 7; ++k) {
    EXPECT_EQ(tables.rdarg(k, 2), 0);
    EXPECT_EQ(tables.rdarg(k, 1), 4);  // the neighbouring row keeps its arguments
  }
  EXPECT_EQ(tables.rdinit(2), "n");
}

TEST_F(ParserTables, NamesInGeneratedCode) {
  wnmzcom1::allcs(12, errmes);
  // Row counts and types are needed before a name can be made: the number is checked against the
  // count, and the type decides whether a double precision name is allowed.
  tables.numcs = 12;
  tables.cstp(12) = 'r';
  tables.cstp(3) = 'i';
  tables.numvc = 7;
  struct name_case {
    const char* kind;
    int32_t no;
    bool dbl;
    const char* name;
    int32_t length;
  };
  for (const name_case& c : std::vector<name_case>{{"cs", 12, false, "C00012", 6}, {"uc", 12, false, "U00012", 6},
                                                   {"vc", 7, false, "V00007", 6}, {"vc", 7, true, "V00007DBL", 9},
                                                   {"cs", 12, true, "C00012DBL", 9}, {"cs", 3, false, "C00003", 6}}) {
    table::vars.doubleprechere = c.dbl;
    // The question marks would show up in the comparison if the rest of the string were not
    // blanked.
    std::string out(10, '?');
    int32_t len = 0;
    table::wncdcuvn(c.kind, c.no, out, len, errmes);
    EXPECT_EQ(std::string(fixed_field::rtrim(out)), c.name) << c.kind << c.no;
    // The length leaves out the padding: one letter and five digits make 6, and the DBL ending
    // makes 9.
    EXPECT_EQ(len, c.length) << c.kind << c.no;
  }
  std::string out(10, ' ');
  int32_t len = 0;
  table::vars.doubleprechere = true;
  // Coefficient 3 is an integer, so asking for its double precision name is an internal error,
  // although the same call works in single precision above.
  const auto integer = expect_table_stop([&] { table::wncdcuvn("cs", 3, out, len, errmes); }, "WNCDCUVN",
                                         stop_kind::internal);
  EXPECT_THAT(integer.out, HasSubstr("E-Cannot make double precision Coef name for int coeff"));
  // Resetting clears the counts too, which is why numvc is set again before each of the next
  // stops.
  state_registry::reset_all();
  kopa_test::set_startup_store();
  tables.numvc = 7;
  const auto kind = expect_table_stop([&] { table::wncdcuvn("xx", 3, out, len, errmes); }, "WNCDCUVN",
                                      stop_kind::internal);
  EXPECT_THAT(kind.out, HasSubstr("E-Unexpected CSVCTP: xx"));
  state_registry::reset_all();
  kopa_test::set_startup_store();
  tables.numvc = 7;
  // With 7 variables, number 8 is the first one out of range.
  const auto range = expect_table_stop([&] { table::wncdcuvn("vc", 8, out, len, errmes); }, "WNCDCUVN",
                                       stop_kind::internal);
  EXPECT_THAT(range.out, HasSubstr("E-Unexpected CSVCNO for coef"));
}

TEST_F(ParserTables, ParserOnlyAllocatorsFollowTheProtocol) {
  auto& table_vars = table::vars;
  table::wnaomt("p", 5, 5, errmes);
  for (int32_t i = 1; i <= 5; ++i) table_vars.omtvrn(i) = 10 + i;
  // The word "d" grows an existing table and keeps its rows; the loop below checks the five old
  // values.
  table::wnaomt("d", 11, 11, errmes);
  EXPECT_EQ(table_vars.mmnomt, 11);
  EXPECT_EQ(table_vars.omtvrn.size(), 11);
  for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(table_vars.omtvrn(i), 10 + i);
  EXPECT_EQ(table_vars.numomt, 0);
  // Here "dnc" takes the table from 11 entries down to 3, so this allocator does not ignore a
  // smaller size.
  table::wnaomt("dnc", 3, 3, errmes);
  EXPECT_EQ(table_vars.omtvrn.size(), 3);

  // The index names are kvinc5's, with the parser's columns beside them.
  table::wnanin("p", 4, 4, errmes);
  EXPECT_EQ(kvinc5.mmnin, 4);
  EXPECT_EQ(kvinc5.innam.size(), 4);
  EXPECT_EQ(table_vars.inocsm.size(), 4);

  // Growers that change nothing when the table is large enough.
  table::wnavrs("p", 6, 6, errmes);
  // Asking for 4 when there are 6 changes nothing: this table is not shrunk.
  table::wnavrs("d", 4, 4, errmes);
  EXPECT_EQ(wnmzcom1::tables.csvrst.size(), 6);
  table::wnalvcoccinfo("p", 5, 5, errmes);
  table::wnalvcoccinfo("dnc", 5, 5, errmes);  // large enough: quietly nothing
  EXPECT_EQ(wnmzcom1::tables.dimvcoccinfo, 5);
  // A size of zero still counts as allocated, so later code can tell an empty table from a missing
  // one.
  table::wnalzd("p", 0, errmes);
  EXPECT_EQ(table_vars.mmnzd, 0);
  EXPECT_TRUE(table_vars.zdcsn.allocated());

  // The calls are lambdas without captures, so they convert to plain function pointers and take
  // the message string as an argument.
  struct stop_case {
    const char* what;
    void (*call)(std::string&);
    const char* rname;
    stop_kind kind;
  };
  // Allocating twice and growing before allocating are told apart by the kind of stop. The
  // occurrences table accepts "dnc" only while it is already large enough, so 9 after 5 stops. The
  // last case shows that wnalzd does not check its word: "x" is handled as a first allocation.
  const stop_case cases[] = {
      {"p twice", [](std::string& e) { table::wnaomt("p", 3, 3, e); table::wnaomt("p", 3, 3, e); }, "WNAOMT",
       stop_kind::alloc},
      {"d first", [](std::string& e) { table::wnabst("d", 3, 3, e); }, "WNABST", stop_kind::dealloc},
      {"bad word", [](std::string& e) { table::wnabst("x", 3, 3, e); }, "WNABST", stop_kind::internal},
      {"dnc of the occurrences", [](std::string& e) {
         table::wnalvcoccinfo("p", 5, 5, e);
         table::wnalvcoccinfo("dnc", 9, 9, e);
       }, "WNALVcOccInfo", stop_kind::internal},
      {"any word allocates", [](std::string& e) { table::wnalzd("p", 2, e); table::wnalzd("x", 2, e); }, "WNALZD",
       stop_kind::alloc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Several cases use the same tables, and a "p" left over from one would change the kind of
    // stop in the next.
    state_registry::reset_all();
    kopa_test::set_startup_store();
    std::string e = "E-allocating";
    expect_table_stop([&] { c.call(e); }, c.rname, c.kind);
  }
}

// A capacity request grows the statement-group, set and subset tables (all their columns,
// rows kept) and stops at a limit that cannot grow.
TEST_F(ParserTables, CapacityRequestsGrowTheTablesOrStopAtTheLimit) {
  // Both tables start with room for 2 rows, so a request for 3 must make them grow.
  sets({"A", "B"}, 2, 2);
  wnmzcom1::allig(2, errmes);
  tables.numss = 2;
  tables.ssltsn(2) = 1;
  tables.ssbgsn(2) = 2;
  tables.igtp.set(2, "ss");
  tables.doig.set(2, "y");
  tables.ssz(2) = 7;
  mzbas1::mzbas1_vars.ntermssetexp(2) = 3;
  // The name given selects the table to grow, and the second argument is its present limit.
  wnincp(3, tables.mmnss, "MMNSS", errmes);
  wnincp(3, tables.mmnst, "MMNST", errmes);
  wnincp(40, tables.mmnig, "MMNIG", errmes);
  // Growth can go beyond the request: asking for 3 takes the room from 2 to 5, while asking for 40
  // gives exactly 40.
  EXPECT_EQ(tables.mmnss, 5);
  EXPECT_EQ(tables.ssios.size(), 5);
  // This column has one entry more than the table has rows, for the end mark after the last
  // subset.
  EXPECT_EQ(tables.ssmpst.size(), 6);
  EXPECT_EQ(tables.ssbgsn(2), 2);
  EXPECT_EQ(tables.mmnst, 5);
  EXPECT_EQ(tables.ssz.size(), 5);
  EXPECT_EQ(tables.ssz(2), 7);
  // Old rows keep their values, as the 7 above shows, and added rows start at -1.
  EXPECT_EQ(tables.ssz(5), -1);
  EXPECT_EQ(mzbas1::mzbas1_vars.dimntermssetexp, 5);
  EXPECT_EQ(mzbas1::mzbas1_vars.ntermssetexp(2), 3);
  EXPECT_EQ(tables.mmnig, 40);
  EXPECT_EQ(tables.doig.size(), 40);
  EXPECT_EQ(tables.igdone.size(), 40);
  EXPECT_EQ(tables.igtp(2), "ss");
  EXPECT_EQ(tables.doig(2), "y");
  // Met already: nothing.
  wnincp(1, tables.mmnig, "MMNIG", errmes);
  EXPECT_EQ(tables.mmnig, 40);
  // A table that does not grow is a limit.
  const auto r = kopa_test::expect_captured_stop([&] { wnincp(12, 10, "MMNFL", errmes); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr("(Parameter problem with 'MMNFL'.)"));
  EXPECT_THAT(r.out, HasSubstr("(Current value is 10 but should be at least 12.)"));
}

}  // namespace

// Statement-group columns, the coefficients each statement uses, and the loop look-ups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "model_tables/wnmzcom1.h"

using testing::HasSubstr;

namespace {

using wnmzcom1::tables;

// Checks the allocators and growers of the statement-group columns, then the two loop look-ups
// that read the same shared tables. Sizes and rows live in wnmzcom1::tables, so each test prepares
// that state first and reads the result back from it. The look-ups work on rows the tests write
// directly: set_loops fills the sorted loop array, and the last test fills the stack of open
// loops. Calls that must stop run inside run_captured, which hands back the exit code and the
// printed text.
class StatementGroups : public kopa_test::run_state {};

TEST_F(StatementGroups, AlligAllocatesOnceWithIgdoneFalse) {
  std::string errmes = "E-allocating statement groups";
  wnmzcom1::allig(1, errmes);
  EXPECT_EQ(tables.mmnig, 1);
  for (auto* c : {&tables.igtp, &tables.doig, &tables.igpostsim}) EXPECT_EQ(c->size(), 1);
  for (auto* c : {&tables.iglno, &tables.igcno, &tables.igtbn, &tables.ncsrig}) EXPECT_EQ(c->size(), 1);
  ASSERT_TRUE(tables.igdone.allocated());
  EXPECT_FALSE(tables.igdone(1));
  EXPECT_EQ(tables.igtp(1), "  ");

  wnmzcom1::allrig(7, errmes);
  EXPECT_EQ(tables.dcsrig, 7);
  EXPECT_EQ(tables.csrig.size(), 7);

  // The unary plus turns each captureless lambda into a plain function pointer. Without it the two
  // lambdas would have different types and could not share one braced list.
  for (auto f : {+[](std::string& e) { wnmzcom1::allig(3, e); }, +[](std::string& e) { wnmzcom1::allrig(3, e); }}) {
    auto r = kopa_test::run_captured([&] { f(errmes); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_THAT(r.out, HasSubstr("already allocated")) << r.out;
  }
}

TEST_F(StatementGroups, GrowersKeepRowsOfEveryParserColumn) {
  std::string errmes = "E-grow";
  // The two numbers are the wanted and the smallest acceptable row count; the wanted 2 is granted,
  // as mmnig shows.
  wnmzcom1::wnalig("p", 2, 1, errmes);
  EXPECT_EQ(tables.mmnig, 2);
  tables.igtp.set(2, "lp");
  tables.igtbn(2) = 5;
  tables.igpostsim.set(1, "y");
  tables.igelineqn(2) = 44;
  tables.igiskw.set(2, "k");
  // Growing with "d" must carry rows 1 and 2 into the larger columns. Values are set in several
  // columns because each column has to be carried over on its own.
  wnmzcom1::wnalig("d", 10, 4, errmes);
  EXPECT_EQ(tables.mmnig, 10);
  EXPECT_EQ(tables.igtp(2), "lp");
  EXPECT_EQ(tables.igtbn(2), 5);
  EXPECT_EQ(tables.igpostsim(1), "y");
  EXPECT_EQ(tables.igelineqn(2), 44);
  EXPECT_EQ(tables.igiskw(2), "k");
  EXPECT_EQ(tables.igsmer.size(), 10);

  wnmzcom1::wnacrg("p", 3, 3, errmes);
  tables.csrig(3) = 9;
  wnmzcom1::wnacrg("d", 6, 6, errmes);
  EXPECT_EQ(tables.dcsrig, 6);
  EXPECT_EQ(tables.csrig(3), 9);
  // The size stays at 6, so only the action word can account for row 3 losing its 9: "dnc"
  // discards what "d" kept.
  wnmzcom1::wnacrg("dnc", 6, 6, errmes);
  EXPECT_EQ(tables.csrig(3), 0);
}

TEST_F(StatementGroups, GrowerFailures) {
  std::string errmes = "E-grow";
  // "d" with nothing allocated: nothing to free.
  auto d = kopa_test::run_captured([&] { wnmzcom1::wnalig("d", 4, 4, errmes); });
  EXPECT_TRUE(d.stopped);
  EXPECT_THAT(d.out, HasSubstr("not allocated")) << d.out;
  // The stop above leaves the state of an ended run behind, so the second case starts again from a
  // reset registry and a fresh store.
  state_registry::reset_all();
  kopa_test::set_startup_store();
  auto bad = kopa_test::run_captured([&] { wnmzcom1::wnacrg("q", 4, 4, errmes); });
  EXPECT_EQ(bad.exit_code, 4);
  EXPECT_THAT(bad.out, HasSubstr("Unexpected ACTION"));
}

// Loops as (begin, end) statement pairs, in statement order.
void set_loops(const std::vector<std::pair<int32_t, int32_t>>& loops) {
  std::vector<tploopig> entries;
  for (auto [b, e] : loops) {
    tploopig begin;
    begin.igno = b;
    begin.beginendtype = 'b';
    begin.matchingigno = e;
    // The end row mirrors its begin row: the pair 3, 20 gives a 'b' row at 3 that points to 20 and
    // an 'e' row at 20 that points back to 3.
    tploopig end = begin;
    end.igno = e;
    end.beginendtype = 'e';
    end.matchingigno = b;
    entries.push_back(begin);
    entries.push_back(end);
  }
  // Nested pairs arrive out of statement order. The pairs (3,20) and (5,10) are pushed as 3, 20,
  // 5, 10 and must be stored as 3, 5, 10, 20.
  std::stable_sort(entries.begin(), entries.end(), [](auto& x, auto& y) { return x.igno < y.igno; });
  // This counts rows, not loops, so three loops give 6.
  tables.numloopig = static_cast<int32_t>(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) tables.loopigarray[i] = entries[i];
}

TEST_F(StatementGroups, EnclosingLoopStartIsTheOutermostBegin) {
  EXPECT_EQ(wnmzcom1::enclosing_loop_start_igno(7), 7);  // no loops
  // Outer loop 3..20 holding inner loop 5..10; a separate loop 30..40.
  set_loops({{3, 20}, {5, 10}, {30, 40}});
  struct tc { int32_t igno, expected; };
  for (auto [igno, expected] : std::vector<tc>{{1, 1},    // before every loop
                                               {3, 3},    // the outer begin itself
                                               {4, 3},    // in the outer loop
                                               {5, 3},    // inner begin: the outer encloses it
                                               {7, 3},    // in the inner loop
                                               {10, 3},   // inner end
                                               {20, 20},  // outer end
                                               {25, 25},  // between two loops
                                               {35, 30},
                                               {41, 41}})
    EXPECT_EQ(wnmzcom1::enclosing_loop_start_igno(igno), expected) << igno;
}

TEST_F(StatementGroups, IndexOfAnOpenLoop) {
  std::string errmes;
  model_tables::text_column innam(12);
  ASSERT_TRUE(innam.try_allocate(3));
  innam.set(1, "c");
  innam.set(2, "reg");
  innam.set(3, "abcdefghijkl");
  // The flag starts as true and the numbers as 0, so the expected false and -1 can only come from
  // the call itself.
  bool is = true;
  int32_t in = 0, sn = 0, ln = 0;
  wnmzcom1::indexisloopindex2("reg", 3, innam, is, in, sn, ln, errmes);  // empty stack
  EXPECT_FALSE(is);
  EXPECT_EQ(in, -1);
  EXPECT_EQ(sn, -1);
  EXPECT_EQ(ln, -1);

  wnmzcom1::allig(10, errmes);
  tables.igtbn(4) = 2;
  tables.igtbn(6) = 3;
  // The stack top is a count, while the stack array starts at 0: a top of 2 means that entries 0
  // and 1 are open.
  tables.toploopigstack = 2;
  tables.loopigstack[0].igno = 4;
  tables.loopigstack[0].indexnumber = 2;
  tables.loopigstack[0].setnumber = 8;
  tables.loopigstack[1].igno = 6;
  tables.loopigstack[1].indexnumber = 3;
  tables.loopigstack[1].setnumber = 9;
  // The upper-case name must match "reg", which is name 2. Entry 0 of the stack carries index
  // number 2, so its set number 8 is returned.
  wnmzcom1::indexisloopindex2("REG", 3, innam, is, in, sn, ln, errmes);
  EXPECT_TRUE(is);
  EXPECT_EQ(in, 2);
  EXPECT_EQ(sn, 8);
  EXPECT_EQ(ln, 2);
  // Only 12 characters count.
  wnmzcom1::indexisloopindex("ABCDEFGHIJKLmore", 3, innam, is, in, sn, errmes);
  EXPECT_TRUE(is);
  EXPECT_EQ(in, 3);
  EXPECT_EQ(sn, 9);
  wnmzcom1::indexisloopindex("c", 3, innam, is, in, sn, errmes);  // not a loop's index
  // "c" is a known name, number 1, but the open loops use only index numbers 2 and 3.
  EXPECT_FALSE(is);
  EXPECT_EQ(in, -1);
}

}  // namespace

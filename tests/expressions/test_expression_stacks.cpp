// The processor's stacks: growth keeping rows, the precedence table, operand copies and
// the token writer onto the stacks; and the compiler's placeholders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/stops.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "../support/statement_fixture.h"
#include "expressions/compiler_placeholders.h"
#include "expressions/expression_stacks.h"
#include "model_tables/capacity_requests.h"

using testing::HasSubstr;

namespace {

using namespace kopa_test;

// The tests work on the one shared wnstack object through a reference, not on a copy. A first
// allocation is refused on a group that already has rows, so each test relies on starting with its
// groups unallocated.
class Stacks : public run_state {
 protected:
  wnstack_t& stacks = wnstack::stacks;
  std::string errmes = "E-growing a stack";
};

TEST_F(Stacks, GrowingKeepsTheRowsOfEveryColumn) {
  // The arguments after the action are the wanted capacity and the least acceptable one. "p" makes
  // the first allocation and "d" grows an existing group; a trailing blank in the action does not
  // matter.
  wnstack::wnavtk("p ", 4, 4, errmes);
  for (int k = 1; k <= 4; ++k) {
    // Rows 1 to 4 get 'b' to 'e' and 10 to 40. They all differ, so a row lost or shifted by the
    // growth fails the comparison below.
    stacks.vtsk(k) = std::string(1, static_cast<char>('a' + k));
    stacks.velsk(k) = 10 * k;
  }
  wnstack::wnavtk("d", 8, 5, errmes);
  EXPECT_EQ(stacks.mmvtsk, 8);
  // This column is never written here. Its size shows that growth reaches the whole group and not
  // just the columns holding data.
  EXPECT_EQ(stacks.ecsk.size(), 8);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(stacks.vtsk(k), std::string(1, static_cast<char>('a' + k)));
    EXPECT_EQ(stacks.velsk(k), 10 * k);
  }
  // Only the minimum fits: the capacity is the minimum, the rows kept.
  model_tables::set_allocation_ceiling_for_tests(12 * 4);
  wnstack::wnaink("p", 2, 2, errmes);
  stacks.innisk(2) = 7;
  // The wish for 1000 rows does not fit under the ceiling of 48, so the allocator falls back to
  // the minimum of 3 instead of stopping. Row 2 must survive this path too.
  wnstack::wnaink("d", 1000, 3, errmes);
  EXPECT_EQ(stacks.mminsk, 3);
  EXPECT_EQ(stacks.innisk(2), 7);
  model_tables::set_allocation_ceiling_for_tests(0);

  // The group already has 8 rows, so a second "p" stops the run instead of silently dropping them.
  const auto again = expect_captured_stop([&] { wnstack::wnavtk("p", 4, 4, errmes); });
  EXPECT_THAT(again.out, HasSubstr("ROUTINE:WNAVTK")) << again.out;
  const auto bad = expect_captured_stop([&] { wnkvsim::wnafsk("x", 4, 4, errmes); });
  EXPECT_THAT(bad.out, HasSubstr("E-Unexpected ACTION")) << bad.out;
  // "dnc" begins with the valid "d" and is still refused, so the action is not recognised by its
  // first letter alone.
  const auto dnc = expect_captured_stop([&] { wnstack::wnamok("dnc", 4, 4, errmes); });
  EXPECT_THAT(dnc.out, HasSubstr("E-Unexpected ACTION")) << dnc.out;
}

// The groups the processor does not use grow by the same protocol: every column of a group
// to the new capacity, the rows kept, a second first allocation and an unknown action
// refused under the allocator's name.
TEST_F(Stacks, UnusedGroupsGrowByTheSameProtocol) {
  wnkvsim_t& fnstacks = wnkvsim::fnstacks;
  using alloc = void (*)(std::string_view, int32_t, int32_t, std::string&);
  // One entry describes one group, so a single loop can run the whole protocol on all of them. The
  // capacity is held by reference and the lambdas capture by reference, so both show the live
  // state after every call; the table must therefore not outlive this test body.
  const struct {
    const char* name;
    alloc call;
    const int32_t& capacity;
    std::function<int64_t()> smallest;  // the fewest rows among the group's columns
    std::function<void(int32_t, bool)> row;  // writes (true) or checks (false) row k
  } groups[] = {
      {"WNAVNK", wnstack::wnavnk, stacks.mmvnsk, [&] { return stacks.vnsk.size(); },
       [&](int32_t k, bool w) { if (w) stacks.vnsk(k) = k; else EXPECT_EQ(stacks.vnsk(k), k); }},
      {"WNAXVK", wnstack::wnaxvk, stacks.mxvesk, [&] { return stacks.xvesk.size(); },
       [&](int32_t k, bool w) { if (w) stacks.xvesk.set(k, "ab"); else EXPECT_EQ(stacks.xvesk(k), "ab  "); }},
      {"WNALBK", wnstack::wnalbk, stacks.mmlbsk, [&] { return std::min(stacks.xlbsk.size(), stacks.xlbsklgno.size()); },
       [&](int32_t k, bool w) { if (w) stacks.xlbsklgno(k) = -k; else EXPECT_EQ(stacks.xlbsklgno(k), -k); }},
      {"WNAFXK", wnkvsim::wnafxk, fnstacks.mmfxsk,
       [&] { return std::min({fnstacks.fnvtsk.size(), fnstacks.fnrssk.size(), fnstacks.fnlnsk.size()}); },
       [&](int32_t k, bool w) { if (w) fnstacks.fnlnsk(k) = 3 * k; else EXPECT_EQ(fnstacks.fnlnsk(k), 3 * k); }},
      {"WNAGSK", wnkvsim::wnagsk, fnstacks.mmkvsk,
       [&] { return std::min({fnstacks.kvvtsk.size(), fnstacks.kvrssk.size(), fnstacks.kvlnsk.size()}); },
       [&](int32_t k, bool w) { if (w) fnstacks.kvvtsk.set(k, "r"); else EXPECT_EQ(fnstacks.kvvtsk(k), "r"); }},
      {"WNAGOP", wnkvsim::wnagop, fnstacks.mmkvop, [&] { return fnstacks.kvop.size(); },
       [&](int32_t k, bool w) { if (w) fnstacks.kvop.set(k, "+"); else EXPECT_EQ(fnstacks.kvop(k), "+ "); }},
      {"WNAGIN", wnkvsim::wnagin, fnstacks.mmkvin, [&] { return fnstacks.kvint.size(); },
       [&](int32_t k, bool w) { if (w) fnstacks.kvint(k) = k + 1; else EXPECT_EQ(fnstacks.kvint(k), k + 1); }},
      {"WNAGRC", wnkvsim::wnagrc, fnstacks.mmkvrc, [&] { return fnstacks.kvrc.size(); },
       [&](int32_t k, bool w) {
         // The column stores fixed-width text, so the value comes back padded with blanks to 20
         // characters. The shorter text columns behave alike: "ab" is read back as "ab" plus two
         // blanks, "+" as "+" plus one.
         if (w) fnstacks.kvrc.set(k, "1.5"); else EXPECT_EQ(fnstacks.kvrc(k), fixed_field::fit("1.5", 20));
       }},
      {"WNAGIC", wnkvsim::wnagic, fnstacks.mmkvic, [&] { return fnstacks.kvic.size(); },
       [&](int32_t k, bool w) {
         if (w) fnstacks.kvic.set(k, "7"); else EXPECT_EQ(fnstacks.kvic(k), fixed_field::fit("7", 20));
       }},
  };
  for (const auto& g : groups) {
    SCOPED_TRACE(g.name);
    // The "p" call that follows is valid only on an unallocated group, so the zero is a
    // precondition as well as a check.
    EXPECT_EQ(g.capacity, 0);
    g.call("p", 3, 3, errmes);
    EXPECT_EQ(g.capacity, 3);
    for (int32_t k = 1; k <= 3; ++k) g.row(k, true);
    g.call("d ", 10, 4, errmes);
    EXPECT_EQ(g.capacity, 10);
    // The capacity variable alone could be right while one column stayed at 3 rows. Taking the
    // smallest column size catches that.
    EXPECT_EQ(g.smallest(), 10);
    for (int32_t k = 1; k <= 3; ++k) g.row(k, false);
    const auto again = expect_captured_stop([&] { g.call("p", 4, 4, errmes); });
    EXPECT_THAT(again.out, HasSubstr(std::string("ROUTINE:") + g.name)) << again.out;
    const auto bad = expect_captured_stop([&] { g.call("x", 4, 4, errmes); });
    EXPECT_THAT(bad.out, HasSubstr("E-Unexpected ACTION")) << bad.out;
  }
}

TEST_F(Stacks, PrecedenceTable) {
  struct prec_case {
    const char* op;
    int32_t value;
  };
  // Distinct operators may share a value, as "BFM" and "BEQ" do with 150, so a value does not
  // identify its operator.
  for (const auto& c : std::vector<prec_case>{{"-+", 70}, {"++", 70}, {"^", 5}, {")", 100}, {"(", 102},
                                              {"VSU(", 90}, {":=", 113}, {"BFM", 150}, {"EBS", 140},
                                              {"BEQ", 150}, {"RN", 10}, {"EPROD", 82}, {"OR", 78}}) {
    SCOPED_TRACE(c.op);
    EXPECT_EQ(wnprec(c.op, errmes), c.value);
  }
  // "++" and "-+" are in the table but a bare "+" is not. The message shows the operator in a
  // six-character field, hence the five blanks after the plus sign in errmes.
  const auto plus = expect_captured_stop([&] { wnprec("+", errmes); });
  EXPECT_THAT(plus.out, HasSubstr("E-Unknown operator: +")) << plus.out;
  EXPECT_EQ(errmes, "E-Unknown operator: +     ");
  // Names of one to five characters pass the length check, "EPROD" being the longest here. Six
  // characters fill the whole field and are refused before any lookup, as is a name that starts
  // with a blank.
  const auto six = expect_captured_stop([&] { wnprec("ABCDEF", errmes); });
  EXPECT_THAT(six.out, HasSubstr("E-Length error for 'ABCDEF'")) << six.out;
  const auto blank = expect_captured_stop([&] { wnprec(" +", errmes); });
  EXPECT_THAT(blank.out, HasSubstr("E-Length error for ' +    '")) << blank.out;
}

TEST_F(Stacks, OperandRecordsAndTheTokenWriter) {
  wnstack::wnaopk("p", 2, 2, errmes);
  wnstack::wnaoek("p", 2, 2, errmes);
  // The copy stores its record count in OELSK at the top of the operator stack, so there must be a
  // top entry. With the top at 1, the count lands in oelsk(1).
  stacks.tpopsk = 1;
  const auto recs = records_of({cf(1), ix(1), {"rv", 123456, ""}});
  // The end position is exclusive: 2 to 2 copies nothing, while 1 to 5 below copies records 1 to
  // 4. An empty range still writes its count of 0.
  wnpsop(0, recs, 2, 2, errmes);  // nothing to copy
  EXPECT_EQ(stacks.tpoesk, 0);
  EXPECT_EQ(stacks.oelsk(1), 0);
  wnpsop(0, recs, 1, 5, errmes);  // four records: OESK grows to twice the need
  EXPECT_EQ(stacks.tpoesk, 4);
  EXPECT_EQ(stacks.mmoesk, 8);
  EXPECT_EQ(stacks.oelsk(1), 4);
  // The first two tokens take one record each. 123456 does not fit in one four-character record
  // and takes two, which makes four in all, and this is the first of its pair.
  EXPECT_EQ(stacks.oesk(3), "C12*");

  // VESK grows under the writer; dim follows the capacity.
  wnstack::wnavek("p", 1, 1, errmes);
  int32_t nrec = 0;
  // The name "MMVESK" sends the records to the stack, so the record vector can be empty. The
  // capacity is passed by reference: two records are needed where one fits, and it becomes twice
  // the need, 4.
  wnttk(0, stacks.mmvesk, "MMVESK", {}, 1, "rc", 0, "1.2345", nrec, errmes);
  EXPECT_EQ(nrec, 2);
  EXPECT_EQ(stacks.mmvesk, 4);
  EXPECT_EQ(stacks.vesk(1), "R1.2");
  // The type letter leaves three characters for text in the first record, "1.2". The rest goes
  // into a second record that opens with "*" in place of a letter.
  EXPECT_EQ(stacks.vesk(2), "*345");

  std::vector<std::string> rec(2, "    ");
  int32_t dim = 2;
  // With the name "MMREC" the records go into the caller's vector, which is not grown; dim is its
  // limit.
  wnttk(0, dim, "MMREC", rec, 1, "vv", 42, "", nrec, errmes);
  EXPECT_EQ(rec[0], "V42 ");
  // Writing starts at record 2 of 2, so one record is left, and 1234 needs more than one.
  const auto full = expect_captured_stop([&] { wnttk(0, dim, "MMREC", rec, 2, "rv", 1234, "", nrec, errmes); });
  EXPECT_THAT(full.out, HasSubstr("E-Not enough room in REC")) << full.out;
  EXPECT_THAT(full.out, HasSubstr("But DIM=2")) << full.out;
  // A statement too long for the buffer is the user's: nothing is written past it.
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_THAT(full.out, HasSubstr("needs more than the 2 token records")) << full.out;
  EXPECT_EQ(rec.size(), 2u);

  // Any other array is the compiler's: reported, not written, not stopped.
  const auto other = run_captured([&] { wnttk(0, dim, "MMXREC", rec, 1, "rv", 1, "", nrec, errmes); });
  EXPECT_FALSE(other.stopped);
  EXPECT_THAT(other.out, HasSubstr("Subroutine 'WNTTK9' should not be called in this setting."))
      << other.out;
  EXPECT_EQ(errmes, "E-Routine should not be called");
}

TEST_F(Stacks, PlaceholdersReportAndReturn) {
  std::string e;
  // The string starts empty, so the text found in it afterwards comes from this call. The run goes
  // on after a placeholder, and only the error text tells the caller that nothing was done.
  const auto r = run_captured([&] { wnsse(3, 4, e); });
  EXPECT_FALSE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr("Subroutine 'WNSSE' should not be called in this setting.")) << r.out;
  EXPECT_THAT(r.out, HasSubstr("ROUTINE: WNSSE")) << r.out;
  EXPECT_EQ(e, "E-Routine should not be called");
  // A capacity request that the table already meets changes nothing.
  std::string untouched = "kept";
  wnincp(1, 5, "MMNIG", untouched);
  EXPECT_EQ(untouched, "kept");
}

}  // namespace

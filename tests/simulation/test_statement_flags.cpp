// Per-pass statement flags on kopa's own tables and on small models made with the
// auxiliary writer's model builder, read by the runtime's model-table phase.
//
// The expected flags of kopa were worked out by hand from the decision rules and kopa's
// statement list (models/kopa/kopa.json), not by running the routine:
//  - Pass 0 (preliminary): no DISPLAY runs and the backward walk leaves the WRITEs alone.
//    The only coefficient marked is DEFREGSHR, by its ZERODIVIDE defaults (groups 102,
//    109, 119, 126), so its formula (group 26, no right-hand coefficients) runs. No
//    ASSERTION has all its coefficients computed; the forward pass adds the one WRITE of
//    a computed coefficient, group 36 (DEFREGSHR), and the repeated walk adds nothing.
//  - Pass 1 (the first and only step of a data job): every DISPLAY, WRITE and ASSERTION
//    runs; each coefficient is displayed, written or read later by a statement that runs,
//    so every READ and FORMULA runs too. Sets, subsets, files, coefficient declarations,
//    transfers and ZERODIVIDE defaults never have the flag.
#include <gmock/gmock.h>

#include <set>
#include <string>
#include <vector>

#include "../support/set_model_fixture.h"
#include "command_file/kvinc1.h"
#include "core/mzdebg.h"
#include "simulation/statement_flags.h"

namespace {

using statement_flags::pass_settings;

class StatementFlags : public kopa_test::SetModelTest {
 protected:
  // The settings of a data job of kopa: writes, displays and assertions on.
  pass_settings data_job(int32_t kstep) const {
    pass_settings p;
    p.axtun = mz_auxiliary_units.axtun;
    p.inrtst = 'n';
    p.kstep = kstep;
    p.dowr = p.dods = p.doas = true;
    p.dowro = p.dodso = p.doaso = true;
    p.numigo = wnmzcom1::tables.numig;
    p.numucs = wnmzcom1::tables.numcs;
    p.slcasc = true;
    return p;
  }

  kopa_test::outcome decide(pass_settings p, bool prelim) {
    p.prelim = prelim;
    return kopa_test::run_captured([&] { statement_flags::mzrftd(p, errmes); });
  }

  // Groups whose flag is 'y'.
  static std::set<int32_t> running() {
    const auto& tables = wnmzcom1::tables;
    std::set<int32_t> y;
    for (int32_t g = 1; g <= tables.numig; ++g)
      if (tables.doig(g) == "y") y.insert(g);
    return y;
  }
  static std::set<int32_t> groups_of_kinds(const std::set<std::string>& kinds) {
    const auto& tables = wnmzcom1::tables;
    std::set<int32_t> y;
    for (int32_t g = 1; g <= tables.numig; ++g)
      if (kinds.count(tables.igtp(g))) y.insert(g);
    return y;
  }
  static std::string needed() {
    const auto& tables = wnmzcom1::tables;
    std::string s;
    for (int32_t c = 1; c <= tables.numcs; ++c) s += tables.cscalc(c);
    return s;
  }
};

TEST_F(StatementFlags, KopasPassesAsWorkedOutByHand) {
  ASSERT_FALSE(load(auxwriter::load_model(kopa_test::kopa_description())).stopped);
  ASSERT_EQ(wnmzcom1::tables.numig, 235);
  struct pass_case {
    const char* name;
    int32_t kstep;
    bool prelim, cvl, doalli;
    std::set<int32_t> expected;
    std::string cscalc;
    char inrtst = 'n';
  };
  const std::set<int32_t> pass1 = groups_of_kinds({"rd", "fm", "ds", "wr"});
  const std::string first_only = "y" + std::string(39, 'n');
  const std::vector<pass_case> cases = {
      {"pass 0", 0, true, false, false, {26, 36}, first_only},
      {"pass 1", 1, false, false, false, pass1, std::string(40, 'y')},
      {"pass 1 with a CVL file", 1, false, true, false, pass1, std::string(40, 'y')},
      {"pass 1, debug option 14", 1, false, false, true, pass1, std::string(40, 'y')},
      // Initial values range-tested: the table file's list (header "CSRC") is read.
      {"pass 1, initial values range-tested", 1, false, false, false, pass1, std::string(40, 'y'), 'y'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pass_settings p = data_job(c.kstep);
    p.alluc1 = c.cvl;
    p.doalli = c.doalli;
    p.inrtst = c.inrtst;
    const auto r = decide(p, c.prelim);
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(running(), c.expected);
    EXPECT_EQ(needed(), c.cscalc);
  }
  EXPECT_EQ(pass1.size(), 13u + 77u + 7u + 11u + 46u);  // reads, formulas, assertions, displays, writes

  // Debug option 14 cannot run on the preliminary pass: an internal error.
  pass_settings p = data_job(0);
  p.doalli = true;
  const auto r = decide(p, true);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 4) << r.out;
  EXPECT_NE(r.out.find(" (ERROR RETURN FROM ROUTINE:MZRFTD)\n (E-PRELIM/DOALLI problem)"), std::string::npos) << r.out;
}

TEST_F(StatementFlags, KopaWithoutDisplaysOrAssertions) {
  ASSERT_FALSE(load(auxwriter::load_model(kopa_test::kopa_description())).stopped);
  pass_settings p = data_job(1);
  p.dods = false;
  ASSERT_FALSE(decide(p, false).stopped);
  // V1LAB_O is only displayed, but V1LAB's formula reads it: every formula still runs.
  EXPECT_EQ(running(), groups_of_kinds({"rd", "fm", "wr"}));

  // Assertions switched off for the run: the preliminary pass's forward pass skips them
  // (none qualifies anyway) and writes still join.
  pass_settings no_assertions = data_job(0);
  no_assertions.doasch = 'n';
  ASSERT_FALSE(decide(no_assertions, true).stopped);
  EXPECT_EQ(running(), (std::set<int32_t>{26, 36}));
}

// A loop of k statement groups is walked k times: a formula that needs a coefficient
// computed later in the loop body finds it on a later walk, and both loop statements run.
TEST_F(StatementFlags, LoopBodiesAreWalkedUntilTheyAreComplete) {
  auxwriter::model_builder b;
  b.file("OUT", "new");
  b.fixed_set("S", "Set", {{"a", ""}, {"b", ""}});
  b.coefficient("A", "a", {}, "");
  b.coefficient("B", "b", {}, "");
  b.coefficient("C", "c", {}, "");
  const int32_t first = static_cast<int32_t>(b.get().statements.size()) + 1;
  b.loop_begin("L", "i", "S");
  b.formula("A", {"B"});
  b.formula("B", {});
  b.formula("C", {});
  b.loop_end();
  b.write("A", "OUT", "AAAA");
  ASSERT_FALSE(load(b.take()).stopped);
  pass_settings p = data_job(1);
  p.dods = false;
  ASSERT_FALSE(decide(p, false).stopped);
  // begin, A, B run; C is not needed; end runs; the write runs.
  const std::set<int32_t> expected{first, first + 1, first + 2, first + 4, first + 5};
  EXPECT_EQ(running(), expected);
}

// The preliminary pass runs an assertion only when every coefficient it reads was
// computed on that pass; a write whose coefficient was computed joins it, and the walk is
// repeated for what they need.
TEST_F(StatementFlags, PreliminaryPassAddsWritesAndAssertionsOfComputedValues) {
  auxwriter::model_builder b;
  b.file("IN", "old");
  b.file("OUT", "new");
  b.coefficient("X", "x", {}, "");
  b.coefficient("Y", "y", {}, "");
  b.coefficient("Z", "z", {}, "");
  b.read("Z", "IN", "ZZZZ");
  b.formula("X", {});
  b.formula("Y", {"Z"});
  b.zerodivide("X");
  b.assertion("X", {"X"});
  b.assertion("X and Y", {"X", "Y"});
  b.write("X", "OUT", "XXXX");
  b.write("Y", "OUT", "YYYY");
  ASSERT_FALSE(load(b.take()).stopped);
  ASSERT_FALSE(decide(data_job(0), true).stopped);
  // read Z (1), formula X (2), formula Y (3), zd (4), assertion X (5), assertion X, Y
  // (6), write X (7), write Y (8), after the two files and three coefficients.
  const int32_t s = 5;
  EXPECT_EQ(running(), (std::set<int32_t>{s + 2, s + 5, s + 7}));
  EXPECT_EQ(needed(), "ynn");
}

TEST_F(StatementFlags, DebugOption176PrintsTheFlags) {
  auxwriter::model_builder b;
  b.file("OUT", "new");
  b.coefficient("X", "x", {}, "");
  b.formula("X", {});
  b.write("X", "OUT", "XXXX");
  ASSERT_FALSE(load(b.take()).stopped);
  pass_settings p = data_job(1);
  p.print_doig = true;
  const auto r = decide(p, false);
  ASSERT_FALSE(r.stopped);
  const int at = kopa_test::line_index(r, " DOIG values at end of MZRFTD:");
  ASSERT_GE(at, 0) << r.out;
  EXPECT_EQ(r.lines.at(static_cast<size_t>(at + 1)), " n");
  EXPECT_EQ(r.lines.at(static_cast<size_t>(at + 2)), " n");
  EXPECT_EQ(r.lines.at(static_cast<size_t>(at + 3)), " y");
  EXPECT_EQ(r.lines.at(static_cast<size_t>(at + 4)), " y");
}

// The last WRITE to a new file: kopa's last statement writes TEMTOTMRD to a new file;
// there are no extra statements, so final-level shocks point past the last group.
TEST_F(StatementFlags, LastWriteToANewFile) {
  ASSERT_FALSE(load(auxwriter::load_model(kopa_test::kopa_description())).stopped);
  const int32_t numig = wnmzcom1::tables.numig;
  for (const bool isfnlv : {false, true}) {
    std::string shactp = "??";
    int32_t shacno = -5;
    bool noxssw = false;
    ASSERT_FALSE(kopa_test::run_captured([&] {
                   statement_flags::mzlssw(numig, isfnlv, shactp, shacno, noxssw);
                 }).stopped);
    EXPECT_TRUE(noxssw);
    EXPECT_EQ(shactp, isfnlv ? "eu" : "wr");
    EXPECT_EQ(shacno, isfnlv ? numig + 1 : 235);
  }
}

}  // namespace

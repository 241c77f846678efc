// The compiler's check of a statement (wnrwovc): every argument of a coefficient or $POS
// term ranges over a subset of the set the term expects, through the mappings applied to
// it and the index narrowings of "index IN set", with the mapping functions the narrowings
// need registered; and every kopa statement passes it on kopa's own tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_tables/wnmzcom1.h"
#include "../support/set_model_fixture.h"
#include "../support/statement_fixture.h"
#include "expressions/expression_processor.h"
#include "expressions/expression_stacks.h"
#include "statements/failing_operation.h"
#include "statements/mzier.h"

using testing::HasSubstr;

namespace {

using kopa_test::outcome;
using kopa_test::run_captured;
using kopa_test::tok;

class ArgumentChecks : public kopa_test::SetModelTest {
 protected:
  // Sets COM (c1 c2 c3), MAR (c1 c2) in COM, REG (r1 r2), SUB (c1) in MAR, OTH (o1 o2);
  // coefficients over them, mappings MAP from COM to REG and BACK from REG to MAR.
  static auxwriter::model model() {
    auxwriter::model_builder b;
    b.fixed_set("COM", "", {{"c1", ""}, {"c2", ""}, {"c3", ""}});
    b.fixed_set("MAR", "", {{"c1", ""}, {"c2", ""}});
    b.fixed_set("REG", "", {{"r1", ""}, {"r2", ""}});
    b.fixed_set("SUB", "", {{"c1", ""}});
    b.fixed_set("OTH", "", {{"o1", ""}, {"o2", ""}});
    b.subset("MAR", "COM");
    b.subset("SUB", "MAR");
    b.coefficient("V_COM", "", {"COM"});
    b.coefficient("V_MAR", "", {"MAR"});
    b.coefficient("V_REG", "", {"REG"});
    b.coefficient("SCALAR", "", {});
    b.mapping("MAP", "", "COM", "REG");
    b.mapping("BACK", "", "REG", "MAR");
    for (const char* i : {"c", "r", "k"}) b.index_name(i);
    b.formula("SCALAR", {});
    return b.take();
  }
  static constexpr int32_t COM = 1, MAR = 2, REG = 3, SUB = 4, OTH = 5;
  static constexpr int32_t V_COM = 1, V_MAR = 2, V_REG = 3, SCALAR = 4, MAP = 5, BACK = 6;
  static constexpr int32_t c = 1, r = 2, k = 3;

  void SetUp() override {
    SetModelTest::SetUp();
    // The tables as the compiler has them: the sets' elements are not loaded.
    const outcome l = load(model());
    ASSERT_FALSE(l.stopped) << l.out;
    const auto& tables = wnmzcom1::tables;
    for (int32_t g = 1; g <= tables.numig; ++g)
      if (tables.igtp(g) == "fm") igno = g;
    ASSERT_GT(igno, 0);
  }

  static tok cf(int32_t n) { return kopa_test::cf(n); }
  static tok ix(int32_t n) { return kopa_test::ix(n); }
  static tok st(int32_t n) { return kopa_test::st(n); }
  static tok op(std::string o) { return kopa_test::op(std::move(o)); }
  static tok mp(int32_t n) { return {"mp", n, ""}; }
  static tok el(int32_t n) { return {"el", n, ""}; }
  static tok pos() { return {"$p", 0, ""}; }

  // BFM, (ALL,index,set) when given, left := right, EALL, EFM.
  static std::vector<tok> formula(std::vector<tok> lhs_and_rhs, int32_t index = 0, int32_t set = 0) {
    std::vector<tok> t = {op("BFM")};
    if (index > 0) t.insert(t.end(), {op("ALL"), ix(index), st(set)});
    t.insert(t.end(), lhs_and_rhs.begin(), lhs_and_rhs.end());
    if (index > 0) t.push_back(op("EALL"));
    t.push_back(op("EFM"));
    return t;
  }

  // The statement's records placed in VESK and checked as the compiler checks them.
  outcome check(const std::vector<tok>& toks) {
    const auto recs = kopa_test::records_of(toks);
    return run_captured([&] {
      wnstack_t& stacks = wnstack::stacks;
      const auto n = static_cast<int32_t>(recs.size());
      if (!stacks.vesk.allocated()) wnstack::wnavek("p", 2 * n + 100, n, errmes);
      for (int32_t i = 1; i <= n; ++i) stacks.vesk(i) = recs[static_cast<size_t>(i - 1)];
      wnrwovc(igno, 0, 1, n, n, 1, errmes);
    });
  }

  // The mapping table's rows as "domain>codomain:letter".
  static std::vector<std::string> mapping_rows() {
    const auto& tables = wnmzcom1::tables;
    std::vector<std::string> rows;
    for (int32_t i = 1; i <= tables.nummf; ++i)
      rows.push_back(std::to_string(tables.mfdomain(i)) + ">" + std::to_string(tables.mfcodomain(i)) + ":" +
                     tables.mfneededformzorkv(i));
    return rows;
  }

  int32_t igno = 0;
};

TEST_F(ArgumentChecks, ArgumentsMustRangeOverASubsetOfTheExpectedSet) {
  struct check_case {
    const char* what;
    std::vector<tok> toks;
    std::string stop;           // empty: the statement passes
    std::vector<std::string> lines;  // printed before the stop
  };
  const tok one = kopa_test::rc("1");
  const std::vector<check_case> cases = {
      {"the expected set itself", formula({cf(V_COM), ix(c), op(":="), one}, c, COM), "", {}},
      {"a declared subset", formula({cf(V_COM), ix(c), op(":="), cf(V_MAR), ix(c)}, c, MAR), "", {}},
      {"an unrelated set",
       formula({cf(V_COM), ix(r), op(":="), one}, r, REG),
       "E-Argument not in expected set",
       {" %% Argument number 1 of \"V_COM\" not in expected set **",
        "ActualSetNo=3 \"REG\", ExpectedSetNo=1 \"COM\""}},
      {"a superset", formula({cf(V_MAR), ix(c), op(":="), one}, c, COM), "E-Argument not in expected set",
       {"ActualSetNo=1 \"COM\", ExpectedSetNo=2 \"MAR\""}},
      {"a subset of a subset: chains do not count", formula({cf(V_COM), ix(c), op(":="), one}, c, SUB),
       "E-Argument not in expected set", {"ActualSetNo=4 \"SUB\", ExpectedSetNo=1 \"COM\""}},
      {"an element of the expected set", formula({cf(V_COM), el(2), st(COM), op(":="), one}), "", {}},
      {"an element of a subset", formula({cf(V_COM), el(1), st(MAR), op(":="), one}), "", {}},
      {"an element of another set", formula({cf(V_COM), el(1), st(REG), op(":="), one}),
       "E-Argument not in expected set",
       {"[C1  ][E1  ][S3  ]", "ActualSetNo=3 \"REG\", ExpectedSetNo=1 \"COM\""}},
      {"a mapping from the index's set into the expected set",
       formula({cf(SCALAR), op(":="), cf(V_REG), mp(MAP), ix(c)}, c, COM), "", {}},
      {"a mapping from a superset of the index's set",
       formula({cf(SCALAR), op(":="), cf(V_REG), mp(MAP), ix(c)}, c, MAR), "", {}},
      {"an index outside the mapping's domain", formula({cf(SCALAR), op(":="), cf(V_REG), mp(MAP), ix(r)}, r, REG),
       "E-Argument not in expected set", {"ActualSetNo=3 \"REG\", ExpectedSetNo=1 \"COM\""}},
      {"a codomain outside the expected set", formula({cf(SCALAR), op(":="), cf(V_COM), mp(MAP), ix(c)}, c, COM),
       "E-Argument not in expected set", {"ActualSetNo=3 \"REG\", ExpectedSetNo=1 \"COM\""}},
      {"two mappings, the inner one applied first",
       formula({cf(SCALAR), op(":="), cf(V_COM), mp(BACK), mp(MAP), ix(c)}, c, COM), "", {}},
      {"two mappings whose last codomain is not expected",
       formula({cf(SCALAR), op(":="), cf(V_REG), mp(BACK), mp(MAP), ix(c)}, c, COM),
       "E-Argument not in expected set", {"ActualSetNo=2 \"MAR\", ExpectedSetNo=3 \"REG\""}},
      {"two mappings in the wrong order", formula({cf(SCALAR), op(":="), cf(V_COM), mp(MAP), mp(BACK), ix(c)}, c, COM),
       "E-Argument not in expected set", {"ActualSetNo=1 \"COM\", ExpectedSetNo=3 \"REG\""}},
      {"$POS of an index over a subset", formula({cf(SCALAR), op(":="), pos(), ix(c), st(COM)}, c, MAR), "", {}},
      {"$POS of an index over another set",
       formula({cf(SCALAR), op(":="), pos(), ix(r), st(COM)}, r, REG),
       "E-$POS index not in expected set",
       {"ActualSetNo=3 \"REG\", ExpectedSetNo=1 \"COM\"", "NSTMAP(1)=0, KSTMAP=1",
        " %% Index \"r\"  in $POS is not ranging over a subset of set \"COM\""}},
      {"$POS through a mapping", formula({cf(SCALAR), op(":="), pos(), mp(MAP), ix(c), st(REG)}, c, COM), "", {}},
      {"a sum's index", formula({cf(SCALAR), op(":="), op("RSUM"), ix(r), st(REG), cf(V_REG), ix(r), op("ESUM")}), "",
       {}},
      {"a sum's index where another set is expected",
       formula({cf(SCALAR), op(":="), op("RSUM"), ix(r), st(REG), cf(V_COM), ix(r), op("ESUM")}),
       "E-Argument not in expected set", {"ActualSetNo=3 \"REG\", ExpectedSetNo=1 \"COM\""}},
      {"a sum's index is gone after the sum",
       formula({cf(SCALAR), op(":="), op("RSUM"), ix(r), st(REG), cf(V_REG), ix(r), op("ESUM"), op("R+"), cf(V_REG),
                ix(r)}),
       "E-Did not find index on stack [3]", {}},
      {"a sum over a quantifier's index meets no duplicate test",
       formula({cf(V_COM), ix(c), op(":="), op("RSUM"), ix(c), st(MAR), cf(V_COM), ix(c), op("ESUM")}, c, COM), "",
       {}},
      {"a vector sum over a quantifier's index",
       formula({cf(V_COM), ix(c), op(":="), op("VSUM"), ix(c), st(COM), cf(V_COM), ix(c), op("ESUM")}, c, COM),
       "E-VSUM Index TKINDN is already on index stack",
       {"NQUANT=1, POS=2", "INNISK(2)=1", "STNISK(2)=1 \"COM\""}},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.what);
    const outcome o = check(cs.toks);
    if (cs.stop.empty()) {
      EXPECT_FALSE(o.stopped) << o.out;
      continue;
    }
    ASSERT_TRUE(o.stopped) << o.out;
    EXPECT_THAT(o.out, HasSubstr(cs.stop));
    EXPECT_EQ(errmes.substr(0, cs.stop.size()), cs.stop);
    for (const std::string& l : cs.lines) EXPECT_THAT(o.out, HasSubstr(l));
    EXPECT_EQ(o.exit_code, 4);
  }
}

// IF(c IN MAR, V_MAR(c)) with c over COM: inside the IF the index ranges over MAR.
TEST_F(ArgumentChecks, IndexInSetNarrowsTheIndexUntilTheEndOfTheIf) {
  const std::vector<tok> narrowed = {op("BCE"), op("BCOND"), ix(c), op("IN"), st(MAR), op("ECOND"), cf(V_MAR), ix(c),
                                     op("ECE")};
  std::vector<tok> inside = {cf(V_COM), ix(c), op(":=")};
  inside.insert(inside.end(), narrowed.begin(), narrowed.end());
  const outcome in = check(formula(inside, c, COM));
  EXPECT_FALSE(in.stopped) << in.out;
  // The narrowing registers what the generated program and the interpreter need to map
  // COM's positions to MAR's, each once.
  EXPECT_EQ(mapping_rows(), (std::vector<std::string>{"1>2:t", "1>2:g"}));
  EXPECT_EQ(wnstack::stacks.tpncsk, 0);

  // After the IF the index ranges over COM again.
  std::vector<tok> after = inside;
  after.insert(after.end(), {op("R+"), cf(V_MAR), ix(c)});
  const outcome out = check(formula(after, c, COM));
  ASSERT_TRUE(out.stopped);
  EXPECT_THAT(out.out, HasSubstr("ActualSetNo=1 \"COM\", ExpectedSetNo=2 \"MAR\""));
  EXPECT_EQ(errmes, "E-Argument not in expected set");

  // Without the narrowing the same argument fails.
  std::vector<tok> plain = {cf(V_COM), ix(c), op(":="), cf(V_MAR), ix(c)};
  EXPECT_TRUE(check(formula(plain, c, COM)).stopped);
}

// IF(c IN OTH, V_COM(c)) with c over MAR: OTH is no subset of COM, but the set c had
// before the narrowing is; the mapping functions from OTH back to MAR are registered.
TEST_F(ArgumentChecks, AnArgumentNarrowedOutsideItsSetPassesThroughTheEarlierSet) {
  const std::vector<tok> toks = {cf(V_MAR), ix(c), op(":="), op("BCE"), op("BCOND"), ix(c), op("IN"), st(OTH),
                                 op("ECOND"), cf(V_COM), ix(c), op("ECE")};
  const outcome o = check(formula(toks, c, MAR));
  EXPECT_FALSE(o.stopped) << o.out;
  EXPECT_EQ(mapping_rows(), (std::vector<std::string>{"2>5:t", "2>5:g", "5>2:t", "2>2:g"}));
  // Checked again, nothing new is registered.
  EXPECT_FALSE(check(formula(toks, c, MAR)).stopped);
  EXPECT_EQ(mapping_rows().size(), 4u);

  // While code is generated the mapping functions are looked up, each marked as used; the
  // generated program looks up only its own ("t").
  auto& tables = wnmzcom1::tables;
  wnkvsim::fnstacks.doingcode = true;
  EXPECT_FALSE(check(formula(toks, c, MAR)).stopped);
  std::string here;
  for (int32_t i = 1; i <= tables.nummf; ++i) here += tables.mfneededhere(i);
  EXPECT_EQ(here.substr(0, 4), "y y ");

  // A function that was never registered stops the run.
  tables.nummf = 0;
  const outcome missing = check(formula(toks, c, MAR));
  ASSERT_TRUE(missing.stopped);
  EXPECT_EQ(errmes, "E-Did not find matching mf action [3]");
  // The interpreter looks up its own ("g"); the statement's second need of it names both sets.
  kvl1::flags.vantre = true;
  kvl1::flags.mzprog = false;
  tables.nummf = 1;  // only MAR to OTH for the generated program
  const outcome g = check(formula(toks, c, MAR));
  ASSERT_TRUE(g.stopped);
  EXPECT_EQ(errmes, "E-Did not find matching mf action [4]");
}

// Intertemporal sets of intertemporal elements with the same stem hold the same element
// names: one stands where the other is expected, with no SUBSET statement.
TEST_F(ArgumentChecks, IntertemporalSetsWithOneStemStandForEachOther) {
  auto& tables = wnmzcom1::tables;
  for (const int32_t set : {REG, OTH}) {
    tables.sttp(set) = "i";
    tables.stelst(set) = "i";
    tables.stistm(set) = "year  ";
  }
  const auto toks = formula({cf(V_REG), ix(k), op(":="), kopa_test::rc("1")}, k, OTH);
  EXPECT_FALSE(check(toks).stopped);
  tables.stistm(OTH) = "month ";
  EXPECT_TRUE(check(toks).stopped);
  EXPECT_EQ(errmes, "E-Argument not in expected set");
}

TEST_F(ArgumentChecks, MappingFunctionsAreRegisteredOncePerLetter) {
  const auto& tables = wnmzcom1::tables;
  const int32_t before = tables.nummf;
  const outcome o = run_captured([&] {
    table::wnaddmf("t", 2, 5, errmes);
    table::wnaddmf("t", 2, 5, errmes);
    table::wnaddmf("g", 2, 5, errmes);
  });
  ASSERT_FALSE(o.stopped) << o.out;
  EXPECT_EQ(tables.nummf, before + 2);
  EXPECT_EQ(mapping_rows().back(), "2>5:g");
  const outcome x = run_captured([&] { table::wnaddmf("x", 2, 5, errmes); });
  ASSERT_TRUE(x.stopped);
  EXPECT_THAT(x.out, HasSubstr("E-Unexpected NeededFor: x"));
}

TEST_F(ArgumentChecks, OnlyTheCompilerChecksArguments) {
  const auto recs = kopa_test::records_of(formula({cf(V_COM), ix(r), op(":="), kopa_test::rc("1")}, r, REG));
  processor_request q;
  q.checkargsareasexpected = true;
  q.source.records = recs;
  q.rdend = static_cast<int32_t>(recs.size());
  q.inskip = 1;
  q.names = token_records::model_object_tables();
  processor_result res;
  const outcome o = run_captured([&] { wnrwov2(q, res, errmes); });
  ASSERT_TRUE(o.stopped);
  EXPECT_EQ(errmes, "E-Expect IsMERIX true when CheckForNewMFActions is true");
  // The runtime's own walk does not look at argument sets.
  q.checkargsareasexpected = false;
  EXPECT_FALSE(run_captured([&] { wnrwov2(q, res, errmes); }).stopped);
}

// kopa's statements are correct: each passes the compiler's check on kopa's tables.
class KopaArgumentChecks : public kopa_test::SetModelTest {};

TEST_F(KopaArgumentChecks, EveryKopaStatementPasses) {
  ASSERT_FALSE(load(auxwriter::load_model(kopa_test::kopa_description())).stopped);
  auto& tables = wnmzcom1::tables;
  auto check = [&](int32_t g) {
    std::string header(40, ' ');
    int32_t len = 0;
    mzierheader("fm", tables.igtbn(g), 0, header, len, errmes);
    const auto recs =
        statement_token_records(mz_auxiliary_units.axtun, header.substr(0, static_cast<size_t>(len)), errmes);
    EXPECT_FALSE(recs.empty());
    return run_captured([&] {
      wnstack_t& stacks = wnstack::stacks;
      const auto size = static_cast<int32_t>(recs.size());
      if (!stacks.vesk.allocated()) wnstack::wnavek("p", 4 * size, size, errmes);
      if (size > stacks.mmvesk) wnstack::wnavek("d", 4 * size, size, errmes);
      for (int32_t i = 1; i <= size; ++i) stacks.vesk(i) = recs[static_cast<size_t>(i - 1)];
      wnrwovc(g, 0, 1, size, size, 1, errmes);
    });
  };
  int32_t checked = 0, costs_ig = 0;
  for (int32_t g = 1; g <= tables.numig; ++g) {
    if (tables.igtp(g) != "fm") continue;
    SCOPED_TRACE("statement " + std::to_string(tables.igtbn(g)));
    const outcome o = check(g);
    EXPECT_FALSE(o.stopped) << o.out;
    ++checked;
    if (tables.igtbn(g) == 2) costs_ig = g;
  }
  EXPECT_EQ(checked, 84);
  // The check reads kopa's argument sets: (ALL,i,IND) (ALL,d,DST) COSTS(i,d) = ... fails
  // once COSTS expects its first argument in DST.
  ASSERT_GT(costs_ig, 0);
  int32_t costs = 0;
  for (int32_t n = 1; n <= tables.numcs; ++n)
    if (kopa_test::trimmed(tables.csnam(n)) == "COSTS") costs = n;
  ASSERT_GT(costs, 0);
  tables.csstn(tables.csstnp(costs)) = tables.csstn(tables.csstnp(costs) + 1);
  const outcome wrong = check(costs_ig);
  ASSERT_TRUE(wrong.stopped);
  EXPECT_THAT(wrong.out, HasSubstr(" %% Argument number 1 of \"COSTS\" not in expected set **"));
  EXPECT_THAT(wrong.out, HasSubstr("ExpectedSetNo=" + std::to_string(tables.csstn(tables.csstnp(costs))) + " \"DST\""));
}

}  // namespace

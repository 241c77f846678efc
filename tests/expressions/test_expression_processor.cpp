// The expression processor: statements rebuilt by precedence and printed back, the
// algebra of known zeros and ones, and the search for the failing operation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/stops.h"
#include "../support/statement_fixture.h"
#include "expressions/expression_processor.h"
#include "expressions/expression_renderer.h"
#include "expressions/expression_stacks.h"
#include "statements/failing_operation.h"
#include "statements/mzier.h"

using testing::HasSubstr;

namespace {

using namespace kopa_test;

// Builds statements as token lists, turns them into records and drives them through wnrwov2 or
// find_failing_operation, then compares the printed form of the result. In runtime mode the
// rebuilt records stay on the global wnstack::stacks, so they must be read before another
// statement is processed, and an error stops the run. The search returns operand records and a
// status instead. Both results become text through wncndm2, so a change in the renderer's spacing
// or line breaks can fail tests here too.
tok vv(int32_t n) { return {"vv", n, ""}; }

// BFM body EFM, with the quantifiers in front.
std::vector<tok> formula(std::vector<tok> body) {
  // With kind "fm" the search refuses another begin operator such as BEQ, and without EFM it reads
  // past the last record.
  body.insert(body.begin(), op("BFM"));
  body.push_back(op("EFM"));
  return body;
}

class Processor : public run_state {
 protected:
  small_names names;
  std::string errmes;
  // Entry 0 belongs to variable 1, which prints as x. An omitted variable, 'o', counts as a known
  // zero. Tests set the letters before they call request or rebuild, which read them then.
  std::vector<char> vkeep{'k', 'k'};

  // Prints records on the terminal and returns the text of the lines joined by "|".
  std::string text_of(const std::vector<std::string>& recs) {
    const auto r = run_captured([&] {
      // A separate message string keeps the printing from touching errmes, which tests compare.
      std::string e;
      wncndm2("mzkv", 0, recs, 1, static_cast<int32_t>(recs.size()), "TER", 0, names.tables(), e);
    });
    EXPECT_FALSE(r.stopped) << r.out;
    std::string joined;
    for (const auto& l : r.lines) {
      const size_t at = l.find_first_not_of(' ');
      // Blank lines are dropped and leading blanks cut, so a "|" in an expected text marks a place
      // where the renderer broke the line.
      if (at == std::string::npos) continue;
      if (!joined.empty()) joined += "|";
      joined += l.substr(at);
    }
    return joined;
  }

  processor_request request(const std::vector<std::string>& recs, std::string kind = "fm") {
    processor_request q;
    q.igtype = std::move(kind);
    q.source.records = recs;
    q.rdst = 1;
    q.rdend = static_cast<int32_t>(recs.size());
    q.veskip = 0;
    q.inskip = 1;
    q.names = names.tables();
    q.vkeep = vkeep;
    return q;
  }

  // Rebuilds the statement in runtime mode; the rebuilt text.
  std::string rebuild(const std::vector<tok>& toks, std::string kind = "fm") {
    const auto recs = records_of(toks);
    processor_result res;
    wnrwov2(request(recs, std::move(kind)), res, errmes);
    // A known division by zero leaves operands unreduced, so the test for it calls wnrwov2
    // directly instead of this helper.
    EXPECT_FALSE(res.isdvbz);
    const wnstack_t& stacks = wnstack::stacks;
    // A complete statement is reduced to a single value; a higher count would mean that some
    // operator never took its operands.
    EXPECT_EQ(stacks.tpvtsk, 1);
    std::vector<std::string> rebuilt;
    for (int32_t i = 1; i <= stacks.tpvesk; ++i) rebuilt.push_back(stacks.vesk(i));
    return text_of(rebuilt);
  }
};

TEST_F(Processor, StatementsAreRebuiltWithTheBracketsPrecedenceNeeds) {
  // Brackets follow precedence, not the input alone. a * b / c needs none, a / (b * c) keeps them
  // because the value would change without them, and a ^ b gains them around both operands though
  // its tokens have none.
  struct rebuild_case {
    const char* what;
    std::vector<tok> toks;
    std::string text;
  };
  const std::vector<rebuild_case> cases = {
      {"quantified quotient",
       formula({op("ALL"), ix(1), st(1), cf(1), ix(1), op(":="), cf(2), ix(1), ix(2), op("/"), op("("), cf(1), ix(1),
                op("R+"), rc("1"), op(")"), op("EALL")}),
       "(ALL,i,S) A(i) = B(i,j) / {A(i) + 1}"},
      {"sums on both sides of a product",
       formula({cf(4), op(":="), op("("), rc("a"), op("R+"), rc("b"), op(")"), op("*"), op("("), rc("c"), op("R+"),
                rc("d"), op(")")}),
       "LONGNAMECOEF1 = {a + b} * {c + d}"},
      {"product then quotient", formula({cf(4), op(":="), rc("a"), op("*"), rc("b"), op("/"), rc("c")}),
       "LONGNAMECOEF1 = a * b / c"},
      {"quotient of a product", formula({cf(4), op(":="), rc("a"), op("/"), op("("), rc("b"), op("*"), rc("c"), op(")")}),
       "LONGNAMECOEF1 = a / {b * c}"},
      {"power", formula({cf(4), op(":="), rc("a"), op("^"), rc("b")}), "LONGNAMECOEF1 = {a}^{b}"},
      {"left to right", formula({cf(4), op(":="), rc("a"), op("R-"), rc("b"), op("R+"), rc("c")}),
       "LONGNAMECOEF1 = a - b + c"},
      {"negated sum", formula({cf(4), op(":="), op("RN"), op("("), rc("a"), op("R+"), rc("b"), op(")")}),
       "LONGNAMECOEF1 = -{a + b}"},
      {"sum with a condition",
       formula({cf(4), op(":="), op("RSUM"), ix(1), st(1), op("BCOND"), cf(1), ix(1), op("GT"), rc("0"), op("ECOND"),
                cf(1), ix(1), op("ESUM")}),
       "LONGNAMECOEF1 = SUM(i,S: A(i) GT 0 , A(i))"},
      {"if",
       formula({cf(4), op(":="), op("BCE"), op("BCOND"), rc("a"), op("GT"), rc("0"), op("ECOND"), rc("b"), op("ECE")}),
       "LONGNAMECOEF1 =  IF( a GT 0 , b)"},
      {"if with an index in a set",
       formula({op("ALL"), ix(1), st(1), cf(1), ix(1), op(":="), op("BCE"), op("BCOND"), ix(1), op("IN"), st(2),
                op("ECOND"), rc("b"), op("ECE"), op("EALL")}),
       "(ALL,i,S) A(i) =  IF( i IN COM  , b)"},
      {"function",
       formula({cf(4), op(":="), fn("LOGE"), op("("), op("BFARG"), rc("a"), op("R+"), rc("b"), op("EFARG"), op(")")}),
       "LONGNAMECOEF1 = LOGE{a + b}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rebuild(c.toks), c.text);
  }
}

TEST_F(Processor, KnownZerosAndOmittedVariables) {
  vkeep = {'o', 'k'};  // x omitted, y kept
  // Known zeros are folded during the rebuild. In "zero times", x(i) * a becomes zero, and zero
  // plus b leaves b alone. Zero minus a sum turns into a negation, so the sum keeps its brackets.
  // A fold that leaves no operand prints as 0.0 or 1.0.
  struct zero_case {
    const char* what;
    std::vector<tok> body;
    std::string text;
  };
  const std::vector<zero_case> cases = {
      {"assignment of a zero", {cf(4), op(":="), vv(1), ix(1)}, "LONGNAMECOEF1 = 0.0"},
      {"zero times", {cf(4), op(":="), vv(1), ix(1), op("*"), rc("a"), op("R+"), rc("b")}, "LONGNAMECOEF1 = b"},
      {"minus zero", {cf(4), op(":="), rc("a"), op("R-"), vv(1), ix(1)}, "LONGNAMECOEF1 = a"},
      {"zero minus a sum", {cf(4), op(":="), vv(1), ix(1), op("R-"), op("("), rc("a"), op("R+"), rc("b"), op(")")},
       "LONGNAMECOEF1 = -{a + b}"},
      {"power of zero", {cf(4), op(":="), rc("a"), op("^"), vv(1), ix(1)}, "LONGNAMECOEF1 = 1.0"},
      {"sum of zeros", {cf(4), op(":="), op("RSUM"), ix(1), st(1), vv(1), ix(1), op("ESUM")}, "LONGNAMECOEF1 = 0.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rebuild(formula(c.body)), c.text);
  }
  // A division by an omitted variable is a division by a known zero: reported, no stop.
  const auto recs = records_of(formula({cf(4), op(":="), rc("a"), op("/"), vv(1), ix(1)}));
  processor_result res;
  wnrwov2(request(recs), res, errmes);
  EXPECT_TRUE(res.isdvbz);
  // Three entries match the coefficient on the left, a, and the divisor: neither the division nor
  // the assignment has been reduced.
  EXPECT_EQ(wnstack::stacks.tpvtsk, 3);  // the operands are still there
  // Zero to the power zero is the user's error.
  const auto zz = records_of(formula({cf(4), op(":="), vv(1), ix(1), op("^"), vv(1), ix(2)}));
  // The base x(i) and the exponent x(j) are both known zeros, so the rule that gives 1.0 for a ^ 0
  // must not apply.
  const auto r = expect_captured_stop([&] { wnrwov2(request(zz), res, errmes); });
  EXPECT_THAT(r.out, HasSubstr("E-Zero raised to the power zero is undefined")) << r.out;
  EXPECT_EQ(r.exit_code, 1);
}

TEST_F(Processor, BacksolvesAndOtherKinds) {
  // A backsolve: BEQ, a variable on the left, EBS.
  const std::vector<tok> bs = {op("BEQ"), vv(2), op(":="), cf(1), ix(1), op("*"), vv(1), ix(1), op("EBS")};
  // The list carries its own begin and end operators, BEQ and EBS, so it does not go through
  // formula.
  EXPECT_EQ(rebuild(bs, "bs"), "y = A(i) * x(i)");
  // Runtime mode knows no equations: the begin operator is refused.
  const auto recs = records_of({op("BEQ"), vv(1), ix(1), op("EEQ")});
  processor_result res;
  const auto r = expect_captured_stop([&] { wnrwov2(request(recs, "eq"), res, errmes); });
  EXPECT_THAT(r.out, HasSubstr("E-Begin operator expected. TKOP=BEQ")) << r.out;
  // The operator name is padded with blanks to six characters, so the three at the end are part of
  // the comparison.
  EXPECT_EQ(errmes, "E-Begin operator expected. TKOP=BEQ   ");
  // A formula must assign to a coefficient.
  const auto lhs = records_of(formula({vv(1), ix(1), op(":="), rc("1")}));
  // A formula takes no variable on the left of :=, while the backsolve above does.
  const auto l = expect_captured_stop([&] { wnrwov2(request(lhs), res, errmes); });
  EXPECT_THAT(l.out, HasSubstr("E-Expected LHS of update/formula")) << l.out;
}

// An assertion's left side names the statement (a coefficient number of 0 or below with
// the quantified indices): the statement takes the condition. A coefficient cannot.
TEST_F(Processor, AnAssertionTakesItsConditionWhereAFormulaRefusesOne) {
  // The renderer takes the statement's name from this global, not from the kind in the request,
  // which stays "fm" here.
  aritherror::aritherror_vars.currentigtp = "as";
  // Number -2 gives the statement name two arguments, i and j. NOT binds tighter than AND, so the
  // brackets after it must survive. The first line has 69 characters from column 6 on and ends in
  // column 74, which leaves OR no room before column 75.
  EXPECT_EQ(rebuild(formula({op("ALL"), ix(1), st(1), op("ALL"), ix(2), st(1), cf(-2), ix(1), ix(2), op(":="),
                             op("NOT"), op("("), cf(2), ix(1), ix(2), op("EQ"), rc("0"), op("AND"), cf(1), ix(1),
                             op("NE"), rc("0"), op(")"), op("OR"), cf(1), ix(2), op("GT"), rc("1"), op("EALL"),
                             op("EALL")})),
            "(ALL,i,S) (ALL,j,S) Assertion(i,j) =  NOT {B(i,j) EQ 0 AND A(i) NE 0}|OR  A(j) GT 1");
  processor_result res;
  const auto recs = records_of(formula({op("ALL"), ix(1), st(1), cf(1), ix(1), op(":="), cf(1), ix(1), op("GT"),
                                        rc("0"), op("EALL")}));
  const auto r = expect_captured_stop([&] { wnrwov2(request(recs), res, errmes); });
  // VT1 is the left side, the real A(i), and VT2 the right side, the logical comparison.
  EXPECT_THAT(r.out, HasSubstr(" WNRWOB. VT1=\"r\", VT2=\"l\"")) << r.out;
  EXPECT_THAT(r.out, HasSubstr("E-Unexpected value types")) << r.out;
}

TEST_F(Processor, SearchFindsTheFailingOperationAndItsOperands) {
  // A(i) / (B(i,j) / C3(i,j,k)): the walk reduces the inner division first.
  const auto recs = records_of(formula({cf(4), op(":="), cf(1), ix(1), op("/"), op("("), cf(2), ix(1), ix(2), op("/"),
                                        cf(5), ix(1), ix(2), ix(3), op(")"), op("R+"), fn("SQRT"), op("("),
                                        op("BFARG"), rc("a"), op("^"), rc("2"), op("EFARG"), op(")")}));
  // The number counts operations of one type in the order they are reduced, not in reading order.
  // The outer division is written first but needs its divisor ready, so B(i,j) / C3(i,j,k) is
  // number 1 and the division of A(i) number 2.
  struct search_case {
    const char* type;
    int32_t number;
    std::string left, right;
  };
  const std::vector<search_case> cases = {
      {"divz", 1, "B(i,j)", "C3(i,j,k)"},
      {"divz", 2, "A(i)", "B(i,j) / C3(i,j,k)"},
      {"power", 1, "a", "2"},
      {"sqrt", 1, "", "{a}^{2}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + std::to_string(c.number));
    const failing_operation f = find_failing_operation(recs, "fm", c.type, c.number, names.tables());
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.status, "");
    // SQRT has only a right operand, its argument, so left is empty for it.
    EXPECT_EQ(f.left.empty() ? "" : text_of(f.left), c.left);
    EXPECT_EQ(text_of(f.right), c.right);
  }
  // Fewer operations than wanted: the statement is rebuilt to its end, nothing found.
  for (const char* type : {"divz", "loge", "log10", "logn", "clogn"}) {
    // The statement has two divisions and no logarithm, so there is no third operation of these
    // types. The empty status tells this case from a damaged statement.
    const failing_operation f = find_failing_operation(recs, "fm", type, 3, names.tables());
    EXPECT_FALSE(f.found) << type;
    EXPECT_EQ(f.status, "") << type;
  }
}

TEST_F(Processor, DamagedStatementsGiveAStatusInSearchMode) {
  struct damaged_case {
    const char* what;
    std::vector<std::string> records;
    const char* status;
  };
  const auto good = records_of(formula({cf(4), op(":="), rc("a"), op("/"), rc("b")}));
  // Without EFM the reading runs past the end of the list, and the empty list fails in the same
  // way.
  std::vector<std::string> no_end(good.begin(), good.end() - 1);
  std::vector<std::string> bad_letter = good;
  // Entry 2 is the third record, the := that follows BFM and the coefficient.
  bad_letter[2] = "Z99 ";
  const std::vector<damaged_case> cases = {
      {"no end", no_end, "E-MAXPOS too small"},
      {"unknown letter", bad_letter, "E-Unexpected next token: \"Z99 \""},
      {"empty", {}, "E-MAXPOS too small"},
      {"formula of an equation", records_of({op("BEQ"), rc("a"), op("EEQ")}), "E-Begin operator expected. TKOP=BEQ   "},
      {"coefficient beyond the table", records_of(formula({cf(9), op(":="), rc("a")})),
       "E-Coefficient number out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An unexpected BEQ stops the run in runtime mode but must come back as a status here; the
    // capture shows that the search returned.
    const auto r = run_captured([&] {
      const failing_operation f = find_failing_operation(c.records, "fm", "divz", 1, names.tables());
      EXPECT_FALSE(f.found);
      EXPECT_EQ(f.status, c.status);
    });
    EXPECT_FALSE(r.stopped) << r.out;
  }
  // The stacks are reused: a good statement after the damaged ones is found as usual.
  const failing_operation f = find_failing_operation(good, "fm", "divz", 1, names.tables());
  EXPECT_TRUE(f.found);
  EXPECT_EQ(text_of(f.right), "b");
}

TEST_F(Processor, IntegerTypesRenameFunctionsAndSums) {
  // With useintvt set, 2 counts as an integer and 2.5 as a real. ABS and MAX over integers become
  // IAB and IMX. One real argument, as in MIN(1, 2.5), keeps the real name, and so does MAX with a
  // single argument, even an integer.
  struct int_case {
    const char* what;
    std::vector<tok> body;
    std::string text;
  };
  // Two arguments give: name ( BFARG 1 EFARG , BFARG 2 EFARG ).
  auto call = [](std::string name, std::vector<std::vector<tok>> args) {
    std::vector<tok> t{fn(std::move(name)), op("(")};
    for (size_t i = 0; i < args.size(); ++i) {
      if (i > 0) t.push_back(op(","));
      t.push_back(op("BFARG"));
      t.insert(t.end(), args[i].begin(), args[i].end());
      t.push_back(op("EFARG"));
    }
    t.push_back(op(")"));
    return t;
  };
  auto assign = [](std::vector<tok> rhs) {
    std::vector<tok> t{cf(4), op(":=")};
    t.insert(t.end(), rhs.begin(), rhs.end());
    return formula(t);
  };
  const std::vector<int_case> cases = {
      {"abs of an integer", assign(call("ABS", {{rc("2")}})), "LONGNAMECOEF1 = IAB{2}"},
      {"abs of a real", assign(call("ABS", {{rc("2.5")}})), "LONGNAMECOEF1 = ABS{2.5}"},
      {"max of integers", assign(call("MAX", {{rc("1")}, {rc("2")}})), "LONGNAMECOEF1 = IMX{1 , 2}"},
      {"min with a real", assign(call("MIN", {{rc("1")}, {rc("2.5")}})), "LONGNAMECOEF1 = MIN{1 , 2.5}"},
      {"max of one", assign(call("MAX", {{rc("1")}})), "LONGNAMECOEF1 = MAX{1}"},
      {"integer sum", assign({op("RSUM"), ix(1), st(1), rc("1"), op("ESUM")}), "LONGNAMECOEF1 = SUM(i,S,1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto recs = records_of(c.body);
    processor_request q = request(recs);
    // The helper rebuild does not set this switch, so the test fills the request and reads the
    // stacks itself.
    q.useintvt = true;
    processor_result res;
    wnrwov2(q, res, errmes);
    const wnstack_t& stacks = wnstack::stacks;
    std::vector<std::string> rebuilt;
    for (int32_t i = 1; i <= stacks.tpvesk; ++i) rebuilt.push_back(stacks.vesk(i));
    EXPECT_EQ(text_of(rebuilt), c.text);
    // The renderer prints integer and real sums alike as SUM, so the text cannot show the change;
    // the record XISU can.
    if (std::string_view(c.what) == "integer sum") {
      EXPECT_NE(std::find(rebuilt.begin(), rebuilt.end(), "XISU"), rebuilt.end());
    }
  }
}

// A negated product prints without the brackets its tokens have, while a negated sum needs them,
// as in -{a + b}. The kind "sm" accepts BEQ, which "eq" does not.
TEST_F(Processor, SignsBracketsAndConstructsAroundValues) {
  // A negated product of a coefficient and a variable in a submatrix: the sign is "RN".
  EXPECT_EQ(rebuild({op("BEQ"), op("VN"), op("("), cf(1), ix(1), op("SM"), vv(1), ix(1), op(")"), op("EEQ")}, "sm"),
            "-A(i) * x(i)");
  // A bracketed condition keeps its brackets.
  EXPECT_EQ(rebuild(formula({cf(4), op(":="), op("BCE"), op("BCOND"), op("("), rc("a"), op("GT"), rc("0"), op(")"),
                             op("ECOND"), rc("b"), op("ECE")})),
            "LONGNAMECOEF1 =  IF( {a GT 0} , b)");
  // NOT binds looser than a comparison and tighter than AND.
  EXPECT_EQ(rebuild(formula({cf(4), op(":="), op("BCE"), op("BCOND"), op("NOT"), rc("a"), op("GT"), rc("0"),
                             op("AND"), rc("b"), op("LT"), rc("1"), op("ECOND"), rc("c"), op("ECE")})),
            "LONGNAMECOEF1 =  IF(  NOT a GT 0 AND b LT 1 , c)");
  // A product over a known zero is refused.
  vkeep = {'o', 'k'};
  // With x omitted, a sum over it folds to 0.0, but a product is refused with the value type 0.
  processor_result res;
  const auto recs = records_of(formula({cf(4), op(":="), op("RPROD"), ix(1), st(1), vv(1), ix(1), op("EPROD")}));
  const auto r = expect_captured_stop([&] { wnrwov2(request(recs), res, errmes); });
  EXPECT_THAT(r.out, HasSubstr("E-UNEXPECTED VALUE TYPE: 0")) << r.out;
  // "+" binds tighter than "GT": the comparison a GT 0 + 1 is logical and cannot be
  // assigned to a coefficient.
  const auto bad = records_of(formula({cf(4), op(":="), rc("a"), op("GT"), rc("0"), op("R+"), rc("1")}));
  const auto b = expect_captured_stop([&] { wnrwov2(request(bad), res, errmes); });
  EXPECT_THAT(b.out, HasSubstr("E-Unexpected value types")) << b.out;
  EXPECT_THAT(b.out, HasSubstr(" WNRWOB. VT1=\"r\", VT2=\"l\"")) << b.out;
}

}  // namespace

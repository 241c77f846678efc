// The renderer: statements printed back on the terminal in their line layout.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/stops.h"
#include "core/termination.h"
#include "../support/statement_fixture.h"
#include "expressions/expression_renderer.h"
#include "statements/mzier.h"

using testing::HasSubstr;

namespace {

using namespace kopa_test;

// Turns token lists into records, prints them with wncndm2 in mode "TER" and compares the captured
// lines, leading blanks included. Names come from the fixture's small tables, but a statement's
// own name depends on the global currentigtp, and the caller's name also decides whether
// coefficient number 0 is accepted. Valid tokens give text, unknown kinds are skipped with a
// warning, and damaged statements stop the run, so render and render_stop expect opposite
// outcomes.
class Renderer : public run_state {
 protected:
  small_names names;
  std::string errmes;

  // The non-empty lines printed on the terminal.
  std::vector<std::string> render(const std::vector<tok>& toks, std::string_view caller = "mzkv") {
    const auto recs = records_of(toks);
    const auto r = run_captured([&] {
      wncndm2(caller, 0, recs, 1, static_cast<int32_t>(recs.size()), "TER", 0, names.tables(), errmes);
    });
    EXPECT_FALSE(r.stopped) << r.out;
    // Blank lines are dropped but the others stay whole, so tests can check the column where the
    // text starts.
    std::vector<std::string> lines;
    for (const auto& l : r.lines)
      if (l.find_first_not_of(' ') != std::string::npos) lines.push_back(l);
    return lines;
  }
  outcome render_stop(const std::vector<tok>& toks, std::string_view caller = "mzkv") {
    const auto recs = records_of(toks);
    return expect_captured_stop([&] {
      wncndm2(caller, 0, recs, 1, static_cast<int32_t>(recs.size()), "TER", 0, names.tables(), errmes);
    });
  }
};

// The terminal's blank, the renderer's blank and columns 1-5: the text starts in column 6
// of the rendered line.
const std::string lead(7, ' ');

// The set of the element must follow as the next token: el(1), st(2) prints "grain".
tok el(int32_t n) { return {"el", n, ""}; }

TEST_F(Renderer, StatementsPrintAsModelText) {
  struct render_case {
    const char* what;
    std::vector<tok> toks;
    std::string text;
  };
  // Brackets change shape with depth: braces, square, round, then braces again at the fourth
  // level. The end of a condition prints by the construct around it, a comma in SUM and IF, a
  // closing bracket in ALL. An offset comes before the index inside a pointer, so np 3, os 1, ix 1
  // prints M(i)+1.
  const std::vector<render_case> cases = {
      {"product with element", {cf(1), ix(1), op("SM"), cf(2), ix(1), el(1), st(2)}, "A(i) * B(i,\"grain\")"},
      {"nested brackets", {op("("), op("("), rc("x"), op(")"), op(")")}, "{[x]}"},
      {"three levels", {op("("), op("("), op("("), rc("x"), op(")"), op(")"), op(")")}, "{[(x)]}"},
      {"fourth level", {op("("), op("("), op("("), op("("), rc("x"), op(")"), op(")"), op(")"), op(")")},
       "{[({x})]}"},
      {"sum", {op("RSUM"), ix(1), st(1), cf(1), ix(1), op("ESUM")}, "SUM(i,S,A(i))"},
      {"conditional sum",
       {op("RSUM"), ix(1), st(1), op("BCOND"), cf(1), ix(1), op("GT"), rc("0"), op("ECOND"), cf(1), ix(1),
        op("ESUM")},
       "SUM(i,S: A(i) GT 0 , A(i))"},
      {"if", {rc("1"), op("R+"), op("BCE"), op("BCOND"), cf(4), op("NE"), rc("0"), op("ECOND"), rc("2"), op("ECE")},
       "1 +  IF( LONGNAMECOEF1 NE 0 , 2)"},
      {"conditional all",
       {op("ALL"), ix(1), st(1), op("BCOND"), cf(1), ix(1), op("GT"), rc("0"), op("ECOND"), cf(1), ix(1),
        op(":="), rc("1")},
       "(ALL,i,S: A(i) GT 0 ) A(i) = 1"},
      {"all", {op("ALL"), ix(1), st(1), cf(1), ix(1), op(":="), rc("0"), op("EALL")}, "(ALL,i,S) A(i) = 0"},
      {"index pointer", {op("RSUM"), {"i*", 3, ""}, st(1), cf(1), {"i*", 3, ""}, op("ESUM")}, "SUM(*03,S,A(*03))"},
      {"offsets",
       {cf(2), {"jn", 1, ""}, {"os", -1, ""}, {"jn", 2, ""}, {"os", 2, ""}, op("R+"), cf(1), {"np", 3, ""},
        {"os", 1, ""}, ix(1)},
       "B(i-1,j+2) + A(M(i)+1)"},
      {"pos", {{"$p", 0, ""}, ix(1), st(1)}, "$POS(i , S )"},
      {"zero variable", {{"vv", 3, ""}, op("V+"), {"vv", 1, ""}, ix(2)}, "Zero + x(j)"},
      {"operators", {rc("a"), op("/"), rc("b"), op("^"), rc("2"), op("R-"), op("RN"), rc("c"), op("AND"),
                     op("NOT"), rc("d"), op("OR"), rc("e")},
       "a / b^2 - -c AND  NOT d OR  e"},
      {"functions", {fn("LOGE"), op("("), op("BFARG"), rc("x"), op(","), op("BFARG"), rc("y"), op(")")},
       "LOGE{x , y}"},
      {"integer forms read as real ones", {op("ISUM"), ix(1), st(1), rc("1"), op("ESUM")}, "SUM(i,S,1)"},
      {"statement markers print nothing", {op("BEQ"), rc("1"), op("EEQ"), op("BFM"), op("EFM"), op("EBS")}, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(render(c.toks), std::vector<std::string>{lead + c.text});
  }
}

TEST_F(Renderer, StatementNamesForCoefficientZero) {
  aritherror::aritherror_vars.currentigtp = "as";
  EXPECT_EQ(render({cf(0)}), std::vector<std::string>{lead + "Assertion"});
  aritherror::aritherror_vars.currentigtp = "st";
  // Number 0 is the bare statement name, and -2 the name with two arguments, here an index and an
  // element with its set.
  EXPECT_EQ(render({cf(-2), ix(1), el(2), st(2)}), std::vector<std::string>{lead + "Data dependent set(i,\"meat\")"});
  aritherror::aritherror_vars.currentigtp = "fm";
  EXPECT_THAT(render_stop({cf(0)}).out, HasSubstr("E-unexpected currentIGTP with tkint<0"));
  // For the caller merix the number itself is refused, with a message of its own.
  EXPECT_THAT(render_stop({cf(0)}, "merix").out, HasSubstr("E-Expecting tkint greater than 0"));
}

TEST_F(Renderer, LinesNeverPassColumn75) {
  // Twelve terms of A(i) * B(i,j): lines break between pieces, none beyond column 75.
  std::vector<tok> toks;
  // The first term takes 13 characters and each further one 16 with its " + ", so 13 + 11 * 16 =
  // 189 in all. A line holds 70, columns 6 to 75, so at least three lines are needed.
  for (int n = 0; n < 12; ++n) {
    if (n > 0) toks.push_back(op("R+"));
    for (const tok& t : {cf(1), ix(1), op("SM"), cf(2), ix(1), ix(2)}) toks.push_back(t);
  }
  const auto lines = render(toks);
  ASSERT_GT(lines.size(), 1u);
  std::string joined;
  for (const auto& l : lines) {
    EXPECT_LE(l.size(), 77u) << l;  // column 75 of the line, after two blanks on the terminal
    EXPECT_EQ(l.substr(0, 7), lead);
    joined += l.substr(7);
  }
  std::string expected;
  for (int n = 0; n < 12; ++n) expected += std::string(n > 0 ? " + " : "") + "A(i) * B(i,j)";
  // Pieces that ended a line lose their trailing blanks only.
  std::string squeezed_expected, squeezed_joined;
  // A break may swallow blanks, so both texts are compared without them; a lost or doubled
  // character still shows.
  for (char ch : expected)
    if (ch != ' ') squeezed_expected += ch;
  for (char ch : joined)
    if (ch != ' ') squeezed_joined += ch;
  EXPECT_EQ(squeezed_joined, squeezed_expected);
}

TEST_F(Renderer, LongPiecesAreSplitNotStopped) {
  // A real constant of 71 and one of 150 characters.
  for (size_t n : {71u, 150u}) {
    // One more than the 70 characters that fit in columns 6 to 75, and 150, which needs at least
    // three lines: neither constant can stay whole.
    const std::string constant(n, '7');
    const auto lines = render({rc("1"), op("R+"), rc(constant)});
    std::string joined;
    for (const auto& l : lines) {
      EXPECT_LE(l.size(), 77u);
      joined += l.substr(7);
    }
    // The pieces of the constant join without added characters; the blank after the plus is lost
    // because it ended a line.
    EXPECT_EQ(joined, "1 +" + constant);
  }
  // An argument piece of 38 characters or more starts a new line.
  names.innam[0] = std::string(40, 'q');
  // The text 1 + A(...) has 47 characters and would fit in one line, so the break comes from the
  // length of the piece, not from column 75.
  const auto lines = render({rc("1"), op("R+"), cf(1), ix(1)});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], lead + "1 +");
  EXPECT_EQ(lines[1], lead + "A(" + std::string(40, 'q') + ")");
}

TEST_F(Renderer, UnknownTokensAreSkippedWithAWarning) {
  // Records 2 and 4 have kinds the renderer does not print. The records around them still join up
  // as 1 + 2, and errmes keeps a W- message, not the E- of a stop.
  const auto recs = records_of({rc("1"), {"ln", 4, ""}, op("R+"), {"hd", 0, "XX"}, rc("2")});
  const auto r = run_captured(
      [&] { wncndm2("mzkv", 0, recs, 1, static_cast<int32_t>(recs.size()), "TER", 0, names.tables(), errmes); });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_THAT(r.out, HasSubstr("%%W Record number 2 ignored. TKTP is 'ln'.")) << r.out;
  EXPECT_THAT(r.out, HasSubstr("%%W Record number 4 ignored. TKTP is 'hd'.")) << r.out;
  EXPECT_THAT(r.out, HasSubstr(lead + "1 + 2")) << r.out;
  EXPECT_EQ(errmes, "W-Unexpected token encountered in WNCNDM2");
}

TEST_F(Renderer, DamagedStatementsStopClearly) {
  struct stop_case {
    const char* what;
    std::vector<tok> toks;
    const char* message;
  };
  // The lists break the token order or point beyond the tables. For example, cf(2) needs two
  // arguments, so one index followed by the end of the records gives "E-MAXPOS too small", and
  // BCOND needs a construct such as RSUM, ALL or BCE before it.
  const std::vector<stop_case> cases = {
      {"coefficient beyond the table", {cf(9)}, "E-Coefficient number out of range"},
      {"index beyond the table", {cf(1), ix(7)}, "E-Index number out of range"},
      {"set beyond the table", {op("RSUM"), ix(1), st(4), rc("1"), op("ESUM")}, "E-Set number out of range"},
      {"element of an unknown set", {cf(1), el(1), st(3)}, "E-STELST not known"},
      {"element beyond its set", {cf(1), el(4), st(1)}, "E-IEINT(INDREC) out of range"},
      {"element set missing", {cf(1), el(1), ix(1)}, "E-Expect set following element"},
      {"arguments missing", {cf(2), ix(1)}, "E-MAXPOS too small"},
      {"argument of another kind", {cf(1), rc("1")}, "E-Unexpected TKTP1: rc"},
      {"condition end without a condition", {op("ECOND")}, "E-MOSK problem"},
      {"condition without a construct", {op("BCOND")}, "E-Expect TPMOSK > 0"},
      {"quantifier without an index", {op("RSUM"), st(1)}, "E-Index expected"},
      {"quantifier without a set", {op("RSUM"), ix(1), ix(1)}, "E-Set expected"},
      {"pos without a set", {{"$p", 0, ""}, ix(1), ix(1)}, "E-Expect set for $POS"},
      {"index pointer as a value", {{"i*", 1, ""}}, "E-Index pointers not expected here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = render_stop(c.toks);
    EXPECT_THAT(r.out, HasSubstr(c.message)) << r.out;
  }
  const auto recs = records_of({rc("1")});
  // The record itself is valid, so only the mode, and below it the caller, can cause these stops.
  for (const char* mode : {"XYZ", "FIL"}) {
    const auto r = expect_captured_stop([&] { wncndm2("mzkv", 0, recs, 1, 1, mode, 0, names.tables(), errmes); });
    EXPECT_THAT(r.out, HasSubstr("E-Invalid MODE value")) << r.out;
  }
  const auto r = expect_captured_stop([&] { wncndm2("other", 0, recs, 1, 1, "TER", 0, names.tables(), errmes); });
  EXPECT_THAT(r.out, HasSubstr("E-unexpected caller: other"));
}

TEST_F(Renderer, EmptyRangePrintsNothing) {
  const auto recs = records_of({rc("1")});
  // Positions count from 1, so a start of 2 and an end of 1 make an empty range although the list
  // has a record. Not even a blank line may appear.
  const auto r = run_captured([&] { wncndm2("mzkv", 0, recs, 2, 1, "TER", 0, names.tables(), errmes); });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.out, "");
}

}  // namespace

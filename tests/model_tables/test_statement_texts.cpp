// The auxiliary-file writer's compiler of formula and assertion texts: the token records
// byte for byte, the headers in the table file, and the texts it refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "../support/python_tool.h"
#include "../support/temp_dir.h"
#include "auxwriter/aux_model.h"
#include "auxwriter/aux_writer.h"
#include "auxwriter/statement_text.h"
#include "har_read_fixture.h"
#include "header_array/classic_reads.h"
#include "statements/mzier.h"

using testing::HasSubstr;

namespace {

// Builds a three-statement toy model, compiles its formula and assertion texts into four-byte
// token records, and checks them in three ways: directly, after a round trip through the written
// table file, and printed back as text. Statement numbers follow the order in which toy adds the
// formulas and the assertion, so 1 is TOTAL, 2 is SHARE and 3 is the assertion. The record numbers
// likewise follow the order of the builder calls. The last test opens the table file built for
// kopa instead. Table files are opened on the unit defined here.
constexpr int32_t axt_unit = 63;

// Sources and commodities; flows, their totals and shares; each formula's text given.
auxwriter::model toy(const std::string& share_text, const std::string& total_text, const std::string& check_text,
                     const std::vector<std::string>& total_reads = {"FLOW"}) {
  auxwriter::model_builder b("toy");
  // The order of these calls fixes the numbers in the expected records: c and s become I1 and I2,
  // COM and SRC become S1 and S2, and FLOW, TOTAL and SHARE become C1, C2 and C3.
  b.index_name("c");
  b.index_name("s");
  b.file("INPUT", "old");
  b.read_set("COM", "Commodities", 10, "INPUT", "COM");
  b.fixed_set("SRC", "Sources", {{"dom", "Domestic"}, {"imp", "Imported"}});
  b.coefficient("FLOW", "Flows", {"COM", "SRC"});
  b.coefficient("TOTAL", "Totals", {"COM"});
  b.coefficient("SHARE", "Shares", {"COM", "SRC"});
  b.read("FLOW", "INPUT", "FLOW");
  // The list of coefficients read is given separately from the text, so a caller can pass a list
  // that contradicts the formula.
  b.formula("TOTAL", total_reads, 0, total_text);
  b.formula("SHARE", {"FLOW", "TOTAL"}, 0, share_text);
  b.assertion("No negative totals", {"TOTAL"}, 0, check_text);
  return b.take();
}

const std::string share = "(ALL,c,COM) (ALL,s,SRC: FLOW(c,s) GT 0) SHARE(c,s) = FLOW(c,s) / TOTAL(c)";
const std::string total = "(ALL,c,COM) TOTAL(c) = MAX[FLOW(c,\"dom\"), -1.5] + SUM(s,SRC,FLOW(c,s))^2";
const std::string check = "(all,c,COM) not {TOTAL(c) LT 0}";

class StatementTexts : public kopa_test::har_read_test {};

TEST_F(StatementTexts, TextsBecomeTokenRecordsInSourceOrder) {
  const auxwriter::model m = toy(share, total, check);
  using recs = std::vector<std::string>;
  // Built with an explicit length, because a string made from the literal "\0" alone would be
  // empty. Short real constants are padded with this byte, while the other records are padded with
  // blanks.
  const std::string nul(1, '\0');
  // The square bracket after MAX becomes the same "O(  " record as a round one, and each argument
  // is wrapped in XBFA and XEFA. The minus of -1.5 is a record of its own, ORN, before R1.5. The
  // sum runs from XRSU to XESU and names its index and set first.
  EXPECT_EQ(auxwriter::statement_records(m, 1),
            (recs{"OBFM", "OALL", "I1  ", "S1  ", "C2  ", "I1  ", "O:= ", "fMAX", "O(  ", "XBFA", "C1  ", "I1  ",
                  "E1  ", "S2  ", "XEFA", "O,  ", "XBFA", "ORN ", "R1.5", "XEFA", "O)  ", "OR+ ", "XRSU", "I2  ",
                  "S2  ", "C1  ", "I1  ", "I2  ", "XESU", "O^  ", "R2" + nul + nul, "XEAL", "OEFM"}));
  // The condition on s stands between XBCO and XECO, after the set it restricts and before the
  // left side. Two ALL quantifiers need two closing XEAL records.
  EXPECT_EQ(auxwriter::statement_records(m, 2),
            (recs{"OBFM", "OALL", "I1  ", "S1  ", "OALL", "I2  ", "S2  ", "XBCO", "C1  ", "I1  ", "I2  ", "OGT ",
                  "R0" + nul + nul, "XECO", "C3  ", "I1  ", "I2  ", "O:= ", "C1  ", "I1  ", "I2  ", "O/  ", "C2  ",
                  "I1  ", "XEAL", "XEAL", "OEFM"}));
  // The assertion names itself with its quantified index.
  EXPECT_EQ(auxwriter::statement_records(m, 3),
            (recs{"OBFM", "OALL", "I1  ", "S1  ", "C-1 ", "I1  ", "O:= ", "ONOT", "O(  ", "C2  ", "I1  ", "OLT ",
                  "R0" + nul + nul, "O)  ", "XEAL", "OEFM"}));
}

TEST_F(StatementTexts, TheTableFileHoldsEachStatementUnderItsHeader) {
  const auxwriter::model m = toy(share, total, check);
  auxwriter::write_aux_files(m, dir / "toy");
  open_har(axt_unit, dir / "toy.axt");
  // Reads all three statements back from the one file, each under the header name that
  // statement_header derives from its number.
  for (int32_t n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const auto expected = auxwriter::statement_records(m, n);
    const auto count = static_cast<int32_t>(expected.size());
    // The buffer is filled with '?' so that a record the read fails to deliver shows up as a
    // difference.
    std::vector<std::string> v(expected.size(), std::string(4, '?'));
    getcvc(axt_unit, auxwriter::statement_header(n), v, count, 1, count, 4, lname, errmes);
    EXPECT_EQ(v, expected);
  }
  // Checked once after the loop: a message left by one of the three reads would show here.
  EXPECT_EQ(errmes, "");
  // Printed back in the runtime's layout.
  EXPECT_EQ(auxwriter::check_render_back(m, 1, auxwriter::statement_records(m, 1)),
            (std::vector<std::string>{"     (ALL,c,COM) TOTAL(c) = MAX{FLOW(c,\"dom\") , -1.5} + SUM(s,SRC,FLOW(c,",
                                      "     s))^2"}));
}

TEST_F(StatementTexts, TextsTheCompilerCannotReadAreRefusedWithThePlace) {
  struct bad_case {
    std::string share_text;
    std::string message;
  };
  // Each text breaks one rule. The second is a readable formula for the wrong coefficient. The
  // last also reads well but uses only FLOW, while toy lists FLOW and TOTAL as read.
  const std::vector<bad_case> cases = {
      {"(ALL,c,COM) SHARE(c,\"dom\") = FLOWS(c,\"dom\")", "'FLOWS' is not a coefficient of the model"},
      {"(ALL,c,COM) TOTAL(c) = FLOW(c,\"dom\")", "the left side is not SHARE"},
      {"(ALL,c,COM) SHARE(c,\"abroad\") = 1", "\"abroad\" is not a fixed element of set SRC"},
      {"(ALL,x,COM) SHARE(x,\"dom\") = 1", "'x' is not an index name of the model"},
      {"(ALL,c,COMMS) SHARE(c,\"dom\") = 1", "'COMMS' is not a set of the model"},
      {"(ALL,c,COM) SHARE(c,\"dom\") = (FLOW(c,\"dom\") / TOTAL(c)", "expected ')'"},
      {"(ALL,c,COM) SHARE(c,\"dom\") = [FLOW(c,\"dom\") / TOTAL(c))", "expected ']'"},
      {"(ALL,c,COM) SHARE(c,\"dom\") = FLOW(c) / TOTAL(c)", "expected ','"},
      {"(ALL,c,COM) SHARE(c,\"dom\") = FLOW(c,\"dom\") / TOTAL(c) TOTAL(c)", "unexpected 'TOTAL'"},
      {"(ALL,c,COM) SHARE(c,\"dom\") = FLOW(c,\"dom\") / @", "unexpected character '@'"},
      {"(ALL,c,COM) SHARE(c,\"dom\") = FLOW(c,\"dom\") /", "the statement ends too early"},
      {"(ALL,c,COM) SHARE(c,\"dom\") = FLOW(c,\"dom)", "an element name is not closed"},
      {"(ALL,c,COM) SHARE(c,\"dom\") = FLOW(c,\"dom\")", "the coefficients read differ from its list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.share_text);
    // Building the model must succeed even with a bad text, since the text is only compiled by
    // statement_records. That is why this line stands outside the try block.
    const auxwriter::model m = toy(c.share_text, total, check);
    try {
      auxwriter::statement_records(m, 2);
      // Reached only when no exception was thrown. It records the failure and lets the remaining
      // cases run.
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      // The message must name the statement as well as the reason, so that the faulty formula can
      // be found in a model with many.
      EXPECT_THAT(e.what(), HasSubstr("formula 2"));
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
  // The writer refuses to write a table file with such a statement.
  EXPECT_THROW(auxwriter::write_aux_files(toy(share, total, check, {"SHARE"}), dir / "bad"), std::invalid_argument);
  // The check of the printed text is not blind: another statement's records fail it.
  const auxwriter::model m = toy(share, total, check);
  try {
    // The records of statement 1 print as the TOTAL formula, which cannot match the SHARE text of
    // statement 2.
    auxwriter::check_render_back(m, 2, auxwriter::statement_records(m, 1));
    ADD_FAILURE() << "accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_THAT(e.what(), HasSubstr("statement 2 is printed back as \"     (ALL,c,COM) TOTAL(c) ="));
  }
}

// The table file the build writes for kopa, its 84 statement headers included, passes the
// independent check of the header-array layout.
TEST_F(StatementTexts, KopasTableFilePassesTheLayoutCheck) {
  // The table file is expected in the same folder as the kopa program, whose path the build passes
  // in as KOPA_BINARY.
  const auto axt = std::filesystem::path(KOPA_BINARY).parent_path() / "kopa.axt";
  ASSERT_TRUE(std::filesystem::exists(axt));
  open_har(axt_unit, axt);
  // A sample of the 84 headers: the first, one from between and the last.
  for (int32_t n : {1, 52, 84}) {
    const auto v = statement_token_records(axt_unit, auxwriter::statement_header(n), errmes);
    // This must end the test on an empty result, because front and back on an empty vector are
    // undefined.
    ASSERT_FALSE(v.empty()) << n;
    EXPECT_EQ(v.front(), "OBFM") << n;
    EXPECT_EQ(v.back(), "OEFM") << n;
  }
  EXPECT_EQ(errmes, "");
  EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), axt.string()}), 0);
}

}  // namespace

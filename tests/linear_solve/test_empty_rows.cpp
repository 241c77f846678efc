// The lists of empty and all-zero rows and columns and the names of the rows: on sage's
// left-hand side with its equation and variable names, and on small matrices by number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "../support/run_state.h"
#include "../support/sage_system.h"
#include "../support/stops.h"
#include "command_file/kvinc1.h"
#include "core/fixed_field.h"
#include "core/run_stop.h"
#include "lhs_of_closure.h"
#include "linear_solve/pass_system.h"
#include "linear_solve/empty_rows.h"
#include "linear_solve/equations_file.h"
#include "model_tables/wnmzcom1.h"
#include "report_output.h"
#include "sage/linearised_equations.h"
#include "sparse_lu/mzmnz.h"
#include "model_program/run_context.h"

namespace {

using kopa_test::run_captured;
using linear_solve::empty_lines;
using linear_solve::name_tables;
using report_output::citations;
using report_output::expect_blocks;
using report_output::lines;

using lhs_of_closure::coo;

// The two last arguments, sizes for the row and column pointers, are rows + 2 and columns + 2.
// ArgumentChecksStop shows rows + 1 and columns + 1 being refused, so these are the least values
// that pass and every test going through here runs at that limit.
empty_lines check(const coo& m, std::string_view type, const name_tables& tables, std::string& errmes) {
  return linear_solve::eqrcz2(m.rows, m.cols, type, static_cast<int32_t>(m.value.size()), m.value, m.row, m.col, tables,
                              m.rows + 2, m.cols + 2, errmes);
}

// sage's system under the standard closure, with its names.
using SageEmptyRows = lhs_of_closure::SageLhsTest;

// Dropping the entries of equation E_p("com2") and of the column of y("com1") leaves an
// empty row and an empty column: each is named and listed twice (no entries, and only
// zero entries), with both closing blocks; the matrix is flagged structurally singular.
TEST_F(SageEmptyRows, EmptyRowAndColumnAreNamedUnderBothHeadings) {
  const coo full = lhs_of_closure::lhs();
  // A square matrix is what lets the closing blocks below speak of singularity. A closure that
  // left another shape would make the expected text meaningless, so the test ends here.
  ASSERT_EQ(full.rows, full.cols);
  // Both numbers count from 1 and hold for these set sizes only. With 2 factors and 3 commodities
  // E_x takes rows 1-6, E_z rows 7-15 and E_p rows 16-18, so the second E_p is row 17.
  const int32_t row = 17, column = 22;  // E_p("com2"), y("com1")
  // The two name checks tie the hard-coded numbers to the names. If the order of equations or
  // variables changes, the test stops here and not in a long comparison of printed text.
  ASSERT_EQ(row_name(row), "E_p(\"com2\")");
  ASSERT_EQ(column_name(column), "y(\"com1\")");
  coo m;
  // The dimensions are copied although entries are dropped: the row and the column stay part of
  // the matrix, which is what makes them empty rather than absent.
  m.rows = full.rows;
  m.cols = full.cols;
  for (size_t k = 0; k < full.value.size(); ++k)
    if (full.row[k] != row && full.col[k] != column) m.add(full.row[k], full.col[k], full.value[k]);
  empty_lines found;
  const auto r = run_captured([&] { found = check(m, "lhs", named(), errmes); });
  ASSERT_FALSE(r.stopped) << r.text;
  // A row without entries has no non-zero entry either, so it sets both rowne and rowaez; columns
  // do the same with colne and colaez.
  EXPECT_TRUE(found.rowne && found.rowaez && found.colne && found.colaez);
  expect_blocks(
      r, {{"", " %% SERIOUS PROBLEM.", "  The endogenous part of each of the following equations has ",
           "   no coefficients shown:", "   E_p(\"com2\")", "  This makes it IMPOSSIBLE TO CARRY OUT A SIMULATION",
           "   using this closure since the LHS Matrix is", "   structurally singular."},
          {"", " %% SERIOUS PROBLEM.", "  In the endogenous part of each of the following equations, the",
           "   only coefficients shown are zero.", "   E_p(\"com2\")",
           "  This makes it IMPOSSIBLE TO CARRY OUT A SIMULATION", "   using this closure since the LHS Matrix is",
           "   numerically singular and may be structurally singular."},
          {"", " %% SERIOUS PROBLEM.", "  Each of the following columns in the LHS Matrix has no ",
           "   coefficients shown.", "   y(\"com1\")", "  This means the LHS Matrix is structurally singular."},
          {"", " %% SERIOUS PROBLEM.", "  In each of the following columns on the LHS,",
           "   the only coefficients shown are zero.", "   y(\"com1\")",
           "  This means the LHS Matrix is numerically singular, and may be structurally singular."}});
  // One citation for each of the four blocks above.
  EXPECT_EQ(citations(r.out, "[TopicID:qdd3.15.1]"), 4);
  EXPECT_EQ(r.out.find("BRINX"), std::string::npos) << "named rows need no map";
}

// Zero values in place of the entries: listed only as all-zero; the whole left-hand side
// lists nothing.
TEST_F(SageEmptyRows, AllZeroRowsAndColumnsAreListedOnlyAsZero) {
  // Not const, unlike in the test before: the same matrix is checked untouched first and then has
  // values set to zero, so the two steps can't change places.
  coo m = lhs_of_closure::lhs();
  {
    empty_lines found;
    const auto r = run_captured([&] { found = check(m, "lhs", named(), errmes); });
    EXPECT_FALSE(found.rowne || found.rowaez || found.colne || found.colaez);
    // Nothing at all is printed when no list has a member, not even a heading.
    EXPECT_EQ(r.out, "");
  }
  // Rows E_z("com2","com2") and E_cpi, columns p_PP("com2") and walras.
  for (size_t k = 0; k < m.value.size(); ++k)
    if (m.row[k] == 11 || m.row[k] == 40 || m.col[k] == 20 || m.col[k] == 40) m.value[k] = 0.0f;
  empty_lines found;
  const auto r = run_captured([&] { found = check(m, "lhs", named(), errmes); });
  // The zeroed entries are still stored, so rows 11 and 40 and columns 20 and 40 count as having
  // entries. Only the count of non-zero values falls to nothing for them.
  EXPECT_FALSE(found.rowne || found.colne);
  EXPECT_TRUE(found.rowaez && found.colaez);
  expect_blocks(r, {{"", " %% SERIOUS PROBLEM.", "  In the endogenous part of each of the following equations, the",
                     "   only coefficients shown are zero.", "   E_z(\"com2\",\"com2\")", "   E_cpi",
                     "  This makes it IMPOSSIBLE TO CARRY OUT A SIMULATION"},
                    {"", " %% SERIOUS PROBLEM.", "  In each of the following columns on the LHS,",
                     "   the only coefficients shown are zero.", "   p_PP(\"com2\")", "   walras",
                     "  This means the LHS Matrix is numerically singular, and may be structurally singular."}});
  EXPECT_EQ(r.out.find("no coefficients shown"), std::string::npos);
}

// Row names: the equations of status 'c' only when useqst; a row beyond the last
// equation component stops.
TEST_F(SageEmptyRows, RowNamesCountOnlyCondensedEquations) {
  auto& tables = wnmzcom1::tables;
  // Equation blocks count from 1, so 0 means that E_x was not found; the assertion after the loop
  // catches that before the number is used as an index.
  int32_t ex = 0;
  for (int32_t b = 1; b <= tables.numeq; ++b)
    if (fixed_field::rtrim(tables.eqnam(b)) == "E_x") ex = b;
  ASSERT_GT(ex, 0);
  // Taking E_x out of the count moves each later equation up by its 6 components:
  // E_z("com1","com1") goes from row 7 to row 1, and E_cpi from row 40 to row 34.
  tables.eqstat.set(ex, "b");
  EXPECT_EQ(row_name(1), "E_z(\"com1\",\"com1\")");
  EXPECT_EQ(row_name(34), "E_cpi");
  name_tables all_equations;
  // With useqst off the status just set is ignored and the full numbering returns, so row 1 is E_x
  // again and E_cpi is back at 40.
  all_equations.useqst = false;
  std::string chr(128, ' ');
  int32_t lchar = 0;
  linear_solve::qdeqn0(1, all_equations, chr, lchar, errmes);
  // Only the first lchar characters of chr hold the name; the buffer is 128 wide and blank beyond
  // that.
  EXPECT_EQ(chr.substr(0, static_cast<size_t>(lchar)), "E_x(\"fac1\",\"com1\")");
  linear_solve::qdeqn0(40, all_equations, chr, lchar, errmes);
  EXPECT_EQ(chr.substr(0, static_cast<size_t>(lchar)), "E_cpi");

  // Of 40 components 34 are left once E_x is out, so row 35 is the first one past the end. The
  // default name_tables counts by status, or this row would have found a name.
  const auto r = run_captured([&] { linear_solve::qdeqn0(35, name_tables{}, chr, lchar, errmes); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_EQ(errmes, fixed_field::fit("E-EQBLNO problem no 1", 70));
  EXPECT_GE(kopa_test::line_index(r, " (ERROR RETURN FROM ROUTINE:QDEQN0)"), 0) << r.out;
}

class EmptyRows : public kopa_test::run_state {
 protected:
  // The routines' status text is compared at a fixed width of 70, padded with blanks, so the
  // string starts at that width.
  std::string errmes = std::string(70, ' ');
  static name_tables without_equations() {
    name_tables t;
    t.eqav = false;
    return t;
  }
};

// Without the equation tables a row is "number" and its number.
TEST_F(EmptyRows, RowNamesWithoutTablesAreNumbers) {
  // The last two cases each turn off a single flag of name_tables, which shows that either one is
  // enough to lose the names. The seven-digit row shows that the number is neither padded nor cut.
  const struct {
    int32_t row;
    name_tables tables;
    const char* name;
  } cases[] = {
      {12, without_equations(), "number 12"},
      {7, name_tables{true, false, true, true, true}, "number 7"},
      {1234567, name_tables{true, true, false, true, true}, "number 1234567"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string chr(128, ' ');
    int32_t lchar = 0;
    linear_solve::qdeqn0(c.row, c.tables, chr, lchar, errmes);
    EXPECT_EQ(lchar, static_cast<int32_t>(std::string_view(c.name).size()));
    // Compares the whole buffer, so anything left behind after the name would fail as well.
    EXPECT_EQ(chr, fixed_field::fit(c.name, 128));
  }
}

// Rows by number are listed as compact ranges with the map advice; the columns of an
// equations matrix are listed by number, for information.
TEST_F(EmptyRows, NumberedListsAreCompactRanges) {
  coo m;
  m.rows = 10;
  m.cols = 6;
  // Rows 1, 2, 8 and 10 get a non-zero value in column 1. With the zero at (9,2), only rows 3-7
  // are without entries, while the all-zero list is 3-7 and 9.
  for (int32_t r : {1, 2, 8, 10}) m.add(r, 1, 1.0f);
  m.add(9, 2, 0.0f);
  m.add(8, 3, 2.0f);
  // Row 10 already has a non-zero value in column 1, so this zero does not list it. Column 6 has
  // no other entry and joins columns 2, 4 and 5 in the all-zero list.
  m.add(10, 6, 0.0f);
  empty_lines found;
  const auto r = run_captured([&] { found = check(m, "eqs", without_equations(), errmes); });
  ASSERT_FALSE(r.stopped) << r.text;
  EXPECT_TRUE(found.rowne && found.rowaez && found.colne && found.colaez);
  // Expected after each of the two row lists, since each of them gives numbers and not names.
  const lines map_advice{"", "  Look at a map of the equations (use the program BRINX",
                         "   to produce such a map) to see which equations in",
                         "   your MERIX Input file these numbers correspond to."};
  const lines column_closing{"  In a simulation, the corresponding components of the",
                             "   relevant variables must be made EXOGENOUS.",
                             "",
                             "  Look at a map of the variables (use the program BRINX",
                             "   to produce such a map) to see which components of",
                             "   which variables these numbers correspond to."};
  expect_blocks(
      r, {{"", " %% SERIOUS PROBLEM.", "  Each of the following equations has no coefficients shown:", " 3-7",
           "  This makes it IMPOSSIBLE TO CARRY OUT A SIMULATION",
           "   using this Equations file since any LHS Matrix will be", "   structurally singular."},
          map_advice,
          {"", " %% SERIOUS PROBLEM.", "  In each of the following equations, the",
           "   only coefficients shown are zero.", " 3-7, 9", "  This makes it IMPOSSIBLE TO CARRY OUT A SIMULATION",
           "   using this Equations file since any LHS Matrix will be",
           "   numerically singular and may be structurally singular."},
          map_advice,
          {"", " FOR INFORMATION ONLY", "  Each of the following columns has no coefficients shown.", " 4-5"},
          column_closing,
          {"", " FOR INFORMATION ONLY", "  In each of the following columns,",
           "   the only coefficients shown are zero.", " 2, 4-6"},
          column_closing});
  EXPECT_EQ(r.out.find("(Equation numbers in that map"), std::string::npos) << "only for a left-hand side";
}

// An LHS without the equation tables: rows by number with the map advice for an LHS.
TEST_F(EmptyRows, LhsRowsByNumberCarryTheLhsMapNote) {
  coo m;
  m.rows = 3;
  m.cols = 1;
  // Rows 1 and 3 are left empty. They are not neighbours, so they print as "1, 3" and not as a
  // range; the only column has an entry and is not listed.
  m.add(2, 1, 1.0f);
  const auto r = run_captured([&] { check(m, "lhs", without_equations(), errmes); });
  ASSERT_FALSE(r.stopped) << r.text;
  expect_blocks(
      r,
      {{"", " %% SERIOUS PROBLEM.", "  The endogenous part of each of the following equations has ",
        "   no coefficients shown:", " 1, 3"},
       {"", "  Look at a map of the equations (use the program BRINX",
        "   to produce such a map) to see which equations in", "   your MERIX Input file these numbers correspond to.",
        "   (Equation numbers in that map are the same as", "    equation or row numbers in the LHS Matrix.)"}});
}

// Edge cases of the counts: NaN is not zero; no rows or no columns list nothing; a long
// run of numbers wraps at 78 characters.
TEST_F(EmptyRows, CountsAndEdges) {
  {
    SCOPED_TRACE("NaN");
    coo m;
    m.rows = 2;
    m.cols = 2;
    // NaN compares unequal to zero but is not greater than zero either, so a count using "greater
    // than" on the size would wrongly list row 1 and column 1. The negative zero below equals
    // zero, so row 2 and column 2 are listed.
    m.add(1, 1, std::numeric_limits<float>::quiet_NaN());
    m.add(2, 2, -0.0f);
    empty_lines found;
    const auto r = run_captured([&] { found = check(m, "eqs", without_equations(), errmes); });
    EXPECT_FALSE(found.rowne || found.colne);
    EXPECT_TRUE(found.rowaez && found.colaez);
    expect_blocks(r,
                  {{"   only coefficients shown are zero.", " 2"}, {"   the only coefficients shown are zero.", " 2"}});
  }
  {
    SCOPED_TRACE("no rows, no columns");
    coo m;
    empty_lines found;
    const auto r = run_captured([&] { found = check(m, "eqs", without_equations(), errmes); });
    EXPECT_FALSE(found.rowne || found.rowaez || found.colne || found.colaez);
    EXPECT_EQ(r.out, "");
  }
  {
    SCOPED_TRACE("rows every other number");
    coo m;
    m.rows = 60;
    m.cols = 1;
    // Rows 1, 3, ... 59 stay empty: 30 numbers with no two adjacent, so no ranges can shorten the
    // list. Their 55 digits and 29 commas make 84 characters even without blanks, too many for one
    // line.
    for (int32_t r = 2; r <= 60; r += 2) m.add(r, 1, 1.0f);
    const auto r = run_captured([&] { check(m, "eqs", without_equations(), errmes); });
    // The list lines, their blanks taken out: each list is every odd number, on two lines.
    std::string listed;
    int32_t list_lines = 0;
    // A list line has at least one digit and otherwise only blanks and commas. Headings and
    // closing text contain letters and are skipped, as are empty lines, so size() - 1 below can't
    // wrap round.
    for (const auto& line : r.lines) {
      if (line.find_first_of("0123456789") == std::string::npos ||
          line.find_first_not_of(" ,0123456789") != std::string::npos)
        continue;
      EXPECT_LE(line.size() - 1, 78u) << line;
      for (char ch : line)
        if (ch != ' ') listed += ch;
      ++list_lines;
    }
    // Two lists, rows without entries and rows with only zeros, at two lines each.
    EXPECT_EQ(list_lines, 4);
    std::string odd;
    for (int32_t k = 1; k <= 59; k += 2) odd += (k == 1 ? "" : ",") + std::to_string(k);
    // The comma at a line's end is kept when the pieces are joined, so this also checks that
    // wrapping neither loses nor doubles one and that a list doesn't end in a comma.
    EXPECT_EQ(listed, odd + odd);
  }
}

// The argument checks, each with its stop class.
TEST_F(EmptyRows, ArgumentChecksStop) {
  coo m;
  m.rows = 4;
  m.cols = 3;
  m.add(1, 1, 1.0f);
  // For this 4 by 3 matrix each case breaks one condition and keeps the others satisfied. The last
  // one, for example, gives the rows 6, which is just enough, so that the 4 for the columns is
  // what stops it.
  const struct {
    const char* what;
    const char* type;
    int32_t dmrwpt, dmclpt;
    bool short_argument_table;
    const char* status;
    int exit_code;
  } cases[] = {
      {"unexpected type", "abc", 10, 10, false, "E-Unexpected type", exit_internal},
      {"argument tables of another size", "lhs", 10, 10, true, "E-MMNVR2 problem", exit_internal},
      {"row pointers of totrow + 1", "lhs", 5, 10, false, "DMRWPT too small", exit_error},
      {"column pointers of totcol + 1", "eqs", 6, 4, false, "DMCLPT too small", exit_error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework calls SetUp once for the whole test, not once per pass of this loop, so it is
    // repeated by hand for each case.
    SetUp();
    if (c.short_argument_table) {
      ASSERT_TRUE(kvinc1.cvcncp.try_allocate(3));
    }
    // The driver's bridge finds the argument tables sized otherwise.
    name_tables tables = without_equations();
    // Read after the allocation above, because the flag has to reflect the table as this case left
    // it.
    tables.arguments_sized = run_context_of_run().pass_run().arguments_sized;
    const auto r = run_captured([&] {
      linear_solve::eqrcz2(m.rows, m.cols, c.type, 1, m.value, m.row, m.col, tables, c.dmrwpt, c.dmclpt, errmes);
    });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(errmes, fixed_field::fit(c.status, 70));
    EXPECT_GE(kopa_test::line_index(r, " (ERROR RETURN FROM ROUTINE:EQRCZ2)"), 0) << r.out;
  }
  // Capacities just above the limits are accepted.
  const auto r = run_captured([&] {
    // 4 + 2 and 3 + 2, the least sizes accepted. Rows 2-4 and columns 2-3 are empty here, yet the
    // run goes on: empty lines are reported and do not stop it.
    linear_solve::eqrcz2(m.rows, m.cols, "eqs", 1, m.value, m.row, m.col, without_equations(), 6, 5, errmes);
  });
  EXPECT_FALSE(r.stopped) << r.text;
}

}  // namespace

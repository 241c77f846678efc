// The layout of the condensed system: component counts from the argument sets, the columns
// and rows before each condensed item, the capacity checks and the lists of condensed and
// kept variables.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "simulation/condensed_layout.h"

using testing::HasSubstr;

namespace {

using condensed_layout::object_table;

// Variables or equations of a test: arguments, flags and room for the results.
struct items {
  // stn holds the set numbers of all items one after another, and nind says how many of them
  // belong to each item. So {2, 0, 1} with {1, 2, 3} gives the first item sets 1 and 2, the second
  // none and the third set 3.
  std::vector<int32_t> nind, stn;
  std::vector<std::string> pgch, stat;
  // Both start at -9, which no valid result can equal, so a place that was not written shows up.
  // They take their length from nind, which has to be declared before them.
  std::vector<int32_t> size = std::vector<int32_t>(nind.size(), -9), before = std::vector<int32_t>(nind.size(), -9);
  // The table refers to the vectors of this object, so results written through it land in size and
  // before, and the object must outlive the table.
  object_table table() {
    return {static_cast<int32_t>(nind.size()), nind, stn, pgch, stat, size, before};
  }
};

// Set sizes: set 1 has 3 elements, set 2 has 2, set 3 has 4.
const std::vector<int32_t> ssz{3, 2, 4};

class CondensedLayout : public kopa_test::run_state {
 protected:
  std::string errmes = std::string(70, ' ');
};

TEST_F(CondensedLayout, ComponentCountsFollowTheArgumentSetsAndTheProgramFlag) {
  // (set 1, set 2), no arguments, (set 3) outside the program, (set 2, set 3, set 1).
  items v{{2, 0, 1, 3}, {1, 2, 3, 2, 3, 1}, {"y", "y", "n", "y"}, {"c", "c", "c", "c"}};
  // The counts are products of set sizes: 3 * 2 = 6, then 1 for no arguments, then 2 * 4 * 3 = 24.
  // The third item counts 0 but its set number is still passed over, or the fourth would start at
  // the wrong place in the list.
  condensed_layout::mzobsz(4, v.nind, v.stn, v.pgch, ssz, v.size, errmes);
  EXPECT_EQ(v.size, (std::vector<int32_t>{6, 1, 0, 24}));
  // The variable outside the program takes no columns although it is condensed.
  items e{{1}, {3}, {"y"}, {"c"}};
  int32_t totcol = 0, totrow = 0;
  // The capacities 31 and 4 are exactly what is needed, so this also shows that an exact fit is
  // accepted.
  condensed_layout::mzpreq(v.table(), e.table(), ssz, 31, 4, totcol, totrow, errmes);
  EXPECT_EQ(v.before, (std::vector<int32_t>{0, 6, 7, 7}));
  EXPECT_EQ(totcol, 31);
  EXPECT_EQ(totrow, 4);
}

TEST_F(CondensedLayout, AnUnexpectedProgramFlagStops) {
  items v{{1, 1}, {1, 2}, {"y", "x"}, {"c", "c"}};
  const auto r = kopa_test::expect_captured_stop(
      [&] { condensed_layout::mzobsz(2, v.nind, v.stn, v.pgch, ssz, v.size, errmes); });
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.text, HasSubstr("E-Unexpected OBINCH"));
}

TEST_F(CondensedLayout, OnlyCondensedItemsTakeColumnsAndRows) {
  // Three variables of which only the second is condensed, with 5 components.
  items v{{0, 0, 0}, {}, {"y", "y", "y"}, {"b", "c", "o"}, {2, 5, 7}, {-9, -9, -9}};
  items e{{0, 0, 0}, {}, {"y", "y", "y"}, {"c", "o", "c"}, {4, 3, 2}, {-9, -9, -9}};
  int32_t totcol = -1, totrow = -1;
  // mzrcbf takes the sizes as given, so no arguments or sets are needed here. An item that is not
  // condensed still receives the count before it: the third variable has 5 before it, and the
  // equations give 0, 4, 4 and 4 + 2 = 6 rows.
  condensed_layout::mzrcbf(v.table(), e.table(), totcol, totrow, errmes);
  EXPECT_EQ(v.before, (std::vector<int32_t>{0, 0, 5}));
  EXPECT_EQ(totcol, 5);
  EXPECT_EQ(e.before, (std::vector<int32_t>{0, 4, 4}));
  EXPECT_EQ(totrow, 6);
  // Two variables, both backsolved: no stop, no columns.
  items two{{0, 0}, {}, {"y", "y"}, {"b", "b"}, {3, 3}, {-9, -9}};
  condensed_layout::mzrcbf(two.table(), e.table(), totcol, totrow, errmes);
  EXPECT_EQ(totcol, 0);
}

TEST_F(CondensedLayout, ASystemWithoutVectorsOrEquationsStops) {
  struct row {
    items v, e;
    const char* says;
  };
  const items one_c{{0}, {}, {"y"}, {"c"}, {2}, {-9}};
  const items one_b{{0}, {}, {"y"}, {"b"}, {2}, {-9}};
  const items none{{}, {}, {}, {}, {}, {}};
  // Each row is taken by value because the elements of the braced list are constant, while table()
  // needs items it can write to. Both an empty table and a single backsolved item lead to the
  // stop.
  for (row w : {row{one_b, one_c, "E-No vectors in condensed system"},
                row{none, one_c, "E-No vectors in condensed system"},
                row{one_c, one_b, "E-No equations in condensed system"},
                row{one_c, none, "E-No equations in condensed system"}}) {
    SCOPED_TRACE(w.says);
    int32_t totcol = 0, totrow = 0;
    const auto r = kopa_test::expect_captured_stop(
        [&] { condensed_layout::mzrcbf(w.v.table(), w.e.table(), totcol, totrow, errmes); });
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_THAT(r.text, HasSubstr(w.says));
  }
}

TEST_F(CondensedLayout, CapacitiesAreCheckedBothBeforeTheStop) {
  // 6 columns (set 1 by set 2) and 4 rows (set 3).
  struct row {
    int32_t mmncol, mmnrow;
    bool rows_short, cols_short;
  };
  // Each capacity is tried at the exact need and at one less. In the last row both are short, and
  // both messages must be printed before the single stop.
  for (const row w : {row{6, 4, false, false}, row{6, 3, true, false}, row{5, 4, false, true}, row{5, 3, true, true}}) {
    SCOPED_TRACE(std::to_string(w.mmncol) + " " + std::to_string(w.mmnrow));
    // Built anew for each row, so no counts are carried over from the row before.
    items v{{2}, {1, 2}, {"y"}, {"c"}};
    items e{{1}, {3}, {"y"}, {"c"}};
    int32_t totcol = 0, totrow = 0;
    const auto r = kopa_test::run_captured(
        [&] { condensed_layout::mzpreq(v.table(), e.table(), ssz, w.mmncol, w.mmnrow, totcol, totrow, errmes); });
    EXPECT_EQ(r.stopped, w.rows_short || w.cols_short);
    EXPECT_EQ(r.out.find("Parameter problem with 'MMNROW'") != std::string::npos, w.rows_short) << r.out;
    EXPECT_EQ(r.out.find("Parameter problem with 'MMNCOL'") != std::string::npos, w.cols_short) << r.out;
    if (!r.stopped) continue;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_THAT(r.text, HasSubstr("E-At least one of MMNROW,MMNCOL is too small"));
    EXPECT_THAT(r.out, HasSubstr("At least one of the parameters MMNROW,MMNCOL has a value which is too small."));
  }
}

TEST_F(CondensedLayout, ListsTheCondensedOrTheKeptVariablesInVariableOrder) {
  const std::vector<std::string> names{"x", "walras", "a_long_name_over_15", "z"};
  const std::vector<int32_t> ncp{6, 1, 3, 9};
  const std::vector<std::string> stat{"b", "c", "o", "c"};
  // Three places are enough for either list; the first call fills two of them, so only those two
  // are compared.
  std::vector<std::string> got(3, std::string(15, ' '));
  std::vector<int32_t> got_ncp(3, -1);
  condensed_layout::mzcvc('c', 4, names, ncp, stat, 2, got, got_ncp, errmes);
  EXPECT_EQ(got[0], "walras         ");
  EXPECT_EQ(got[1], "z              ");
  EXPECT_EQ((std::vector<int32_t>(got_ncp.begin(), got_ncp.begin() + 2)), (std::vector<int32_t>{1, 9}));
  // Action 'b' lists condensed and backsolved variables together and leaves out the one with
  // status 'o', which gives 3 names against 2 for action 'c'.
  condensed_layout::mzcvc('b', 4, names, ncp, stat, 3, got, got_ncp, errmes);
  EXPECT_EQ(got, (std::vector<std::string>{"x              ", "walras         ", "z              "}));
  EXPECT_EQ(got_ncp, (std::vector<int32_t>{6, 1, 9}));

  struct row {
    char action;
    int32_t expected;
    const char* says;
  };
  // The second row asks for the condensed variables but announces 3 where only "walras" and "z"
  // qualify; a count that differs from the announced one is a program fault.
  for (const row w : {row{'a', 2, "E-Unexpected ACTION"}, row{'c', 3, "E--TYPE: 1  POSITION: 100"}}) {
    SCOPED_TRACE(w.says);
    const auto r = kopa_test::expect_captured_stop(
        [&] { condensed_layout::mzcvc(w.action, 4, names, ncp, stat, w.expected, got, got_ncp, errmes); });
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_THAT(r.text, HasSubstr(w.says));
  }
}

}  // namespace

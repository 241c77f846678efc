/*
 * These tests drive the table of run-wide unit numbers, 51 to 1074, through new_unit, qdunit and
 * qduni2. A unit is handed out, given a width, a description and a temporary-copy mark, then ended
 * so that its number can be handed out again. Queries answer through their arguments: a width
 * replaces the unit number passed in, while descriptions and marks fill a string. Misuse stops the
 * run, with the reason left in errmes or in the captured output.
 */
#include <gmock/gmock.h>

#include "files/units.h"

#include "files_fixture.h"

using testing::HasSubstr;

namespace {

using UnitTable = FilesTest;

TEST_F(UnitTable, HandsOutAllUnitsInOrderThenStops) {
  // Slot i of the table holds unit 51 + i, so the 1024 slots end at 51 + 1023 = 1074 and the next
  // request has to stop.
  for (int32_t expect = 51; expect <= 1074; ++expect) ASSERT_EQ(new_unit(), expect);
  expect_stop([&] { new_unit(); });
  EXPECT_EQ(errmes, "E - No unit numbers left");
  EXPECT_EQ(qdbas1_variables.qdunitnumber[0], 51);
  EXPECT_EQ(qdbas1_variables.qdunitnumber[1023], 1074);
}

TEST_F(UnitTable, EndedUnitIsReusedFreshly) {
  // Units 51 to 55 are now in use, so ending 53 leaves a hole that is filled before 56 is handed
  // out.
  for (int i = 0; i < 5; ++i) new_unit();
  int32_t u = 53;
  qduni2("w80", u, std::string_view(), errmes);
  qduni2("tempcopy", u, std::string_view(), errmes);
  qdunit("end", u, errmes);
  EXPECT_EQ(new_unit("ABCDEFGH"), 53);
  // The width query overwrites u with its answer, so u must be loaded with 53 before the query and
  // again after it.
  u = 53;
  qduni2("width", u, std::string_view(), errmes);
  EXPECT_EQ(u, 132);
  std::string mark(3, 'x');
  u = 53;
  qduni2("tempc?", u, mark, errmes);
  // The one-letter answer is padded with blanks to the length of the string passed in.
  EXPECT_EQ(mark, "n  ");
  EXPECT_EQ(files_units::description(53), "ABCDEF");  // cut to six characters
  EXPECT_EQ(new_unit(), 56);
  EXPECT_EQ(errmes, "");
}

TEST_F(UnitTable, WidthsDescriptionsAndMarks) {
  const int32_t u = new_unit("SLNU");
  struct Case { std::string action; int32_t width; };
  // Widths above 999 are cut to 999, so w1500 reads back as 999, while 0 is kept as it is.
  for (const Case& c : {Case{"w1500", 999}, Case{"w80", 80}, Case{"w999", 999}, Case{"w0", 0}}) {
    int32_t x = u;
    qduni2(c.action, x, std::string_view(), errmes);
    x = u;
    qduni2("width", x, std::string_view(), errmes);
    EXPECT_EQ(x, c.width) << c.action;
  }
  // The length of the string given decides how much is returned: ten characters pad SLNU with
  // blanks, three cut it to SLN, and an empty string stays empty without an error.
  std::string d10(10, '?'), d3(3, '?'), none;
  int32_t x = u;
  qduni2("desc", x, d10, errmes);
  qduni2("desc", x, d3, errmes);
  qduni2("desc", x, none, errmes);
  EXPECT_EQ(d10, "SLNU      ");
  EXPECT_EQ(d3, "SLN");
  EXPECT_EQ(none, "");

  std::string mark(1, ' ');
  qduni2("tempcopy", x, std::string_view(), errmes);
  qduni2("tempc?", x, mark, errmes);
  EXPECT_EQ(mark, "y");
  qduni2("nottempc", x, std::string_view(), errmes);
  qduni2("tempc?", x, mark, errmes);
  EXPECT_EQ(mark, "n");
  EXPECT_EQ(errmes, "");

  // The unit description of qdunit is blank.
  int32_t v = 0;
  qdunit("new", v, errmes);
  EXPECT_EQ(files_units::description(v), "      ");
}

TEST_F(UnitTable, Refusals) {
  const int32_t u = new_unit();
  struct Case { std::string action; int32_t unit; std::string message; bool through_qdunit; };
  // Units 40 and 1075 lie on either side of the range 51 to 1074. The last two actions are valid
  // for qduni2 but refused by qdunit, whose message has another layout.
  const std::vector<Case> cases = {
      {"w?", u, "E - bad QDUNIT action (w?)", false},
      {"open", u, "E - Unexpected Action - open", false},
      {"end", 40, "E - LUNIT does not exist", false},
      {"end", 1075, "E - LUNIT does not exist", false},
      {"wide", u, "E - bad QDUNIT action (wide)", false},
      {"desc", u, "E-Unexpected ACTION:desc", true},
      {"tempc?", u, "E-Unexpected ACTION:tempc?", true},
  };
  for (const auto& c : cases) {
    errmes.clear();
    int32_t x = c.unit;
    expect_stop([&] {
      if (c.through_qdunit) {
        qdunit(c.action, x, errmes);
      } else {
        qduni2(c.action, x, std::string_view(), errmes);
      }
    });
    EXPECT_EQ(errmes, c.message) << c.action;
  }
}

TEST_F(UnitTable, MarkQueryOnFreeUnitStops) {
  int32_t u = new_unit("ABC");
  qdunit("end", u, errmes);
  qdunit("end", u, errmes);  // a second end is accepted
  EXPECT_EQ(errmes, "");
  std::string mark(1, ' ');
  // An ended unit has neither y nor n as its mark but a question mark, which the query refuses.
  // The printed line shows that the description outlives the end.
  const std::string out = expect_stop([&] { qduni2("tempc?", u, mark, errmes); });
  EXPECT_THAT(out, HasSubstr("QDUNI2. ACTION=tempc?. UNIT=    51. UNDESC=ABC\n")) << out;
  EXPECT_EQ(errmes, "E-Unexpected value \"?\" in IsTempCopyOpen array");
}

// The header-array flag belongs to a unit in use: any other unit is an internal error.
TEST_F(UnitTable, HeaderArrayFlagOfAUnitNotInUseStops) {
  int32_t u = new_unit();
  qdbas1_procedures::setqdishafile(u, true);
  EXPECT_TRUE(qdbas1_procedures::getqdishafile(u));
  int32_t ended = new_unit();
  qdunit("end", ended, errmes);
  // The ended unit lies inside the range but is not in use; 50, 1075 and 0 lie outside it. Setting
  // and reading must both stop.
  for (const int32_t unit : {ended, 50, 1075, 0}) {
    for (const bool set : {true, false}) {
      const kopa_test::outcome r = kopa_test::expect_captured_stop([&] {
        if (set) {
          qdbas1_procedures::setqdishafile(unit, true);
        } else {
          qdbas1_procedures::getqdishafile(unit);
        }
      });
      // Clears the stop state, so that the next of the eight attempts starts as a running program.
      qdsstp(false);
      EXPECT_EQ(r.exit_code, 4) << unit;
      EXPECT_THAT((r.out + r.text), HasSubstr("E-Unit not allocated")) << unit << r.out << r.text;
    }
  }
  EXPECT_TRUE(qdbas1_procedures::getqdishafile(u));  // the unit in use is untouched
}

}  // namespace

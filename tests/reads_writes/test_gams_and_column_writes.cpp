// GAMS PARAMETER and SCALAR statements, and column-order text arrays, written to files and
// compared line for line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/rw_statement_fixture.h"
#include "reads_writes/column_order_writes.h"
#include "reads_writes/gams_writes.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

using kopa_test::run_captured;
using strings = std::vector<std::string>;

// COM (agri, manu), REG (north, south), SUB (manu) a subset of COM, EMPTY without
// elements, UNK whose elements are not known; C1(COM,REG) real, N1(COM) integer, S0
// without arguments, D2(COM,REG) for double precision.
class ArrayWrites : public kopa_test::RwStatementTest {
 protected:
  // The numbers the builder hands out are kept in members because the tests name sets and
  // coefficients by number. The subset map comes after build_model, since it belongs to the built
  // tables.
  void SetUp() override {
    RwStatementTest::SetUp();
    auxwriter::model_builder b;
    com = b.fixed_set("COM", "commodities", {{"agri", ""}, {"manu", ""}});
    reg = b.fixed_set("REG", "regions", {{"north", ""}, {"south", ""}});
    sub = b.fixed_set("SUB", "", {{"manu", ""}});
    b.subset("SUB", "COM");
    empty = b.fixed_set("EMPTY", "", {});
    unk = b.undetermined_set("UNK", "", 2);
    c1 = b.coefficient("C1", "", {"COM", "REG"});
    n1 = b.integer_coefficient("N1", "", {"COM"});
    s0 = b.coefficient("S0", "", {});
    build_model(b);
    place_only_subset_map({2});  // SUB is element 2 of COM
  }

  // The request is taken by value, so filling in the unit leaves the caller's copy as it was and a
  // test can change that copy and send it again. The outcome goes into `last`, where a test looks
  // for a stop after it has compared the lines.
  strings gams(gams_parameter g) {
    const int32_t unit = open_text("out.gms");
    g.actun = unit;
    last = run_captured([&] { mzwrig(g, errmes); });
    return close_and_read(unit, "out.gms", last.stopped);
  }
  // A positive entry of wrarg is a set to range over. A negative one is a single element, whose
  // set stands at the same position of seteltisin: {sub, -2} with {0, reg} means all of SUB at
  // element 2 of REG.
  strings column_order(int32_t csno, std::vector<int32_t> wrarg, std::vector<int32_t> seteltisin = {}) {
    // The call passes 15 as the length of both lists, so short lists are padded with zeros to that
    // length first.
    wrarg.resize(15);
    seteltisin.resize(15);
    const int32_t unit = open_text("out.txt");
    last = run_captured([&] {
      mzwctxa(csno, 15, wrarg, seteltisin, unit, wnmzcom1::tables.numss, errmes);
    });
    return close_and_read(unit, "out.txt", last.stopped);
  }

  int32_t com = 0, reg = 0, sub = 0, empty = 0, unk = 0, c1 = 0, n1 = 0, s0 = 0;
  kopa_test::outcome last;
};

TEST_F(ArrayWrites, AParameterHasOneLinePerNonZeroElement) {
  // The first argument varies fastest, so the four values belong to (agri,north), (manu,north),
  // (agri,south) and (manu,south). The zero at the end is the element that gets no line.
  const std::vector<float> v{1.5f, 1.5f, 1.5f, 0.0f};
  gams_parameter g;
  g.csdim = 2;
  // Seven extents are given whatever the number of arguments, with 1 for the dimensions not used.
  g.d = {2, 2, 1, 1, 1, 1, 1};
  g.arr = v;
  g.csname = "C1";
  g.stn = {com, reg};
  EXPECT_THAT(gams(g), ElementsAre("", "PARAMETER C1( COM, REG)   /", " ", "\"agri\".\"north\"    0.150000000000E+01",
                                   "\"manu\".\"north\"    0.150000000000E+01",
                                   "\"agri\".\"south\"    0.150000000000E+01", "", "/;"));
  ASSERT_FALSE(last.stopped) << last.text;

  // Without the set list, with a description, a long name cut to 10 characters, integers.
  const std::vector<int32_t> iv{-3, 0};
  // Starting from an empty request drops the real array and its extents. Integer values travel in
  // iarr with their extents in id, where reals use arr and d.
  g = {};
  g.dattp = 'i';
  g.csdim = 1;
  g.id = {2, 1, 1, 1, 1, 1, 1};
  g.iarr = iv;
  g.csname = "ABCDEFGHIJKL";
  g.stn = {com};
  g.gmshsa = false;
  g.gmdesc = "my values";
  // The 12-letter name loses its last two letters, the description stands where the set list was,
  // and the minus sign takes one of the four blanks before a positive number. The zero of "manu"
  // gets no line.
  EXPECT_THAT(gams(g), ElementsAre("", "PARAMETER ABCDEFGHIJ my values /", " ", "\"agri\"   -0.300000000000E+01", "", "/;"));
}

TEST_F(ArrayWrites, AScalarAndArraysWithoutNonZeroValuesStillHoldTheirLines) {
  // 0.1 has no exact single-precision form, so twelve digits show 0.100000001490 rather than 0.1.
  const std::vector<float> scalar{0.1f};
  gams_parameter g;
  g.arr = scalar;
  g.csname = "S0";
  EXPECT_THAT(gams(g), ElementsAre("", "SCALAR S0   /", " ", "   0.100000001490E+00", "", "/;"));

  // With nothing but zeros there would be no data line, so the last element, (manu,south), is
  // written with its zero.
  const std::vector<float> zeros(4, 0.0f);
  g.csdim = 2;
  g.d = {2, 2, 1, 1, 1, 1, 1};
  g.arr = zeros;
  g.csname = "C1";
  g.stn = {com, reg};
  EXPECT_THAT(gams(g), ElementsAre("", "PARAMETER C1( COM, REG)   /", " ", "\"manu\".\"south\"    0.000000000000E+00", "", "/;"));

  // Over a set without elements: no data line at all.
  g.csdim = 1;
  // An empty set has no last element to fall back on. The extent of 2 left from before is
  // accepted, because a set may be smaller than its extent but not larger.
  g.stn = {empty};
  EXPECT_THAT(gams(g), ElementsAre("", "PARAMETER C1( EMPTY)   /", " ", "", "/;"));
}

TEST_F(ArrayWrites, SetDefinitionsAlreadyWrittenAreNotWrittenAgain) {
  const std::vector<float> v{2.0f, 0.0f};
  // The status list has one letter per set slot, mmnst in all. 'w' marks a set as already written,
  // so although wrsets asks for definitions, the output starts directly with the PARAMETER
  // statement.
  std::vector<char> setdn(static_cast<size_t>(wnmzcom1::tables.mmnst), 'w');
  gams_parameter g;
  g.csdim = 1;
  g.d = {2, 1, 1, 1, 1, 1, 1};
  g.arr = v;
  g.csname = "X";
  g.stn = {com};
  g.wrsets = true;
  g.setdn = setdn;
  EXPECT_THAT(gams(g), ElementsAre("", "PARAMETER X( COM)   /", " ", "\"agri\"    0.200000000000E+01", "", "/;"));
  ASSERT_FALSE(last.stopped) << last.text;
}

TEST_F(ArrayWrites, GamsWritesRefuseWhatTheyCannotWrite) {
  const std::vector<float> v(4, 1.0f);
  std::vector<char> wrong_size(1, 'n'), bad_letter(static_cast<size_t>(wnmzcom1::tables.mmnst), 'x');
  // Gives a request one valid argument over COM. The comma expressions below run from left to
  // right, so a case calls this first and then spoils one thing, which leaves a single reason for
  // the refusal.
  const auto one = [&](gams_parameter& g) {
    g.csdim = 1;
    g.d = {2, 1, 1, 1, 1, 1, 1};
    g.stn = {com};
  };
  const struct {
    const char* what;
    std::function<void(gams_parameter&)> change;
    const char* text;
  } cases[] = {
      {"type", [](gams_parameter& g) { g.dattp = 'x'; }, "E-Unexpected DATTP"},
      {"dimensions", [](gams_parameter& g) { g.csdim = 8; }, "E-GAMS writes handle at most 7 arguments, not 8"},
      {"set status list", [&](gams_parameter& g) { one(g), g.wrsets = true, g.setdn = wrong_size; }, "E-MMNST2 problem"},
      {"set status", [&](gams_parameter& g) { one(g), g.wrsets = true, g.setdn = bad_letter; }, "E-SETDN problem"},
      {"set number", [&](gams_parameter& g) { one(g), g.stn = {0}; }, "E-SETNO problem"},
      {"unknown elements", [&](gams_parameter& g) { one(g), g.stn = {unk}; },
       "E-The elements of one of the sets have not been specified"},
      {"extents", [&](gams_parameter& g) { one(g), g.d = {1, 1, 1, 1, 1, 1, 1}; }, "E-Set size exceeds the array's extent"},
  };
  // A refusal must come before the heading: besides the stop and its message, no PARAMETER line
  // may have reached the file. In the extents case, COM has 2 elements but the array's first
  // extent is 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gams_parameter g;
    g.arr = v;
    g.csname = "C1";
    c.change(g);
    const strings lines = gams(g);
    EXPECT_TRUE(last.stopped);
    EXPECT_THAT(last.text, HasSubstr(c.text));
    EXPECT_THAT(lines, testing::Not(testing::Contains(HasSubstr("PARAMETER"))));
  }
}

TEST_F(ArrayWrites, AColumnOrderArrayLabelsEveryElement) {
  // Equal neighbours are not merged: four equal values still give four lines, each with its own
  // label.
  allocate<float>(c1, {1.5f, 1.5f, 1.5f, 1.5f});
  EXPECT_THAT(column_order(c1, {com, reg}),
              ElementsAre("", " 2  2  real col_order coefficient C1 ;", " ", "    1.5000000    !    (\"agri\",\"north\")",
                          "    1.5000000    !    (\"manu\",\"north\")", "    1.5000000    !    (\"agri\",\"south\")",
                          "    1.5000000    !    (\"manu\",\"south\")"));
  ASSERT_FALSE(last.stopped) << last.text;
}

TEST_F(ArrayWrites, ColumnOrderWritesOfPartsScalarsAndIntegers) {
  // SUB is element 2 of COM and REG is fixed at element 2, so the value wanted is at position 2 +
  // (2 - 1) * 2 = 4. It is too large for the fixed-point form and appears with an exponent.
  allocate<float>(c1, {1.0f, 2.0f, 3.0f, 4.0e9f});
  // The subset SUB of COM and the single element "south" of REG.
  EXPECT_THAT(column_order(c1, {sub, -2}, {0, reg}),
              ElementsAre("", " 1  1  real col_order coefficient C1 ;", " ", "   4.00000000E+09!    (\"manu\",\"south\")"));
  ASSERT_FALSE(last.stopped) << last.text;

  // Without arguments there are no sizes in the heading and no label after the exclamation mark.
  allocate<float>(s0, {0.0f});
  EXPECT_THAT(column_order(s0, {}), ElementsAre("", " real col_order coefficient S0 ;", " ", "    0.0000000    !"));

  // Integers are left-justified in ten characters after two blanks, which -123456789 fills
  // exactly.
  allocate<int32_t>(n1, {7, -123456789});
  EXPECT_THAT(column_order(n1, {com}), ElementsAre("", " 2  integer col_order coefficient N1 ;", " ",
                                                   "  7         !    (\"agri\")", "  -123456789!    (\"manu\")"));
  // Over an empty set: the sizes line only.
  EXPECT_THAT(column_order(c1, {empty, reg}), ElementsAre("", " 0  2  real col_order coefficient C1 ;", " "));
}

TEST_F(ArrayWrites, DoublePrecisionValuesTakeTwentyCharacters) {
  mzbas1::mzbas1_vars.usedoublec = true;
  // 1.0e150 needs a three-digit exponent and comes out as twenty asterisks. -2.0e-5 switches to
  // the exponent form, while 0.0 stays in the fixed-point form.
  allocate<double>(c1, {1.5, 1.0e150, 0.0, -2.0e-5});
  EXPECT_THAT(column_order(c1, {com, reg}),
              ElementsAre("", " 2  2  real col_order coefficient C1 ;", " ", "      1.5000000000    !    (\"agri\",\"north\")",
                          "  ********************!    (\"manu\",\"north\")",
                          "      0.0000000000    !    (\"agri\",\"south\")",
                          "    -2.00000000000E-05!    (\"manu\",\"south\")"));
}

TEST_F(ArrayWrites, ColumnOrderWritesRefuseBadArgumentsAndPositions) {
  allocate<float>(c1, {1.0f, 2.0f, 3.0f, 4.0f});
  // COM has two elements, so element 3 is refused, and the message names the set taken from the
  // second list.
  column_order(c1, {-3, reg}, {com, 0});
  EXPECT_TRUE(last.stopped);
  EXPECT_THAT(last.text, HasSubstr("E-Element 3 outside set COM"));
  // A written set that is not a subset of the argument set.
  column_order(c1, {reg, reg});
  EXPECT_TRUE(last.stopped);
  EXPECT_THAT(last.out, HasSubstr("is not a subset of set"));
  // Sixteen arguments are one more than the fifteen the other calls here pass, and are refused.
  const std::vector<int32_t> args(16, com);
  last = run_captured([&] { mzwctxa(c1, 16, args, args, 0, 0, errmes); });
  EXPECT_THAT(last.text, HasSubstr("E-DimArgArrays too large"));
}

}  // namespace

// WRITE (TABLE) statements: coefficients side by side with labelled rows, in the layouts
// of the table types, over sets, subsets and single elements.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "command_file/mzbas1.h"
#include "model_tables/string_pools.h"
#include "reads_writes/set_and_table_writes.h"
#include "../support/writers_fixture.h"
#include "coefficients/coefficient_services.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

using kopa_test::outcome;
using kopa_test::reals_of_test;
using kopa_test::values_of_test;
using strings = std::vector<std::string>;

class ValueTables : public kopa_test::WritersTest {
 protected:
  // Write 2 becomes the table: columns by name, type, and per argument a set name or an
  // element ("set:position").
  void table(char type, const std::vector<std::string>& columns, const std::vector<std::string>& args) {
    auto& tables = wnmzcom1::tables;
    tables.wrtabletype.set(1, "n");
    tables.wrtabletype.set(2, std::string(1, type));
    tables.numcvwritetable(2) = static_cast<int32_t>(columns.size());
    for (size_t k = 0; k < columns.size(); ++k) tables.cvwritetable[k] = coefficient(columns[k]);
    for (int32_t a = 1; a <= 7; ++a) tables.wrarg(a, 2) = tables.wrseteltisin(a, 2) = 0;
    for (size_t a = 0; a < args.size(); ++a) {
      const auto colon = args[a].find(':');
      const auto slot = static_cast<int>(a + 1);
      if (colon == std::string::npos) {
        tables.wrarg(slot, 2) = set(args[a]);
      } else {
        tables.wrarg(slot, 2) = -std::stoi(args[a].substr(colon + 1));
        tables.wrseteltisin(slot, 2) = set(args[a].substr(0, colon));
      }
    }
  }
  strings write(outcome* r = nullptr) {
    return text_lines([&](int32_t u) { mzwrtbl(1, 2, u, errmes); }, r);
  }
  static strings heading(int columns, int rows, const std::string& over) {
    return {"  ", "  ", "  ", "   ! Table with " + std::to_string(columns) + " columns of values",
            "   ! Table has " + std::to_string(rows) + " rows which range over" + (over.empty() ? "" : " " + over), "  "};
  }
  static strings with(strings a, const strings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

TEST_F(ValueTables, TheWorkedExample) {
  reals_of_test.reals[coefficient("C1")] = {1.5f, 1.5f, 1.5f, 1.5f};
  reals_of_test.reals[coefficient("C2")] = {1.5f, 1.5f, 1.5f, 1.5f};
  table('S', {"C1", "C2"}, {"COM", "REG"});
  EXPECT_THAT(write(), ElementsAreArray(with(heading(2, 4, "(COM:REG)"),
                                             {"     (COM:REG)  , C1,  C2, ",
                                              "     (agri:north) ,    1.5000000,    1.5000000,",
                                              "     (manu:north) ,    1.5000000,    1.5000000,",
                                              "     (agri:south) ,    1.5000000,    1.5000000,",
                                              "     (manu:south) ,    1.5000000,    1.5000000,"})));
}

TEST_F(ValueTables, NumberFormatsAndLayouts) {
  // The general real format, without row labels.
  reals_of_test.reals[coefficient("F")] = {1.0f, 0.0f, 0.0625f, -0.0625f, 1e10f};
  table('N', {"F"}, {"FIVE"});
  EXPECT_THAT(write(), ElementsAreArray(with(heading(1, 5, "FIVE"),
                                             {"       F, ", "          1.0000000,", "          0.0000000,",
                                              "         6.25000000E-02,", "        -6.25000000E-02,",
                                              "         1.00000000E+10,"})));
  // One argument with short and long element names; an integer column has no field.
  values_of_test.ints[coefficient("I1")] = {-3, 12};
  reals_of_test.reals[coefficient("C1")] = {1, 2, 3, 4};
  table('S', {"I1"}, {"COM"});
  EXPECT_THAT(write(), ElementsAreArray(with(heading(1, 2, "COM"), {"     COM  , I1, ", "     agri ,  -3,",
                                                                     "     manu ,  12,"})));
  table('L', {"I1"}, {"COM"});
  EXPECT_THAT(write(), ElementsAreArray(with(heading(1, 2, "COM"), {"     COM  , I1, ", "     Agriculture ,  -3,",
                                                                     "     Manufactures ,  12,"})));
  // A double-precision run: 1E+120 has a three-digit exponent.
  mzbas1::mzbas1_vars.usedoublec = true;
  coefficient_services.mzctp = [](int32_t, coefficient_views& v, std::string&) {
    static std::vector<double> store;
    store = {1e120, 2.0};
    v.cvdp = std::span<double>(store);
  };
  table('N', {"C1"}, {"COM", "REG:1"});
  const strings lines = write();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[4], "   ! Table has 2 rows which range over (COM:\"north\")");
  EXPECT_EQ(lines[7], "        " + std::string(15, '*') + ",");
  EXPECT_EQ(lines[8], "          2.0000000,");
}

TEST_F(ValueTables, StringColumnsAreCut) {
  // I1 as a string coefficient of 70 characters per element in the pool.
  auto& tables = wnmzcom1::tables;
  const int32_t c = coefficient("I1");
  tables.cstp(c) = 's';
  tables.cschlen(c) = 70;
  tables.cschwkst(c) = 1;
  tables.cspostsim(c) = 'n';
  std::string e;
  kvinc4_pools::allchcsmem("?", 140, e);
  const std::string longer = std::string(60, 'x') + "abcdefghij";
  for (int32_t k = 1; k <= 2; ++k) {
    const std::string v = k == 1 ? std::string("short") : longer;
    psimmod2_pools::put1vchcs(c, {k, 1, 1, 1, 1, 1, 1}, std::span<const char>(v.data(), v.size()), 1,
                              static_cast<int64_t>(v.size()), e);
  }
  table('S', {"I1"}, {"COM"});
  EXPECT_THAT(write(), ElementsAreArray(with(heading(1, 2, "COM"), {"     COM  , I1, ", "     agri ,  short,",
                                                                     "     manu ,  " + longer.substr(0, 64) + ","})));
}

TEST_F(ValueTables, SubsetsAndSingleElements) {
  reals_of_test.reals[coefficient("C1")] = {1, 2, 3, 4};  // (agri,north) (manu,north) (agri,south) (manu,south)
  reals_of_test.reals[coefficient("C2")] = {5, 6, 7, 8};
  // Over the subset SUB of COM: values at the mapped positions, labels of the statement's elements.
  table('S', {"C1", "C2"}, {"SUB", "REG"});
  EXPECT_THAT(write(), ElementsAreArray(with(heading(2, 2, "(SUB:REG)"),
                                             {"     (SUB:REG)  , C1,  C2, ",
                                              "     (manu:north) ,    2.0000000,    6.0000000,",
                                              "     (manu:south) ,    4.0000000,    8.0000000,"})));
  // The second argument fixed at "south".
  table('S', {"C1"}, {"COM", "REG:2"});
  EXPECT_THAT(write(), ElementsAreArray(with(heading(1, 2, "(COM:\"south\")"),
                                             {"     (COM:\"south\")  , C1, ", "     (agri:south) ,    3.0000000,",
                                              "     (manu:south) ,    4.0000000,"})));
  // The first argument fixed: each cell also names its position on the terminal.
  table('S', {"C1"}, {"COM:2", "REG"});
  outcome r;
  const strings lines = write(&r);
  EXPECT_EQ(lines.back(), "     (manu:south) ,    4.0000000,");
  EXPECT_THAT(r.out, HasSubstr("ArgPos(1,TableNo)=2"));
  // An empty set: no value row.
  wnmzcom1::tables.ssz(set("SUB")) = 0;
  table('S', {"C1"}, {"SUB", "REG"});
  EXPECT_THAT(write(), ElementsAreArray(with(heading(1, 0, "(SUB:REG)"), {"     (SUB:REG)  , C1, "})));
}

TEST_F(ValueTables, RefusedStatementsStop) {
  reals_of_test.reals[coefficient("C1")] = {1, 2, 3, 4};
  outcome r;
  table('x', {"C1"}, {"COM", "REG"});
  write(&r);
  EXPECT_THAT(r.text, HasSubstr("E-Unexpected wrTableType: x"));
  // An element that the column's own set does not hold.
  table('S', {"C1"}, {"COM", "COD:1"});
  write(&r);
  EXPECT_THAT(errmes, HasSubstr("E-Element abc not found in REG         "));  // the set name as stored
  // Three arguments: the heading and header row are written first.
  table('S', {"C3"}, {"COM", "REG", "DOM"});
  strings lines = write(&r);
  EXPECT_THAT(r.text, HasSubstr("E-Not implemented"));
  EXPECT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[4], "   ! Table has 12 rows which range over (COM:REG:DOM)");
  // A row longer than the line allows.
  table('S', std::vector<std::string>(300, "C1"), {"COM", "REG"});
  write(&r);
  EXPECT_THAT(r.text, HasSubstr("E-MaxLenLine is too small"));
  EXPECT_EQ(r.exit_code, 4);
}

}  // namespace

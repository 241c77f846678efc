// Set elements written as headers, text arrays and GAMS set definitions; every known set
// written at once under its own header; the comment lines ahead of text arrays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "reads_writes/set_and_table_writes.h"
#include "../support/writers_fixture.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using kopa_test::outcome;
using kopa_test::run_captured;
using strings = std::vector<std::string>;

class SetWrites : public kopa_test::WritersTest {};

TEST_F(SetWrites, OneSetInEachForm) {
  const int32_t reg = set("REG");
  EXPECT_THAT(text_lines([&](int32_t u) { mzwse('g', u, reg, "", "", errmes); }),
              ElementsAre("", "SET REG /", " ", "north", "south", "", "/;"));
  EXPECT_THAT(text_lines([&](int32_t u) { mzwse('t', u, reg, "REGH", "not written", errmes); }),
              ElementsAre(" 2 strings length 12 ;", "north", "south"));
  const auto p = har_written("set.har", [&](int32_t u) { mzwse('h', u, reg, "REGH", "The regions", errmes); });
  std::string lname;
  EXPECT_THAT(strings_of(p, "REGH", &lname), ElementsAre("north", "south"));
  EXPECT_EQ(lname, "The regions");
  EXPECT_TRUE(layout_ok(p));
  // A set without elements: the SET line and the closing line only.
  wnmzcom1::tables.ssz(reg) = 0;
  EXPECT_THAT(text_lines([&](int32_t u) { mzwseg(u, reg, errmes); }), ElementsAre("", "SET REG /", " ", "", "/;"));
}

TEST_F(SetWrites, RefusedRequestsStop) {
  outcome r;
  text_lines([&](int32_t u) { mzwse('x', u, set("REG"), "", "", errmes); }, &r);
  EXPECT_TRUE(r.stopped);
  EXPECT_THAT(r.text, HasSubstr("E-Unexpected FLFORM: x"));
  wnmzcom1::tables.stelst.set(set("REG"), "u");
  for (const char form : {'h', 'g'}) {
    text_lines([&](int32_t u) { mzwse(form, u, set("REG"), "REGH", "", errmes); }, &r);
    EXPECT_THAT(r.text, HasSubstr("E-Unexpected STELST u"));
    EXPECT_EQ(r.exit_code, 4);
  }
  r = run_captured([&] { mzwase('h', 0, false, false, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-Expect FSTPAS or PostsimPass3 to be true here"));
  r = run_captured([&] { mzwase('t', 0, true, false, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-Unexpected FLFORM"));
}

TEST_F(SetWrites, AllSetsTakeFreeHeaderNames) {
  auto& tables = wnmzcom1::tables;
  // COM and REG are read from headers that differ only in case: both clash, and take
  // their numbers plus the number of sets (7). DSUB belongs to the post-simulation part.
  tables.stelhd.set(set("COM"), "ABCD");
  tables.stelhd.set(set("REG"), "abcd");
  tables.stelhd.set(set("DOM"), "DOMH");
  tables.stpostsim.set(set("DSUB"), "y");
  tables.stlb.set(set("COD"), std::string(60, 'L'));
  ASSERT_EQ(tables.numst, 7);
  outcome r;
  const auto p = har_written("all.har", [&](int32_t u) { mzwase('h', u, true, false, errmes); }, &r);
  EXPECT_THAT(r.out, HasSubstr("(Writing all sets with known elements.)"));
  EXPECT_THAT(r.out, HasSubstr(" (Set 'COM')"));
  EXPECT_THAT(headers_of(p), ElementsAre("0008", "0009", "0003", "DOMH", "0005", "0007"));
  std::string lname;
  EXPECT_THAT(strings_of(p, "0008", &lname), ElementsAre("agri", "manu"));
  EXPECT_EQ(lname, "Set COM          Commodities");
  EXPECT_THAT(strings_of(p, "DOMH"), ElementsAre("d1", "d2", "d3"));
  strings_of(p, "0005", &lname);
  EXPECT_EQ(lname, "Set COD          " + std::string(53, 'L'));  // the label keeps 53 characters
  EXPECT_TRUE(layout_ok(p));
  // Post-simulation pass 3 writes only the post-simulation sets.
  const auto q = har_written("post.har", [&](int32_t u) { mzwase('h', u, false, true, errmes); });
  EXPECT_THAT(headers_of(q), ElementsAre("0006"));
  // No set with known elements: the notice only.
  for (int32_t s = 1; s <= tables.numst; ++s) tables.stelst.set(s, "u");
  const auto e = har_written("none.har", [&](int32_t u) { mzwase('h', u, true, false, errmes); }, &r);
  EXPECT_TRUE(headers_of(e).empty());
  EXPECT_THAT(r.out, HasSubstr("(Writing all sets with known elements.)"));
  EXPECT_THAT(r.out, testing::Not(HasSubstr("(Set '")));
}

TEST_F(SetWrites, HeaderNumbersBeyondFourDigitsStop) {
  // 4000 sets, COM (set 1) the only one with known elements: its number 0001 is read by
  // set 2, the next candidate 4001 by set 3, 8001 by set 4, and 12001 has five digits.
  auto& tables = wnmzcom1::tables;
  std::string e;
  wnmzcom1::allst("d", 4000, e);
  tables.numst = 4000;
  for (int32_t s = 2; s <= 7; ++s) tables.stelst.set(s, "u");
  tables.stelhd.set(2, "0001");
  tables.stelhd.set(3, "4001");
  tables.stelhd.set(4, "8001");
  outcome r;
  har_written("limit.har", [&](int32_t u) { mzwase('h', u, true, false, errmes); }, &r);
  ASSERT_TRUE(r.stopped) << r.out;
  EXPECT_THAT(r.text, HasSubstr("E-Header number 12001 for set COM has more than 4 digits"));
  EXPECT_EQ(r.exit_code, 1);
}

// The comment lines ahead of text arrays.
class CommentLines : public kopa_test::WritersTest {
 protected:
  std::array<int32_t, 15> num15(std::initializer_list<int32_t> v) {
    std::array<int32_t, 15> a{};
    a.fill(1);
    std::copy(v.begin(), v.end(), a.begin());
    return a;
  }
};

TEST_F(CommentLines, TitleUnderlineSizeAndLabel) {
  const std::array<int32_t, 15> none{};
  // A scalar: the type word in the title, the underline as long as the title.
  EXPECT_THAT(text_lines([&](int32_t u) { mzhwct2(u, "ABCD", 'r', 0, num15({}), ",", " ", none, none, errmes); }),
              ElementsAre("", " !", " ! Values of ABCD  (a single real)", " !" + std::string(15, '-'), " !"));
  // Two arguments, one of them a fixed element; the size fits in the title.
  std::array<int32_t, 15> stn{}, eln{};
  stn[0] = set("COM");
  stn[1] = set("REG");
  eln[1] = 2;
  EXPECT_THAT(text_lines([&](int32_t u) { mzhwct2(u, "C1", 'i', 2, num15({2, 1}), ",", " ", stn, eln, errmes); }),
              ElementsAre("", " !", " ! Values of C1(COM,\"south\") - an integer array of size 2x1",
                          " !" + std::string(26, '-'), " !"));
  // Seven arguments: the size on a line of its own, in both wordings.
  std::array<int32_t, 7> stn7{}, eln7{}, num7{};
  for (size_t k = 0; k < 7; ++k) {
    stn7[k] = stn[k] = set(k % 2 == 0 ? "DOM" : "FIVE");
    num7[k] = k % 2 == 0 ? 3 : 5;
  }
  const auto num = num15({3, 5, 3, 5, 3, 5, 3});
  const std::string title = " ! Values of LONGCOEFNAME(DOM,FIVE,DOM,FIVE,DOM,FIVE,DOM)";
  EXPECT_THAT(text_lines([&](int32_t u) { mzhwct2(u, "LONGCOEFNAME", 's', 7, num, ",", " ", stn, none, errmes); }),
              ElementsAre("", " !", title, " !" + std::string(title.size() - 2, '-'), " !",
                          " ! This string array is of size 3x5x3x5x3x5x3", " !"));
  EXPECT_THAT(text_lines([&](int32_t u) { mzhwct(u, "LONGCOEFNAME", 7, num7, ",", " ", stn7, eln7, errmes); }),
              ElementsAre("", " !", title, " !" + std::string(title.size() - 2, '-'), " !",
                          " ! This array is of size 3x5x3x5x3x5x3", " !"));
  // Labels: up to 74 characters in brackets, longer ones as they are; leading blanks go.
  const std::string l74(74, 'a'), l75(75, 'b');
  auto lines = text_lines([&](int32_t u) { mzhwct2(u, "X", 'r', 0, num15({}), ",", "  " + l74, none, none, errmes); });
  EXPECT_THAT(lines, ElementsAre("", " !", " ! Values of X  (a single real)", " !" + std::string(12, '-'), " !",
                                 " ! [" + l74 + "]", " !"));
  lines = text_lines([&](int32_t u) { mzhwct(u, "X", 0, {}, ",", l75, {}, {}, errmes); });
  EXPECT_THAT(lines, ElementsAre("", " !", " ! Values of X  (a single number)", " !" + std::string(12, '-'), " !",
                                 " ! " + l75, " !"));
}

TEST_F(CommentLines, LimitsStopBeforeWriting) {
  outcome r;
  auto lines = text_lines([&](int32_t u) { mzhwct(u, "X", 8, {}, ",", " ", {}, {}, errmes); }, &r);
  EXPECT_THAT(r.text, HasSubstr("E-Cannot handle NIND>7. Use MZHWCT2 instead?"));
  EXPECT_TRUE(lines.empty());
  lines = text_lines([&](int32_t u) { mzhwct2(u, "X", 'x', 0, num15({}), ",", " ", {}, {}, errmes); }, &r);
  EXPECT_THAT(r.text, HasSubstr("E-Unexpected type: x"));
  EXPECT_THAT(r.out, HasSubstr("MZHWCT"));
  EXPECT_TRUE(lines.empty());
}

}  // namespace

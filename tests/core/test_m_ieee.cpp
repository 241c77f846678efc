/*
 * Raises floating-point exceptions with real arithmetic and checks how m_ieee reads, describes and
 * clears them. The raised flags live in the thread's floating-point environment, while testflag
 * copies three of them into m_ieee::flags in the order overflow, division by zero, invalid. qdaprb
 * turns them into a yes or no and a text field, and its first argument says whether they are
 * cleared afterwards. Both places keep state between calls, so the fixture resets them before a
 * test.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <limits>
#include <string>

#include "core/m_ieee.h"

namespace {

// Real arithmetic through volatile operands, so the compiler cannot fold it away.
volatile double v_zero = 0.0;
volatile double v_one = 1.0;
volatile double v_huge = std::numeric_limits<double>::max();
volatile double v_tiny = std::numeric_limits<double>::min();
volatile double v_sink = 0.0;

void divide_by_zero() { v_sink = v_one / v_zero; }
void overflow() { v_sink = v_huge * v_huge; }
void invalid() { v_sink = v_zero / v_zero; }
// The square of the smallest normal double is far below the smallest subnormal, so the result is
// zero and underflow is raised together with inexact.
void underflow() { v_sink = v_tiny * v_tiny; }
void inexact() { v_sink = v_one / 3.0; }

class IeeeFlags : public testing::Test {
 protected:
  void SetUp() override {
    std::feclearexcept(FE_ALL_EXCEPT);
    m_ieee::reset_for_tests();
  }
  void TearDown() override { std::feclearexcept(FE_ALL_EXCEPT); }
  std::string errmes;
};

TEST_F(IeeeFlags, TestflagReadsEachFlagAndResetClearsThem) {
  overflow();
  m_ieee::testflag();
  EXPECT_EQ(m_ieee::flags, (std::array<bool, 3>{true, false, false}));
  // Hardware flags are sticky: the overflow raised above is still up, so the next reading shows
  // all three.
  divide_by_zero();
  invalid();
  m_ieee::testflag();
  EXPECT_EQ(m_ieee::flags, (std::array<bool, 3>{true, true, true}));

  m_ieee::reset_ieee();
  EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID), 0);
  EXPECT_EQ(m_ieee::flags, (std::array<bool, 3>{true, true, true}));  // kept
  m_ieee::testflag();
  EXPECT_EQ(m_ieee::flags, (std::array<bool, 3>{false, false, false}));
}

TEST_F(IeeeFlags, DescriptionNamesTheFlagsInFixedOrder) {
  struct Case {
    void (*raise1)();
    void (*raise2)();
    std::string expected;
  };
  const Case cases[] = {
      {overflow, nullptr, "arithmetic overflow"},
      {divide_by_zero, nullptr, "division by zero"},
      {invalid, nullptr, "invalid operation"},
      {invalid, divide_by_zero, "division by zero, invalid operation"},
      {invalid, overflow, "arithmetic overflow, invalid operation"},
  };
  for (const auto& c : cases) {
    std::feclearexcept(FE_ALL_EXCEPT);
    c.raise1();
    if (c.raise2) c.raise2();
    bool isprob = false;
    // Filled with x so that leftover characters would show: "arithmetic overflow" is 19
    // characters, and the other 59 must become blanks.
    std::string prbdsc(78, 'x');
    qdaprb(true, isprob, prbdsc, errmes);
    EXPECT_TRUE(isprob) << c.expected;
    ASSERT_EQ(prbdsc.size(), 78u);
    EXPECT_EQ(prbdsc, c.expected + std::string(78 - c.expected.size(), ' '));
  }
}

TEST_F(IeeeFlags, AllThreeAndCutToFieldLength) {
  overflow();
  divide_by_zero();
  invalid();
  bool isprob = false;
  std::string wide(128, ' ');
  qdaprb(false, isprob, wide, errmes);
  const std::string all = "arithmetic overflow, division by zero, invalid operation";
  EXPECT_TRUE(isprob);
  EXPECT_EQ(wide, all + std::string(128 - all.size(), ' '));

  // The call before passed false, so the flags are still up. 25 characters cut the text in the
  // middle of a word: "arithmetic overflow, divi".
  std::string narrow(25, ' ');
  qdaprb(true, isprob, narrow, errmes);
  EXPECT_EQ(narrow, all.substr(0, 25));

  // An empty string has no field length to fill, so it takes the bare text. Overflow is raised
  // again because the previous call cleared it.
  std::string unsized;
  overflow();
  qdaprb(true, isprob, unsized, errmes);
  EXPECT_EQ(unsized, "arithmetic overflow");
}

TEST_F(IeeeFlags, ResetFalseKeepsReportingResetTrueClears) {
  divide_by_zero();
  bool isprob = false;
  std::string d1(40, ' '), d2(40, ' ');
  qdaprb(false, isprob, d1, errmes);
  EXPECT_TRUE(isprob);
  qdaprb(false, isprob, d2, errmes);
  EXPECT_TRUE(isprob);
  EXPECT_EQ(d1, d2);

  qdaprb(true, isprob, d2, errmes);
  EXPECT_TRUE(isprob);
  std::string d3 = "left alone";
  qdaprb(true, isprob, d3, errmes);
  EXPECT_FALSE(isprob);
  EXPECT_EQ(d3, "left alone");
}

TEST_F(IeeeFlags, UnderflowAndInexactAreNoProblem) {
  underflow();
  inexact();
  ASSERT_NE(std::fetestexcept(FE_UNDERFLOW | FE_INEXACT), 0);
  // Starts as true so that the check below proves qdaprb writes false itself.
  bool isprob = true;
  std::string prbdsc = "previous text";
  qdaprb(true, isprob, prbdsc, errmes);
  EXPECT_FALSE(isprob);
  EXPECT_EQ(prbdsc, "previous text");
  EXPECT_NE(std::fetestexcept(FE_UNDERFLOW), 0);  // not ours to clear
}

}  // namespace

// The argument look-ups of READ, WRITE and DISPLAY rows: sets ranged over, single elements
// translated into positions of the coefficient's own argument sets, loop indices, and the
// argument sets and sizes of a coefficient.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "../support/rw_statement_fixture.h"
#include "coefficients/argument_lookups.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using kopa_test::run_captured;
using a15 = std::array<int32_t, 15>;

// R (r1, r2), T (t1 .. t6, USA), S (t2, x9, usa); C(R,T) read, written and displayed; Z
// without arguments.
class ArgumentLookups : public kopa_test::RwStatementTest {
 protected:
  void SetUp() override {
    RwStatementTest::SetUp();
    auxwriter::model_builder b;
    b.file("IN", "old");
    b.file("OUT", "new");
    r = b.fixed_set("R", "", {{"r1", ""}, {"r2", ""}});
    tset = b.fixed_set("T", "", {{"t1", ""}, {"t2", ""}, {"t3", ""}, {"t4", ""}, {"t5", ""}, {"t6", ""}, {"USA", ""}});
    s = b.fixed_set("S", "", {{"t2", ""}, {"x9", ""}, {"usa", ""}});
    c = b.coefficient("C", "", {"R", "T"});
    z = b.coefficient("Z", "", {});
    b.read("C", "IN", "CCCC");
    b.write("C", "OUT", "CCCC");
    b.display("C");
    b.read("Z", "IN", "ZZZZ");
    build_model(b);
  }
  kopa_test::outcome lookup(const std::string& actp, int32_t row) {
    set.fill(-9);
    elt.fill(-9);
    return run_captured([&] { kvinc5_routines::getrwdseteltargno(actp, "cs", row, set, elt, errmes); });
  }
  int32_t r = 0, tset = 0, s = 0, c = 0, z = 0;
  a15 set{}, elt{};
};

TEST_F(ArgumentLookups, SingleElementsBecomePositionsInTheOwnArgumentSet) {
  auto& tables = wnmzcom1::tables;
  tables.rdarg(2, 1) = -3;  // element 3 of S: "usa", position 7 of T
  tables.rdseteltisin(2, 1) = s;
  auto o = lookup("rd", 1);
  ASSERT_FALSE(o.stopped) << o.text;
  EXPECT_THAT(set, ElementsAre(r, tset, 0, 0, 0, 0, 0, -9, -9, -9, -9, -9, -9, -9, -9));
  EXPECT_THAT(elt, ElementsAre(0, 7, 0, 0, 0, 0, 0, -9, -9, -9, -9, -9, -9, -9, -9));

  // A whole subset keeps the subset; an element of the own set is only confirmed.
  tables.dsarg(1, 1) = -2;
  tables.dsseteltisin(1, 1) = r;
  tables.dsarg(2, 1) = s;
  o = lookup("ds", 1);
  ASSERT_FALSE(o.stopped) << o.text;
  EXPECT_EQ(set[0], r);
  EXPECT_EQ(elt[0], 2);
  EXPECT_EQ(set[1], s);
  EXPECT_EQ(elt[1], 0);

  // The index of an enclosing loop over S, now at its first element "t2".
  tables.wrarg(2, 1) = 1;
  tables.wrseteltisin(2, 1) = s;
  tables.loopigarray[0].loopvalue = 1;
  o = lookup("wr", 1);
  ASSERT_FALSE(o.stopped) << o.text;
  EXPECT_EQ(set[1], tset);
  EXPECT_EQ(elt[1], 2);

  // No arguments.
  o = lookup("rd", 2);
  ASSERT_FALSE(o.stopped) << o.text;
  EXPECT_THAT(std::vector<int32_t>(set.begin(), set.begin() + 7), testing::Each(0));
  a15 full{}, sizes{};
  int32_t nind = -1;
  kvinc5_routines::getfullargsetno("cs", z, nind, full, errmes);
  kvinc5_routines::getsizesarray("cs", z, sizes, errmes);
  EXPECT_EQ(nind, 0);
  EXPECT_THAT(full, testing::Each(0));
  EXPECT_THAT(sizes, testing::Each(1));
  kvinc5_routines::getfullargsetno("cs", c, nind, full, errmes);
  kvinc5_routines::getsizesarray("cs", c, sizes, errmes);
  EXPECT_EQ(nind, 2);
  EXPECT_THAT(full, ElementsAre(r, tset, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_THAT(sizes, ElementsAre(2, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1));
}

TEST_F(ArgumentLookups, CodesThatCannotBeDecodedStop) {
  auto& tables = wnmzcom1::tables;
  const struct {
    const char* what;
    std::string actp;
    std::function<void()> damage;
    std::string text, line;
  } cases[] = {
      {"element missing from the own set", "rd", [&] { tables.rdarg(2, 1) = -2, tables.rdseteltisin(2, 1) = s; },
       "E-Element " + fixed_field::fit("x9", 12) + " not found in T", ""},
      {"read code 0", "rd", [&] { tables.rdarg(1, 1) = 0; }, "E-Expect ArgEltNo positive here rd", ""},
      {"write code 0", "wr", [&] { tables.wrarg(1, 1) = 0; }, "E-Expect ArgEltNo positive here wr", "ArgEltNo(1)=0"},
      {"loop with a negative set", "wr", [&] { tables.wrarg(1, 1) = 1, tables.wrseteltisin(1, 1) = -1; },
       "E-Expect wrSetEltIsIn to be non-negative", ""},
      {"kind", "tr", [] {}, "E-Unexpected ACTP: tr", ""},
      {"more than 7 arguments", "rd", [&] { tables.csnind(c) = 8; }, "E-More than 7 arguments: 8", ""},
      {"element beyond its set", "rd", [&] { tables.rdarg(2, 1) = -4, tables.rdseteltisin(2, 1) = s; },
       "E-Element 4 outside set " + std::to_string(s) + " of 3 elements", ""},
      {"loop index beyond its set", "wr",
       [&] { tables.wrarg(1, 1) = 1, tables.wrseteltisin(1, 1) = r, tables.loopigarray[0].loopvalue = 3; },
       "E-Element 3 outside set " + std::to_string(r) + " of 2 elements", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    k.damage();
    const auto o = lookup(k.actp, 1);
    EXPECT_TRUE(o.stopped);
    EXPECT_EQ(o.exit_code, 4);
    EXPECT_THAT(o.text, HasSubstr(k.text));
    if (!k.line.empty()) {
      EXPECT_THAT(o.out, HasSubstr(k.line));
    }
    // Back to the tables as built.
    tables.rdarg(1, 1) = tables.wrarg(1, 1) = r;
    tables.rdarg(2, 1) = tset;
    tables.rdseteltisin(2, 1) = tables.wrseteltisin(1, 1) = 0;
    tables.csnind(c) = 2;
  }
  a15 full{};
  int32_t nind = 0;
  const auto o = run_captured([&] { kvinc5_routines::getfullargsetno("vc", 0, nind, full, errmes); });
  EXPECT_THAT(o.text, HasSubstr("E-CSVCNO out of range (vc)"));
}

}  // namespace

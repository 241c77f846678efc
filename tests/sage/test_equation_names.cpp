// The names of sage's individual equations, as the residual check of the linear system
// reports them: numbered equation after equation, column-major over the arguments, with
// the run's elements; a number outside them stops.
#include <gmock/gmock.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "../support/stops.h"
#include "model_tables/wnmzcom1.h"
#include "sage/equation_names.h"
#include "sage_tables_fixture.h"

namespace {

// Gives the loaded sage tables a small set of elements of its own, so that the expected row
// numbers and names can be worked out by hand.
class SageEquationNames : public SageTablesTest {
 protected:
  void SetUp() override {
    SageTablesTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // code below would go on to fill tables that were not loaded.
    if (HasFatalFailure()) return;
    // COM 3, FAC 2, FIN 2, LAB 1, SEC 2 elements, stored one set after another.
    const std::array<int32_t, 5> sizes{3, 2, 2, 1, 2};
    const std::vector<std::string> elements{"com1", "com2", "com3", "fac1", "fac2",
                                            "fin1", "fin2", "fac1", "sec1", "sec2"};
    auto& tables = wnmzcom1::tables;
    if (tables.stel.size() < static_cast<int64_t>(elements.size())) {
      ASSERT_TRUE(tables.stel.try_allocate(static_cast<int64_t>(elements.size())));
    }
    // Start positions are 1-based running sums of the sizes: 1, 4, 6, 8 and 9 for sizes 3, 2, 2, 1
    // and 2. The sizes must add up to the 10 names in `elements`.
    int32_t address = 1;
    for (int32_t s = 1; s <= 5; ++s) {
      tables.ssz(s) = sizes[static_cast<size_t>(s - 1)];
      tables.stadd(s) = address;
      tables.stelst.set(s, "k");
      address += tables.ssz(s);
    }
    for (int32_t e = 1; e <= static_cast<int32_t>(elements.size()); ++e)
      tables.stel.set(e, elements[static_cast<size_t>(e - 1)]);
  }
  // The buffer starts full of 'x', so the name must be padded with blanks from `lchar` to its end;
  // a leftover 'x' there fails the check.
  static std::string name_of(int32_t eqnum) {
    std::string name(128, 'x'), e(70, ' ');
    int32_t lchar = -1;
    sage_equations::qdeqn1(eqnum, name, lchar, e);
    EXPECT_EQ(name.size(), 128u);
    EXPECT_EQ(name.find_first_not_of(' ', static_cast<size_t>(lchar)), std::string::npos);
    return name.substr(0, static_cast<size_t>(lchar));
  }
};

TEST_F(SageEquationNames, EachRowIsNamedByItsEquationAndElements) {
  // The blocks start at rows 1, 7, 16, 19, 22, 28, 30, 31, 34 and 36. Row 8 is the second of the
  // nine E_z rows, and since the first argument varies fastest it is ("com2","com1").
  const std::vector<std::pair<int32_t, std::string>> rows{
      {1, R"(E_x("fac1","com1"))"},  {2, R"(E_x("fac2","com1"))"},  {6, R"(E_x("fac2","com3"))"},
      {7, R"(E_z("com1","com1"))"},  {8, R"(E_z("com2","com1"))"},  {15, R"(E_z("com3","com3"))"},
      {16, R"(E_p("com1"))"},        {21, R"(E_pp("com3"))"},       {22, R"(E_d("com1","fin1"))"},
      {27, R"(E_d("com3","fin2"))"}, {28, R"(E_e("fin1"))"},        {30, "E_etot"},
      {31, R"(E_y("com1"))"},        {35, R"(E_w("fac2"))"},        {36, "E_cpi"},
  };
  for (const auto& [row, expected] : rows) EXPECT_EQ(name_of(row), expected) << "row " << row;
}

TEST_F(SageEquationNames, ANumberOutsideTheEquationsStops) {
  // With these sizes the rows run from 1 to 36, so 0 and 37 are the nearest numbers outside.
  for (const int32_t row : {0, 37, -5}) {
    const auto r = kopa_test::run_captured([&] { name_of(row); });
    EXPECT_TRUE(r.stopped) << row;
    EXPECT_EQ(r.exit_code, 4) << row;
    EXPECT_THAT(r.text, ::testing::HasSubstr("E-Unexpected EQNUM")) << row;
  }
}

}  // namespace

// The views of a coefficient's storage: the view rank by kind and number of arguments,
// and the views the model's mzctp gives of string-valued coefficients and its stop for an
// unallocated one (real coefficients: tests/kopa/test_coefficient_store.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "../model_tables/small_model.h"
#include "../support/run_state.h"
#include "../support/stops.h"
#include "coefficients/coefficient_views.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "model_routines/coefficient_pointers.h"
#include "model_tables/string_pools.h"
#include "model_tables/wnmzcom1.h"

namespace {

// Sets of sizes 2, 3, 4 and 0. Coefficients: 1 scalar, 2 over one set, 3 over three,
// 4 over nine, 5 a string over three sets, 6 an integer over two, 7 over the empty set.
// Variable 1 over two sets.
class CoefficientViews : public kopa_test::run_state {
 protected:
  void SetUp() override {
    run_state::SetUp();
    small_model::sets({2, 3, 4, 0});
    small_model::coefficients({{.type = 'r', .args = {}},
                               {.type = 'r', .args = {1}},
                               {.type = 'r', .args = {1, 2, 3}},
                               {.type = 'r', .args = {1, 1, 1, 1, 1, 1, 1, 1, 1}},
                               {.type = 's', .args = {1, 2, 3}, .chlen = 4},
                               {.type = 'i', .args = {2, 3}},
                               {.type = 'r', .args = {2, 4}}});
    small_model::variables({{.stat = 'c', .args = {1, 2}}});
  }
  static int32_t rank(std::string_view kind, int32_t n) {
    std::string errmes;
    int32_t r = -1;
    mzptrdim(kind, n, r, errmes);
    return r;
  }
  static coefficient_views views(int32_t c) {
    std::string errmes;
    coefficient_views v;
    mzctp(c, v, errmes);
    return v;
  }
};

TEST_F(CoefficientViews, ViewRank) {
  struct row {
    const char* kind;
    int32_t number, maxdim, rank;
  };
  for (const row& w : {row{"cs", 1, 0, 1}, row{"cs", 2, 0, 1}, row{"cs", 3, 0, 3}, row{"uc", 3, 0, 3},
                       row{"cs", 4, 0, 9}, row{"cs", 4, 7, 7}, row{"uc", 4, 7, 7}, row{"cs", 5, 0, 1},
                       row{"cs", 6, 7, 2}, row{"vc", 1, 0, 2}, row{"cs      ", 3, 0, 3}}) {
    wnmzcom1::tables.maxdimptrtgprog = w.maxdim;
    EXPECT_EQ(rank(w.kind, w.number), w.rank) << w.kind << w.number;
  }
  mzbas1::mzbas1_vars.isvantre = true;
  EXPECT_EQ(rank("cs", 3), 1);
  EXPECT_EQ(rank("vc", 1), 1);
}

TEST_F(CoefficientViews, ViewRankStops) {
  struct row {
    const char* kind;
    int32_t number;
    const char* text;
  };
  for (const row& w : {row{"cs", 0, "E-CSVCNO out of range (cs)"}, row{"uc", 8, "E-CSVCNO out of range (cs)"},
                       row{"vc", 2, "E-CSVCNO out of range (vc)"}, row{"xy", 1, "E-Unexpected CSVCTP: xy"}}) {
    std::string errmes;
    int32_t r = 0;
    auto o = kopa_test::expect_captured_stop([&] { mzptrdim(w.kind, w.number, r, errmes); });
    EXPECT_EQ(fixed_field::rtrim(errmes), w.text);
    EXPECT_EQ(o.exit_code, 4);
  }
}

TEST_F(CoefficientViews, StringCoefficientViewIntoItsPool) {
  auto& tables = wnmzcom1::tables;
  std::string errmes;
  tables.cschwkst(5) = 11;
  kvinc4_pools::allchcsmem("p", 1, errmes);
  kvinc4_pools::allchcsmem("d", 10 + 96, errmes);  // marks coefficient 5 allocated
  const coefficient_views v = views(5);
  EXPECT_EQ(v.cscp.size(), 96u);
  v.cscp[0] = 'q';
  std::array<char, 4> out{};
  int64_t end = 0;
  psimmod2_pools::get1vchcs(5, {1, 1, 1}, out, 1, end, errmes);
  EXPECT_EQ(out[0], 'q');
  EXPECT_TRUE(v.cvrp.empty() && v.cvdp.empty() && v.cvip.empty());
}

TEST_F(CoefficientViews, UnallocatedCoefficientStops) {
  for (int32_t c : {0, 3, 8}) {
    auto o = kopa_test::expect_captured_stop([&] { views(c); });
    EXPECT_THAT(o.out, testing::HasSubstr("(E-Coeff not allocated")) << c;
    EXPECT_EQ(o.exit_code, 4);
  }
}

}  // namespace

namespace {

// A reset view points at one element of its type that belongs to no coefficient; the same
// element for every reset of that type.
TEST(ViewResets, EveryTypeResetsToItsOneElementTarget) {
  std::string errmes(70, ' ');
  std::vector<float> reals(4);
  std::vector<double> doubles(4);
  std::vector<int32_t> ints(4);
  std::string chars(4, 'x');
  std::span<float> r(reals);
  std::span<double> d(doubles);
  std::span<int32_t> i(ints);
  std::span<char> c(chars);
  mzbas1::mzinitspv3(r, errmes);
  mzbas1::mzinitdpv3(d, errmes);
  mzbas1::mzinitipv3(i, errmes);
  mzbas1::mzinitcp(c, errmes);
  EXPECT_EQ(r.size(), 1u);
  EXPECT_EQ(d.size(), 1u);
  EXPECT_EQ(i.size(), 1u);
  EXPECT_EQ(c.size(), 1u);
  EXPECT_NE(r.data(), reals.data());
  EXPECT_NE(c.data(), chars.data());
  std::span<float> again(reals);
  mzbas1::mzinitspv3(again, errmes);
  EXPECT_EQ(again.data(), r.data());
  EXPECT_EQ(errmes, std::string(70, ' '));  // the status is not touched
}

}  // namespace

// The model's coefficient store and the hooks through which the runtime reaches it:
// allocation with the extents of the argument sets (fixed for SRC and FAC), the
// "initialise coefficients" fill, the sizes and strides recorded in the model tables, the
// views, the release, the copy of values, and the stops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>

#include "command_file/mzbas1.h"
#include "command_file/sim_settings.h"
#include "formula_fixture.h"
#include "coefficients/coefficient_access.h"
#include "coefficients/coefficient_services.h"
#include "model_routines/fresh_memory.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class CoefficientStore : public kopa_test::FormulaTest {
 public:
  static std::vector<int64_t> extents(int32_t csno) {
    const auto& a = kopa_c1::array(csno);
    return {a.extents.begin(), a.extents.begin() + a.rank};
  }
  coefficient_views views(int32_t csno) {
    coefficient_views v;
    mzctp(csno, v, errmes);
    return v;
  }
};

TEST_F(CoefficientStore, AllocationTakesTheArgumentSets) {
  auto& tables = wnmzcom1::tables;
  auto n = kopa_test::small_sizes;
  n[9] = 5;  // SRC and FAC keep the compiler's sizes in the store
  n[11] = 7;
  sizes(n);
  for (int32_t c : {1, 34, 13, 9}) coefficient_services.mzal1c(c, errmes);
  EXPECT_THAT(extents(1), ElementsAre(1));
  EXPECT_THAT(extents(34), ElementsAre(2));
  EXPECT_THAT(extents(13), ElementsAre(3, 2, 2, 3, 2));
  EXPECT_THAT(extents(9), ElementsAre(2, 4, 2));
  EXPECT_EQ(views(1).cvrp.size(), 1u);
  EXPECT_EQ(views(34).cvrp.size(), 2u);
  EXPECT_EQ(views(13).cvrp.size(), 72u);
  EXPECT_TRUE(views(13).cvdp.empty() && views(13).cvip.empty() && views(13).cscp.empty());
  // The tables: allocated, size, extents and strides of the current set sizes.
  EXPECT_TRUE(tables.csisallocated(1));
  for (int32_t i = 1; i <= 7; ++i) {
    EXPECT_EQ(tables.csdim(i, 1), 1);
    EXPECT_EQ(tables.csmult(i, 1), 1);
  }
  EXPECT_EQ(tables.cssize(34), 2);
  const std::vector<int64_t> mult{1, 3, 15, 30, 90, 90, 90};
  for (int32_t i = 1; i <= 7; ++i) EXPECT_EQ(tables.csmult(i, 13), mult[static_cast<size_t>(i - 1)]) << i;
  EXPECT_EQ(tables.csdim(2, 13), 5);
  EXPECT_EQ(tables.csdim(6, 13), 1);
}

TEST_F(CoefficientStore, InitialiseCoefficientsFillsEachAllocation) {
  mzincf = {true, 2.5f};
  with(17, 0);
  at(17, {1, 1}) = 9;
  coefficient_services.mzal1c(17, errmes);  // allocated: nothing changes
  EXPECT_EQ(at(17, {1, 1}), 9);
  mzda1c(17, errmes);
  EXPECT_FALSE(wnmzcom1::tables.csisallocated(17));
  EXPECT_FALSE(kopa_c1::array(17).allocated);
  coefficient_services.mzal1c(17, errmes);
  EXPECT_THAT(kopa_c1::array(17).values, testing::Each(2.5f));
  // Refilling an allocated coefficient.
  at(17, {1, 1}) = 9;
  mzal1cv2(false, true, 17, errmes);
  EXPECT_EQ(at(17, {1, 1}), 2.5f);
}

// An allocation large enough for its fill to be shared out among threads holds the
// initial value everywhere, with one thread as with several.
TEST_F(CoefficientStore, LargeAllocationIsFilledWholeWithAnyThreadCount) {
  mzincf = {true, 2.5f};
  auto n = kopa_test::small_sizes;
  n[0] = 200;  // c00013 over sets 1, 10 (2 elements), 2, 6 and 5: 8,000,000 elements
  n[1] = 20;
  n[5] = 20;
  n[4] = 50;
  sizes(n);
  const int before = omp_get_max_threads();
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    omp_set_num_threads(threads);
    coefficient_services.mzal1c(13, errmes);
    const auto& v = kopa_c1::array(13).values;
    EXPECT_EQ(v.size(), 8000000u);
    EXPECT_EQ(std::count(v.begin(), v.end(), 2.5f), 8000000);
    mzda1c(13, errmes);
  }
  omp_set_num_threads(before);
}

TEST_F(CoefficientStore, EveryArrayHoldsItsFillWhileTheRestIsMadeReadyAhead) {
  // All forty coefficients allocated one after another, most of them larger than a page,
  // while the arrays still to come are faulted in ahead; then written over, released and
  // allocated again in the room they gave back: with the same sizes (each array in its own
  // room again), with other sizes (arrays in room that held others), and without the
  // "initialise coefficients" value (a fill of zeros). Each array holds only its fill.
  auto n = kopa_test::small_sizes;
  n[0] = 40;
  n[1] = 8;
  n[4] = 12;
  n[5] = 12;
  auto other = n;
  other[0] = 30;
  other[5] = 16;
  struct round {
    const char* name;
    std::array<int32_t, 15> sizes;
    mzincf_t fill;
  };
  const std::vector<round> rounds{{"first", n, {true, 2.5f}},
                                  {"the same sizes", n, {true, 3.5f}},
                                  {"other sizes", other, {true, 4.5f}},
                                  {"no initial value", n, {false, 4.5f}}};
  std::vector<const float*> first(kopa_c1::numcs + 1, nullptr);
  for (const round& r : rounds) {
    SCOPED_TRACE(r.name);
    sizes(r.sizes);
    mzincf = r.fill;
    for (int32_t c = 1; c <= kopa_c1::numcs; ++c) coefficient_services.mzal1c(c, errmes);
    fresh_memory::stop_ahead();
    const float value = r.fill.incflg ? r.fill.incfrl : 0.0f;
    for (int32_t c = 1; c <= kopa_c1::numcs; ++c) {
      SCOPED_TRACE(c);
      auto& v = kopa_c1::array(c).values;
      EXPECT_EQ(std::count(v.begin(), v.end(), value), static_cast<std::ptrdiff_t>(v.size()));
      if (r.name == rounds[0].name) {
        first[static_cast<size_t>(c)] = v.data();
      } else if (r.name == rounds[1].name && v.size() * sizeof(float) >= 4096) {
        EXPECT_EQ(v.data(), first[static_cast<size_t>(c)]);
      }
      std::fill(v.begin(), v.end(), 99.0f);
    }
    EXPECT_GT(kopa_c1::array(13).values.size(), 30u * 2 * 8 * 12 * 12 - 1);
    for (int32_t c = 1; c <= kopa_c1::numcs; ++c) mzda1c(c, errmes);
  }
}

TEST_F(CoefficientStore, EmptySetGivesAnEmptyArray) {
  auto n = kopa_test::small_sizes;
  n[1] = 0;  // MAR
  sizes(n);
  mzincf = {true, 1.0f};
  coefficient_services.mzal1c(34, errmes);
  EXPECT_TRUE(kopa_c1::array(34).allocated);
  EXPECT_TRUE(views(34).cvrp.empty());
  mzda1c(34, errmes);
  EXPECT_FALSE(kopa_c1::array(34).allocated);
}

TEST_F(CoefficientStore, ReleaseFollowsTheTableFlag) {
  with(5, 1);
  wnmzcom1::tables.csisallocated(5) = false;
  mzda1c(5, errmes);
  EXPECT_TRUE(kopa_c1::array(5).allocated);
}

TEST_F(CoefficientStore, CurrentValuesCopied) {
  coded(18);
  std::vector<float> out(5, -1);
  coefficient_services.mzcuvtv("mz", "cs", 18, false, out, 1, {}, 1, errmes);
  EXPECT_THAT(out, ElementsAre(11, 12, 21, 22, -1));
}

TEST_F(CoefficientStore, Stops) {
  struct row {
    const char* what;
    std::function<void(CoefficientStore&)> call;
    const char* status;
    int exit_code;
  };
  const std::vector<row> rows{
      {"allocated twice", [](auto& t) { t.with(13, 0), kopa_c5::ssal1c(true, false, 13, 15, wnmzcom1::tables.ssz.data(), t.status()); },
       "", 1},
      {"number beyond the table", [](auto& t) { kopa_c5::ssal1c(true, false, 41, 15, wnmzcom1::tables.ssz.data(), t.status()); },
       "E - csno out of range", 4},
      {"view of an unknown number", [](auto& t) { coefficient_views v; kopa_c3::ssctp(41, v, t.status()); },
       "E-Unexpected CSNO", 1},
      {"view of an unallocated coefficient", [](auto& t) { t.views(7); }, "E-Coeff not allocated", 4},
      {"refill of an unallocated coefficient", [](auto& t) { mzal1cv2(false, true, 7, t.status()); },
       "E-Expect CSNO to be allocated", 4},
      {"double precision", [](auto& t) { mzbas1::mzbas1_vars.usedoublec = true, t.with(7, 0); },
       "E-This program keeps coefficients in single precision only", 4},
      {"values of a variable", [](auto& t) { std::vector<float> o(1); mzcuvtv("mz", "vc", 1, false, o, 1, {}, 1, t.status()); },
       "E - vcno out of range", 4},
      {"values of another kind", [](auto& t) { std::vector<float> o(1); mzcuvtv("mz", "xy", 1, false, o, 1, {}, 1, t.status()); },
       "E - bad csvctp (cs/vc)", 4},
      {"another caller", [](auto& t) { t.with(7, 0); std::vector<float> o(1); mzcuvtv("zz", "cs", 7, false, o, 1, {}, 1, t.status()); },
       "E - caller should be mz or kv", 4},
      {"updated values", [](auto& t) { t.with(7, 0); std::vector<float> o(1); mzcuvtv("mz", "cs", 7, true, o, 1, {}, 1, t.status()); },
       "E-Invalid CSNO", 4},
      {"updated values not allocated in the interpreter",
       [](auto& t) { mzbas1::mzbas1_vars.isvantre = true; coefficient_views v; mzutp(7, v, t.status()); },
       "E-Coeff not allocated", 4},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.what);
    fresh();
    mzbas1::mzbas1_vars.usedoublec = false;
    const kopa_test::outcome r = kopa_test::expect_captured_stop([&] { w.call(*this); });
    EXPECT_EQ(fixed_field::rtrim(errmes), w.status);
    EXPECT_EQ(r.exit_code, w.exit_code);
    if (std::string(w.what) == "view of an unallocated coefficient") {
      EXPECT_THAT(r.out, HasSubstr("%% Coeff number 7 \"USETAX\" is not allocated yet are about to use it."));
    }
    if (std::string(w.what) == "updated values") {
      EXPECT_THAT(r.out, HasSubstr("Coefficient is \"USETAX\" - not updated"));
    }
  }
}

}  // namespace

// The copy of a coefficient's or variable's values into the caller's arrays (mzcuvtv), for
// every storage kind: single and double precision reals, integers, updated values and
// variables, each from the caller's start position.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../model_tables/small_model.h"
#include "../support/run_state.h"
#include "../support/stops.h"
#include "../support/table_store.h"
#include "coefficients/coefficient_services.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "model_routines/coefficient_pointers.h"
#include "model_tables/coefficient_sizes.h"
#include "model_tables/wnmzcom1.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Sets of sizes 3 and 2; coefficient 1 a real over both, 2 an integer over the first, 3 an
// updated real over the first; variable 1 over the second (condensed), 2 omitted.
class ValueCopies : public kopa_test::run_state {
 protected:
  void SetUp() override {
    run_state::SetUp();
    small_model::sets({3, 2});
    small_model::coefficients(
        {{.type = 'r', .args = {1, 2}}, {.type = 'i', .args = {1}}, {.type = 'r', .args = {1}, .updated = 'y'}});
    small_model::variables({{.stat = 'c', .args = {2}}, {.stat = 'o', .args = {2}}});
    auto& tables = wnmzcom1::tables;
    for (int32_t c = 1; c <= 3; ++c) tables.csnam.set(c, "COEF" + std::to_string(c));
    for (int32_t v = 1; v <= 2; ++v) {
      tables.vcnam.set(v, "var" + std::to_string(v));
      for (int k = 1; k <= 7; ++k) tables.vcdim(k, v) = k == 1 ? 2 : 1;
    }
    kopa_test::hold_coefficients_in_tables();
    coefficient_services.mzutp = [](int32_t, coefficient_views& v, std::string&) {
      v = coefficient_views{};
      v.cvrp = updated;
    };
    coefficient_services.mzvtp = [](int32_t, coefficient_views& v, std::string&) {
      v = coefficient_views{};
      v.cvrp = variable;
    };
  }
  static void allocate(int32_t c, bool single = true) {
    std::string e;
    wnmzcom1::all1kvvec("p", true, single, c, e);
  }
  static inline std::vector<float> updated{7.5f, 8.5f, 9.5f};
  static inline std::vector<float> variable{-1.0f, -2.0f};
  std::string errmes = std::string(70, ' ');
};

TEST_F(ValueCopies, EveryStorageKindReachesTheCallersArrays) {
  auto& tables = wnmzcom1::tables;
  allocate(1);
  allocate(2);
  for (int64_t i = 1; i <= 6; ++i) tables.kvsinglevectargetarr(1).vector(i) = static_cast<float>(i);
  for (int64_t i = 1; i <= 3; ++i) tables.kvintvectargetarr(2).vector(i) = static_cast<int32_t>(10 * i);
  std::vector<float> reals(8, 0.0f);
  std::vector<int32_t> ints(5, 0);

  // Single precision, from position 3.
  auto o = kopa_test::run_captured([&] { mzcuvtv("mz", "cs", 1, false, reals, 3, ints, 1, errmes); });
  ASSERT_FALSE(o.stopped) << o.out;
  EXPECT_THAT(reals, ElementsAre(0, 0, 1, 2, 3, 4, 5, 6));
  // An integer coefficient fills the integer array, not the real one.
  o = kopa_test::run_captured([&] { mzcuvtv("mz", "cs", 2, false, reals, 1, ints, 2, errmes); });
  ASSERT_FALSE(o.stopped) << o.out;
  EXPECT_THAT(ints, ElementsAre(0, 10, 20, 30, 0));
  EXPECT_THAT(reals, ElementsAre(0, 0, 1, 2, 3, 4, 5, 6));
  // Updated values of an updated coefficient.
  allocate(3);
  o = kopa_test::run_captured([&] { mzcuvtv("kv", "cs", 3, true, reals, 1, ints, 1, errmes); });
  ASSERT_FALSE(o.stopped) << o.out;
  EXPECT_THAT(reals, ElementsAre(7.5f, 8.5f, 9.5f, 2, 3, 4, 5, 6));
  // A condensed variable.
  o = kopa_test::run_captured([&] { mzcuvtv("mz", "vc", 1, false, reals, 7, ints, 1, errmes); });
  ASSERT_FALSE(o.stopped) << o.out;
  EXPECT_THAT(reals, ElementsAre(7.5f, 8.5f, 9.5f, 2, 3, 4, -1, -2));
}

// Values held in double precision come into the single precision array.
TEST_F(ValueCopies, DoublePrecisionValuesComeAsReals) {
  mzbas1::mzbas1_vars.usedoublec = true;
  allocate(1, false);
  auto& d = wnmzcom1::tables.kvdoublevectargetarr(1).vector;
  for (int64_t i = 1; i <= 6; ++i) d(i) = 0.25 * static_cast<double>(i);
  std::vector<float> reals(6, 0.0f);
  const auto o = kopa_test::run_captured([&] { mzcuvtv("mz", "cs", 1, false, reals, 1, {}, 1, errmes); });
  ASSERT_FALSE(o.stopped) << o.out;
  EXPECT_THAT(reals, ElementsAre(0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f));
}

TEST_F(ValueCopies, RefusedCopiesStop) {
  allocate(1);
  std::vector<float> reals(6, 0.0f);
  const struct {
    const char* kind;
    int32_t number;
    bool updated;
    const char* caller;
    const char* text;
    const char* said;
  } cases[] = {
      {"vc", 2, false, "mz", "E-Variable not in condensed model", " Variable \"var2\" number 2 is not in condensed model"},
      {"vc", 3, false, "mz", "E - vcno out of range", ""},
      {"cs", 4, false, "mz", "E - csno out of range", ""},
      {"cs", 1, true, "mz", "E-Invalid CSNO", "Coefficient is \"COEF1\" - not updated"},
      {"vc", 1, true, "mz", "E-Expect CS when are copying updated values", ""},
      {"cs", 1, false, "zz", "E - caller should be mz or kv", ""},
      {"xy", 1, false, "mz", "E - bad csvctp (cs/vc)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto o = kopa_test::expect_captured_stop(
        [&] { mzcuvtv(c.caller, c.kind, c.number, c.updated, reals, 1, {}, 1, errmes); });
    EXPECT_EQ(fixed_field::rtrim(errmes), c.text);
    EXPECT_EQ(o.exit_code, 4);
    EXPECT_THAT(o.out, HasSubstr(c.said));
  }
}

}  // namespace

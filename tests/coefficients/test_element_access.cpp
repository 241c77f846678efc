// Element access by position: one value of a real, double-precision or integer
// coefficient, the folding of arguments 7 onward into the seventh storage dimension, and
// the filling of a variable from a flat array with its checks; the subset-restricted
// copies' argument checks and their order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "../model_tables/small_model.h"
#include "../support/run_state.h"
#include "../support/table_store.h"
#include "../support/stops.h"
#include "coefficients/compact_transfer.h"
#include "coefficients/element_access.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "model_routines/coefficient_pointers.h"
#include "model_tables/coefficient_sizes.h"
#include "model_tables/wnmzcom1.h"
#include "coefficients/coefficient_services.h"

using testing::HasSubstr;

namespace {

using kopa_test::run_captured;
auto& T() { return wnmzcom1::tables; }

// Sets of sizes 2, 3, 1, 2, 1, 1, 2, 3, 2; coefficients: 1 real over sets 1 and 2, 2 an
// integer over set 2, 3 a real scalar, 4 a real over the nine sets.
class ElementAccess : public kopa_test::run_state {
 protected:
  std::string errmes = std::string(70, ' ');
  void SetUp() override {
    run_state::SetUp();
    small_model::sets({2, 3, 1, 2, 1, 1, 2, 3, 2});
    small_model::coefficients({{.type = 'r', .args = {1, 2}},
                               {.type = 'i', .args = {2}},
                               {.type = 'r', .args = {}},
                               {.type = 'r', .args = {1, 2, 3, 4, 5, 6, 7, 8, 9}}});
    T().maxdimptrtgprog = 7;
    kopa_test::hold_coefficients_in_tables();
  }
  // Allocates coefficient c with the values 1, 2, 3, ... in element order.
  void fill(int32_t c) {
    wnmzcom1::all1kvvec("p", true, false, c, errmes);
    if (T().cstp(c) == 'i') {
      auto& v = T().kvintvectargetarr(c).vector.data();
      std::iota(v.begin(), v.end(), 1);
    } else if (mzbas1::mzbas1_vars.usedoublec) {
      auto& v = T().kvdoublevectargetarr(c).vector.data();
      std::iota(v.begin(), v.end(), 1.0);
    } else {
      auto& v = T().kvsinglevectargetarr(c).vector.data();
      std::iota(v.begin(), v.end(), 1.0f);
    }
  }
  struct value {
    bool isreal = false, isdouble = false;
    float r = -1;
    double d = -1;
    int32_t i = -1;
  };
  value get(int32_t c, std::vector<int32_t> args) {
    value v;
    const element_value got = mzget1vri(c, "cs", args, errmes);
    v.isreal = std::holds_alternative<float>(got);
    v.isdouble = std::holds_alternative<double>(got);
    if (v.isreal) v.r = std::get<float>(got);
    if (v.isdouble) v.d = std::get<double>(got);
    if (std::holds_alternative<int32_t>(got)) v.i = std::get<int32_t>(got);
    return v;
  }
};

TEST_F(ElementAccess, OneValueOfEachKindOfCoefficient) {
  for (int32_t c = 1; c <= 3; ++c) fill(c);
  // Element (2,3) of a 2 x 3 array is the sixth.
  value v = get(1, {2, 3});
  EXPECT_TRUE(v.isreal);
  EXPECT_FALSE(v.isdouble);
  EXPECT_EQ(v.r, 6.0f);
  v = get(2, {2});
  EXPECT_FALSE(v.isreal || v.isdouble);
  EXPECT_EQ(v.i, 2);
  v = get(3, {1});
  EXPECT_EQ(v.r, 1.0f);

  TearDown();
  SetUp();
  mzbas1::mzbas1_vars.usedoublec = true;
  fill(1);
  v = get(1, {1, 2});
  EXPECT_TRUE(v.isdouble);
  EXPECT_FALSE(v.isreal);
  EXPECT_EQ(v.d, 3.0);
  EXPECT_EQ(v.r, -1.0f);
}

// Nine arguments: arguments 7 to 9 fold into the seventh dimension, and the element is the
// one of the column-major position over all nine sets.
TEST_F(ElementAccess, ArgumentsSevenOnwardFoldIntoTheSeventhDimension) {
  fill(4);
  const std::vector<int32_t> args{2, 3, 1, 2, 1, 1, 2, 3, 1};
  const std::vector<int32_t> sizes{2, 3, 1, 2, 1, 1, 2, 3, 2};
  int64_t pos = 1, mult = 1;
  for (size_t d = 0; d < 9; ++d) {
    pos += (args[d] - 1) * mult;
    mult *= sizes[d];
  }
  EXPECT_EQ(get(4, args).r, static_cast<float>(pos));
  EXPECT_EQ(mzca79("cs", 4, 2, 3, 1), 2 + (3 - 1) * 2);
  // Called for the wrong number of arguments: said, and computed from the sets as found.
  const auto r = run_captured([&] { EXPECT_EQ(mzca78("cs", 4, 2, 3), 2 + (3 - 1) * 2); });
  EXPECT_THAT(r.out, HasSubstr("** MZCA78. Expect NIND=8 but found NIND=9. Please tell QUORLAN developers. **"));
}

TEST_F(ElementAccess, TheChecksOfTheAccessRoutines) {
  struct stop_case {
    std::function<void(std::string&)> call;
    const char* text;
  };
  std::array<float, 4> in{};
  const std::vector<stop_case> cases{
      {[](std::string& e) {
         mzget1vri(1, "xx", std::vector<int32_t>{1}, e);
       },
       "E-Unexpected CSVCTP: xx"},
      {[&](std::string& e) { mz1datcv("kv", "vc", 1, in, 1, e); }, "E-Unexpected CALLER: kv"},
      {[&](std::string& e) { mz1datcv("mz", "cs", 1, in, 1, e); }, "E-Do not expect Coeff here"},
      {[&](std::string& e) { mz1datcv("mz", "zz", 1, in, 1, e); }, "E-Unexpected CSVCTP:zz"},
  };
  for (const stop_case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = run_captured([&] { c.call(errmes); });
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_EQ(fixed_field::rtrim_copy(r.text), c.text);
  }
}

// A variable of 2 x 3 values filled from a flat array, and an array one value short.
TEST_F(ElementAccess, AVariableIsFilledFromAFlatArray) {
  small_model::variables({{.stat = 'c', .args = {1, 2}}});
  static std::vector<float> storage;
  storage.assign(6, 0.0f);
  coefficient_services.mzvtp = [](int32_t, coefficient_views& v, std::string&) { v.cvrp = storage; };
  const std::vector<float> in{9, 1, 2, 3, 4, 5, 6};
  auto r = run_captured([&] { mz1datcv("mz", "vc", 1, in, 2, errmes); });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(storage, (std::vector<float>{1, 2, 3, 4, 5, 6}));
  r = run_captured([&] { mz1datcv("mz", "vc", 1, std::span<const float>(in).first(6), 2, errmes); });
  EXPECT_EQ(fixed_field::rtrim_copy(r.text), "E-Not enough values in InRealArray");
}

// The copies between a compact work vector and a full array check their arguments in a
// fixed order before anything moves; a work vector too small for a fill with a size name
// is a parameter the user can raise.
TEST_F(ElementAccess, CompactCopiesCheckTheirArgumentsFirst) {
  using compact_transfer::array_kinds;
  using compact_transfer::dims15;
  std::vector<float> full(6, 7.0f), work(5, 0.0f);
  auto ones = [] {
    dims15 d;
    d.fill(1);
    return d;
  };
  struct copy_case {
    const char* what;
    std::string act = "f";
    int32_t numdims = 2;
    dims15 compact, fulldims, stpos;
    bool no_full = false;
    std::string_view sizename = "?";
    const char* stop;
    const char* extra = "";
  };
  dims15 c23 = ones(), f23 = ones(), f43 = ones(), s1 = ones(), s3 = ones(), s2 = ones(), c21 = ones();
  c23[0] = 2, c23[1] = 3, f23[0] = 2, f23[1] = 3, f43[0] = 4, f43[1] = 3, s3[1] = 3, s2[0] = 2, c21[0] = 2;
  const std::vector<copy_case> cases{
      {"no full kind", "f", 2, c23, f23, s1, true, "?", "E-Logicals problem"},
      {"work too small", "f", 2, c23, f23, s1, false, "?", "E-DSVECT/DSIVECT/DSCVECT problem", "SIZE=6, RelevantSize=5"},
      {"work too small, named", "f", 2, c23, f23, s1, false, "MMWORK", "E-Parameter value problem",
       "(Parameter problem with 'MMWORK'.)"},
      {"work too small, written back", "t", 2, c23, f23, s1, false, "MMWORK", "E-DSVECT/DSIVECT/DSCVECT problem"},
      {"start beyond the full array", "f", 2, c21, c21, s3, false, "?", "E-BS,DS,DB problem"},
      {"start with a small size above 1", "f", 2, c21, f43, s2, false, "?", "E-BS,DS problem"},
      {"unknown act", "x", 2, c21, f23, s1, false, "?", "E-ACT problem"},
      {"ten dimensions", "f", 10, ones(), ones(), s1, false, "?", "E-Not implemented for BigNumDims>9"},
  };
  for (const copy_case& c : cases) {
    SCOPED_TRACE(c.what);
    array_kinds w, f;
    w.array = std::span<float>(work);
    w.sizename = c.sizename;
    if (!c.no_full) f.array = std::span<float>(full);
    const auto r = run_captured([&] {
      compact_transfer::mztricss(c.act, c.numdims, w, c.compact, f, c.fulldims, c.stpos, {}, {}, {}, {}, errmes);
    });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(fixed_field::rtrim_copy(r.text), c.stop);
    EXPECT_THAT(r.out, HasSubstr(c.extra));
    EXPECT_EQ(work, std::vector<float>(5, 0.0f));
    EXPECT_EQ(full, std::vector<float>(6, 7.0f));
  }
}

}  // namespace

// The byte pools of string-valued coefficients: allocation actions with their marking
// and stops, element offsets with position checks, copying elements out and in, and the
// pools in the memory total of the allocated coefficients.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "command_file/sim_settings.h"
#include "model_tables/kvinc4.h"
#include "model_tables/memory_reports.h"
#include "model_tables/psimmod2.h"
#include "model_tables/string_pools.h"
#include "model_tables/wnmzcom1.h"
#include "small_model.h"

using testing::HasSubstr;
using namespace psimmod2_pools;
using kvinc4_pools::allchcsmem;

namespace {

using args = std::array<int32_t, 7>;

// Sets of sizes 3 and 4; coefficient 1 strings of 8 over both sets, 2 a post-simulation
// string of 5 without arguments, 3 a real over set 1.
class StringPools : public kopa_test::run_state {
 protected:
  // The base set-up runs first, then the sets, then the coefficients that refer to them by number.
  // Coefficient 1 needs 3 * 4 * 8 = 96 bytes and coefficient 2 needs 5, which are the pool sizes
  // used below.
  void SetUp() override {
    run_state::SetUp();
    small_model::sets({3, 4});
    small_model::coefficients({{.type = 's', .args = {1, 2}, .chlen = 8},
                               {.type = 's', .args = {}, .postsim = 'y', .chlen = 5},
                               {.type = 'r', .args = {1}}});
    auto& tables = wnmzcom1::tables;
    // Start positions count from 1. Both coefficients can start at 1 because they lie in different
    // pools.
    tables.cschwkst(1) = 1;
    tables.cschwkst(2) = 1;
  }
  // Each pool is created with "p" before "d" resizes it, since "d" stops when there is nothing to
  // free.
  static void pools(int64_t n, int64_t nps) {
    std::string errmes;
    allchcsmem("p", 1, errmes);
    allchcsmemps("p", 1, errmes);
    allchcsmem("d", n, errmes);
    allchcsmemps("d", nps, errmes);
  }
};

TEST_F(StringPools, AllocationActionsAndMarking) {
  auto& tables = wnmzcom1::tables;
  std::string errmes;
  allchcsmem("p", 1, errmes);
  allchcsmemps("p", 1, errmes);
  EXPECT_EQ(kvinc4.dimchcsmem, 1);
  EXPECT_FALSE(tables.csisallocated(1));  // "p" marks nothing
  allchcsmem("d", 96, errmes);
  EXPECT_TRUE(tables.csisallocated(1));
  EXPECT_FALSE(tables.csisallocated(2));  // the other pool's coefficient
  EXPECT_FALSE(tables.csisallocated(3));
  // "?" that fits changes nothing; a larger one reallocates and marks.
  kvinc4.chcsmem(5) = 'x';
  // The mark is cleared by hand to show whether the next call sets it again. The request for 50
  // fits in the 96 bytes, so it must stay false.
  tables.csisallocated(1) = false;
  allchcsmem("?", 50, errmes);
  EXPECT_EQ(kvinc4.dimchcsmem, 96);
  EXPECT_EQ(kvinc4.chcsmem(5), 'x');
  EXPECT_FALSE(tables.csisallocated(1));
  // 200 exceeds 96, so the pool is made anew: the 'x' is lost and the byte reads as a blank.
  allchcsmem("?", 200, errmes);
  EXPECT_EQ(kvinc4.dimchcsmem, 200);
  EXPECT_EQ(kvinc4.chcsmem(5), ' ');
  EXPECT_TRUE(tables.csisallocated(1));
  // The post-simulation pool still has the single byte from "p", so a request for 5 reallocates it
  // and marks coefficient 2.
  allchcsmemps("?", 5, errmes);
  EXPECT_TRUE(tables.csisallocated(2));
  // An empty pool.
  allchcsmem("d", 0, errmes);
  EXPECT_EQ(kvinc4.chcsmem.size(), 0);
}

TEST_F(StringPools, AllocationStops) {
  struct row {
    std::vector<std::pair<const char*, int64_t>> calls;
    bool postsim;
    const char* says;
    int exit_code;
  };
  // A second "p" ends with exit code 1, the other misuses with 4. "d" on a missing pool is worded
  // differently by the two routines, so both are tried.
  for (const row& w : {row{{{"p", 1}, {"p", 1}}, false, "(IOSTAT value is 5014.)", 1},
                       row{{{"d", 5}}, false, "deallocate something not allocated", 4},
                       row{{{"d", 5}}, true, "(IOSTAT value is 1.)", 4},
                       row{{{"x", 5}}, true, "ROUTINE:ALLCHCSMemPS", 4}}) {
    // Each row needs a run in which neither pool exists yet, so the registry is reset and the
    // small model is built again.
    state_registry::reset_all();
    SetUp();
    std::string errmes;
    auto r = kopa_test::expect_captured_stop([&] {
      for (auto [a, n] : w.calls) (w.postsim ? allchcsmemps : allchcsmem)(a, n, errmes);
    });
    EXPECT_EQ(r.exit_code, w.exit_code) << w.says;
    EXPECT_THAT(r.out, HasSubstr(w.says));
  }
}

TEST_F(StringPools, ElementOffsets) {
  std::string errmes;
  int64_t off = -1;
  getoffset1vchcs(1, args{2, 3}, off, errmes);
  // The first argument varies fastest: (2,3) lies 1 + 2 * 3 = 7 elements in, at byte offset 56. No
  // pool is allocated in this test, as the offset comes from the tables alone.
  EXPECT_EQ(off, 8 * ((2 - 1) + (3 - 1) * 3));
  getoffset1vchcs(1, args{3, 4}, off, errmes);
  // The last element starts at 88 and ends at byte 96, exactly the size of the pool.
  EXPECT_EQ(off, 8 * 11);
  getoffset1vchcs(2, args{99, -4}, off, errmes);  // no arguments: positions not read
  EXPECT_EQ(off, 0);
  struct row {
    int32_t csno;
    args a;
    const char* text;
  };
  for (const row& w : {row{3, args{1}, "E-Expect string-valued Coeff here"},
                       row{1, args{4, 1}, "E-Argument 1 position 4 outside 1..3"},
                       row{1, args{1, 0}, "E-Argument 2 position 0 outside 1..4"},
                       row{4, args{1}, "E - csno out of range"}}) {
    auto r = kopa_test::expect_captured_stop([&] { getoffset1vchcs(w.csno, w.a, off, errmes); });
    EXPECT_EQ(errmes, w.text);
    EXPECT_EQ(r.exit_code, 4);
  }
  // Eight arguments are more than the seven positions that args can hold.
  wnmzcom1::tables.csnind(1) = 8;
  kopa_test::expect_captured_stop([&] { getoffset1vchcs(1, args{1, 1}, off, errmes); });
  EXPECT_EQ(errmes, "E-NIND/MMCSARG problem");
}

TEST_F(StringPools, CopyOutAndIn) {
  pools(96, 5);
  std::string errmes;
  const std::string abc = "..abc";
  put1vchcs(1, args{2, 3}, abc, 3, 3, errmes);  // 3 bytes and 5 blanks
  const std::string longer = "ABCDEFGHIJ";
  put1vchcs(1, args{1, 1}, longer, 1, 10, errmes);  // cut to 8
  // Takes 5 characters from position 6, which are "FGHIJ".
  put1vchcs(2, args{}, longer, 6, 5, errmes);
  // Bytes 56 to 63 are the element (2,3), padded with blanks up to its width of 8.
  EXPECT_EQ(std::string(kvinc4.chcsmem.data().begin() + 56, kvinc4.chcsmem.data().begin() + 64), "abc     ");
  // The ninth byte belongs to the next element and must still be blank, which shows that the
  // ten-character text was cut and did not run over.
  EXPECT_EQ(std::string(kvinc4.chcsmem.data().begin(), kvinc4.chcsmem.data().begin() + 9), "ABCDEFGH ");
  std::vector<char> out(12, '-');
  int64_t end = 0;
  get1vchcs(1, args{2, 3}, out, 5, end, errmes);
  // The end is the last position filled: 5 + 8 - 1 = 12. The four dashes before position 5 must
  // survive.
  EXPECT_EQ(end, 12);
  EXPECT_EQ(std::string(out.begin(), out.end()), "----abc     ");
  get1vchcs(2, args{}, out, 1, end, errmes);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 5), "FGHIJ");
  struct row {
    std::function<void()> call;
    const char* text;
    const char* line;
  };
  std::vector<char> small(11);
  // The first row needs 12 positions and has 11. The second starts at 0 although positions count
  // from 1. The third wants characters 4 to 6 of a text of 5.
  for (const row& w : {row{[&] { get1vchcs(1, args{2, 3}, small, 5, end, errmes); }, "E-Not room in output array", ""},
                       row{[&] { get1vchcs(1, args{2, 3}, out, 0, end, errmes); }, "E-Not room in output array", ""},
                       row{[&] { put1vchcs(1, args{1, 1}, abc, 4, 3, errmes); }, "E-Input string outside its array", ""}}) {
    auto r = kopa_test::expect_captured_stop(w.call);
    EXPECT_EQ(errmes, w.text);
    EXPECT_EQ(r.exit_code, 4);
  }
  // An element beyond its pool: the store names the new top.
  wnmzcom1::tables.cschwkst(1) = 10;
  // With the start moved to 10, the element (3,4) would end at 9 + 88 + 8 = 105, beyond the 96
  // bytes of the pool.
  auto r = kopa_test::expect_captured_stop([&] { put1vchcs(1, args{3, 4}, abc, 1, 3, errmes); });
  EXPECT_EQ(errmes, "E-DimCHCSMem error");
  EXPECT_THAT(r.out, HasSubstr("NewTop=105, DimCHCSMem=96"));
  kopa_test::expect_captured_stop([&] { get1vchcs(1, args{3, 4}, out, 1, end, errmes); });
  EXPECT_EQ(errmes, "E-DimCHCSMem error");
  std::string e2;
  // The post-simulation pool now has no bytes, so even its first element lies outside.
  allchcsmemps("d", 0, e2);
  r = kopa_test::expect_captured_stop([&] { put1vchcs(2, args{}, abc, 1, 3, errmes); });
  EXPECT_EQ(errmes, "E-DimCHCSMemPS error");
  EXPECT_THAT(r.out, testing::Not(HasSubstr("NewTop=")));
}

TEST_F(StringPools, PoolsCountInTheMemoryTotal) {
  pools(96, 5);
  auto& tables = wnmzcom1::tables;
  // Allocating the pools marked the two string coefficients, but the real one has to be marked by
  // hand. Its 3 values of 4 bytes are the 12 in the expected total.
  tables.csisallocated(3) = true;  // 3 reals
  std::string errmes;
  csucmemalloc(errmes);
  EXPECT_FLOAT_EQ(mzmemwf.coeffmemalloc, 12 + 96 + 5);
  EXPECT_FLOAT_EQ(mzmemwf.updatedcoeffmemalloc, 0);
}

}  // namespace

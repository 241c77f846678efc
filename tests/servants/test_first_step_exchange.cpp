// The pivot-reuse state of a master's first step as its servants' job files carry it:
// written and read back whole, through a header-array file, and lists that do not hold a
// whole state refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/har_units.h"
#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "core/fixed_field.h"
#include "servants/first_step_exchange.h"

namespace {

namespace fs = std::filesystem;

// A small state with distinct contents in every list: the two permutations differ, and block 2 has
// an ipiv of four entries beside a jpiv of two, so lists swapped or given each other's length on
// the way through the file show up as a mismatch.
first_step_pivots sample() {
  first_step_pivots p;
  p.attempt_reuse = true;
  p.pivs.resize(3);  // element 0 unused
  p.pivs[1] = pivot_save{2, {0, 4, 1}, {0, 3, 2}};
  p.pivs[2] = pivot_save{1, {0, 7, 9, 0}, {0, 5}};
  p.order.diag_perm = {0, 3, 1, 2};
  p.order.strong_perm = {0, 2, 3, 1};
  p.order.block_starts = {0, 1, 3};
  p.order.nblock_save = 2;
  return p;
}

// The size is asserted because the loop indexes both vectors by a's size; a failed assert leaves
// only this helper, and the calling test runs on.
void expect_equal(const first_step_pivots& a, const first_step_pivots& b) {
  EXPECT_EQ(a.attempt_reuse, b.attempt_reuse);
  ASSERT_EQ(a.pivs.size(), b.pivs.size());
  for (size_t i = 0; i < a.pivs.size(); ++i) {
    EXPECT_EQ(a.pivs[i].nselect, b.pivs[i].nselect) << i;
    EXPECT_EQ(a.pivs[i].ipiv, b.pivs[i].ipiv) << i;
    EXPECT_EQ(a.pivs[i].jpiv, b.pivs[i].jpiv) << i;
  }
  EXPECT_EQ(a.order.diag_perm, b.order.diag_perm);
  EXPECT_EQ(a.order.strong_perm, b.order.strong_perm);
  EXPECT_EQ(a.order.block_starts, b.order.block_starts);
  EXPECT_EQ(a.order.nblock_save, b.order.nblock_save);
}

class FirstStepPivots : public kopa_test::run_state_in_dir {
 protected:
  FirstStepPivots() : run_state_in_dir("servants") {}
};

TEST_F(FirstStepPivots, ComeBackWholeThroughTheJobFile) {
  const fs::path file = dir_ / "job.har";
  std::string e(70, ' ');
  constexpr int32_t unit = 94;
  // The default-constructed state covers empty vectors and a false reuse flag, written to the same
  // file after the full one.
  for (const first_step_pivots& p : {sample(), first_step_pivots{}}) {
    kopa_test::open_har(unit, file, true);
    put_first_step_pivots(unit, p, e);
    kopa_test::close_har(unit);
    kopa_test::open_har(unit, file);
    const first_step_pivots back = get_first_step_pivots(unit, e);
    kopa_test::close_har(unit);
    // The status text starts as 70 blanks, so an E in its first place means that a write or read
    // above reported an error.
    ASSERT_NE(e[0], 'E') << e;
    expect_equal(back, p);
  }
}

TEST_F(FirstStepPivots, AListThatDoesNotHoldAWholeStateStops) {
  // Each bad list below is this valid one with a single edit, so a refusal can be put down to that
  // edit.
  const std::vector<int32_t> whole = pivot_state_list(sample());
  auto cut = whole;
  cut.pop_back();
  auto longer = whole;
  longer.push_back(0);
  auto bad_flag = whole;
  bad_flag[0] = 2;
  auto many_blocks = whole;
  many_blocks[1] = 1000;
  auto long_vector = whole;
  long_vector[3] = 100;  // the length of block 0's ipiv
  struct bad_case {
    const char* name;
    std::vector<int32_t> list;
  };
  for (const bad_case& c : {bad_case{"empty", {}}, bad_case{"cut short", cut}, bad_case{"one more", longer},
                            bad_case{"reuse flag 2", bad_flag}, bad_case{"more blocks than entries", many_blocks},
                            bad_case{"a vector longer than the list", long_vector}}) {
    std::string e(70, ' ');
    const run_stop s = kopa_test::expect_stop([&] { (void)pivot_state_of(c.list, e); });
    // All six cases end in the same status, so the case name is what identifies a failure.
    EXPECT_EQ(fixed_field::rtrim(s.text), "E-Pivot state on the job file does not fit") << c.name;
  }
  std::string e(70, ' ');
  // The unedited list must still be accepted, which rules out a reader that refuses everything.
  expect_equal(pivot_state_of(whole, e), sample());
}

}  // namespace

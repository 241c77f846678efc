// The factor storage: the default controls, the KEEP layout, and the views of A, IRN and
// JCN over the left-hand-side workspace, which follow it when it grows and refuse sizes
// it does not hold.
#include <gmock/gmock.h>

#include "core/mzdebg.h"
#include "lu_fixture.h"
#include "sparse_lu/factor_storage.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using kopa_test::expect_captured_stop;
using mzmnz::mzmnz_vars;
using sparse_lu::factor_arrays;

using FactorStorage = LuTest;

TEST_F(FactorStorage, DefaultControls) {
  sparse_lu::ma48_controls c;
  c.cntl.fill(-1.0f);
  c.icntl.fill(-1);
  sparse_lu::ma48i(c, mzdebg::debg);
  EXPECT_THAT(c.cntl, ElementsAre(0.4f, 0.1f, 0.0f, 0.0f, 0.5f));
  EXPECT_THAT(c.icntl, ElementsAre(0, 0, 0, 3, 128, 1, 1, 0, 10));
  EXPECT_EQ(c.i(9), 10);
  EXPECT_EQ(c.c(5), 0.5f);
  mzdebg::debg[mzdebg::larger_pivot_threshold] = true;
  sparse_lu::ma48i(c, mzdebg::debg);
  EXPECT_EQ(c.c(1), 0.5f);
}

TEST_F(FactorStorage, KeepLayout) {
  const sparse_lu::keep_layout k{7, 7};
  EXPECT_EQ(k.iptrl(), 14);
  EXPECT_EQ(k.iptru(), 21);
  EXPECT_EQ(k.iptrd(), 28);
  EXPECT_EQ(k.iptro(), 36);
  EXPECT_EQ(k.nblock(), 42);
  EXPECT_EQ(k.mblock(), 43);
  EXPECT_EQ(k.kblock(), 44);
  EXPECT_EQ(k.needed(), 7 + 63 + 2);
  EXPECT_EQ(sparse_lu::keep_layout::allocated(7), 77);
  EXPECT_LE(k.needed(), sparse_lu::keep_layout::allocated(7));
  EXPECT_EQ(k.saved(2), 6 * 7 + 3 * 2 + 2);  // 6N + 3 NB + 2 for a square matrix
  // The IPTRO pointers end at KEEP(IPTRO + N + 1), one before the block table.
  EXPECT_EQ(k.iptro() + 7 + 1, k.nblock() + 3 - 1);
}

// A and IRN are the workspace's values and rows: what the routines write through them is
// in the workspace, and the growth hands back views of the longer arrays with every
// position in place.
TEST_F(FactorStorage, ViewsFollowTheWorkspace) {
  mzmnz::allmnz2("p", 40, 60, 30, errmes);
  std::vector<int32_t> keep(static_cast<size_t>(sparse_lu::keep_layout::allocated(3)));
  sparse_lu::lhs_workspace workspace(mzmnz_vars, growth);
  const factor_arrays f = workspace.factor_arrays_of(3, 3, 20, keep, errmes);
  EXPECT_EQ(f.la, 40);
  EXPECT_EQ(f.a.size(), 40u);
  EXPECT_EQ(f.irn.size(), 40u);
  EXPECT_EQ(f.jcn.size(), 20u);
  for (int k = 1; k <= 40; ++k) {
    f.A(k) = static_cast<float>(k);
    f.IRN(k) = -k;
  }
  f.JCN(20) = 7;
  f.KEEP(f.layout.kblock() + 3) = 1;
  EXPECT_EQ(mzmnz_vars.eqcoef(40), 40.0f);
  EXPECT_EQ(mzmnz_vars.eqrow(40), -40);
  EXPECT_EQ(mzmnz_vars.eqcol(20), 7);
  EXPECT_EQ(keep[static_cast<size_t>(f.layout.kblock() + 2)], 1);
  bool notdone = false;
  const factor_arrays g = workspace.grow(f, false, 100, notdone, errmes);
  EXPECT_FALSE(notdone);
  EXPECT_EQ(g.la, 100);
  EXPECT_EQ(g.a.data(), mzmnz_vars.eqcoef.data().data());
  EXPECT_EQ(g.irn.data(), mzmnz_vars.eqrow.data().data());
  EXPECT_EQ(g.a.size(), 100u);
  for (int k = 1; k <= 40; ++k) {
    ASSERT_EQ(g.A(k), static_cast<float>(k));
    ASSERT_EQ(g.IRN(k), -k);
  }
  EXPECT_EQ(g.JCN(20), 7);
  EXPECT_EQ(g.KEEP(f.layout.kblock() + 3), 1);
  // The workspace's own views follow it too.
  const sparse_lu::workspace_views v = workspace.views();
  EXPECT_EQ(v.mmnz48, 100);
  EXPECT_EQ(v.eqcoef.data(), g.a.data());
  EXPECT_EQ(v.eqcol.size(), 30u);
}

// Without a workspace there are no views, and asking for arrays stops.
TEST_F(FactorStorage, NoWorkspaceGivesNoViews) {
  const sparse_lu::lhs_workspace none;
  EXPECT_TRUE(none.views().eqcoef.empty());
  EXPECT_EQ(none.views().mmnz48, 0);
  std::vector<int32_t> keep(32);
  const auto r = expect_captured_stop([&] { (void)none.factor_arrays_of(3, 3, 1, keep, errmes); });
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.text, HasSubstr("E-No left-hand-side workspace"));
}

// Sizes given by the caller are checked against the workspace before anything is touched.
TEST_F(FactorStorage, SizesBeyondTheWorkspaceStop) {
  mzmnz::allmnz2("p", 40, 60, 30, errmes);
  struct scase {
    int32_t m, n, ne;
    size_t keep;
    const char* text;
  };
  const std::vector<scase> cases = {
      {3, 3, 31, 77, "E-NE beyond the left-hand-side workspace"},  // eqcol holds 30
      {3, 3, -1, 77, "E-NE beyond the left-hand-side workspace"},
      {3, 3, 10, 31, "E-KEEP shorter than M+9N+2"},
      {-1, 3, 10, 77, "E-Negative M or N"},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> keep(c.keep);
    const auto r = expect_captured_stop(
        [&] { (void)sparse_lu::lhs_workspace(mzmnz_vars, growth).factor_arrays_of(c.m, c.n, c.ne, keep, errmes); });
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_THAT(r.text, HasSubstr(c.text));
  }
  std::vector<int32_t> keep(32);
  const auto f = sparse_lu::lhs_workspace(mzmnz_vars, growth).factor_arrays_of(3, 3, 30, keep, errmes);
  EXPECT_EQ(f.jcn.size(), 30u);
}

}  // namespace

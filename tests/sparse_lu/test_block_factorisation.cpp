// The block factorisation: factors of generated blocks that rebuild the block,
// rank and argument statuses, suspension and resumption when the factor storage
// runs short, the counting mode of debug option 109, and refactorisation with
// the pivots of an earlier factorisation.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include "../support/sparse_matrices.h"
#include "core/mzdebg.h"
#include "lu_fixture.h"
#include "sparse_lu/block_factorisation.h"
#include "sparse_lu/block_solve.h"

using testing::HasSubstr;

namespace {

using sparse_lu::ma50b_hold;
using sparse_matrices::coo_matrix;

// Positions in this code are int32_t and mostly 1-based, so callers write at(p - 1). A negative
// argument wraps to a huge index, and a product formed inside the parentheses is still computed in
// the caller's type. That is why sizes are multiplied as at(m) * at(n).
size_t at(int64_t k) { return static_cast<size_t>(k); }

// One block and everything a call of ma50bg reads and writes.
struct block {
  // lfact is passed on its own and need not match the length of fact and irnf. Tests lower it
  // alone to imitate short storage while the vectors stay long.
  int32_t m = 0, n = 0, ne = 0, np = 0, job = 1, lfact = 0;
  std::vector<float> aa, fact, w;
  std::vector<int32_t> irna, iptra, ip, iq, irnf, iptrl, iptru, iw;
  // cntl[1] is the relative pivot threshold that the tests call u, and 0.1 is the value used
  // wherever a test does not set it.
  std::array<float, 4> cntl{0.4f, 0.1f, 0.0f, 0.0f};
  std::array<int32_t, 7> icntl{0, 0, 0, 3, 128, 0, 1};
  std::array<int32_t, 7> info{};
  float rinfo = 0.0f, sgemm = 0.0f;
  // Carries the state of a suspended factorisation from one call to the next. holdint[0] is 0 when
  // nothing is suspended, holdint[32] is the LFACT asked for and holdint[33] the LFACT at the
  // suspension.
  ma50b_hold hold;
  std::string errmes;

  // An lfact_ of 0 selects a generous size. For n = 2 with 4 entries it is max(2, 6) + 16 + 4 + 4
  // + 10 = 40. Tests of short storage pass their own length.
  block(const coo_matrix& a, int32_t np_, int32_t lfact_) : m(a.n), n(a.n), np(np_) {
    const auto c = sparse_matrices::to_columns(a);
    ne = static_cast<int32_t>(c.row.size());
    aa = c.value;
    irna = c.row;
    for (int32_t j = 0; j < n; ++j) iptra.push_back(static_cast<int32_t>(c.start[at(j)]));
    // The recommended row order starts as the natural one, 1 to m. The zeros put into iq below
    // stand for the natural column order, since rebuild_error reads a first entry of 0 or less
    // that way.
    ip.resize(at(m));
    std::iota(ip.begin(), ip.end(), 1);
    iq.assign(at(n), 0);
    iptrl.assign(at(n), 0);
    iptru.assign(at(n), 0);
    w.assign(at(m), 0.0f);
    iw.assign(at(m + 2 * n), 0);
    resize(lfact_ > 0 ? lfact_ : std::max(m, ne + 2) + 4 * ne + m * n + 2 * m + 10);
  }
  // Lengthens FACT and IRNF in place (positions keep their values).
  void resize(int32_t l) {
    // Growing keeps the factors built so far at their positions, which a resumed call relies on,
    // and the added slots are zero.
    lfact = l;
    fact.resize(at(l), 0.0f);
    irnf.resize(at(l), 0);
  }
  void call() {
    // The flags in mzdebg::debg are global, so one set by a test acts on any block called until it
    // is cleared again.
    sparse_lu::ma50bg(m, n, ne, job, aa, irna, iptra, cntl, icntl, ip, iq, np, lfact, fact, irnf, iptrl, iptru, w, iw,
                      info, rinfo, mzdebg::debg, hold, errmes, sgemm);
  }
  int32_t status() const { return info[0]; }
  // Calls again after every suspension, growing by exactly what the suspension
  // asks.
  int32_t call_growing(int32_t& suspensions) {
    // Status 11 means suspended, and any other status ends the loop. Between calls only the two
    // factor arrays are lengthened; hold, the work arrays and the pointers go back exactly as the
    // last call left them.
    call();
    while (status() == 11) {
      ++suspensions;
      resize(hold.holdint[32]);
      call();
    }
    return status();
  }
};

// Largest |A(:,J) - (L U)(:,K)| over the pivoted sparse columns K <= NP,
// relative to the largest |A|: each column rebuilt in double precision from its
// stored U entries and the L parts they name, plus its own L part.
double rebuild_error(const block& b, const coo_matrix& a) {
  // Dense copy of the block, stored by columns. Values are assigned rather than added, so the
  // matrix must not hold the same position twice.
  std::vector<double> dense(at(b.m) * at(b.n), 0.0), col(at(b.m));
  double amax = 0.0;
  for (size_t e = 0; e < a.row.size(); ++e) {
    dense[at(a.col[e] - 1) * at(b.m) + at(a.row[e] - 1)] = a.value[e];
    amax = std::max(amax, std::fabs(static_cast<double>(a.value[e])));
  }
  const auto F = [&](int32_t p) { return static_cast<double>(b.fact[at(p - 1)]); };
  const auto R = [&](int32_t p) { return b.irnf[at(p - 1)]; };
  // Adds scale times L column s to col. The pivot heads the L part and is stored as its
  // reciprocal, hence the division; the entries behind it are stored as they are. A pivot of 2
  // above an entry of 1 is held as 0.5 and 1.
  const auto add_l = [&](int32_t s, double scale) {
    const int32_t head = b.iptru[at(s - 1)] + 1;
    col[at(R(head) - 1)] += scale / F(head);
    for (int32_t p = head + 1; p <= b.iptrl[at(s - 1)]; ++p) col[at(R(p) - 1)] += scale * F(p);
  };
  double worst = 0.0;
  for (int32_t k = 1; k <= b.np; ++k) {
    // A column with an empty L part found no pivot and has nothing to rebuild, so it is left out
    // of the error.
    if (b.iptrl[at(k - 1)] == b.iptru[at(k - 1)]) continue;
    std::fill(col.begin(), col.end(), 0.0);
    // The U part of a column begins right behind the L part of the column before it. Column 1
    // begins at position 3 because the first two slots of the arrays are a header.
    const int32_t ubegin = k == 1 ? 3 : b.iptrl[at(k - 2)] + 1;
    // U entries are stored negated, and their index is a pivot number, not a row. For the columns
    // (2, 1) and (1, 3), U holds -0.5 for pivot 1: 0.5 * (2, 1) plus the second L column (0, 2.5)
    // gives (1, 3) back.
    for (int32_t q = ubegin; q <= b.iptru[at(k - 1)]; ++q) add_l(R(q), -F(q));
    add_l(k, 1.0);
    // Factor column k stands for sparse column iq[k - 1] when an order was given, otherwise for
    // column k itself.
    const int32_t j = b.iq[0] <= 0 ? k : b.iq[at(k - 1)];
    // All m rows are compared, so a wrong value left where the matrix has no entry counts as an
    // error too.
    for (int32_t i = 1; i <= b.m; ++i)
      worst = std::max(worst, std::fabs(col[at(i - 1)] - dense[at(j - 1) * at(b.m) + at(i - 1)]));
  }
  return worst / amax;
}

// Holds a maker instead of a matrix, so that a test builds a fresh one and the name can label a
// failure.
struct family {
  const char* name;
  std::function<coo_matrix()> make;
};
const std::vector<family>& families() {
  static const std::vector<family> f{
      {"sage", [] { return sparse_matrices::sage_lhs(3, 2, 2); }},
      {"economic", [] { return sparse_matrices::economic(40, 3); }},
      {"circuit", [] { return sparse_matrices::circuit(60, 5); }},
      {"convection", [] { return sparse_matrices::convection_diffusion(7, 2); }},
  };
  return f;
}

// Rows and columns count from 1. The entries are added in the order listed, which lets a test name
// a repeated position or an explicit zero.
coo_matrix from_entries(int32_t n, std::initializer_list<std::tuple<int32_t, int32_t, float>> entries) {
  coo_matrix m;
  m.n = n;
  for (const auto& [r, c, v] : entries) m.add(r, c, v);
  return m;
}

using BlockFactorisation = LuTest;

// Full rank is expected at all three thresholds, with info[4] equal to n and no rows left over in
// info[6]. Sorting ip must give 1 to n, which shows that no row was pivoted twice or missed.
TEST_F(BlockFactorisation, SparseFactorsRebuildEachFamilyAtEveryThreshold) {
  for (const auto& f : families()) {
    const coo_matrix a = f.make();
    for (const float u : {0.0f, 0.1f, 1.0f}) {
      block b(a, a.n, 0);
      b.cntl[1] = u;
      b.call();
      SCOPED_TRACE(std::string(f.name) + " u=" + std::to_string(u));
      ASSERT_EQ(b.status(), 0);
      EXPECT_EQ(b.info[4], a.n);
      EXPECT_EQ(b.info[6], 0);
      // Without the threshold (u = 0) the factors may grow; the error grows
      // with them.
      EXPECT_LT(rebuild_error(b, a), u > 0.0f ? 1e-5 : 1e-3);
      std::vector<int32_t> pos = b.ip;
      std::sort(pos.begin(), pos.end());
      std::vector<int32_t> natural(at(a.n));
      std::iota(natural.begin(), natural.end(), 1);
      EXPECT_EQ(pos, natural);
      EXPECT_EQ(b.irnf[0], 0);
      EXPECT_EQ(b.irnf[1], 0);
      EXPECT_EQ(b.fact[0], 0.0f);
      // info[3] reports the storage needed, which cannot be less than the last position of the
      // packed factors.
      EXPECT_GE(b.info[3], b.iptrl[at(a.n - 1)]);
      EXPECT_GT(b.rinfo, 0.0f);
    }
  }
}

TEST_F(BlockFactorisation, FactorsSolveTheBlockWithAndWithoutAFullPart) {
  for (const auto& f : families()) {
    const coo_matrix a = f.make();
    // NP is the number of columns factorised as sparse; the others go to the full part. The three
    // values cover no full part, a half and half split, and a block that is wholly full.
    for (const int32_t np : {a.n, a.n / 2, 0}) {
      block b(a, np, 0);
      b.call();
      SCOPED_TRACE(std::string(f.name) + " NP=" + std::to_string(np));
      ASSERT_EQ(b.status(), 0);
      EXPECT_EQ(b.info[4], a.n);
      EXPECT_EQ(b.info[6], a.n - np);
      for (const bool trans : {false, true}) {
        // Right-hand side A x (A' x) for a known x, in double precision.
        std::vector<double> exact(at(a.n)), rhs(at(a.n), 0.0);
        // The known solution repeats 1, 2, 3. Its largest value is the 3.0 in the final bound,
        // which makes the residual relative to |A| |x|.
        for (int32_t i = 0; i < a.n; ++i) exact[at(i)] = 1.0 + i % 3;
        double amax = 0.0;
        for (size_t e = 0; e < a.row.size(); ++e) {
          // Transposing swaps the two indices: an entry at (2, 1) adds a * x1 to rhs 2 normally,
          // but a * x2 to rhs 1 for A'.
          const auto [to, from] = trans ? std::pair{a.col[e], a.row[e]} : std::pair{a.row[e], a.col[e]};
          rhs[at(to - 1)] += a.value[e] * exact[at(from - 1)];
          amax = std::max(amax, std::fabs(static_cast<double>(a.value[e])));
        }
        std::vector<float> rhs32(rhs.begin(), rhs.end()), x(at(a.n)), w(at(2 * a.n));
        std::array<int32_t, 7> info{};
        sparse_lu::ma50c(b.m, b.n, b.icntl, b.iq, b.np, trans, b.lfact, b.fact, b.irnf, b.iptrl, b.iptru, rhs32, x, w,
                         info, mzdebg::debg, 0);
        ASSERT_EQ(info[0], 0) << trans;
        // The residual of the computed x, relative to |A| |x|.
        std::vector<double> residual(rhs.begin(), rhs.end());
        for (size_t e = 0; e < a.row.size(); ++e) {
          const auto [to, from] = trans ? std::pair{a.col[e], a.row[e]} : std::pair{a.row[e], a.col[e]};
          residual[at(to - 1)] -= a.value[e] * static_cast<double>(x[at(from - 1)]);
        }
        double worst = 0.0;
        for (const double r : residual) worst = std::max(worst, std::fabs(r));
        EXPECT_LT(worst / (amax * 3.0), 1e-5) << trans;
      }
    }
  }
}

TEST_F(BlockFactorisation, ColumnOrderIsFollowed) {
  const coo_matrix a = sparse_matrices::circuit(40, 9);
  block b(a, a.n, 0);
  // Reverses the columns: for n = 40, iq runs from 40 down to 1. The positive first entry is what
  // marks the order as given.
  for (int32_t k = 1; k <= a.n; ++k) b.iq[at(k - 1)] = a.n + 1 - k;
  b.call();
  ASSERT_EQ(b.status(), 0);
  EXPECT_LT(rebuild_error(b, a), 1e-5);
}

TEST_F(BlockFactorisation, ThresholdPrefersTheRecommendedRow) {
  // Column 1 holds 1 in row 1 and 4 in row 2. With u = 0.1 row 1 (recommended
  // first) passes the test and is taken; with u = 0.5 only row 2 does.
  const coo_matrix a = from_entries(2, {{1, 1, 1.0f}, {2, 1, 4.0f}, {1, 2, 1.0f}, {2, 2, 1.0f}});
  // The largest entry is 4, so the limits are 0.1 * 4 = 0.4, which the 1 in row 1 meets, and 0.5 *
  // 4 = 2, which it does not.
  for (const auto& [u, row] : {std::pair{0.1f, 1}, std::pair{0.5f, 2}}) {
    block b(a, 2, 0);
    b.cntl[1] = u;
    b.call();
    ASSERT_EQ(b.status(), 0);
    EXPECT_EQ(b.ip[at(row - 1)], 1) << u;
    // iptru[0] is the 1-based last position of the U part. Used as a 0-based index it lands one
    // further on, at the head of the L part, where the pivot row is named.
    EXPECT_EQ(b.irnf[at(b.iptru[0])], row) << u;
  }
}

TEST_F(BlockFactorisation, SingularBlocksGiveStatusOneAndTheirRank) {
  // Two equal rows: the elimination cancels exactly, one column finds no pivot.
  for (const auto& f : families()) {
    const coo_matrix a = sparse_matrices::numerically_singular(f.make(), 4);
    block b(a, a.n, 0);
    b.call();
    SCOPED_TRACE(f.name);
    EXPECT_EQ(b.status(), 1);
    // Rank n - 1 leaves one row without a pivot, reported both in info[6] and in the header slot
    // irnf[1]. rebuild_error skips the column that found no pivot, so the factors must still be
    // accurate for the others.
    EXPECT_EQ(b.info[4], a.n - 1);
    EXPECT_EQ(b.info[6], 1);
    EXPECT_EQ(b.irnf[1], 1);
    EXPECT_LT(rebuild_error(b, a), 1e-5);
  }
  // An empty column and a zero row: rank 2 of 3, the unpivoted row listed
  // behind the packed part and numbered after the pivots.
  const coo_matrix z = from_entries(3, {{1, 1, 1.0f}, {3, 1, 1.0f}, {1, 3, 2.0f}, {3, 3, 5.0f}, {2, 2, 0.0f}});
  block b(z, 3, 0);
  b.call();
  EXPECT_EQ(b.status(), 1);
  EXPECT_EQ(b.info[4], 2);
  EXPECT_EQ(b.ip[1], 4);
  EXPECT_EQ(b.irnf[at(b.iptrl[2])], 2);
}

TEST_F(BlockFactorisation, ArgumentStatuses) {
  const coo_matrix a = from_entries(2, {{1, 1, 1.0f}, {2, 2, 1.0f}, {1, 2, 1.0f}});
  struct case_t {
    const char* label;
    std::function<void(block&)> change;
    int32_t status;
  };
  const std::vector<case_t> cases{
      {"M < 1", [](block& b) { b.m = 0; }, -1},
      {"N < 1", [](block& b) { b.n = 0; }, -1},
      {"NE <= 0", [](block& b) { b.ne = 0; }, -2},
      {"NP < 0", [](block& b) { b.np = -1; }, -7},
      {"NP > N", [](block& b) { b.np = 3; }, -7},
      {"LFACT short", [](block& b) { b.lfact = 4; }, -3},
      {"JOB 4", [](block& b) { b.job = 4; }, -5},
      {"JOB 2 after drops", [](block& b) { b.job = 2, b.irnf[0] = 1; }, -6},
      {"JOB 3 after drops", [](block& b) { b.job = 3, b.irnf[0] = 1; }, -6},
  };
  for (const auto& c : cases) {
    block b(a, 2, 0);
    // Filling info with 99 first shows that the call itself writes the status and info[3], even
    // when it rejects its arguments at once.
    b.info.fill(99);
    c.change(b);
    b.call();
    EXPECT_EQ(b.status(), c.status) << c.label;
    // Only a short LFACT reports a size. With m = 2 and ne = 3 the least accepted is max(2, 3 + 2)
    // = 5, one more than the 4 given.
    EXPECT_EQ(b.info[3], c.status == -3 ? 5 : 0) << c.label;
  }
}

TEST_F(BlockFactorisation, RepeatedRowInAColumn) {
  // Row 2 appears twice in column 2, which is refused with its own status and not summed.
  const coo_matrix a = from_entries(2, {{1, 1, 1.0f}, {2, 2, 1.0f}, {2, 2, 3.0f}});
  block b(a, 2, 0);
  b.call();
  EXPECT_EQ(b.status(), -4);
}

TEST_F(BlockFactorisation, SuspensionsGiveTheFactorsOfAmpleStorage) {
  for (const auto& f : families()) {
    const coo_matrix a = f.make();
    for (const int32_t np : {a.n, a.n / 2, 0}) {
      SCOPED_TRACE(std::string(f.name) + " NP=" + std::to_string(np));
      block ample(a, np, 0);
      ample.call();
      ASSERT_EQ(ample.status(), 0);
      // Starts from the smallest LFACT that passes the argument check, so factorising sparse
      // columns has to suspend on the way. With NP = 0 no suspension is demanded.
      block tight(a, np, std::max(a.n, static_cast<int32_t>(a.entries()) + 2));
      int32_t suspensions = 0;
      ASSERT_EQ(tight.call_growing(suspensions), 0);
      if (np > 0) {
        EXPECT_GE(suspensions, 2);
      }
      EXPECT_EQ(tight.hold.holdint[0], 0);
      // The packed part, then the full part's values, rows and pivot record.
      const int32_t mf = ample.irnf[1], nf = a.n - np, packed = ample.iptrl[at(a.n - 1)];
      // The full part adds mf * nf values but only mf + nf indices behind the packed part. With mf
      // = nf = 20 that is 400 values and 40 indices. Slots beyond these are not compared.
      const auto values = at(packed + mf * nf), indices = at(packed + mf + nf);
      std::vector<uint32_t> ample_bits, tight_bits;
      for (size_t p = 0; p < values; ++p) {
        // Bit patterns are compared instead of floats, so a resumed run must repeat the same
        // arithmetic, not just come close.
        ample_bits.push_back(bits(ample.fact[p]));
        tight_bits.push_back(bits(tight.fact[p]));
      }
      EXPECT_EQ(tight_bits, ample_bits);
      EXPECT_EQ(std::vector(tight.irnf.begin(), tight.irnf.begin() + static_cast<ptrdiff_t>(indices)),
                std::vector(ample.irnf.begin(), ample.irnf.begin() + static_cast<ptrdiff_t>(indices)));
      EXPECT_EQ(tight.iptrl, ample.iptrl);
      EXPECT_EQ(tight.iptru, ample.iptru);
      EXPECT_EQ(tight.ip, ample.ip);
      EXPECT_EQ(tight.info[4], ample.info[4]);
      EXPECT_EQ(tight.info[6], mf);
      EXPECT_EQ(bits(tight.rinfo), bits(ample.rinfo));
      EXPECT_LE(tight.info[3], tight.lfact);
    }
  }
}

TEST_F(BlockFactorisation, ResumptionWithoutEnoughGrowthStops) {
  const coo_matrix a = sparse_matrices::convection_diffusion(6, 1);
  const int32_t first = std::max(a.n, static_cast<int32_t>(a.entries()) + 2);
  // Each case alters one thing between the suspension and the resumption. text must appear in both
  // the output and errmes, printed only in the output; an empty printed matches anything.
  struct case_t {
    const char* label;
    std::function<void(block&)> change;
    const char* text;
    const char* printed;
  };
  const std::vector<case_t> cases{
      {"old LFACT", [](block&) {}, "E-Expect LFACTExtra > 0", "PreviousLFACT="},
      {"too little", [](block& b) { b.resize(b.hold.holdint[32] - 1); }, "E-Reallocation does not solve problem", ""},
      {"bad drop slot", [](block& b) { b.hold.holdint[2] = 2; }, "E-Unexpected HoldInt50B(3) value", ""},
      {"bad state", [](block& b) { b.hold.holdint[0] = 2; }, "E-Unexpected value of HoldInt50B(1)", ""},
  };
  for (const auto& c : cases) {
    block b(a, a.n, first);
    b.call();
    ASSERT_EQ(b.status(), 11) << c.label;
    EXPECT_EQ(b.hold.holdint[33], first);
    // The size asked for must exceed the old one, so the case that grows to one below it is still
    // too short to go on.
    EXPECT_GT(b.hold.holdint[32], first);
    c.change(b);
    const auto r = kopa_test::expect_captured_stop([&] { b.call(); });
    EXPECT_EQ(r.exit_code, 4) << c.label;
    EXPECT_THAT(r.out, HasSubstr(c.text)) << c.label;
    EXPECT_THAT(b.errmes, HasSubstr(c.text)) << c.label;
    EXPECT_THAT(r.out, HasSubstr(c.printed)) << c.label;
  }
}

TEST_F(BlockFactorisation, CountingModeGivesTheStorageNeeded) {
  for (const auto& f : families()) {
    for (const int32_t np : {f.make().n, f.make().n / 2}) {
      const coo_matrix a = f.make();
      block ample(a, np, 0);
      ample.call();
      ASSERT_EQ(ample.status(), 0);
      const int32_t minimum = std::max(a.n, static_cast<int32_t>(a.entries()) + 2);
      mzdebg::debg[mzdebg::size_only_when_short] = true;
      // Far too short: status -3 at once, not a suspension, with a size beyond
      // the given one and the rows recommended again as a permutation.
      block tight(a, np, minimum);
      tight.call();
      // Short by one: the U parts are dropped and the count goes on to the end.
      block near(a, np, ample.info[3] - 1);
      near.call();
      // Cleared before the assertions, because a failing ASSERT leaves the test at once and would
      // leave the global flag set for the tests that follow.
      mzdebg::debg[mzdebg::size_only_when_short] = false;
      SCOPED_TRACE(std::string(f.name) + " NP=" + std::to_string(np));
      EXPECT_EQ(tight.status(), -3);
      EXPECT_EQ(tight.hold.holdint[0], 0);
      EXPECT_GT(tight.info[3], minimum);
      std::vector<int32_t> pos = tight.ip;
      std::sort(pos.begin(), pos.end());
      for (int32_t i = 1; i <= a.n; ++i) ASSERT_EQ(pos[at(i - 1)], i);
      EXPECT_EQ(near.status(), -3);
      // The size reported by the count is used as it stands, and must be enough to finish without
      // a suspension.
      block enough(a, np, near.info[3]);
      enough.call();
      EXPECT_EQ(enough.status(), 0) << " INFO(4) " << near.info[3];
    }
  }
}

TEST_F(BlockFactorisation, RefactorisationReusesThePivots) {
  for (const auto& f : families()) {
    const coo_matrix a = f.make();
    for (const int32_t np : {a.n, a.n / 2}) {
      SCOPED_TRACE(std::string(f.name) + " NP=" + std::to_string(np));
      block b(a, np, 0);
      b.call();
      ASSERT_EQ(b.status(), 0);
      // Copies are needed because the second call writes its factors into the same arrays.
      const std::vector<float> first = b.fact;
      const std::vector<int32_t> first_rows = b.irnf;
      // The same values again: the same factors, bit for bit, full part
      // included.
      b.job = 2;
      b.call();
      ASSERT_EQ(b.status(), 0);
      EXPECT_EQ(b.info[4], a.n);
      const int32_t mf = b.irnf[1], packed = b.iptrl[at(a.n - 1)];
      for (size_t p = 0; p < at(packed + mf * (a.n - np)); ++p) ASSERT_EQ(bits(b.fact[p]), bits(first[p])) << p;
      EXPECT_EQ(b.irnf, first_rows);
      EXPECT_LE(b.info[3], b.lfact);
      // New values on the same pattern: factors of the new values.
      coo_matrix changed = a;
      // Scales the entries by 1.00 to 1.06 in turn, which keeps the pattern and leaves the old
      // pivots acceptable.
      for (size_t e = 0; e < changed.value.size(); ++e) changed.value[e] *= 1.0f + 0.01f * static_cast<float>(e % 7);
      block c(changed, np, 0);
      // The new block brings only its values; the pivot order, row indices and pointers come from
      // b. iq need not be copied, since both blocks use the natural column order.
      c.ip = b.ip;
      c.fact = b.fact, c.irnf = b.irnf, c.iptrl = b.iptrl, c.iptru = b.iptru;
      c.job = 2;
      c.call();
      ASSERT_EQ(c.status(), 0);
      EXPECT_LT(rebuild_error(c, changed), 1e-5);
    }
  }
}

TEST_F(BlockFactorisation, RefactorisationWithoutRoomForTheFullPartStops) {
  const coo_matrix a = sparse_matrices::economic(40, 8);
  block b(a, a.n / 2, 0);
  b.call();
  ASSERT_EQ(b.status(), 0);
  const int32_t mf = b.irnf[1], nf = a.n - b.np;
  ASSERT_GT(mf, 0);
  b.job = 2;
  // One position less than the packed part and the full part need together; the vectors keep their
  // length. With 300 packed positions and mf = nf = 20, LFACT is 699 and the IF2 expected below is
  // 699 - 20 + 1 = 680.
  b.lfact = b.iptrl[at(a.n - 1)] + mf * nf - 1;
  const auto r = kopa_test::expect_captured_stop([&] { b.call(); });
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.out, HasSubstr("IF2=" + std::to_string(b.lfact - mf + 1) + ", MF=" + std::to_string(mf)));
  EXPECT_THAT(r.out, HasSubstr(" is too small. [JOB=2]"));
  EXPECT_THAT(b.errmes, HasSubstr("E-LFACT too small. Full column case [JOB=2]"));
}

TEST_F(BlockFactorisation, JobThreeRebuildsTheOrderOfThePreviousFactors) {
  const coo_matrix a = sparse_matrices::economic(40, 6);
  block b(a, a.n, 0);
  b.call();
  ASSERT_EQ(b.status(), 0);
  const auto first = b.fact;
  const auto ip = b.ip;
  b.job = 3;
  // Wipes the row order, so the check that ip is back to its earlier value shows that job 3
  // recovers it from the stored factors, where job 2 in the tests above is handed it.
  std::iota(b.ip.begin(), b.ip.end(), 1);
  b.call();
  ASSERT_EQ(b.status(), 0);
  EXPECT_EQ(b.ip, ip);
  for (size_t p = 0; p < at(b.iptrl[at(a.n - 1)]); ++p) ASSERT_EQ(bits(b.fact[p]), bits(first[p])) << p;
}

TEST_F(BlockFactorisation, RefactorisationRejectsPivotsThatLostStability) {
  // Column 1 pivots on row 1 (2 against 1). New values: an exact zero pivot,
  // and a pivot of 0.01 beside an entry of 1 in its column, below the threshold
  // 0.1.
  const coo_matrix a = from_entries(2, {{1, 1, 2.0f}, {2, 1, 1.0f}, {1, 2, 1.0f}, {2, 2, 3.0f}});
  for (const auto& [pivot, status] : {std::pair{0.0f, -8}, std::pair{0.01f, -8}, std::pair{0.5f, 0}}) {
    block b(a, 2, 0);
    b.call();
    ASSERT_EQ(b.status(), 0);
    // aa[0] is the entry (1, 1), the pivot of column 1 beside an entry of 1. At the threshold 0.1,
    // 0.01 fails and 0.5 passes.
    b.aa[0] = pivot;
    b.job = 2;
    b.call();
    EXPECT_EQ(b.status(), status) << pivot;
  }
  // The second column's pivot becomes small only through its update: 1.05 - 1 *
  // 1 beside the entry 1 of row 3 in its L column.
  const coo_matrix c =
      from_entries(3, {{1, 1, 2.0f}, {2, 1, 1.0f}, {1, 2, 2.0f}, {2, 2, 3.0f}, {3, 2, 1.0f}, {3, 3, 1.0f}});
  block d(c, 3, 0);
  d.call();
  ASSERT_EQ(d.status(), 0);
  ASSERT_EQ(d.irnf[at(d.iptru[1])], 2);  // column 2 pivots on row 2
  // aa[3] is the entry (2, 2), behind two entries of column 1 and one of column 2. The update
  // leaves 0.05, below 0.1 * 1. The status is -9 for column 2, where the failures in column 1 gave
  // -8.
  d.aa[3] = 1.05f;
  d.job = 2;
  d.call();
  EXPECT_EQ(d.status(), -9);
}

TEST_F(BlockFactorisation, DebugTraces) {
  const coo_matrix a = sparse_matrices::circuit(120, 3);
  mzdebg::debg[mzdebg::ma50bg_progress] = true;
  const auto r = kopa_test::run_captured([&] {
    block b(a, a.n, 0);
    b.call();
  });
  mzdebg::debg[mzdebg::ma50bg_progress] = false;
  EXPECT_THAT(r.out, HasSubstr("MA50BG. When K=50, INFO(4)="));
  EXPECT_THAT(r.out, HasSubstr("MA50BG. When K=100, INFO(4)="));
  // Progress is printed at 50 and 100 but not at the final column, which is no multiple of 50.
  EXPECT_EQ(r.out.find("When K=120"), std::string::npos);
  const coo_matrix swap = from_entries(2, {{1, 1, 1.0f}, {2, 1, 4.0f}, {1, 2, 1.0f}, {2, 2, 1.0f}});
  mzdebg::debg[mzdebg::trace_pivot_row_changes] = true;
  const auto s = kopa_test::run_captured([&] {
    block b(swap, 2, 0);
    // Row 1 is recommended but its 1 is below 0.5 * 4 = 2, so the pivot moves to row 2 and the
    // trace has a change to report.
    b.cntl[1] = 0.5f;
    b.call();
  });
  mzdebg::debg[mzdebg::trace_pivot_row_changes] = false;
  EXPECT_THAT(s.out, HasSubstr(" [MA50BG. Recommended pivot number 1 changed to be in row 2.]"));
}

TEST_F(BlockFactorisation, FullPartTooLargeFor32BitsStops) {
  // A diagonal of 50,000 handed whole to the full part: 50,000 x 50,000
  // entries.
  coo_matrix a;
  a.n = 50000;
  for (int32_t i = 1; i <= a.n; ++i) a.add(i, i, 1.0f);
  // The product 2,500,000,000 exceeds the 32-bit limit of 2,147,483,647. LFACT is given explicitly
  // because the constructor's default size contains m * n and would overflow as well; n + 2 is the
  // least that passes the argument check.
  block b(a, 0, a.n + 2);
  const auto r = kopa_test::expect_captured_stop([&] { b.call(); });
  EXPECT_THAT(r.out, HasSubstr("Integer overflow calculating MF*NF since"));
  EXPECT_THAT(r.out, HasSubstr("MF=50000, NF=50000 (in pos 1)."));
  EXPECT_THAT(r.out, HasSubstr("for a submatrix with 50000 rows in a diagonal "
                               "block with 50000 rows."));
  EXPECT_THAT(r.out, HasSubstr("so must stop with an error."));
  EXPECT_THAT(b.errmes, HasSubstr("E-Integer overflow calculating MF*NF, pos 1"));
  EXPECT_NE(r.exit_code, 0);
}

}  // namespace

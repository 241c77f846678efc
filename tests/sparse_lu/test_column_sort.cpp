// The column sort and the machine constants.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>

#include "../support/sparse_matrices.h"
#include "lu_fixture.h"
#include "sparse_lu/column_sort.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using kopa_test::expect_captured_stop;

using ColumnSort = LuTest;

// A matrix as parallel arrays: entry k has value a[k], row inum[k] and column jnum[k], so the
// three must keep equal lengths and move together.
struct coo {
  std::vector<float> a;
  std::vector<int32_t> inum, jnum;
};

// Sorts and checks: columns in order, jptr the starts, every jnum -jdisp, the same
// multiset of entries.
void sort_and_check(coo m, int32_t nc, int32_t jdisp, std::string& errmes) {
  // The matrix is taken by value because mc20a sorts in place and overwrites jnum.
  const auto maxa = static_cast<int32_t>(m.a.size());
  std::multiset<std::tuple<int32_t, int32_t, float>> before, after;
  // The key uses the true column, jnum + jdisp: a stored 14 with jdisp -10 is column 4. A multiset
  // keeps duplicate entries apart in the count and leaves the order within a column free.
  for (int32_t k = 0; k < maxa; ++k) before.insert({m.jnum[k] + jdisp, m.inum[k], m.a[k]});
  // No start can be -5, so a slot left unset fails the check on the first start or the begin <=
  // end check below.
  std::vector<int32_t> jptr(static_cast<size_t>(nc), -5);
  sparse_lu::mc20a(nc, maxa, m.a, m.inum, jptr, m.jnum, jdisp, errmes);
  ASSERT_EQ(jptr.at(0), 1);
  for (int32_t j = 1; j <= nc; ++j) {
    // Starts count from 1 and jptr has no closing element, so the last column ends at maxa + 1.
    const int32_t begin = jptr[j - 1], end = j < nc ? jptr[j] : maxa + 1;
    ASSERT_LE(begin, end) << "column " << j;
    // The column is now read from jptr, since jnum no longer holds it.
    for (int32_t p = begin; p < end; ++p) after.insert({j, m.inum[p - 1], m.a[p - 1]});
  }
  EXPECT_EQ(before, after);
  for (const int32_t v : m.jnum) ASSERT_EQ(v, -jdisp);
}

TEST_F(ColumnSort, SortsIntoColumnOrderInPlace) {
  // Already in order: nothing moves.
  coo m{{1, 2, 3, 4}, {1, 2, 1, 3}, {1, 1, 2, 3}};
  std::vector<int32_t> jptr(3);
  auto a = m.a;
  auto inum = m.inum;
  sparse_lu::mc20a(3, 4, a, inum, jptr, m.jnum, 0, errmes);
  EXPECT_EQ(a, m.a);
  EXPECT_EQ(inum, m.inum);
  // Columns 1, 1, 2, 3 put two entries in column 1, hence the starts 1, 3, 4.
  EXPECT_THAT(jptr, ElementsAre(1, 3, 4));
  EXPECT_THAT(m.jnum, ElementsAre(0, 0, 0, 0));

  // Empty columns take the start of the next one; an offset column numbering.
  sort_and_check({{5, 6, 7}, {1, 2, 3}, {4, 1, 4}}, 5, 0, errmes);
  sort_and_check({{5, 6, 7}, {1, 2, 3}, {14, 11, 14}}, 5, -10, errmes);
  std::vector<int32_t> jp(5);
  coo e{{5, 6, 7}, {1, 2, 3}, {4, 1, 4}};
  sparse_lu::mc20a(5, 3, e.a, e.inum, jp, e.jnum, 0, errmes);
  // Column 1 holds position 1, columns 2 and 3 are empty and share start 2 with column 4, and the
  // empty last column gets maxa + 1 = 4.
  EXPECT_THAT(jp, ElementsAre(1, 2, 2, 2, 4));

  // The generated families, shuffled.
  for (const auto& mat : {sparse_matrices::circuit(300, 3), sparse_matrices::convection_diffusion(12, 4),
                          sparse_matrices::economic(200, 5)}) {
    coo c{mat.value, mat.row, mat.col};
    std::mt19937_64 g(7);
    for (size_t k = c.a.size(); k > 1; --k) {
      // One j serves all three swaps, which keeps each value with its row and column; the fixed
      // seed makes a failure repeatable.
      const size_t j = g() % k;
      std::swap(c.a[k - 1], c.a[j]);
      std::swap(c.inum[k - 1], c.inum[j]);
      std::swap(c.jnum[k - 1], c.jnum[j]);
    }
    sort_and_check(c, mat.n, 0, errmes);
  }
}

// A column outside 1 .. nc, or arrays shorter than the counts, stop before anything moves.
TEST_F(ColumnSort, ArgumentsBeyondTheArraysStop) {
  struct scase {
    int32_t nc, maxa;
    std::vector<int32_t> jnum;
    size_t jptr;
    const char* text;
  };
  const std::vector<scase> cases = {
      {3, 3, {1, 4, 2}, 3, "E-Column number out of range"},
      {3, 3, {1, 0, 2}, 3, "E-Column number out of range"},
      {3, 4, {1, 2, 3}, 3, "E-Arrays shorter than MAXA or NC"},
      {4, 3, {1, 2, 3}, 3, "E-Arrays shorter than MAXA or NC"},
  };
  for (const auto& c : cases) {
    std::vector<float> a{1, 2, 3};
    // The arrays hold three entries, so maxa = 4 overruns them in the third case and nc = 4
    // overruns jptr in the fourth.
    std::vector<int32_t> inum{1, 2, 3}, jnum = c.jnum, jptr(c.jptr);
    const auto r = expect_captured_stop([&] { sparse_lu::mc20a(c.nc, c.maxa, a, inum, jptr, jnum, 0, errmes); });
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_THAT(r.text, HasSubstr(c.text));
    EXPECT_THAT(a, ElementsAre(1, 2, 3));
    EXPECT_EQ(jnum, c.jnum);
  }
}

TEST_F(ColumnSort, MachineConstants) {
  EXPECT_EQ(sparse_lu::fd05a(1), 1.1921E-07f);
  EXPECT_EQ(sparse_lu::fd05a(2), 5.96047E-08f);
  EXPECT_EQ(sparse_lu::fd05a(3), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(sparse_lu::fd05a(4), 1.1755E-38f);
  // Compared with rounded decimal literals, not numeric_limits: this one lies just above the
  // smallest normal float, and the next just below the largest float.
  EXPECT_EQ(sparse_lu::fd05a(5), 3.40281E+38f);
  EXPECT_GT(1.0f + sparse_lu::fd05a(1), 1.0f);
  EXPECT_EQ(sparse_lu::fd05ad(1), 2.22044604925032E-16);
  EXPECT_EQ(sparse_lu::fd05ad(2), 1.11022302462517E-16);
  EXPECT_EQ(sparse_lu::fd05ad(3), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(sparse_lu::fd05ad(4), 2.22507385850721E-308);
  EXPECT_EQ(sparse_lu::fd05ad(5), 1.79769313486231E+308);
  struct ecase {
    int32_t inum;
    bool dbl;
    // The number is right-aligned in three characters, so -12 leaves no blank after the equals
    // sign.
    const char* line;
  };
  const std::vector<ecase> cases = {
      {0, false, " INUM =  0 OUT OF RANGE IN FD05A. EXECUTION TERMINATED."},
      {6, false, " INUM =  6 OUT OF RANGE IN FD05A. EXECUTION TERMINATED."},
      {-12, true, " INUM =-12 OUT OF RANGE IN FD05AD. EXECUTION TERMINATED."},
  };
  for (const auto& c : cases) {
    const auto r = expect_captured_stop([&] { c.dbl ? (void)sparse_lu::fd05ad(c.inum) : (void)sparse_lu::fd05a(c.inum); });
    // This stop exits with 0, unlike the 4 of the mc20a stops.
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_THAT(r.lines, ElementsAre(c.line));
  }
}

}  // namespace

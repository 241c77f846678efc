// The block interface of the pivot search: status words and orders of regular blocks,
// the singularity analysis of blocks with an exactly dependent set of columns (the set
// found is checked in double precision: dependent, and minimal where the analysis ends
// fully), and the matrix file loader on good and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "../support/lu_records.h"
#include "command_file/sim_settings.h"
#include "lu_fixture.h"
#include "sparse_lu/block_interface.h"
#include "sparse_lu/pivot_search.h"
#include "../support/capture.h"
#include "../support/sparse_matrices.h"
#include "../support/stops.h"

namespace {

using ma50flo_types::block_vectors;
using sparse_matrices::coo_matrix;

// A square block from its rows (the nonzeros stored).
coo_matrix from_rows(const std::vector<std::vector<float>>& rows) {
  coo_matrix b;
  b.n = static_cast<int32_t>(rows.size());
  for (int32_t r = 0; r < b.n; ++r)
    for (int32_t c = 0; c < b.n; ++c)
      if (rows[r][c] != 0.0f) b.add(r + 1, c + 1, rows[r][c]);
  return b;
}

// The block with column `copy` replaced by an exact copy of column `of`.
coo_matrix with_copied_column(const coo_matrix& m, int32_t copy, int32_t of) {
  coo_matrix out;
  out.n = m.n;
  for (size_t e = 0; e < m.row.size(); ++e) {
    if (m.col[e] != copy) out.add(m.row[e], m.col[e], m.value[e]);
    if (m.col[e] == of) out.add(m.row[e], copy, m.value[e]);
  }
  return out;
}

struct outcome {
  std::vector<int32_t> ip, iq;
  int32_t np = -1;
  std::vector<int32_t> info = std::vector<int32_t>(7, -9);
  float rinfo = 0.0f;
  std::string out;
};

// Rank of the listed columns (1-based) of a block, by elimination with partial pivoting
// in double precision; entries below 1e-9 of the largest count as zero.
int32_t rank_of(const coo_matrix& b, const std::vector<int32_t>& cols) {
  std::vector<std::vector<double>> a(cols.size(), std::vector<double>(static_cast<size_t>(b.n), 0.0));
  double scale = 0.0;
  for (size_t e = 0; e < b.row.size(); ++e)
    for (size_t k = 0; k < cols.size(); ++k)
      if (b.col[e] == cols[k]) {
        a[k][static_cast<size_t>(b.row[e] - 1)] = b.value[e];
        scale = std::max(scale, std::fabs(static_cast<double>(b.value[e])));
      }
  int32_t rank = 0;
  std::vector<bool> row_used(static_cast<size_t>(b.n), false);
  for (auto& col : a) {
    size_t best = 0;
    double big = 0.0;
    for (size_t r = 0; r < col.size(); ++r)
      if (!row_used[r] && std::fabs(col[r]) > big) big = std::fabs(col[best = r]);
    if (big <= 1e-9 * scale) continue;
    ++rank;
    row_used[best] = true;
    for (auto& other : a) {
      if (&other == &col || other[best] == 0.0) continue;
      const double f = other[best] / col[best];
      for (size_t r = 0; r < col.size(); ++r) other[r] -= f * col[r];
    }
  }
  return rank;
}

// The columns are dependent; with `minimal`, leaving out any one makes them independent.
void expect_dependent_set(const coo_matrix& b, std::vector<int32_t> cols, bool minimal) {
  ASSERT_FALSE(cols.empty());
  EXPECT_LT(rank_of(b, cols), static_cast<int32_t>(cols.size()));
  if (!minimal) return;
  for (size_t k = 0; k < cols.size(); ++k) {
    std::vector<int32_t> rest = cols;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(k));
    EXPECT_EQ(rank_of(b, rest), static_cast<int32_t>(rest.size())) << "without column " << cols[k];
  }
}

std::vector<int32_t> one_to(int32_t n) {
  std::vector<int32_t> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), 1);
  return v;
}

class BlockInterface : public LuTest {
 protected:
  void SetUp() override {
    LuTest::SetUp();
    m_ma50flo.pivs.resize(4);
  }

  std::optional<std::vector<int32_t>> lindepj;
  ma50flo_types::block_vectors v;
  sparse_lu::pivot_search_work w;

  // One block through the interface with threshold u.
  outcome run(const coo_matrix& b, float u, int32_t iblock = 1) {
    const auto c = sparse_matrices::to_columns(b);
    const int32_t n = b.n, ne = static_cast<int32_t>(b.entries());
    outcome o;
    o.ip.assign(static_cast<size_t>(n) + 1, 0);
    o.iq.assign(static_cast<size_t>(n) + 1, 0);
    for (int32_t j = 1; j <= n; ++j)
      o.iq[static_cast<size_t>(j)] = static_cast<int32_t>(c.start[static_cast<size_t>(j - 1)]);
    const std::vector<float> cntl{0.0f, u, 0.0f, 0.0f};
    const std::vector<int32_t> icntl(7, 0);
    o.out = kopa_test::stdout_of([&] {
      sparse_lu::m_ma50flo::ma48interface(n, n, ne, ne, c.value, c.row, o.iq, cntl, icntl, o.ip, o.np, o.info,
                                          o.rinfo, iblock, lindepj, ::m_ma50flo, v, w);
    });
    return o;
  }

  // run in a fresh run, lindepj not yet allocated.
  outcome run_anew(const coo_matrix& b, float u) {
    fresh();
    m_ma50flo.pivs.resize(4);
    lindepj.reset();
    return run(b, u);
  }

  // The columns of lindepj, ascending.
  std::vector<int32_t> dependent_columns() const {
    if (!lindepj) return {};
    std::vector<int32_t> cols(lindepj->begin() + 1, lindepj->end());
    std::sort(cols.begin(), cols.end());
    return cols;
  }
};

// ip and iq are permutations, and the np pivots (row at position k, column iq(k)) taken
// in order leave a nonzero pivot at every step of an elimination in double precision.
void expect_full_pivot_sequence(const coo_matrix& b, const outcome& o) {
  const int32_t n = b.n;
  std::vector<int32_t> p(o.ip.begin() + 1, o.ip.end()), q(o.iq.begin() + 1, o.iq.end());
  std::sort(p.begin(), p.end());
  std::sort(q.begin(), q.end());
  ASSERT_EQ(p, one_to(n));
  ASSERT_EQ(q, one_to(n));
  std::vector<std::vector<double>> a(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
  for (size_t e = 0; e < b.row.size(); ++e)
    a[static_cast<size_t>(o.ip[static_cast<size_t>(b.row[e])] - 1)][static_cast<size_t>(b.col[e] - 1)] = b.value[e];
  for (int32_t k = 0; k < o.np; ++k) {
    const auto c = static_cast<size_t>(o.iq[static_cast<size_t>(k) + 1] - 1);
    const double piv = a[static_cast<size_t>(k)][c];
    ASSERT_NE(piv, 0.0) << "pivot " << k + 1;
    const auto& pivot_row = a[static_cast<size_t>(k)];
    for (int32_t r = k + 1; r < n; ++r) {
      auto& row = a[static_cast<size_t>(r)];
      const double f = row[c] / piv;
      if (f == 0.0) continue;
      for (size_t j = 0; j < row.size(); ++j) row[j] -= f * pivot_row[j];
    }
  }
}

TEST_F(BlockInterface, RegularBlocksGiveAFullPivotSequenceAndTheStatusWords) {
  struct case_t {
    const char* label;
    coo_matrix b;
    float u;
    int32_t dense;  // columns left to the dense remainder
  };
  const std::vector<case_t> cases{
      {"3 x 3 by hand", from_rows({{4, 1, 0}, {1, 4, 1}, {0, 1, 4}}), 0.1f, 0},
      {"permuted diagonal", from_rows({{0, 0, 3}, {2, 0, 0}, {0, 5, 0}}), 0.5f, 0},
      {"tiny after elimination", from_rows({{1, 1}, {1, 1.0f + 0x1.0p-20f}}), 0.1f, 0},
      {"convection-diffusion 8 x 8 grid", sparse_matrices::convection_diffusion(8, 3), 0.1f, 0},
      {"circuit of 300 nodes", sparse_matrices::circuit(300, 5), 0.1f, 32},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.label);
    const outcome o = run_anew(c.b, c.u);
    EXPECT_EQ(o.np, c.b.n - c.dense);
    EXPECT_EQ(o.info, (std::vector<int32_t>{0, 0, static_cast<int32_t>(c.b.entries()), 0, c.b.n, 0, c.dense}));
    EXPECT_EQ(o.rinfo, 1.0e7f);
    EXPECT_FALSE(lindepj.has_value());
    EXPECT_EQ(o.out, "");
    expect_full_pivot_sequence(c.b, o);
  }
  // Column 1 offers row 1 (entry 1, a row of one entry: cost 0) and row 2 (entry 2): row
  // 1 passes a threshold of 0.1 but not one of 1, which is what NaN and 7 become.
  const coo_matrix b = from_rows({{1, 0, 0}, {2, 1, 1}, {0, 1, 2}});
  for (const float u : {0.1f, std::nanf(""), 7.0f}) {
    SCOPED_TRACE(u);
    run_anew(b, u);
    const pivot_save& p = m_ma50flo.pivs[1];
    ASSERT_GE(p.nselect, 1);
    EXPECT_EQ(p.ipiv[1] == 1 && p.jpiv[1] == 1, u == 0.1f);
  }
}

// Blocks with an exactly dependent set of columns: the zero column found by the search is
// narrowed to that set.
TEST_F(BlockInterface, ANumericallySingularBlockGivesItsDependentColumns) {
  struct case_t {
    const char* label;
    coo_matrix b;
    std::vector<int32_t> expected;  // the set, ascending
  };
  // Powers of two keep every elimination exact: column 5 = column 1 + column 2.
  const coo_matrix sum_block =
      from_rows({{2, 0, 0, 0, 2}, {1, 1, 0, 0, 2}, {0, 4, 1, 0, 4}, {0, 0, 2, 1, 0}, {0, 0, 0, 4, 0}});
  const std::vector<case_t> cases{
      {"column 3 empty", from_rows({{1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {4, 0, 0, 2}}), {3}},
      {"column 3 stored zeros only", [] {
         coo_matrix b = from_rows({{1, 2, 0}, {0, 1, 0}, {0, 0, 0}});
         b.add(3, 3, 0.0f);
         b.add(1, 3, 0.0f);
         return b;
       }(), {3}},
      {"column 5 the sum of columns 1 and 2", sum_block, {1, 2, 5}},
      {"convection-diffusion with column 40 a copy of column 7",
       with_copied_column(sparse_matrices::convection_diffusion(8, 2), 40, 7), {7, 40}},
      {"circuit with column 3 a copy of column 250",
       with_copied_column(sparse_matrices::circuit(300, 9), 3, 250), {3, 250}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.label);
    const outcome o = run_anew(c.b, 0.1f);
    EXPECT_EQ(o.info[0], 1);
    EXPECT_EQ(o.info[2], static_cast<int32_t>(c.b.entries()));
    EXPECT_EQ(o.info[4], c.b.n - 1);
    EXPECT_EQ(o.info[6], c.b.n - o.np);
    EXPECT_EQ(o.rinfo, 1.0e7f);
    ASSERT_TRUE(lindepj.has_value());
    EXPECT_EQ(dependent_columns(), c.expected);
    expect_dependent_set(c.b, dependent_columns(), true);
    EXPECT_NE(o.out.find("Found numerical singularity in model. Starting the analysis:"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Fully analysed singularity. Please see below for involved components."), std::string::npos)
        << o.out;
  }
}

// Once one block has been analysed, a later singular block only sets its status words.
TEST_F(BlockInterface, ASecondSingularBlockIsNotAnalysedAgain) {
  const coo_matrix b = from_rows({{1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {4, 0, 0, 2}});
  run(b, 0.1f, 1);
  ASSERT_EQ(lindepj, (std::vector<int32_t>{0, 3}));
  const coo_matrix second = from_rows({{1, 1, 2}, {2, 2, 0}, {0, 0, 1}});
  const outcome o = run(second, 0.1f, 2);
  EXPECT_EQ(o.info[0], 1);
  EXPECT_EQ(o.info[4], 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(lindepj, (std::vector<int32_t>{0, 3}));
}

TEST_F(BlockInterface, ArgumentsShorterThanTheBlockStop) {
  const coo_matrix b = from_rows({{1, 0}, {0, 1}});
  const auto c = sparse_matrices::to_columns(b);
  struct case_t {
    const char* label;
    size_t ip, iq, cntl, info;
  };
  const std::vector<case_t> cases{
      {"ip", 2, 3, 4, 7}, {"iq", 3, 2, 4, 7}, {"cntl", 3, 3, 1, 7}, {"info", 3, 3, 4, 6}};
  for (const case_t& k : cases) {
    std::vector<int32_t> ip(k.ip), iq(k.iq, 1), info(k.info), icntl(7);
    std::vector<float> cntl(k.cntl, 0.1f);
    ma50flo_types::block_vectors v;
    sparse_lu::pivot_search_work w;
    int32_t np = 0;
    float rinfo = 0.0f;
    const auto r = kopa_test::expect_captured_stop([&] {
      sparse_lu::m_ma50flo::ma48interface(2, 2, 2, 2, c.value, c.row, iq, cntl, icntl, ip, np, info, rinfo, 1,
                                          lindepj, ::m_ma50flo, v, w);
    });
    EXPECT_EQ(r.exit_code, 4) << k.label;
    EXPECT_NE(r.out.find("E-Block arguments shorter than the block"), std::string::npos) << k.label << r.out;
  }
}

// A matrix file: sequential unformatted records, each framed by its byte length.
struct matrix_file {
  std::string bytes;
  template <typename T>
  matrix_file& record(const std::vector<T>& values) {
    const auto len = static_cast<uint32_t>(values.size() * sizeof(T));
    std::string data(len, '\0');
    if (len > 0) std::memcpy(data.data(), values.data(), len);
    return raw(len, data, len);
  }
  matrix_file& raw(uint32_t head, const std::string& data, uint32_t tail) {
    bytes.append(reinterpret_cast<const char*>(&head), 4).append(data).append(reinterpret_cast<const char*>(&tail), 4);
    return *this;
  }
};

// 3 x 3, column 1 rows 3 and 1 (unsorted), column 2 row 2, column 3 rows 1 and 3.
matrix_file good_file() {
  matrix_file f;
  f.record(std::vector<int32_t>{3, 3, 5})
      .record(std::vector<int32_t>{3, 1, 2, 1, 3})
      .record(std::vector<int32_t>{1, 3, 4})
      .record(std::vector<float>{6.0f, 1.0f, 2.0f, 3.0f, 4.0f});
  return f;
}

TEST_F(BlockInterface, AMatrixFileLoadsTheBlockItHolds) {
  kopa_test::write_file(dir_ / "mat.dat", good_file().bytes);
  block_vectors v;
  int32_t m = 0, n = 0, ne = 0;
  ma50flo_methods::parse_matrix(v, m, n, ne, dir_ / "mat.dat");
  EXPECT_EQ(std::vector<int32_t>({m, n, ne}), std::vector<int32_t>({3, 3, 5}));
  ASSERT_EQ(v.col_row_map.size(), 4u);
  auto rows_of = [](const ma50flo_types::ivec_p& x) {
    return std::vector<int32_t>(x.ivec.begin(), x.ivec.begin() + x.vec_len);
  };
  EXPECT_EQ(rows_of(v.col_row_map[1]), std::vector<int32_t>({1, 3}));
  EXPECT_EQ(std::vector<float>(v.vals[1].rvec.begin(), v.vals[1].rvec.begin() + 2), std::vector<float>({1.0f, 6.0f}));
  EXPECT_EQ(rows_of(v.col_row_map[2]), std::vector<int32_t>({2}));
  EXPECT_EQ(rows_of(v.col_row_map[3]), std::vector<int32_t>({1, 3}));
  EXPECT_EQ(rows_of(v.row_col_map[1]), std::vector<int32_t>({1, 3}));
  EXPECT_EQ(rows_of(v.row_col_map[2]), std::vector<int32_t>({2}));
  EXPECT_FALSE(unit_io::is_open(ma50flo_methods::matrix_file_unit));
}

// A damaged file is the user's error, named with its fault; nothing is read beyond it.
TEST_F(BlockInterface, ADamagedMatrixFileStopsNamingIt) {
  const std::vector<int32_t> sizes{3, 3, 5}, rows{3, 1, 2, 1, 3}, starts{1, 3, 4};
  const std::vector<float> vals{6, 1, 2, 3, 4};
  auto with = [&](std::vector<int32_t> s, std::vector<int32_t> r, std::vector<int32_t> st, std::vector<float> v) {
    matrix_file f;
    f.record(s).record(r).record(st).record(v);
    return f.bytes;
  };
  const std::string good = good_file().bytes;
  struct case_t {
    const char* label;
    std::string bytes;  // the file; none when empty
    const char* fault;
  };
  const std::vector<case_t> cases{
      {"no file", "", "cannot be opened"},
      {"three records", matrix_file{}.record(sizes).record(rows).record(starts).bytes, "fewer than four whole records"},
      {"cut in the last record", good.substr(0, good.size() - 6), "fewer than four whole records"},
      {"length word beyond the file",
       matrix_file{}.record(sizes).record(rows).record(starts).raw(4000, "abcd", 4000).bytes,
       "fewer than four whole records"},
      {"two sizes", with({3, 3}, rows, starts, vals), "record 1 does not hold three sizes"},
      {"negative entry count", with({3, 3, -5}, rows, starts, vals), "negative size"},
      {"more entries than rows stored", with({3, 3, 6}, rows, starts, vals), "record 2 does not hold"},
      {"more columns than starts", with({3, 4, 5}, rows, starts, vals), "record 3 does not hold"},
      {"fewer values", with(sizes, rows, starts, {6, 1, 2, 3}), "record 4 does not hold"},
      {"huge row count", with({2147483647, 3, 5}, rows, starts, vals), "more rows than columns and entries"},
      {"row number beyond the block", with(sizes, {3, 1, 2, 1, 4}, starts, vals), "Row number outside the block"},
      {"row number 0", with(sizes, {3, 0, 2, 1, 3}, starts, vals), "Row number outside the block"},
      {"starts going back", with(sizes, rows, {1, 4, 3}, vals), "Column starts out of order"},
      {"start beyond the entries", with(sizes, rows, {1, 3, 7}, vals), "Column starts out of order"},
      {"first start not 1", with(sizes, rows, {2, 3, 4}, vals), "Column starts out of order"},
      {"an entry twice", with(sizes, {3, 3, 2, 1, 3}, starts, vals), "Entry repeated in the block"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.label);
    const auto file = dir_ / "mat.dat";
    std::filesystem::remove(file);
    if (!c.bytes.empty()) kopa_test::write_file(file, c.bytes);
    block_vectors v;
    int32_t m = 0, n = 0, ne = 0;
    const auto r = kopa_test::expect_captured_stop([&] { ma50flo_methods::parse_matrix(v, m, n, ne, file); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("E-Damaged or missing matrix file"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(file.string()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.fault), std::string::npos) << r.out;
    fresh();
  }
}

// Rows made equal in seeded test matrices: whenever the search meets an exact zero column
// the analysis names columns, and when it ends fully they are dependent in double
// precision; otherwise it warns that the set is only part of the dependent system.
TEST_F(BlockInterface, SeededSingularMatricesNameDependentColumns) {
  struct case_t {
    const char* label;
    coo_matrix b;
  };
  std::vector<case_t> cases;
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    cases.push_back({"economic", sparse_matrices::numerically_singular(sparse_matrices::economic(120, seed), seed)});
    cases.push_back({"circuit", sparse_matrices::numerically_singular(sparse_matrices::circuit(150, seed), seed)});
    cases.push_back(
        {"convection", sparse_matrices::numerically_singular(sparse_matrices::convection_diffusion(9, seed), seed)});
  }
  int32_t analysed = 0;
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.label);
    const outcome o = run_anew(c.b, 0.1f);
    if (o.info[0] == 0) continue;
    ASSERT_TRUE(lindepj.has_value());
    EXPECT_LE(lindepj->size(), 21u);
    if (o.out.find("Fully analysed singularity. Please see below for involved components.") == std::string::npos) {
      // The analysis could not narrow the set: a blank line, the warning and the advice.
      EXPECT_NE(o.out.find("\n    %%W-Failed to fully analyse singularity due to numerics\n"
                           "    The following output will only contain a subset of the linear dependent system\n"),
                std::string::npos)
          << o.out;
      continue;
    }
    ++analysed;
    expect_dependent_set(c.b, dependent_columns(), false);
  }
  EXPECT_GT(analysed, 0);
}

}  // namespace

// The left-hand side and a right-hand side of a small hand-made matrix, where each
// column's fate can be read off: an exogenous variable's columns go, explicit zeros stay,
// a partly shocked variable uses only its listed components' shocks.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/units.h"
#include "header_array/seq_binary.h"
#include "linear_solve/lhs_assembly.h"
#include "linear_solve/right_hand_sides.h"

namespace {

using testing::HasSubstr;

// Three variables of 1, 3 and 1 components, five columns over rows 1 .. 3:
//   col 1 (v1): (1, 1.0)             col 2 (v2.1): (2, 2.0) (3, 0.0)
//   col 3 (v2.2): (1, 3.0)           col 4 (v2.3): (3, 4.0)     col 5 (v3): (2, 5.0) (1, 6.0)
struct small_matrix {
  std::vector<float> a{1.0f, 2.0f, 0.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  std::vector<int32_t> irn{1, 2, 3, 1, 3, 2, 1};
  std::vector<int32_t> icn = std::vector<int32_t>(7, 0);
  std::vector<int32_t> colptr{1, 2, 4, 5, 6, 8};
  std::vector<int32_t> vectle{1, 3, 1};
};

class SmallColumns : public kopa_test::run_state {
 protected:
  std::string errmes = std::string(70, ' ');
  linear_solve::name_tables by_number{false, false, false, false, false};
  bool lhsing = false;  // set by an empty row or column
};

TEST_F(SmallColumns, LeftHandSideKeepsChosenColumnsInOrder) {
  // v1 exogenous, v2 components 1 and 3 endogenous, v3 endogenous: LHS columns v2.1,
  // v2.3, v3, the explicit zero of v2.1 kept.
  small_matrix m;
  const std::vector<int32_t> count{0, 2, 1}, list{1, 3};
  int32_t lhsnz = 0;
  const auto r = kopa_test::run_captured([&] {
    lhsnz = linear_solve::ylflhm("yl", m.vectle, 3, {count, list, 2}, m.a, m.irn, m.icn, m.colptr, 5, by_number, 0, 0,
                                 0, lhsing, errmes);
  });
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_EQ(lhsnz, 5);
  EXPECT_EQ(std::vector<float>(m.a.begin(), m.a.begin() + 5), (std::vector<float>{2.0f, 0.0f, 4.0f, 5.0f, 6.0f}));
  EXPECT_EQ(std::vector<int32_t>(m.irn.begin(), m.irn.begin() + 5), (std::vector<int32_t>{2, 3, 3, 2, 1}));
  EXPECT_EQ(std::vector<int32_t>(m.icn.begin(), m.icn.begin() + 5), (std::vector<int32_t>{1, 1, 2, 3, 3}));
  EXPECT_EQ(std::vector<int32_t>(m.colptr.begin(), m.colptr.begin() + 4), (std::vector<int32_t>{1, 3, 4, 6}));
}

TEST_F(SmallColumns, LeftHandSideRefusesWhatItCannotBuild) {
  const std::vector<int32_t> all{1, 3, 1}, list{};
  struct row {
    const char* what;
    const char* caller;
    int32_t drowp;
    const char* text;
  };
  const row rows[] = {{"unknown caller", "kv", 6, "E-Unexpected CALLER"},
                      {"more columns than the row pointers hold", "mz", 5, "E--TYPE: 3  POSITION: 250"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    small_matrix m;
    const auto out = kopa_test::expect_captured_stop([&] {
      linear_solve::ylflhm(r.caller, m.vectle, 5, {all, list, 0}, m.a, m.irn, m.icn, m.colptr, r.drowp, by_number, 0, 0,
                           0, lhsing, errmes);
    });
    EXPECT_THAT(out.text + out.out, HasSubstr(r.text));
  }
}

TEST_F(SmallColumns, RightHandSideOfPartlyShockedVariable) {
  // v2 shocked in components 3 and 1 (listed in increasing order: shocks 10 for 1, 20
  // for 3), v3 with 100; scaling in place leaves each shocked column times its shock.
  small_matrix m;
  const std::vector<int32_t> count{0, 2, 1}, list{1, 3};
  const std::vector<float> shock{10.0f, 20.0f, 100.0f};
  std::vector<float> sbtcol(3, -1.0f);
  std::vector<int32_t> nshcol(3), nindiv(3);
  linear_solve::rhs_outputs out;
  out.shinic = true;
  const auto n = linear_solve::ylcirh(m.vectle, 3, {count, list, 2}, shock, out, m.a, m.irn, m.colptr, sbtcol, nshcol,
                                      nindiv, errmes);
  EXPECT_EQ(n.nshuse, 3);
  EXPECT_EQ(n.numrhs, 0);
  // Row 1: 6 x 100; row 2: 2 x 10 + 5 x 100; row 3: 0 x 10 + 4 x 20.
  EXPECT_EQ(sbtcol, (std::vector<float>{600.0f, 520.0f, 80.0f}));
  EXPECT_EQ(m.a, (std::vector<float>{1.0f, 20.0f, 0.0f, 3.0f, 80.0f, 500.0f, 600.0f}));
}

class SmallColumnsOnFile : public kopa_test::run_state_in_dir {
 protected:
  SmallColumnsOnFile() : run_state_in_dir("linear_solve") {}
  std::string errmes = std::string(70, ' ');
};

TEST_F(SmallColumnsOnFile, IndividualColumnsAndTheTotalAreWritten) {
  // v2 shocked in components 1 and 3, v3 shocked; written individually: v2.3 and v3
  // (v2.1 is shocked but not chosen), then the total.
  small_matrix m;
  const std::vector<int32_t> count{0, 2, 1}, list{1, 3}, individual_count{0, 1, 1}, individual_list{3};
  const std::vector<float> shock{10.0f, 20.0f, 100.0f};
  std::vector<float> sbtcol(3);
  std::vector<int32_t> nshcol(3), nindiv(3);
  int32_t unit = 0;
  bool opened = false;
  qduni2("new", unit, "TEST  ", errmes);
  opflpn(unit, (dir_ / "columns.bin").string(), "new", "unformatted", opened, errmes);
  ASSERT_TRUE(opened);
  linear_solve::rhs_outputs out;
  out.anyivc = out.tconrh = true;
  out.isup16 = 1;
  out.individual = {individual_count, individual_list, 1};
  out.rhsuni = unit;
  out.mmrlr = out.mmrli = 100;
  out.mmtend = 3;
  linear_solve::rhs_counts n;
  const auto r = kopa_test::run_captured([&] {
    n = linear_solve::ylcirh(m.vectle, 3, {count, list, 2}, shock, out, m.a, m.irn, m.colptr, sbtcol, nshcol, nindiv,
                             errmes);
  });
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_EQ(n.numrhs, 2);
  EXPECT_THAT(r.out, HasSubstr(" KVAR = 2"));
  EXPECT_THAT(r.out, HasSubstr(" J = 3,   KK = 1"));

  qdrew(unit, errmes);
  struct column {
    int32_t k, i;
    std::vector<float> values;
    std::vector<int32_t> rows;
  };
  const column expected[] = {{2, 3, {4.0f}, {3}}, {3, 1, {5.0f, 6.0f}, {2, 1}}};
  const auto read_pair = [&] {
    std::vector<std::byte> rec;
    EXPECT_EQ(unit_io::read_record(unit, rec), 0);
    std::array<int32_t, 2> pair{};
    EXPECT_EQ(rec.size(), sizeof pair);
    std::memcpy(pair.data(), rec.data(), std::min(rec.size(), sizeof pair));
    return pair;
  };
  for (const auto& c : expected) {
    EXPECT_EQ(read_pair(), (std::array<int32_t, 2>{c.k, c.i}));
    std::vector<float> values(4);
    std::vector<int32_t> rows(4);
    int32_t total = 0;
    rd1r1(unit, 4, values, 1, total, errmes);
    values.resize(static_cast<size_t>(total));
    rd1i1(unit, 4, rows, 1, total, errmes);
    rows.resize(static_cast<size_t>(total));
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(rows, c.rows);
  }
  EXPECT_EQ(read_pair(), (std::array<int32_t, 2>{0, 0}));
  std::vector<float> total_column(3);
  int32_t total = 0;
  rd1r1(unit, 3, total_column, 1, total, errmes);
  EXPECT_EQ(total_column, (std::vector<float>{600.0f, 520.0f, 80.0f}));
  clseq(unit, "keep", errmes);
}

}  // namespace

// The residual check on hand-made systems: ratios, size categories and their warnings, the
// suppression of warnings after the tenth, the run-wide maxima, the warning count, the
// pointer for equations named by number, and the check of the unscaled system.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/file_open.h"
#include "files/units.h"
#include "linear_solve/driver_records.h"
#include "linear_solve/equation_services.h"
#include "residual_fixture.h"

namespace {

using kopa_test::lines_with;
using kopa_test::ResidualTest;
using kopa_test::run_captured;

const std::string warning_line = "%%WARNING. Equation ";

TEST_F(ResidualTest, RatiosAndWarningsFollowTheSizeCategories) {
  // Each row: a, x, b with S = |b| + |a x| and residual b - a x.
  auto s = diagonal({
      {1.0f, 24.5f, 25.5f},      // S 50, residual 1: exactly S / 50, a category-1 warning
      {1.0f, 0.23f, 0.27f},      // S 0.5, residual 0.04: below S / 10, no warning
      {1.0f, 2.0e-6f, 3.0e-6f},  // S 5E-06: ratio 0, never a warning
      {2.0f, -3.0f, 0.0f},       // zero right-hand side, only a negative value: skipped
      {1.0f, 0.001f, 0.003f},    // S 0.004, residual 0.002: category 3, at least S / 5
      {1.0f, 4.0f, 4.0f},        // satisfied exactly
  });
  kopa_test::outcome r;
  linear_solve::residual_ratios q;
  r = run_captured([&] { q = check(s, true); });
  ASSERT_FALSE(r.stopped) << r.text;
  EXPECT_FLOAT_EQ(s.resid[0], 1.0f);
  EXPECT_FLOAT_EQ(s.resid[3], 6.0f);
  const double r1 = 1.0 / 50.0, r2 = std::abs(double(s.resid[1])) / (0.27f + 0.23f),
               r5 = std::abs(double(s.resid[4])) / (0.003f + 0.001f);
  EXPECT_NEAR(q.sumresidrat, r1 + r2 + r5, 1e-9);
  EXPECT_NEAR(q.maxresidrat, r5, 1e-9);
  EXPECT_EQ(lines_with(r, warning_line), 2) << r.out;
  EXPECT_EQ(lines_with(r, "Equation number 1 is not satisfied"), 1) << r.out;
  EXPECT_EQ(lines_with(r, "Equation number 5 is not satisfied"), 1) << r.out;
  EXPECT_EQ(lines_with(r, "Cumulative solution"), 1) << "the heading once";
  EXPECT_EQ(ylwens.nwens, 2);
  EXPECT_EQ(errmes, fixed_field::fit("W-One equation is not satisfied very accurately", errmes.size()));
  const auto& mzbas1_vars = mzbas1::mzbas1_vars;
  EXPECT_FLOAT_EQ(mzbas1_vars.maxresidrat1wholesim, static_cast<float>(r1));
  EXPECT_FLOAT_EQ(mzbas1_vars.maxresidrat2wholesim, static_cast<float>(r2));
  EXPECT_FLOAT_EQ(mzbas1_vars.maxresidrat3wholesim, static_cast<float>(r5));
}

TEST_F(ResidualTest, WithoutWarningsNothingIsReportedOrRecorded) {
  auto s = diagonal({{1.0f, 24.5f, 25.5f}, {1.0f, 0.001f, 0.003f}});
  const std::string before = errmes;
  const auto r = run_captured([&] { check(s, false); });
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ylwens.nwens, 0);
  EXPECT_EQ(mzbas1::mzbas1_vars.maxresidrat1wholesim, 0.0f);
  EXPECT_EQ(mzbas1::mzbas1_vars.maxresidrat3wholesim, 0.0f);
  EXPECT_EQ(errmes, before);
}

TEST_F(ResidualTest, RunWideMaximaOnlyRise) {
  mzbas1::mzbas1_vars.maxresidrat1wholesim = 0.5f;
  auto s = diagonal({{1.0f, 24.5f, 25.5f}, {1.0f, 0.2f, 0.3f}});
  run_captured([&] { check(s, true); });
  EXPECT_FLOAT_EQ(mzbas1::mzbas1_vars.maxresidrat1wholesim, 0.5f);
  EXPECT_FLOAT_EQ(mzbas1::mzbas1_vars.maxresidrat2wholesim, static_cast<float>(std::abs(double(s.resid[1])) / 0.5));
}

TEST_F(ResidualTest, TenWarningsShownTheRestCountedAndSuppressed) {
  std::vector<diagonal_row> rows(11, {1.0f, 24.5f, 25.5f});
  auto s = diagonal(rows);
  const auto r = run_captured([&] {
    check(s, true);
    termination::qdstop("");
  });
  EXPECT_EQ(lines_with(r, warning_line), 10) << r.out;
  EXPECT_EQ(lines_with(r, "(%% Another 1 such warnings for this RHS have been suppressed.)"), 1) << r.out;
  EXPECT_EQ(lines_with(r, "[TopicID:qdd3.12.6.1]"), 10) << r.out;
  EXPECT_EQ(lines_with(r, "(There were 10 accuracy warnings.)"), 1) << r.out;
  EXPECT_EQ(ylwens.nwens, 11);
}

TEST_F(ResidualTest, EquationsNamedByNumberPointToTheMap) {
  struct named {
    const char* name;
    bool pointer;
  };
  static const std::vector<named> names{
      {"number 3", true}, {"NuMbEr 12", true}, {"number ", false}, {"E_x(\"fac1\",\"com1\")", false}};
  equation_services.qdeqn1 = [](int32_t eqnum, std::string& name, int32_t& lchar, std::string&) {
    const std::string n = names[static_cast<size_t>(eqnum - 1)].name;
    name = n + std::string(128 - n.size(), ' ');
    lchar = static_cast<int32_t>(n.size());
  };
  auto s = diagonal(std::vector<diagonal_row>(names.size(), {1.0f, 24.5f, 25.5f}));
  const auto r = run_captured([&] { check(s, true); });
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i].name);
    size_t at = 0;
    while (at < r.lines.size() &&
           r.lines[at].find(std::string(warning_line) + names[i].name + " is not") == std::string::npos)
      ++at;
    ASSERT_LT(at, r.lines.size()) << r.out;
    // The warning, its two lines, the manual citation, then the pointer or the next warning.
    bool pointer = false;
    for (size_t k = at + 1; k < r.lines.size() && r.lines[k].find(warning_line) == std::string::npos; ++k)
      pointer = pointer || r.lines[k].find("Look at Map produced by program BRINX") != std::string::npos;
    EXPECT_EQ(pointer, names[i].pointer) << r.out;
  }
}

TEST_F(ResidualTest, UnscaledCheckRemovesTheFactorsAndPutsThemBack) {
  // Row factor 2, column factor 4: the scaled entry 8 stands for 1.
  system s;
  s.size(1);
  s.add(1, 1, 8.0f);
  s.rhs[0] = 2.0f * 25.5f;  // the right-hand side as the solve scaled it
  s.soln[0] = 24.5f;        // the unscaled solution
  const std::vector<float> rscal{2.0f}, cscal{4.0f};
  const auto r = run_captured([&] {
    linear_solve::ylrsos(1, s.entries(), "Cumulative solution", s.rhs, s.soln, s.resid, s.work(), kopa_test::run_accuracy(), 0, rscal, cscal,
                         mzdebg::debg, errmes);
  });
  ASSERT_FALSE(r.stopped) << r.text;
  EXPECT_EQ(s.value[0], 8.0f);
  EXPECT_EQ(s.rhs[0], 25.5f);
  EXPECT_FLOAT_EQ(s.resid[0], 1.0f);
  EXPECT_EQ(lines_with(r, "[Above relates to scaled problem, below to original.]"), 1) << r.out;
  EXPECT_EQ(lines_with(r, warning_line), 1) << r.out;
}

// The entries on a sequential work file, with or without the header record and count
// record before them, give the residuals of the coordinate arrays; a file that ends
// before its count stops as an end of file.
TEST_F(ResidualTest, EntriesFromTheWorkFile) {
  auto s = diagonal({{1.0f, 24.5f, 25.5f}, {2.0f, 0.25f, 0.75f}, {4.0f, -1.0f, -3.0f}});
  s.add(1, 3, 0.5f);  // a second entry in row 1
  std::vector<float> want;
  const auto expected = check(s, false);
  want = s.resid;
  const auto record = [](auto... fields) {
    std::vector<std::byte> r;
    const auto put = [&](const auto& f) {
      const auto* b = reinterpret_cast<const std::byte*>(&f);
      r.insert(r.end(), b, b + sizeof f);
    };
    (put(fields), ...);
    return r;
  };
  struct layout {
    const char* what;
    bool header;
    int32_t written;  // entries on the file
  };
  const auto n_entries = static_cast<int32_t>(s.value.size());
  for (const layout l : {layout{"after a header", true, n_entries}, layout{"plain", false, n_entries},
                         layout{"cut short", true, n_entries - 1}}) {
    SCOPED_TRACE(l.what);
    int32_t unit = 0;
    bool opened = false;
    std::string e;
    qduni2("new", unit, "TEST  ", e);
    opflpn(unit, (dir_ / (std::string(l.what) + ".lhs")).string(), "new", "unformatted", opened, e);
    ASSERT_TRUE(opened);
    const std::array<char, 4> label{'L', 'H', 'S', ' '}, head{'L', 'I', 'W', ' '}, other{'X', 'X', 'X', 'X'};
    if (l.header) {
      unit_io::write_record(unit, record(other, int32_t{7}));
      unit_io::write_record(unit, record(head));
      unit_io::write_record(unit, record(label, n_entries));
    }
    for (int32_t k = 0; k < l.written; ++k) {
      const auto q = static_cast<size_t>(k);
      if (l.header)
        unit_io::write_record(unit, record(label, s.value[q], s.row[q], s.col[q]));
      else
        unit_io::write_record(unit, record(s.value[q], s.row[q], s.col[q]));
    }
    auto entries = s.entries();
    entries.lhsnz = l.header ? 0 : n_entries;  // after a header the file says how many
    entries.uwflhs = true;
    entries.lhsun = unit;
    entries.lhblnk = l.header;
    entries.lhhead = "LIW ";
    // The coordinate arrays must not be what is read.
    std::fill(s.value.begin(), s.value.end(), 0.0f);
    std::fill(s.resid.begin(), s.resid.end(), -7.0f);
    linear_solve::residual_ratios got;
    const auto r = run_captured([&] {
      got = linear_solve::ylrsid(s.n, entries, false, "", s.rhs, s.soln, s.resid, s.work(), {}, 0, mzdebg::debg, errmes);
    });
    if (l.written < n_entries) {
      EXPECT_TRUE(r.stopped);
      EXPECT_NE((r.text + r.out).find("END OF FILE"), std::string::npos) << r.text << r.out;
    } else {
      ASSERT_FALSE(r.stopped) << r.text << r.out;
      EXPECT_EQ(s.resid, want);
      EXPECT_EQ(got.sumresidrat, expected.sumresidrat);
    }
    s = diagonal({{1.0f, 24.5f, 25.5f}, {2.0f, 0.25f, 0.75f}, {4.0f, -1.0f, -3.0f}});
    s.add(1, 3, 0.5f);
    if (r.stopped) break;
  }
}

}  // namespace

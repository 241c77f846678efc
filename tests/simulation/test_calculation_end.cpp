// The end of a simulation's calculations: the subtotals' solutions carried from the ENS to
// the PNS file, the end-of-simulation solution put in the results vector, and the list of
// components with convergence problems.
#include <gmock/gmock.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/solution_tables.h"
#include "core/unit_io.h"
#include "header_array/har_stream.h"
#include "header_array/seq_binary.h"
#include "model_tables/coefficient_sizes.h"
#include "simulation/calculation_end.h"
#include "simulation/subtotal_records.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// One entry of a PNS or ENS file as read back.
struct entry {
  int32_t subtno = -1, sintno = -1;
  std::vector<float> values;
  bool operator==(const entry&) const = default;
};

class CalculationEnd : public kopa_test::SolutionTables {
 protected:
  // Columns of three kept values: the total, subtotal 1 and subtotal 2.
  const std::vector<float> columns{1, 2, 3, 10, 11, 12, 20, 21, 22};
  std::vector<float> pndsol = std::vector<float>(4, -1.0f);

  int32_t scratch(const std::string& name) { return open_file(name, "new", false); }

  std::vector<entry> entries(int32_t unit, int32_t n) {
    std::string tfilpb(4, ' ');
    qdrew(unit, e);
    std::vector<entry> got;
    for (int32_t k = 0; k < n; ++k) {
      std::vector<std::byte> rec;
      EXPECT_EQ(unit_io::read_record(unit, rec), unit_io::iostat_ok);
      EXPECT_EQ(rec.size(), 12u);
      EXPECT_EQ(std::memcmp(rec.data(), "    ", 4), 0);
      entry x{har_stream::get_i32(rec, 4), har_stream::get_i32(rec, 8), std::vector<float>(8, 0.0f)};
      int32_t total = 0;
      r1r1bd(unit, 8, "TEST", x.values, 1, total, "    ", tfilpb, e);
      x.values.resize(static_cast<size_t>(total));
      got.push_back(x);
    }
    std::vector<std::byte> rec;
    EXPECT_EQ(unit_io::read_record(unit, rec), unit_io::iostat_end);  // nothing more
    return got;
  }

  void carry(int32_t ens, int32_t pns, int32_t nsubto, bool autacc, bool accok, int32_t ksint, int32_t tbcol = 3) {
    mzceps(4, pndsol, ens, pns, true, true, tbcol, nsubto, autacc, accok, ksint, e);
  }
};

TEST_F(CalculationEnd, SubtotalSolutionsCarriedFromSubintervalToSubinterval) {
  const int32_t ens = scratch("sim.en0"), pns = scratch("sim.pn0");
  subtotal_records::write_ens(ens, true, 1, 3, 2, 3, columns, e);
  EXPECT_EQ(entries(ens, 3), (std::vector<entry>{{1, 1, {10, 11, 12}}, {2, 1, {20, 21, 22}}, {0, 1, {1, 2, 3}}}));

  // Before the first subinterval is accepted: zero columns stamped 0.
  carry(ens, pns, 2, false, false, 1);
  EXPECT_EQ(entries(pns, 3), (std::vector<entry>{{1, 0, {0, 0, 0}}, {2, 0, {0, 0, 0}}, {0, 0, {0, 0, 0}}}));
  EXPECT_EQ(pndsol[3], -1.0f);  // nothing beyond tbcol is touched

  // Without automatic accuracy the next subinterval carries them, stamped with the one before.
  carry(ens, pns, 2, false, false, 2);
  const std::vector<entry> carried{{1, 1, {10, 11, 12}}, {2, 1, {20, 21, 22}}, {0, 1, {1, 2, 3}}};
  EXPECT_EQ(entries(pns, 3), carried);

  // Automatic accuracy: a subinterval not accepted changes nothing; an accepted one is
  // stamped with its own number.
  carry(ens, pns, 2, true, false, 2);
  EXPECT_EQ(entries(pns, 3), carried);
  carry(ens, pns, 2, true, true, 2);
  EXPECT_EQ(entries(pns, 3)[2], (entry{0, 2, {1, 2, 3}}));
  close(ens);
  close(pns);
}

TEST_F(CalculationEnd, WithoutSubtotalsOnlyTheTotal) {
  const int32_t ens = scratch("sim.en0"), pns = scratch("sim.pn0");
  subtotal_records::write_ens(ens, true, 3, 3, 0, 3, columns, e);
  carry(ens, pns, 0, false, false, 4);
  EXPECT_EQ(entries(pns, 1), (std::vector<entry>{{0, 3, {1, 2, 3}}}));
  close(ens);
  close(pns);
}

TEST_F(CalculationEnd, EnsFileThatDoesNotFitIsRefused) {
  struct row {
    int32_t written_subtotals, written_tbcol;  // -1: nothing written
    int32_t nsubto;
    std::string_view text;
    int exit_code;
  };
  // The user's stops come first: after an internal error every later stop keeps its code.
  const auto s = kopa_test::expect_captured_stop(
      [&] { mzceps(4, pndsol, 0, 0, true, false, 3, 0, false, false, 1, e); });
  EXPECT_THAT(s.text, HasSubstr("E - ENSUN,PNSUN not open"));
  EXPECT_EQ(s.exit_code, 1);
  const std::vector<row> rows{
      {-1, 0, 0, "END OF FILE", 1},
      {1, 3, 0, "E-Unexepcted SubtNoRead (ENSUN)", 4},  // subtotal 1 where the total is expected
      {0, 2, 0, "E-Expect TBCOL values on ENSUN", 4},
  };
  int n = 0;
  for (const auto& w : rows) {
    const int32_t ens = scratch("e" + std::to_string(n)), pns = scratch("p" + std::to_string(n));
    ++n;
    if (w.written_subtotals >= 0) subtotal_records::write_ens(ens, true, 1, w.written_tbcol, w.written_subtotals, 3, columns, e);
    const auto r = kopa_test::expect_captured_stop([&] { carry(ens, pns, w.nsubto, false, false, 2); });
    EXPECT_THAT(r.text, HasSubstr(w.text));
    EXPECT_EQ(r.exit_code, w.exit_code) << w.text;
  }
}

// p_x (c, 6 values), q (b, 1), r (B, 4), s (o), t (b, 3): ten values in endsol.
class EndSolution : public kopa_test::SolutionTables {
 protected:
  void SetUp() override {
    SolutionTables::SetUp();
    fill_sets();
    fill_variables();
    auto& tables = wnmzcom1::tables;
    const int32_t firstset[] = {1, 3, 3, 4, 5};  // each variable's first argument set in vcstn
    for (int32_t v = 1; v <= 5; ++v) tables.vcstnp(v) = firstset[v - 1];
    wnmzcom1::setupvcwkst(e);
  }
  const std::vector<float> endsol{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
};

TEST_F(EndSolution, ValuesGoToTheirPlacesInTheResults) {
  auto& tables = wnmzcom1::tables;
  program_kind program{.istgprog = false, .isvantre = true};
  std::vector<float> simres(14, -9.0f);
  mzetsp(program, tables.numvc, tables.vcstat, tables.vcwkst, endsol, simres, e);
  EXPECT_THAT(simres, ElementsAre(1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 8, 9, 10));
  // Outside the interpreter a 'B' variable's part is left alone, its place still counted.
  program.isvantre = false;
  simres.assign(14, -9.0f);
  mzetsp(program, tables.numvc, tables.vcstat, tables.vcwkst, endsol, simres, e);
  EXPECT_THAT(simres, ElementsAre(1, 2, 3, 4, 5, 6, 7, -9, -9, -9, -9, 8, 9, 10));
  // Starts out of step with the sizes, and an endsol too short, are internal errors.
  const auto shorts = kopa_test::expect_captured_stop(
      [&] { mzetsp(program, tables.numvc, tables.vcstat, tables.vcwkst, std::span(endsol).first(9), simres, e); });
  EXPECT_THAT(shorts.text, HasSubstr("E-ENDSOL shorter than the variables"));
  tables.vcwkst(5) = 13;
  const auto s =
      kopa_test::expect_captured_stop(
          [&] { mzetsp(program, tables.numvc, tables.vcstat, tables.vcwkst, endsol, simres, e); });
  EXPECT_THAT(s.text, HasSubstr("E-VCWKST/SimResStart problem"));
  EXPECT_EQ(s.exit_code, 4);
}

TEST_F(EndSolution, ConvergenceProblemsListedByComponent) {
  model_tables::column<int32_t> bvcncp, mvsint;
  model_tables::alloc_once("TEST", e, 3, bvcncp);
  model_tables::alloc_once("TEST", e, 11, mvsint);
  bvcncp(1) = 6, bvcncp(2) = 1, bvcncp(3) = 3;  // the kept variables p_x, q and t
  std::string status(70, ' ');
  auto r = kopa_test::run_captured([&] { mzwmve(3, bvcncp, 10, mvsint, status); });
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(kopa_test::trim(status), "");

  mvsint(5) = 2, mvsint(7) = 1, mvsint(9) = 3;
  r = kopa_test::run_captured([&] { mzwmve(3, bvcncp, 10, mvsint, status); });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_THAT(r.out, HasSubstr("%WARNING. One or more convergence problems have been reported;"));
  EXPECT_THAT(r.out, HasSubstr(" %% p_x(north,mill) in subinterval number 2.\n"));
  EXPECT_THAT(r.out, HasSubstr(" %% q in subinterval number 1.\n"));
  EXPECT_THAT(r.out, HasSubstr(" %% t(mine) in subinterval number 3.\n"));
  EXPECT_EQ(kopa_test::trim(status), "W-Convergence problems");
  EXPECT_EQ(status.size(), 70u);

  // A component beyond the kept variables.
  mvsint(11) = 1;
  const auto s = kopa_test::expect_captured_stop([&] { mzwmve(3, bvcncp, 11, mvsint, status); });
  EXPECT_THAT(s.text, HasSubstr("E-I,BVC problem"));
}

}  // namespace

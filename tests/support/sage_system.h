// sage's linear system as a simulation pass finds it, for the tests of the linear-system
// driver: sage's tables loaded, its sets sized and named from generated data of any size,
// the condensed system laid out and the simulation's work arrays sized as at the end of
// the preliminary pass, the standard closure (xbar, a, t and cpi exogenous) with the
// example's shocks (xbar("fac1") 10, a("com2") 5, t("com3") -5) on the shock work file
// and in the closure records, and the linearised equations of the data, all columns, in
// the left-hand-side workspace in column order (kvinc5 colptr), as the pass driver
// expects them before it builds the right-hand sides and the left-hand side.
// The test runs in a folder of its own (the shock work file lies there), removed at the
// end also when the test fails.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../model_program/main_program_fixture.h"
#include "auxwriter/sage_data.h"
#include "command_file/kvinc1.h"
#include "command_file/sim_settings.h"
#include "core/mzdebg.h"
#include "files/build_identity.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/units.h"
#include "model_program/main_program.h"
#include "model_program/run_sequence.h"
#include "model_tables/kvinc6.h"
#include "model_tables/string_pools.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/work_arrays.h"
#include "sage/linearised_equations.h"
#include "sage/sage_model.h"
#include "simulation/run_files.h"
#include "solution_files/shock_work_file.h"
#include "sparse_lu/column_sort.h"
#include "sparse_lu/mzmnz.h"
#include "temp_dir.h"

namespace kopa_test {

class SageSystemTest : public MainProgramTest {
 protected:
  std::filesystem::path dir;
  auxwriter::input_data data;
  sage_linear::equation_data equations;  // views of `data`
  int32_t swkun = 0;
  int64_t entries = 0;  // entries of the full equations matrix

  // The condensed variables of sage by number (sage_linear::variables).
  static constexpr int32_t exogenous_variables[] = {sage_linear::variables::a, sage_linear::variables::t,
                                                     sage_linear::variables::xbar, sage_linear::variables::cpi};

  void SetUp() override {
    MainProgramTest::SetUp();
    dir = make_test_dir("linear_solve");
    model_fresh_run(sage_model());
    set_startup_store();
    std::string e(70, ' ');
    qdscmp(e);
    const auto r = run_captured(
        [&] { open_and_fill_tables(std::filesystem::path(SAGE_BINARY).parent_path() / "sage"); });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
  }
  void TearDown() override {
    MainProgramTest::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Loads the system of generated data of size s (commodities, factors, users, seed);
  // `scaled` sizes the scale factors for scaled equations; the workspace holds
  // `room` times the entries of the equations matrix (the factorisation needs room for
  // its fill).
  void load(const auxwriter::sage_size& s, bool scaled = false, int32_t room = 4) {
    data = auxwriter::sage_data(s, "basedata.har");
    name_sets();
    kvinc4_pools::allchcsmem("p", 1, errmes);
    psimmod2_pools::allchcsmemps("p", 1, errmes);
    kvinc6::allssm("p", 1, errmes);
    kvinc8::allcow("p", 1, errmes);
    kvinc1.pgdsim = true;
    run_files::record.accuracy.scaleq = scaled;
    const auto r = run_captured([&] { mz_end_of_preliminary_pass(errmes); });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    set_closure();
    equations = {s.commodities, s.factors, s.users, values("VINT"), values("VFAC"), values("VFIN"), values("POWTAX")};
    sage_linear::entry_storage probe;
    sage_linear::write_linearised_equations(equations, probe);
    entries = probe.count;
    const auto cap = static_cast<int32_t>(room * entries);
    mzmnz::allmnz(mzmnz::mzmnz_vars.eqcoef.allocated() ? "d" : "p", cap, cap, errmes);
    reload_equations();
  }

  // Writes the linearised equations of the current data into the workspace again, all
  // columns, sorted into column order with kvinc5 colptr (totcol + 1 pointers), eqnz the
  // number of entries.
  void reload_equations() {
    auto& w = mzmnz::mzmnz_vars;
    sage_linear::entry_storage out{w.eqrow.data(), w.eqcol.data(), w.eqcoef.data(), 0};
    ASSERT_EQ(sage_linear::write_linearised_equations(equations, out), sage_linear::fill_status::complete);
    const auto nz = static_cast<int32_t>(out.count);
    sparse_lu::mc20a(kvinc1.totcol, nz, w.eqcoef.data(), w.eqrow.data(), kvinc5.colptr.data(), w.eqcol.data(), 0,
                     errmes);
    kvinc5.colptr(kvinc1.totcol + 1) = nz + 1;
    w.eqnz = nz;
  }

  // The condensed variable named `name` (1-based), 0 when none.
  static int32_t variable(const std::string& name) {
    for (int32_t v = 1; v <= kvinc1.numcvc; ++v)
      if (std::string(fixed_field::rtrim(kvinc1.cvcnam(v))) == name) return v;
    return 0;
  }

 private:
  std::span<const float> values(const std::string& name) const {
    for (const auto& c : data.coefficients)
      if (c.name == name) return c.values;
    ADD_FAILURE() << "no coefficient " << name;
    return {};
  }

  // The sets COM, FAC, FIN, LAB and SEC (set numbers 1 to 5) with the data's elements.
  void name_sets() {
    auto& t = wnmzcom1::tables;
    const char* names[] = {"COM", "FAC", "FIN", "LAB", "SEC"};
    std::vector<std::string> all;
    for (const char* n : names) {
      const auto& e = data.set(n).elements;
      all.insert(all.end(), e.begin(), e.end());
    }
    if (t.stel.size() < static_cast<int64_t>(all.size())) {
      ASSERT_TRUE(t.stel.try_allocate(static_cast<int64_t>(all.size())));
    }
    int32_t address = 1;
    for (int32_t s = 1; s <= 5; ++s) {
      t.ssz(s) = static_cast<int32_t>(data.set(names[s - 1]).elements.size());
      t.stadd(s) = address;
      t.stelst.set(s, "k");
      address += t.ssz(s);
    }
    for (size_t k = 0; k < all.size(); ++k) t.stel.set(static_cast<int64_t>(k) + 1, all[k]);
    kvinc1.tpstel = static_cast<int32_t>(all.size());
  }

  // The standard closure and the example's shocks, through the shock work file into the
  // closure records (kvinc1 excmp, endcmp, shcomp; kvinc5 lists and shocks).
  void set_closure() {
    const int32_t n = kvinc1.numcvc;
    std::vector<int32_t> excmp(static_cast<size_t>(n), 0), endcmp(static_cast<size_t>(n), 0),
        shcomp(static_cast<size_t>(n), 0), exlst, endlst, shlst;
    std::vector<float> shock;
    // The shocked component of a, t and xbar, in variable order.
    const std::vector<std::pair<int32_t, std::pair<int32_t, float>>> shocks{
        {sage_linear::variables::a, {2, 5.0f}},
        {sage_linear::variables::t, {3, -5.0f}},
        {sage_linear::variables::xbar, {1, 10.0f}}};
    for (int32_t v = 1; v <= n; ++v) {
      const auto k = static_cast<size_t>(v - 1);
      const bool exo = std::find(std::begin(exogenous_variables), std::end(exogenous_variables), v) !=
                       std::end(exogenous_variables);
      (exo ? excmp : endcmp)[k] = kvinc1.cvcncp(v);
    }
    for (const auto& [v, cs] : shocks) {
      shcomp[static_cast<size_t>(v - 1)] = 1;
      if (kvinc1.cvcncp(v) > 1) shlst.push_back(cs.first);
      shock.push_back(cs.second);
    }
    bool opened = false;
    qduni2("new", swkun, "TEST  ", errmes);
    opflpn(swkun, (dir / "sage.swk").string(), "new", "unformatted", opened, errmes);
    ASSERT_TRUE(opened);
    shock_work_file::write_closure(swkun, n, {excmp, endcmp, shcomp, exlst, endlst, shlst, shock}, 0.1f, errmes);
    float uma28 = 0.0f;
    shock_work_file::mzresl(swkun, uma28, errmes);
    run_files::record.swkun = swkun;
    mzpf1.uma28 = uma28;
  }
};

}  // namespace kopa_test

// sage's linear system as a simulation pass finds it, without the test framework, for the
// tests of the linear-system driver (tests/support/sage_system.h) and its benchmark alike:
// sage's tables loaded, its sets sized and named from generated data of any size, the
// condensed system laid out and the simulation's work arrays sized as at the end of the
// preliminary pass, the standard closure (xbar, a, t and cpi exogenous) with the example's
// shocks (xbar("fac1") 10, a("com2") 5, t("com3") -5) on the shock work file and in the
// closure records, and the linearised equations of the data, all columns, in the
// left-hand-side workspace in column order (kvinc5 colptr), as the pass driver expects
// them before it builds the right-hand sides and the left-hand side.
// A failed set-up throws std::runtime_error; a stop of the run throws run_stop.
#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "../model_program/main_program_setup.h"
#include "auxwriter/sage_data.h"
#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "files/build_identity.h"
#include "files/file_open.h"
#include "files/units.h"
#include "fresh_run.h"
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

namespace kopa_test::sage_system {

// The loaded system: the generated data, the equations' views of it, the shock work
// file's unit and the entries of the full equations matrix.
struct loaded {
  auxwriter::input_data data;
  sage_linear::equation_data equations;  // views of `data`
  int32_t swkun = 0;
  int64_t entries = 0;

  // The condensed variables of sage by number (sage_linear::variables).
  static constexpr int32_t exogenous_variables[] = {sage_linear::variables::a, sage_linear::variables::t,
                                                     sage_linear::variables::xbar, sage_linear::variables::cpi};
  // The example's shocks: one component of a, t and xbar, in variable order.
  struct example_shock {
    int32_t variable, component;
    float value;
  };
  static constexpr example_shock example_shocks[] = {{sage_linear::variables::a, 2, 5.0f},
                                                 {sage_linear::variables::t, 3, -5.0f},
                                                 {sage_linear::variables::xbar, 1, 10.0f}};
};

// On a fresh main-program run (fresh_run, begin_main_program): sage's run with its tables
// filled from its auxiliary files `root`.axs and `root`.axt.
inline void open_tables(const std::filesystem::path& root, std::string& errmes) {
  model_fresh_run(sage_model());
  set_startup_store();
  std::string e(70, ' ');
  qdscmp(e);
  open_and_fill_tables(root, errmes);
}

namespace detail {

inline std::span<const float> values(const loaded& s, const std::string& name) {
  for (const auto& c : s.data.coefficients)
    if (c.name == name) return c.values;
  throw std::runtime_error("no coefficient " + name);
}

// The sets COM, FAC, FIN, LAB and SEC (set numbers 1 to 5) with the data's elements.
inline void name_sets(const loaded& s) {
  auto& tables = wnmzcom1::tables;
  const char* names[] = {"COM", "FAC", "FIN", "LAB", "SEC"};
  std::vector<std::string> all;
  for (const char* n : names) {
    const auto& e = s.data.set(n).elements;
    all.insert(all.end(), e.begin(), e.end());
  }
  if (tables.stel.size() < static_cast<int64_t>(all.size()) &&
      !tables.stel.try_allocate(static_cast<int64_t>(all.size())))
    throw std::runtime_error("cannot allocate the set elements");
  int32_t address = 1;
  for (int32_t k = 1; k <= 5; ++k) {
    tables.ssz(k) = static_cast<int32_t>(s.data.set(names[k - 1]).elements.size());
    tables.stadd(k) = address;
    tables.stelst.set(k, "k");
    address += tables.ssz(k);
  }
  for (size_t k = 0; k < all.size(); ++k) tables.stel.set(static_cast<int64_t>(k) + 1, all[k]);
  kvinc1.tpstel = static_cast<int32_t>(all.size());
}

// The standard closure and the example's shocks, through the shock work file `swk` into
// the closure records (kvinc1 excmp, endcmp, shcomp; kvinc5 lists and shocks).
inline void set_closure(loaded& s, const std::filesystem::path& swk, std::string& errmes) {
  const int32_t n = kvinc1.numcvc;
  std::vector<int32_t> excmp(static_cast<size_t>(n), 0), endcmp(static_cast<size_t>(n), 0),
      shcomp(static_cast<size_t>(n), 0), exlst, endlst, shlst;
  std::vector<float> shock;
  for (int32_t v = 1; v <= n; ++v) {
    const auto k = static_cast<size_t>(v - 1);
    const bool exo = std::ranges::find(loaded::exogenous_variables, v) != std::end(loaded::exogenous_variables);
    (exo ? excmp : endcmp)[k] = kvinc1.cvcncp(v);
  }
  for (const auto& [v, component, value] : loaded::example_shocks) {
    shcomp[static_cast<size_t>(v - 1)] = 1;
    if (kvinc1.cvcncp(v) > 1) shlst.push_back(component);
    shock.push_back(value);
  }
  bool opened = false;
  qduni2("new", s.swkun, "TEST  ", errmes);
  opflpn(s.swkun, swk.string(), "new", "unformatted", opened, errmes);
  if (!opened) throw std::runtime_error("cannot open the shock work file " + swk.string());
  shock_work_file::write_closure(s.swkun, n, {excmp, endcmp, shcomp, exlst, endlst, shlst, shock}, 0.1f, errmes);
  float uma28 = 0.0f;
  shock_work_file::mzresl(s.swkun, uma28, errmes);
  run_files::record.swkun = s.swkun;
  mzpf1.uma28 = uma28;
}

}  // namespace detail

// Writes the linearised equations of the loaded data into the workspace again, all
// columns, sorted into column order with kvinc5 colptr (totcol + 1 pointers), eqnz the
// number of entries.
inline void reload_equations(const loaded& s, std::string& errmes) {
  auto& mzmnz_vars = mzmnz::mzmnz_vars;
  sage_linear::entry_storage out{mzmnz_vars.eqrow.data(), mzmnz_vars.eqcol.data(), mzmnz_vars.eqcoef.data(), 0};
  if (sage_linear::write_linearised_equations(s.equations, out) != sage_linear::fill_status::complete)
    throw std::runtime_error("the workspace cannot hold sage's equations");
  const auto nz = static_cast<int32_t>(out.count);
  sparse_lu::mc20a(kvinc1.totcol, nz, mzmnz_vars.eqcoef.data(), mzmnz_vars.eqrow.data(), kvinc5.colptr.data(),
                   mzmnz_vars.eqcol.data(), 0, errmes);
  kvinc5.colptr(kvinc1.totcol + 1) = nz + 1;
  mzmnz_vars.eqnz = nz;
}

// Loads the system of generated data of size `size` (commodities, factors, users, seed)
// after open_tables; the shock work file goes in the folder `dir`. `scaled` sizes the
// scale factors for scaled equations; the workspace holds `room` times the entries of
// the equations matrix (the factorisation needs room for its fill).
inline void load(loaded& s, const std::filesystem::path& dir, const auxwriter::sage_size& size, bool scaled,
                 int32_t room, std::string& errmes) {
  s.data = auxwriter::sage_data(size, "basedata.har");
  detail::name_sets(s);
  kvinc4_pools::allchcsmem("p", 1, errmes);
  psimmod2_pools::allchcsmemps("p", 1, errmes);
  kvinc6::allssm("p", 1, errmes);
  kvinc8::allcow("p", 1, errmes);
  kvinc1.pgdsim = true;
  run_files::record.accuracy.scaleq = scaled;
  mz_end_of_preliminary_pass(errmes);
  detail::set_closure(s, dir / "sage.swk", errmes);
  s.equations = {size.commodities, size.factors,         size.users,
                 detail::values(s, "VINT"), detail::values(s, "VFAC"), detail::values(s, "VFIN"),
                 detail::values(s, "POWTAX")};
  sage_linear::entry_storage probe;
  sage_linear::write_linearised_equations(s.equations, probe);
  s.entries = probe.count;
  const auto cap = static_cast<int32_t>(room * s.entries);
  mzmnz::allmnz(mzmnz::mzmnz_vars.eqcoef.allocated() ? "d" : "p", cap, cap, errmes);
  reload_equations(s, errmes);
}

// The condensed variable named `name` (1-based), 0 when none.
inline int32_t variable(const std::string& name) {
  for (int32_t v = 1; v <= kvinc1.numcvc; ++v)
    if (std::string(fixed_field::rtrim(kvinc1.cvcnam(v))) == name) return v;
  return 0;
}

}  // namespace kopa_test::sage_system

// A simulation that starts from the Equations and SLC files of an earlier run, and the
// Equations file a run saves for later runs.
#include "model_program/earlier_run_files.h"

#include <algorithm>
#include <vector>

#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/stops.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "linear_solve/driver_records.h"
#include "model_tables/kvinc6.h"
#include "model_tables/lu_sizes.h"
#include "model_tables/set_tables.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/work_arrays.h"
#include "simulation/run_files.h"
#include "solution_files/coefficient_work_files.h"
#include "solution_files/equations_file_sizes.h"
#include "solution_files/equations_matrix.h"
#include "solution_files/existing_bcv_file.h"
#include "sparse_lu/mzmnz.h"

namespace earlier_run_files {

namespace {

const stops::routine rn{"MZPROG"};
using stops::error_class;

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

}  // namespace

// The counts come first, so that the tables can be grown before anything indexes them up to the
// file's counts; the two later reads, mzrtb1 and mzrtb2, use the same open unit.
void read_bcv_sets(std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZBCVSETS");
  auto& tables = wnmzcom1::tables;
  auto& kvinc6_vars = kvinc6::kvinc6_vars;
  const int32_t bcvun = run_files::record.bcvun;
  const existing_bcv_file::file_counts f = existing_bcv_file::mzntb1(bcvun, tables.numst, tables.numss, errmes);
  // A file with no more sets than the model leaves the table's size alone. The loops below index
  // ssz and stszub up to numstf, so the growth must come before them.
  if (f.numstf > tables.numst) {
    wnmzcom1::allst("d", f.numstf, errmes);
    incpar(f.numstf, tables.mmnst, "MMNST", errmes);
  }
  if (f.numssf > tables.numss) {
    wnmzcom1::allss("d", f.numssf, errmes);
    tables.numss = f.numssf;
    incpar(tables.numss, tables.mmnss, "MMNSS", errmes);
  }
  kvinc6_vars.nssmp = f.nssmpf;
  if (kvinc6_vars.nssmp > kvinc6_vars.dssmp) kvinc6::allssm("d", kvinc6_vars.nssmp, errmes);
  // Tests again after the allocation: stops if dssmp still does not cover the file's count.
  if (kvinc6_vars.nssmp > kvinc6_vars.dssmp) stops::stop(rn, errmes, "E-NSSMP/DSSMP error", error_class::program);
  std::vector<int32_t> tempszub;
  const int32_t neltf = existing_bcv_file::mzrtb1(bcvun, f.numstf, tempszub, kvinc1.echo1, errmes);
  std::vector<int32_t> ssz, szub;
  // The tables count sets from 1 and the vectors from 0, so set s lies at position s - 1 when the
  // sizes are copied back below.
  for (int32_t s = 1; s <= f.numstf; ++s) {
    ssz.push_back(tables.ssz(s));
    szub.push_back(tables.stszub(s));
  }
  // Gives tempszub one entry per set, like ssz and szub, with zeros for sets that mzrtb1 returned
  // nothing for.
  tempszub.resize(ssz.size(), 0);
  existing_bcv_file::mzszub('e', tables.numst, f.numstf, ssz, szub, tempszub, errmes);
  for (int32_t s = 1; s <= f.numstf; ++s) tables.stszub(s) = szub[static_cast<size_t>(s - 1)];
  // The element arrays are grown before the second read: 120 elements against room for 100 ask for
  // 121.
  if (neltf > tables.mmel) kvinc3::allel("d", neltf + 1, errmes);
  existing_bcv_file::mzrtb2(bcvun, kvinc1.echo1, errmes);
  kvinc1.tpstel = neltf;
}

void size_from_equations_file(int32_t xmnrow, int32_t xmncol, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZEQSIZES");
  const equations_file_sizes::equations_sizes e =
      equations_file_sizes::rdneq(run_files::record.eqsun, false, "  ", errmes);
  // Each of the three counts must agree; one difference is enough to stop before any workspace is
  // sized from this file.
  if (e.nvar != kvinc1.numcvc || e.nequat != xmnrow || e.numcol != xmncol) {
    out("\\\\n Is count mismatch between some features of the\\\\n  Equations file being used and the Auxiliary files.");
    // The model's sizes are those the sets of the SLC file of the same earlier run give it.
    out(" (The Equations file is \"" + std::string(fixed_field::rtrim(unit_io::name_of(run_files::record.eqsun))) +
        "\": " + std::to_string(e.nvar) + " variables, " + std::to_string(e.nequat) + " equations and " +
        std::to_string(e.numcol) + " columns; the sets of the SLC file \"" +
        std::string(fixed_field::rtrim(run_files::record.bcvfil)) + "\" give the model " +
        std::to_string(kvinc1.numcvc) + ", " + std::to_string(xmnrow) + " and " + std::to_string(xmncol) + ".)");
    out("  The two files are not of the same earlier run, or of the same model and data.");
    stops::stop(rn, errmes, "E-Eq file not compatible with Auxiliary files", error_class::user);
  }
  int32_t demand = e.eqnz;
  if (kvinc1.pgdsim) {
    // Doubled in 64 bits, because the product may not fit the 32-bit sizes: 1,200,000,000 entries
    // would give 2,400,000,000, above the limit of 2,147,483,647, and the run stops.
    const int64_t twice = 2 * int64_t{e.eqnz};
    if (twice > INT32_MAX) stops::stop(rn, errmes, "E-Too many nonzeros in the equations", error_class::user);
    demand = static_cast<int32_t>(twice);
    // Each size is the larger of the demand and the value already recorded, so a small Equations
    // file does not shrink the workspace.
    mzmnz::allmnz2("p", std::max(demand, mzstmnz.stmnz), std::max(demand, mzstmnz.stmnz1),
                   std::max(demand, mzstmnz.stmnz2), errmes);
  } else {
    mzmnz::allmnz("p", e.eqnz, e.eqnz, errmes);
  }
  // The minimum sizes are raised to this demand but not lowered, which keeps a larger need
  // recorded earlier.
  ylnz2.minnz = std::max(ylnz2.minnz, demand);
  ylnz2.minnz1 = std::max(ylnz2.minnz1, demand);
  nwnz.nmnzal = 1;
}

void read_bcv_values(std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZBCVVALS");
  auto& run_files_record = run_files::record;
  // The call gets a local copy, so the flag in the run's record keeps its value whatever happens
  // to the argument.
  bool uwkop = run_files_record.flags.uwkop;
  coefficient_work_files::mzrwcv('r', 'b', run_files_record.bcvun, run_files_record.bcvfil, mzrun1.ksint,
                                 mzrun1.kmstsl, uwkop, false, errmes);
  // The unit is closed after the values are in, and the open flag is cleared with it so that the
  // record agrees with the unit's state.
  clseq(run_files_record.bcvun, "keep", errmes);
  run_files_record.flags.bcvop = false;
}

void write_new_equations_file(std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZWREQ");
  auto& run_files_record = run_files::record;
  const auto& mzmnz_vars = mzmnz::mzmnz_vars;
  const auto nz = static_cast<size_t>(mzmnz_vars.eqnz);
  const auto columns = static_cast<size_t>(kvinc1.totcol);
  equations_matrix::matrix m;
  m.nequat = kvinc1.totrow;
  // The matrix borrows the workspace arrays without copying them, so they must stay unchanged
  // until the write returns. The spans are cut to the eqnz entries in use, as the arrays may be
  // longer.
  m.values = std::span<const float>(mzmnz_vars.eqcoef.data()).first(nz);
  m.rows = std::span<const int32_t>(mzmnz_vars.eqrow.data()).first(nz);
  // One pointer for each column, with none past the last; the number of entries is carried by the
  // length of the other two spans.
  m.colptr = std::span<const int32_t>(kvinc5.colptr.data()).first(columns);
  equations_matrix::write_equations_file(run_files_record.eqsun, qdbas1_variables.programeqfilewritetype, m, errmes);
  // Set after the write, so a write that stops does not mark the file as one to keep.
  run_files_record.flags.kpeqs = true;
}

}  // namespace earlier_run_files

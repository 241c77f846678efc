// The linear system of one pass as the driver hands it to its callees: the left-hand-side
// workspace with its capacities, the factors' keep array, the scaling, the work vectors of
// the solves, the controls and status of the sparse routines and the flags of the run.
// The driver makes it at its entry from the run its caller hands it and the LU's own
// records (pass_system_of_run); the routines below the driver read and write only through
// it. Its views of the workspace's arrays are those the workspace last handed out: a growth
// (the factorisation, an enlargement) hands back fresh ones, which replace them.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "command_file/qdcm.h"
#include "command_file/sim_settings.h"
#include "linear_solve/driver_records.h"
#include "linear_solve/lu_seconds.h"
#include "linear_solve/name_tables.h"
#include "linear_solve/residual_check.h"
#include "model_tables/mznzbg.h"
#include "simulation/run_files.h"
#include "simulation/step_shocks.h"
#include "sparse_lu/analysis.h"
#include "sparse_lu/factor_storage.h"

namespace linear_solve {

// The LU's settings and arrays as the run holds them for the whole simulation: iterative
// refinement, residual warnings, CPU reports, the pivot threshold, the most integers and
// reals in one record of the pivot work file (mzpf1), the form of the run's files
// (qdbas1_variables programenvfilewritetype); the factors' keep array (kvinc5 ikeep1), the
// scaling and the work vectors of the solves (kvinc5, as pass_system below describes them).
struct lu_run {
  bool itref = true, wrnens = true, rcpu = true;
  float uma28 = 0.0f;
  int32_t mmi = 0, mmr = 0;
  std::string file_form;
  std::span<int32_t> keep;
  std::span<float> rscal, cscal, rhs, itrefr, itrefy, itrfar, itrefaccwarnvalues, simrw;
  std::span<double> itrfdr;
  std::span<int32_t> iww;
};

// What one pass reads of the run, handed to the driver by its caller from the run context:
// the position in the run, the condensed variables and the simulation's work arrays, the
// step and run states of a complementarity simulation and the debug options. The spans
// view the records' arrays, which no step of a pass reallocates.
struct pass_run {
  int32_t kstep = 0, nstep = 0, ksint = 0, nsint = 1, kmstsl = 0;
  // The condensed system's rows (equations) and columns as the run holds them at the pass's
  // start.
  int32_t totrow = 0, totcol = 0;
  bool usoebc = false;  // the simulation starts from existing Equations and BCV files
  // The condensed variables: per variable its components, endogenous and shocked
  // components, name and type; whether the program can simulate.
  int32_t numcvc = 0;
  bool pgdsim = false;
  std::span<const int32_t> cvcncp, endcmp, shcomp;
  std::span<const std::string> cvcnam, cvctp;
  // The equations matrix of all columns (colptr), the endogenous pointer list (tndlst
  // entries), the shocks (tshock of them), the cumulative solution columns and the stored
  // first-pass solutions with their sizes; the multi-step calculations (nmstsl, their steps
  // mstsl).
  std::span<int32_t> colptr;
  std::span<const int32_t> endlst, mstsl;
  int32_t tndlst = 0, tshock = 0, nmstsl = 0;
  std::span<float> shock, cumcol, mstsol;
  int32_t mmnrow = 0, mmncol = 0, mbncol = 0, nsubto = 0, mmsbt = 0, dscal = 0, dsimrw = 0;
  // The shocked components' list (tshlst entries), the shocked columns' environments, the
  // most components of a variable (mmcomp).
  std::span<const int32_t> shlst;
  int32_t tshlst = 0, mmcomp = 0;
  std::span<const std::string> shenv;
  // How the steps split the shocks, and the label of the shock record they read.
  step_shocks::split_settings split;
  std::string_view shock_label;
  // The condensed variables as the columns' names read them.
  condensed_names names;
  name_tables tables() const { return name_tables{.arguments_sized = arguments_sized, .names = &names}; }
  bool arguments_sized = true;
  // Complementarity runs: automatic accuracy's first subinterval, the approximate run, this
  // and the previous step's length.
  bool autac0 = false, cpdoap = false;
  double cpslen = 0.0, cpslenpreviousstep = 0.0;
  bool state_changed = false;  // a state changed in the previous step (cpstatechprevstep)
  // The debug options, element 0 unused.
  std::span<const bool> debg;
  // The LU's settings and arrays.
  lu_run lu;
};

struct pass_system {
  // Rows (equations) of the condensed system, which is also the order of the left-hand
  // side, and the columns of all condensed components.
  int32_t totrow = 0, totcol = 0;

  // The workspace (mzmnz) and its arrays as it last handed them out: values
  // eqcoef(1..mmnz1), row indices eqrow(1..mmnz), column indices eqcol(1..mmnz2); mmnz48 =
  // min(mmnz, mmnz1) is the length the factors use.
  sparse_lu::lhs_workspace workspace;
  sparse_lu::workspace_views views;

  // The left-hand-side entries in use (lhsnz; lhnzor before any transposition) and the
  // positions of the first of them in eqcoef and eqcol (lhscst) and in eqrow (lhsrst).
  int32_t lhsnz = 0, lhnzor = 0, lhscst = 1, lhsrst = 1;

  // The factors: the keep array (kvinc5 ikeep1, 10 N + 7 entries), the controls and the
  // status of the last sparse call; use48 false means the older (MA28) factors.
  std::span<int32_t> keep;
  sparse_lu::ma48_controls controls;
  sparse_lu::ma48_info info;
  // The refinement's iteration limit and the figures of the last solve (m4828i; ma28h).
  refinement_figures refinement;
  bool use48 = true;
  bool ludecomposetranspose = false;  // the factors are those of the transposed matrix

  // Scaling: with scaleq the matrix was factorised as diag(rscal) LHS diag(cscal) (of the
  // transposed matrix when ludecomposetranspose).
  bool scaleq = false;
  std::span<float> rscal, cscal;

  // Work vectors of the solves (kvinc5), N entries each unless said: rhs (the right-hand
  // side kept for refinement and the residual check), itrefr, itrefy, itrfar, itrfdr
  // (real64), itrefaccwarnvalues (largest magnitude per column during refinement), simrw
  // (dsimrw entries, real work of the factorisation and the solves), iww (9 N, integer work).
  std::span<float> rhs, itrefr, itrefy, itrfar, itrefaccwarnvalues, simrw;
  std::span<double> itrfdr;
  std::span<int32_t> iww;

  // Settings of the run (mzpf1): iterative refinement, residual warnings, CPU reports, the
  // pivot threshold, the most integers and reals in one record of the pivot work file; the
  // form of the run's files (qdbas1_variables programenvfilewritetype).
  bool itref = true, wrnens = true, rcpu = true;
  float uma28 = 0.0f;
  int32_t mmi = 0, mmr = 0;
  std::string file_form;
  // The Command file's statements, which the stop on shocks too large for the right-hand
  // sides names (qdcm).
  const qdcm::qdcm_t* command_file = nullptr;

  // The debug options, element 0 unused (mzdebg debg). The test of the refinement methods
  // (option 228) has run: options 77, 229 and 231 are off from then on (put_back).
  std::span<const bool> debg;
  bool refinement_tested = false;

  // The pivot-reuse records the analysis reads and leaves for the next (ma48mod, m_ma50flo)
  // and whether the previous step changed a state (cplog9 cpstatechprevstep).
  ma48mod::ma48mod_t* saved_order = nullptr;
  m_ma50flo_t* search = nullptr;
  bool state_changed = false;
  sparse_lu::reuse_state reuse() const { return {*saved_order, *search, state_changed}; }

  // The run's records the pass reads.
  pass_run run;

  // The run's records the driver raises or sets as the pass goes (a stop later in the pass
  // must find them up to date): the least workspace sizes known to allow the decomposition
  // (ylnz2), the sizes and reallocations of a redone pass (nwnz), the pivot work file's use
  // for a second left-hand side (mzpiv2lh2), the largest sizes used (mznzbg), the matrix
  // found singular (mzsin1), the run's files: their units and open flags (run_files), and
  // the figures of the checks of the solutions' accuracy (mzbas1, ylwens).
  struct records_t {
    ylnz2_t* least_sizes = nullptr;
    nwnz_t* new_sizes = nullptr;
    mzpiv2lh2_t* second_lhs = nullptr;
    mznzbg_t* largest = nullptr;
    mzsin1_t* singular = nullptr;
    run_files::record_t* files = nullptr;
    accuracy_figures accuracy;
  } records;

  // The processor seconds of this system's decompositions and solves.
  lu_seconds_t lu_seconds;
};

// The system of a pass that reads `run`: the run, its sizes, its debug options, the state
// change of its previous step and the LU's settings and arrays from it; from the LU's own
// records, which the driver changes and puts back, the workspace (mzmnz) with its growth
// settings (qdbas1_variables and the debug options), the refinement's figures (ma28h), the
// pivot-reuse records and the records the driver raises; lhsnz from mzmnz eqnz, the start
// positions 1, controls from ma48i, use48 true.
pass_system pass_system_of_run(const pass_run& run);

// At the driver's entry: the processor seconds of the pass's dense multiplies start from 0
// (tsgemmcpu), and the LU reuses the pivots of an earlier factorisation only where the run
// asks for it (mzpf1 rupiv; m_ma50flo attempt_reuse off otherwise).
void start_pass();

// The sizes an Equations file read again gave the system go to the run's records at once:
// its rows and columns (kvinc1 totrow, totcol) and the entries in the workspace (mzmnz eqnz).
void put_back_sizes(const pass_system& sys);

// What the pass decided goes back to the run's records: the options the test of the
// refinement methods turned off, the refinement's figures (ma28h).
void put_back(const pass_system& sys);

// A factorisation's figures (info) into the run's records: its blocks' LU entry counts
// (mzma48b1), the processor seconds of its dense multiplies (tsgemmcpu), of its workspace
// growths and of its analysis's compressions (qdbas1_variables); the growth settings as
// its growths of the workspace left them (the growth rate and the compression switch,
// qdbas1_variables), kept for the rest of the run; and the largest workspace sizes used
// (mznzbg mmnzbig, mmnz1big, mmnz2big raised to the workspace's).
void record_factorisation(const sparse_lu::ma48_info& info, const sparse_lu::lhs_workspace& workspace);

}  // namespace linear_solve

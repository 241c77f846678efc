// The run context: what the run's records say that the steps of a run need (where the run
// is, the pass's own settings, the solution method, the LU's settings, the condensed
// system's sizes, the closure's lists, the Newton reports, the debug options and the run's
// files), taken from the shared records in one place (run_context_of_run) and handed down
// to one pass, the solve step, the pass driver, the step's shocks and the complementarity
// runs. What a step decides for later steps (and for the statements, which read the
// records) goes back through put_back and the other bridges below. A step reads the run's
// records through its context, never directly.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "command_file/qdcm.h"
#include "command_file/sim_settings.h"
#include "core/column_view.h"
#include "core/stops.h"

#include "linear_solve/pass_driver.h"
#include "linear_solve/pass_system.h"
#include "simulation/accuracy_grading.h"
#include "simulation/calculation_end.h"
#include "simulation/closure_statements.h"
#include "simulation/complementarities.h"
#include "simulation/newton_setup.h"
#include "simulation/run_files.h"
#include "simulation/step_shocks.h"

// Where a model's complementarity runs are, as they change it step by step: the approximate
// or the accurate run under way (cpdoap, cpdoac), steps of varying length (cpvrsl), the
// part of the subinterval done (cpsdon), this step's and the previous step's length
// (cpslen, cpslenpreviousstep) and the part done at this step's end (cpstot), a closure
// changed within the approximate run (closure_changed), components held at their bounds
// from its start (held), a state changed in this or the previous step (cpstatechthisstep,
// cpstatechprevstep), the accurate run's first pass done (cpfstpasdoneaccrun). Part of the
// run context, and put back at once after each change (into the records, for the
// statements, and into the caller's context, for the steps and the driver that follow).
struct complementarity_run {
  bool cpdoap = false, cpdoac = false, cpvrsl = false;
  double cpsdon = 0.0, cpslen = 0.0, cpslenpreviousstep = 0.0, cpstot = 0.0;
  bool closure_changed = false, held = false;
  bool cpstatechthisstep = false, cpstatechprevstep = false;
  bool cpfstpasdoneaccrun = false;
};

struct run_context {
  // Where the run is: subinterval ksint of nsint (ksinta counts the subinterval heads,
  // redone ones included), calculation kmstsl of ncalc, pass kstepa of npassa (npass its
  // passes, nstep its steps; kstep the Euler step, which a Newton correction keeps).
  struct position_t {
    int32_t ksint = 0, ksinta = 0, nsint = 1;
    int32_t kmstsl = 0, ncalc = 1;
    int32_t kstep = 0, kstepa = 0, nstep = 0, npass = 0, npassa = 0;
    bool prelim = false;             // the preliminary pass
    bool isextp = false;             // the extrapolation
    bool udcpas = false;             // the extra pass for updated coefficient values
    bool postsimpass1 = false;       // post-simulation pass 1
    bool newton_correction = false;  // a Newton correction pass
    int32_t newton_left = 0;         // Newton correction passes still to follow the step
    char newtan = 'u';               // the shocks of the pass: 'u' the usual ones
    bool rnwtpasend = false;         // the Newton errors after the simulation are reported
    // The step pass of calculation 1 (kstepa 1, kmstsl 1).
    bool first_step() const { return kstepa == 1 && kmstsl == 1; }
  } position;

  // What the head of a pass decides for its steps and statements: its first pass of the
  // run (fstpas), later passes (ctrthr), step 1 of calculation 1 (calc1), the file versions
  // it reads and writes, zero coefficients kept, echo, right-hand sides formed, values
  // computed rather than read back.
  struct pass_t {
    bool fstpas = false, ctrthr = false, calc1 = false;
    bool data_from_files = false;  // a servant's later subinterval reads its start data from files
    // Pass 1 takes its solution from the stored first-step solutions (kvinc5 mstsol): of
    // calculation 1 too in a servant given its master's first step.
    bool stored_first_step = false;
    int32_t rdfsno = 1, wrfsno = 1;
    bool kzc = false, echo1 = false, fmrhsc = false, docbc = false;
  } pass;

  // The solution method and the run's choices around it.
  struct method_t {
    std::string name;             // as chosen, trailing blanks cut ("euler", "gragg", ...)
    bool doeq = false;            // the model has equations
    bool pgdsim = false;          // the run simulates
    bool usenwt = false;          // Newton's method
    bool autacc = false;          // automatic accuracy
    bool extrap = false;          // an extrapolation follows the calculations
    bool svef = false;            // the Equations file is saved
    bool usoebc = false;          // the run starts from an earlier run's Equations and BCV files
    bool didpre = false;          // the preliminary pass has been done
    bool echall = false;          // echo all activity
    bool kzc1 = false, kzc2 = false;  // zero coefficients kept on step 1, on later steps
    bool dolev = true;            // levels results on the Solution file
    char tssl = 'n';              // solutions of the steps on the Solution file
    // Fractions of the simulation: done before this subinterval, its length, at its end.
    double sidone = 0.0, silen = 1.0, sitot = 1.0;
    // A model with complementarities: the approximate run's Euler steps (cpstar, -1 not
    // chosen), its state changes reported (cprpsc), the least part of a step redone
    // (cpslmf); displays and terminal writes at all steps (dsalls, wtalls).
    int32_t cpstar = -1;
    bool cprpsc = true;
    float cpslmf = 0.005f;
    // The complementarity settings: a step redone where a state changes within it (cprsar),
    // a stop on state/bound errors (cpsbef), the accurate run skipped (cpskac), subtotals
    // worked out in the approximate run (cpsubtotonapprox), the approximate solution as the
    // first or last subtotal ('f', 'l', blank neither: cpch2).
    bool cprsar = true, cpsbef = true, cpskac = false, cpsubtotonapprox = true;
    char cpch2 = ' ';
    bool dsalls = false, wtalls = false;
    // Automatic accuracy as the Command file asks it (autac0; autacc is the run's own, which
    // a complementarity run changes), and Gragg's method as the Command file names it.
    bool autac0 = false, gragg_as_read = false;
    bool simulating() const { return doeq && pgdsim; }
    bool gragg() const { return name == "gragg"; }
    bool midpoint() const { return name == "gragg" || name == "midpt"; }
  } method;

  // The Newton variable (delnewtl: the model has it, as variable delnewti) and the passes
  // that report the Newton errors: at the start, after each subinterval, after the
  // simulation, at every pass (newtrptlog rnwterr*); the Newton settings the steps'
  // corrections follow.
  struct newton_t {
    bool delnewtl = false;
    int32_t delnewti = 0;
    bool rnwterrinit = false, rnwterrsubint = false, rnwterrend = false, rnwterrall = false;
    newton_setup::newton_settings settings;  // how the steps' corrections are chosen
    float nwtres = 0.0f;                     // the reports show only errors larger than this
  } newton;

  // The LU's settings, the lengths of its scaling and real work arrays (dscal, dsimrw) and
  // the condensed variables as the names of its columns read them (arguments_sized: their
  // argument lists are held).
  struct lu_t {
    bool use48 = true;                  // the MA48-style routines
    bool ludecomposetranspose = false;  // the transpose of the left-hand side is decomposed
    int32_t dscal = 0, dsimrw = 0;
    float uma28 = 0.0f;  // the pivot parameter (Harwell U), which the shock work file records
    linear_solve::condensed_names names;
    bool arguments_sized = true;
  } lu;

  // The condensed system: its rows and columns, their capacities, the kept values, the
  // subtotals (nsubto, mmsbt held), the most components of a variable (mmcomp), the
  // calculations and their step counts (entry k - 1 is calculation k; mstsl_held all the
  // entries held, 0 past nmstsl) and the rows of a calculation's solutions (dim1_mstsol).
  struct system_t {
    int32_t totrow = 0, totcol = 0, mmnrow = 0, mmncol = 0, tbcol = 0, nsubto = 0, mmsbt = 0, mmcomp = 0;
    int32_t numcvc = 0, numbvc = 0;
    int32_t nmstsl = 0, dim1_mstsol = 0;
    int32_t nsubtoac = 0;  // the subtotals of a model with complementarities (mzsubt1)
    std::span<const int32_t> mstsl, mstsl_held;
    bool usemstsolwk = false;  // the calculations' solutions are kept in a work file (mzmemwf)
  } system;

  // The closure over the condensed variables (entry k - 1 is variable k): the components
  // of each (cvcncp), its exogenous, endogenous and shocked counts (excmp, endcmp, shcomp),
  // the lists of the exogenous, endogenous and shocked components when not all are (exlst,
  // endlst, shlst, capacity mmlist; texlst, tndlst, tshlst entries in use) and the tshock
  // total shocks (shock), and the Command file whose statements give them.
  struct closure_t {
    std::span<const int32_t> cvcncp, excmp, endcmp, shcomp, exlst, endlst, shlst;
    int32_t mmlist = 0, texlst = 0, tndlst = 0, tshlst = 0, tshock = 0;
    std::span<const float> shock;
    const qdcm::qdcm_t* command_file = nullptr;
  } closure;

  // The condensed and kept variables, numbered from 1 (views of the run's tables): names
  // (cvcnam, bvcnam), types (cvctp, bvctp: 'p' a percentage change) and components
  // (cvcncp, bvcncp); the model's variables (numvc of them): their status letters (vcstat)
  // and whether each moves in the equations' system (smnd).
  struct variables_t {
    model_tables::column_view<const std::string> cvcnam, cvctp, bvcnam, bvctp;
    model_tables::column_view<const int32_t> cvcncp, bvcncp;
    std::span<const std::string> vcstat;
    std::span<std::string> smnd;
  } variables;

  // The simulation's arrays, numbered from 1: views of the run's arrays (never copies), so
  // that a step sees what the driver writes into them. The Newton errors of the rows
  // (newterr), the exogenous columns' step shocks (xshock), the solution columns of the
  // total and of each subtotal (cumcol, mmnrow rows each), the status of every column for
  // each of them (shenv, mmncol each: 's' shocked), the equations' column starts (colptr),
  // the results at the end of the simulation (endsol) and of the accepted subintervals
  // (pndsol, mbncol entries per column), the shocked columns of the run's closure (cpshap:
  // 'y' shocked) and the capacity of the shocks (mmshk, and of their array). For the
  // driver and the step's shocks: the shock vector (shock), the calculations' solutions
  // (mstsol), the first step shocks of calculations 2 and 3 (xshoc2, xshoc3), the
  // endogenous columns' numbers (lhsmap) and the subtotal's component list (sblist).
  struct arrays_t {
    model_tables::column_view<float> newterr, xshock, cumcol, endsol, pndsol;
    model_tables::column_view<float> shock, mstsol, xshoc2, xshoc3;
    model_tables::column_view<int32_t> colptr, lhsmap, sblist;
    model_tables::column_view<std::string> shenv;
    model_tables::column_view<const std::string> cpshap;
    int32_t mbncol = 0, mmshk = 0;
    int64_t shock_capacity = 0;
  } arrays;

  // What a pass's statements and their choice read beyond the pass and the method: the run
  // has a preliminary pass (dopre), post-simulation passes 2 and 3 and those the run does
  // (dopostsimpass1 .. 3), the Auxiliary files' units (axsun, axtun), the range tests of
  // initial and updated values (inrtst, udrtst), levels values at the end (isfnlv), what
  // the model does at all (writes, displays, assertions: pgdowr, pgdods, pgdoas) and of its
  // own (its statement groups numigo, dodso, dowro, doaso), its updated coefficients
  // (numucs), complementarities (pgdocp, numcp of them), a closure written (doclos), the
  // extra actions (exsuse, on unit exsun), set elements read as the model compiler reads
  // them (sertab), updates done (doud), low memory (lowmem), processor times reported
  // (rcpu, rcpueachact for every action), whether the statement choice of the previous pass
  // stands (doig_keep), the assertions' switch (doasch, 'n' off) and the homogeneity test's
  // kind (homotypetocheck, ' ' none).
  struct statements_t {
    bool dopre = true, postsimpass2 = false, postsimpass3 = false;
    bool dopostsim = false;  // the model has post-simulation statements
    bool dopostsimpass1 = false, dopostsimpass2 = false, dopostsimpass3 = false;
    int32_t axsun = 0, axtun = 0;
    char inrtst = 'w', udrtst = 'b';
    bool isfnlv = false;
    bool pgdowr = false, pgdods = false, pgdoas = false;
    int32_t numigo = 0;
    bool dodso = false, dowro = false, doaso = false;
    int32_t numucs = 0, numcp = 0;
    bool pgdocp = false, doclos = false;
    bool exsuse = false;
    int32_t exsun = 0;
    bool sertab = true, doud = false, lowmem = false;
    bool rcpu = true, rcpueachact = false;
    bool doig_keep = false;
    char doasch = 'y', homotypetocheck = ' ';
    int32_t tpstel = 0;  // the elements of the model's sets (debug option 141 lists them)
  } statements;

  // The debug options, element 0 unused.
  std::span<const bool> debg;

  // The least accuracy face numbers the command line asks for; the program that runs the
  // model.
  accuracy_grading::face_minimums face_minimums;
  program_kind program;

  // The run's files: their names, units, open flags and accuracy settings (run_files).
  const run_files::record_t* files = nullptr;

  // This run's part in a run with servants: a master, or a servant of calculation kmstsl
  // in subinterval ksint; for a master the calculations its servants do (by_servant,
  // entry k - 1 for calculation k). Whether the calculations are shared now (not in the
  // approximate complementarity run, which the master does alone), whether the model has
  // complementarities, and whether the elapsed times of the calculations are reported.
  struct servant_t {
    bool ismaster = false, isslave = false;
    int32_t kmstsl = 0, ksint = 0;
    std::array<bool, 3> by_servant{};
    bool shared = true, complementarities = false, report_elapsed = true;
  } servant;

  // Where the model's complementarity runs are.
  complementarity_run complementarity;

  // Where the current pass is, for the split of the shocks, and how the split goes.
  step_shocks::step_position step_position() const;
  step_shocks::split_settings split_settings() const;
  // The pass driver's request for the current pass of a model of `caller`, and what the
  // pass reads of the run.
  linear_solve::pass_request pass_request(std::string_view caller) const;
  linear_solve::pass_run pass_run() const;

  // ---- What the closure's set-up and the steps read besides ----
  // An analyse-closure run (the Solution file holds the closure plus zeros, or the policy
  // closure analysed: mzclospluszeros, mzanalpolclosure), whose Solution file is complete
  // after the closure; the test of an automatic homogeneity simulation (autohomosimtodo,
  // ' ' none); the form the Solution file is written in (programslfilewritetype); the
  // left-hand-side workspace the steps load their equations into (mzmnz: its arrays move
  // when it is allocated again) and the least sizes it starts with (mzstmnz, -1 not given);
  // the LU's settings and arrays for the pass driver.
  struct steps_t {
    bool analyse_closure = false;
    char autohomosimtodo = ' ';
    std::string slfile_form;
    mzmnz::mzmnz_t* workspace = nullptr;
    int32_t stmnz = -1, stmnz1 = -1, stmnz2 = -1;
    // The LU's settings and arrays the pass driver takes (its pivot threshold and CPU
    // reports are lu.uma28 and statements.rcpu).
    linear_solve::lu_run lu;
  } steps;
};

// The run context as the run's records hold it now. Its spans are views of the records'
// arrays: a context is taken again after a step that allocates or changes them.
run_context run_context_of_run();

// The least accuracy face numbers the command line asks for (mzbas1).
accuracy_grading::face_minimums face_minimums_of_run();

// The complementarity runs' state, changed, put back into the run's records and into rc,
// for the steps that follow in the same context.
void put_back(run_context& rc, const complementarity_run& run);

// The calculations changed for the complementarity run `which` ("approx" or "accurate":
// mzcppr, with what the approximate run is asked to be and what the first subinterval
// keeps) in the run's records and in rc.
void change_calculations(run_context& rc, std::string_view which, const complementarities::approx_request& request,
                         complementarities::cppr_saved& saved, std::string& errmes);

// The pivot sequences the LU keeps for reuse and whether it reuses them (m_ma50flo), copied
// out and put back.
void pivot_reuse_of_run(std::vector<pivot_save>& pivs, bool& attempt_reuse);
void put_back_pivot_reuse(const std::vector<pivot_save>& pivs, bool attempt_reuse);

// The Solution file (solution), the extra Solution file (extra) are kept at the end of the run.
void keep_solution_files(bool solution, bool extra);

// rc takes the lengths of the closure's lists and the shocks as the run's records hold
// them now (its lists and shock vector are views of them), after a set-up routine filled
// them (a servant's, from its master's shock work file).
void take_closure_counts(run_context& rc);

// The closure and shocks of the Command file go to the run's records (kvinc1, kvinc5),
// each list within its capacity (MMNCVC, MMLIST, MMSHK).
// rc takes their lengths.
void put_back_closure(run_context& rc, const closure_statements::closure_and_shocks& cs, std::string& errmes);

// A closure (per column 'x'/'n' exogenous, 'y'/'n' shocked) made the run's lists (kvinc5
// cpxnap, cpshap, then mzcpep), at once: the steps and the driver that follow read them.
// rc takes the lists' lengths.
void put_back_run_closure(run_context& rc, const std::string& exogenous, const std::string& shocked,
                          std::string& errmes);

// The shocks of the run's closure (one per shocked column, in column order) go to the
// run's shock vector at once, within its capacity (the caller has checked it).
// rc takes them.
void put_back_shocks(run_context& rc, const std::vector<float>& shock);

// The values of record `label` of the shock work file, as they stand, into the run's shock
// vector and into rc (step_shocks::read_shock_record_of_run); returns their number.
int32_t take_shock_record(run_context& rc, std::string_view label, std::string& errmes);

// The step's shocks (tshock of them in the shock vector) and the length of its subtotal's
// component list (tsubli), as the step's preparation leaves them, go to the run's records
// and into rc.
void put_back_step_shocks(run_context& rc, int32_t tshock, int32_t tsubli);

// Whether the statement choice of this pass stands for the later passes of its
// calculation (doig_keep), to the run's records and into rc.
void put_back_statement_choice(run_context& rc, bool doig_keep);

// The counts of zero values the statements of a pass find (kvinc1 zdzval, ndzval) start at 0.
void clear_zero_value_counts();

// The most the steps' own arrays have held (mzmemwf stepsmembig), raised to `bytes`, for
// the memory report.
void put_back_steps_memory(int64_t bytes);

// The subtotals the Solution file holds (nsubto) go to the run's records at once, and into rc.
void put_back_subtotal_count(run_context& rc, int32_t nsubto);

// The results of calculation k of the subinterval (every kept component, in the order of
// the kept values) into the run's multi-step solutions (kvinc5 mstsol, through its work
// file when it is kept there; debug option 123 prints them).
void keep_calculation_results(int32_t k, const std::vector<float>& results, bool debg123, std::string& errmes);

// The homogeneity test of the simulation's results on the Solution file (mzthsim), which
// closes the file while its programs run and opens it again: the file's open flag is the
// run's own.
void check_homogeneity(std::string& errmes);

// What the steps decided goes back to the run's records: the pass's own settings, its
// passes (npassa) and the Newton passes.
void put_back(const run_context& rc);

// The loops' counters as a calculation's head decides them in rc.position (the extrapolation,
// its passes npass and npassa, its steps nstep, the pass and Euler step before its first
// pass, no extra pass, no Newton corrections left) go to the run's records.
void put_back_calculation_head(const run_context& rc);

// Where a pass's head puts the run (in rc.position the Euler step, the pass, the
// preliminary pass, the extrapolation, post-simulation pass 1, a Newton correction and the
// corrections left; post-simulation passes 2 and 3 and the assertions' switch in
// rc.statements) goes to the run's records.
void put_back_pass_head(const run_context& rc);

// Whether the next pass is the extra pass for updated coefficient values (udcpas), to the
// run's records and into rc.
void put_back_extra_pass(run_context& rc, bool udcpas);

// After post-simulation pass 1: the pass is over, no Newton corrections are left, the
// assertions' switch (doasch), the extrapolation (isextp) and the file versions the pass
// read and wrote (rdfsno, wrfsno) are as they were before it; to the run's records and into rc.
void end_post_simulation_pass(run_context& rc, char doasch, bool isextp, int32_t rdfsno, int32_t wrfsno);

// ---- The calculations' results and the servant's first step --------------------------

// Columns of calculation k into the run's multi-step solutions (kvinc5 mstsol; brought back
// from their work file and parked there again when kept there, debug option 123 prints
// them): columns[j] at the head of column j, the total first, then each subtotal. A
// column longer than mstsol's stops the run under `who`.
void put_back_calculation_columns(int32_t k, std::span<const std::span<const float>> columns, bool debg123,
                                  stops::routine who, std::string& errmes);

// This run's part in a run with servants as the run's records hold it now (the loops'
// branches read it at their counters; the steps through their context).
run_context::servant_t servant_part_of_run();

// What the LU's first factorisation of a step left, read after the step for the servants
// the master starts: the left-hand side's entries (lhsnz1), the workspace's sizes (mmnz,
// mmnz1, mmnz2), whether the pivots of a previous left-hand side are valid (mzpiv2lh2) and
// the saved order of its analysis (ma48mod: matching, block order and starts).
struct first_step_lu {
  int32_t lhsnz1 = 0;
  std::array<int32_t, 3> nzbg{};
  bool piv2lh2valid = false;
  ma48mod::ma48mod_t order;
};
first_step_lu first_step_lu_of_run();
// What a servant takes of its master's: the validity of the previous pivots and the saved
// order, which its next factorisation starts from.
void put_back_first_step_lu(bool piv2lh2valid, const ma48mod::ma48mod_t& order);

// The block of calculation k in the run's multi-step solutions (kvinc5 mstsol: its mmsbt + 1
// columns of dim1_mstsol rows, the total's first), a view; as much of it as mstsol holds
// (none for k < 1).
std::span<float> calculation_block_of_run(int32_t k);

// The largest residual ratios of the simulation (mzbas1 maxresidrat1wholesim, 2, 3), and
// put back at once (the end of the run reports them).
std::array<float, 3> residual_ratios_of_run();
void put_back_residual_ratios(const std::array<float, 3>& ratios);

// Whether the model reads data from a file that is not a header-array file (an old or
// updated file whose format is not "h").
bool reads_text_data_of_run();

// The fractions of the simulation (done before this subinterval, its length, done at its
// end) go to the run's records at once, and into rc: the loops and the steps that follow
// read them.
void put_back_subinterval_fractions(run_context& rc, double sidone, double silen, double sitot);

// Before the first subinterval's head: none is headed yet; with automatic accuracy the
// first covers 1/nsint of the simulation.
void start_subinterval_loop();

// Where a subinterval's head puts the run (rc.position's subinterval ksint, its heads
// ksinta, the subintervals nsint) goes to the run's records.
void put_back_subinterval_head(const run_context& rc);

// The subinterval a servant's job gives it (ksint, and ksinta to use), to the run's records
// and into rc.
void put_back_servant_subinterval(run_context& rc, int32_t ksint, int32_t ksinta);

// The calculation the loops are at (kmstsl) goes to the run's records.
void put_back_calculation_number(int32_t kmstsl);

// The warnings of equations not well satisfied so far (ylwens nwens).
int32_t equation_warnings_of_run();

// What a master hands its servants of its run (servants/launcher.h): its Command file, the
// count of set elements and how its real coefficients are held.
struct master_run_for_servants;
master_run_for_servants master_run_for_servants_of_run();
// Whether the run holds its real coefficients in double precision (mzbas1 usedoublec).
bool coefficients_in_double_of_run();

// ---- The closure's set-up and the steps --------------------------------------------------

// The pivot parameter a servant reads from its master's shock work file (mzpf1 uma28) goes
// to the run's records at once (the Solution file's top and the LU read it), and into rc.
void put_back_pivot_parameter(run_context& rc, float uma28);

// The processor seconds of a pass's decompositions and solves are added to the run's total.
void put_back_lu_seconds(const lu_seconds_t& pass);

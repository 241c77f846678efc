// Simulation, linear-solve and servant settings that the Command-file option statements
// set and the simulation, LU and servant routines read later. They live here, below
// those areas, so that the option routine can reach them; each record is one struct with
// one global instance and a reset (reset_run_settings() resets them all).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "command_file/kvinc1.h"
#include "core/table_columns.h"

// Module kvinc5: the multi-step calculations and their numbers of steps; the index-name
// table (12-character index names by index number, count numin from the statement file,
// capacity mmnin; its allocator is kvinc5_alloc::allin, model_tables/kvinc5_alloc.h).
struct kvinc5_t {
  int32_t nmstsl = 0;
  std::vector<int32_t> mstsl;
  int32_t numin = 0, mmnin = 0;
  model_tables::text_column innam{12};
  int32_t nsubto = 0;  // subtotal statements of the Command file (and the complementarity one)
  int32_t mmsbt = 0;   // subtotals the simulation arrays hold
  int32_t dmstsl = 0;  // multi-step calculations held
  // Work arrays of a simulation (allocators in simulation/simulation_arrays.h), each
  // family with the size its allocator last stored; a run that does not simulate holds
  // them with one element.
  int32_t tbcol = 0, tlval = 0, newterr_dim = 0, mmcomp = 0;  // filled lengths and sizes of the preliminary pass
  int32_t mmshk = 0;
  model_tables::column<float> shock;                          // shock values
  int32_t tshock = 0;                                         // shock values in use
  // Closure and shocks as pointer lists over the condensed variables (capacity mmlist):
  // exogenous, endogenous and shocked components; and the lengths of the lists of the
  // cumulatively-retained endogenous and XAC-retained components of the kept variables.
  int32_t mmlist = 0;
  model_tables::column<int32_t> exlst, endlst, shlst;
  int32_t texlst = 0, tndlst = 0, tshlst = 0, tcnlst = 0, tsxlst = 0;
  int32_t mbncol = 0;
  model_tables::column<float> endsol, pndsol;                 // end-of-step solutions of the kept values
  model_tables::column<float> fulsol, cpmsol;                 // full solution vectors
  int32_t dim1_lstsol = 0;
  model_tables::column<float> lstsol{-167.123f};              // last step's solution, dim1_lstsol x (mmsbt + 1)
  int32_t dim1_mstsol = 0;
  model_tables::column<float> mstsol;                         // dim1_mstsol x (mmsbt + 1) x dmstsl
  int32_t dlevres = 0;
  model_tables::column<float> levres;                         // levels results
  int32_t dsimrw = 0;
  model_tables::column<float> simrw;                          // simulation work vector
  int32_t dvnfga = 0;
  model_tables::text_column vnfga{6};                         // variable names of the accuracy grading
  int32_t dimmv = 0;
  model_tables::column<float> mvmaxp, mvmaxc, mvmeap, mvmeac; // convergence monitor
  model_tables::column<int32_t> mvsint;
  model_tables::text_column mvxtpc{1};
  int32_t dimdatnfga = 0;
  model_tables::text_column datnfga{4};                       // data names of the accuracy grading
  int32_t dkeep1 = 0;                                         // 10 n + 7 of all_sim1
  model_tables::column<float> rhs, itrefy, itrefr, itrfar, itrefaccwarnvalues;
  model_tables::column<double> itrfdr;
  model_tables::column<int32_t> iww, ikeep1;                  // 9 n and 10 n + 7
  int32_t dscal = 0;
  model_tables::column<float> rscal, cscal;                   // row and column scaling
  // The condensed system: its rows (mmnrow) and columns (mmncol).
  int32_t mmnrow = 0, mmncol = 0;
  model_tables::column<float> cumcol;                         // cumulative solution columns, mmnrow x (mmsbt + 1)
  model_tables::column<float> newterr;                        // Newton errors (newterr_dim)
  // Per-column arrays (mmncol); colptr has one entry more, the end of the last column.
  model_tables::column<int32_t> colptr, lhsmap;
  model_tables::column<float> xshock, xshoc2, xshoc3, cpfsol;
  model_tables::text_column env{1}, bgset1{1}, sbset1{1}, cpxnap{1}, cpshap{1};
  model_tables::text_column shenv{1};                         // mmncol x (mmsbt + 1)
  model_tables::column<int32_t> sblist;                       // subtotal components (mmlist)
  int32_t tsubli = 0;
  int32_t mmlval = 0;
  model_tables::column<float> prelev, pstlev, prelvi, pstlvi; // levels values before and after (tlval)
  int32_t tnummv = 0, tvnfga = 0, tdatnfga = 0;               // monitored values, grading names in use
  void reset() { *this = kvinc5_t{}; }
};
extern kvinc5_t kvinc5;

// Newton's method: chosen, asked for; report threshold; when errors are reported.
// nwmeth: "method = newton" chose Newton's method.
struct newtl_t { bool nwtyes = false, nwtask = false, nwmeth = false; void reset() { *this = newtl_t{}; } };
// Newton's method: the shocks of each Euler step ('c' with a Newton correction added, 'u'
// usual); corrections after each Euler step and extra ones after the last step.
struct newtc_t { char nwtucd = 'c'; void reset() { *this = newtc_t{}; } };
struct newti_t { int32_t nwtcad = 2, nwtext = 4; void reset() { *this = newti_t{}; } };
struct newtr_t { float nwtres = 0.0f; void reset() { *this = newtr_t{}; } };
// Newton errors reported at the start, after each subinterval, after the simulation, at
// all stages (the report after the simulation is marked in the run context's position).
struct newtrptlog_t {
  bool rnwterrinit = false, rnwterrsubint = false, rnwterrend = false, rnwterrall = false;
  void reset() { *this = newtrptlog_t{}; }
};
extern newtl_t newtl;
// The Newton variable "$del_Newton" is in the model (delnewtl), with its number.
struct delnewtl_t { bool delnewtl = false; int32_t delnewti = -1; void reset() { *this = delnewtl_t{}; } };
extern delnewtl_t delnewtl;
extern newtc_t newtc;
extern newti_t newti;
extern newtr_t newtr;
extern newtrptlog_t newtrptlog;

// The accurate (cpdoac) or the approximate (cpdoap) run of a complementarity simulation
// is in progress.
struct cplog1_t { bool cpdoac = false, cpdoap = false; void reset() { *this = cplog1_t{}; } };
extern cplog1_t cplog1;

// A state change of a complementarity happened in the current step (cpstatechthisstep)
// or in the previous one (cpstatechprevstep); the latter refuses the reuse of the
// previous step's permutations and pivots.
struct cplog9_t { bool cpstatechthisstep = false, cpstatechprevstep = false; void reset() { *this = cplog9_t{}; } };
extern cplog9_t cplog9;

// The approximate complementarity run has changed its closure within the run: its steps
// take their shocks from record "SHCI" of the shock work file (the shocks of the closure
// they are in), as the accurate run's do.
struct cpclosure_t { bool changed = false; void reset() { *this = cpclosure_t{}; } };
extern cpclosure_t cpclosure;

// The approximate complementarity run under way started with components held at their
// bounds (the states carried from the subinterval before): its closure is that of the
// states, its shocks are on record "SHCA" of the shock work file.
struct cpstart_t { bool held = false; void reset() { *this = cpstart_t{}; } };
extern cpstart_t cpstart;

// Step lengths of a complementarity run: the current one (cpdbl2) and the previous step's
// (cpdbl3), which the pass-variation test of the linear-system driver compares; cpsdon
// the part of the current subinterval already done, as a fraction of it, and cpstot the
// part done by the end of the next step.
struct cpdbl2_t { double cpslen = 0.0, cpsdon = 0.0, cpstot = 0.0; void reset() { *this = cpdbl2_t{}; } };
struct cpdbl3_t { double cpslenpreviousstep = 0.0; void reset() { *this = cpdbl3_t{}; } };
extern cpdbl2_t cpdbl2;
extern cpdbl3_t cpdbl3;

// A complementarity run reads its shocks back from the approximate run's Solution file;
// cpvrsl: its runs use steps of varying length.
struct cplog2_t { bool cprdos = false, cpvrsl = false; void reset() { *this = cplog2_t{}; } };
extern cplog2_t cplog2;
// The simulation's multi-step calculations (cpin1) and method (cpch1, 6 characters) as
// they were before a complementarity run changed them.
struct cpin1_t {
  int32_t nmsts0 = 0;
  std::vector<int32_t> mstsl0;
  void reset() { *this = cpin1_t{}; }
};
struct cpch1_t { std::string meth0 = "      "; void reset() { *this = cpch1_t{}; } };
extern cpin1_t cpin1;
extern cpch1_t cpch1;
// The approximate complementarity solution as a subtotal: 'f' the first, 'l' the last,
// blank none.
struct cpch2_t { char cpch2 = ' '; void reset() { *this = cpch2_t{}; } };
extern cpch2_t cpch2;

// Subtotals the simulation accumulates (the Solution file's cumulative answer).
struct mzsubt1_t { int32_t nsubtoac = 0; void reset() { *this = mzsubt1_t{}; } };
extern mzsubt1_t mzsubt1;

// Skip the accurate complementarity run.
struct cplog7_t { bool cpskac = false; void reset() { *this = cplog7_t{}; } };
extern cplog7_t cplog7;

// Module mzmemwf: coefficients share memory; the nonzeros share memory; the memory
// estimates (bytes held as 32-bit reals) and the work-file choices of the simulation.
struct mzmemwf_t {
  bool csshm = false, nzshm = false;
  float tmem1 = 0, tmem2 = 0;
  float coeffmem = 0, updatedcoeffmem = 0, variablesmem = 0;
  float formulasmem = 0, updatemem = 0, backsolvemem = 0, extrapmem = 0;
  float lusolvememexcmmnz = 0, unshareablemzmem1 = 0, submatricesmem = 0;
  float dimmvmem = 0, vnfgamem = 0, sol1mem = 0, mstsolmem = 0;
  float coeffmemalloc = 0, updatedcoeffmemalloc = 0;  // set by csucmemalloc
  // The most bytes the steps of a simulation held in arrays of their own (their copies of
  // the solution columns, the data at the subinterval's start), kept by the pass loop.
  int64_t stepsmembig = 0;
  bool usesol1wk = false, usemstsolwk = false, usemvwk = false, usefgawk = false;
  // The work files of the memory sharing (opened by the run file set): the levels and
  // column arrays (usesimwk), the multi-step and step solutions, the convergence monitor
  // and the grading names; each a unit, an open flag and a name (512).
  bool usesimwk = false;
  int32_t simwkun = 0, mstsolwkun = 0, sol1wkun = 0, mvwkun = 0, fgawkun = 0;
  bool simwkop = false, mstsolwkop = false, sol1wkop = false, mvwkop = false, fgawkop = false;
  std::string simwkfil = std::string(512, ' '), mstsolwkfil = std::string(512, ' '),
              sol1wkfil = std::string(512, ' '), mvwkfil = std::string(512, ' '), fgawkfil = std::string(512, ' ');
  // The CND work file (name, 512): it holds the cumulatively-retained (and, when
  // written, the XAC-retained) components; it exists; it holds the XAC-retained ones.
  std::string cndwkfil = std::string(512, ' ');
  bool iscndwkfil = false, slxoncndwk = false;
  // Memory sharing of the values of variables and of the UDC values.
  bool vcshm = false, udcshm = false;
  void reset() { *this = mzmemwf_t{}; }
};
extern mzmemwf_t mzmemwf;

// Closure analysis (SLC and SL4 files) and policy-closure analysis.
struct mzclospluszeros_t {
  bool solnisclosurepluszeros = false;
  void reset() { *this = mzclospluszeros_t{}; }
};
struct mzanalpolclosure_t {
  bool analysepolclosure = false;
  void reset() { *this = mzanalpolclosure_t{}; }
};
extern mzclospluszeros_t mzclospluszeros;
extern mzanalpolclosure_t mzanalpolclosure;

// Fill newly allocated coefficients with incfrl when incflg.
struct mzincf_t { bool incflg = false; float incfrl = 0.0f; void reset() { *this = mzincf_t{}; } };
extern mzincf_t mzincf;

// A shock that selects from a variable with no exogenous components is allowed.
struct sh0x_t { bool sh0xok = false; void reset() { *this = sh0x_t{}; } };
extern sh0x_t sh0x;

// The pivot sequence the search chose for one diagonal block, kept for reuse by the next
// analysis: nselect pivots, pivot k at (ipiv[k], jpiv[k]) (element 0 unused).
struct pivot_save {
  int32_t nselect = 0;
  std::vector<int32_t> ipiv, jpiv;
};

// Module m_ma50flo: parameters of the family's own LU decomposition.
struct m_ma50flo_t {
  int32_t lu_max_search = 256;
  float lu_eps_col = 0.05f;
  int32_t lu_max_col_dense = 45000;
  float lu_reuse_u = -1.0f;
  bool qdluoptimize = false;
  // Try the saved pivot sequence of each block; the saved sequences by block number
  // (element 0 unused); the first numerically zero column of the last search and the
  // number of pivots chosen before it.
  bool attempt_reuse = false;
  std::vector<pivot_save> pivs;
  int32_t singular_j = 0, nto_sing = 0;
  void reset() { *this = m_ma50flo_t{}; }
};
extern m_ma50flo_t m_ma50flo;

// MA48 choices: the original version; Markowitz pivots.
struct mz48or_t { bool use48orig = false; void reset() { *this = mz48or_t{}; } };
struct mzmkow_t { bool markowitzpivots = false; void reset() { *this = mzmkow_t{}; } };
extern mz48or_t mz48or;
extern mzmkow_t mzmkow;

// Module mzsim_qd: use the family's own LU decomposition.
struct mzsim_qd_t { bool useqdlu = true; void reset() { *this = mzsim_qd_t{}; } };
extern mzsim_qd_t mzsim_qd;

// Master role of this run (module mslave): the option statements set it; whether this
// run is itself a servant comes from the servant area (core_services.isslave), and so
// does the servant's LOG file name, which the servant set-up writes here.
struct mslave_roles_t {
  bool ismaster = false;
  int32_t numberslaves = 0, maxnumberslaves = 0;
  std::string thisslavelogfile;  // 512
  void reset() { *this = mslave_roles_t{}; }
};
extern mslave_roles_t mslave_roles;

// Module verbal_description: the simulation's description lines (79 characters each).
struct verbal_description_t {
  std::vector<std::string> desc;  // desc[0] is line 1
  bool allocated = false;
  int32_t mmdesc = 0;             // lines allocated
  int32_t numdes = 0;             // lines used
  void reset() { *this = verbal_description_t{}; }
};
extern verbal_description_t verbal_description;
constexpr int32_t verbal_line_length = 79;

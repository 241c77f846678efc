// Module kvinc1: the run options the Command file sets (accuracy choices, figures
// required, whether a simulation is possible, the solution method), the flags and totals
// of the preliminary pass, the division-by-zero values, and the model-table members (the
// condensed and backsolved variables with their types and argument-set lists, and the
// capacity of the coefficients' joined argument-set list). It lives here, below the model
// tables, so that the option statements can reach it; its allocators are in
// model_tables/kvinc1_alloc.h. The totals are 64-bit so that they cannot wrap.
#pragma once
#include <cstdint>
#include <string>

#include "core/table_columns.h"

struct kvinc1_t {
  // Run options.
  bool ascpv = true, scpvoc = false;
  int32_t reqf = 0;
  bool pgdsim = false;
  std::string method = "      ";  // solution method, 6 characters (e.g. "euler ")
  // Preliminary pass and the totals of the non-postsim coefficients.
  bool prelim = false;  // the current pass is the preliminary pass
  // The statements of this pass are echoed and header-array reads and writes reported
  // (formula timing and summaries too).
  bool echo1 = false;
  bool didpre = false;  // the preliminary pass has been done (set by mzapr1)
  bool runtcs = true;   // set at start by a generated program's main program (this one)
  // Run-time switches, all true in this program: a preliminary pass is run (dopre),
  // elements may be built at run time (runtel), sizes may pass the model's bound
  // (runtsz), subset maps are sized at run time (runtss).
  bool dopre = true, runtel = true, runtsz = true, runtss = true;
  // Flags of the current pass: the calculation is the extrapolation (isextp); zero
  // coefficients are kept (kzc); right-hand sides of the formulas are computed (fmrhsc);
  // the pass computes the coefficient values itself rather than reading them back (docbc).
  bool isextp = false, kzc = false, fmrhsc = false, docbc = false;
  int32_t tpstel = 0;   // positions of the element tables (stel, longstel) in use
  int32_t rdtun = 0;    // unit of the header-array work file that keeps data typed at the terminal
  int64_t tprcm = 0;    // real values of the non-postsim coefficients
  int64_t tpicm = 0;    // integer values of the non-postsim coefficients
  // Values put in place of 0/0 and x/0 results; the option routines' SCSHM choice.
  float zdzval = 0.0f, ndzval = 0.0f;
  bool scshm = false;
  // Model tables.
  int32_t dcsstn = 0;  // capacity of csstn (coefficient argument sets)
  int32_t numcvc = 0;  // condensed variables (statement file)
  int32_t numbvc = 0;  // backsolved (kept) variables (statement file)
  model_tables::text_column cvctp{1};       // per condensed variable ("CVTP")
  model_tables::text_column bvctp{1};       // per backsolved variable ("BVTP")
  model_tables::text_column cvcvpqtype{1};  // vcvpqtype of the k-th condensed variable
  int32_t dcvcsn = 0, dbvcsn = 0;           // capacities of the argument-set lists
  model_tables::column<int32_t> cvcsn, bvcsn;
  // Condensed system: its columns (the components of the condensed variables) and the
  // cumulatively-retained endogenous components of the kept variables.
  int32_t totcol = 0, tcndr = 0;
  int32_t totrow = 0;  // rows of the condensed system (the components of its equations)
  // Condensed variables (capacity mmncvc): components and the exogenous, endogenous and
  // shocked counts of the closure.
  int32_t mmncvc = 0;
  model_tables::column<int32_t> cvcncp, excmp, endcmp, shcomp;
  model_tables::column<int32_t> cvcnin;  // arguments of each condensed variable (their sets in cvcsn)
  model_tables::text_column cvcnam{15};  // names of the condensed variables
  // Allocated with the condensed variables for the model compiler's routines, which fill
  // them; this program's own routines do not read them.
  model_tables::column<int32_t> oncomp, colbfc;
  model_tables::text_column ovname{15};
  model_tables::text_column cvclvn{12};
  // Kept variables, condensed and backsolved (capacity mmnbvc): names (15 characters),
  // components and levels names (12 characters).
  int32_t mmnbvc = 0;
  model_tables::text_column bvcnam{15};
  model_tables::column<int32_t> bvcncp;
  model_tables::text_column bvclvn{12};
  // Allocated with the kept variables; likewise not read by this program's own routines.
  model_tables::column<int32_t> bvcnin, sbcomp;
  model_tables::text_column vclvc1{1};
  // The model's identity as the Solution file records it: name (8), version, identifier (60).
  std::string model = std::string(8, ' ');
  int32_t vers = 0;
  std::string modid = std::string(60, ' ');
  void reset() { *this = kvinc1_t{}; }
};
extern kvinc1_t kvinc1;

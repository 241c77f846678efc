// Memory estimates and size reports of the run: the coefficient and simulation part
// (mzmem1), the model-table part (mzmem2), and the total with the sparse LU work arrays
// and what memory sharing through work files saves (mztmem). Also the shared records
// these estimates read and write, and the short size text qdrpsize.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "command_file/sim_settings.h"
#include "model_tables/mznzbg.h"

// Module psimmod2: the bytes of the coefficients whose current values, respectively
// updated values, are allocated now, into mzmemwf.coeffmemalloc and
// .updatedcoeffmemalloc; string-valued coefficients count through their two byte pools,
// which are added in full to the current values.
void csucmemalloc(std::string& errmes);

namespace model_tables {

// Counts that decide the coefficient and simulation memory (the main program's names).
struct mzmem1_counts {
  bool doshck = false;   // the Command file gives shocks
  bool doeq = false;     // the model has equations
  bool doeqmd = false;   // as the model report received DOEQ
  bool scaleq = false;   // equations are scaled
  int32_t tlval = 0;     // levels values kept
  int32_t xmncol = 0, xmnrow = 0, xmcomp = 0, newterr_dim = 0;
  double xmnrowdouble = 0, xmncoldouble = 0, xmcompdouble = 0;
  // Totals of the preliminary pass, kept at 64 bits.
  int64_t tpucm = 0, xsmres = 0, xbncol = 0, xrcow = 0, xmcndr = 0;
  int32_t mmsbt = 0;     // subtotal columns
  int32_t nsint = 1;     // subintervals
  bool autacc = false;   // automatic accuracy
  int32_t nmstsl = 0;    // multi-step solutions kept
};

// Model-table counts (names beginning with X include the room for extra statements) and
// the limits of the interpreter's evaluation stacks.
struct mzmem2_counts {
  bool doeq = false, pgdsim = false;
  int64_t tcsmvc = 0, xnumig = 0, xcsrig = 0, xnumst = 0, xnumss = 0, numcs = 0, ncsstn = 0;
  int64_t xnumwr = 0, numrd = 0, xnumfl = 0, numvc = 0, nvcstn = 0, numeq = 0, neqstn = 0;
  int64_t numcvc = 0, numbvc = 0, xcvcsn = 0, xbvcsn = 0;
  int64_t dmmtog = 0, mxkvrs = 0, mxkvis = 0, mxkvlg = 0, mxkvop = 0, mxkvin = 0, mxkvrc = 0,
          mxkvic = 0;
};

// The LU side of the total.
struct mztmem_counts {
  bool autacc = false;
  int32_t nsint = 1;
  bool pgdsim = false;
  bool svef = false;                        // the run saves an Equations file
  int32_t mmnz = 1, mmnz1 = 1, mmnz2 = 1;   // current capacities (1: not allocated)
  int32_t mmnzbig = 0, mmnz1big = 0, mmnz2big = 0;
  bool use48 = false;
  int32_t lhsnzbig = 0;
  int64_t luworkbig = 0;  // bytes of the LU's own work arrays, outside MMNZ (mznzbg)
};

// CALLER "mz" (generated program) or "kv" (interpreter).
void mzmem1(std::string_view caller, const mzmem1_counts& c, std::string& errmes);
void mzmem2(std::string_view caller, const mzmem2_counts& c, std::string& errmes);
// May run while the caller reports a failure: an errmes beginning 'E' on entry is handed
// back unchanged, and the detail lines are printed. The largest sizes in c are raised to
// the current ones first (the caller keeps them in mznzbg).
// Returns its status in errmes.
void mztmem(mztmem_counts& c, std::string& errmes);

// The largest sizes of the run (mznzbg) into the counts, and back once mztmem raised them.
void take_largest_sizes(mztmem_counts& c, const mznzbg_t& largest);
void put_largest_sizes(const mztmem_counts& c, mznzbg_t& largest);

// A non-negative count as short text: "9999", "12 thousand", "25 million", left-aligned
// in outputstring (which keeps its length; an empty one receives the text whole).
void qdrpsize(float inputreal, std::string& outputstring, std::string& errmes);

// Bytes in megabytes and kilobytes, as the reports compute them.
float bytes_to_mb(double bytes);
float bytes_to_kb(double bytes);
// The largest total memory the reports of `mztmem` have given in this run (megabytes).
float most_memory_reported();
// A figure of a report line: F10.2 below 10000, else F10.1, leading blanks removed.
std::string report_figure(float value, std::string& errmes);

}  // namespace model_tables

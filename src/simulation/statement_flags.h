// Per-pass statement flags: at the start of each pass, which statement groups run (doig,
// 'y' or 'n' per group of the model tables) and, as a by-product, which coefficients are
// needed on the pass (cscalc, 'y' or 'n' per coefficient). The decision starts from what
// the pass must produce (displays, writes, assertions, values for coefficient-value files,
// range tests, levels, updates, the equation system) and walks the statements backwards,
// repeatedly, until every statement whose result is needed runs; on the preliminary pass
// and post-simulation pass 2 a forward pass adds the writes and assertions whose inputs
// have become available, and the walk is repeated for what they need.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

namespace statement_flags {

// The run's settings for one pass, as the run sequence passes them.
struct pass_settings {
  bool doalli = false;     // debug option 14: every READ and FORMULA the pass admits
  bool print_doig = false;  // debug option 176: print the flags at the end
  bool prelim = false;      // the preliminary pass
  bool dopre = true;        // the run has a preliminary pass
  bool postsimpass1 = false, postsimpass2 = false, postsimpass3 = false;  // the post-simulation passes
  int32_t axtun = 0;       // Auxiliary Table file (header "CSRC")
  char inrtst = 'w';       // range test of initial values: 'n' none, else yes or warn
  int32_t kstep = 0, kmstsl = 1, ksint = 1;  // step (0: preliminary pass), calculation, subinterval
  // The first step of a servant's later subinterval, which reads the data as the first
  // step of the simulation does (from the files of the subinterval's start).
  bool data_from_files = false;
  bool dowr = false, dods = false, doas = false;  // writes, displays, assertions done at all
  bool wtalls = false, dsalls = false;            // writes, displays at every step
  bool pgdsim = false, doeq = false;              // the run simulates, solves equations
  int32_t numigo = 0;                             // statement groups of the model itself
  bool dodso = false, dowro = false, doaso = false;  // the model's own displays, writes, assertions
  bool alluc1 = false, alluc2 = false;  // all pre-simulation / all coefficients wanted on this pass
  int32_t numucs = 0;
  bool slcasc = false;                  // all numcs coefficients go to the coefficient-value files
  bool dolev = false;                   // levels results wanted
  bool cpdoac = false;                  // the accurate complementarity run is under way
  bool cpfstpasdoneaccrun = false;      // its first pass is done
  char doasch = 'y';                    // 'n': the assertions are not checked
  char homotypetocheck = ' ';           // the homogeneity test's kind, ' ' none (its levels are needed)
};

// Rebuilds doig and cscalc for the pass (routine MZRFTD). Inconsistent tables stop the
// run (class program). Debug option 14 applies to the passes after the preliminary pass,
// which builds sets and subsets only from what they need.
void mzrftd(const pass_settings& p, std::string& errmes);

// The last WRITE to a new file (routine MZLSSW): shactp "wr" and shacno its group, or "1"
// and 0 when there is none; then the same search among the extra statements only, which
// sets noxssw false when it finds one; otherwise noxssw true and, with isfnlv, "eu" and
// numig + 1. wrfln: logical file of each write (-1 none); fltyp: "new" or "old".
void mzlssw(int32_t numigo, bool isfnlv, std::string& shactp, int32_t& shacno, bool& noxssw);

}  // namespace statement_flags

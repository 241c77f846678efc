// The shocks of one step. The shock work file holds the total shock of every shocked
// component; mzpshk splits them over the steps of a multi-step calculation (a change
// shock evenly, a percentage-change shock so that the step shocks compound exactly to
// the total), mznwsh puts the unit shock of a Newton correction in. Both work in place on
// the shock vector: its values variable after variable in condensed-variable order.
// mzcpsi gives the shock of a whole subinterval, mzprs prepares a step: the status of
// every column of the linear system, the subtotals and, when asked, the step's shock
// columns.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace step_shocks {

// The condensed variables as the shock vector runs over them: names (cvcnam), types
// (cvctp: "p" percentage change, "c" change, "n" values used as they stand) and the
// number of shocked components of each (shcmp); entry k - 1 is variable k.
struct shocked_variables {
  std::span<const std::string> cvcnam, cvctp;
  std::span<const int32_t> shcmp;
};

// Where the split is: step kstep of subinterval ksint of nsint, kstepa the pass within
// multi-step calculation kmstsl of nstep steps; mstsl the step counts of all the
// calculations (entry k - 1 is calculation k); with automatic accuracy (autacc) the
// current subinterval starts at the fraction sidone of the whole and has length silen.
struct step_position {
  int32_t kstep = 1, kstepa = 1, nstep = 1, ksint = 1, nsint = 1, kmstsl = 1;
  std::span<const int32_t> mstsl;
  bool autacc = false;
  double sidone = 0.0, silen = 1.0;
};

// The run's state that the split reads: the accurate complementarity run (cpdoac), steps
// of varying length (cpvrsl) with the current step's length and the part of the
// subinterval done (cpslen, cpsdon), whether the method as read is Gragg's, and the
// debug options 43 (compounding form) and 223 (insist on Gragg).
struct split_settings {
  bool cpdoac = false, cpvrsl = false;
  bool cpheld = false;  // an approximate complementarity run in the closure of carried states
  double cpslen = 0.0, cpsdon = 0.0;
  bool gragg = false, compound = false, insist_gragg = false;
  bool shci = false;  // the shocks are those of record "SHCI" (cpdoac, or a changed approximate closure)
};
// The label of the shock record the steps read under `settings`: "SHCI" in the accurate
// complementarity run and in an approximate one whose closure has changed, "SHCA" in an
// approximate one in the closure of carried states, else "SHOC".
std::string_view shock_label(const split_settings& settings);

// Turns the tshock total shocks in shock(1 .. tshock) into the shocks of the step. A
// tolerated unsuitable Gragg shock (debug option 223) leaves "W-Gragg not suitable this
// shock" in errmes.
void mzpshk(const step_position& step, const split_settings& settings, const shocked_variables& vars,
            int32_t tshock, std::span<float> shock, std::string& errmes);

// The Newton shock: the first component of "$del_Newton" gets 1; action "add" keeps the
// other shocks, "only" sets them to 0.
void mznwsh(std::string_view action, const shocked_variables& vars, int32_t tshock, std::span<float> shock,
            std::string& errmes);

// The shock of the subinterval that starts at the fraction sidone of the whole and has
// length silen: reads the total shocks of record `label` ("SHOC"; "SHCA" for an
// approximate complementarity run in the closure of carried states) of the shock work
// file on swkun into shock (its size is the capacity), sets tshock to their number and
// converts them.
void mzcpsi(int32_t swkun, const shocked_variables& vars, std::span<float> shock, int32_t& tshock, double sidone,
            double silen, std::string& errmes, std::string_view label = "SHOC");

// Rewinds the shock work file on swkun and reads the values of its record `label`
// ("SHOC", "SHCI", "SHCA") as they stand into shock (its size is the capacity); tshock receives
// their number.
void read_shock_record(int32_t swkun, std::string_view label, std::span<float> shock, int32_t& tshock,
                       std::string& errmes);
// The same into the run's shock vector (kvinc5 shock, at most mmshk values, and tshock);
// returns tshock.
int32_t read_shock_record_of_run(int32_t swkun, std::string_view label, std::string& errmes);

// The closure over the condensed variables: their sizes (cvcncp), the exogenous
// components (excmp, exlst), the endogenous counts (endcmp) and the list of the shocked
// components (counts in shocked_variables::shcmp), all lists of capacity mmlist.
struct closure_view {
  std::span<const int32_t> cvcncp, excmp, exlst, endcmp, shlst;
  int32_t mmlist = 0;
};

// The step's arrays of the linear system (totrow rows, totcol columns; capacities mmnrow,
// mmncol; mmsbt subtotals held): shenv, status k + 1 of column c at (k * mmncol + c - 1)
// ('x' exogenous, 'n' endogenous, 's' shocked; status 1 the whole shock, 1 + k subtotal
// k); the step shocks of every column (xshock, and xshoc2, xshoc3 for the first steps of
// calculations 2 and 3); lhsmap; cumcol, column j at ((j - 1) * mmnrow); mstsol,
// (row, column j, calculation m) at ((m - 1) * (mmsbt + 1) + j - 1) * dim1_mstsol + row - 1;
// and over the model variables their status letters (vcstat) and smnd.
struct step_arrays {
  int32_t totrow = 0, totcol = 0, mmnrow = 0, mmncol = 0, mmsbt = 0, dim1_mstsol = 0;
  std::span<std::string> shenv;
  std::span<float> xshock, xshoc2, xshoc3;
  std::span<int32_t> lhsmap;
  std::span<float> cumcol, mstsol;
  std::span<const std::string> vcstat;
  std::span<std::string> smnd;
};

// The subtotals work file (unit sbtun) and the subtotal last read from it: its counts per
// condensed variable (sbcomp), its component list (sblist, capacity from closure_view
// mmlist) of tsubli entries and its description (sbtdes, read at its own length).
struct subtotal_records {
  int32_t nsubto = 0, sbtun = 0;
  std::span<int32_t> sbcomp, sblist;
  int32_t tsubli = 0;
  std::string sbtdes;
};

// What the step asks for: the shock work file, the Newton mode ('u' ordinary step, 'c'
// with the Newton correction added, 'n' the correction only) and whether right-hand
// sides are formed (fmrhsc) or stored (strhs).
struct step_request {
  int32_t swkun = 0;
  char newtan = 'u';
  bool fmrhsc = false, strhs = false;
};

// Routine MZPRS: builds the status columns from the closure and the shocks, reads the
// subtotals, and, when right-hand sides are formed or stored, reads and splits the shocks
// into the step's shock columns (for every calculation on its first pass), numbers the
// endogenous columns in lhsmap, clears cumcol and, on the very first step, sets smnd.
// shock (capacity its size) and tshock hold the current step's shocks on return.
void mzprs(const step_request& request, const step_position& step, const split_settings& settings,
           const shocked_variables& vars, const closure_view& closure, std::span<float> shock, int32_t& tshock,
           step_arrays& arrays, subtotal_records& subtotals, std::string& errmes);

// Appends subtotal k to the subtotals work file on unit: its number, description and
// component list (counts per condensed variable, then the joined list), as mzprs reads it.
void write_subtotal(int32_t unit, int32_t k, std::string_view sbtdes, std::span<const int32_t> sbcomp,
                    std::span<const int32_t> sblist, std::string& errmes);

}  // namespace step_shocks

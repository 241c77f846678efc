// The set-up of a model's complementarities: the tolerances of each complementarity from
// the Command file (mzcpbt), the closure's component lists made from the current states of
// the condensed system's columns (mzcpep), and the settings of the two runs of a
// complementarity simulation (mzcppr): an approximate Euler run that finds the states and
// an accurate run with the user's own method, steps and accuracy settings.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/table_columns.h"

namespace complementarities {

// Tolerance of a complementarity no statement sets: 0.00002 as a 32-bit real.
inline constexpr float default_tolerance = 0.00002f;

// Fills the expression and variable tolerances (kvcomp_tables.cpeactol, cpbactol) of every
// complementarity from the statements "complementarity tolerance =" (both),
// "complementarity expression_tolerance =" and "complementarity variable_tolerance =",
// each with a real value followed by ";" (the run's default of that kind) or by a
// complementarity's name. iscmdf: a Command file is in use (without one every tolerance
// is the default).
void mzcpbt(bool iscmdf, std::string& errmes);

// The closure as component lists over the condensed variables, from the per-column states
// of the condensed system: cpxnap "x" exogenous, "n" endogenous; cpshap "y" shocked, "n"
// not (one character per column, in column order). Entry k - 1 of a per-variable span is
// condensed variable k; a list holds at most its span's size (the capacity mmlist).
struct closure_lists {
  std::span<int32_t> excmp, endcmp, shcomp;  // components of each variable in the list
  std::span<int32_t> exlst, endlst, shlst;   // the joined lists
  int32_t texlst = 0, tndlst = 0, tshlst = 0;  // their lengths
};
void states_to_lists(std::string_view cpxnap, std::string_view cpshap, std::span<const int32_t> cvcncp,
                     closure_lists& lists, std::string& errmes);

// The same on the run's columns, as the caller hands them: the states cpxnap and cpshap of
// the numcvc condensed variables (components cvcncp) into the closure of the run (excmp,
// endcmp, shcomp and the lists exlst, endlst, shlst of capacity mmlist, with their
// lengths). Called where a complementarity run sets the run's closure.
struct run_closure {
  const model_tables::text_column& cpxnap;
  const model_tables::text_column& cpshap;
  int64_t numcvc, mmlist;
  model_tables::column<int32_t>& cvcncp;
  model_tables::column<int32_t>& excmp;
  model_tables::column<int32_t>& endcmp;
  model_tables::column<int32_t>& shcomp;
  model_tables::column<int32_t>& exlst;
  model_tables::column<int32_t>& endlst;
  model_tables::column<int32_t>& shlst;
  int32_t& texlst;
  int32_t& tndlst;
  int32_t& tshlst;
};
void mzcpep(const run_closure& run, std::string& errmes);

// What mzcppr keeps from the first subinterval for the rest of the run: the Euler steps of
// the user's calculations (nstep), the run's calculations (nmstp0), extrapolation (extra0)
// and whether writes and displays are done (dowr0, dods0). The run sequence holds one for
// the run.
struct cppr_saved {
  int32_t nstep = 0, nmstp0 = 0;
  bool extra0 = false, dowr0 = false, dods0 = false;
};

// The settings of the run's calculations that the two runs change, as the run sequence
// holds them: the method (6 characters), the multi-step calculations (nmstsl, with their
// step counts mstsl, entry k - 1 calculation k), the calculations of a subinterval
// (nmstps), extrapolation, automatic accuracy, saving the Equations file (svef, set false
// for the accurate run), writes and displays done (dowr, dods); and the user's own
// calculations, which the accurate run restores: the method (meth0), the calculations
// (nmsts0, their steps mstsl0) and automatic accuracy (autac0).
struct calculation_settings {
  std::string& method;
  int32_t& nmstsl;
  std::span<int32_t> mstsl;
  int32_t& nmstps;
  bool& extrap;
  bool& autacc;
  bool& svef;
  bool& dowr;
  bool& dods;
  std::string_view meth0 = {};
  int32_t nmsts0 = 0;
  std::span<const int32_t> mstsl0 = {};
  bool autac0 = false;
};

// What the approximate run is asked to be: its Euler steps (cpstar; 0 or less for the
// steps of the user's calculations together), the accurate run skipped (cpskac), writes
// and displays at all steps (wtalls, dsalls), levels results calculated (dolev), an
// existing Equations and BCV file used (usoebc), the current subinterval (ksinta).
struct approx_request {
  int32_t cpstar = 0;
  bool cpskac = false, dsalls = false, wtalls = false, dolev = true, usoebc = false;
  int32_t ksinta = 1;
};

// which "approx": the approximate run (one Euler calculation; in the first subinterval the
// user's settings are saved first, and an existing Equations and BCV file or a run
// without levels results is refused). which "accurate": the user's settings restored, the
// method and calculations from cpch1, cpin1 and cplog4 as the run sequence saved them.
void mzcppr(std::string_view which, const approx_request& request, calculation_settings& s, cppr_saved& saved,
            std::string& errmes);

}  // namespace complementarities

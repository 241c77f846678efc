// Run settings that the run-options screen (mzcop) and the Command-file option statements
// (mzopcf) fill, and that the main program and the data routines read later.
// Each record is one struct with one global instance; reset() restores the start values
// (those of the run-options screen's defaults) for tests.
#pragma once
#include <cstdint>
#include <string>

#include "command_file/mzbas1.h"

// Settings the main program owns and hands to the option routines.
struct main_settings_t {
  bool kzc1 = false;          // keep zero coefficients on step 1
  bool kzc2 = false;          // keep zero coefficients on steps 2, 3 and later
  bool iscmdf = false;        // inputs come from a Command file
  int32_t cmdfun = 0;         // unit of the Command file once opened
  bool dsalls = false, wtalls = false;  // displays, terminal writes at all steps
  bool svef = false;
  bool tneq = false, tnds = false, tnwr = false, tnud = false, tnsm = false, tnas = false;
  char ceaa = ' ';            // echo all activity: 'y', 'n' or blank (not chosen)
  bool use48 = true;          // MA48 rather than MA28
  bool tlogop = true;         // the temporary log of start-up is still open
  bool kptlog = false;        // keep the temporary log
  bool usenwt = false;        // use Newton's method
  bool suvfi = false;         // save updated formula(initial) data
  bool suvfiaskedbyuser = false;  // the user asked for that
  std::string suifil = std::string(512, ' ');  // the file that holds them
  char tssl = 'n', tsup = 'n';  // SSL, SUP: 'n' none, 'a' all, 'l' last
  bool dolev = true;          // levels results on the Solution file
  bool randst = true;         // randomize at the start
  bool sertab = true;         // set elements read with the model compiler's syntax
  bool cpalsc = true;         // do the approximate complementarity run
  bool cprpsc = true;         // report complementarity state changes
  int32_t cpstar = -1;        // Euler steps of the approximate run (-1 not chosen)
  float cpslmf = 0.005f;      // minimum fraction of a redone step
  bool autshk = true;         // apply automatic shocks
  bool offer_csshm = true;    // the caller can let coefficients share memory (input)
  char cpapproxassubtotset = ' ';  // approximate solution as subtotal: 'f', 'l', 'n', blank
  bool ludecomposetranspose = false;
  bool nopostsimprocessing = false;
  bool ismastersetcommandline = false;      // master role given on the command line (input)
  int32_t numberslavessetcommandline = 0;   // its number of servants (input)
  std::string keepaddingrupivcmffile = "   ";    // "no " or "yes" (3); blank when not chosen
  std::string modifypivotinfocmffile = "     ";  // "no", "above" or "yes", padded to 5

  void reset() { *this = main_settings_t{}; }
};
extern main_settings_t main_settings;

// Shared record mzpf1: CPU report and linear-solve choices.
struct mzpf1_t {
  bool rcpu = true;    // report CPU times
  bool svslx = false;  // select variables for the accuracy file later
  bool rupiv = true;   // reuse pivots
  bool itref = true;   // iterative refinement of solutions
  bool wrnens = true;  // warn how well the equations are solved
  bool abtsim = false;  // the simulation was abandoned
  float uma28 = 0.0f;   // the sparse solver's pivot parameter (Harwell U)
  // Integer and real entries per record of the arrays on the unformatted work files.
  int32_t mmi = 8000, mmr = 8000;
  void reset() { *this = mzpf1_t{}; }
};
extern mzpf1_t mzpf1;

// Module mzrun1: run-wide choices read by the pass loop, the write routines and the timing.
struct mzrun1_t {
  bool rcpueachact = false;   // CPU time of every action
  std::string wtmo = "row";   // order of terminal writes: "row" or "col"
  bool neltx = false;         // no element labels on text data files
  bool wrcli = false, wrsvi = false, wrcdi = false, wrsmz = false;
  std::string clifil, svifil, cdifil, smzfil;  // information-file names (512)
  int32_t numthreadsforfm = 1, numthreadsforsm = 1, numthreadsforud = 1, numthreadsforbs = 1;
  int32_t nsint = 1;          // number of subintervals
  bool fstpas = false;        // the first pass of the run's first calculation is running
  // The first step of a servant's later subinterval: its READs take the data from the
  // files of that subinterval's start (versions 8 and 9), since the run holds none.
  bool data_from_files = false;
  // The shared read unit, the logical file open on it (0 none) and the file version
  // (1 to 9) the pass reads.
  int32_t rdun = 0, lfnord = 0, rdfsno = 1;
  // The same for the shared write unit, with the form letter of the file open on it
  // ('h', 't', 'g'; blank none).
  int32_t wrun = 0, lfnowr = 0, wrfsno = 1;
  char lffowr = ' ';
  bool dowr = false;          // the model's writes and transfers are done in this run
  // The run's loop counters: subinterval (ksint, heads passed ksinta), calculation
  // (kmstsl, its steps nstep), passes of the calculation (npass; npassa as shown), pass
  // counter (kstep; kstepa as shown, -1 before the preliminary pass of the run).
  int32_t ksint = 0, ksinta = 0, kmstsl = 0, nstep = 0, npass = 0, npassa = 0, kstep = 0, kstepa = 0;
  int32_t dspun = 0;    // the Display file's unit
  bool calc1 = false;   // step 1 of calculation 1 is running
  bool ctrthr = false;  // step 2 or later of subinterval 1, or any pass of a later subinterval
  bool udcpas = false;  // the extra pass for updated coefficient values is running
  bool usoebc = false;        // the simulation starts from existing Equations and BCV files
  // The end of the run has settled the logical data files (mzcdfe): a later stop leaves
  // them as they are.
  bool data_files_settled = false;
  mzrun1_t() { reset(); }
  void reset();
};
extern mzrun1_t mzrun1;

// Shared record mzdspi: Display-file page width, page length and decimals.
struct mzdspi_t {
  int32_t dsppw = 132, dsppl = 58, dspdec = 6;
  int32_t dspcpn = 1, dspcln = 15;  // display settings the set-up fixes
  void reset() { *this = mzdspi_t{}; }
};
extern mzdspi_t mzdspi;

// Shared record mzdspl: display layout choices.
struct mzdspl_t {
  bool dspanp = false;  // new page for every coefficient
  bool dspoim = false;  // omit "identical" row messages
  bool d1drow = true;   // one-dimensional arrays as rows
  void reset() { *this = mzdspl_t{}; }
};
extern mzdspl_t mzdspl;

// Shared record mzchel: check-on-read settings. Position 1 sets, 2 elements,
// 3 coefficients ('f' fatal, 'w' warn, 'n' no check), 4 exact ('y' or 'n').
constexpr const char* chstel_default = "wfnn";
struct mzchel_t {
  std::string chstel = chstel_default;
  void reset() { *this = mzchel_t{}; }
};
extern mzchel_t mzchel;

// Shared records of the complementarity runs and the structurally singular case.
struct cplog5_t { bool cprsar = false; void reset() { *this = cplog5_t{}; } };
struct cplog6_t { bool cpsbef = false; void reset() { *this = cplog6_t{}; } };
struct cplog8_t { bool cpsubtotonapprox = false; void reset() { *this = cplog8_t{}; } };
struct orsng_t { bool stsgse = false; void reset() { *this = orsng_t{}; } };
// The first pass of the accurate complementarity run is done.
struct cplog1a_t { bool cpfstpasdoneaccrun = false; void reset() { *this = cplog1a_t{}; } };
extern cplog1a_t cplog1a;
extern cplog5_t cplog5;
extern cplog6_t cplog6;
extern cplog8_t cplog8;
extern orsng_t orsng;


// Restores every record of this header and of sim_settings.h (for tests).
void reset_run_settings();

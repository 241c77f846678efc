// The run's own files: their open and keep flags (mzlg1; the auxiliary files' and the EXS
// file's flags are the main program's), units (mzun1), names and the coefficient-value
// file settings, with the start-of-run services: clearing the flags, counting the
// subtotal statements of the Command file, and refusing a Display file whose name is that
// of another file of the run.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace run_files {

// Open (..op) and keep (kp..) flags of the run files, in the order of mzlg1.
struct open_flags {
  bool bcvop = false, cwkop = false, dspop = false, dwkop = false, eqsop = false, ewkop = false, iwkop = false;
  bool slnop = false, slxop = false, smdop = false, stpop = false, swkop = false, uwkop = false, luop = false;
  bool savelu = false, kpbcv = false, kpdsp = false, kpeqs = false, kpsln = false, kpslx = false, kpsmd = false;
  bool kpstp = false, pwkop = false, sbtop = false, pnsop = false, ensop = false;
};

// Accuracy (set by the run file set on entry and from the Command file). Automatic accuracy
// and the range-test letters live in mzrcw1 and mzrcw2, which the range tests read.
struct accuracy_settings {
  bool scaleq = false;    // scale the equations
  int32_t accfig = 4;     // accuracy figures
  float accpc = 80.0f;    // accuracy percent
  char acctst = 'd';      // criterion: d data, s solution, b both
  float minsil = 1.0e-6f; // minimum subinterval length
  char minsfl = 's';      // when the minimum fails: s stop, c continue
};

struct record_t {
  open_flags flags;
  accuracy_settings accuracy;
  // Units (0 until taken; smdun and stpun -1).
  int32_t eqsun = 0, dspun = 0, bcvun = 0, cwkun = 0, swkun = 0, pwkun = 0, slnun = 0, dwkun = 0, iwkun = 0;
  int32_t slxun = 0, ewkun = 0, uwun = 0, envun = 0, shun = 0, uxun1 = 0, uxun2 = 0, uxun3 = 0, uxun4 = 0;
  int32_t rdtun = 0, e2kun = 0, pnsun = 0, ensun = 0, sbtun = 0, smdun = 0, stpun = 0;
  int32_t saveun = 0;          // a new LU file
  int32_t slcun = 0;           // SLC or CVL file (mzslc1)
  int32_t udcun = 0, avcun = 0;
  int32_t dumpcuvallstepsunit = 0;
  bool rdtop = false, assertfailopen = false;
  bool slcop = false, kpslc = false;  // an SLC file is open; keep it (mzslc1)
  bool delnewslc = false;             // delete the new SLC file (mzslc2)
  bool wrslc = false, wrcvl = false, wrudc = false, wravc = false;  // mzrun1
  bool doaal = false;                 // mzaal2
  bool cstsop = false;
  int32_t cstsun = 0;
  bool dumpcuvallsteps = false;
  std::string dspfil = std::string(512, ' ');
  int32_t ldspf = 1;
  std::string rdtfil = std::string(512, ' ');
  std::string cvlfil = std::string(512, ' ');
  std::string slcfil = std::string(512, ' '), udcfil = std::string(512, ' '), avcfil = std::string(512, ' ');
  std::string aalfil = std::string(512, ' ');
  std::string dumpcuvallstepsfile = std::string(512, ' ');
  // Files of a simulation or of a model with equations: the Equations, Solution and
  // existing SLC (BCV) files, and the work files (EWK and UWK named only when not opened),
  // the Extrapolation Accuracy file, the E2K file (e2wk) and the current-step-subtotals file.
  std::string eqsfil = std::string(512, ' '), slnfil = std::string(512, ' '), bcvfil = std::string(512, ' ');
  std::string ewkfil = std::string(512, ' '), uwfil = std::string(512, ' '), swkfil = std::string(512, ' ');
  std::string pwkfil = std::string(512, ' '), dwkfil = std::string(512, ' '), iwkfil = std::string(512, ' ');
  std::string pnsfil = std::string(512, ' '), ensfil = std::string(512, ' '), sbtfil = std::string(512, ' ');
  std::string slxfil = std::string(512, ' ');
  std::string e2kfil = std::string(512, ' '), cssfil = std::string(512, ' ');
  bool e2kop = false, use2un = false;
  void reset() { *this = record_t{}; }
};
extern record_t record;

// Clears every open and keep flag (before anything is opened).
void mzipfl();

// The number of "subtotal" statements of the Command file, counted only in a simulation
// driven by a Command file; looking at a statement does not take it. Debug option 81 of
// debg prints the count.
void mzcsbt(bool iscmdf, bool pgdsim, int32_t& nsubto, std::span<const bool> debg, std::string& errmes);

// After the logical data files are opened: stops the run (class user) when the open
// Display file has the name of a version of a logical file (afn of the model tables;
// slots numfl + 1 and numfl + 2 are the extra files). Names compare exactly when file
// names are case-sensitive, else ignoring case.
void mzntds(std::string& errmes);

// Before the Display file named dspfil is created: stops the run (class user) when it is
// a file the run reads (the Command file, the Stored-input file, the LOG file, an input of
// the run), the file of any logical file named by the Command file's "file" statements,
// or one of the run's own files created before it (the CVL file).
void refuse_display_name(std::string_view dspfil, std::string& errmes);

// Before one of the run's own files (`what`) is created: stops the run when it is the
// Display file or the CVL file of this run (or any file the run reads).
void refuse_own_file_name(std::string_view caller, std::string_view what, std::string_view name,
                          std::string& errmes);

}  // namespace run_files

// The model's counts and flags as the statement file gives them, with the main program's
// values derived from them, and the run flags the set-up settles. They live with the
// model tables so that the data routines below the main program read them too.
#pragma once
#include <cstdint>
#include <string>

#include "model_tables/auxiliary_files.h"

// Counts, flags and texts that the statement file's header records give (pgdsim as the
// file gave it; the run's own flag is kvinc1.pgdsim), and the main program's own values
// derived from them.
struct model_counts_t : axs_header_t {
  std::string datext = std::string(40, ' ');  // the table file's date
  int32_t numucs = 0;                         // coefficients updated
  int32_t el2un = 0;                          // set-element work file
  void reset() { *this = model_counts_t{}; }
};
extern model_counts_t model_counts;

// Run flags the set-up settles (of the main program's commons and of wnmzcom1 where no
// other record holds them yet).
struct model_run_flags_t {
  bool exsuse = false;                // the EXS file holds actions for the passes
  bool doud = false, echall = false;  // final updates are done; all activity is echoed
  bool doclos = false, doshck = false;  // a closure and shocks are given
  bool isfnlv = false;                  // final-level shocks occur
  void reset() { *this = model_run_flags_t{}; }
};
extern model_run_flags_t model_run_flags;


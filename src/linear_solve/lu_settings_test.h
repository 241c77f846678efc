// The LU settings test: times the analysis and factorisation of the left-hand side now in
// the workspace under the pivot-search depths and column filters the Command file can
// choose, prints the timings and the recommended settings, and ends the run. A value
// whose analysis or factorisation fails is reported with its status and never
// recommended.
// Every routine here stops on failure.
#pragma once
#include <string>

#include "linear_solve/pass_system.h"

namespace linear_solve {

// sys: the system as the driver built it (totrow, lhsnz, controls, keep, work vectors,
// debug options); its workspace spans are taken again after every growth. Reads and
// writes mzmnz (mmnz is set to mmnz48) and m_ma50flo (lu_max_search left at the chosen
// depth, lu_eps_col at the last value tried). Ends with the normal stop, leaving no output
// but the LOG file, the Display file and the terminal report.
void lu_settings_test(pass_system& sys, std::string& errmes);

}  // namespace linear_solve

// Stand-in until the logical data files are built.
#include "statements/logical_files.h"

#include "core/qd_output.h"
#include "statements/statement_stops.h"

// Each of the three entry points ends in a program-class stop under its own routine name. mzoadf
// alone prints a terminal notice first, so the user reads the reason ahead of the stop message.
// Apart from errmes, the arguments are unnamed and have no effect on the outcome.
void mzoadf(std::string_view, std::string& errmes) {
  qd_output::qd_to_out_1('t', 0,
                       "\\\\n %% The run stops before opening the model's logical data files:\\\\n   reading and "
                       "writing logical data files is not part of this program yet.");
  statement_stops::stop("MZOADF", errmes, "E-Logical data files not available in this program",
                        termination::error_class::program);
}

void mzcdf(char, bool, int32_t, std::string& errmes) {
  statement_stops::stop("MZCDF", errmes, "E-Logical data files not available in this program",
                        termination::error_class::program);
}

void mzcdfe(bool, std::string& errmes) {
  statement_stops::stop("MZCDFE", errmes, "E-Logical data files not available in this program",
                        termination::error_class::program);
}

// Stand-in until coefficient reads are built.
#include "statements/coefficient_reads.h"

#include "statements/statement_stops.h"

// Ends any request for coefficient reads at once: the unnamed arguments are ignored, and errmes
// goes to a program-class stop under the name MZRDPCU.
void mzrdpcu(int32_t, char, std::string_view, std::string_view, int32_t, const std::array<int32_t, 7>&,
             const std::array<int32_t, 7>&, bool, std::string_view, bool, std::string&, std::string& errmes) {
  statement_stops::stop("MZRDPCU", errmes, "E-Coefficient reads not available in this program",
                        termination::error_class::program);
}

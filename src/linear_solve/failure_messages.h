// Messages for the status of the analysis, factorisation and solve routines (MA48A,
// MA48B, MA48C and the older MA28A): silent for success, a note or a warning that
// returns, or an explanation of a singular matrix or a workspace too small that ends the
// run. A singular matrix raises mzsin1.lhsing.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "sparse_lu/factor_storage.h"

namespace linear_solve {

// caller: "mz", "kv" or "yl" (any text for "ma48c"); whichr: "ma28a", "ma48a", "ma48b"
// or "ma48c"; iflag: MA28A's status; info: MA48's status array; calctp: "1" one-step or
// "m" multi-step; licn/lirn: the present sizes of the two workspace dimensions, known to
// the user as namec/namer; minicn/minirn: the minima MA28A reports. Returns for success,
// for the note after MA48A status 4 and for the refinement warning of MA48C (errmes then
// holds "W-Iterative refinement in MA48C did not converge"); stops otherwise, setting
// lhsing (mzsin1) first when the matrix is singular.
void yliflg(std::string_view caller, std::string_view whichr, int32_t iflag, const sparse_lu::ma48_info& info,
            std::string_view calctp, int32_t licn, std::string_view namec, int32_t lirn, std::string_view namer,
            int32_t minicn, int32_t minirn, bool& lhsing, std::string& errmes);

}  // namespace linear_solve

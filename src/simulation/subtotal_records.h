// The cumulative solutions of the total and of each subtotal at the end of a subinterval:
// the ENS file (end-of-subinterval solutions), written by the solution loop at the end of
// every subinterval, and the PNS file (previous subintervals' solutions), carried on from
// it by mzceps. Both are sequential binary scratch files holding nsubto + 1 entries:
// subtotal 1, 2, ..., nsubto, then the total (number 0); an entry is a record of four
// blanks, the subtotal number and the subinterval number, then the tbcol reals as a
// record sequence with fill (docs/work_files.md).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace subtotal_records {

// Writes the whole ENS file anew for the end of subinterval ksint. `columns` holds
// nsubto + 1 columns of tbcol kept values each, column j starting at (j - 1) * ldcol:
// column 1 the total solution, column 1 + k subtotal k (the order of the solution
// columns); the file gets them in its own order (subtotals first, total last).
void write_ens(int32_t ensun, bool ensop, int32_t ksint, int32_t tbcol, int32_t nsubto, int32_t ldcol,
               std::span<const float> columns, std::string& errmes);

}  // namespace subtotal_records

// Carries the solutions from the ENS file to the PNS file (see above): on the first
// subinterval, before it is accepted, the PNS file gets zero columns stamped 0; later
// under automatic accuracy only an accepted subinterval is carried on. pndsol (room
// mbncol) is the working column of tbcol values.
void mzceps(int32_t mbncol, std::span<float> pndsol, int32_t ensun, int32_t pnsun, bool ensop, bool pnsop, int32_t tbcol,
            int32_t nsubto, bool autacc, bool accok, int32_t ksint, std::string& errmes);

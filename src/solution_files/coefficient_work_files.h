// Coefficient work files: header-array files that carry the coefficients' values from one
// point of a simulation to another, one header per coefficient named by its number in four
// digits (long name the coefficient's name). Kinds: 'u' the Update Work file (the
// coefficients an UPDATE needs; deleted once read back), 'U' the UC5/6/7 file of one
// multi-step calculation and subinterval (updated values; never read here), 'b' the Base
// Coefficient Values file or, from the second subinterval on, the Interval Work file
// (pre-simulation values; in subinterval 1 read from the current or an old SLC file).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace coefficient_work_files {

// Writes (act 'w') or reads (act 'r') the file of kind cfhtp on unit cfhun (name cfhfil)
// in subinterval ksint of multi-step calculation kmstsl (routine MZRWCV). uwkop: the Update
// Work file is open. usecsnud: only the coefficients an UPDATE needs (and, for 'b', the
// mappings).
void mzrwcv(char act, char cfhtp, int32_t cfhun, std::string_view cfhfil, int32_t ksint, int32_t kmstsl, bool& uwkop,
            bool usecsnud, std::string& errmes);

// The UC5/6/7 file of calculation kmstsl (1 to 4) in subinterval ksint: beside the Command
// file, its name up to the first "." of the file name, "-", ksint, "-", kmstsl and ".uc5",
// ".uc6" or ".uc7"; calculation 4 has no calculation number and ".uc8".
std::string getucxfilename(int32_t kmstsl, int32_t ksint, std::string& errmes);

}  // namespace coefficient_work_files

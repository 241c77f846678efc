// The updated data files at the end of a simulation (and the data carried from one
// subinterval to the next, in the same layout): every updated version of a logical
// header-array data file that the run names gets, in the order of the original file's
// headers, the updated values of each coefficient read from that file under the header it
// was read from, and a copy of every other header of the original (the identity headers
// "XX.." stay with their file). An updated text data file gets every array of the
// original in its order, in the original's shape, layout, header and long name: the array
// of a READ of a whole coefficient with updated values holds those values, every other
// array is copied; both are written by the text-data engine (so at the digits of its
// layout, 8 significant digits for reals).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

namespace updated_data_files {

void write_updated_data(std::string& errmes);

// The data at the start of subinterval ksint (the updated data at the end of the one
// before) on version (ksint mod 2) + 8 of every updated header-array data file, in the
// same layout, for a servant that does only that subinterval. The versions go again at the
// end of the run.
void write_subinterval_start(int32_t ksint, std::string& errmes);

}  // namespace updated_data_files

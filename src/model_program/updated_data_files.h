// The updated data files at the end of a simulation: every updated version of a logical
// header-array data file that the run names gets, in the order of the original file's
// headers, the updated values of each coefficient read from that file under the header it
// was read from, and a copy of every other header of the original (the identity headers
// "XX.." stay with their file).
// Every routine here stops on failure.
#pragma once
#include <string>

namespace updated_data_files {

void write_updated_data(std::string& errmes);

}  // namespace updated_data_files

// A simulation that starts from the files of an earlier run ("use equations file",
// "use slc file"): its sets and coefficient values come from that run's SLC file (the
// Base Coefficient Values file) and the matrix of its first step from that run's
// Equations file. And the new Equations file a run saves ("equations file =").
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

namespace earlier_run_files {

// Pass 0: the sets, subsets, maps and elements of the BCV file take the place of the
// model's own (the set and subset tables grown to the file's counts).
void read_bcv_sets(std::string& errmes);

// The end of pass 0: the Equations file's counts must be the model's (xmnrow rows, xmncol
// columns, the condensed variables); the sparse workspace is sized from its entries.
void size_from_equations_file(int32_t xmnrow, int32_t xmncol, std::string& errmes);

// Step 1: the coefficients' values from the BCV file, which is then closed and kept.
void read_bcv_values(std::string& errmes);

// The first step: the matrix of the linearised equations at the base data (all columns,
// in the workspace in column order) written with the model's identity, variables and
// equations to the new Equations file, which is then to be kept.
void write_new_equations_file(std::string& errmes);

}  // namespace earlier_run_files

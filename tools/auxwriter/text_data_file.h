// A model's input data as one text data file: the arrays that the READs of a text data
// file take in their order, written by the program's own text-data writer.
#pragma once
#include <filesystem>

#include "auxwriter/input_data.h"

namespace auxwriter {

// Writes to `file` the coefficients of the data set (real arrays, first argument fastest,
// in description order), each introduced by its "how much data" statement with its header
// and long name. Throws std::runtime_error when the file cannot be written.
void write_text_data_file(const input_data& d, const std::filesystem::path& file);

}  // namespace auxwriter

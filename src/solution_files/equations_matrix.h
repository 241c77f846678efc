// The matrix of the linearised equations on a new Equations file, in the header-array
// form ("ha": headers NROW, NONZ, RPOS, CPTR) or the sequential binary form ("4b": a name
// record for each, NROW's number in a record after four blanks, the arrays as record
// sequences with the four-blank fill), and what the linear-system driver reads after the
// opening headers (which give the file's form): the model identity, the condensed
// variables and the matrix.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace equations_matrix {

// nequat rows; values and their rows (the caller gives equal counts: the writer writes
// what it is given); colptr the position (from 1) of the first value of each column.
struct matrix {
  int32_t nequat = 0;
  std::span<const float> values;
  std::span<const int32_t> rows;
  std::span<const int32_t> colptr;
};

// NROW, NONZ, RPOS and CPTR.
void write_matrix(int32_t unit, std::string_view writetype, const matrix& m, std::string& errmes);

// On a new Equations file after its opening headers: MODL (the identity in kvinc1), VARS
// and VNCP (the condensed variables of kvinc1), then the matrix, one column per component
// of the condensed variables.
void write_equations_file(int32_t unit, std::string_view writetype, const matrix& m, std::string& errmes);

}  // namespace equations_matrix

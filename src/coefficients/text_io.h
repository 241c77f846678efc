// Reads and writes of text data files as the statement executors ask for them. The
// requests are stated here; the text-data area carries them out through
// text_data_services (coefficients/text_data_services.h).
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "coefficients/compact_transfer.h"

namespace text_io {

using sizes15i8 = compact_transfer::dims15;

inline sizes15i8 ones15() {
  sizes15i8 a;
  a.fill(1);
  return a;
}

// The caller's array: exactly one kind is in use; its size is the span's.
using text_array = compact_transfer::array_kinds;

// One read or write of the engine; entries of the 15-arrays beyond csdim are 1.
struct text_request {
  std::string_view acttp = "w";   // "r" read, "w" write
  int32_t actun = 0;              // unit of the text file; 0 the terminal
  bool knosz = true;              // (read) hmtoreadorwritearray holds the sizes expected
  bool fixdim = false;            // keep arguments of requested size 1 as file dimensions
  int32_t csdim = 0;              // number of arguments, 0 to 10
  bool readwritedirectly = false; // the block lies in the array in storage order
  sizes15i8 dimarray = ones15();
  sizes15i8 stposarray = ones15();
  sizes15i8 hmtoreadorwritearray = ones15();  // in/out: a read without known sizes sets it
  std::string dftopt = "row";     // in/out
  char datsep = ',';
  bool solnfl = false;
  int32_t mcprow = 0;             // bound on spreadsheet line width; 0 or less none
  bool neltx = false;             // no element labels
  bool usesei = false;            // set numbers, fixed elements and the set tables are valid
  std::string_view csname;
  std::array<int32_t, 15> setnoarray{};
  sizes15i8 eltnoarray{};         // element of an argument fixed to one element, else 0 or less
  bool report = false;            // one summary line at the end
  bool wrhdln = false;            // header and long name clauses on the statement
  std::string_view wrhead, wrlnm;
};

// The subset maps of a read or write through subsets.
using subset_path = compact_transfer::subset_path;

}  // namespace text_io

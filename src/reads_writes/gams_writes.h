// GAMS data statements on an open GAMS file: an array of up to 7 arguments as a PARAMETER
// with one line per non-zero element, labelled by its element names, or a SCALAR when it
// has no arguments. The file receives
//
//     (empty line)
//     PARAMETER <name>( <set>, <set>) <description> /
//     (one blank)
//     "<element>"."<element>"  <value>
//     ...
//     (empty line)
//     /;
//
// The name is cut to 10 characters; values are written as E20.12 ("  0.150000000000E+01");
// zero values are left out, except that the last element is written when no other line
// was, so that the statement always holds one line. Set names, sizes, element statuses
// and element names come from the model tables.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// One array for mzwrig.
struct gams_parameter {
  int32_t actun = 0;                 // unit of the open GAMS file
  char dattp = 'r';                  // 'r' values in arr, 'i' values in iarr (written as single precision)
  int32_t csdim = 0;                 // arguments, 0 to 7
  std::array<int32_t, 7> d{1, 1, 1, 1, 1, 1, 1};   // extents of arr
  std::span<const float> arr;
  std::array<int32_t, 7> id{1, 1, 1, 1, 1, 1, 1};  // extents of iarr
  std::span<const int32_t> iarr;
  std::string_view csname;           // the array's name
  std::array<int32_t, 7> stn{};      // set of each argument
  bool report = false;               // report the write on the terminal
  bool wrsets = false;               // write the argument sets' definitions first
  std::span<char> setdn;             // with wrsets, one letter per set: 'n' not yet written, 'w' written
  bool gmshsa = true;                // the argument sets follow the name
  std::string_view gmdesc = " ";     // description in the opening line
};

// Writes the statement; every failure stops ("MZWRIG"); lines already sent stay.
void mzwrig(const gams_parameter& g, std::string& errmes);

// Reads and writes of text data files as the statement executors ask for them. The
// requests are stated here; the text-data area carries them out and registers its
// routines in the hooks below at start-up (text_data_register_hooks). While a hook is
// empty, the statement that needs it stops as an internal error.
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

namespace statements_hooks {
// rwrictxss: reads or writes the requested block of a text data file, through a compact
// work array and the subset maps when some argument is restricted to a subset.
// Returns its status in errmes.
extern void (*rwrictxss)(text_io::text_request& q, const text_io::subset_path& s, const text_io::text_array& a,
                         bool& doneok, std::string& errmes);
// wrmptx: a set mapping as text: wrtp 'c' element names, 'i' element numbers; value i is
// mapint[mapisk + i - 1].
extern void (*wrmptx)(char wrtp, int32_t outun, std::string_view mapnam, std::span<const int32_t> mapint,
                      int64_t mapisk, int32_t domstn, int32_t codstn, std::string& errmes);
// txwcar: strings arr[arrst-1 .. arrst+nput-2], their first chl characters, with their
// "how much data" line.
extern void (*txwcar)(int32_t unit, std::span<const std::string> arr, int32_t arrlen, int32_t arrst, int32_t nput,
                      int32_t chl, bool wrhdln, std::string_view header, std::string_view lname,
                      std::string& errmes);
// txtbgf: the comment block at the top of a new GAMS file (action "top").
extern void (*txtbgf)(std::string_view action, int32_t outun, std::string& errmes);
}  // namespace statements_hooks

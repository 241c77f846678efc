// Upward calls to the text-data area (text_data_register_hooks): the reads and writes of
// text data files that the statement executors ask for. An empty entry stops the
// statement that needs it as an internal error; txtbgf is skipped.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "coefficients/text_io.h"

struct text_data_services_t {
  // Reads or writes the requested block of a text data file, through a compact work
  // array and the subset maps when some argument is restricted to a subset.
  // Returns its status in errmes.
  void (*rwrictxss)(text_io::text_request& q, const text_io::subset_path& s, const text_io::text_array& a,
                    bool& doneok, std::string& errmes) = nullptr;
  // A set mapping as text: wrtp 'c' element names, 'i' element numbers; value i is
  // mapint[mapisk + i - 1].
  void (*wrmptx)(char wrtp, int32_t outun, std::string_view mapnam, std::span<const int32_t> mapint,
                 int64_t mapisk, int32_t domstn, int32_t codstn, std::string& errmes) = nullptr;
  // Strings arr[arrst-1 .. arrst+nput-2], their first chl characters, with their "how
  // much data" line.
  void (*txwcar)(int32_t unit, std::span<const std::string> arr, int32_t arrlen, int32_t arrst, int32_t nput,
                 int32_t chl, bool wrhdln, std::string_view header, std::string_view lname,
                 std::string& errmes) = nullptr;
  // The comment block at the top of a new GAMS file (action "top").
  void (*txtbgf)(std::string_view action, int32_t outun, std::string& errmes) = nullptr;
  // The "how much data" line of a string array on `unit`: the first size, the string
  // length on file and the order word ("row", "col", "sso"); eof at the end of the file,
  // ok false when the line is not sound (set mappings read from text files).
  void (*txhmdf_strings)(int32_t unit, int32_t& first_size, int32_t& string_length, std::string& dftopt,
                         bool& eof, bool& ok, std::string& errmes) = nullptr;

  void reset() { *this = text_data_services_t{}; }
};
extern text_data_services_t text_data_services;

// The accuracy summaries of a simulation on the Solution file (module qdaccsum): the
// variables' results ("ACSV") and the updated data ("ACSD"), each a list of 132-character
// lines of type "1" (a summary) or "o" (the overall summary).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qdaccsum {

struct qdaccsum_t {
  std::vector<std::string> varaccsumstrings;   // 132 characters each
  int32_t numvarsumstrings = 0;                // lines to write (0: none)
  char varaccsumtype = ' ';                    // '1', 'o', blank when cleared
  std::vector<std::string> dataaccsumstrings;
  int32_t numdatasumstrings = 0;
  char dataaccsumtype = ' ';
  void reset() { *this = qdaccsum_t{}; }
};
extern qdaccsum_t qdaccsum_vars;

// sumtype 'v' (variables) or 'd' (data): numstrings blank lines, type blank, count 0.
void mzacsall(char sumtype, int32_t numstrings, std::string& errmes);

// Fills the summary of sumtype 'v' or 'd' from the counts npfig(0 .. mmfig) of results
// agreeing to 0, 1, ... mmfig figures (the counts the accuracy grading takes), as type
// '1' (a subinterval's summary) or 'o' (the overall one), in the layout of
// docs/accuracy_summaries.md: a title line, a column-heading line, one line per number of
// figures and a total line.
void fill_summary(char sumtype, char type, int32_t mmfig, std::span<const int32_t> npfig, std::string& errmes);

}  // namespace qdaccsum

// action "i": clears both counts and types; "w": writes ACSV and ACSD, those with lines,
// to the header-array file on writeun, each line cut to the longest trimmed line (at least
// 1); "rw": copies ACSV and ACSD, those there, unchanged from the header-array file on
// readun (only read) to the one on writeun.
void qdwiacs(std::string_view action, int32_t writeun, int32_t readun, std::string& errmes);

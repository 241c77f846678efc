// Coefficient-value files (CVL, SLC, UDC, AVC): header-array files that hold the values of
// the model's coefficients with the description of its sets, elements, subsets, READ
// statements and coefficients, so that a reader can label every value without the model.
// Layout, in writing order: the opener's headers (run file set), "VRNO", the sets block,
// the coefficient directory, then one header per coefficient written, named by its number
// in four digits (0001 ...), or letter-coded in post-simulation pass 1 of an SLC file.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace coefficient_values_file {

// One instalment of one file (routine MZWACV).
struct write_request {
  std::string_view stssact = "all";  // "all", "notstss", "juststss", "none"
  std::string_view acttp = "slc";    // "slc" (SLC, or CVL when no SLC file is open), "udc", "avc", "udctmp", "top"
  int32_t kmstsl = 1;                // multi-step calculation (1 to 4)
  int32_t numucs = 0;                // the model's own coefficients
  bool echo1 = false;                // progress lines
  bool fstpas = false;               // first pass
  int32_t numcp = 0;                 // complementarities
  bool slcasc = true;                // the system-initiated coefficients too
  bool dopostsimpass1 = false, dopostsimpass3 = false;
  bool cpdoac = false;               // the accurate complementarity run is in progress
};
// Returns its status in errmes.
void mzwacv(const write_request& rq, std::string& errmes);

// The name of coefficient i's values header: four digits, or letter-coded (post-simulation
// pass 1 of an SLC file): 'U'.. for the thousands 0 to 6, 'A'.. for 7 to 23, 'T' for 24,
// then the rest in three digits. Beyond those ranges the run stops.
std::string values_header_name(int32_t i, bool letter_coded, std::string& errmes);
// Its long name: the coefficient's name (with " [Postsim]" for a post-simulation
// coefficient, after "[Updated] " for a letter-coded header), a blank and its label, cut
// at 70 characters.
std::string values_long_name(int32_t i, bool letter_coded);

// The sets block of a coefficient-value file on `unit` (header-array form).
void write_sets_block(int32_t unit, std::string& errmes);

// The AVC file's values (routine MZWAVC): for each of the model's own coefficients the
// average of its values on the SLC file and the UDC file (integers: the SLC values),
// written to avcun, which is then closed. A coefficient whose header is missing from
// either file is skipped and reported.
// Returns its status in errmes.
void mzwavc(std::string_view udcfil, int32_t avcun, std::string_view slcfil, int32_t numucs, std::string& errmes);

}  // namespace coefficient_values_file

// The value mover: the values of a coefficient (current or updated) or of a variable, whole
// or restricted to subsets and elements of its arguments, to a header-array file ("har",
// "han"), a text file ("txt"), the terminal ("ter"), the Display file ("dsp") or the
// caller's arrays ("arr-gaps", "arr-nogaps").
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace value_mover {

// One move. Texts are used with the lengths the routine needs (headin: its first 40
// characters; txoo: 3).
struct move_request {
  std::string_view csvctp = "cs";       // "cs" a coefficient, "vc" a variable
  int32_t csvcno = 0;
  bool writeupdatedvalues = false;      // with "cs": the updated values
  std::string_view writeto;             // the target
  int32_t thiswrun = 0;                 // unit for "har", "han", "txt" and "dsp"
  std::string_view headin;              // header for "har" and "han"
  std::string_view speclname;           // long name; blank the default, "%none%" a blank one
  bool writetextarrayheading = false;   // comment lines ahead of a text array
  std::string_view txoo = "row";        // "row", "col", "sse" or "sso"
  std::string_view datsep = ",";        // separator of spreadsheet layouts
  bool writereal = false;               // integer values may go to a real caller array
  // Caller arrays ("arr-gaps", "arr-nogaps"): single precision always, double and integer
  // when asked; each with its first position (1-based).
  std::span<float> outarray;
  int64_t outarraystartpos = 1;
  bool copytooutarraydbl = false;
  std::span<double> outarraydbl;
  int64_t outarraydblstartpos = 1;
  bool copytooutintarray = false;
  std::span<int32_t> outintarray;
  int64_t outintarraystartpos = 1;
  // Restriction to the statement's sets and elements.
  bool usearginfo = false;
  std::array<int32_t, 15> argsetno{};
  std::array<int32_t, 15> argeltno{};
  bool ignorepostsimss = false;
  int32_t numsstouse = 0;
};

// Moves the values; every failure stops ("MZWCVVA").
void mzwcvva(const move_request& r, std::string& errmes);

}  // namespace value_mover

// The value mover: the values of a coefficient (current or updated) or of a variable, whole
// or restricted to subsets and elements of its arguments, to a header-array file ("har",
// "han"), a text file ("txt"), the terminal ("ter"), the Display file ("dsp") or the
// caller's arrays ("arr-gaps", "arr-nogaps").
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "reads_writes/argument_links.h"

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

// The subset links of arguments 1 .. nind: an argument that is not fixed
// (localargeltno(j) 0) and ranges over set localargsetno(j) other than its declared set
// fullargsetno(j) is linked through the SUBSET statement among 1 .. localnumsstouse that
// declares it directly; none stops ("parse_subsets", "E-Not a subset"). counts and
// extents bound the positions the link places.
void parse_subsets(int32_t nind, argument_links::links& links, bool ignorepostsimss, int32_t localnumsstouse,
                   const std::array<int32_t, 15>& localargeltno, const std::array<int32_t, 15>& localargsetno,
                   const std::array<int32_t, 15>& fullargsetno, const std::array<int64_t, 15>& counts,
                   const std::array<int64_t, 15>& extents, std::string& errmes);

}  // namespace value_mover

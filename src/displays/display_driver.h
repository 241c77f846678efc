// The display driver: one DISPLAY request for an array (a coefficient's current or updated
// values, or a variable) becomes a titled, paged, labelled listing on the Display file.
// The Display-file settings come from the records mzdspi and mzdspl (the page number,
// the lines used and the corrected decimals are written back there, so that consecutive
// displays continue on the same page); set names and element names from the model tables.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "coefficients/compact_transfer.h"

namespace display_driver {

// The array to display. Entries of the 15-arrays beyond cdim are not used.
struct display_array {
  std::string_view caller = "mz";   // "mz" this program, "vl" the table program
  int32_t dspun = 0;                // unit of the Display file
  std::string_view cname;           // name shown in the heading
  int32_t cdim = 0;                 // number of arguments, 0 for a scalar
  compact_transfer::dims15 dimarray{};        // declared size of each argument
  compact_transfer::dims15 stposarray{};      // first position displayed
  compact_transfer::dims15 hmtowritearray{};  // positions displayed
  compact_transfer::dims15 eltnoarray{};      // element of an argument fixed to one element, else 0
  std::array<int32_t, 15> bigsetnoarray{};    // set each argument is declared over
  std::array<int32_t, 15> smallsetnoarray{};  // set or subset displayed
  compact_transfer::array_kinds values;       // single, double or integer values in use
  std::span<const std::string> label;         // label lines under the heading (blank ones left out)
};

// The entry of the value mover: arguments restricted to subsets (s.nssmap) are first
// copied into a compact work array, then displayed.
void mzdspss(const display_array& a, const compact_transfer::subset_path& s, std::string& errmes);

// Displays the array with the extents and start positions it receives.
void mzdsp(const display_array& a, std::string& errmes);

}  // namespace display_driver

// The shock work file (SWK): the closure and the shocks of a simulation as the steps and
// the servants read them back. A sequential binary file of labelled items: each item
// starts with a record whose first four characters are its label, and is found by
// searching for that label (layout in docs/work_files.md):
//   "OREX", "ORND", "SHCK"  the exogenous, endogenous and shocked components, each a
//                           component pointer list over the condensed variables in the
//                           older sequential form (counts, then the joined list);
//   "SHOC"                  one value per shocked component, in the order of the shock list;
//   "UVAL"                  one real: the sparse solver's pivot parameter;
//   "SHCI"                  the shocks of the accurate complementarity run, as "SHOC"
//                           over the closure of that run (written only for that run);
//   "SHCA"                  the shocks of an approximate complementarity run in the
//                           closure of the states carried from the subinterval before.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace shock_work_file {

// What is written: the lists over numcvc condensed variables (entry v - 1 for variable
// v) and the shock values.
struct closure_items {
  std::span<const int32_t> excmp, endcmp, shcomp;
  std::span<const int32_t> exlst, endlst, shlst;
  std::span<const float> shock;
  std::optional<std::span<const float>> shci = std::nullopt;  // the accurate complementarity run's shocks
  std::optional<std::span<const float>> shca = std::nullopt;  // an approximate run's in carried states
};

// Rewinds the unit and writes the five items, and "SHCI" and "SHCA" when the items hold them.
void write_closure(int32_t swkun, int32_t numcvc, const closure_items& items, float uma28, std::string& errmes);

// Replaces the file's "SHCI" item (or adds it after "UVAL"): the shocks of a
// complementarity run's own closure; the items before it stay as they are.
void write_shci(int32_t swkun, std::span<const float> shci, std::string& errmes);

// Routine MZRESL: reads the closure and the shocks back into kvinc1 (excmp, endcmp,
// shcomp over kvinc1.numcvc variables of sizes cvcncp) and kvinc5 (exlst, endlst, shlst
// with their lengths, tshock and shock), and returns the pivot parameter in uma28. A file
// whose record sequences are not whole, or whose shocks do not match its shock list, is
// first refused as damaged, naming it (the user's error).
void mzresl(int32_t swkun, float& uma28, std::string& errmes);

}  // namespace shock_work_file

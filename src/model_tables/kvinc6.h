// Module kvinc6: the subset-map store. The map of subset k occupies
// ssmp(ssmpst(k) .. ssmpst(k + 1) - 1).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/table_columns.h"

namespace kvinc6 {

struct kvinc6_t {
  model_tables::column<int64_t> ssmp;  // subset maps, joined
  int64_t dssmp = 0;                   // capacity of ssmp
  int64_t nssmp = 0;                   // entries in use
  // 32-bit copies, present between setupssi4 and deallssi4.
  model_tables::column<int32_t> ssmpi4;
  int32_t dssmpi4 = 0, nssmpi4 = 0;
  void reset() { *this = kvinc6_t{}; }
};
extern kvinc6_t kvinc6_vars;

// ssmp with n1 zero entries: "p" first allocation, "d" again (keeps nothing).
void allssm(std::string_view action, int64_t n1, std::string& errmes);

// The 32-bit copies of the maps (ssmpi4, dssmpi4, nssmpi4) and of the subset columns
// ssmpst and ssios (wnmzcom1 ssmpsti4, ssiosi4), made afresh; a value that does not fit
// in 32 bits stops.
void setupssi4(std::string& errmes);
// Frees the 32-bit copies where allocated.
void deallssi4();

}  // namespace kvinc6

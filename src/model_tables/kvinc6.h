// Module kvinc6: the subset-map store. The map of subset k occupies
// ssmp(ssmpst(k) .. ssmpst(k + 1) - 1).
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
  void reset() { *this = kvinc6_t{}; }
};
extern kvinc6_t kvinc6_vars;

// ssmp with n1 zero entries: "p" first allocation, "d" again (keeps nothing).
void allssm(std::string_view action, int64_t n1, std::string& errmes);

}  // namespace kvinc6

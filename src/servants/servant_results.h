// What a servant hands its master besides the solution columns of its calculation: the
// calculation's state in the steps' own double-precision coordinates, the total's and
// then each subtotal's (header "MSTD" of the servant's output file), so that the master
// extrapolates from exactly the values the servant reached. One record, reset by the
// state registry; entry k - 1 for calculation k.
#pragma once
#include <array>
#include <vector>

struct servant_results_t {
  std::array<std::vector<double>, 3> positions;
  void reset() { *this = servant_results_t{}; }
};
extern servant_results_t servant_results;

// Upward calls of the LU: the list of the scaling factors that the print_scaling_factors
// debug option asks for is printed by the text-data area's array printer, which fills the
// entry at start-up (text_data_register_hooks). An empty entry is skipped (only unit tests
// of the LU run without it).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>

struct sparse_lu_services_t {
  // Prints number values of array, the first at position start (1-based) and every jump-th
  // after it, five to a line: act 't' at the terminal, 'f' on the file of unit, 'b' both.
  void (*qdtoar)(char act, int32_t unit, std::span<const float> array, int32_t start, int32_t number, int32_t jump,
                 std::string& errmes) = nullptr;

  void reset() { *this = sparse_lu_services_t{}; }
};
extern sparse_lu_services_t sparse_lu_services;

// Upward calls to the storage of the model's generated routines (kopa_register_hooks):
// allocation, release, current values and storage views of coefficients and variables,
// for ranked sets, set mappings, the per-statement coefficient memory and the reads and
// writes of values. An empty entry stops its caller as an internal error.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "coefficients/coefficient_views.h"

struct coefficient_services_t {
  // Allocates coefficient csno when it is not allocated yet.
  void (*mzal1c)(int32_t csno, std::string& errmes) = nullptr;
  // Frees the storage of coefficient csno (nothing when it has none).
  void (*mzda1c)(int32_t csno, std::string& errmes) = nullptr;
  // The current values (the updated ones when copy_updated) of coefficient ("cs") or
  // variable ("vc") `number`, into `real_out` from 1-based position `real_start`; an
  // integer coefficient's into `int_out` from `int_start`.
  void (*mzcuvtv)(std::string_view caller, std::string_view kind, int32_t number, bool copy_updated,
                  std::span<float> real_out, int64_t real_start, std::span<int32_t> int_out, int64_t int_start,
                  std::string& errmes) = nullptr;
  // Fills the views of coefficient csno; stops with "E-Coeff not allocated" when it has
  // no storage.
  void (*mzctp)(int32_t csno, coefficient_views& views, std::string& errmes) = nullptr;
  // Points the real views (single and double precision) at the updated values of
  // coefficient csno; the other views stay empty.
  void (*mzutp)(int32_t csno, coefficient_views& views, std::string& errmes) = nullptr;
  // Fills the views of variable vcno (cvrp, or cvdp when variables are held in double
  // precision).
  void (*mzvtp)(int32_t vcno, coefficient_views& views, std::string& errmes) = nullptr;

  void reset() { *this = coefficient_services_t{}; }
};
extern coefficient_services_t coefficient_services;

// A small model's names for rendering and rebuilding statements (tests and the fuzz
// target of the expression routines).
#pragma once
#include "coefficients/token_records.h"

namespace kopa_test {

// Coefficients A(1 argument), B(2), M (a mapping, 1), LONGNAMECOEF1 (0), C3 (3); variable
// x(1) of capacity 2; sets S (elements e1 e2 e3, known) and COM (grain, meat, known) and
// F (fixed, 1 element); indices i, j, k.
struct small_names : token_records::object_names {
  small_names() {
    csnam = {"A", "B", "M", "LONGNAMECOEF1", "C3"};
    csnind = {1, 2, 1, 0, 3};
    vcnam = {"x", "y"};
    vcnind = {1, 0, 0};
    stnam = {"S", "COM", "F"};
    stelst = {"k", "k", "f"};
    stszub = {3, 2, 1};
    stadd = {1, 4, 6};
    stel = {"e1", "e2", "e3", "grain", "meat", "only"};
    innam = {"i", "j", "k"};
  }
};

}  // namespace kopa_test

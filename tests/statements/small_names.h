// A small model's names for rendering and rebuilding statements (tests and the fuzz
// target of the expression routines).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "statements/token_records.h"

namespace kopa_test {

// Coefficients A(1 argument), B(2), M (a mapping, 1), LONGNAMECOEF1 (0), C3 (3); variable
// x(1) of capacity 2; sets S (elements e1 e2 e3, known) and COM (grain, meat, known) and
// F (fixed, 1 element); indices i, j, k.
struct small_names {
  std::vector<std::string> csnam{"A", "B", "M", "LONGNAMECOEF1", "C3"};
  std::vector<int32_t> csnind{1, 2, 1, 0, 3};
  std::vector<std::string> vcnam{"x", "y"};
  std::vector<int32_t> vcnind{1, 0, 0};
  std::vector<std::string> stnam{"S", "COM", "F"};
  std::vector<std::string> stelst{"k", "k", "f"};
  std::vector<int32_t> stszub{3, 2, 1};
  std::vector<int32_t> stadd{1, 4, 6};
  std::vector<std::string> stel{"e1", "e2", "e3", "grain", "meat", "only"};
  std::vector<std::string> innam{"i", "j", "k"};

  token_records::object_tables tables() const {
    token_records::object_tables o;
    o.mmncs = o.numcs = static_cast<int32_t>(csnam.size());
    o.csnam = csnam;
    o.csnind = csnind;
    o.mmnvc = o.numvc = 2;
    o.vcnam = vcnam;
    o.vcnind = vcnind;
    o.mmnst = o.numst = static_cast<int32_t>(stnam.size());
    o.stnam = stnam;
    o.stelst = stelst;
    o.stszub = stszub;
    o.stadd = stadd;
    o.mmel = static_cast<int32_t>(stel.size());
    o.stel = stel;
    o.mmnin = o.numin = static_cast<int32_t>(innam.size());
    o.innam = innam;
    return o;
  }
};

}  // namespace kopa_test

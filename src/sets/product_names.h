// Element names of a product set: element (i1, i2) of the first and second set is element
// k = (i2 - 1) * size1 + i1 of the product (the first set's index varies fastest), named
// from the two names joined by "_" in 12 characters and, in memory, long-named from them
// joined by ".". Names that do not fit together are shortened by a fixed rule: an
// element i of a set named S... becomes "S<i>" followed by its name (or by the rest of
// it when the name already begins so), and each part then takes its share of the 11
// characters beside the underscore.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace product_names {

// The first pair of shortened names that coincide, when doneok is false.
struct problem {
  bool doneok = false;
  std::string prbel1, prbel2;              // the two shortened names, cut to the part length
  int64_t prben1 = 0, prben2 = 0;          // their positions in their set
  int32_t probsetno = 0;                   // 1 or 2: the set whose shortened names coincide
  std::string origprobelt1, origprobelt2;  // the two names before shortening
};

// Names the product set: with eltun 0 the names are in memory, stel (capacity mmel,
// position p at stel[p - 1]) from stelt1 / stelt2 on, the product's from stelt3 on, with
// long names in the element tables' longstel; otherwise they are records of the element
// work file on eltun. Only the first character of stnam1 and stnam2 is used. Nothing is
// written when a pair of shortened names coincides.
problem mzelpr(int32_t eltun, int64_t mmel, std::span<std::string> stel, std::string_view stnam1,
               std::string_view stnam2, std::string_view stnam3, int64_t stelt1, int64_t stelt2, int64_t stelt3,
               int64_t size1, int64_t size2, std::string& errmes);

}  // namespace product_names

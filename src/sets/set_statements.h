// SET statements: each gives one set its size and, where they can be known, its element
// names in the element tables stel / longstel, kept in set-number order without gaps.
// A statement runs once per run: an ordinary one in the preliminary pass (in a run
// without one, in the first pass), a post-simulation one in post-simulation pass 2; it
// prints "Set '<name>'" and "  [Set has size <n>.]". Afterwards ssz >= 0, stszub = ssz
// and, for a set whose elements are known, its names lie at stadd.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// SET statement igno. caller: "mz" (the statement sequence and the extra actions), passed
// on to the value copy of a ranked set; sertab: element names read from files follow the strict (model-language) style.
void mzst(std::string_view caller, int32_t igno, bool sertab, std::string& errmes);

// Prompted values and answers: one integer, an integer in a range or above a minimum, or
// one character out of a list, read from the terminal or Stored-input file after the
// caller has printed its prompt. A refused answer is explained; in recovery mode it is
// asked again, in batch the run stops.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// One integer (the answer line must hold exactly one).
void qdinnt(int32_t& int_, std::string& errmes);
// An integer with low <= value <= high.
void qdbet(int32_t low, int32_t high, int32_t& value, std::string& errmes);
// An integer not below minval.
void qdinim(int32_t& int_, int32_t minval, std::string& errmes);
// One character of chlist; an answer in the other letter case is accepted and handed
// back in the case of the list. `choice` must be one character long.
// Returns its status in errmes.
void ansck(std::string& choice, std::string_view chlist, std::string& errmes);

// Legality of model-language names (sets, set elements, coefficients, variables,
// equations, complementarities, logical files): length and characters by kind.
// An illegal name is an answer (isok false and a one-sentence reason in message), not
// an error; message (a fixed-length field) is written only then.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Kind words: coefficient, variable, linear variable, levels variable, equation,
// complementarity, set, logical file (any letter case), "Set element" and "set element"
// (exactly so).
void qdchname(std::string_view typestring, std::string_view nametocheck,
              bool checkallcharasexpected, bool& isok, std::string& message,
              std::string& errmes);
// The same against the caller's maximum length ("set element" has none).
void qdchname2(std::string_view typestring, std::string_view nametocheck,
               bool checkallcharasexpected, int32_t allowedmaxlength, bool& isok,
               std::string& message, std::string& errmes);

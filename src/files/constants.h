// Implementation constants asked by key: integers (qdbnf1) and texts (qdbnfc).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The integer constant for `key` (trailing blanks ignored, case-sensitive); an unknown
// key stops the run (internal error).
void qdbnf1(std::string_view key, int32_t& value, std::string& errmes);
// The text constant for `key` and its length; `chst` is a fixed field when non-empty
// (blank-padded or cut), else it receives the text whole. An unknown key stops the run.
void qdbnfc(std::string_view key, std::string& chst, int32_t& length, std::string& errmes);

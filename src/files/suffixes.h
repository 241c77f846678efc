// The file-type suffix table: the suffix of each file kind the system names itself,
// looked up by the kind's codeword.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The four-character suffix of the file kind named by `code` (compared exactly, letter
// case counting, trailing blanks ignored). `suffix` is a fixed field when non-empty
// (blank-padded or cut), else it receives the suffix whole; `lsuf` is always 4. An
// unknown codeword stops the run ("E-Unknown codeword: " and the code).
void qdsuf(std::string_view code, std::string& suffix, int32_t& lsuf, std::string& errmes);

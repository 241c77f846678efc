// Implementation constants asked by key: integers (qdbnf1) and texts (qdbnfc).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The integer constant for `key` (trailing blanks ignored, case-sensitive); an unknown
// key stops the run (internal error).
void qdbnf1(std::string_view key, int32_t& value, std::string& errmes);
// The length of a record of the run's sequential files of kind `key` (mmrlr reals, mmrli
// integers, mmrlch texts): an integer constant.
inline int32_t record_length(std::string_view key, std::string& errmes) {
  int32_t length = 0;
  qdbnf1(key, length, errmes);
  return length;
}
// The text constant for `key` and its length; `chst` is a fixed field when non-empty
// (blank-padded or cut), else it receives the text whole. An unknown key stops the run.
void qdbnfc(std::string_view key, std::string& chst, int32_t& length, std::string& errmes);


// Estimate of the memory the process can still use, in megabytes (1,048,576 bytes),
// printed with `text` as caption. Sizes are searched as counts of 4-byte values, from 1 MB
// upwards and then by halving, in steps down to 10 MB; a size counts as usable when it
// fits in the physical memory the system reports as available (not what overcommit would
// let an allocation claim).
void qdhmem(std::string_view text, float& rmbyte, std::string& errmes);
// The search of qdhmem with the trial given: the largest count of values for which
// `fits` held, or -1 after an inconsistent search (errmes set). For tests and qdhmem.
// Returns its status in errmes.
int64_t qdhmem_search(const std::function<bool(int64_t values)>& fits, std::string& errmes);

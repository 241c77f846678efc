// Counts the inputs that get past a fuzz target's set-up and reach the reader under test,
// and reports the count when the fuzzer ends ("inputs reaching the reader: N" on standard
// error). scripts/fuzz.sh fails a target whose count is 0: a target that stops every
// input in its own set-up tests nothing.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz_reach {

inline int64_t& count() {
  static int64_t n = 0;
  return n;
}

inline void reached() { ++count(); }

// Called once, from LLVMFuzzerInitialize.
inline void report_at_exit() {
  std::atexit([] { std::fprintf(stderr, "inputs reaching the reader: %lld\n", static_cast<long long>(count())); });
}

}  // namespace fuzz_reach

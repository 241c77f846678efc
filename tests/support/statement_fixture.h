// A small model's names for rendering and rebuilding statements, and a builder of token
// records in memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "../support/run_state.h"
#include "small_names.h"
#include "coefficients/token_records.h"

namespace kopa_test {

// One token to write: type, integer, text.
struct tok {
  std::string tktp;
  int32_t tkint = 0;
  std::string text;
};

inline tok op(std::string o) { return {"op", 0, std::move(o)}; }
inline tok cf(int32_t n) { return {"rv", n, ""}; }
inline tok ix(int32_t n) { return {"in", n, ""}; }
inline tok st(int32_t n) { return {"st", n, ""}; }
inline tok rc(std::string t) { return {"rc", 0, std::move(t)}; }
inline tok fn(std::string t) { return {"fn", 0, std::move(t)}; }

// The records of a token list, 4 characters each.
inline std::vector<std::string> records_of(const std::vector<tok>& toks) {
  std::vector<std::string> a(4 * toks.size() + 200, "    ");
  std::string errmes;
  int32_t pos = 1;
  for (const tok& t : toks) {
    int32_t nrec = 0;
    token_records::wnttk1(0, "MMTEST", a, pos, t.tktp, t.tkint, t.text, nrec, errmes);
    pos += nrec;
  }
  a.resize(static_cast<size_t>(pos - 1));
  return a;
}

}  // namespace kopa_test

// Texts of a run's output looked for line by line, in order (the reports of the
// statement tests).
#pragma once
#include <string>
#include <vector>

#include "../support/stops.h"

namespace kopa_test {

// The lines of a run's output in which each text is found, each after the one before;
// -1 for a text not found.
inline std::vector<int> in_order(const outcome& r, const std::vector<std::string>& texts) {
  std::vector<int> at;
  size_t from = 0;
  for (const std::string& t : texts) {
    int found = -1;
    for (size_t i = from; i < r.lines.size(); ++i)
      if (r.lines[i].find(t) != std::string::npos) {
        found = static_cast<int>(i);
        from = i + 1;
        break;
      }
    at.push_back(found);
  }
  return at;
}

}  // namespace kopa_test

// Temporary stand-in for the output routine until its branch is merged.
#include <cstdio>

#include "core/qd_output.h"

namespace qd_output {
void qd_to_out_1(char mode, int32_t unit_nr, const m_str::str& s1) {
  const std::string_view v = s1.view();
  std::printf("[%c%d]%.*s\n", mode, unit_nr, static_cast<int>(v.size()), v.data());
  std::fflush(stdout);
}
}  // namespace qd_output

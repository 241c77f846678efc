// The IEEE exception flags read and cleared through <cfenv>, and qdaprb's description of the
// flags that are raised.
#include "core/m_ieee.h"

#include <algorithm>
#include <cfenv>

#include "core/state_registry.h"

namespace m_ieee {

std::array<bool, 3> flags{};

namespace {
constexpr int watched[3] = {FE_OVERFLOW, FE_DIVBYZERO, FE_INVALID};
}

void testflag() {
  for (int i = 0; i < 3; ++i) flags[i] = std::fetestexcept(watched[i]) != 0;
}

void reset_ieee() { std::feclearexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID); }

void reset_for_tests() { flags = {}; }

namespace {
const state_registry::registrar reg{state_registry::rank::core, "m_ieee",
                                    [] { reset_ieee(); reset_for_tests(); }};
}  // namespace

}  // namespace m_ieee

void qdaprb(bool reset, bool& isprob, std::string& prbdsc, std::string& errmes) {
  (void)errmes;
  m_ieee::testflag();
  const auto& flags = m_ieee::flags;
  isprob = flags[0] || flags[1] || flags[2];
  if (!isprob) return;
  if (reset) m_ieee::reset_ieee();

  static constexpr const char* names[3] = {"arithmetic overflow", "division by zero",
                                           "invalid operation"};
  std::string text;
  for (int i = 0; i < 3; ++i) {
    if (!flags[i]) continue;
    if (!text.empty()) text += ", ";
    text += names[i];
  }
  if (prbdsc.empty()) {
    prbdsc = text;
    return;
  }
  // A fixed-length field: blank it, then fill from the left, cut to its length.
  const size_t width = prbdsc.size();
  prbdsc.assign(width, ' ');
  prbdsc.replace(0, std::min(width, text.size()), text, 0, std::min(width, text.size()));
}

// Temporary stand-in for the call trace until its branch is merged.
#include <string>
#include <vector>

#include "core/qd_callinfo.h"

namespace qd_callinfo {
namespace {
std::vector<std::string> stack;
}
trace_scope::trace_scope(std::string_view rname, std::optional<int32_t> info_level)
    : rname_(rname), info_level_(info_level), uncaught_(0) {
  stack.emplace_back(rname);
}
trace_scope::~trace_scope() {
  if (!stack.empty()) stack.pop_back();
}
int32_t stack_depth() { return static_cast<int32_t>(stack.size()); }
void reset_for_tests() { stack.clear(); }
}  // namespace qd_callinfo

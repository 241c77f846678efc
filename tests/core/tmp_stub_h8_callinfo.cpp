// Temporary stand-in for the call trace until its branch is merged.
#include "core/qd_callinfo.h"

namespace qd_callinfo {
namespace {
int32_t depth = 0;
}
trace_scope::trace_scope(std::string_view rname, std::optional<int32_t> info_level)
    : rname_(rname), info_level_(info_level), uncaught_(0) {
  ++depth;
}
trace_scope::~trace_scope() { --depth; }
int32_t stack_depth() { return depth; }
void reset_for_tests() { depth = 0; }
}  // namespace qd_callinfo

// Call trace: every runtime routine pushes its upper-case name on entry and pops it on
// exit; a mismatch is an internal error. "--trace=n" on the command line adds timing.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace qd_callinfo {

void init_callinfo(float time_limit, bool trace, int32_t mx_dep);
// The identity of rname's storage (its data pointer) must be the same at push and pop.
void callinfo_push(std::string_view rname, std::optional<int32_t> info_level = {});
void callinfo_pop(std::string_view rname, std::optional<int32_t> info_level = {});
void print_callstack(std::optional<std::string_view> caller = {});
void print_time_summary();
void destroy_callinfo();
// Current depth of the stack (for tests).
int32_t stack_depth();
void reset_for_tests();

// Push on construction, pop on destruction. While a stop unwinds the stack (an
// exception in flight) the pop is quiet: the stop has already reported the trace.
class trace_scope {
 public:
  explicit trace_scope(std::string_view rname, std::optional<int32_t> info_level = {});
  ~trace_scope();
  trace_scope(const trace_scope&) = delete;
  trace_scope& operator=(const trace_scope&) = delete;

 private:
  std::string_view rname_;
  std::optional<int32_t> info_level_;
  int uncaught_;
};

}  // namespace qd_callinfo

// Call trace: every runtime routine pushes its upper-case name on entry and pops it on
// exit; a mismatch is an internal error. "--trace=n" on the command line adds timing.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <map>
#include <string>
#include <vector>

namespace qd_callinfo {

constexpr int32_t stack_capacity = 1000;  // deepest nesting the trace holds
constexpr int32_t name_width = 32;        // a name stands on the stack cut or padded to this

// The one record of the call trace (cinfo). Times are milliseconds of the run clock.
struct callinfo {
  std::map<std::string, int32_t> routine_id_dict;  // routine name -> id 1, 2, ...
  std::vector<std::string> id_to_name_list;     // id -> routine name
  std::array<std::array<char, name_width>, stack_capacity> stack_name{};
  std::array<int64_t, stack_capacity> stack_addr{};  // identity of each pushed name's storage
  std::array<bool, stack_capacity> stack_timed{};    // whether the entry was timed
  int32_t stack_ptr = 0;                             // current depth
  // (routine id, caller id) -> (calls, summed self time, summed total time, largest self time)
  std::map<std::array<int32_t, 2>, std::array<int32_t, 4>> accum_info;
  std::vector<int32_t> timestack;    // start time of each timed routine on the stack
  std::vector<int32_t> ex_timestack;  // self-time start of each timed routine on the stack
  bool trace = false;                  // the command line holds "--trace"
  int32_t tr_mx_depth = 0;             // deepest depth whose entry and exit lines are printed
  float time_limit = 0.0f;             // share of all self time below which the summary ends
  int32_t info_limit = 0;              // level n of "--trace=n"; 0 times nothing
};
extern callinfo cinfo;

// Sets up cinfo and reads "--trace=n" from the command line. `trace` has no effect.
void init_callinfo(float time_limit, bool trace, int32_t mx_dep);
// The identity of rname's storage (its data pointer) must be the same at push and pop:
// pass the same variable (a named constant or the trace_scope below), not two literals.
// A push beyond stack_capacity stops the run as an internal error.
void callinfo_push(std::string_view rname, std::optional<int32_t> info_level = {});
// A pop whose name storage is not the one on top prints the trace and ends the run
// with exit code 1.
void callinfo_pop(std::string_view rname, std::optional<int32_t> info_level = {});
void print_callstack(std::optional<std::string_view> caller = {});
void print_time_summary();
void destroy_callinfo();
// Current depth of the stack (for tests).
int32_t stack_depth();
// Destroys the containers and restores the start state and the run clock (for tests).
void reset_for_tests();
// Replaces the run clock (milliseconds) for tests; nullptr restores the monotonic clock.
using clock_ms_fn = int32_t (*)();
void set_clock_for_tests(clock_ms_fn clock);

// Push on construction, pop on destruction. While a stop unwinds the stack (an
// exception in flight) the pop is quiet: the stop has already reported the trace.
// A mismatch found by the ordinary pop ends the run by throwing run_stop, so the
// destructor may throw.
class trace_scope {
 public:
  explicit trace_scope(std::string_view rname, std::optional<int32_t> info_level = {});
  ~trace_scope() noexcept(false);
  trace_scope(const trace_scope&) = delete;
  trace_scope& operator=(const trace_scope&) = delete;

 private:
  std::string_view rname_;
  std::optional<int32_t> info_level_;
  int uncaught_;
};

}  // namespace qd_callinfo

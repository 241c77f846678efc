#include "core/qd_callinfo.h"

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <exception>
#include <string>

#include "core/command_line.h"
#include "core/fortran_format.h"
#include "core/m_str.h"
#include "core/qd_output.h"
#include "core/run_stop.h"
#include "core/unit_io.h"

namespace qd_callinfo {

callinfo cinfo;

namespace {

// Line-break and tabulation markers of the output routine.
constexpr std::string_view nl = R"(\\n)";
constexpr std::string_view tab = R"(\\t)";

// Wording and address of the last line of the mismatch stop.
constexpr std::string_view contact_line =
    "Please contact the KOPA support team (support@kopa-models.org) for help with this error.";

// ---- run clock -------------------------------------------------------------------

using steady = std::chrono::steady_clock;
steady::time_point clock_base = steady::now();
clock_ms_fn test_clock = nullptr;

// Milliseconds since the call trace was set up, rounded to nearest (halves up).
int32_t clock_ms() {
  if (test_clock) return test_clock();
  const auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - clock_base).count();
  return static_cast<int32_t>((us + 500) / 1000);
}

// Keeps the processor's exception flags as they were around the trace's own arithmetic,
// so that nothing it computes is later reported as a problem of a model formula.
class fp_flags_guard {
 public:
  fp_flags_guard() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
  ~fp_flags_guard() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
  fp_flags_guard(const fp_flags_guard&) = delete;
  fp_flags_guard& operator=(const fp_flags_guard&) = delete;

 private:
  std::fexcept_t saved_{};
};

// ---- names on the stack ----------------------------------------------------------

int64_t identity(std::string_view rname) {
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(rname.data()));
}

std::string_view trim_right(std::string_view s) {
  const size_t last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

std::string_view slot_name(int32_t pos0) {
  const auto& slot = cinfo.stack_name[pos0];
  return std::string_view(slot.data(), slot.size());
}

void store_name(int32_t pos0, std::string_view rname) {
  auto& slot = cinfo.stack_name[pos0];
  const size_t n = std::min(rname.size(), slot.size());
  std::copy_n(rname.data(), n, slot.data());
  std::fill(slot.begin() + static_cast<std::ptrdiff_t>(n), slot.end(), ' ');
}

// ---- the record's containers -----------------------------------------------------

std::optional<int32_t> find_id(std::string_view name) {
  auto it = cinfo.routine_id_dict.find(std::string(name));
  if (it == cinfo.routine_id_dict.end()) return std::nullopt;
  return it->second;
}

int32_t register_routine(std::string_view name) {
  if (auto id = find_id(name)) return *id;
  const int32_t id = static_cast<int32_t>(cinfo.routine_id_dict.size()) + 1;
  cinfo.routine_id_dict[std::string(name)] = id;
  cinfo.id_to_name_list.emplace_back(name);
  return id;
}

int32_t id_of(std::string_view name) {
  if (auto id = find_id(name)) return *id;
  qd_halt("ERROR: key not in dict, check before use with the haskey function or provide default",
          exit_internal);
}

int32_t pop_time(std::vector<int32_t>& list) {
  if (list.empty()) qd_halt("list out of bounds", exit_internal);
  const int32_t v = list.back();
  list.pop_back();
  return v;
}

void add_to_top(std::vector<int32_t>& list, int32_t delta) {
  if (list.empty()) qd_halt("list out of bounds", exit_internal);
  list.back() += delta;
}

// The id of the nearest routine below position pos0 (0-based, exclusive) whose name is
// registered; none when no such routine stands there.
std::optional<int32_t> find_caller(int32_t below_pos0) {
  for (int32_t k = below_pos0 - 1; k >= 0; --k) {
    if (auto id = find_id(trim_right(slot_name(k)))) return id;
  }
  return std::nullopt;
}

// ---- trace lines -----------------------------------------------------------------

std::string seconds_text(int32_t ms) {
  const float s = static_cast<float>(ms) / 1000.0f;
  std::string t = fortran_format::write_real(s, "F13.3", 4);
  return t.substr(std::min(t.find_first_not_of(' '), t.size()));
}

std::string trace_line_head(int32_t depth, std::string_view marker, std::string_view rname) {
  std::string line = " " + std::to_string(depth) + " ";
  for (int32_t i = 0; i < depth; ++i) line += marker;
  line += trim_right(rname);
  return line;
}

// ---- the timed paths -------------------------------------------------------------

void timed_entry(std::string_view rname) {
  fp_flags_guard guard;
  const int32_t now = clock_ms();
  cinfo.timestack.push_back(now);
  cinfo.ex_timestack.push_back(now);
  const int32_t callee_id = register_routine(trim_right(rname));
  const int32_t caller_id = find_caller(cinfo.stack_ptr - 1).value_or(callee_id);
  cinfo.accum_info.try_emplace({callee_id, caller_id}, std::array<int32_t, 4>{0, 0, 0, 0});
  if (cinfo.trace && cinfo.stack_ptr <= cinfo.tr_mx_depth)
    unit_io::terminal_write_line(trace_line_head(cinfo.stack_ptr, ">>>", rname));
}

void timed_exit(std::string_view rname, int32_t depth) {
  fp_flags_guard guard;
  const int32_t now = clock_ms();
  const int32_t callee_id = id_of(trim_right(rname));
  const int32_t start = pop_time(cinfo.timestack);
  const int32_t self_start = pop_time(cinfo.ex_timestack);
  const int32_t total = now - start;
  const int32_t self = now - self_start;
  int32_t caller_id = callee_id;
  if (auto found = find_caller(cinfo.stack_ptr)) {
    caller_id = *found;
    // The caller's own time excludes this call.
    add_to_top(cinfo.ex_timestack, total);
  }
  auto it = cinfo.accum_info.find({callee_id, caller_id});
  if (it == cinfo.accum_info.end())
    qd_halt("ERROR: key not in dict, check before use with the haskey function or provide default",
            exit_internal);
  auto& v = it->second;
  v[0] += 1;
  v[1] += self;
  v[2] += total;
  v[3] = std::max(v[3], self);
  if (cinfo.trace && depth <= cinfo.tr_mx_depth)
    unit_io::terminal_write_line(trace_line_head(depth, "<<<", rname) + " Time: " +
                                 seconds_text(total) + "/" + seconds_text(self));
}

// ---- stops -----------------------------------------------------------------------

[[noreturn]] void depth_stop(std::string_view rname) {
  qd_halt("Call trace full: the entry of " + std::string(trim_right(rname)) + " at depth " +
              std::to_string(stack_capacity + 1) + " exceeds the " +
              std::to_string(stack_capacity) + " places of the call trace",
          exit_internal);
}

[[noreturn]] void mismatch_stop(std::string_view rname) {
  const std::string stars(60, '*');
  const std::string top = cinfo.stack_ptr > 0 ? std::string(slot_name(cinfo.stack_ptr - 1))
                                              : std::string(name_width, ' ');
  qd_output::qd_to_out('t', 0, stars + std::string(nl),
                       "ERROR:Something went wrong with the callinfo counting:" + std::string(nl),
                       "Last Push From: " + top + std::string(nl) + " Pop From : " +
                           std::string(rname) + std::string(nl) + "ABORT NOW" + std::string(nl),
                       stars + std::string(nl));
  print_callstack();
  qd_output::qd_to_out_1('t', 0, m_str::str(contact_line));
  unit_io::terminal_flush();
  throw run_stop(exit_error, "Call trace mismatch: pop of " + std::string(rname) +
                                 " with " + std::string(trim_right(top)) + " on top");
}

// Reads the trace level from the 8-character field after "--trace=": blanks are
// ignored, an all-blank field is 0.
int32_t read_level(std::string_view field, std::string_view arg) {
  int64_t value = 0;
  int sign = 1;
  bool seen_sign = false, seen_digit = false;
  for (char ch : field) {
    if (ch == ' ') continue;
    if ((ch == '+' || ch == '-') && !seen_sign && !seen_digit) {
      seen_sign = true;
      if (ch == '-') sign = -1;
    } else if (ch >= '0' && ch <= '9') {
      seen_digit = true;
      value = value * 10 + (ch - '0');
    } else {
      qd_halt("Bad integer for the trace level in command-line argument '" + std::string(arg) + "'",
              exit_error);
    }
  }
  return static_cast<int32_t>(sign * value);
}

void clear_containers() {
  cinfo.routine_id_dict.clear();
  cinfo.id_to_name_list.clear();
  cinfo.accum_info.clear();
  cinfo.timestack.clear();
  cinfo.ex_timestack.clear();
}

// Drops the entry pushed with rname's storage and every entry above it, without
// timing or trace lines: used while a stop unwinds the routines it leaves.
void quiet_pop(std::string_view rname) {
  const int64_t id = identity(rname);
  for (int32_t k = cinfo.stack_ptr - 1; k >= 0; --k) {
    if (cinfo.stack_addr[k] != id) continue;
    while (cinfo.stack_ptr > k) {
      --cinfo.stack_ptr;
      if (cinfo.stack_timed[cinfo.stack_ptr]) {
        if (!cinfo.timestack.empty()) cinfo.timestack.pop_back();
        if (!cinfo.ex_timestack.empty()) cinfo.ex_timestack.pop_back();
      }
    }
    return;
  }
}

}  // namespace

void init_callinfo(float time_limit, bool /*trace*/, int32_t mx_dep) {
  clear_containers();
  clock_base = steady::now();
  cinfo.trace = false;
  cinfo.info_limit = 0;
  cinfo.stack_ptr = 0;
  cinfo.time_limit = time_limit;
  cinfo.tr_mx_depth = mx_dep;

  for (const std::string& full : command_line_args()) {
    const std::string_view arg = std::string_view(full).substr(0, 512);
    if (arg.substr(0, 7) != "--trace") continue;
    cinfo.trace = true;
    if (arg.size() < 8 || arg[7] != '=') qd_halt("cmd has to be --trace=info_level", exit_ok);
    cinfo.info_limit = read_level(arg.substr(8, 8), arg);
  }
}

void callinfo_push(std::string_view rname, std::optional<int32_t> info_level) {
  if (cinfo.stack_ptr >= stack_capacity) depth_stop(rname);
  const int32_t pos0 = cinfo.stack_ptr++;
  store_name(pos0, rname);
  cinfo.stack_addr[pos0] = identity(rname);
  const bool timed = info_level.value_or(1) <= cinfo.info_limit;
  cinfo.stack_timed[pos0] = timed;
  if (timed) timed_entry(rname);
}

void callinfo_pop(std::string_view rname, std::optional<int32_t> info_level) {
  if (cinfo.stack_ptr == 0 || cinfo.stack_addr[cinfo.stack_ptr - 1] != identity(rname))
    mismatch_stop(rname);
  --cinfo.stack_ptr;
  if (info_level.value_or(1) > cinfo.info_limit) return;
  timed_exit(rname, cinfo.stack_ptr + 1);
}

void print_callstack(std::optional<std::string_view> caller) {
  qd_output::qd_to_out_1('t', 0, m_str::str("CALLSTACK INFORMATION:" + std::string(nl)));
  for (int32_t k = 0; k < cinfo.stack_ptr; ++k)
    qd_output::qd_to_out('t', 0, tab, slot_name(k));
  if (!caller) return;
  // Compared as texts padded with blanks to the same length.
  const std::string_view top =
      cinfo.stack_ptr > 0 ? slot_name(cinfo.stack_ptr - 1) : std::string_view();
  if (trim_right(*caller) != trim_right(top))
    qd_output::qd_to_out('t', 0, tab, trim_right(*caller));
}

void print_time_summary() {}

void destroy_callinfo() { clear_containers(); }

int32_t stack_depth() { return cinfo.stack_ptr; }

void reset_for_tests() {
  destroy_callinfo();
  cinfo.stack_ptr = 0;
  cinfo.trace = false;
  cinfo.tr_mx_depth = 0;
  cinfo.time_limit = 0.0f;
  cinfo.info_limit = 0;
  test_clock = nullptr;
  clock_base = steady::now();
}

void set_clock_for_tests(clock_ms_fn clock) { test_clock = clock; }

trace_scope::trace_scope(std::string_view rname, std::optional<int32_t> info_level)
    : rname_(rname), info_level_(info_level), uncaught_(std::uncaught_exceptions()) {
  callinfo_push(rname_, info_level_);
}

trace_scope::~trace_scope() noexcept(false) {
  if (std::uncaught_exceptions() > uncaught_) {
    quiet_pop(rname_);
    return;
  }
  callinfo_pop(rname_, info_level_);
}

}  // namespace qd_callinfo

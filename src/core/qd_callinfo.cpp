// The call-trace stack with its routine registry, the timed entry and exit paths behind
// "--trace=", the mismatch stops, the call-stack print and the call-graph profile file.
#include "core/qd_callinfo.h"

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <exception>
#include <string>

#include "core/command_line.h"
#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/m_str.h"
#include "core/qd_arrays.h"
#include "core/qd_output.h"
#include "core/run_stop.h"
#include "core/state_registry.h"
#include "core/unit_io.h"

namespace qd_callinfo {

// Keeps a stack of the routines now running and, when timing is on, charges elapsed milliseconds
// to pairs of callee and caller. A push fills one slot of the stack and, if its level is within
// info_limit, puts start times on two lists. The matching pop checks the slot, takes those times
// off again and adds the differences to the pair's record, which print_time_summary later folds
// into one row per routine. Apart from the clock, all state is shared through cinfo. init_callinfo
// comes before any timed push, as it creates the containers and reads the level, and pushes and
// pops must nest strictly.
callinfo cinfo;

namespace {

// Line-break and tabulation markers of the output routine.
constexpr std::string_view nl = R"(\\n)";
constexpr std::string_view tab = R"(\\t)";

// Wording and address of the last line of the mismatch stop (a setting of this build).
constexpr std::string_view contact_line =
    "Please contact support (support@example.org) for help with this error.";

// ---- run clock -------------------------------------------------------------------

using steady = std::chrono::steady_clock;
steady::time_point clock_base = steady::now();
// Null selects the steady clock; otherwise this function supplies every time reading and
// clock_base is not used.
clock_ms_fn test_clock = nullptr;

// Milliseconds since the call trace was set up, rounded to nearest (halves up).
int32_t clock_ms() {
  if (test_clock) return test_clock();
  const auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - clock_base).count();
  // Adding 500 before the integer division does the rounding: 1499 microseconds give 1999 / 1000 =
  // 1, and 1500 give 2000 / 1000 = 2.
  return static_cast<int32_t>((us + 500) / 1000);
}

// Keeps the processor's exception flags as they were around the trace's own arithmetic,
// so that nothing it computes is later reported as a problem of a model formula.
class fp_flags_guard {
 public:
  fp_flags_guard() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
  // Puts the saved state back without raising any exception. As a destructor it also runs on early
  // returns and when a stop is thrown inside the guarded scope.
  ~fp_flags_guard() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
  // Not copyable, because a copy would restore the same saved flags a second time, at the end of
  // its own life.
  fp_flags_guard(const fp_flags_guard&) = delete;
  fp_flags_guard& operator=(const fp_flags_guard&) = delete;

 private:
  std::fexcept_t saved_{};
};

// ---- names on the stack ----------------------------------------------------------

int64_t identity(std::string_view rname) {
  // Only the address counts, not the characters: equal texts in different storage are different
  // identities.
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(rname.data()));
}

using fixed_field::rtrim;

// The view covers the full slot with its trailing blanks, so callers trim it before a lookup or
// comparison. It points into cinfo and shows other text once the slot is pushed again.
std::string_view slot_name(int32_t pos0) {
  const auto& slot = cinfo.stack_name[pos0];
  return std::string_view(slot.data(), slot.size());
}

void store_name(int32_t pos0, std::string_view rname) {
  auto& slot = cinfo.stack_name[pos0];
  const size_t n = std::min(rname.size(), slot.size());
  std::copy_n(rname.data(), n, slot.data());
  // The rest must be blanked because slots are reused: without it, "AB" pushed where "WXYZ" stood
  // would read "ABYZ".
  std::fill(slot.begin() + static_cast<std::ptrdiff_t>(n), slot.end(), ' ');
}

// ---- the record's containers -----------------------------------------------------

std::optional<int32_t> find_id(std::string_view name) {
  const m_str::str key(name);
  if (!qd_dict_str_int::dict_str_int_haskey(cinfo.routine_id_dict, key)) return std::nullopt;
  return qd_dict_str_int::dict_str_int_get(cinfo.routine_id_dict, key);
}

// Ids are given in order of first timed entry and entries are not removed one by one, so the
// dictionary size plus 1 is the next free id. The name has to be appended in the same step: id k
// must stand at place k of id_to_name_list, where the summary and the profile look it up.
int32_t register_routine(std::string_view name) {
  if (auto id = find_id(name)) return *id;
  const int32_t id = qd_dict_str_int::dict_str_int_size(cinfo.routine_id_dict) + 1;
  const m_str::str key(name);
  qd_dict_str_int::dict_str_int_set(cinfo.routine_id_dict, key, id);
  qd_list_str::list_str_append(cinfo.id_to_name_list, key);
  return id;
}

// The id of the nearest routine below position pos0 (0-based, exclusive) whose name is
// registered; none when no such routine stands there.
std::optional<int32_t> find_caller(int32_t below_pos0) {
  // Walks from the nearest slot outwards and passes over names that were never timed. With A
  // timed, B not registered and C on top, the caller of C is A.
  for (int32_t k = below_pos0 - 1; k >= 0; --k) {
    if (auto id = find_id(rtrim(slot_name(k)))) return id;
  }
  return std::nullopt;
}

// ---- trace lines -----------------------------------------------------------------

std::string seconds_text(int32_t ms) {
  // The blanks that fill the 13-character field are dropped, so 1234 ms gives "1.234".
  const float s = static_cast<float>(ms) / 1000.0f;
  std::string t = fortran_format::write_real(s, "F13.3", 4);
  return std::string(fixed_field::ltrim(t));
}

// The marker is repeated once per level, which indents the name by depth: depth 2 with ">>>" gives
// " 2 >>>>>>NAME".
std::string trace_line_head(int32_t depth, std::string_view marker, std::string_view rname) {
  std::string line = " " + std::to_string(depth) + " ";
  for (int32_t i = 0; i < depth; ++i) line += marker;
  line += rtrim(rname);
  return line;
}

// ---- the timed paths -------------------------------------------------------------

void timed_entry(std::string_view rname) {
  fp_flags_guard guard;
  // The clock is read before the bookkeeping, so the registration and the trace line below count
  // towards this routine's own time.
  const int32_t now = clock_ms();
  // Both lists get the same start. The entry in timestack stays as it is, while the one in
  // ex_timestack is moved forward by each timed call made from here.
  qd_list_int::list_int_append(cinfo.timestack, now);
  qd_list_int::list_int_append(cinfo.ex_timestack, now);
  const int32_t callee_id = register_routine(rtrim(rname));
  // The push has already raised stack_ptr, so stack_ptr - 1 is this routine's own slot, which the
  // search leaves out. A routine with no registered caller is booked as its own caller.
  const int32_t caller_id = find_caller(cinfo.stack_ptr - 1).value_or(callee_id);
  const std::array<int32_t, 2> key{callee_id, caller_id};
  // Creates the record with zeros at entry, so that timed_exit can read it without a check. An
  // existing record is kept, since it holds the sums of earlier calls.
  if (!qd_dict_ivec_ivec::dict_ivec_ivec_haskey(cinfo.accum_info, key))
    qd_dict_ivec_ivec::dict_ivec_ivec_set(cinfo.accum_info, key, std::array<int32_t, 4>{0, 0, 0, 0});
  if (cinfo.trace && cinfo.stack_ptr <= cinfo.tr_mx_depth)
    unit_io::terminal_write_line(trace_line_head(cinfo.stack_ptr, ">>>", rname));
}

void timed_exit(std::string_view rname, int32_t depth) {
  fp_flags_guard guard;
  // Read first, so that the work below is not charged to the routine that is ending.
  const int32_t now = clock_ms();
  const int32_t callee_id =
      qd_dict_str_int::dict_str_int_get(cinfo.routine_id_dict, m_str::str(rtrim(rname)));
  // The top entries belong to this routine only because timed calls made inside it have removed
  // theirs. Each timed entry must therefore be matched by one removal from both lists.
  const int32_t start = qd_list_int::list_int_pop(cinfo.timestack);
  const int32_t self_start = qd_list_int::list_int_pop(cinfo.ex_timestack);
  const int32_t total = now - start;
  const int32_t self = now - self_start;
  int32_t caller_id = callee_id;
  // The pop has already lowered stack_ptr, so it is now the index of the slot just left, and the
  // search covers the same slots as at entry.
  if (auto found = find_caller(cinfo.stack_ptr)) {
    caller_id = *found;
    // The caller's own time excludes this call.
    const int32_t top = qd_list_int::list_int_size(cinfo.ex_timestack);
    // Moving the caller's self start forward by the callee's total takes that time out of the
    // caller's self time. If A starts at 0 and calls B from 10 to 40, A's self start becomes 30;
    // when A ends at 100 its total is 100 and its self time 70.
    qd_list_int::list_int_set(cinfo.ex_timestack,
                              qd_list_int::list_int_top(cinfo.ex_timestack) + total, top);
  }
  const std::array<int32_t, 2> key{callee_id, caller_id};
  std::vector<int32_t> v = qd_dict_ivec_ivec::dict_ivec_ivec_get(cinfo.accum_info, key);
  v[0] += 1;
  v[1] += self;
  v[2] += total;
  // The largest self time of a single call, not a sum.
  v[3] = std::max(v[3], self);
  qd_dict_ivec_ivec::dict_ivec_ivec_set(cinfo.accum_info, key, v);
  if (cinfo.trace && depth <= cinfo.tr_mx_depth)
    unit_io::terminal_write_line(trace_line_head(depth, "<<<", rname) + " Time: " +
                                 seconds_text(total) + "/" + seconds_text(self));
}

// ---- stops -----------------------------------------------------------------------

[[noreturn]] void depth_stop(std::string_view rname) {
  qd_halt("Call trace full: the entry of " + std::string(rtrim(rname)) + " at depth " +
              std::to_string(stack_capacity + 1) + " exceeds the " +
              std::to_string(stack_capacity) + " places of the call trace",
          exit_internal);
}

// Prints the two names, the whole stack and the contact line, and flushes before throwing, so the
// report is out before anything catches the exception. Because it throws, the enclosing
// trace_scope objects are still destroyed and remove their entries quietly.
[[noreturn]] void mismatch_stop(std::string_view rname) {
  const std::string stars(60, '*');
  // With an empty stack there is no slot to read, so a blank name of the usual width stands in.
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
                                 " with " + std::string(rtrim(top)) + " on top");
}

// Reads the trace level from the 8-character field after "--trace=": blanks are
// ignored, an all-blank field is 0.
int32_t read_level(std::string_view field, std::string_view arg) {
  int64_t value = 0;
  int sign = 1;
  bool seen_sign = false, seen_digit = false;
  for (char ch : field) {
    if (ch == ' ') continue;
    // One sign is accepted, and only before the first digit. As blanks are skipped anywhere, "- 3"
    // reads as -3 and "1 2" as 12.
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
  // The caller passes at most 8 characters, so the value is at most 99999999 and the cast cannot
  // lose digits. A sign without digits gives 0.
  return static_cast<int32_t>(sign * value);
}

void create_containers() {
  cinfo.routine_id_dict = qd_dict_str_int::create_dict(50, "routine_to_id");
  // The 2 and 4 are the lengths of the key (callee, caller) and of the value array used by the
  // timed paths.
  cinfo.accum_info = qd_dict_ivec_ivec::create_dict(2, 4, 50, "routine_to_id");
  cinfo.id_to_name_list = qd_list_str::create_list_str(50, "id_to_name");
  cinfo.timestack = qd_list_int::create_list_int(50, "timestack");
  cinfo.ex_timestack = qd_list_int::create_list_int(50, "ex_timestack");
}

// Drops the entry pushed with rname's storage and every entry above it, without
// timing or trace lines: used while a stop unwinds the routines it leaves.
void quiet_pop(std::string_view rname) {
  const int64_t id = identity(rname);
  // Searching from the top finds the innermost entry of a routine that calls itself. If the
  // storage is not on the stack, nothing is changed.
  for (int32_t k = cinfo.stack_ptr - 1; k >= 0; --k) {
    if (cinfo.stack_addr[k] != id) continue;
    while (cinfo.stack_ptr > k) {
      --cinfo.stack_ptr;
      // The flag kept at push time tells whether this slot has entries in the two time lists;
      // removing them here keeps the lists in step with the stack. No record in accum_info is
      // updated, so calls left through a stop are not counted.
      if (cinfo.stack_timed[cinfo.stack_ptr]) {
        // The size checks allow for lists that were already emptied, as after destroy_callinfo.
        if (qd_list_int::list_int_size(cinfo.timestack) > 0) qd_list_int::list_int_pop(cinfo.timestack);
        if (qd_list_int::list_int_size(cinfo.ex_timestack) > 0)
          qd_list_int::list_int_pop(cinfo.ex_timestack);
      }
    }
    return;
  }
}

// The call-graph profile file in the callgrind text format.
void write_profile(const std::vector<qd_dict_ivec_ivec::ivec_ivec_key_val>& items,
                   const std::vector<std::array<int64_t, 4>>& rows, int64_t all_ms) {
  constexpr int32_t unit = 2354;
  constexpr std::string_view fname = "test.callgraph";
  unit_io::open_options opts;
  opts.status = "replace";
  opts.action = "write";
  std::string iomsg;
  if (unit_io::open(unit, fname, opts, iomsg) != unit_io::iostat_ok) {
    // The profile is a by-product: report it and go on.
    qd_output::qd_to_out('t', 0, " (Cannot write the profile file ", fname, ": ", iomsg, ")");
    return;
  }
  auto put = [](const std::string& line) { qd_output::qd_to_out_1('f', unit, m_str::str(line)); };
  put("events:Walltime");
  put("summary:" + std::to_string(all_ms));
  // Each routine is written with its id and name first, followed by its self time. The call
  // records further down give only the id in brackets, which the format resolves through these
  // earlier lines.
  for (size_t i = 0; i < rows.size(); ++i) {
    const int32_t id = static_cast<int32_t>(i) + 1;
    put("fn=(" + std::to_string(id) + ") " +
        m_str::s2c(qd_list_str::list_str_get(cinfo.id_to_name_list, id)));
    put("1 " + std::to_string(rows[i][1]));
  }
  for (const auto& item : items) {
    // Equal ids mean a routine without a registered caller or one calling itself; neither is
    // written as a call between two routines.
    if (item.key[0] == item.key[1]) continue;
    put("fn=(" + std::to_string(item.key[1]) + ")");
    put("cfn=(" + std::to_string(item.key[0]) + ")");
    // The line after "calls=" carries the cost of the callee including everything it called, hence
    // the total time here and not the self time.
    put("calls=" + std::to_string(item.val[0]) + " 1");
    put("1 " + std::to_string(item.val[2]));
  }
  unit_io::close(unit, false);
}

}  // namespace

void init_callinfo(float time_limit, bool /*trace*/, int32_t mx_dep) {
  if (qd_list_int::list_int_size(cinfo.timestack) >= 0) destroy_callinfo();  // a second start
  create_containers();
  // Restarts the clock at zero, so times taken before this call cannot be compared with later
  // ones.
  clock_base = steady::now();
  cinfo.trace = false;
  cinfo.info_limit = 0;
  cinfo.stack_ptr = 0;
  cinfo.time_limit = time_limit;
  cinfo.tr_mx_depth = mx_dep;

  for (const std::string& full : command_line_args()) {
    // Only the first 512 characters of an argument are looked at. If several trace arguments are
    // given, the last one sets the level.
    const std::string_view arg = std::string_view(full).substr(0, 512);
    if (arg.substr(0, 7) != "--trace") continue;
    cinfo.trace = true;
    // The prefix test above also lets "--trace" alone and "--tracefoo" through; both end here. The
    // size is tested first so that arg[7] exists.
    if (arg.size() < 8 || arg[7] != '=') qd_halt("cmd has to be --trace=info_level", exit_ok);
    // Takes at most 8 characters after the equals sign, so "--trace=123456789" reads 12345678.
    // With nothing after the sign the field is empty and the level is 0.
    cinfo.info_limit = read_level(arg.substr(8, 8), arg);
  }
}

void callinfo_push(std::string_view rname, std::optional<int32_t> info_level) {
  // Tested before the depth is raised, so a refused push leaves the stack as it was.
  if (cinfo.stack_ptr >= stack_capacity) depth_stop(rname);
  // The slot index is the old depth, and the raised stack_ptr is the depth counted from 1 that
  // timed_entry prints and searches from.
  const int32_t pos0 = cinfo.stack_ptr++;
  store_name(pos0, rname);
  cinfo.stack_addr[pos0] = identity(rname);
  // A push without a level counts as level 1, so it is timed from "--trace=1" on, and a level 2
  // push from "--trace=2" on.
  const bool timed = info_level.value_or(1) <= cinfo.info_limit;
  cinfo.stack_timed[pos0] = timed;
  if (timed) timed_entry(rname);
}

void callinfo_pop(std::string_view rname, std::optional<int32_t> info_level) {
  // The test for an empty stack comes first and keeps the index from becoming -1.
  if (cinfo.stack_ptr == 0 || cinfo.stack_addr[cinfo.stack_ptr - 1] != identity(rname))
    mismatch_stop(rname);
  --cinfo.stack_ptr;
  // The level is compared again instead of reading stack_timed, so the pop must be given the same
  // level as its push and info_limit must not change between them. Otherwise the time lists would
  // no longer match the stack.
  if (info_level.value_or(1) > cinfo.info_limit) return;
  // The depth was just lowered; adding 1 gives the same number that the entry line showed.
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
  // The caller is added only if it is not already the last name printed. With an empty stack top
  // is empty, so any caller that is not blank gets printed.
  if (rtrim(*caller) != rtrim(top))
    qd_output::qd_to_out('t', 0, tab, rtrim(*caller));
}

void print_time_summary() {
  using qd_dict_ivec_ivec::ivec_ivec_key_val;
  if (!cinfo.accum_info.created() || !cinfo.routine_id_dict.created()) return;
  if (qd_dict_ivec_ivec::dict_ivec_ivec_size(cinfo.accum_info) == 0 ||
      qd_dict_str_int::dict_str_int_size(cinfo.routine_id_dict) == 0)
    return;
  fp_flags_guard guard;

  // One row per routine: calls, self, total, largest self (milliseconds).
  std::vector<ivec_ivec_key_val> items;
  qd_dict_ivec_ivec::dict_ivec_ivec_items(cinfo.accum_info, items);
  const int32_t n = qd_dict_str_int::dict_str_int_size(cinfo.routine_id_dict);
  std::vector<std::array<int64_t, 4>> rows(static_cast<size_t>(n), {0, 0, 0, 0});
  for (const auto& item : items) {
    // Writes the four raw values of each callee and caller pair as one record, ahead of the table.
    qd_list_detail::message_line record;
    for (int32_t v : item.val) record.number(v);
    record.write();
    // Folds all callers of a routine into one row; ids start at 1 and rows at 0. Calls and times
    // are added, but the largest self time is a maximum. A routine calling itself has its inner
    // calls in the total twice: 0 to 100 with an inner call from 10 to 40 gives total 130 and self
    // 100.
    auto& row = rows[static_cast<size_t>(item.key[0] - 1)];
    row[0] += item.val[0];
    row[1] += item.val[1];
    row[2] += item.val[2];
    row[3] = std::max<int64_t>(row[3], item.val[3]);
  }

  // Routine ids by total time, largest first.
  std::vector<int64_t> totals(static_cast<size_t>(n));
  std::vector<int32_t> order(static_cast<size_t>(n));
  for (size_t i = 0; i < rows.size(); ++i) totals[i] = rows[i][2];
  // Sorts totals in place and leaves rows alone. The position a total had before is the routine's
  // id, so totals of 10, 40 and 20 give the order 2, 3, 1.
  qdqsorti8(n, true, totals, order);

  const std::string eq30(30, '=');
  qd_output::qd_to_out('t', 0, nl, nl, eq30, "         TIMING INFORMATION         ", eq30);
  qd_output::qd_to_out('t', 0, std::string(96, '='), nl);
  qd_output::qd_to_out_1(
      't', 0,
      m_str::str("        SUBROUTINE NAME        | # of calls | Total Time | Self Time  |  Average   |   Max"));
  qd_output::qd_to_out_1('t', 0, m_str::str(std::string(96, '-')));

  auto secs = [](int64_t ms) { return static_cast<float>(ms) / 1000.0f; };
  int64_t all_ms = 0;
  // Self times do not overlap, so their sum counts nested time once; summing totals would count it
  // again for every level.
  for (const auto& row : rows) all_ms += row[1];
  const float all = secs(all_ms);
  for (int32_t id : order) {
    const auto& row = rows[static_cast<size_t>(id - 1)];
    const float total = secs(row[2]);
    // Since the totals descend, the first routine at or below the limit ends the table. With a
    // limit of 0.05 and 10 s in all, a total of 0.4 s has the share 0.04 and stops the loop.
    if (cinfo.time_limit >= total / all) break;
    const float self = secs(row[1]);
    // The average is self time per call, not total time: 600 ms in 3 calls give 0.200.
    const float average = self / static_cast<float>(row[0]);
    std::string line =
        m_str::s2c(qd_list_str::list_str_get(cinfo.id_to_name_list, id));
    // 31 is the width of the name column in the heading. Longer names are not cut and push their
    // columns to the right.
    if (line.size() < 31) line.resize(31, ' ');
    line += "|" + fortran_format::write_int(row[0], "I12");
    for (float v : {total, self, average, secs(row[3])})
      line += "|" + fortran_format::write_real(v, "F12.3", 4);
    qd_output::qd_to_out_1('t', 0, m_str::str(line));
  }
  qd_output::qd_to_out('t', 0, nl, nl);

  // The profile gets all rows, including routines that the time limit kept out of the table.
  write_profile(items, rows, all_ms);
}

// Empties only the containers; the stack, its depth and the trace settings stay, so scopes still
// open can be popped afterwards.
void destroy_callinfo() {
  qd_dict_str_int::dict_str_int_destroy(cinfo.routine_id_dict);
  qd_list_str::list_str_destroy(cinfo.id_to_name_list);
  qd_dict_ivec_ivec::dict_ivec_ivec_destroy(cinfo.accum_info);
  qd_list_int::list_int_destroy(cinfo.timestack);
  qd_list_int::list_int_destroy(cinfo.ex_timestack);
}

int32_t stack_depth() { return cinfo.stack_ptr; }

void reset_for_tests() {
  cinfo = callinfo{};
  cinfo.stack_ptr = 0;
  cinfo.trace = false;
  cinfo.tr_mx_depth = 0;
  cinfo.time_limit = 0.0f;
  cinfo.info_limit = 0;
  test_clock = nullptr;
  clock_base = steady::now();
}

namespace {
const state_registry::registrar reg{state_registry::rank::core, "qd_callinfo", [] { reset_for_tests(); }};
}  // namespace

void set_clock_for_tests(clock_ms_fn clock) { test_clock = clock; }

// Keeps the number of exceptions in flight at construction for the destructor to compare with.
// Copying the view keeps its data pointer, so push and pop see the same identity, but the caller's
// name storage must outlive the scope.
trace_scope::trace_scope(std::string_view rname, std::optional<int32_t> info_level)
    : rname_(rname), info_level_(info_level), uncaught_(std::uncaught_exceptions()) {
  callinfo_push(rname_, info_level_);
}

trace_scope::~trace_scope() noexcept(false) {
  // Compares with the count at construction, not with zero, so a scope opened and closed normally
  // inside a destructor during unwinding still gets the ordinary, checked pop.
  if (std::uncaught_exceptions() > uncaught_) {
    quiet_pop(rname_);
    return;
  }
  callinfo_pop(rname_, info_level_);
}

}  // namespace qd_callinfo

// Per-action CPU or wall-clock timing: one line per action, the latest time of each action kept
// in the model tables, the ten longest submatrices, and the report of the longest ten.
#include "model_program/action_timing.h"

#include <algorithm>
#include <array>
#include <vector>

#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "files/dates_times.h"
#include "files/elapsed_time.h"
#include "model_tables/wnmzcom1.h"

namespace action_timing {

namespace {

// The thread count is held as a pointer to member, so it is read from mzrun1 at each use and a
// changed setting takes effect at the next call.
struct kind_info {
  std::string_view code;
  int32_t mzrun1_t::*threads;
  std::string_view report_heading;
};
// The branches on code in report and mzcpu1act end in a plain else: "sm" where report gathers
// times, "ud" where it describes them and in mzcpu1act. A fifth entry here would fall into those
// branches unless each chain gains its own case.
constexpr std::array<kind_info, 4> kinds{{
    {"fm", &mzrun1_t::numthreadsforfm, " Formula CPU times follow."},
    {"sm", &mzrun1_t::numthreadsforsm, " Submatrix CPU times follow."},
    {"bs", &mzrun1_t::numthreadsforbs, " Backsolve CPU times follow."},
    {"ud", &mzrun1_t::numthreadsforud, " Update CPU times follow."},
}};

// The kind of acttp; any other code stops the run.
const kind_info& kind_of(std::string_view rname, std::string_view acttp, std::string& errmes) {
  // The match is exact, so "FM" or a code with a trailing blank stops the run.
  for (const auto& k : kinds)
    if (acttp == k.code) return k;
  // No return follows the stop call, so this function relies on it not coming back.
  errmes = fixed_field::fit("E-Unexpected ACTTP: " + std::string(acttp), 70);
  termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
}

// Decides both which clock is read and whether the line says Elapsed or CPU. The thread count must
// stay the same between the start and end of an action, since readings of the two clocks cannot be
// subtracted from each other.
bool wall_clock(const kind_info& k) { return mzrun1.*k.threads > 1; }

double clock_now(const kind_info& k, std::string& errmes) {
  if (wall_clock(k)) return qdwalltime();
  double x = 0.0;
  qdcpud(x, errmes);
  return x;
}

// A name without its trailing blanks; a blank name counts as one blank.
std::string name_text(std::string_view name) {
  const std::string_view t = fixed_field::rtrim(name);
  return t.empty() ? std::string(" ") : std::string(t);
}

std::string quoted(std::string_view name) { return "\"" + name_text(name) + "\""; }

// One action's line: " [CPU <time> sec. <description>.]".
void print_line(const kind_info& k, float seconds, std::string_view description, std::string& errmes) {
  // Twenty characters hold the longest text, "less than 0.0001" (16), as well as a number of F14.4
  // width.
  std::string cpustring(20, ' ');
  mzcpu1actcpustring(seconds, cpustring, errmes);
  qd_output::qd_to_out_1('t', 0,
                         std::string(wall_clock(k) ? " [Elapsed " : " [CPU ") +
                             std::string(fixed_field::rtrim(cpustring)) + " sec. " +
                             std::string(fixed_field::rtrim(description)) + ".]");
}

std::string description(std::string_view acttp, int32_t igno, std::string_view varname, std::string& errmes) {
  // Starts blank because mzcpu1actstring returns without writing for a formula type it does not
  // handle.
  std::string s(256, ' ');
  mzcpu1actstring(acttp, igno, varname, s, errmes);
  return s;
}

// The ten longest submatrices: empty slots (time 0) fill first, in slot order; then the
// slot holding the smallest time is replaced.
void keep_submatrix_time(int32_t vcno, int32_t eqno, float seconds, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  // Written as a negated test so that a NaN is turned away too. A time equal to the smallest kept
  // one is also ignored, and so is a zero time while slots remain empty.
  if (!(seconds > tables.minsmtopcputime)) return;
  if (tables.minsmtopcpupos == 0) {
    // Position 0 marks a table with nothing stored yet, for which the smallest time must still be
    // zero.
    if (tables.minsmtopcputime != 0.0f) {
      errmes = fixed_field::fit("E-Expect MinSMTopCPUTime zero", 70);
      termination::stop(termination::routine{"MZCPU1Act"}, errmes, termination::error_class::program);
    }
    tables.smtopcpuinfo[0] = {vcno, eqno, seconds};
    tables.minsmtopcputime = 0.0f;
    // The second slot is the next to fill; the smallest time stays 0 so that any positive time
    // gets in.
    tables.minsmtopcpupos = 2;
    return;
  }
  tables.smtopcpuinfo[static_cast<size_t>(tables.minsmtopcpupos - 1)] = {vcno, eqno, seconds};
  // The strict comparison picks the first of equal slots, which makes empty ones fill in order.
  // With all ten full and the smallest 0.5 in slot 4, the position becomes 4 and the threshold
  // 0.5: a time of 0.6 then replaces slot 4, while 0.4 is dropped.
  size_t low = 0;
  for (size_t i = 1; i < tables.smtopcpuinfo.size(); ++i)
    if (tables.smtopcpuinfo[i].cputime < tables.smtopcpuinfo[low].cputime) low = i;
  tables.minsmtopcpupos = static_cast<int32_t>(low) + 1;
  tables.minsmtopcputime = tables.smtopcpuinfo[low].cputime;
}

// Statement group of each formula (kind "fm") or equation (kind "eq") number.
std::vector<int32_t> groups_by_number(std::string_view igtp, int32_t capacity) {
  // Index 0 is unused and an entry of 0 means no group was found. If several groups carry the same
  // number, the last one wins.
  const auto& tables = wnmzcom1::tables;
  std::vector<int32_t> g(static_cast<size_t>(std::max(1, capacity)) + 1, 0);
  for (int32_t j = 1; j <= tables.numig; ++j) {
    const int32_t n = tables.igtbn(j);
    if (std::string_view(tables.igtp(j)).substr(0, 2) == igtp && n >= 1 && n < static_cast<int32_t>(g.size())) g[n] = j;
  }
  return g;
}

// The report of the longest (at most ten) times of a kind, longest first.
void report(const kind_info& k, std::string& errmes) {
  // Works on pointers into the model tables, so selecting an entry changes the stored time itself.
  auto& tables = wnmzcom1::tables;
  // Each candidate: its stored time and its description.
  std::vector<float*> times;
  if (k.code == "fm") {
    for (int32_t f = 1; f <= std::min<int64_t>(tables.numfm, tables.fmcputime.size()); ++f)
      times.push_back(&tables.fmcputime(f));
  } else if (k.code == "bs") {
    for (int32_t v = 1; v <= std::min<int64_t>(tables.numvc, tables.vcbscputime.size()); ++v)
      times.push_back(&tables.vcbscputime(v));
  } else if (k.code == "ud") {
    for (int32_t c = 1; c <= std::min<int64_t>(tables.numcs, tables.csudcputime.size()); ++c)
      times.push_back(&tables.csudcputime(c));
  } else {
    for (auto& slot : tables.smtopcpuinfo) times.push_back(&slot.cputime);
  }
  // Holds the positive times, saved before the table entries are negated.
  std::vector<std::pair<int32_t, float>> taken;  // candidate number (1-based), time
  for (int step = 0; step < 10; ++step) {
    int32_t best = 0;
    float largest = 0.0f;
    for (size_t i = 0; i < times.size(); ++i)
      if (*times[i] >= 0.0f && *times[i] >= largest) {
        largest = *times[i];
        best = static_cast<int32_t>(i) + 1;
      }
    // Entries that are all zero still set best, so the second test keeps untimed actions out of
    // the report.
    if (best == 0 || !(largest > 0.0f)) continue;
    // The negated value stays in the table after the report, and a later report passes over it
    // until a new time is stored there.
    taken.emplace_back(best, largest);
    *times[static_cast<size_t>(best - 1)] = -largest;
  }
  if (taken.empty()) return;
  const std::string count = std::to_string(taken.size());
  qd_output::qd_to_out_1('t', 0, "\\\\nLongest " + count + std::string(k.report_heading));
  const auto formula_groups = groups_by_number("fm", tables.mmnfm);
  const auto equation_groups = groups_by_number("eq", tables.mmneq);
  const auto group_of = [](const std::vector<int32_t>& g, int32_t n) {
    return n >= 1 && n < static_cast<int32_t>(g.size()) ? g[static_cast<size_t>(n)] : 0;
  };
  for (const auto& [n, seconds] : taken) {
    std::string d;
    if (k.code == "fm") {
      d = description("fm", group_of(formula_groups, n), " ", errmes);
    } else if (k.code == "sm") {
      const auto& slot = tables.smtopcpuinfo[static_cast<size_t>(n - 1)];
      d = description("sm", group_of(equation_groups, slot.eqno), tables.vcnam(slot.vcno), errmes);
    } else if (k.code == "bs") {
      d = description("bs", group_of(equation_groups, tables.vcbseq(n)), tables.vcnam(n), errmes);
    } else {
      d = description("ud", n, " ", errmes);
    }
    print_line(k, seconds, d, errmes);
  }
  qd_output::qd_to_out_1('t', 0, "End of report of longest " + count + " CPU times.\\\\n");
}

}  // namespace

// The start value belongs to the caller, who must hand it back to mzcpu1act with the same acttp.
void mzicpu1act(std::string_view acttp, double& startcpuvalue, std::string& errmes) {
  constexpr std::string_view rname = "MZICPU1Act";
  qd_callinfo::trace_scope trace(rname);
  const kind_info& k = kind_of(rname, acttp, errmes);
  startcpuvalue = clock_now(k, errmes);
}

// A positive igno is the statement group just finished, 0 does nothing, and a negative one prints
// the report for the kind. The code is checked first, so a bad acttp stops the run even when igno
// is 0. Only "sm" and "bs" use vcno.
void mzcpu1act(std::string_view acttp, double startcpuvalue, int32_t igno, int32_t vcno, std::string& errmes) {
  constexpr std::string_view rname = "MZCPU1Act";
  qd_callinfo::trace_scope trace(rname);
  const kind_info& k = kind_of(rname, acttp, errmes);
  if (igno == 0) return;
  if (igno < 0) {
    report(k, errmes);
    return;
  }
  auto& tables = wnmzcom1::tables;
  // Subtracts in double and narrows afterwards, since two large, close readings could lose their
  // difference as floats.
  const float seconds = static_cast<float>(clock_now(k, errmes) - startcpuvalue);
  std::string d;
  if (k.code == "fm") {
    const int32_t f = tables.igtbn(igno);
    // A number outside the table is not stored, but its line is still printed.
    if (f > 0 && f <= tables.fmcputime.size()) tables.fmcputime(f) = seconds;
    d = description("fm", igno, " ", errmes);
  } else if (k.code == "sm") {
    d = description("sm", igno, tables.vcnam(vcno), errmes);
    keep_submatrix_time(vcno, tables.igtbn(igno), seconds, errmes);
  } else if (k.code == "bs") {
    d = description("bs", igno, tables.vcnam(vcno), errmes);
    if (vcno >= 1 && vcno <= tables.vcbscputime.size()) tables.vcbscputime(vcno) = seconds;
  } else {
    // An update is timed under its coefficient number, not its group, so that number also goes to
    // description.
    const int32_t c = tables.udlscn(tables.igtbn(igno));
    if (c >= 1 && c <= tables.csudcputime.size()) tables.csudcputime(c) = seconds;
    d = description("ud", c, " ", errmes);
  }
  print_line(k, seconds, d, errmes);
}

// For "ud" igno is a coefficient number; for the other kinds it is a statement group. Unhandled
// kinds or formula types leave actstring as the caller set it.
void mzcpu1actstring(std::string_view acttp, int32_t igno, std::string_view varname, std::string& actstring,
                     std::string& errmes) {
  (void)errmes;
  qd_callinfo::trace_scope trace("MZCPU1ActString");
  const auto& tables = wnmzcom1::tables;
  std::string s;
  if (acttp == "fm") {
    const int32_t f = tables.igtbn(igno);
    const int32_t c = tables.fmlscn(f);
    // Without a linked coefficient there is no name to quote, so the line number alone identifies
    // the formula.
    if (c <= 0) {
      s = "Formula at line number " + std::to_string(tables.iglno(igno));
    } else if (tables.fmtp(f)[0] == 'u') {
      s = "Formula for " + quoted(tables.csnam(c)) + " at line number " + std::to_string(tables.iglno(igno));
    } else if (tables.fmtp(f)[0] == 'e') {
      s = "Formula for " + quoted(tables.csnam(c)) + " (introduced in condensation)";
    } else {
      return;
    }
  } else if (acttp == "sm" || acttp == "bs") {
    s = std::string(acttp == "sm" ? "Submat. Var " : "Bsolve. Var ") + quoted(varname) + " eq " +
        quoted(tables.eqnam(tables.igtbn(igno)));
  } else if (acttp == "ud") {
    s = "Update of Coefficient " + quoted(tables.csnam(igno));
  } else {
    return;
  }
  fixed_field::put_result(actstring, s);
}

void mzcpu1actcpustring(float cpuseconds, std::string& cpustring, std::string& errmes) {
  (void)errmes;
  std::string s = "zero";
  // Only an exact 0 prints as "zero". A time of 0.00004 rounds to "0.0000" and becomes "less than
  // 0.0001", while 0.00006 prints as "0.0001".
  if (cpuseconds != 0.0f) {
    s = std::string(fixed_field::ltrim(fortran_format::write_real(cpuseconds, "F14.4", 4)));
    if (s == "0.0000") s = "less than 0.0001";
  }
  fixed_field::put_result(cpustring, s);
}

}  // namespace action_timing

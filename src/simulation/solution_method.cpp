// The solution method, steps and subintervals of a simulation: read, checked and echoed in
// the order the run file set needs them.
#include "simulation/solution_method.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "command_file/kvinc1.h"
#include "command_file/qdcm.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"

namespace solution_method {

namespace {

using fixed_field::rtrim;
constexpr stops::routine rname{"MZONDF"};

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

// The stored method of each method letter; "j" (Johansen's method) and a letter without
// a method become Johansen's one-step Euler calculation.
struct method_letter {
  char letter;
  std::string_view method;
};
constexpr method_letter method_letters[] = {
    {'g', "gragg"}, {' ', "gragg"}, {'e', "euler"}, {'m', "midpt"}, {'p', "path"}, {'n', "euler"}, {'j', "j"},
};

std::string_view method_of(char letter) {
  for (const method_letter& m : method_letters)
    if (m.letter == letter) return m.method;
  return "";
}

bool is_method(std::string_view m) { return m == "gragg" || m == "midpt" || m == "euler" || m == "path"; }

// The statement whose words are being read, to point at when a value is refused.
struct statement_at {
  int32_t number = 0;        // 0: no statement
  int32_t pos = 1;           // position in the statement
  std::optional<std::string> command_line;  // the counts of "-steps=", when they are used
  void report(std::string& errmes) const {
    if (number > 0) cmsep("sm", number, std::abs(qdcm::state.cmst[static_cast<size_t>(number)]) + pos - 1, errmes);
    if (command_line) out("\\\\n %% In \"-steps=" + *command_line + "\" on the command line:");
  }
};

std::vector<int32_t>& counts() { return kvinc5.mstsl; }

// The method and the step counts as settled, into the outcome.
void settled(outcome& res) {
  res.method = kvinc1.method;
  res.mstsl = std::span<const int32_t>(counts().data(), static_cast<size_t>(kvinc5.nmstsl));
}

// The value word of a statement (the word itself), when it is there.
bool statement_word(std::string_view keyword, int32_t wrdno, std::string& word, std::string& errmes) {
  bool found = false;
  int32_t ival = 0;
  float rval = 0.0f;
  word.assign(80, ' ');
  cmpsc(keyword, 'c', wrdno, found, word, ival, rval, errmes);
  return found;
}

bool statement_int(std::string_view keyword, int32_t wrdno, int32_t& value, std::string& errmes) {
  bool found = false;
  std::string word(80, ' ');
  float rval = 0.0f;
  int32_t ival = 0;
  cmpsc(keyword, 'i', wrdno, found, word, ival, rval, errmes);
  if (found) value = ival;
  return found;
}

// The method letter: the command line's, else "method =" (Gragg when absent).
char method_letter_of(const command_line& cl, bool iscmdf, std::string& errmes) {
  char letter = 'g';
  if (cl.methodset) {
    const std::string word(rtrim(cl.method));
    out("[Method is \"" + word + "\" (command line)]");
    letter = word.empty() ? ' ' : fixed_field::ascii_lower(word[0]);
  } else if (iscmdf) {
    bool found = false;
    cmpsoc("method =", 3, "jemgpn", found, letter, errmes);
  }
  return letter;
}

// "newton shock =", "newton steps-per-euler =" and "newton extra-steps-at-end =", then the
// refusal of the NWT option beside "method = newton".
void newton_statements(std::string& errmes) {
  const bool newton = newtl.nwmeth;
  constexpr std::string_view corrected = "   (Newton correction added to shocks for each euler step.)";
  constexpr std::string_view usual = "   (Usual shocks for each euler step.)";
  std::string word;
  if (statement_word("newton shock =", 4, word, errmes)) {
    if (!newton) {
      out("\\\\n %% For Command file statement \"newton shock =...\"");
      out("     method must be newton.");
      stops::stop_as_given(rname, errmes, "E - wrong method for newton shock command", termination::error_class::user);
    }
    const char c = fixed_field::ascii_lower(word[0]);
    if (c != 'y' && c != 'n') {
      out("\\\\n %% Expect yes or no after \"newton shock =\" ");
      stops::stop_as_given(rname, errmes, "E-Newton shock not = yes/no", termination::error_class::user);
    }
    newtc.nwtucd = c == 'y' ? 'c' : 'u';
    out(std::string(c == 'y' ? corrected : usual));
  } else if (newton) {
    out(std::string(newtc.nwtucd == 'c' ? corrected : usual));
  }

  int32_t value = 0;
  if (statement_int("newton steps-per-euler =", 4, value, errmes)) {
    if (!newton) {
      out("\\\\n %% For Command file statement \"newton steps-per-euler =...\"");
      out("     method must be newton.");
      stops::stop_as_given(rname, errmes, "E - wrong method for newton step-per-euler command",
                           termination::error_class::user);
    }
    newti.nwtcad = value;
    if (value < 0) {
      out("\\\\n %% Newton steps-per-euler must > or = 0.");
      stops::stop_as_given(rname, errmes, "E-Unexpected Newton steps-per-euler", termination::error_class::user);
    }
    out("   (Newton steps-per-euler set at " + std::to_string(value) + ".)");
  } else if (newton) {
    out("   (Using default Newton steps-per-euler of " + std::to_string(newti.nwtcad) + ".)");
  }

  if (statement_int("newton extra-steps-at-end =", 4, value, errmes)) {
    if (!newton) {
      out("\\\\n %% For CMF statement \"newton extra-steps-at-end =...\"");
      out("     method must be newton.");
      stops::stop_as_given(rname, errmes, "E - wrong method for \"newton extra-steps-at-end\" command",
                           termination::error_class::user);
    }
    newti.nwtext = value;
    if (int64_t{newti.nwtext} + newti.nwtcad < 0) {
      out("\\\\n %% Newton steps after final step must be > or = 0.");
      stops::stop_as_given(rname, errmes, "E-Unexpected Newton extra-steps-at-end", termination::error_class::user);
    }
    out("   (Newton extra-steps-at-end set at " + std::to_string(value) + ".)");
  } else if (newton) {
    out("   (Using default Newton extra-steps-at-end of " + std::to_string(newti.nwtext) + ".)");
  }

  if (newton && newtl.nwtyes) {
    out("\\\\n %% NWT = yes ; or NWT option can not be used with \"method = newton\" statement.");
    stops::stop_as_given(rname, errmes, "E-NWT not needed with method=newton", termination::error_class::user);
  }
}

// Johansen's method is one 1-step calculation: the statements of steps, subintervals and
// Newton's method have nothing to set, and each one given is said to have no effect.
void johansen_ignores(std::string& errmes) {
  for (const std::string_view keyword : {"newton shock =", "newton steps-per-euler =", "newton extra-steps-at-end =",
                                         "steps =", "subintervals ="}) {
    for (int32_t number = 0;;) {
      cmgnck(keyword, number, errmes);
      if (number == 0) break;
      out(" %%WARNING. The Command-file statement \"" + std::string(keyword) +
          " ... ;\" has no effect with Johansen's method.");
      termination::qdwrn("in", 1, "input");
    }
  }
}

// The counts of the first "steps =" statement not yet used, into kvinc5; the statement
// read (number 0 when there is none).
statement_at steps_statement(bool autacc, std::string& errmes) {
  statement_at at;
  cmgnck("steps =", at.number, errmes);
  if (at.number == 0) {
    if (autacc) return at;
    out("\\\\n %% Number of steps has not been specified.\\\\n (Put a statement of the form\\\\n  \"steps = ... "
        ";\"\\\\n in your Command file.)");
    stops::stop_as_given(rname, errmes, "E-Number of steps not specified", termination::error_class::user);
  }
  kvinc5.nmstsl = 0;
  std::string word;
  int32_t nextp = 0;
  cmgnwc(word, at.number, 1, nextp, 2, errmes);
  at.pos = nextp - 1;
  if (rtrim(word) == ";") {
    at.report(errmes);
    out(" %% No step numbers present.");
    stops::stop_as_given(rname, errmes, "E-No step numbers", termination::error_class::user);
  }
  while (rtrim(word) != ";") {
    if (kvinc5.nmstsl + 1 > dmstsl) {
      at.report(errmes);
      out(" %% At most " + std::to_string(dmstsl) + " separate solutions are allowed.");
      stops::stop_as_given(rname, errmes, "E-Too many solutions requested", termination::error_class::user);
    }
    bool isint = false;
    int32_t n = 0;
    qdctip(rtrim(word), isint, n, errmes);
    if (!isint) {
      at.report(errmes);
      out(" %% Number of steps must be integer and at least 1.");
      stops::stop_as_given(rname, errmes, "E-Integer steps >= 1 expected", termination::error_class::user);
    }
    if (n < 1) {
      at.report(errmes);
      out(" %% Number of steps must be at least 1.");
      stops::stop_as_given(rname, errmes, "E-number of steps at least 1", termination::error_class::user);
    }
    counts()[static_cast<size_t>(kvinc5.nmstsl)] = n;
    ++kvinc5.nmstsl;
    word.clear();
    cmgnwc(word, at.number, nextp, nextp, 0, errmes);
    at.pos = nextp - 1;
  }
  return at;
}

// "-steps=" (a list of up to 3 counts) or else "-msc=" (which calculations of the counts
// known to do). A list given is refused as the "steps =" statement refuses its counts:
// more than 3, or one that is not a whole number of at least 1; steps_at then names it.
void command_line_steps(const command_line& cl, statement_at& steps_at, std::string& errmes) {
  auto& mstsl = counts();
  if (cl.stepsset) {
    const std::string text(rtrim(cl.steps));
    steps_at = statement_at{0, 1, text};
    // At most 3 counts of at most 10 digits each: the list parser is never asked for more.
    std::array<int32_t, 20> values{};
    int32_t num = 0;
    bool ok = false;
    std::string e(70, ' ');
    constexpr size_t field = 40;  // the characters of the counts the list parser reads
    const int64_t items = qdpli_bounded(text, dmstsl, field, num, values, ok, e);
    if (!ok || num > dmstsl) {
      steps_at.report(errmes);
      if (items > dmstsl)
        out(" %% At most " + std::to_string(dmstsl) + " separate solutions are allowed.");
      else if (text.size() > field)
        out(" %% The counts after \"-steps=\" may have at most " + std::to_string(field) + " characters; these have " +
            std::to_string(text.size()) + ".");
      else
        out(" %% Number of steps must be integer and at least 1.");
      stops::stop_as_given(rname, errmes, "E-Expect up to 3 integers after \"-steps=\" on command line",
                           termination::error_class::user);
    }
    if (std::any_of(values.begin(), values.begin() + num, [](int32_t n) { return n < 1; })) {
      steps_at.report(errmes);
      out(" %% Number of steps must be at least 1.");
      stops::stop_as_given(rname, errmes, "E-number of steps at least 1", termination::error_class::user);
    }
    kvinc5.nmstsl = num;
    for (int32_t k = 0; k < num; ++k) mstsl[static_cast<size_t>(k)] = values[static_cast<size_t>(k)];
    out(" [Steps set as " + text + " (from command line).]");
    return;
  }
  if (!cl.mscset) return;
  const std::string choice(fixed_field::trim(cl.msc));
  if (choice.empty())
    stops::stop_as_given(rname, errmes, "E-No values after -msc= on command line", termination::error_class::user);
  // Each character names a calculation (1 to 3) among those whose counts are known, in
  // increasing order; anything else is refused.
  const auto calculation = [&](char ch) { return ch - '0'; };
  bool valid = choice.size() <= 2 && (choice.size() == 1 || kvinc5.nmstsl >= 2);
  for (size_t i = 0; valid && i < choice.size(); ++i) {
    const int32_t k = calculation(choice[i]);
    valid = k >= 1 && k <= kvinc5.nmstsl && (i == 0 || k > calculation(choice[i - 1]));
  }
  if (!valid)
    stops::stop_as_given(rname, errmes, "E-Unexpected value after \"msc=\" on command line:" + choice,
                         termination::error_class::user);
  const std::vector<int32_t> known = mstsl;
  for (size_t i = 0; i < choice.size(); ++i) mstsl[i] = known[static_cast<size_t>(calculation(choice[i]) - 1)];
  kvinc5.nmstsl = static_cast<int32_t>(choice.size());
  if (kvinc5.nmstsl == 1)
    out(" [Doing a single " + std::to_string(mstsl[0]) + "-step solution (from command line).]");
  else
    out(" [Doing " + std::to_string(mstsl[0]) + " and " + std::to_string(mstsl[1]) +
        "-step solutions (from command line).]");
}

bool increasing(std::span<const int32_t> c) {
  for (size_t k = 1; k < c.size(); ++k)
    if (c[k - 1] >= c[k]) return false;
  return true;
}

bool same_parity(std::span<const int32_t> c) {
  for (int32_t n : c)
    if ((n - c[0]) % 2 != 0) return false;
  return true;
}

// The checks of the counts and the echoes of the method and the calculations.
void check_and_echo(const statement_at& steps_at, std::string_view method, bool usenwt, bool& extrap,
                    std::string& errmes) {
  const std::span<const int32_t> c(counts().data(), static_cast<size_t>(kvinc5.nmstsl));
  extrap = kvinc5.nmstsl != 1;
  out(usenwt ? std::string("\\\\n (Method is newton.") : "\\\\n (Method is " + std::string(method) + ".)");
  if (usenwt && kvinc5.nmstsl >= 2) {
    steps_at.report(errmes);
    out(" %% For Newton's method, only one number  after steps is allowed, not " + std::to_string(kvinc5.nmstsl) + ".");
    stops::stop_as_given(rname, errmes, "E-Newton's method and nmstsl > 1", termination::error_class::user);
  }
  if (!increasing(c)) {
    steps_at.report(errmes);
    out(" %% Numbers of steps must be in increasing order.");
    stops::stop_as_given(rname, errmes, "E-Step numbers not in increasing order", termination::error_class::user);
  }
  if ((method == "gragg" || method == "midpt") && !same_parity(c)) {
    steps_at.report(errmes);
    out(" %% For this method, all step numbers must be even or all must be odd.");
    stops::stop_as_given(rname, errmes, "E-Step numbers inconsistent", termination::error_class::user);
  }
  const auto n = [&](size_t k) { return std::to_string(c[k]); };
  if (kvinc5.nmstsl == 3) {
    out(" (Extrapolating from " + n(0) + ", " + n(1) + " and " + n(2) + "-step solutions.)");
  } else if (kvinc5.nmstsl == 2) {
    out(" (Extrapolating from " + n(0) + " and " + n(1) + "-step solutions.)");
  } else {
    out(" (Doing a single " + n(0) + "-step " + std::string(method) + " solution.)");
    if (usenwt) {
      out(" (Each euler step followed by " + std::to_string(newti.nwtcad) + " newton corrections,");
      out("  with " + std::to_string(newti.nwtext) + " extra newton corrections after the last step.)");
    }
  }
}

void subintervals(const command_line& cl, bool iscmdf, bool autacc, std::string_view method, std::string& errmes) {
  int32_t value = 0;
  bool given = cl.numsubintset;
  if (given) {
    value = cl.numsubint;
    out("[Using " + std::to_string(value) + " subintervals (command line)]");
  } else if (iscmdf) {
    given = statement_int("subintervals =", 3, value, errmes);
  }
  if (!given) {
    if (autacc) {
      mzrun1.nsint = 2;
      out("(Setting 2 subintervals initially, by default.)");
    }
    return;
  }
  if (value < 1) {
    out("\\\\n %% Error in \"subintervals =\" statement in Command file:\\\\n  Number of subintervals must be at least "
        "1.");
    stops::stop_as_given(rname, errmes, "E-Subinterval number problem", termination::error_class::user);
  }
  mzrun1.nsint = value;
  if (kvinc5.nmstsl > 1 || method == "path") {
    out("\\\\n (Number of subintervals is " + std::to_string(value) + ".)");
  } else if (value > 1) {
    out("\\\\n %% You have specified " + std::to_string(value) +
        " subintervals but are only\\\\n    doing a single multi-step calculation.\\\\n  You must extrapolate from 2 "
        "or 3 multi-step \\\\n   calculations when you specify more than one subinterval.");
    stops::stop_as_given(rname, errmes, "E-Subinterval/steps problem", termination::error_class::user);
  }
}

// The pass counters of the run loops are 32-bit: every pass of a calculation (its steps,
// the extra pass of Gragg's method, the Newton corrections after each step and after the
// last one) must be counted in one.
constexpr int64_t most_passes = std::numeric_limits<int32_t>::max();

// What the passes write to the LOG file: a simulation whose passes cannot all be written
// there (over every calculation and subinterval) cannot end, and is refused before it
// starts. A pass writes its heading and the report of its formulas, LU decomposition and
// solution (1.3 to 1.6 KB in the examples; the first pass of a later calculation its
// heading alone); each is counted at the most.
constexpr double log_bytes_a_pass = 1600;
// What the run writes there besides its passes once the statements are read: the rest of
// its set-up and its end (about 14 KB in the examples).
constexpr double log_bytes_besides = 16384;

// The counts that make up a simulation's passes: the steps of its calculations, the Newton
// corrections after each step (c) and after the last one (ext), the extra pass of Gragg's
// method and the subintervals. A calculation of n steps has n (1 + c) + gragg + ext passes.
struct pass_counts {
  std::vector<int64_t> steps;
  int64_t c = 0, ext = 0, gragg = 0, nsint = 1;
  int64_t of(int64_t n) const { return n * (1 + c) + gragg + ext; }
  // The steps are increasing: the last calculation has the most passes.
  int64_t most() const { return of(steps.back()); }
  double all() const {
    double sum = 0;
    for (const int64_t n : steps) sum += static_cast<double>(of(n));
    return sum * static_cast<double>(nsint);
  }
};

// The limits the passes must keep: one calculation's passes, and all of them when the run
// has a LOG file (the passes the free room of its disk holds).
struct pass_limits {
  std::optional<double> log_passes;
  std::string log_name;
  uintmax_t log_free = 0;
  bool counter_fits(const pass_counts& p) const { return p.most() <= most_passes; }
  bool log_fits(const pass_counts& p) const { return !log_passes || p.all() <= *log_passes; }
  bool fit(const pass_counts& p) const { return counter_fits(p) && log_fits(p); }
};

// A statement of the counts: its value and the least value it accepts, and how a value of
// it changes the counts. The counts of a "steps" statement of several calculations are
// taken together, their sum the value (the first calculations as small as their order lets,
// the rest of the sum on the last).
struct count_statement {
  std::string_view statement, stop_text;
  int64_t value, least;
  std::function<void(pass_counts&, int64_t)> set;
  bool several = false;  // the counts of several calculations, their sum the value
};

// The largest value below the statement's own at which the passes keep their limits, the
// other statements as given; none when even its least value does not (the passes grow with
// every count, so the values that fit are those up to some largest).
std::optional<int64_t> largest_that_fits(const count_statement& s, pass_counts p, const pass_limits& lim) {
  int64_t lo = s.least, hi = s.value - 1;
  if (hi < lo) return std::nullopt;
  const auto fits = [&](int64_t v) {
    s.set(p, v);
    return lim.fit(p);
  };
  if (!fits(lo)) return std::nullopt;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo + 1) / 2;
    if (fits(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

// m increasing counts whose sum is `sum`, each at least 1 (of one parity when `parity`):
// the first ones as small as their order allows, the rest of the sum on the last. A sum
// of counts fits the limits when these counts do, as the last calculation is the largest
// one the sum allows.
void spread(std::vector<int64_t>& steps, int64_t sum, bool parity) {
  const int64_t m = static_cast<int64_t>(steps.size()), gap = parity ? 2 : 1;
  int64_t used = 0;
  for (int64_t k = 0; k + 1 < m; ++k) used += steps[static_cast<size_t>(k)] = 1 + gap * k;
  steps.back() = sum - used;
}

// Whether m counts, increasing and at least 1 (with `parity` all odd or all even), can add
// up to `sum`.
bool sum_of_counts(int64_t m, int64_t sum, bool parity) {
  if (!parity) return sum >= m * (m + 1) / 2;
  return ((sum - m) % 2 == 0 && sum >= m * m) || (sum % 2 == 0 && sum >= m * (m + 1));
}

std::string counts_text(std::span<const int64_t> steps) {
  std::string s;
  for (const int64_t n : steps) s += (s.empty() ? "" : " ") + std::to_string(n);
  return s;
}

std::string quoted(std::string_view statement) { return "\"" + std::string(statement) + " ... ;\""; }

// The lines that say which limits the counts break.
void say_limits_broken(const pass_counts& p, const pass_limits& lim) {
  if (!lim.counter_fits(p))
    out("  a calculation would have more passes than the run can count (" + std::to_string(most_passes) + ").");
  if (!lim.log_fits(p))
    out("  what its passes write to the LOG file \"" + lim.log_name + "\" would not fit in the " +
        std::to_string(lim.log_free) + " bytes free on its disk.");
}

// The statements of the counts the run has: the steps always, the Newton corrections with
// Newton's method, the subintervals when there are several. The Command file gives no
// count below 0 (no step count or subinterval count below 1).
std::vector<count_statement> count_statements(const pass_counts& p, bool usenwt, bool parity) {
  std::vector<count_statement> s;
  const int64_t m = static_cast<int64_t>(p.steps.size());
  if (m == 1) {
    s.push_back({"steps =", "E-Too many steps", p.steps[0], 1, [](pass_counts& q, int64_t v) { q.steps[0] = v; }});
  } else {
    int64_t sum = 0;
    for (const int64_t n : p.steps) sum += n;
    s.push_back({"steps =", "E-Too many steps", sum, parity ? m * m : m * (m + 1) / 2,
                 [parity](pass_counts& q, int64_t v) { spread(q.steps, v, parity); }, true});
  }
  if (usenwt) {
    s.push_back({"newton steps-per-euler =", "E-Too many Newton steps-per-euler", p.c, 0,
                 [](pass_counts& q, int64_t v) { q.c = v; }});
    s.push_back({"newton extra-steps-at-end =", "E-Too many Newton extra-steps-at-end", p.ext, 0,
                 [](pass_counts& q, int64_t v) { q.ext = v; }});
  }
  if (p.nsint > 1)
    s.push_back(
        {"subintervals =", "E-Too many subintervals", p.nsint, 1, [](pass_counts& q, int64_t v) { q.nsint = v; }});
  return s;
}

// The limits of this run: the pass counter, and the room of the LOG file's disk.
pass_limits limits_of_run() {
  pass_limits lim;
  char logch = 'n';
  int32_t logun = 0;
  std::string e(70, ' ');
  qdlog(logch, logun, e);
  if (logch == 'n' || logun <= 0) return lim;
  std::error_code ec;
  const std::filesystem::path log(unit_io::name_of(logun));
  const std::filesystem::space_info room = std::filesystem::space(log.parent_path().empty() ? "." : log.parent_path(), ec);
  if (ec) return lim;
  lim.log_name = log.string();
  lim.log_free = room.available;
  lim.log_passes = std::floor((static_cast<double>(room.available) - log_bytes_besides) / log_bytes_a_pass);
  return lim;
}

// A simulation whose passes break a limit is refused before it starts: naming the statement
// that, lowered alone, makes them keep every limit, with the largest value it can take
// (of those that can, the one of the largest value); where no one statement can, the
// statements that together are too large; where not even the least counts fit the LOG
// file's disk, the disk.
void passes_fit(std::string_view method, bool usenwt, std::string& errmes) {
  pass_counts p;
  for (const int32_t n : std::span<const int32_t>(counts().data(), static_cast<size_t>(kvinc5.nmstsl)))
    p.steps.push_back(n);
  if (usenwt) {
    p.c = newti.nwtcad;
    p.ext = newti.nwtext;
  }
  p.gragg = method == "gragg" ? 1 : 0;
  p.nsint = std::max<int32_t>(mzrun1.nsint, 1);
  const pass_limits lim = limits_of_run();
  if (lim.fit(p)) return;
  const bool parity = p.steps.size() > 1 && (method == "gragg" || method == "midpt");

  std::vector<count_statement> statements = count_statements(p, usenwt, parity);
  // The least passes of this method: its least steps (the first statement), one
  // subinterval, no Newton corrections.
  pass_counts least = p;
  least.c = least.ext = 0;
  least.nsint = 1;
  statements.front().set(least, statements.front().least);
  if (!lim.fit(least)) {
    // The limits of the LOG file's disk, broken with every count at its least: the disk is
    // too small for any simulation of this method.
    out("\\\\n %% The disk of the LOG file \"" + lim.log_name + "\" has too little room for this simulation: " +
        std::to_string(lim.log_free) + " bytes free on it.");
    out("  The run writes about " + std::to_string(static_cast<int64_t>(log_bytes_besides)) +
        " bytes there besides its passes, and about " + std::to_string(static_cast<int64_t>(log_bytes_a_pass)) +
        " bytes a pass.");
    stops::stop_as_given(rname, errmes, "E-Too little room on the disk of the LOG file",
                         termination::error_class::user);
  }

  std::stable_sort(statements.begin(), statements.end(),
                   [](const count_statement& a, const count_statement& b) { return a.value > b.value; });
  for (const count_statement& s : statements) {
    std::optional<int64_t> largest = largest_that_fits(s, p, lim);
    if (largest && s.several) {
      const int64_t m = static_cast<int64_t>(p.steps.size());
      while (*largest >= s.least && !sum_of_counts(m, *largest, parity)) --*largest;
      if (*largest < s.least) largest.reset();
    }
    if (!largest) continue;
    if (s.several)
      out("\\\\n %% The counts " + counts_text(p.steps) + " of the Command-file statement " + quoted(s.statement) +
          " are too large together:");
    else
      out("\\\\n %% The value " + std::to_string(s.value) + " of the Command-file statement " + quoted(s.statement) +
          " is too large:");
    say_limits_broken(p, lim);
    out(s.several ? "  The largest sum of its counts this run can take there is " + std::to_string(*largest) + "."
                  : "  The largest value this run can take there is " + std::to_string(*largest) + ".");
    stops::stop_as_given(rname, errmes, s.stop_text, termination::error_class::user);
  }

  // No one statement lowered alone makes the passes fit: all of those that add to them.
  std::string names;
  for (const count_statement& s : statements) {
    if (s.value <= s.least) continue;
    names += (names.empty() ? "" : ", ") + quoted(s.statement);
  }
  if (names.empty()) names = quoted("steps =");
  out("\\\\n %% The Command-file statements " + names + " together ask for too many passes:");
  say_limits_broken(p, lim);
  out("  No one of them lowered alone makes the passes fit: lower them together.");
  stops::stop_as_given(rname, errmes, "E-Too many passes", termination::error_class::user);
}

// The checks made of every simulation but Johansen's: a bad count is bad input, asked
// again in recovery mode.
void final_checks(bool extrap, std::string_view method, std::string& errmes) {
  if (!extrap) return;
  const std::span<const int32_t> c(counts().data(), static_cast<size_t>(kvinc5.nmstsl));
  const auto refuse = [&](std::string_view message) {
    out(std::string(message));
    bool recovery = false;
    std::string e(70, ' ');
    qdrec(recovery, e);
    if (recovery)
      out("  Please enter the information again.");
    else
      stops::stop_as_given(rname, errmes, fixed_field::trim(message), termination::error_class::input);
  };
  bool positive = true;
  for (int32_t n : c) positive = positive && n >= 1;
  if (!positive) refuse(" Each answer must be at least one.");
  if ((method == "gragg" || method == "midpt") && !same_parity(c))
    refuse(" For this method, all must be even or all must be odd.");
  if (!increasing(c)) refuse("\\\\n Numbers of steps must be in increasing order.");
}

}  // namespace

void set_defaults() {
  kvinc5.nmstsl = 1;
  kvinc5.mstsl.assign(dmstsl, 0);
  kvinc1.method = "      ";
}

void read_solution_method(const command_line& cl, bool iscmdf, bool autacc, outcome& res, std::string& errmes) {
  auto& mstsl = counts();
  mstsl.resize(dmstsl, 0);
  const char letter = method_letter_of(cl, iscmdf, errmes);
  std::string method(method_of(letter));
  if (letter == 'n') {
    newtl.nwmeth = true;
    newtl.nwtask = false;
  }
  if (!is_method(method)) {
    // Johansen's method: one 1-step Euler calculation; no Newton, steps or subinterval
    // statement is read.
    kvinc5.nmstsl = 1;
    mstsl[0] = 1;
    method = "euler";
    kvinc1.method = fixed_field::fit(method, 6);
    if (iscmdf) {
      out("\\\\n (Using Johansen's method.)");
      johansen_ignores(errmes);
    }
    if (autacc) {
      out(" %% Automatic accuracy cannot be used with Johansen's method");
      stops::stop_as_given(rname, errmes, "E-Johansen and auto accuracy inconsistent", termination::error_class::user);
    }
    check_and_echo(statement_at{}, method, false, res.extrap, errmes);
    settled(res);
    return;
  }
  kvinc1.method = fixed_field::fit(method, 6);
  statement_at steps_at;
  if (method == "path") {
    kvinc5.nmstsl = 1;
    mstsl[0] = 1;
  } else if (iscmdf) {
    newton_statements(errmes);
    steps_at = steps_statement(autacc, errmes);
  }
  command_line_steps(cl, steps_at, errmes);
  if (method != "path") {
    if (autacc && kvinc5.nmstsl != 3) {
      steps_at.report(errmes);
      out(" %% Three different step numbers are required if \\\\n  you specify step numbers and automatic accuracy.");
      stops::stop_as_given(rname, errmes, "E-Unexpected number of steps specified", termination::error_class::user);
    }
    int32_t second = 0;
    if (iscmdf) cmgnck("steps =", second, errmes);
    if (second != 0) {
      out("\\\\n %% Only one \"steps = ... ;\" statement is allowed in a Command file.");
      stops::stop_as_given(rname, errmes, "E-Two 'STEPS =' statements", termination::error_class::user);
    }
  }
  res.usenwt = res.usenwt || newtl.nwmeth;
  check_and_echo(steps_at, method, res.usenwt, res.extrap, errmes);
  subintervals(cl, iscmdf, autacc, method, errmes);
  final_checks(res.extrap, method, errmes);
  passes_fit(method, res.usenwt, errmes);
  settled(res);
}

void mzcaa(bool usenwt, bool lowmem, bool scshm, bool ndewk, bool ucshm, bool doud, char sup, char ssl,
           std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZCAA");
  const struct {
    bool refused;
    std::string_view said, text;
  } checks[] = {
      {usenwt, "\\\\n %% Automatic accuracy cannot be used with Newton's method.", "E-Aut acc and Newton incompatible"},
      {lowmem || ndewk || scshm || ucshm,
       "\\\\n %% Automatic accuracy cannot be used with \\\\n low memory options LMC,ECS,SCS,UCS.",
       "E-Aut acc and low memory options incompatible"},
      {!doud, "\\\\n %% Automatic accuracy cannot be used when not doing final updates.",
       "E-Aut acc and NUD incompatible"},
      {sup != 'n' || ssl != 'n', "\\\\n %% Automatic accuracy cannot be used when SUP or SSL are selected.",
       "E-Aut acc and SUP,SSL incompatible"},
  };
  for (const auto& c : checks) {
    if (!c.refused) continue;
    out(std::string(c.said));
    stops::stop_as_given(stops::routine{"MZCAA"}, errmes, c.text, termination::error_class::user);
  }
}

}  // namespace solution_method

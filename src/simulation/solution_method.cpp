// The solution method, steps and subintervals of a simulation: read, checked and echoed in
// the order the run file set needs them.
#include "simulation/solution_method.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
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
    const int64_t items = qdpli_bounded(text, dmstsl, 40, num, values, ok, e);
    if (!ok || num > dmstsl) {
      steps_at.report(errmes);
      out(items > dmstsl ? " %% At most " + std::to_string(dmstsl) + " separate solutions are allowed."
                         : std::string(" %% Number of steps must be integer and at least 1."));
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

// Says that a count asks for more work than the run can hold: the statement named, the
// reason, and the largest value the run can take; the caller stops.
void say_too_large(std::string_view statement, int64_t value, std::string_view why, int64_t largest) {
  out("\\\\n %% The value " + std::to_string(value) + " of the Command-file statement \"" + std::string(statement) +
      " ... ;\" is too large:");
  out("  " + std::string(why));
  out("  The largest value this run can take there is " + std::to_string(std::max<int64_t>(largest, 0)) + ".");
}

// The pass counters of the run loops are 32-bit: every pass of a calculation (its steps,
// the extra pass of Gragg's method, the Newton corrections after each step and after the
// last one) must be counted in one.
constexpr int64_t most_passes = std::numeric_limits<int32_t>::max();

// The passes of a calculation of n steps: n (1 + c) + e, with c the Newton corrections after
// each step and e the extra pass of Gragg's method and the corrections after the last step.
struct pass_terms {
  int64_t n, c, e;
  bool usenwt;
  bool gragg;
  int64_t passes() const { return n * (1 + c) + e; }
};

pass_terms terms_of(int32_t n, bool gragg, bool usenwt) {
  return {n, usenwt ? newti.nwtcad : 0, (gragg ? 1 : 0) + (usenwt ? newti.nwtext : 0), usenwt, gragg};
}

// A statement whose value makes a calculation's passes too many, its value, and the
// largest value at which they number at most `budget`, the other statements as given.
struct culprit {
  std::string_view statement;
  std::string_view stop_text;
  int64_t value, largest;
};

// Of the statements that make up the passes, the one of the largest value whose own
// largest value is one the statement accepts (at least one step, corrections that do not
// add up to fewer than none): lowering it to that value makes the passes fit.
std::optional<culprit> culprit_of(const pass_terms& t, int64_t budget) {
  const int64_t ext = t.usenwt ? newti.nwtext : 0, gragg = t.gragg ? 1 : 0;
  const auto floor_div = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  struct candidate {
    culprit c;
    int64_t least;
  };
  std::vector<candidate> cands{{{"steps =", "E-Too many steps", t.n, floor_div(budget - t.e, 1 + t.c)}, 1}};
  if (t.usenwt) {
    cands.push_back({{"newton steps-per-euler =", "E-Too many Newton steps-per-euler", t.c,
                      floor_div(budget - t.e - t.n, t.n)},
                     std::max<int64_t>(0, -ext)});
    cands.push_back({{"newton extra-steps-at-end =", "E-Too many Newton extra-steps-at-end", ext,
                      budget - t.n * (1 + t.c) - gragg},
                     -t.c});
  }
  std::stable_sort(cands.begin(), cands.end(),
                   [](const candidate& a, const candidate& b) { return a.c.value > b.c.value; });
  for (const candidate& k : cands)
    if (k.c.largest >= k.least) return k.c;
  return std::nullopt;
}

void pass_counts_fit(std::string_view method, bool usenwt, std::string& errmes) {
  const std::span<const int32_t> c(counts().data(), static_cast<size_t>(kvinc5.nmstsl));
  for (const int32_t n : c) {
    const pass_terms t = terms_of(n, method == "gragg", usenwt);
    if (t.passes() <= most_passes) continue;
    // One step of a calculation is always counted: some statement is named.
    const culprit k = *culprit_of(t, most_passes);
    say_too_large(k.statement, k.value, "a calculation would have more passes than the run can count (2147483647).",
                  k.largest);
    stops::stop_as_given(rname, errmes, k.stop_text, termination::error_class::user);
  }
}

// What the passes write to the LOG file: a simulation whose passes cannot all be written
// there (over every calculation and subinterval) cannot end, and is refused before it
// starts, with the number of subintervals, steps or corrections that would fit.
// A pass writes its heading and the report of its formulas, LU decomposition and solution
// (1.3 to 1.6 KB in the examples; the first pass of a later calculation its heading
// alone); each is counted at the most.
constexpr double log_bytes_a_pass = 1600;
// What the run writes there besides its passes once the statements are read: the rest of
// its set-up and its end (about 14 KB in the examples).
constexpr double log_bytes_besides = 16384;

void log_room_fits(std::string_view method, bool usenwt, std::string& errmes) {
  char logch = 'n';
  int32_t logun = 0;
  std::string e(70, ' ');
  qdlog(logch, logun, e);
  if (logch == 'n' || logun <= 0) return;
  std::error_code ec;
  const std::filesystem::path log(unit_io::name_of(logun));
  const std::filesystem::space_info room = std::filesystem::space(log.parent_path().empty() ? "." : log.parent_path(), ec);
  if (ec) return;
  const bool gragg = method == "gragg";
  const auto bytes = [&](int32_t n) {
    return static_cast<double>(terms_of(n, gragg, usenwt).passes()) * log_bytes_a_pass;
  };
  const std::span<const int32_t> c(counts().data(), static_cast<size_t>(kvinc5.nmstsl));
  double per_subinterval = 0;
  for (const int32_t n : c) per_subinterval += bytes(n);
  const double available = static_cast<double>(room.available) - log_bytes_besides;
  const int32_t nsint = mzrun1.nsint;
  if (per_subinterval * nsint <= available) return;
  constexpr std::string_view why = "what its passes write to the LOG file would not fit on the disk of the LOG file.";
  if (per_subinterval <= available) {
    say_too_large("subintervals =", nsint, why, static_cast<int64_t>(available / per_subinterval));
    stops::stop_as_given(rname, errmes, "E-Too many subintervals", termination::error_class::user);
  }
  // Not even one subinterval fits: the passes the last calculation may have beside those
  // of the others, and the statement that brings it to them.
  const int32_t last = c.back();
  const double room_for_last = available - (per_subinterval - bytes(last));
  const int64_t budget = room_for_last <= 0 ? 0 : static_cast<int64_t>(room_for_last / log_bytes_a_pass);
  const std::optional<culprit> k = culprit_of(terms_of(last, gragg, usenwt), budget);
  if (!k) {
    out("\\\\n %% The disk of the LOG file has too little room for this simulation:");
    out("  what one step writes there would not fit in the " + std::to_string(room.available) +
        " bytes free on it.");
    stops::stop_as_given(rname, errmes, "E-Too little room on the disk of the LOG file",
                         termination::error_class::user);
  }
  say_too_large(k->statement, k->value, why, k->largest);
  stops::stop_as_given(rname, errmes, k->stop_text, termination::error_class::user);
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
  pass_counts_fit(method, res.usenwt, errmes);
  subintervals(cl, iscmdf, autacc, method, errmes);
  final_checks(res.extrap, method, errmes);
  log_room_fits(method, res.usenwt, errmes);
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

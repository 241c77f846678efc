// The parser of an argument list written in input, a state machine kept between calls
// (one line may continue the next), and the marker line under an offending word.
#include "coefficients/argument_lists.h"

#include <algorithm>

#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"

namespace argument_lists {

namespace {

// Parses a bracketed argument list word by word into set positions and quoted element names. clas
// takes one word at a time and moves clas_state through its states, writing each accepted argument
// into the caller's arrays. That state outlives the call, so after an 's' call the following 'c'
// calls must bring back the same narg, arg and arge. A syntax problem ends the call at once, while
// a refused argument only clears argok; both are displayed through show.
constexpr std::string_view rname = "CLAS";
constexpr char ht = '\t';

// The parse state between calls: 1 before "(", 2 before an argument, 3 after one, 4 after
// an element that ":" and its set must follow; qualify: the next set name follows ":".
struct clas_state_t {
  int32_t state = 1;
  bool qualify = false;
  void reset() { *this = clas_state_t{}; }
};
clas_state_t clas_state;
// Registered so that a registry reset returns a half-read list to state 1, and a new run does not
// start inside an old one.
const state_registry::registrar reg{state_registry::rank::coefficients, "clas_state", [] { clas_state.reset(); }};

// The line, a marker line with "?" under position tstart (HT kept where the line has
// one), and the problem.
void show(std::string_view line, int32_t tstart, std::string_view problem, std::string& errmes) {
  tstlei(tstart, 512, "E 1 410", errmes);
  std::string marker;
  // Tabs are copied so that the "?" lines up under the word however wide a tab is shown. With
  // tstart 5, four characters precede the "?".
  for (int32_t k = 1; k < tstart; ++k)
    marker += k <= static_cast<int32_t>(line.size()) && line[static_cast<size_t>(k - 1)] == ht ? ht : ' ';
  marker += '?';
  qd_output::qd_to_out('t', 0, fixed_field::rtrim(line));
  qd_output::qd_to_out('t', 0, marker);
  qd_output::qd_to_out('t', 0, problem);
}

}  // namespace

void clas(char action, std::string_view line, int32_t numst, std::span<const std::string> stnam, bool argeok,
          int32_t mmarg, int32_t& narg, std::span<int32_t> arg, std::span<std::string> arge, bool& syntok,
          bool& argok, bool& fndend, int32_t& endpos, bool cfchk, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  if (action == 's' || action == 'w') {
    // A 'c' call skips this block, so the parse state, the count and the flags go on from the
    // previous line.
    clas_state = clas_state_t{};
    narg = 0;
    syntok = argok = true;
    fndend = false;
    for (auto& e : arge) fixed_field::assign(e, "");
  } else if (action != 'c') {
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected ACTION", termination::error_class::program);
  }
  // The tightest of the three limits, so that an index of narg - 1 fits both arrays even if one is
  // shorter than mmarg.
  const auto room = std::min<int64_t>({mmarg, static_cast<int64_t>(arg.size()), static_cast<int64_t>(arge.size())});
  std::string most(2, ' ');
  int32_t most_len = 0;
  qdpitc(std::max(mmarg, 0), most, most_len, errmes);
  const auto syntax = [&](int32_t at, std::string_view problem) {
    show(line, at, problem, errmes);
    syntok = false;
  };
  const auto argument = [&](int32_t at, std::string_view problem) {
    show(line, at, problem, errmes);
    argok = false;
  };
  const std::string_view words = cfchk ? "(),:" : "(),";
  int32_t pos = 1, last = 1;
  for (;;) {
    bool found = false;
    int32_t ts = 0, te = 0;
    qdgnw2(line, pos, true, words, found, ts, te, errmes);
    if (!found) {
      // Running out of words is normal for 's' and 'c', since the next line may go on from the
      // kept state. For 'w' it is a syntax error, marked under the last word read.
      if (action != 'w') return;
      std::string_view problem = "Expecting ')' to end arguments";
      if (clas_state.state == 1)
        problem = "Expecting '(' to begin arguments";
      else if (clas_state.state == 2)
        problem = argeok ? "Expecting set/element followed by ')' to end arguments"
                         : "Expecting set followed by ')' to end arguments";
      else if (clas_state.state == 4)
        problem = "Expected ':' and setname.";
      syntax(last, problem);
      return;
    }
    last = ts;
    pos = te + 1;
    const std::string_view word = line.substr(static_cast<size_t>(ts - 1), static_cast<size_t>(te - ts + 1));
    switch (clas_state.state) {
      case 1:
        if (word != "(") return syntax(ts, "Expecting '('.");
        clas_state.state = 2;
        break;
      case 2:
        if (word.front() == '"') {
          // The minimum of 3 refuses a lone quote and an empty name.
          if (word.size() < 3 || word.back() != '"') {
            argok = false;
            return syntax(ts, "Element name must begin and end with \" and contain no spaces.");
          }
          const std::string_view name = word.substr(1, word.size() - 2);
          // narg also counts arguments that are refused below, so it can pass room and must not be
          // used as an index before that test.
          if (!clas_state.qualify) ++narg;
          if (!argeok) {
            argument(ts, "Element names not allowed here");
          } else if (name.size() > 12) {
            argument(ts, "Element names are restricted to 12 characters.");
          } else if (narg > room) {
            argument(ts, "Too many arguments. At most " + most + " are allowed.");
          } else {
            arg[static_cast<size_t>(narg - 1)] = 0;
            std::string& e = arge[static_cast<size_t>(narg - 1)];
            e = fixed_field::fit(name, e.empty() ? 12 : e.size());
            clas_state.state = cfchk ? 4 : 3;
          }
        } else if (fixed_field::ascii_lower(word.front()) >= 'a' && fixed_field::ascii_lower(word.front()) <= 'z') {
          // The state moves on before the look-up, so an unknown set is reported and the parse
          // still expects "," or ")" next.
          clas_state.state = 3;
          const bool qualified = clas_state.qualify;
          clas_state.qualify = false;
          if (!qualified) ++narg;
          bool known = false;
          int32_t s = 0;
          const int32_t n = std::clamp<int32_t>(numst, 0, static_cast<int32_t>(stnam.size()));
          if (n > 0) gicfd(word, n, stnam, 1, n, known, s, errmes);
          if (!known) {
            argument(ts, "Unknown set name '" + std::string(word) + "'.");
          } else if (narg > room) {
            argument(ts, "Too many arguments. At most " + most + " are allowed.");
          } else {
            // A qualifying set belongs to the argument already counted. For (REG,"food":COM) with
            // REG third and COM fifth in stnam, arg becomes 3, -5, and "food" stays in arge.
            arg[static_cast<size_t>(narg - 1)] = qualified ? -s : s;
            if (!qualified) fixed_field::assign(arge[static_cast<size_t>(narg - 1)], "");
          }
        } else {
          return syntax(ts, "Expecting a set name");
        }
        break;
      case 3:
        if (word == ",") {
          clas_state.state = 2;
        } else if (word == ")") {
          fndend = true;
          endpos = te;
          return;
        } else {
          return syntax(ts, "Expected ',' or ')'.");
        }
        break;
      case 4:
        if (word != ":") return syntax(ts, "Expected ':' and setname.");
        // Kept between calls, so the set name may stand on the line after the ":".
        clas_state.qualify = true;
        clas_state.state = 2;
        break;
      default:
        stops::stop(stops::routine{rname}, errmes, "E-Unexpected state", termination::error_class::program);
    }
  }
}

}  // namespace argument_lists

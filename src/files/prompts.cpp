// Prompted answers checked after reading: one integer, an integer in a range or above a minimum,
// one character from a list; refused answers asked again in recovery mode.
#include "files/prompts.h"

#include <array>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "files/free_format.h"
#include "files/terminal_input.h"

namespace {

// Reads an answer through the free-format or character reader, then tests it in a loop that ends
// when the answer is accepted or the run is stopped. Each refusal prints its reason and asks
// recovery_mode, which gets the current setting from qdrec every time. In recovery mode the loop
// reads again; otherwise the routine stops with an error.
bool recovery_mode(std::string& errmes) {
  bool isrec = false;
  qdrec(isrec, errmes);
  return isrec;
}

}  // namespace

// Goes through a one-element array because the list reader fills spans. Exactly one value must
// come: "2*5" counts as two and is refused by the reader, not here.
void qdinnt(int32_t& int_, std::string& errmes) {
  std::array<int32_t, 1> one{int_};
  qdinia(1, one, 1, 1, 1, errmes);
  int_ = one[0];
}

void qdbet(int32_t low, int32_t high, int32_t& value, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDBET");
  // The bounds are tested before anything is read: with low 5 and high 3 every integer would fail
  // one of the two tests below, and no answer could end the loop.
  tstlei(low, high, "E 1 110", errmes);
  if (fixed_field::starts_with_e(errmes)) {
    termination::stop(termination::routine{"QDBET"}, errmes, termination::error_class::user);
  }
  for (;;) {
    qdinnt(value, errmes);
    // Both bounds are themselves accepted: for 1 to 10, 0 and 11 are refused, while 1 and 10
    // return.
    if (value < low) {
      qd_output::qd_to_out('t', 0, "\\\\n Your input ", std::to_string(value),
                           " is lower than expected.\\\\n  It must be at least ", std::to_string(low), ".");
    } else if (value > high) {
      qd_output::qd_to_out('t', 0, "\\\\n Your input ", std::to_string(value),
                           " is larger than expected.\\\\n  It must not be more than ", std::to_string(high), ".");
    } else {
      return;
    }
    if (!recovery_mode(errmes)) {
      errmes = "E-INVALID INPUT IN NON-RECOVERY MODE";
      termination::stop(termination::routine{"QDBET"}, errmes, termination::error_class::user);
    }
    qd_output::qd_to_out('t', 0, "\\\\n Please input the integer again.\\\\n  (It must be between ", std::to_string(low),
                         " and ", std::to_string(high), ".)");
  }
}

void qdinim(int32_t& int_, int32_t minval, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDINIM");
  for (;;) {
    qdinnt(int_, errmes);
    // Only a lower limit applies, and minval itself passes.
    if (int_ >= minval) return;
    qd_output::qd_to_out('t', 0, "\\\\n Your response must be greater than or equal to ", std::to_string(minval), ".");
    if (!recovery_mode(errmes)) {
      termination::error_stop("QDINIM", errmes, termination::error_class::input);
      return;
    }
    qd_output::qd_to_out('t', 0, " Please enter your response again.");
  }
}

void ansck(std::string& choice, std::string_view chlist, std::string& errmes) {
  // The caller must pass choice with length 1; for any other length the mismatch goes to tsteqi
  // and nothing is read.
  if (choice.size() != 1) {
    tsteqi(static_cast<int32_t>(choice.size()), 1, "E 1 130", errmes);
    return;
  }
  for (;;) {
    std::string answer(1, ' ');
    qdincs(answer, errmes);
    choice = answer;
    if (chlist.find(choice[0]) != std::string_view::npos) return;
    char swapped = ' ';
    chcs1(choice[0], swapped, errmes);
    // The answer as typed is tried first, so a list holding both forms keeps them distinct. When
    // only the form from chcs1 matches, choice takes that form, so the caller always gets a
    // character that stands in chlist.
    if (chlist.find(swapped) != std::string_view::npos) {
      choice.assign(1, swapped);
      return;
    }
    // The refusal shows the answer as typed: user text, so no layout markers apply.
    terminal_input::write_raw(" Your choice '" + std::string(fixed_field::rtrim(choice)) +
                                  "' is not one of those expected.",
                              errmes);
    // A list of more than 20 characters is not displayed; the refusal line alone appears.
    if (chlist.size() <= 20) {
      qd_output::qd_to_out('t', 0, " Your choice must be one of the following:");
      std::string allowed;
      for (char c : chlist) allowed += std::string("  ") + c;
      terminal_input::write_raw(fixed_field::rtrim(allowed), errmes);
    }
    if (!recovery_mode(errmes)) {
      errmes = "E-Unexpected choice in batch";
      termination::stop(termination::routine{"ANSCK"}, errmes, termination::error_class::user);
    }
    qd_output::qd_to_out('t', 0, "Please enter your choice again.");
  }
}

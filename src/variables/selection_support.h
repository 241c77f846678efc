// Small helpers shared by the selection routines: entry k of a 1-based vector held at
// index k - 1, names for messages, the recovery-mode question and one terminal message.
// Every routine here stops on failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"

namespace selection_support {

// A name or description as messages show it: trailing blanks removed, at least one
// character.
inline std::string message_name(std::string_view s) {
  const std::string_view t = fixed_field::rtrim(s);
  return t.empty() ? std::string(" ") : std::string(t);
}

// Whether the run is in recovery mode (a bad answer is asked again).
inline bool recovery_mode(std::string& errmes) {
  bool isrec = false;
  qdrec(isrec, errmes);
  return isrec;
}

// One message to the terminal and LOG file.
inline void say(std::string_view text) { qd_output::qd_to_out('t', 0, text); }

}  // namespace selection_support

// The processor's IEEE 754 exception flags for overflow, division by zero and invalid
// operation (module m_ieee), and qdaprb, which turns them into a yes-or-no answer and a
// short description. Arithmetic never traps: a problem only raises a flag, and the
// checks around generated formulas and the normal stop ask qdaprb what was raised.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <string>

namespace m_ieee {

// Result of the last testflag: [0] overflow, [1] division by zero, [2] invalid operation.
extern std::array<bool, 3> flags;

// Copies the processor's overflow, division-by-zero and invalid-operation flags into
// `flags`. Underflow and inexact are not read.
void testflag();
// Clears those three processor flags; `flags` keeps its values.
void reset_ieee();
// Clears `flags` (for tests).
void reset_for_tests();

}  // namespace m_ieee

// Tests the three flags. isprob tells whether any is set. When none is, prbdsc and the
// processor flags are left alone. Otherwise prbdsc receives the names of the flags set
// ("arithmetic overflow", "division by zero", "invalid operation", joined by ", "),
// blank-padded and cut to the length prbdsc has on entry (an empty prbdsc receives the
// whole text), and the flags are cleared when `reset` is true. errmes is not used.
void qdaprb(bool reset, bool& isprob, std::string& prbdsc, std::string& errmes);

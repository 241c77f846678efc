// The argument list of an array written in a line of input, such as (REG,"food":COM):
// set names (looked up case-blind among the caller's set names) and element names in
// double quotes, checked word by word; each problem is shown under the offending word.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace argument_lists {

// action 's' starts a list that may continue on later lines, 'c' continues it, 'w' is a
// whole list that must end on this line. Words: blanks and HT separate them; "(", ")"
// and "," are words by themselves, and ":" too with cfchk (then an element may be
// followed by ":" and the name of its set).
// Out (kept by the caller between 's' and 'c' calls): narg arguments; arg[k-1] the
// position of argument k's set in stnam (1-based), 0 for an element name, minus the
// position for an element qualified by ":" and its set; arge[k-1] the element name
// (blank for a set); syntok false after a syntax error (which ends the parse); argok
// false after an unknown set, a refused or too long element name or more than mmarg
// arguments (the parse goes on); fndend and endpos: the closing ")" and its position.
// Each problem prints the line, a marker line with "?" under the word, and the text.
void clas(char action, std::string_view line, int32_t numst, std::span<const std::string> stnam, bool argeok,
          int32_t mmarg, int32_t& narg, std::span<int32_t> arg, std::span<std::string> arge, bool& syntok,
          bool& argok, bool& fndend, int32_t& endpos, bool cfchk, std::string& errmes);

}  // namespace argument_lists

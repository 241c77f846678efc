// The one road by which text reaches the terminal, the LOG file or a file unit
// (module qd_output). Layout markers are two backslashes and a letter: n line break,
// b soft break, t tab, f form feed, % percent; three backslashes give one backslash.
#pragma once
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "core/m_str.h"

namespace qd_output {

// mode: 't' terminal/LOG as the LOG mode says, 'f' unit only, 'b' both, 'u' unit when
// unit_nr != 0 else terminal.
void qd_to_out_1(char mode, int32_t unit_nr, const m_str::str& s1);

namespace detail {
inline void append_piece(m_str::str& acc, const m_str::str& s) { acc = m_str::concat_str_str(acc, s); }
inline void append_piece(m_str::str& acc, std::string_view s) { acc = m_str::concat_str_char(acc, s); }
inline void append_piece(m_str::str& acc, const char* s) { acc = m_str::concat_str_char(acc, s); }
}  // namespace detail

// The joining forms qd_to_out_2 .. qd_to_out_15: the pieces joined left to right.
template <typename... Pieces>
void qd_to_out(char mode, int32_t unit_nr, const Pieces&... pieces) {
  m_str::str acc("");
  (detail::append_piece(acc, pieces), ...);
  qd_to_out_1(mode, unit_nr, acc);
}

// ">>>DEBUG: " followed by the pieces, mode t.
template <typename... Pieces>
void qd_to_debug(const Pieces&... pieces) {
  qd_to_out('t', 0, ">>>DEBUG: ", pieces...);
}

}  // namespace qd_output

// The one road by which text reaches the terminal, the LOG file or a file unit
// (module qd_output). Layout markers are two backslashes and a letter: n line break,
// b soft break, t tab, f form feed, % percent; three backslashes give one backslash.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/m_str.h"

namespace qd_output {

// mode: 't' terminal/LOG as the LOG mode says, 'f' unit only, 'b' both, 'u' unit when
// unit_nr != 0 else terminal.
void qd_to_out_1(char mode, int32_t unit_nr, const m_str::str& s1);
// The same for plain text (a str from a std::string takes two conversions otherwise).
inline void qd_to_out_1(char mode, int32_t unit_nr, const std::string& s1) {
  qd_to_out_1(mode, unit_nr, m_str::str(s1));
}
inline void qd_to_out_1(char mode, int32_t unit_nr, const char* s1) {
  qd_to_out_1(mode, unit_nr, m_str::str(s1));
}

// Ready lines for the file unit unit_nr (not 0), joined by newlines without the last one:
// written at once, as qd_to_out_1 in mode 'f' writes lines that hold no layout marker,
// no NUL and no trailing blank. A failed write stops the run as a failed write.
void write_file_lines(int32_t unit_nr, std::string_view lines);
// What the run has said so far reaches the terminal and the LOG file now, before a long
// computation, for one who watches the run; a LOG file that cannot take it ends the run
// as a failed write.
void show_so_far();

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

// The named joining forms: qd_to_out_2 .. qd_to_out_15 take that many pieces.
template <typename... P> requires(sizeof...(P) == 2)
void qd_to_out_2(char mode, int32_t unit_nr, const P&... p) { qd_to_out(mode, unit_nr, p...); }
template <typename... P> requires(sizeof...(P) == 3)
void qd_to_out_3(char mode, int32_t unit_nr, const P&... p) { qd_to_out(mode, unit_nr, p...); }
template <typename... P> requires(sizeof...(P) == 4)
void qd_to_out_4(char mode, int32_t unit_nr, const P&... p) { qd_to_out(mode, unit_nr, p...); }
template <typename... P> requires(sizeof...(P) == 5)
void qd_to_out_5(char mode, int32_t unit_nr, const P&... p) { qd_to_out(mode, unit_nr, p...); }
template <typename... P> requires(sizeof...(P) == 6)
void qd_to_out_6(char mode, int32_t unit_nr, const P&... p) { qd_to_out(mode, unit_nr, p...); }
template <typename... P> requires(sizeof...(P) == 7)
void qd_to_out_7(char mode, int32_t unit_nr, const P&... p) { qd_to_out(mode, unit_nr, p...); }
template <typename... P> requires(sizeof...(P) == 8)
void qd_to_out_8(char mode, int32_t unit_nr, const P&... p) { qd_to_out(mode, unit_nr, p...); }
template <typename... P> requires(sizeof...(P) == 9)
void qd_to_out_9(char mode, int32_t unit_nr, const P&... p) { qd_to_out(mode, unit_nr, p...); }
template <typename... P> requires(sizeof...(P) == 10)
void qd_to_out_10(char mode, int32_t unit_nr, const P&... p) { qd_to_out(mode, unit_nr, p...); }
template <typename... P> requires(sizeof...(P) == 11)
void qd_to_out_11(char mode, int32_t unit_nr, const P&... p) { qd_to_out(mode, unit_nr, p...); }
template <typename... P> requires(sizeof...(P) == 12)
void qd_to_out_12(char mode, int32_t unit_nr, const P&... p) { qd_to_out(mode, unit_nr, p...); }
template <typename... P> requires(sizeof...(P) == 13)
void qd_to_out_13(char mode, int32_t unit_nr, const P&... p) { qd_to_out(mode, unit_nr, p...); }
template <typename... P> requires(sizeof...(P) == 14)
void qd_to_out_14(char mode, int32_t unit_nr, const P&... p) { qd_to_out(mode, unit_nr, p...); }
template <typename... P> requires(sizeof...(P) == 15)
void qd_to_out_15(char mode, int32_t unit_nr, const P&... p) { qd_to_out(mode, unit_nr, p...); }

// The named debug forms: qd_to_debug1 .. qd_to_debug15.
template <typename... P> requires(sizeof...(P) == 1)
void qd_to_debug1(const P&... p) { qd_to_debug(p...); }
template <typename... P> requires(sizeof...(P) == 2)
void qd_to_debug2(const P&... p) { qd_to_debug(p...); }
template <typename... P> requires(sizeof...(P) == 3)
void qd_to_debug3(const P&... p) { qd_to_debug(p...); }
template <typename... P> requires(sizeof...(P) == 4)
void qd_to_debug4(const P&... p) { qd_to_debug(p...); }
template <typename... P> requires(sizeof...(P) == 5)
void qd_to_debug5(const P&... p) { qd_to_debug(p...); }
template <typename... P> requires(sizeof...(P) == 6)
void qd_to_debug6(const P&... p) { qd_to_debug(p...); }
template <typename... P> requires(sizeof...(P) == 7)
void qd_to_debug7(const P&... p) { qd_to_debug(p...); }
template <typename... P> requires(sizeof...(P) == 8)
void qd_to_debug8(const P&... p) { qd_to_debug(p...); }
template <typename... P> requires(sizeof...(P) == 9)
void qd_to_debug9(const P&... p) { qd_to_debug(p...); }
template <typename... P> requires(sizeof...(P) == 10)
void qd_to_debug10(const P&... p) { qd_to_debug(p...); }
template <typename... P> requires(sizeof...(P) == 11)
void qd_to_debug11(const P&... p) { qd_to_debug(p...); }
template <typename... P> requires(sizeof...(P) == 12)
void qd_to_debug12(const P&... p) { qd_to_debug(p...); }
template <typename... P> requires(sizeof...(P) == 13)
void qd_to_debug13(const P&... p) { qd_to_debug(p...); }
template <typename... P> requires(sizeof...(P) == 14)
void qd_to_debug14(const P&... p) { qd_to_debug(p...); }
template <typename... P> requires(sizeof...(P) == 15)
void qd_to_debug15(const P&... p) { qd_to_debug(p...); }

}  // namespace qd_output

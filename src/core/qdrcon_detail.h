// Small text helpers shared by the run-control store's routines.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qdrcon_detail {

// A status that already reports an error: the run is stopping, raise nothing new.
inline bool begins_e(std::string_view errmes) { return !errmes.empty() && errmes[0] == 'E'; }
// The text without its trailing blanks.
std::string_view trim_right(std::string_view s);
// Writes the letter c into out, blank-padded to out's length (at least 1 character).
void put_letter(std::string& out, char c);
// The text cut or blank-padded to width.
std::string fixed_field(std::string_view text, std::size_t width);

}  // namespace qdrcon_detail

// Searching, slicing, case mapping, unquoting, replacing and left-adjusting of the text
// value m_str::str. Positions count from 1; a search result of -1 means no match.
// Operands are initialised values; the stride of slice is never 0.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/m_str.h"

namespace m_str {

// A copy with every byte mapped through upper_map / lower_map.
str upper(const str& self);
str lower(const str& self);

// Characters at istart, istart+stride, ... not passing iend (default length, stride
// default 1). A position outside 1..length gives a blank.
str slice(const str& self, int32_t istart, std::optional<int32_t> iend = {},
          std::optional<int32_t> stride = {});

// str_in without enclosing double quotes or apostrophes. An opening quote without the
// same quote at the end leaves str_out uninitialised.
void unquote_string(const str& str_in, str& str_out);

// str1 with its leading blanks moved to its end (the same length).
str adj_l(const str& str1);

// Leftmost occurrence of pat starting at or after start_pos (default 1); rightmost
// starting at or before start_pos (default length). Matching is byte for byte; ic is
// accepted and does not change the match.
int32_t lindex_str(const str& self, const str& pat, std::optional<int32_t> start_pos = {},
                   std::optional<bool> ic = {});
int32_t rindex_str(const str& self, const str& pat, std::optional<int32_t> start_pos = {},
                   std::optional<bool> ic = {});
int32_t lindex_char(const str& self, std::string_view pat, std::optional<int32_t> start_pos = {},
                    std::optional<bool> ic = {});
int32_t rindex_char(const str& self, std::string_view pat, std::optional<int32_t> start_pos = {},
                    std::optional<bool> ic = {});

// Replaces at most max_rep (default 1) occurrences of pat by subs, found forwards from
// start (default 1) or, with reverse, backwards from start (default length). An empty
// pat replaces nothing.
str replace_str_str(const str& self, const str& pat, const str& subs,
                    std::optional<int32_t> max_rep = {}, std::optional<bool> reverse = {},
                    std::optional<int32_t> start = {}, std::optional<bool> ic = {});
str replace_str_char(const str& self, const str& pat, std::string_view subs,
                     std::optional<int32_t> max_rep = {}, std::optional<bool> reverse = {},
                     std::optional<int32_t> start = {}, std::optional<bool> ic = {});
str replace_char_str(const str& self, std::string_view pat, const str& subs,
                     std::optional<int32_t> max_rep = {}, std::optional<bool> reverse = {},
                     std::optional<int32_t> start = {}, std::optional<bool> ic = {});
str replace_char_char(const str& self, std::string_view pat, std::string_view subs,
                      std::optional<int32_t> max_rep = {}, std::optional<bool> reverse = {},
                      std::optional<int32_t> start = {}, std::optional<bool> ic = {});

}  // namespace m_str

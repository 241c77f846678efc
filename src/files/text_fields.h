// Former names of the fixed-field text helpers, still used by the header-array files; new
// code includes core/fixed_field.h and uses its names.
#pragma once
#include "core/fixed_field.h"

namespace files_text {

using fixed_field::int_field;
using fixed_field::is_blank;
using fixed_field::lower;
using fixed_field::starts_with_e;
inline std::string_view trim_right(std::string_view s) { return fixed_field::rtrim(s); }
inline void put_field(std::string& field, std::string_view text) { fixed_field::put_result(field, text); }

}  // namespace files_text

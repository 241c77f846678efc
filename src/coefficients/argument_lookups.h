// Argument look-ups of READ, WRITE and DISPLAY statements (module kvinc5): per argument the
// set a statement ranges over and, for an argument fixed at one element, that element's
// position in the coefficient's (or variable's) own argument set; and the argument sets
// and their sizes of a coefficient or variable. The statement tables hold 7 argument
// slots per row; the caller's arrays have 15 entries.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvinc5_routines {

// actp "rd", "wr" or "ds": row thistableno of that table; csvctp "cs" a coefficient, "vc"
// a variable. argsetno(i) the set argument i ranges over (for a single element: the
// coefficient's own argument set), argeltno(i) the element's position there (0 a whole
// set); entries beyond the argument count, up to 7, become 0. An element missing from the
// own argument set stops with "E-Element <element> not found in <set>", left in errmes.
void getrwdseteltargno(std::string_view actp, std::string_view csvctp, int32_t thistableno,
                       std::array<int32_t, 15>& argsetno, std::array<int32_t, 15>& argeltno, std::string& errmes);

// The argument count and the argument sets of coefficient ("cs") or variable ("vc")
// csvcno; 0 beyond the count.
void getfullargsetno(std::string_view csvctp, int32_t csvcno, int32_t& nind, std::array<int32_t, 15>& fullargsetno,
                     std::string& errmes);

// The sizes of the argument sets of coefficient or variable csvcno; 1 beyond the count.
void getsizesarray(std::string_view csvctp, int32_t csvcno, std::array<int32_t, 15>& sizesarray, std::string& errmes);

}  // namespace kvinc5_routines

// Single elements of a coefficient or variable reached by their element positions, for
// code that knows only the object's number (the TABLE and column-order writers), and the
// filling of a variable from a flat array.
//
// Views have at most 7 dimensions: an object with 8 to 12 arguments is stored with its
// arguments 7, 8, ... folded into the seventh dimension, whose index is the column-major
// position of (i7, ..., in) over the sizes of those arguments' sets.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// The value of one element in the precision of its storage: a single or double precision
// real, an integer, or none (a string coefficient).
using element_value = std::variant<std::monostate, float, double, int32_t>;

// One value of coefficient ("cs") or variable ("vc") csvcno at the element positions
// argarray (one per argument).
element_value mzget1vri(int32_t csvcno, std::string_view csvctp, std::span<const int32_t> argarray,
                        std::string& errmes);

// The seventh index of an object with 8 (mzca78) to 12 (mzca712) arguments; an object
// with another number of arguments is announced on the terminal and the position is
// computed from the sets of its arguments 7 onward all the same.
int32_t mzca78(std::string_view csvctp, int32_t csvcno, int32_t i7, int32_t i8);
int32_t mzca79(std::string_view csvctp, int32_t csvcno, int32_t i7, int32_t i8, int32_t i9);
int32_t mzca710(std::string_view csvctp, int32_t csvcno, int32_t i7, int32_t i8, int32_t i9, int32_t i10);
int32_t mzca711(std::string_view csvctp, int32_t csvcno, int32_t i7, int32_t i8, int32_t i9, int32_t i10,
                int32_t i11);
int32_t mzca712(std::string_view csvctp, int32_t csvcno, int32_t i7, int32_t i8, int32_t i9, int32_t i10,
                int32_t i11, int32_t i12);

// All values of variable csvcno (csvctp "vc") from inrealarray, from its position
// inrealarraystartpos (1-based), in element order. caller "mz".
void mz1datcv(std::string_view caller, std::string_view csvctp, int32_t csvcno, std::span<const float> inrealarray,
              int32_t inrealarraystartpos, std::string& errmes);

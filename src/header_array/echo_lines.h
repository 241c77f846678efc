// The one-line echo of an array read from or written to a header (or written as text),
// printed on the terminal and LOG while the header-array echo setting is not "off".
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// act 'r' read or 'w' written; type 'r' real, 's' single, 'd' double, 'i' integer,
// 'c' strings of length stringlength; size(1..nsize) the sizes (the rest count as 1);
// with rphead the header name is added, which must keep the line below linwid.
void rprwhsv3(std::string_view act, std::string_view type, int32_t nsize, std::span<const int64_t> size,
              int32_t stringlength, bool rphead, std::string_view header, int32_t linwid, std::string& errmes);
// The same with 4-byte sizes, for types 'r' and 'i' only.
void rprwhs(std::string_view act, std::string_view type, int32_t nsize, std::span<const int32_t> size, bool rphead,
            std::string_view header, int32_t linwid, std::string& errmes);

// The sizes as text: the entries up to the last one that is not 1, joined by 'x' (as 3x4
// or 5x1x3); "1" when all are 1.
std::string size_text(int32_t nsize, std::span<const int64_t> size);

// Number-to-text formatting for messages, headers and reports, and the placing of a text
// in a field of fixed width. Text arguments are fixed-length fields: a std::string whose
// size is the declared length, blank-padded.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Digits of posint >= 0, left-adjusted in the field chr (rest blank); length = digits.
void qdpitc(int32_t posint, std::string& chr, int32_t& length, std::string& errmes);
// As qdpitc for a 64-bit value; with usecomma a comma between groups of three digits.
void qdpi8tc(int64_t posint, bool usecomma, std::string& chr, int32_t& length,
             std::string& errmes);
// A negative value as "-" and the digits of its magnitude; others as qdpitc.
void qdaitc(int32_t int_, std::string& chr, int32_t& length, std::string& errmes);
// Always a sign ("+" for zero and positive values) and the digits; lchar counts the sign.
void qdistc(int32_t int_, std::string& chr, int32_t& lchar, std::string& errmes);
// inreal written by the format (type + nfieldwidth "." ndecimal ["E" nexponent]), then
// left-adjusted in charstring; lencharstring is its trimmed length, at least 1.
// formattype: "E", "F", "D", "G", "EN" or "ES".
void mzr2dnc(float inreal, std::string_view formattype, int32_t nfieldwidth, int32_t ndecimal,
             int32_t nexponent, std::string& charstring, int32_t& lencharstring,
             std::string& errmes);
// real with ndec decimals, right-adjusted in all but the last position of chr.
void rtoch(float real, int32_t ndec, std::string& chr, std::string& errmes);
// incs placed in outcs left, centred or right by posch ("l", "c", "r"); a text too long
// for the field is cut with ".." by posellipsis ("l", "c", "r", or "d": keep the part
// from the first "." on, as the suffix of a file name).
void qdptcs2(std::string_view posch, std::string_view incs, std::string& outcs,
             std::string_view posellipsis, std::string& errmes);
// qdptcs2 with posellipsis "r".
void qdptcs(std::string_view posch, std::string_view incs, std::string& outcs,
            std::string& errmes);

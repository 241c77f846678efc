// The consistency checks and the integer-digits routine that the array, text, name and
// range-list helpers call. They are defined with the other assertion routines and the
// number-to-text routines; this header states the forms those helpers rely on.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Asserts i1 <= i2; a failure prints both values and stops with errval decoded.
void tstlei(int32_t i1, int32_t i2, std::string_view errval, std::string& errmes);
// Stops unless parval >= testva, naming the parameter.
void incpar(int32_t testva, int32_t parval, std::string_view parnam, std::string& errmes);
// final_ receives orig with the case of every ASCII letter swapped (as many characters
// as orig has; final_ keeps its length).
void chcs(std::string_view orig, std::string& final_, std::string& errmes);
void chcs1(char orig, char& final_, std::string& errmes);
// Digits of posint >= 0, left-adjusted in the field chr (rest blank); length = digits.
void qdpitc(int32_t posint, std::string& chr, int32_t& length, std::string& errmes);

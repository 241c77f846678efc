// Consistency assertions and parameter checks. An error value ("E 1 110": a letter, a
// blank, a type digit, a blank, a position code) names each check; a failed assertion
// prints both values and stops with the error value decoded into the status.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Asserts i1 == i2. An errval not beginning with 'E' stops at once (class 15500).
void tsteqi(int32_t i1, int32_t i2, std::string_view errval, std::string& errmes);
// Asserts i1 <= i2. An errval not beginning with 'E' is warned about and counted, and the
// status is made to begin with 'E' without comparing.
// Returns its status in errmes.
void tstlei(int32_t i1, int32_t i2, std::string_view errval, std::string& errmes);
// Asserts that ch1 and ch2 are the same text (exact, the shorter padded with blanks);
// unequal lengths give a counted warning and "W-Warning in TSTEQC".
// Returns its status in errmes.
void tsteqc(std::string_view ch1, std::string_view ch2, std::string_view errval,
            std::string& errmes);
// Writes the decoded error value into errmes ("E 1 110" -> "E--TYPE: 1  POSITION: 110").
// Returns its status in errmes.
void dcdev(std::string_view errval, std::string& errmes);
// Prints the capacity problem: the parameter's name, its value and the least value needed.
void parameter_problem(int32_t testva, int32_t parval, std::string_view parnam);
// Stops unless parval >= testva, naming the parameter, its value and the least value.
void incpar(int32_t testva, int32_t parval, std::string_view parnam, std::string& errmes);
// Copies the characters of `string` into array elements skip+1 on, after checking that
// 0 <= skip and dim >= skip + length. The array's elements have length 1.
void qdcsca(std::string_view string, int32_t dim, std::string_view dimnam,
            std::span<char> array, int32_t skip, std::string& errmes);
// total = sum of elements 1..n of intarr (0 <= n asserted). A sum beyond the 32-bit
// range stops the run instead of wrapping around.
void inttot(int32_t dimarr, int32_t n, std::span<const int32_t> intarr, int32_t& total,
            std::string& errmes);
// intproduct = product of elements 1..numint (1 when numint <= 0). A product beyond the
// 32-bit range stops the run instead of wrapping around.
void intprod(int32_t numint, std::span<const int32_t> intarray, int32_t& intproduct,
             std::string& errmes);
// final_ receives orig with the case of every ASCII letter swapped (as many characters
// as orig has, at most final_'s length; final_ keeps its length).
void chcs(std::string_view orig, std::string& final_, std::string& errmes);
void chcs1(char orig, char& final_, std::string& errmes);

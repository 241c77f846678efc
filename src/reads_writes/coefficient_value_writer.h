// The writer of a whole coefficient's or variable's values to a file (routine MZWCUVV):
// csvctp "cs" current values of a coefficient, "uc" its updated values, "vc" a variable;
// writeto "har" a header `headin` with the long name speclname on the header-array file on
// wrun (with its set-and-element labelling), "han" the same without the labelling, "txt"
// a text array on the text file on wrun, "ter" on the terminal, "dsp" on the Display
// file on wrun; writetextarrayheading: the comment lines ahead of a text array;
// writereal: an integer coefficient may go where reals are expected. Text arrays are
// written in row order with "," as separator.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

void mzwcuvv(std::string_view csvctp, int32_t csvcno, std::string_view writeto, int32_t wrun, std::string_view headin,
             std::string_view speclname, bool writetextarrayheading, bool writereal, std::string& errmes);

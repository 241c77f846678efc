// The classic read interface of header-array files: one header into a caller's array of
// character strings, an integer or real matrix or an integer vector; "how much data" a
// header holds; the list of a file's headers.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "header_array/set_element_info.h"

// The header-array echo setting asks for echo lines ("on" or "local").
bool header_array_echo_on(std::string& errmes);
// The same, and never for a header whose name begins with "XX" in either letter case (a
// file's identity headers): the gate of the classic reads and matrix writes.
bool classic_echo_wanted(std::string_view header, std::string& errmes);

// Character strings: string i of the header goes to array[arrst-1+i-1]. Every element of
// `array` has the caller's string length L (that of array[0]); dimarr is the number of
// elements. getcvn returns the number of strings and their length on file.
void getcvc(int32_t unit, std::string_view header, std::span<std::string> array, int32_t dimarr, int32_t arrst,
            int32_t specns, int32_t spchl, std::string& lname, std::string& errmes);
void getcvn(int32_t unit, std::string_view header, std::span<std::string> array, int32_t dimarr, int32_t arrst,
            int32_t& nsread, int32_t& chl, std::string& lname, std::string& errmes);
// Matrices held column-major in a vector of rdim x cdim elements; element (i, j) of the
// header goes to (rowst+i-1, colst+j-1).
void getisc(int32_t unit, std::string_view header, std::span<int32_t> array, int32_t rdim, int32_t cdim,
            int32_t rowst, int32_t colst, int32_t specnr, int32_t specnc, std::string& lname, std::string& errmes);
void getimc(int32_t unit, std::string_view header, std::span<int32_t> array, int32_t rdim, int32_t cdim,
            int32_t specnr, int32_t specnc, std::string& lname, std::string& errmes);
void getrsc(int32_t unit, std::string_view header, std::span<float> array, int32_t rdim, int32_t cdim,
            int32_t rowst, int32_t colst, int32_t specnr, int32_t specnc, std::string& lname, std::string& errmes);
void getrmc(int32_t unit, std::string_view header, std::span<float> array, int32_t rdim, int32_t cdim,
            int32_t specnr, int32_t specnc, std::string& lname, std::string& errmes);
// An integer vector: element (i, j) of the header goes to arrst+(i-1)+(j-1)*dimarr.
void getivn(int32_t unit, std::string_view header, std::span<int32_t> array, int32_t dimarr, int32_t arrst,
            int32_t& nrread, int32_t& ncread, std::string& lname, std::string& errmes);
// The same for a real vector or matrix header into a real array.
void getrvn(int32_t unit, std::string_view header, std::span<float> array, int32_t dimarr, int32_t arrst,
            int32_t& nrread, int32_t& ncread, std::string& lname, std::string& errmes);

// How much data a header holds: its element type letter, sizes, total, basic description
// and string length; with knowtp the found type must agree with exdatatp1.
void hahmdv3(int32_t thisunit, std::string_view header, bool findheaderfirst, bool backspaceatend, bool knowtp,
             char exdatatp1, char& founddatatp1, int32_t& numdim, std::array<int64_t, 15>& dimsz, int64_t& totalhere,
             qdbas1_procedures::tphabasicinfo& thishabasicinfo, int32_t& lenstrings, std::string& errmes);
// The same in 32 bits; a double header is reported as 'r'.
void hahmd7(int32_t thisunit, std::string_view header, bool findheaderfirst, bool backspaceatend, bool knowtp,
            char exdatatp1, char& founddatatp1, int32_t& numdim, std::array<int32_t, 15>& dimsz, int32_t& totalhere,
            std::string& errmes);
void hahmd1(int32_t unit, std::string_view header, int32_t& ndata, std::string& errmes);
void hahmd0(int32_t thisunit, std::string_view thisheader, int32_t& ndata, std::string& errmes);

// The number of headers of the unit and, unless counto, their names in head[0..].
// Returns its status in errmes.
void lsthd2(int32_t unit, bool counto, bool ishafile, int32_t mmhead, std::string_view dname,
            std::span<std::string> head, int32_t& nhead, std::string& errmes);

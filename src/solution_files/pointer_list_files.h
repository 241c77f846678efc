// Component pointer lists (variables/pointer_lists.h) on file. A list named `header`
// (4 characters) is held in one of two forms:
// - "ha", on a header-array file open for stream access: the integer header `header`
//   with the count of each variable (nvar x 1), and its list header (the name with 'L'
//   as 4th character) with the joined component numbers (totlis x 1);
// - "4b", on a sequential binary file: a record holding the name, then the counts and
//   the joined list as integer record sequences with a fill text of four blanks.
// A file that is not open for stream access is always read and written in the "4b" form.
// Also the complement of a list (the components not chosen).
//
// Vectors are spans whose entry k (1-based) lies at index k - 1.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pointer_list_files {

// The list header name of a list named `header`: padded to 4, 4th character 'L'.
std::string list_header(std::string_view header);

// Writes the list (numcom of nvar variables, declared length mmcomp; list of totlis
// entries, capacity mmlist). complname is the long name of the count header.
void wrptr(int32_t unit, std::string_view header, std::string_view writetype, std::string_view complname, int32_t nvar,
           int32_t mmcomp, std::span<const int32_t> numcom, int32_t totlis, int32_t mmlist,
           std::span<const int32_t> list, std::string& errmes);

// Reads the list `header` over nvar variables of sizes vectle into numcom, list and
// totlis (capacity mmlist, named name2 in messages). Without knowreadtype the form of a
// stream-access file comes from its XXWT header. A list that breaks the rules of a
// pointer list stops the run as a damaged file (the file and the header named);
// components out of order are only warned about ("W-Components not in increasing
// order" in errmes) and kept as read.
void rptrd(int32_t unit, std::string_view header, bool knowreadtype, std::string_view readtype, int32_t nvar,
           std::span<const int32_t> vectle, std::span<int32_t> numcom, int32_t& totlis, int32_t mmlist,
           std::string_view name2, std::span<int32_t> list, std::string& errmes);

// The complement of (orignu, totino, origli) over `number` variables of sizes maxnum into
// (finaln, totinf, finall; capacity mmlist); workin (dmwork entries) is work room of at
// least the largest size. A variable whose entries repeat or leave its range stops with
// "E-addition check failed".
void opptr(int32_t number, std::span<const int32_t> maxnum, std::span<const int32_t> orignu, int32_t totino,
           std::span<const int32_t> origli, int32_t mmlist, int32_t dmwork, std::span<int32_t> finaln, int32_t& totinf,
           std::span<int32_t> finall, std::span<int32_t> workin, std::string& errmes);

}  // namespace pointer_list_files

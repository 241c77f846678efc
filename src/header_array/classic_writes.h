// The classic write interface of header-array files: one whole array as one header in a
// single call (character strings, a long text cut into pieces, integer or real matrices
// taken whole or as a block, integer or real matrices held in a vector), and the copy
// of one header from one file to another. The header's form (old format or version 3)
// is chosen by its description and the writer, never by the caller.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace classic_writes {
// The header-array write report, on from start-up: while it is off, putcv prints no echo
// line. The writers of a file's identity headers turn it off around their writes.
// (Run-wide state that belongs with qdbas1_variables.)
extern bool putcv_write_log_report;
}  // namespace classic_writes

// nput strings of length chl from arr(arrst) on. Every element of `arr` has the caller's
// declared string length L (that of arr[0]); dimarr is the number of elements. Without
// `report` the write prints no echo line, whatever the write report says.
void putcv(int32_t unitnr, std::string_view header, std::span<const std::string> arr, int32_t dimarr, int32_t arrst,
           int32_t nput, int32_t chl, std::string_view lname, std::string& errmes, bool report = true);
// The text cut into pieces of maxlen characters (at most 10), written through putcv.
void putcsha(std::string_view thisstring, int32_t thisunit, std::string_view header, std::string_view longname,
             int32_t maxlen, std::string& errmes);
// The block of nrow x ncol values from (rowst, colst) of a column-major rdim x cdim matrix.
void putis(int32_t unitnr, std::string_view header, std::span<const int32_t> arr, int32_t rdim, int32_t cdim,
           int32_t rowst, int32_t colst, int32_t nrow, int32_t ncol, std::string_view lname, std::string& errmes);
void putim(int32_t unit, std::string_view header, std::span<const int32_t> arr, int32_t rdim, int32_t cdim,
           int32_t nrow, int32_t ncol, std::string_view lname, std::string& errmes);
// nrow x ncol values from arr(arrst) on, column after column dimarr positions apart.
void putiv(int32_t unitnr, std::string_view header, std::span<const int32_t> arr, int32_t dimarr, int32_t arrst,
           int32_t nrow, int32_t ncol, std::string_view lname, std::string& errmes);
void putrs(int32_t unitnr, std::string_view header, std::span<const float> arr, int32_t rdim, int32_t cdim,
           int32_t rowst, int32_t colst, int32_t nrow, int32_t ncol, std::string_view lname, std::string& errmes);
void putrm(int32_t unit, std::string_view header, std::span<const float> arr, int32_t rdim, int32_t cdim,
           int32_t nrow, int32_t ncol, std::string_view lname, std::string& errmes);
void putrv(int32_t unitnr, std::string_view header, std::span<const float> arr, int32_t dimarr, int32_t arrst,
           int32_t nrow, int32_t ncol, std::string_view lname, std::string& errmes);
// Copies header `header` of the header-array file on inun, unchanged, to the one on outun.
void qdtrhd(std::string_view header, int32_t inun, int32_t outun, std::string& errmes);

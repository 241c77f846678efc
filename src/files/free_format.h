// Free-format number reading: lists of integers or reals (and lists of strings) from the
// terminal, the Stored-input file or an open text unit, in the program's own format:
// values separated by blanks, tabs or single commas, each optionally preceded by a
// repeat count and an asterisk ("3*2.5" is three values 2.5). A bad value is shown with
// a "?" under it; at the terminal in recovery mode the whole list is asked again, from a
// text file the caller is told of the failure, in batch the run stops.
//
// Target slices: position k (k = 0, 1, ...) of the list goes to element st + k*jump of
// the array (elements numbered from 1).
// Every routine here stops on failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace free_format {
// The array a list goes to, whose kind is the kind of number read: single or double
// precision reals or integers.
using number_array = std::variant<std::span<float>, std::span<double>, std::span<int32_t>>;
// The same for reals only.
using real_array = std::variant<std::span<float>, std::span<double>>;
}  // namespace free_format

// The reader. readun 0 reads the terminal or STI file, otherwise the open text unit.
// Style "qd" (the program's own format) or "ft" (one unformatted record of a file).
// dim is the array's declared size (positions beyond it or the span are refused). doneok
// is false when the list failed and control returns to the caller.
// Returns its status in errmes.
void qdinrdia(int32_t readun, std::string_view style, free_format::number_array array, int64_t dim, int64_t st,
              int64_t number, int64_t jump, bool& doneok, std::string& errmes);
// Integers.
// Returns its status in errmes.
void qdini3(int32_t readun, std::string_view style, int64_t dim, std::span<int32_t> arr, int64_t st, int64_t number,
            int64_t jump, bool& doneok, std::string& errmes);
// Integers; stops (class 15500) when the status comes back with an error.
void qdini2(int32_t readun, std::string_view style, int32_t dim, std::span<int32_t> arr, int32_t st, int32_t number,
            int32_t jump, bool& doneok, std::string& errmes);
// Integers from the terminal; stops ("E-DONEOK problem") when none came back.
void qdinia(int32_t dim, std::span<int32_t> arr, int32_t st, int32_t number, int32_t jump, std::string& errmes);
// Single or double precision reals; stops (class 15500) when the status comes back with
// an error.
void qdinrda(int32_t readun, std::string_view style, free_format::real_array array, int64_t dim, int64_t st,
             int64_t number, int64_t jump, bool& doneok, std::string& errmes);
// Single precision reals.
void qdinra(int32_t readun, std::string_view style, int32_t dim, std::span<float> arr, int32_t st, int32_t number,
            int32_t jump, bool& doneok, std::string& errmes);
// Strings, one whole line (after comment removal) each, cut to lenstringstoread and put
// in characters charstpos .. charstpos+lenstringstoread-1 of the elements.
// Returns its status in errmes.
void qdinca(int32_t readun, std::string_view style, int32_t maxnumstrings, int32_t st, int32_t number, int32_t jump,
            int32_t lenstringsinmemory, int32_t charstpos, int32_t lenstringstoread, bool& doneok,
            std::string& errmes, std::span<std::string> stringarray);
// One word as a repeat count (number, 64-bit) and one value of the requested kind (an
// integer, a single or else a double precision real). On failure isok is false, mes
// explains and errpos is the offending position in the word (1-based).
void qdctmrdi(std::string_view charst, bool needsingle, bool needinteger, bool& isok, int64_t& number,
              float& singlevalue, double& doublevalue, int32_t& intvalue, std::string& mes, int32_t& errpos,
              std::string& errmes);
// A plain number at the start of text, read where it stands: an optional minus, then
// digits (an integer) or digits with a decimal point and an E exponent (a real). Returns
// its length, or 0 when the text does not start with one (also for a value out of range
// or a number of more than 60 characters); what follows it is not looked at. A word that
// is such a number and nothing more gets the value qdctmrdi gives it.
std::size_t plain_number_at(std::string_view text, bool needsingle, bool needinteger, float& singlevalue,
                            double& doublevalue, int32_t& intvalue);
// qdctmrdi for a single precision real.
void qdctmr(std::string_view charst, bool& isok, int64_t& number, float& value, std::string& mes, int32_t& errpos,
            std::string& errmes);

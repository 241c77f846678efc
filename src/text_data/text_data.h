// Text data files: arrays of reals, integers or strings written and read as text, each
// introduced by its "how much data" statement (how_much_data.h) and followed by a body in
// one of four layouts.
//
// Layouts (dftopt):
//   "row"  each matrix row is a slice of values, 5 a line (4 with element labels, which
//          stand in "!" comment lines above the values and after the first values line);
//   "col"  the same by columns;
//   "sse"  labelled spreadsheet: a label line of column names, rows begin with their
//          element name; no statement is written, so it is not read back;
//   "sso"  spreadsheet without labels (statement order word "spreadsheet").
// An array of more than two file dimensions is cut into matrices of file dimensions 1
// (rows) and 2 (columns), each announced by a matrix comment line ending in "+" signs.
// Value forms: 32-bit reals "1PG15.8E2", 64-bit reals "1PG20.11E3" in the row and column
// layouts; the spreadsheet cells as the program's text conversions write them (with label
// cells: "1PG15.8E2", the default 64-bit form and the shortest integer; without: the same
// for 32-bit reals, "1PG20.15D3" and "I10"). Integers are exact in every layout; 32-bit
// reals keep 8 significant digits and 64-bit reals 11 ("row", "col") or 15 ("sso") digits,
// so only values of no more digits come back exactly.
//
// Set information, when used, comes from the model tables (set names, element statuses,
// element addresses and names); element names are 12 characters.
//
// Strings are held one per element of a std::string store; an element's slot is its
// string whatever its length, so the reader, the writer and the work store never address
// characters across elements.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "coefficients/compact_transfer.h"
#include "coefficients/text_io.h"
#include "text_data/how_much_data.h"

namespace text_data {

// The request types are the statements area's (statements/text_io.h), which reaches these
// routines through its hooks.
using text_array = text_io::text_array;
using text_request = text_io::text_request;
using subset_path = text_io::subset_path;
using text_io::ones15;

// Reads or writes one array (at most 10 arguments). doneok false when the statement check
// failed, the array is too small or the body could not be read; every other failure stops.
// Returns its status in errmes.
void rwrictx(text_request& q, const text_array& a, bool& doneok, std::string& errmes);

// The entry of READ and WRITE statements: reads or writes the requested block, through a
// compact work array and the subset maps when some argument is restricted to a subset.
// On that path a failure of the engine stops the run; 64-bit reals are written in the
// 32-bit layout (as stored files have them) and read with their full precision.
// Returns its status in errmes.
void rwrictxss(text_request& q, const subset_path& s, const text_array& a, bool& doneok, std::string& errmes);

// Reads the body of an array after its statement: the order code, the file dimensions
// rdsz(1..rddim), into the array from its first element in storage order.
// Returns its status in errmes.
void rdricvtx(int32_t actun, std::string_view dftopt, const sizes15& rdsz, int32_t rddim, const text_array& a,
              bool& doneok, std::string& errmes);

// Labelled array printer: the slice start, start+jump, ... (number values) of the one
// array in use, 5 values a line, or 4 with element labels in "!" lines. act: 't' terminal,
// 'f' the file on unit, 'b' both, 'u' the file or (unit 0) the terminal.
struct slice_labels {
  bool addlab = false;
  bool usesei = false;   // element names of the sets are used
  bool begmat = false;   // this slice begins a matrix
  char chrow = ' ';      // digit of the fixed file dimension
  char chcol = ' ';      // digit of the varying one; blank for one file dimension
  int32_t setnor = 0, elnor = 0, setnoc = 0;
};
// The numbers printed: single or double precision reals or integers; none when the caller's
// array is of another kind.
using printed_values =
    std::variant<std::monostate, std::span<const float>, std::span<const double>, std::span<const int32_t>>;
void qdoardie(char act, int32_t unit, printed_values values, int64_t start, int64_t number, int64_t jump,
              const slice_labels& lab, std::string& errmes);
// One kind of array, with labels.
void qdoare(char act, int32_t unit, std::span<const float> array, int32_t start, int32_t number, int32_t jump,
            const slice_labels& lab, std::string& errmes);
void qdoaie(char act, int32_t unit, std::span<const int32_t> array, int32_t start, int32_t number, int32_t jump,
            const slice_labels& lab, std::string& errmes);
// Without labels.
void qdtoardi(char act, int32_t unit, printed_values values, int64_t start, int64_t number, int64_t jump,
              std::string& errmes);
void qdtoar(char act, int32_t unit, std::span<const float> array, int32_t start, int32_t number, int32_t jump,
            std::string& errmes);
void qdtoai(char act, int32_t unit, std::span<const int32_t> array, int32_t start, int32_t number, int32_t jump,
            std::string& errmes);

// Matrix comment line(s) before a matrix (dowrite), and with usesei the matrix name
// (coefficient and argument sets) in csexp/lcsexp. stn and meln have 16 entries (index 0
// for "no argument"); the two matrix positions of meln are changed (see the .cpp).
void txsmhd(bool dowrite, int32_t actun, int32_t csdim, bool usesei, std::string_view csname, char sep,
            const std::array<int32_t, 16>& stn, std::array<int32_t, 16>& meln, const sizes15& rqmap,
            const sizes15& rqsz, std::string& csexp, int32_t& lcsexp, std::string& errmes);

// A set mapping as text: wrtp 'c' element names, 'i' element numbers; value i is
// mapint[mapisk + i - 1].
void wrmptx(char wrtp, int32_t outun, std::string_view mapnam, std::span<const int32_t> mapint, int64_t mapisk,
            int32_t domstn, int32_t codstn, std::string& errmes);
// Strings arr[arrst-1 .. arrst+nput-2], their first chl characters, with their statement.
void txwcar(int32_t unit, std::span<const std::string> arr, int32_t arrlen, int32_t arrst, int32_t nput, int32_t chl,
            bool wrhdln, std::string_view header, std::string_view lname, std::string& errmes);
// The comment block at the top of a new GAMS file (action "top").
void txtbgf(std::string_view action, int32_t outun, std::string& errmes);

}  // namespace text_data

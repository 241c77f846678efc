// The "how much data" statement that introduces every array on a text data file, its
// writer, the check of the sizes read against those expected, and the slice texts.
//
// Statement (free form, may run over lines, ends at the first ";" read as a word):
//   <sizes> [real|integer] [row_order|col_order|spreadsheet] [header "HHHH"]
//           [longname "...."] [coefficient NAME[(args)]] ;
//   <sizes> strings length <n> [order] [header ...] [longname ...] [coefficient ...] ;
// At most 12 sizes, all before any other word; keywords in full, any letter case; ","
// is ignored. "!" starts a comment ("!!" is one "!"); tabs read as blanks; a line's
// significant part may hold at most 500 characters (a longer one is refused, never cut).
// Order codes: "row" (row_order, the default), "col" (col_order), "sso" (spreadsheet).
//
// Arrays of 15 entries hold one entry per argument position; entry i is index i-1.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace text_data {

using sizes15 = std::array<int32_t, 15>;
using sizes15i8 = std::array<int64_t, 15>;

// What a parse returns. The text fields keep the lengths the caller gives them
// (blank-padded); an empty dftopt is not touched.
struct hmd_fields {
  sizes15 dimsz{};            // the sizes in order; entries beyond numdim are 1
  int32_t numdim = 0;         // 0 to 12
  char dattp = 'r';           // in (with knowtp) / out: 'r', 'i' or 'c'; 'x' after a failure
  std::string dftopt = "   "; // "row", "col" or "sso"; "xxx" after a failure
  bool imeof = false;         // the file ended before a new statement began
  bool isok = false;          // a statement was read and accepted
  int32_t lengthstrings = 0;  // length of each string (strings form)
  bool hdfnd = false;
  std::string header = std::string(4, ' ');
  bool lnfnd = false;
  std::string lname = std::string(70, ' ');
  bool cffnd = false;
  std::string csname = std::string(12, ' ');
  bool argfound = false;
  std::string argstring = std::string(256, ' ');  // the argument list as written, "(" .. ")"
  // The check of the coefficient clause (txhmdf2 with the coefficient's sets): whether its
  // argument list named known sets, its arguments, and per argument the position of its set
  // among the coefficient's (minus it for an element given with its set, 0 for an element).
  bool argok = true;
  int32_t narg = 0;
  std::array<int32_t, 15> arg{};
  std::array<std::string, 15> arge{};
};

// The coefficient being read, for the check of the coefficient clause against its
// argument sets: their names and sizes in argument order.
struct cfchk_sets {
  std::span<const std::string> dsstnm;
  std::span<const int64_t> dssetsize;
};

// Reads one statement from the text file open on actun (0 is refused). In recovery mode a
// bad statement is reported and isok comes back false; otherwise it stops the run. The
// coefficient clause is read but not checked against the coefficient's sets (cfchk must
// be false: the check is txhmdf2's).
void txhmdf(int32_t actun, bool knowtp, bool cfchk, hmd_fields& f, std::string& errmes);
// The same parse; with `cfchk` its coefficient clause is also checked against the
// coefficient's sets: the argument list must name them (or elements), as many as the sizes,
// each set's size the size given (an element's 1). A size that differs stops the run, also
// in recovery mode.
void txhmdf2(int32_t actun, bool knowtp, const cfchk_sets* cfchk, hmd_fields& f, std::string& errmes);

// Arguments of txphmd2 other than the unit (see text_data.h for the layouts).
struct hmd_request {
  std::string_view acttp;          // "r" read, "w" write
  char rqdtp = 'r';                // 'r', 'i' or 'c'
  bool knowsz = true;              // orsz holds the expected sizes
  bool fixdim = false;             // keep positions of size 1 up to the last significant one
  std::string dftopt = "row";      // in/out: "row", "col", "sso" or "sse"
  char datsep = ',';
  bool solnfl = false;
  bool wras = false;
  sizes15 orsz{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  int32_t lengthstringsonfile = 0; // in (write of strings) / out (read)
  bool usesei = false;
  bool wrhdln = false;
  std::string_view wrhead, wrlnm;
  // Results.
  bool isrd = false, iswr = false, isterm = false;
  sizes15 rqsz{};
  int32_t rqdim = 1;
  sizes15 rqmap{};
  bool perfm = false;
  bool doneok = false;
};

// Writes the statement and its layout comments (write), or reads and checks it (file
// read), or announces the shape to be typed (terminal read).
void txphmd2(int32_t actun, hmd_request& r, std::string& errmes);
// txphmd2 without a string length on file: a read is given 0, a write of strings writes none.
void txphmd(int32_t actun, hmd_request& r, std::string& errmes);
// The shown sizes of orsz (rqsz, rqdim, rqmap).
void shown_sizes(bool fixdim, const sizes15& orsz, sizes15& rqsz, int32_t& rqdim, sizes15& rqmap);
// Asks at the terminal whether data are typed by rows ("row") or columns ("col").
// Returns its status in errmes.
void txortr(int32_t rqdim, std::string& dftopt, std::string& errmes);

// Compares expected sizes rqsz with the file's flsz(1..fldim): perfm for an exact match,
// szok when they agree apart from sizes of 1 or less; a mismatch is reported.
void qdchmd(const sizes15& rqsz, int32_t fldim, const sizes15& flsz, bool& szok, bool& perfm, std::string& errmes);
void qdchmd2(const sizes15& rqsz, int32_t fldim, const sizes15& flsz, std::string_view dataslicestring, bool& szok,
             bool& perfm, std::string& errmes);
// 64-bit sizes; entries beyond fldim of flsz become 1.
void qdchmdi8(const sizes15i8& rqsz, int32_t fldim, sizes15i8& flsz, bool& szok, bool& perfm, std::string& errmes);
void qdchmd2i8(const sizes15i8& rqsz, int32_t fldim, sizes15i8& flsz, std::string_view dataslicestring, bool& szok,
               bool& perfm, std::string& errmes);

// Slice texts: "(" parts ")" joined by ", ": a negative start is "%k" (k the running count
// of such positions), size 1 the start, 0 "0", more "start-end". The text goes to char_
// (its length is the room) and lchar is the position of ")".
void qdcpsz2(int32_t acdim, std::span<const int32_t> startposarray, std::span<const int32_t> sizearray,
             std::string& char_, int32_t& lchar, std::string& errmes);
void qdcpsz3(int32_t acdim, std::span<const int64_t> startposarray, std::span<const int64_t> sizearray,
             std::string& char_, int32_t& lchar, std::string& errmes);
// The same for at most 7 positions, their starts and sizes given apart.
void qdcpsz(int32_t acdim, const std::array<int32_t, 7>& starts, const std::array<int32_t, 7>& sizes,
            std::string& char_, int32_t& lchar, std::string& errmes);

}  // namespace text_data

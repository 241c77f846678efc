// Token records: the 4-character records in which compiled statements are stored, and the
// fixed-length direct-access record routines.
//
// A record is a type letter and up to three payload characters; a record that continues
// the payload of the one before it carries no type letter.
//
//   letter code payload          letter code payload
//   C      rv   integer          o      os   integer (offset; only behind J, j, n)
//   A      ar   integer          i      i*   integer
//   V      vv   integer          j      j*   integer, then an "os" token
//   F      ln   integer          e      ex   integer
//   S      st   integer          d      df   integer
//   I      in   integer          m      mp   integer
//   E      el   integer          n      np   integer, then an "os" token
//   J      jn   integer, then an "os" token
//   O      op   operator of at most 3 characters          R rc  text (real constant)
//   X      op   operator of 4 or more, first 3 characters f fn  text (function name)
//   p      $p   none: [p" "\0\0]                          H hd  text    L lg  text
//
// Readers return "jn", "j*" and "np" as "in", "i*" and "mp" with the offset in tkos.
//
// Integers: the decimal text ("-" when negative, no leading zeros). Up to 3 characters:
// one record [C12 ]. 4 to 6: [I12*][3456] (letter, two characters, "*"; then the other
// characters blank-padded). Longer: the first record is written and the run stops.
//
// Texts (at most 253 characters): the text followed by three NULs; the first record is
// the letter and characters 1-3, then (L-1)/3 records of "*" and the next 3 characters.
// Readers drop trailing NULs, so trailing blanks survive. An operator whose text before
// its first blank has at most 3 characters is [O*  ]; a longer one is [XRSU] and is
// expanded through a fixed table of abbreviations.
//
// Storage: unit 0 is an array in memory (element P holds record P in its first 4
// characters, blank-padded); any other unit is a direct-access file of 4-byte records,
// record number = position.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/termination.h"

namespace token_records {

// The stops of the expression routines. Normally an error stop that ends the run; while
// a failing_operation_scope is open (the arithmetic-error report rebuilding or printing a
// statement) they throw expression_failure instead, with errmes set, so that the report
// can take the status and finish.
struct expression_failure {
  std::string routine;
  std::string message;
};
[[noreturn]] void expression_stop(std::string_view routine, std::string_view message,
                                  termination::error_class cls, std::string& errmes);
class failing_operation_scope {
 public:
  failing_operation_scope();
  ~failing_operation_scope();
  failing_operation_scope(const failing_operation_scope&) = delete;
  failing_operation_scope& operator=(const failing_operation_scope&) = delete;

 private:
  bool outer_;
};

// One token as the readers return it.
struct token {
  std::string tktp = "  ";            // 2-character type code
  int32_t tkint = 0;                  // value of an integer type
  int32_t tkos = 0;                   // offset of an "in", "i*" or "mp" read from J, j, n
  std::string tkop = std::string(6, ' ');  // an operator's text, blank-padded
  std::string chr = std::string(80, ' ');  // a text's characters (capacity = size)
  int32_t lchar = 0;                  // length of the text in chr
};

// The names and sizes of the model's objects that the token readers and the renderer
// look up (1-based by number; the spans hold entries 1, 2, ... from their first element).
// Every number taken from a token is checked against both the count and the span.
struct object_tables {
  int32_t mmncs = 0, numcs = 0;
  std::span<const std::string> csnam;  // coefficient (and mapping) names
  std::span<const int32_t> csnind;     // number of arguments per coefficient
  int32_t mmnvc = 0, numvc = 0;
  std::span<const std::string> vcnam;
  std::span<const int32_t> vcnind;     // mmnvc + 1 entries
  int32_t mmnst = 0, numst = 0;
  std::span<const std::string> stnam;
  std::span<const std::string> stelst;  // status letter: 'f' fixed, 'k' known, ...
  std::span<const int32_t> stszub;      // size
  std::span<const int32_t> stadd;       // position of the first element in stel
  int32_t mmel = 0;
  std::span<const std::string> stel;    // element names
  int32_t mmnin = 0, numin = 0;
  std::span<const std::string> innam;   // index names
};

// Names and sizes held in vectors of their own (a model outside the runtime's tables: the
// auxiliary-file writer's, a test's); tables() views them, every count the vector's size.
struct object_names {
  std::vector<std::string> csnam, vcnam, stnam, stelst, stel, innam;
  std::vector<int32_t> csnind, vcnind{0}, stszub, stadd;  // vcnind: one entry more than vcnam
  object_tables tables() const;
};

// Views of the runtime's model tables.
object_tables model_object_tables();

// Entry `number` of a table (1-based); a number outside 1..count or outside the table
// stops with "E-<what> out of range" (a damaged table file, never a read outside).
template <class T>
const T& checked_entry(std::span<const T> table, int32_t count, int32_t number, std::string_view what,
                       std::string_view rname, std::string& errmes);

// What wnnxt4 reads besides the token: quantifier, condition and arguments.
constexpr int32_t max_arguments = 7;
struct token_arguments {
  int32_t tkindn = 0;   // index of a quantifier or sum (minus a pointer's number)
  int32_t tksetn = 0;   // its set, or the set of $POS
  bool tkcond = false;  // a BCOND follows
  int32_t tkvnie = 0;   // number of arguments
  std::array<char, max_arguments> isinel{};  // 'i' index, 'e' element, '*' index pointer
  std::array<int32_t, max_arguments> ieint{}, ieos{}, elstn{}, nstmap{};
  int32_t tstmap = 0;           // mappings of all arguments, in order
  std::vector<int32_t> stmap;   // capacity dstmap = stmap.size()
  std::vector<int32_t> mapos;
  std::string dname = "DSTMAP";  // the capacity's name in messages
  explicit token_arguments(int32_t dstmap = 50) : stmap(static_cast<size_t>(dstmap)), mapos(static_cast<size_t>(dstmap)) {}
};

// The full operator of a 3-character abbreviation of an X record; empty when none.
std::string_view expand_operator(std::string_view abbreviation);

// The record at position pos: the first 4 characters of array element pos (unit 0) or
// record pos of the direct-access unit.
std::string read_record(int32_t unit, std::span<const std::string> array, int32_t pos,
                        std::string& errmes);

// Reads one token at stpos; nxtpos is the position after it. Reading never passes maxpos
// nor, in memory, the array's end.
void wnnxpt2(int32_t unit, std::span<const std::string> array, int32_t stpos, int32_t maxpos,
             int32_t& nxtpos, token& tk, std::string& errmes);
// As wnnxpt2, with the integer-index operators renamed: ISUM to RSUM, IPROD to RPROD,
// IMAXS to MAXS, IMINS to MINS, BICE to BCE.
void wnnxpt(int32_t unit, std::span<const std::string> array, int32_t stpos, int32_t maxpos,
            int32_t& nxtpos, token& tk, std::string& errmes);
// One token with what belongs to it: the arguments of a coefficient, variable, index
// expression or $POS (an "in", "el" or "mp" token standing as a value becomes "ie"), the
// index and set of a quantifier or sum, and whether a condition follows. caller is
// "merix" or "mzkv" (elements must then belong to sets with known elements).
void wnnxt4(std::string_view caller, int32_t unit, std::span<const std::string> array, int32_t stpos,
            int32_t maxpos, int32_t& nxtpos, token& tk, token_arguments& args,
            const object_tables& names, std::string& errmes);
// wnnxt4 with the integer-index operators renamed as by wnnxpt.
void wnnxt3(std::string_view caller, int32_t unit, std::span<const std::string> array, int32_t stpos,
            int32_t maxpos, int32_t& nxtpos, token& tk, token_arguments& args,
            const object_tables& names, std::string& errmes);
// The integer and the text of a token whose first record curcon stands at stpos; nread
// is the number of records used.
void wnnxti(int32_t unit, std::span<const std::string> array, int32_t stpos, int32_t maxpos,
            std::string_view curcon, int32_t& tkint, int32_t& nread, std::string& errmes);
void wnnxtc(int32_t unit, std::span<const std::string> array, int32_t stpos, int32_t maxpos,
            std::string_view curcon, std::string& chr, int32_t& lchar, int32_t& nread,
            std::string& errmes);

// Writes one token at stpos (tkint for integer types, tkchar for texts and operators);
// nrec is the number of records. With prelim nothing is written and nrec is the count
// (0 with a file unit). dname names the array's capacity in messages.
void wnttk0(int32_t unit, std::string_view dname, std::span<std::string> array, int32_t stpos,
            std::string_view tktp, int32_t tkint, std::string_view tkchar, int32_t& nrec,
            bool prelim, std::string& errmes);
// The records of one token, as wnttk0 writes them.
std::vector<std::string> encode(std::string_view tktp, int32_t tkint, std::string_view tkchar, std::string& errmes);

// wnttk0 without counting mode, under its own call-trace name.
void wnttk1(int32_t unit, std::string_view dname, std::span<std::string> array, int32_t stpos,
            std::string_view tktp, int32_t tkint, std::string_view tkchar, int32_t& nrec,
            std::string& errmes);

// Sets logarr(tkint) = logval for every token of type sptktp from start to end; nothing
// when start lies beyond end.
void wntoix(int32_t expun, std::span<const std::string> exparr, int32_t start, int32_t end,
            std::string_view sptktp, char logval, std::span<char> logarr, std::string& errmes);

}  // namespace token_records

// One fixed-length record of a direct-access unit: the record length is record's size.
// A read or write error stops (classes 23700 and 23600) with errmes as the status; a
// record beyond the end of the file stops as an end of file (class 23500).
void wngtrc(int32_t unit, int32_t recno, std::string& record, std::string& errmes);
void wnptrc(int32_t unit, int32_t recno, std::string_view record, std::string& errmes);

// Component numbers as text: the one parser of lists of numbers and ranges ("3", "1-4",
// "2, 5 - 7") that users type at the terminal, in a Stored-input file or after a
// variable's name in a Command-file statement; the line reader that drives it for
// terminal answers; and the compact printer of such lists, runs of consecutive numbers
// written as ranges.
//
// A list is parsed piece by piece (a line or a word at a time); the parser's state
// between pieces is one instance for the whole program, so lists are parsed one at a
// time, and starting a list (action 's' or 'w') resets it. Vectors are spans whose entry
// k (1-based) lies at index k - 1.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace component_text {

// Parses one piece of a list. action: 's' first piece, 'c' a further piece, 'e' the last
// piece, 'w' the only piece. The numbers go to comp(skip+1 ..) (capacity dcomp, named
// dname), nsofar counting them and isinc telling whether they are strictly increasing
// (both carried by the caller from piece to piece). The list ends after ntot numbers
// (ntot > 0), at the first word that is not part of it (endni) or at ";" (endsco):
// exactly one of the three. dupok accepts repeated numbers. ok false after an error
// shown to the user (the caller decides whether to ask again); fndend and endpos: the
// end of the list was found in this piece, and where. With knvcsz the list belongs to
// variable vcname of vcsize components, named in the stop for too many components.
void clcmp2(char action, std::string_view line, bool knvcsz, std::string_view vcname, int32_t vcsize,
            int32_t dcomp, std::string_view dname, std::span<int32_t> comp, int32_t skip, int32_t ntot,
            int32_t& nsofar, bool& ok, bool& isinc, bool& fndend, int32_t& endpos, bool endni, bool endsco,
            bool dupok, std::string& errmes);
// clcmp2 without a known variable.
void clcmp(char action, std::string_view line, int32_t dcomp, std::string_view dname, std::span<int32_t> comp,
           int32_t skip, int32_t ntot, int32_t& nsofar, bool& ok, bool& isinc, bool& fndend, int32_t& endpos,
           bool endni, bool endsco, bool dupok, std::string& errmes);

// Store one number, or the range int1..int2, after the nsofar numbers of the list.
// ernum: 0 stored, 1 a duplicate (erval the number), 2 a range with int1 > int2 (nothing
// stored), 3 no room (erval the capacity needed, nothing stored).
void pone(int32_t dcomp, std::string_view dname, std::span<int32_t> comp, int32_t skip, int32_t int_,
          int32_t& nsofar, bool& isinc, int32_t& ernum, int32_t& erval, std::string& errmes);
void prange(int32_t dcomp, std::string_view dname, std::span<int32_t> comp, int32_t skip, int32_t int1,
            int32_t int2, int32_t& nsofar, bool& isinc, int32_t& ernum, int32_t& erval, std::string& errmes);

// Reads lines from the terminal or Stored-input file until ntot numbers (no repeats)
// have been read into comp(skip+1 ..); lines are llinew characters wide (at most 200:
// a wider request is warned about and leaves "W-INPUT LINE SHORTENED IN RDCMP").
// reply "ok", or "no" after a line the parser refused.
void rdcmp(int32_t dcomp, std::string_view dname, std::span<int32_t> comp, int32_t ntot, int32_t skip,
           int32_t llinew, std::string& reply, std::string& errmes);

// Prints comp(nignor+1 .. nignor+total) on unit (0 the terminal and LOG) in lines of at
// most maxwid (at most 200) characters: runs of three or more consecutive numbers as
// "a - b", items joined by ", ", each line led by a blank.
void prcmp(int32_t unit, int32_t ndim, std::span<const int32_t> comp, int32_t total, int32_t nignor,
           int32_t maxwid, std::string& errmes);
// Fills one line (width actwid used) with as many of the numbers as fit; ndone of them.
void prcmpc(int32_t ndim, std::span<const int32_t> comp, int32_t total, int32_t nignor, int32_t maxwid,
            std::string& line, int32_t& actwid, int32_t& ndone, std::string& errmes);
// Appends the run comp(stseq .. endseq) of consecutive numbers to a line of width
// positions (chleft free); newdn of its numbers were placed, isroom false when not all.
void prseqc(std::span<const int32_t> comp, int32_t stseq, int32_t endseq, int32_t width, int32_t& chleft,
            std::string& line, int32_t& newdn, bool& isroom, std::string& errmes);

}  // namespace component_text

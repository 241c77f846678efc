// The Command file in memory (module qdcm): its lines after parameter substitution, and
// the verified statements in one character store, each with a start and an end position.
// Handlers find statements by their leading keywords, read words and values from them and
// mark them taken through the access routines below. The store is shared state; the
// routines reach it directly.
//
// Positions in the store count from 1. Statement i (1..ncm) is cmch(|cmst(i)|) ..
// cmch(cmen(i)): its words joined by one blank, keywords in full, the last word ";".
// cmst(i) is negated once a handler has taken the statement.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qdcm {

constexpr int32_t cmf_line_length = 512;  // one line of the Command file

struct qdcm_t {
  // Lines, 1..dimcmflines (element 0 unused), each 512 characters.
  std::vector<std::string> cmflines;
  bool cmflines_allocated = false;
  int32_t dimcmflines = 0;
  int32_t numcmflines = 0;
  // Statement store: cmch positions 1..mmcmch (cmch[p-1]), cmst/cmen 1..mmcm (element 0
  // unused).
  std::string cmch;
  std::vector<int32_t> cmst;
  std::vector<int32_t> cmen;
  bool store_allocated = false;
  int32_t ncm = 0;
  int32_t mmcm = 0;
  int32_t mmcmch = 0;

  void reset() { *this = qdcm_t{}; }
  // Character at store position p (1-based).
  char ch(int32_t p) const { return cmch[static_cast<size_t>(p - 1)]; }
  // The text of statement i (its start taken as |cmst(i)|).
  std::string statement(int32_t i) const;
  // Whether statement i has been taken.
  bool taken(int32_t i) const { return cmst[static_cast<size_t>(i)] < 0; }
};
extern qdcm_t state;  // the one store of the run

// Allocates cmflines with nlines blank lines (freeing the old ones first).
void qdalcmfl(int32_t nlines, std::string& errmes);
// Store allocation: 'p' first allocation, 'd' deallocate then allocate; contents are not
// kept. nslots statement slots, nchars characters.
void qdalcm(char action, int32_t nslots, int32_t nchars, std::string& errmes);
// Frees cmflines; stops (class 24300) when they are not allocated.
void qddacmfl(std::string& errmes);

// The text in double quotes.
std::string quoted(std::string_view s);
// Puts text into an out field: a non-empty field keeps its length, an empty one takes
// the text whole.
void put_out(std::string& field, std::string_view text);

}  // namespace qdcm

// Word number nword (runs of non-blank characters) of str: found, its first and last
// positions. nword below 1 stops with "E 1 110".
void cmsubw(std::string_view str, int32_t nword, bool& found, int32_t& stpos, int32_t& endpos,
            std::string& errmes);
// Statement cmdnum from its position cpos (1 = its first character) to its end into the
// field cmd (blank-padded, cut to cmd's length); nothing when cpos lies beyond the end.
void cmrfpc(int32_t cmdnum, int32_t cpos, std::string& cmd);
// The first free statement whose leading words equal those of the phrase keywrd (case
// ignored); it is taken. number 0 when there is none.
void cmgnck(std::string_view keywrd, int32_t& number, std::string& errmes);
// In statement cmdnum, from its position positn, skips `skip` words and returns the next
// one in the field `word` (blank-padded, cut; an empty field receives the word whole) and
// in nextp the position just after it. Does not take the statement. No such word: stop.
void cmgnwc(std::string& word, int32_t cmdnum, int32_t positn, int32_t& nextp, int32_t skip,
            std::string& errmes);
// The word after skipping `skip` words from position startp of statement cmdnum must be
// exword (case ignored); otherwise a "Semantic" display and a stop (class 15500).
void cmexwd(std::string_view exword, int32_t startp, int32_t& nextp, int32_t skip, int32_t cmdnum,
            std::string& errmes);
// Value word number wrdno of the statement that begins with keywd, converted by exval:
// 'c' text into cval (a field), 'i' integer into ival, 'r' real into rval. The word after
// it must be ";", and a second such statement is an error.
void cmpsc(std::string_view keywd, char exval, int32_t wrdno, bool& found, std::string& cval,
           int32_t& ival, float& rval, std::string& errmes);
// cmpsc with 'c'; value becomes the letter of opts that equals the word's first character
// in either case. Absent statement: value unchanged.
void cmpsoc(std::string_view keywd, int32_t wrdno, std::string_view opts, bool& found, char& value,
            std::string& errmes);
// "<keywd> = yes|no ;": sets log and prints "(ymes.)" or "(nmes.)"; absent: log unchanged.
void cmpyn(std::string_view keywd, bool& log, std::string_view ymes, std::string_view nmes,
           std::string& errmes);
// Shows statement cmdnum with a "?" under store position cmchps and the line
// " %% Syntax|Semantic error in Command file statement number ...". type "sy" or "sm".
void cmsep(std::string_view type, int32_t cmdnum, int32_t cmchps, std::string& errmes);

// The statement "debug options = ... ;": sets debg(n) for each number n (1..mmdebg).
// debg has mmdebg + 1 elements, element 0 unused.
void cmdbop(int32_t mmdebg, std::span<bool> debg, std::string& errmes);
// Counts the extra statements by kind (all 0 when iscmdf is false). debg as for cmdbop
// (option 81 prints the counts).
void mzcexs(bool iscmdf, int32_t& nexfl, int32_t& nexst, int32_t& nexss, int32_t& nexwr,
            int32_t& nexds, int32_t& nexig, int32_t& nextr, std::span<const bool> debg,
            std::string& errmes);

// Duplicate-name hash table (module qddup1) and the duplicate check qdcda. One shared
// open-addressing table whose slots hold positions (from 1) in an array of names that the
// caller owns; -1 marks an empty slot. Names are compared over their first
// lenstringstocheck characters (shorter ones padded with blanks), optionally after
// turning both to upper case.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qddup1 {

struct qddup1_state {
  std::vector<int32_t> hashtable;  // slot i is element i-1
  bool hashtable_allocated = false;
  int32_t lenhashtable = 0;        // 0 when there is no table
  std::vector<std::string> dupteststrings;  // 12-character test names
  bool dupteststrings_allocated = false;
  int32_t dimdupteststrings = 0;
  // What qdcda keeps between calls.
  std::string previousaction = std::string(20, ' ');
  int32_t previousendpos = 0;
  int32_t previousskips = 0;
  void reset() { *this = qddup1_state(); }
};
extern qddup1_state qddup1_vars;

// hash = (ELF hash of value without its trailing blanks, read from the last character to
// the first) mod tablesize + 1. A tablesize of 0 or less gives 0 (no slot).
void qdelfhsh(std::string_view value, int32_t tablesize, int32_t& hash, std::string& errmes);
// Looks s up with linear probing. stat 1: name `pos` of theset equals s; stat 0: s is not
// in the table and pos is the empty slot where its position belongs (pos 1 without any
// look-up when sizset is 0). skips grows by one for each occupied slot passed over.
// Only the first sizset names of theset are looked at, each cut to lenstring characters.
void qdhashpr(std::string_view s, std::span<const std::string> theset, int32_t sizset,
              int32_t lenstring, int32_t lenstringstocheck, bool ignorecase,
              std::span<const int32_t> hashtable, int32_t sizhash, int32_t& pos, int32_t& stat,
              int32_t& skips, std::string& errmes);
// "p" makes the table (which must not exist), "d" releases and makes it anew; either way
// max(n1, 1) slots, all empty.
void allhst(std::string_view action, int32_t n1, std::string& errmes);
// Releases the table when there is one.
void dallhst(std::string& errmes);
// "p" makes dupteststrings with desval entries; "d" makes it desval long keeping its entries.
void alldup1(std::string_view action, int32_t desval, std::string& errmes);
void dalldup1(std::string& errmes);
// Releases the table and dupteststrings, each when it exists.
void qdedp1(std::string& errmes);

}  // namespace qddup1

// Whether the first numstrings names of chararray hold two equal names. action "first"
// scans once and releases the table; "allfirst" scans until the first duplicate and keeps
// the table; "allcontinue" resumes after the later name of the last duplicate found. The
// caller releases the table of a resumable scan with qddup1::dallhst.
void qdcda(std::string_view action, int32_t numstrings, std::span<const std::string> chararray,
           int32_t lenstringstocheck, bool ignorecase, bool& isdup, int32_t& duppos1,
           int32_t& duppos2, std::string& errmes);

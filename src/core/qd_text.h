// Text scanning, case and character helpers: words and numbers out of text lines,
// character classes, case-blind comparison, quotes and control characters.
// Text arguments are fixed-length fields: a routine that fills a field (std::string&)
// keeps its length and pads with blanks. Positions count from 1. None keeps state.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Words of a line. A word is a run of characters other than blank and HT; with isspch
// each character of spch is a word by itself; with quotsp a double-quoted text
// (quotes included) is one word. found false when no word is left.
void qdgnw3(std::string_view line, int32_t startp, bool isspch, std::string_view spch,
            bool quotsp, bool& found, int32_t& tstart, int32_t& tend, std::string& errmes);
void qdgnw2(std::string_view line, int32_t startp, bool isspch, std::string_view spch,
            bool& found, int32_t& tstart, int32_t& tend, std::string& errmes);
void qdgnwl(std::string_view line, int32_t startp, bool& found, int32_t& tstart,
            int32_t& tend, std::string& errmes);

// Numbers from text.
void qdctip2(std::string_view chstr, bool& alldigits, bool& okbuttoolarge, std::string& mess,
             int32_t& int_, std::string& errmes);
void qdctip(std::string_view chstr, bool& isint, int32_t& int_, std::string& errmes);
void qdctai(std::string_view chstr, bool& isint, int32_t& int_, std::string& errmes);
void qdcti8p(std::string_view chstr, bool& isinti8, int64_t& inti8, std::string& errmes);
void qdalldg(std::string_view thisstring, bool& arealldigits, std::string& errmes);
// Returns its status in errmes.
void qdchti(std::string_view char1, int32_t& int1, std::string& errmes);
// Returns its status in errmes.
void qdchti8(std::string_view char1, int64_t& int8, std::string& errmes);
void qdchtr(std::string_view ch, bool& isok, float& value, std::string& errmes);
void qdchtdbl(std::string_view ch, bool& isok, double& value, std::string& errmes);
// Comma list of unsigned integers into values(1..numvalues); maxnumvalues is the room
// of values (and never more than values.size() entries are written).
void qdpli(std::string_view inputstring, int32_t maxnumvalues, int32_t& numvalues,
           std::span<int32_t> values, bool& doneok, std::string& errmes);
// qdpli, with the room of values, on a list of at most `maxitems` items (counted by its
// commas) and `maxlength` characters; a longer list is refused (doneok false, no values)
// without being parsed, so that the parser is never asked beyond its room. Returns the
// number of items the list has.
int64_t qdpli_bounded(std::string_view inputstring, int64_t maxitems, size_t maxlength, int32_t& numvalues,
                      std::span<int32_t> values, bool& doneok, std::string& errmes);

// Characters, case and quotes.
void qdisdg(char ch, bool& answer, std::string& errmes);
void qdislt(char ch, bool& answer, std::string& errmes);
void wntrcs(std::string& string, std::string_view type, std::string& errmes);
void iccheq(std::string_view name1, std::string_view name2, bool& answer, std::string& errmes);
void icceq2(std::string_view name1, std::string_view name2, bool& answer, std::string& errmes);
void initch(std::string& char_, std::string_view ch, std::string& errmes);
void qdrcst(std::string& chstring, std::string_view inchar, std::string_view outchar,
            std::string& errmes);
void qdfplc(std::string_view chstr, std::string_view desch, bool& found, int32_t& pos,
            std::string& errmes);
int32_t nlfnam(std::string_view name, int32_t maxlen, std::string& errmes);
void qdomq(std::string& string, std::string& errmes);
void qdadqn(std::string_view inputstring, std::string& outputstring, std::string& errmes);
void qdrmcc2(std::string_view instr, std::string_view spstr, std::string_view igstr,
             char repchar, bool makeoutputstring, std::string& outstr, bool& anycc,
             int32_t& fstpos, int32_t& numcc, std::string& errmes);
void qdrmcc(std::string_view instr, std::string_view spstr, std::string_view igstr,
            std::string& outstr, bool& anycc, int32_t& fstpos, std::string& errmes);

// Closing and rewinding. Closing never gives the unit back to the unit table: the caller
// does that with the action "end" afterwards.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Closes `unit` with "keep" or "delete" (lower case, trailing blanks ignored), up to four
// tries one second apart. A temporary copy is deleted even when kept. When `errmes`
// already holds an error, a wrong status word keeps the file. After a successful close
// the temporary-copy mark is cleared and the registered-file entry removed.
void clfile(int32_t unit, std::string_view status, std::string& errmes);
// Closes a sequential file: rewinds it, drops its header-array index, closes it through
// clfile and clears its header-array flag.
void clseq(int32_t unit, std::string_view status, std::string& errmes);
// Rewinds the unit; a failure is reported once (not when errmes already holds an error).
// Output that cannot be written out first (a full disk) stops the run as a failed write.
void qdrew(int32_t un, std::string& errmes);
// Closes a header-array file the run has just written, after its headers are listed and
// checked for duplicates (clnw4bh4 of the header-array layer); the unit must carry the
// header-array flag.
void clnwhf(int32_t unit, std::string_view status, std::string& errmes);
// Positions the file on `unit` after its last record ("header": after its last byte) so
// that the next write appends. Kinds "header", "formatted", "unformatted" (any case).
void endseq(int32_t unit, std::string_view ftype, bool& endok, std::string& errmes);

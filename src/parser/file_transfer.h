// The FILE statement (wnsfl), the TRANSFER statement (wnstr) and the duplicate-header
// checks of WRITE and TRANSFER statements (wnswtr), as extra statements of the Command
// file use them. Each parser reads the statement from the read position on, reports its
// errors against the Command-file statement (parser/parser_state.h) with a one-line
// explanation on the terminal, the LOG and the INF file, fills the next free row of its
// table and commits it (raising the count) only at the final ";" of a statement free of
// errors.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "parser/parser_state.h"

// FILE-STATEMENT = [ "(" QUALIFIER { "," QUALIFIER } ")" ] LOGICAL-NAME [ "actual name" ]
//                  [ #information# ] ";"
// eof: the text ended before ";". tbn: the committed row (the new numfl), unchanged when
// nothing is committed. fllab receives the information, blank-padded or cut to its size.
void wnsfl(bool& eof, int32_t& tbn, std::string& fllab, const wnsdec::cmf_args& cm, std::string& errmes);

// TRANSFER-STATEMENT = [ "(" IFHEADEREXISTS ")" ] ( "header" | UNREAD | UNWRITTEN )
//                      FROM FILE source TO ( FILE destination | UPDATED FILE ) ";"
// tbn: the committed row (the new numtr), 0 when nothing is committed.
void wnstr(bool& eof, int32_t& tbn, const wnsdec::cmf_args& cm, std::string& errmes);

// Whether an earlier statement already puts header wrhead (or " % r" / " % w" of a
// transfer of all unread / unwritten headers) on file wrflno: wrfltp 'w' the new file
// wrflno, 'u' the updated version of wrflno. The committed WRITE, TRANSFER and READ rows
// are compared; a transfer's own source is read from row numtr + 1. A clash is a semantic
// error at sttok with its explanation, and notok true.
// Stops on failure (wrflno below 1, a blank header or an unknown wrfltp).
void wnswtr(int32_t wrflno, std::string_view wrhead, char wrfltp, int32_t sttok, bool& notok,
            const wnsdec::cmf_args& cm, std::string& errmes);

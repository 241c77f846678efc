// Prompted opening (a file name asked for at the terminal or taken from the Stored-input
// file) and opening of direct-access files of fixed-length records.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// General prompted open. With `knownm` the name is `name` and nothing is asked; otherwise
// the user is asked for it, offered `defnm` (when `offdef`) that an empty reply accepts.
// With `appsuf` the suffix is appended unless the name already ends with it (letter case
// ignored). The file is opened through the central opening with `status` and `ftype`;
// `usnam` receives the name tried (a fixed field when non-empty; an empty one takes the
// name whole) and `lusnam` its length. A failed attempt stops the run for an essential
// file (`ftfail`) or in batch; in recovery mode the user may try another name. A failure
// never leaves a file connected to the unit.
void opsfl(int32_t unit, bool knownm, std::string_view name, std::string_view status, std::string_view ftype,
           bool appsuf, std::string_view suffix, bool offdef, std::string_view defnm, int32_t dsrecl,
           int32_t& acrecl, std::string& usnam, int32_t& lusnam, bool ftfail, bool& openok, std::string& errmes);
// Asks for a full name including any suffix; no default, not essential. `fname` receives
// the name used.
void opfile(int32_t unit, std::string_view status, std::string_view ftype, std::string& fname, bool& openok,
            std::string& errmes);
// Opens the known name `namexs` with `suffix` appended, without a question; `fname`
// receives the name used.
void opflps(int32_t unit, std::string_view status, std::string_view ftype, std::string_view namexs,
            std::string_view suffix, std::string& fname, bool& openok, std::string& errmes);
// Asks whether to enter another file name (batch: stop).
void qddfnm(bool& tryag, std::string& errmes);

// Direct-access files: status "old" or "new", form "formatted" or "unformatted" (letter
// case ignored). The record length is numc characters (formatted) or numc + 4 * (numi +
// numr) bytes (unformatted: numc characters, numi 4-byte integers, numr 4-byte reals).
// opdpfn checks its words, opens through opdir and reports a failure or echoes the open.
void opdpfn(int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype, int32_t numc,
            int32_t numi, int32_t numr, bool& openok, std::string& errmes);
// Opens for direct access: an old file read only; a new file replacing an existing one
// (deleted with a note). Registered for the error stop (kept) when open; on failure the
// I/O status is printed and nothing stays connected. No retries.
// Stops on failure.
void opdir(int32_t unit, std::string_view fname, std::string_view status, std::string_view form, int32_t numc,
           int32_t numi, int32_t numr, bool& result, std::string& errmes);

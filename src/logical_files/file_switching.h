// Actual file names and read/write switching. All logical data files are read through
// one shared read unit and written through one shared write unit; at most one logical
// file is open on each (mzrun1 lfnord for the read unit, 0 none). Each logical file has
// up to nine versions, each with its own actual name (wnmzcom1 afn) and state letter
// (afs: 'r' open for reading, 'w' open for writing, 'k' closed and kept).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/table_columns.h"

// Checks that logical file arg1 lies in 1 .. mmnfl, version arg2 in 1 .. 9 and that the
// actual name afn(arg2, arg1) is not blank; otherwise a line and a stop (internal
// error). The name itself is not examined: the open reports such problems.
void mzcfn(int32_t mmnfl, const model_tables::column2<std::string>& afn, int32_t arg1, int32_t arg2,
           std::string& errmes);

// Switches `unit` to logical file newfno, version fsno: closes and keeps the file lfnop
// open on it (when not 0; lffop 'h' a header-array file being written), opens newfil
// for reading (type 'r', an existing file) or for writing at its end ('w') as a
// header-array ('h') or text ('t', recl must be 0) file, sets lfnop = newfno and the
// state letters in afs. The file taken off the unit gets the letter closed_state gives.
// A failed open stops the run ("E-New file not opened", class user) with the unit free
// and newfno not recorded as open; so does a failed move to the end of a file opened for
// writing ("E-Could not go to end of file"), after closing it untouched.
// Returns its status in errmes.
void mzcofl(std::string_view newfil, int32_t unit, int32_t& lfnop, char lffop, char type, char newfm,
            int32_t newfno, int32_t fsno, int32_t mmnfl, model_tables::column2<std::string>& afs, int32_t recl,
            std::string& errmes);

// The state letter of version fsno of a file closed after reading (direction 'r') or
// writing ('w'): the intermediate versions 3 to 7 are disposable ('d'), except those a
// servant wrote; every other version is kept ('k').
char closed_state(char direction, int32_t fsno);

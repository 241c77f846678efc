// Unformatted files in the two record formats that the family's builds write.
//
// Format F (this build's own): each record is a signed 4-byte little-endian length, the
// record's bytes and the length again.
// Format L (older builds): the byte 253, then each record as a leading length segment, the
// record's bytes and a trailing length segment. A segment holds a value V (below 2^30) in
// n + 1 bytes, n being 0 for V <= 63, 1 below 16,384, 2 below 4,194,304, else 3: the
// little-endian integer V * 4 + n. The leading segment holds the record length L, first
// byte first; the trailing one holds L + 1 + n_lead, last byte first.
//
// An existing unformatted file can be tested for the other format (refused by the
// sequential opening) or converted into a temporary copy in this build's format that is
// opened instead. Every length is checked against the file's size before it is used, so a
// damaged file or a file that merely looks like the other format is never trusted: the
// test reports it as not in that format.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// With the older-format test switched on: omess := 22 when the file is in format L.
void qdlahtbf(std::string_view filnam, int32_t& omess, std::string& errmes);

// convnm := filnam; with conversion switched on, a file in the other format is converted
// into a temporary copy whose name is returned in convnm, and isconv becomes true.
// `convnm` is a fixed field when non-empty (shorter than the name: stop).
void qdcvbf(std::string_view filnam, bool& isconv, std::string& convnm, std::string& errmes);

// Tests and converts one file by the build's tool-chain code; `echcon` echoes the
// conversion on the terminal. The conversion is tried up to 30 times, a failed try leaving
// no copy behind; when every try fails, a whole file of the build's own format (whose
// first record only looked like the other format's start) is opened as it is, and any
// other file stops the run as a damaged file ("E-Could not do file conversion").
void qdlahcvb(std::string_view filnam, bool echcon, bool& isconv, std::string& convnm, std::string& errmes);

// Reads the file `rdflnm` in format L ("lah", quick test "laq") or F ("fuj", quick test
// "fuq") and, with a write type "lah" or "fuj" (blank: read only), copies its records to
// `wrflnm` in that format. doneok: ended normally; result: the whole file was read in the
// requested format (and copied), or for a quick test, the first record is 4 bytes long
// and lies within the file. A copy is kept only when result is true.
void qdtclf(std::string_view rdfltp, std::string_view rdflnm, std::string_view wrfltp,
            std::string_view wrflnm, bool silent, bool& doneok, bool& result, std::string& errmes);

// Writes one format-L length segment of value rlen at the 1-based stream position `pos`
// of unit `wrun` (advanced past it): action "s" leading (first byte first), "e" trailing
// (last byte first). nextra := the segment's count n. Only the low 30 bits of rlen are kept.
void wr_lse(int32_t wrun, std::string_view action, int32_t rlen, int64_t& pos, int32_t& nextra,
            std::string& errmes);

// Reads one leading format-L length segment at the 1-based stream position `pos` of unit
// `rdun` (advanced past it). At the end of the file: eof true and rlen = rl_size = -1.
// A file ending inside the segment stops the run (class 23500).
void get_rl(int32_t rdun, bool silent, int64_t& pos, int32_t& rlen, int32_t& rl_size, bool& eof,
            std::string& errmes);

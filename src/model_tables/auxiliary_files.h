// The auxiliary statement and table files that the model compiler writes for the model:
// naming and opening them (mzoaxf), splitting the statement file at its loops
// (axs_splitting), and reading the statement file's header records (mzraxs).
//
// The statement file is an unformatted sequential file. Markers are records whose first
// four bytes are a name ("XSVN", "BENF", "KVEN", "BPNF", "BCBC"); the records after a
// marker begin with four characters and then hold 32-bit integers, 32-bit logicals
// (0 false) and fixed-width texts. A record of exactly 11 bytes is a statement record:
// four blanks, the 2-character kind, the statement-group number, a 1-character qualifier
// ('b' or 'e' for a loop statement of kind "lp").
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/qd_list.h"

// The version of the auxiliary files this runtime requires.
constexpr int32_t required_axs_version = 62;

// The statement file's header records, in the order they stand in the file, and the
// copies the main program keeps.
struct axs_header_t {
  int32_t vnofl = 0;  // "XSVN": version of the auxiliary files (0 when the marker is absent)
  // "BENF"
  int32_t numcvc = 0, xcvcsn = 0, numbvc = 0, xbvcsn = 0;
  int32_t numig = 0, tcsrig = 0, tcsmvc = 0;
  int32_t numin = 0;
  int32_t numfm = 0;
  int32_t topeqoccinfo = 0, topvcoccinfo = 0;
  // "KVEN": the interpreter's limits
  int32_t mxkvrs = 0, mxkvis = 0, mxkvlg = 0, mxkvop = 0, mxkvin = 0, mxkvrc = 0, mxkvic = 0, mxkvns = 0,
          mxkvstr = 0;
  // "BPNF" record 1: model-wide flags
  bool pgdods = false, pgdoeq = false, pgdoud = false, skpsmd = false, pgdsim = false, pgdost = false,
       lowmem = false, pgdowr = false, ndewk = false, extuf = false, extif = false, anyinu = false,
       ucshm = false, pcshm = false, oldtx = false, pgdoas = false, allexs = false;
  // record 2: counts
  int32_t numcs = 0, numvc = 0, numeq = 0, numfl = 0, numst = 0, numss = 0, numrd = 0, numwr = 0, numds = 0,
          nvcstn = 0, neqstn = 0, ncsstn = 0, numas = 0, numtr = 0, numcp = 0;
  // record 3
  int32_t neqpg = 0, ndspg = 0, nwrpg = 0, tnumce = 0, neqstp = 0;
  std::string inffil = std::string(512, ' ');  // record 4: the Information file
  std::string datexs = std::string(40, ' ');   // record 5: date of the auxiliary files
  // Copies for the main program.
  int32_t numdso = 0, numwro = 0, numaso = 0, numigo = 0, numflo = 0, numtro = 0, naspg = 0;
  bool dodso = false, dowro = false, doaso = false;
};

// Names and opens both auxiliary files, splits the statement file at its loops, and
// prints the table file's creation date. caller "mz" (a generated program: suffixes
// ".axs"/".axt") or "kv" (the interpreter: ".kvs"/".kvt"). axsfil and axtfil are fields
// of 512 characters holding the names without suffix (kept when no rule names them);
// iscmdf: a Command file drives the run.
void mzoaxf(std::string_view caller, std::string& axsfil, std::string& axtfil, int32_t& axsun, int32_t& axtun,
            bool& axsop, bool& axtop, bool iscmdf, std::string& errmes);

// Reads the header records of the statement file on axsun from its current position;
// the version must be rqvno. pgdocp becomes false when the model has no complementarities.
// Returns its status in errmes.
void mzraxs(int32_t axsun, int32_t rqvno, axs_header_t& h, bool& pgdocp, std::string& errmes);

namespace axs_splitting {

// Entry 1 the statement file's unit, entries 2, 3, ... the units of the loop files in the
// order of their loop begin records.
extern qd_list_int::list_int unit_list;

// Splits the closed statement file axsfile (with suffix) into one file per loop, using
// axsun to read it; leaves it closed. Each loop file holds its begin record, its body,
// the begin records of the loops nested directly in it and its end record; the loop files
// stay open, marked for deletion when closed or when the run stops.
void split_axs_loops(int32_t axsun, std::string_view axsfile);

// SWITCH_AXSUN of the first numloop loop-table entries: a begin points to its own loop
// file, an end (and any other entry) to the file of the enclosing level.
void assign_loop_axs_files(int32_t numloop);

}  // namespace axs_splitting


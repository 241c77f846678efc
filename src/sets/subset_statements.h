// SUBSET statements: each is executed once per run, in the pass its postsim flag calls
// for; it prints "'<small>' as a subset of '<big>'", places its map in the shared map
// store (kvinc6 ssmp from ssmpst) and builds it by element names ('e'), by element
// numbers read from a header ('n') or, for an implied subset ('s'), by composing the maps
// of a chain of earlier statements; 'f' builds no map. Entry i of the map is the position
// in the big set of element i of the small set.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/qd_dict.h"
#include "core/table_columns.h"

namespace mapping_methods {
// "Map Checks": the statement numbers (decimal text) of the SUBSET statements executed.
struct mapping_methods_t {
  qd_dict_str_int::dict_str_int mapping_checked;
  void reset() { mapping_checked = {}; }
};
extern mapping_methods_t mapping_methods_vars;

// Whether statement igno has been executed (the dictionary is created on first use).
bool checked(int32_t igno);
void set_checked(int32_t igno);
// Whether the current pass executes a SUBSET statement with postsim flag `postsim`.
bool pass_executes(char postsim);
}  // namespace mapping_methods

// SUBSET statement igno, unless executed already or not for this pass.
void mzniss(int32_t igno, std::string& errmes);
// The start of a SUBSET statement's execution: the statement must be one (else "E-Expect
// subset"), its sets sized; when this pass executes it, it is marked executed, echoed
// "'<small>' as a subset of '<big>'" and its subset number returned, else 0.
int32_t start(int32_t igno, std::string_view rname, std::string& errmes);
// Places the map of subset ssno (when this pass calls for it and it is not placed yet).
void mzniss2(int32_t ssno, std::string& errmes);
// The map of set setno1 in set setno2 by element names into ssmp(skip + 1 ...).
void mzssel(int32_t setno1, int32_t setno2, int64_t skip, std::string& errmes);
// The map as element numbers at `header` of logical file rdfno (made the file open on
// `unit` first when lfnord differs), litsz values in 1 .. bigsz, distinct, into
// ssmp(skip + 1 ...).
void mzssen(int32_t rdfno, int32_t& lfnord, int32_t rdfsno, int32_t mmnfl,
            const model_tables::column2<std::string>& afn, model_tables::column2<std::string>& afs, int32_t unit,
            std::string_view header, int32_t litsz, int32_t bigsz, int64_t skip, std::string& errmes);
// The number of SUBSET statements among statements 1 .. igno-1.
int32_t mznssbf(int32_t igno);

namespace subset_statements {
// The trimmed name of set setno.
std::string name_of(int32_t setno);
// Set setno exists and has its size; otherwise a stop under rname (internal error).
void check_set(int32_t setno, std::string_view rname, std::string& errmes);
// The element names of set setno (its block of stel), checked against the tables.
std::span<const std::string> names_of(int32_t setno, std::string_view rname, std::string& errmes);
// Map entries skip+1 .. skip+n lie within the map store; otherwise "E-DSSMP problem".
void check_room(int64_t skip, int64_t n, std::string_view rname, std::string& errmes);
// The start of a SUBSET statement's execution: the statement must be one (else "E-Expect
// subset"), its sets sized; when this pass executes it, it is marked executed, echoed
// "'<small>' as a subset of '<big>'" and its subset number returned, else 0.
int32_t start(int32_t igno, std::string_view rname, std::string& errmes);
// Places the map of subset ssno at the end of the maps in use (ssmpst = nssmp + 1) and
// grows the store to hold it.
void place_map(int32_t ssno, std::string& errmes);
}  // namespace subset_statements

// The SUBSET statement (wnsss) and the subset statements it implies (wnaddss).
//   SUBSET [ ( BY_ELEMENTS | BY_NUMBERS ) ] small IS SUBSET OF big
//          [ READ ELEMENT NUMBERS FROM FILE f HEADER "hd" ] ;
// The new subset is row numss + 1, committed at the final ";" of a sound statement: both
// sets known, of the same type, and (BY_ELEMENTS) every element of the small set in the
// big set.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>

#include "parser/parser_state.h"

// tbn: the new subset (0 when nothing is added); stp 'e' BY_ELEMENTS or 'n' BY_NUMBERS;
// enfn, enhd: the file (-1 TERMINAL) and header of the element numbers of BY_NUMBERS.
void wnsss(bool& eof, int32_t& tbn, char& stp, int32_t& enfn, std::string& enhd, const wnsdec::cmf_args& cm,
           std::string& errmes);

// Appends a subset row of type 's' for every relation that follows in one step from
// subset row thisssno (its big set a subset of t, or t a subset of its small set) and is
// not yet a row, each with its own statement group of kind "ss", and tells the user which
// statements were added. numnewss: the rows appended. The rows and groups must fit in
// the tables' capacities, else the run stops with a parameter-limit message.
void wnaddss(int32_t thisssno, bool ignorepostsimss, int32_t& numnewss, std::string& errmes);

// Appends the subset row "small is subset of big" by elements, with the postsim flag
// `postsim`, and its statement group of kind "ss" (the group's line and column those of
// the group before it); returns the row. Row and group must fit in the tables'
// capacities, else the run stops with a parameter-limit message.
int32_t append_subset_row(int32_t small, int32_t big, char postsim, std::string& errmes);

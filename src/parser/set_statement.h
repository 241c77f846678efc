// The SET statement (wnsst) as an extra statement of the Command file:
//   SET [ ( INTERTEMPORAL | NON_INTERTEMPORAL ) ] name [ #label# ] followed by
//     SIZE k ;  |  SIZE c ;  |  MAXIMUM SIZE c ;  |  MAXIMUM SIZE k SIZE c ;
//     [ SIZE k | MAXIMUM SIZE k ] READ ELEMENTS FROM FILE f HEADER "hd" ;
//     ( a, b, c1 - c9 ) ;                       (fixed elements)
//     [ SIZE k | MAXIMUM SIZE k ] ( p[0] - p[NT] ) ;   (intertemporal elements)
// The new set is row numst + 1 of the set table, committed (numst raised) at the final
// ";" of a sound statement. Listed elements are written at once to the element work file
// (unit wnsdec::state.eltun) from record tpstel + 1 on; the completion gives them to the
// set and raises tpstel. Sets defined by "=" are not checked by this program: they stop
// the run clearly.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>

#include "parser/parser_state.h"

namespace wnsdec {

// What a sound SET statement hands to the checking run for the set's columns.
struct set_statement_t {
  int32_t tbn = 0;    // the new set, 0 when nothing is committed
  char szst = 'u';    // size: 'f' fixed, 'c' coefficient szcn, 'e' elements, 'i' intertemporal
  int32_t elfn = 0;   // READ ELEMENTS: logical file and header
  std::string elhd = std::string(4, ' ');
  int32_t szcn = 0;   // the size coefficient
  int32_t iscn = -1, iecn = -1, isin = 0, iein = 0;  // intertemporal first and last terms
  std::string istm = std::string(6, ' ');            // intertemporal stem
};

}  // namespace wnsdec

// tpstel: element records in use on the element work file (in and out).
void wnsst(bool& eof, int32_t& tpstel, wnsdec::set_statement_t& out, const wnsdec::cmf_args& cm,
           std::string& errmes);

// The SET statement (wnsst) as an extra statement of the Command file:
//   SET [ ( INTERTEMPORAL | NON_INTERTEMPORAL ) ] name [ #label# ] followed by
//     SIZE k ;  |  SIZE c ;  |  MAXIMUM SIZE c ;  |  MAXIMUM SIZE k SIZE c ;
//     [ SIZE k | MAXIMUM SIZE k ] READ ELEMENTS FROM FILE f HEADER "hd" ;
//     ( a, b, c1 - c9 ) ;                       (fixed elements)
//     [ SIZE k | MAXIMUM SIZE k ] ( p[0] - p[NT] ) ;   (intertemporal elements)
// The new set is row numst + 1 of the set table, committed (numst raised) at the final
// ";" of a sound statement. Listed elements are written at once to the element work file
// (unit wnsdec::state.eltun) from record tpstel + 1 on; the completion gives them to the
// set and raises tpstel.
//   = a ;  |  = a x b ;  |  = a RANKED ( UP | DOWN ) BY v ;
//   = expression of sets and "quoted" elements with UNION, INTERSECT, +, -, \ and ( ) ;
// A set defined by a condition, "= (ALL, i, S: ...)", is refused in extra statements.
// An expression is stored as terms in the set-expression tables (command_file/mzbas1.h)
// and, when every set in it has listed elements, evaluated at once onto the element work
// file. The subset relations a form implies are appended to the subset table, each with a
// statement group of kind "ss", when the statement completes.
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
  // Sets defined by "=": the form ('e' expression, 'p' product, 'r' ranked, '=' equality,
  // blank otherwise); 'e' when subset rows were implied, 'C' for a - b of a set b without
  // element names; the last subset row implied (0 when none).
  char stcui = ' ';
  bool setcnd = false;  // defined by a condition (refused in extra statements)
  char stp = ' ';
  int32_t tbn2 = 0;
};

}  // namespace wnsdec

// tpstel: element records in use on the element work file (in and out).
void wnsst(bool& eof, int32_t& tpstel, wnsdec::set_statement_t& out, const wnsdec::cmf_args& cm,
           std::string& errmes);

// The WRITE and DISPLAY statements (wnsrwd) as extra statements of the Command file:
//   WRITE [ ( qualifier { , qualifier } ) ] { quantifier } name [ arguments ] location
//         [ #information# ] ;
//   WRITE ( ALLSETS ) TO ( TERMINAL | FILE f ) [ #information# ] ;
//   WRITE ( TABLE ... ) name [ ( sets and "elements" ) ] { : name } location [ #info# ] ;
//   DISPLAY [ ( POSTSIM ) ] { quantifier } name [ arguments ] [ #information# ] ;
// with the write qualifiers SET, ALLSETS, BY_ELEMENTS, PostSim, TABLE, ShortSetElt,
// LongSetElt, NoFirstCol, the quantifiers and arguments of parser/argument_lists.h (or,
// without quantifiers, a list of sets and elements after the name) and the location
// clause of parser/location_clause.h. The elements of sets known only at run time that
// the arguments name add one-element sets and subsets, each with its statement group
// after the statement's own (the caller moves the statement's group behind them).
// Every routine here returns its status in errmes.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "parser/argument_lists.h"
#include "parser/parser_state.h"

namespace wnsdec {

// The row that a sound statement gives the write or display table.
struct write_display_t {
  int32_t tbn = 0;                  // the new row (numwr or numds)
  int32_t xwrcsn = 0, xwrfln = 0;   // write: name (minus a set), file (-1 terminal)
  std::string xwrhd = std::string(4, ' ');
  std::string xwrlb = std::string(80, ' ');
  std::string xwrln = std::string(70, ' ');
  char xwrvltp = 'c', xwrmaptp = ' ', wrtype = 'c';
  bool xwrvar = false;
  int32_t xdscsn = 0;               // display: coefficient, or minus a variable
  std::string xdslb = std::string(80, ' ');
  std::array<int32_t, 7> xrdarg{};  // per argument its set, or minus an element's number
  char xigpsim = ' ';               // 'y': a postsim statement
  int32_t xigsc = 0, xigec = 0;     // positions of the statement's first and last token records
};

}  // namespace wnsdec

// igtype "wr" or "ds" (any other stops). The sets in which element arguments were found
// are left in wnsdec::wnsrwd1 (parser/argument_lists.h). The count numwr / numds grows at the ";" of a
// statement that the run keeps (no error in it or before it); the caller fills that row.
// While the run is free of errors the statement's token records are appended to `rec`,
// from "op" BWRIT / BDISP to "op" EWRIT / EDISP (the "ar" -1 of WRITE (ALLSETS) always).
void wnsrwd(std::string_view igtype, bool& eof, wnsdec::write_display_t& out, wnsdec::token_buffer_t& rec,
            const wnsdec::cmf_args& cm, std::string& errmes);

// The location clause of SET, SUBSET and WRITE statements (wnsloc):
//   'r'  FROM ( TERMINAL | FILE name [ HEADER "hd" ] )
//   'w'  TO ( TERMINAL | FILE name [ HEADER "hd" [ LONGNAME "long name" ] ] )
//   'S'  TO ( TERMINAL | FILE name )                 (WRITE (ALLSETS))
// The caller starts the clause with subst 1 and passes it one token per call until done
// or syer; after done with tkproc false it treats the same token itself. The logical name
// is looked up among the declared files and tested against the use (type, form, header,
// long name); semantic errors let the clause go on.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "parser/lexer.h"

namespace wnsdec {

// The clause's state between calls and its results.
struct location_t {
  char loctp = 'r';    // 'r', 'w', 'S' (becomes 'w' on the first call)
  int32_t subst = 1;   // 1 at the start of the clause
  bool hdreq = false;  // a header-array file is required
  int32_t fileno = 0;  // row of the logical file, -1 TERMINAL, 0 not declared
  std::string header = std::string(4, ' ');
  std::string lname = std::string(70, ' ');
  bool done = false, syer = false, tkproc = false;
};

}  // namespace wnsdec

// One token of the clause. A type other than 'r', 'w', 'W' and 'S' stops the run.
void wnsloc(wnsdec::location_t& loc, const wnsdec::token_t& tok, const wnsdec::cmf_args& cm, std::string& errmes);

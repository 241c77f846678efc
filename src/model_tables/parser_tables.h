// The parser's table record `table`: the entries the parser makes that no statement
// declares (system set names, intersection sets; mappings are table::wnaddmf in
// model_tables/mapping_tables.h), the default rows of new statement entries, the name of a
// coefficient or variable in generated code, and the parser-only tables with their
// allocators ("p" first allocation, "d" again keeping the rows, "dnc" again keeping
// nothing).
//
// The row routines write only the columns that are allocated and hold the row: a table
// allocated without its parser-side columns keeps them untouched. None of these
// routines makes a call-trace entry.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/table_columns.h"

namespace table {

// The parser-only tables. The index names themselves are those of kvinc5
// (command_file/sim_settings.h: innam, numin, mmnin); the other index columns are here.
struct parser_tables_t {
  model_tables::column<int32_t> inmap, inlsbn, inblsbn, extin;
  model_tables::text_column indexinloop{1}, inocsm{1};
  int32_t numomt = 0, mmnomt = 0;
  model_tables::column<int32_t> omtvrn;  // omitted variables
  int32_t numbst = 0, mmnbst = 0;
  model_tables::column<int32_t> bsteqn, bstvrn;  // backsolves: equation, variable, type
  model_tables::text_column bsttp{1};
  int32_t numzd = 0, mmnzd = 0;
  model_tables::text_column zdtype{2}, zdrc{20};  // zero-divide settings
  model_tables::column<int32_t> zdcsn;
  bool doubleprechere = false;  // names in generated code carry "DBL"

  void reset() { *this = parser_tables_t{}; }
};
extern parser_tables_t vars;

// The first name "SYS<k>" (k = 1, 2, ...) that none of stnam(1..numst) has, letter case
// and trailing blanks ignored, cut or blank-padded to newsetname's length.
void wnfindsyssetname(int32_t mmnst, int32_t numst, const model_tables::text_column& stnam, std::string& newsetname,
                      std::string& errmes);
// The lowest set with element status "E" whose expression is exactly setno1 intersect
// setno2 (operand order matters); found false and setnofound 0 when none is.
void wnfindsetint(int32_t setno1, int32_t setno2, bool& found, int32_t& setnofound, std::string& errmes);
// A new set numst, setno1 intersect setno2 as its expression, named S<n1>INTS<n2> (or a
// system name when that is taken), with two new subset rows: the new set in each operand.
// The tables grow when full. The caller sets the postsim flags.
void wnaddsetint(int32_t setno1, int32_t setno2, std::string& errmes);

// Default values of a new row of each statement table.
void wnnewig(int32_t igno);
void wnnewst(int32_t stno);
void wnnewcs(int32_t csno);
void wnnewvc(int32_t vcno);
void wnneweq(int32_t eqno);
void wnnewfm(int32_t fmno);
void wnnewrd(int32_t rdno);
void wnnewud(int32_t udno);

// The name in generated code of coefficient ("cs"), updated coefficient ("uc") or
// variable ("vc") csvcno: C00012, U00012, V00007, with "DBL" behind when doubleprechere.
void wncdcuvn(std::string_view csvctp, int32_t csvcno, std::string& outputstring, int32_t& lenoutputstring,
              std::string& errmes);

// Allocators of the parser-only tables and of the parser-side statement columns.
void wnanin(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnaomt(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnabst(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnacsf(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnasmv(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnacst(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
// Under "d" and "dnc" nothing changes when the capacity is already at least desval.
void wnavrs(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
// "p" and "d" only; under "d" nothing changes when the capacity is already at least desval.
void wnalvcoccinfo(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnaleqoccinfo(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
// "d" frees and allocates afresh (nothing kept); any other word allocates.
void wnavst(std::string_view action, int32_t desval, std::string& errmes);
void wnalzd(std::string_view action, int32_t desval, std::string& errmes);

}  // namespace table

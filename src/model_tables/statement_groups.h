// Model-table columns of statement groups and loops.
//
// One statement-group row per statement of the model (and per extra statement of the
// Command file, appended behind them). The program-side columns are allocated once by
// allig; the parser-side ones are grown by wnalig, which the model compiler's parser
// uses (the model program neither fills nor reads the nine columns only it has).
// CSRIG joins, statement after statement, the numbers of the coefficients each
// statement uses (NCSRIG entries per statement).
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/table_columns.h"

// Width of a loop's index name, and the blank name every loop entry starts with.
constexpr std::size_t loop_name_width = 32;
inline constexpr std::array<char, loop_name_width> blank_loop_name = [] {
  std::array<char, loop_name_width> a{};
  a.fill(' ');
  return a;
}();

// One loop begin or end statement.
struct tploopig {
  int32_t igno = 0;                          // statement-group number of this begin or end
  char beginendtype = ' ';                   // 'b' begin, 'e' end
  int32_t indexnumber = 0;                   // loop index in the index-name table
  int32_t setnumber = 0;                     // set over which the index runs
  int32_t matchingigno = 0;                  // statement group of the matching end / begin
  int32_t loopvalue = 0;                     // element the loop's index currently takes
  // Blank padded, in place: the 1,100 loop entries of the tables take no allocation.
  std::array<char, loop_name_width> loopname = blank_loop_name;
  int32_t looplevel = 0;                     // nesting level
  int32_t switch_axsun = 0;                  // unit of the split statement file read after this statement
  bool echostatus = false;
};

constexpr int32_t mmnloopig = 600;           // entries of LOOPIGARRAY
constexpr int32_t mmnloopigstack = 500;      // entries of LOOPIGSTACK

struct statement_group_tables {
  int32_t numig = 0, mmnig = 0;

  // Program-side columns (allig).
  model_tables::text_column igtp{2};         // statement kind ("st", "ss", "rd", "fm", ...)
  model_tables::text_column doig{1};         // 'y' runs in the current pass, 'n' skipped
  model_tables::text_column igpostsim{1};    // 'y' belongs to the post-simulation part
  model_tables::column<int32_t> iglno;       // line in the MXI file
  model_tables::column<int32_t> igcno;       // column in that line
  model_tables::column<int32_t> igtbn;       // number of the statement within its kind
  model_tables::column<int32_t> ncsrig;      // entries of this statement in CSRIG
  model_tables::column<uint8_t> igdone;      // logical: carried out already

  // Parser-side columns only the model compiler fills (wnalig grows them with the six shared ones).
  model_tables::column<int32_t> igsc, igec, igendlno, igendcno, igslineqn, igelineqn;
  model_tables::text_column igsyer{1}, igsmer{1}, igiskw{1};

  // Coefficients used, joined in statement order (allrig / wnacrg).
  int32_t dcsrig = 0, tcsrig = 0;
  model_tables::column<int32_t> csrig;

  // Loop tables: the loop statements in statement order, and the parser's stack of open loops.
  int32_t numloopig = 0;
  std::array<tploopig, mmnloopig> loopigarray{};
  int32_t toploopigstack = 0;
  std::array<tploopig, mmnloopigstack> loopigstack{};
};

namespace wnmzcom1 {

// Program-side statement-group columns with n1 rows (MMNIG = n1), IGDONE all false.
void allig(int32_t n1, std::string& errmes);
// CSRIG with n1 entries (DCSRIG = n1).
void allrig(int32_t n1, std::string& errmes);
// Growers of the fifteen parser-side statement-group columns (MMNIG) and of CSRIG (DCSRIG).
void wnalig(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnacrg(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);

// Begin statement of the outermost loop strictly enclosing statement igno, else igno.
int32_t enclosing_loop_start_igno(int32_t igno);

// Whether thisindexname (12 characters, letters in either case) is the index of a loop
// open on LOOPIGSTACK; its index number, set number and loop number, else -1 each.
// innam holds the 12-character index names by index number.
void indexisloopindex2(std::string_view thisindexname, int32_t mmnin, const model_tables::text_column& innam, bool& isloopindex,
                       int32_t& indexnumber, int32_t& setnumber, int32_t& loopnumber, std::string& errmes);
void indexisloopindex(std::string_view thisindexname, int32_t mmnin, const model_tables::text_column& innam, bool& isloopindex,
                      int32_t& indexnumber, int32_t& setnumber, std::string& errmes);

}  // namespace wnmzcom1

// The state that every parser of the model language shares (modules wnsdec, wnpflags,
// wnunits and wndbug, as far as the checking of the Command file's extra statements uses
// them; module kvl1 is in statements/expression_stacks.h), the Command-file arguments that every parser routine passes on, and the
// error reporters, the expect-a-word check and the saving of one read position.
//
// In extra-statement mode the text read is statement cmdnum of the stored Command file
// (qdcm::state): positions |cmst(cmdnum)| .. cmchen of cmch. The INF work file's unit is
// wnunits::infun (statements/wncnsi.h).
// Every routine here returns its status in errmes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace wnsdec {

// The statement being parsed: its number in the stored Command file, its end position,
// and whether the parser works in extra-statement mode (the checking run always does).
struct cmf_args {
  int32_t cmdnum = 0;
  int32_t cmchen = 0;
  bool extras = true;
};

constexpr int32_t number_of_debug_options = 400;

struct parser_state_t {
  // Read position: the last character read (a position in cmch in extra-statement
  // mode), and the model-text line of the compiler's mode.
  int32_t rdcpos = 0;
  std::string rdlin = std::string(255, ' ');
  int32_t rdlen = 0;
  int32_t rdlno = 0;
  // The one saved read position.
  std::string stlin = std::string(255, ' ');
  int32_t stcpos = 0, stlen = 0, stlno = 0;
  bool stok = false;
  // Verdicts: the statement so far, its syntax so far, and the whole checking run.
  bool qdok = true;
  bool qdsyok = true;
  bool semok = true;
  bool semchk = false;  // semantic checks are made (always in the checking run)
  int32_t nsyer = 0, nsmer = 0;
  // Postsim flags: the default that POSTSIM statements switch, and whether postsim sets
  // and coefficients may be named ('y' or 'n'): 'n' at the start of the checking run, set
  // by each WRITE and DISPLAY statement from the default or its POSTSIM qualifier; SET
  // and SUBSET statements read it as the last of those left it.
  char dfpostsim = 'n';
  char currentpostsim = 'n';
  bool rqszub = false;
  // Units of the element work file and of token records (0: in memory).
  int32_t eltun = 0;
  int32_t recun = 0;
  // The parser's own debug options 1..400 (element 0 unused); nothing sets them here.
  std::array<int32_t, number_of_debug_options + 1> debug{};
  // The parser's option that lets the word $DEL_NEWTON through.
  static constexpr std::size_t accept_del_newton = 84;

  void reset() { *this = parser_state_t{}; }
};
extern parser_state_t state;

}  // namespace wnsdec

// Reports a syntax error at position secpos of the statement: the statement with a "?"
// under the position and the line naming the statement and character; counts it and
// clears the run's, the statement's and the statement's syntax verdicts.
void wnsse2(int32_t selno, int32_t secpos, const wnsdec::cmf_args& cm, std::string& errmes);
// The same for a semantic error (the syntax verdict stays). Semantic checks must be on.
void wnsme2(int32_t selno, int32_t secpos, const wnsdec::cmf_args& cm, std::string& errmes);
// The same two reports followed by their explanation `text` on the terminal, the LOG and
// the INF file.
void wnsse2_explain(int32_t secpos, std::string_view text, const wnsdec::cmf_args& cm, std::string& errmes);
void wnsme2_explain(int32_t secpos, std::string_view text, const wnsdec::cmf_args& cm, std::string& errmes);
// syer false when the token (its significant text, class tktp, start sttok) is the name
// exword in any letter case; otherwise a syntax error and " Expecting '<exword>'.".
void wnsxw(std::string_view token, char tktp, int32_t rdlno, int32_t sttok, std::string_view exword, int32_t infun,
           bool& syer, const wnsdec::cmf_args& cm, std::string& errmes);
// Saves the read position (one place only) and restores it once.
void wnssrp(std::string& errmes);
// Stops on failure.
void wnsrrp(std::string& errmes);

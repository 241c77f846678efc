// The lexer of the model language (wnsnt2) and its character reader (wnsgnc). In
// extra-statement mode the characters are those of the statement being checked, from
// the read position wnsdec::state.rdcpos (the last character read) to its end position.
//
// Token classes: 'o' operator (one operator character, ";", "LT" "LE" "GT" "GE" "NE"
// "++" "-+", or a word operator in upper case), 'n' name, 'd' digits, 'r' real, 'q' text
// between double quotes, 'i' text between "#", '$' the special name "$POS", 'f' end of
// statement, 'e' lexical error (already reported). Lexical errors are reported against
// the Command-file statement and never stop the run.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/qd_output.h"
#include "expressions/wnunits.h"
#include "parser/parser_state.h"

namespace wnsdec {

// The longest token text stored.
constexpr int32_t max_token_length = 255;

struct token_t {
  char type = ' ';
  std::string text = " ";  // the significant characters; " " for a blank token
  int32_t ltoken = 1;      // their number (1 for a blank token)
  int32_t sttok = 0;       // position of the token's first (or opening) character
  std::string_view significant() const { return text; }
};

// Whether the token is the name `word` in any letter case (words of the model language are
// written in full).
bool is_word(const token_t& tok, std::string_view word, std::string& errmes);
// Whether the token is the operator `op`.
inline bool is_op(const token_t& tok, std::string_view op) { return tok.type == 'o' && tok.text == op; }

}  // namespace wnsdec

// Next character of the statement: eof when none is left (ch blank, position kept).
// eol only in the model compiler's mode. Makes no call-trace entry.
void wnsgnc(bool echo, bool& eof, bool& eol, char& ch, const wnsdec::cmf_args& cm, std::string& errmes);
// Reads the next token.
void wnsnt2(bool echo, wnsdec::token_t& tok, const wnsdec::cmf_args& cm, std::string& errmes);
// The next token, read without echo through the one saved read position, which is then
// restored: the caller reads that token again.
wnsdec::token_t wnsnt2_ahead(const wnsdec::cmf_args& cm, std::string& errmes);

// What every statement parser of the checking run reports through: lines on the
// Information file and semantic errors at a token, with the Command file's arguments and
// the status text of the statement being checked.
class statement_reports {
 protected:
  statement_reports(const wnsdec::cmf_args& cm, std::string& errmes) : cm_(cm), errmes_(errmes) {}
  template <typename... P>
  static void say(const P&... pieces) {
    qd_output::qd_to_out('b', wnunits::infun, pieces...);
  }
  void semantic(const wnsdec::token_t& tok, std::string_view text) { wnsme2_explain(tok.sttok, text, cm_, errmes_); }
  // Hands the statement's tokens one at a time to `step` (false: the statement ends
  // there); a step that calls offer_again() is handed its token once more. Before each
  // read `before_read` may end the statement (false). At the end of the text sets eof and
  // calls `at_end` with that token; after a lexer error, which the lexer has reported,
  // calls `after_error`.
  template <typename Step, typename AtEnd, typename AfterError, typename BeforeRead>
  void read_tokens(bool& eof, Step step, AtEnd at_end, AfterError after_error, BeforeRead before_read) {
    wnsdec::token_t tok;
    again_ = false;
    for (;;) {
      if (!again_) {
        if (!before_read()) return;
        tok = wnsdec::token_t{};
        wnsnt2(true, tok, cm_, errmes_);
        if (tok.type == 'f') {
          eof = true;
          at_end(tok);
          return;
        }
        if (tok.type == 'e') {
          after_error();
          return;
        }
      }
      again_ = false;
      if (!step(tok)) return;
    }
  }
  template <typename Step, typename AtEnd, typename AfterError>
  void read_tokens(bool& eof, Step step, AtEnd at_end, AfterError after_error) {
    read_tokens(eof, step, at_end, after_error, [] { return true; });
  }
  // The token the step is handling is handed to the next step again (the state it has moved
  // to reads it).
  void offer_again() { again_ = true; }

  const wnsdec::cmf_args& cm_;
  std::string& errmes_;

 private:
  bool again_ = false;
};

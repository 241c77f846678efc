// The POSTSIM statement.
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/termination.h"
#include "parser/lexer.h"
#include "parser/name_checks.h"
#include "statements/wncnsi.h"

namespace {

// What each state expects, as the text printed when the token is another.
constexpr std::string_view expected[] = {" Expected '('.", " Expected \"BEGIN\" or \"END\".", " Expected ')'.",
                                         " Expected ';'."};

}  // namespace

// The state number st is also the count of tokens read: it rises only after an accepted token, and
// the first one refused ends the statement.
void wnsps(bool& eof, const wnsdec::cmf_args& cm, std::string& errmes) {
  qd_callinfo::trace_scope trace("WNSPS");
  auto& wnsdec_state = wnsdec::state;
  eof = false;
  for (int32_t st = 1;; ++st) {
    wnsdec::token_t tok;
    wnsnt2(true, tok, cm, errmes);
    // The end of the text is accepted by no state, so it is also reported as an error: after "(
    // BEGIN" st is 3 and " Expected ')'." is printed.
    if (tok.type == 'f') eof = true;
    bool ok = false;
    switch (st) {
      case 1:
        ok = tok.type == 'o' && tok.text == "(";
        break;
      case 2:
        if (is_word(tok, "BEGIN", errmes)) {
          ok = true;
          // The switch is made at once and is not undone if the ")" or ";" then turns out to be
          // missing.
          if (wnsdec_state.dfpostsim == 'n') wnsdec_state.dfpostsim = 'y';
        } else if (is_word(tok, "END", errmes)) {
          ok = true;
          if (wnsdec_state.dfpostsim == 'y') wnsdec_state.dfpostsim = 'n';
        }
        break;
      case 3:
        ok = tok.type == 'o' && tok.text == ")";
        break;
      case 4:
        ok = tok.type == 'o' && tok.text == ";";
        if (ok) return;
        break;
      default:
        errmes = "E-Unexpected state";
        termination::stop(termination::routine{"WNSPS"}, errmes, termination::error_class::program);
    }
    if (ok) continue;
    // The lexer has already reported an 'e' token, so only the expected text is added and the
    // error is not counted again.
    if (tok.type != 'e') wnsse2(wnsdec_state.rdlno, tok.sttok, cm, errmes);
    qd_output::qd_to_out('b', wnunits::infun, expected[st - 1]);
    return;
  }
}

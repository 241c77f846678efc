// The lexer: one character reader over the statement or the model line, and token recognisers for
// names, numbers, quoted texts and operators, reporting lexical errors without stopping.
#include "parser/lexer.h"

#include "core/qd_text.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "command_file/qdcm.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "expressions/compiler_placeholders.h"
#include "statements/wncnsi.h"

namespace {

using wnsdec::token_t;
auto& wnsdec_state = wnsdec::state;

constexpr std::string_view operator_chars = ",()+-*/=[]{}^:<>&\\";
constexpr char tab = 9;

bool is_name_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '@';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); }

// The text being read: the statement in extra-statement mode, else the model-text line.
int32_t text_end(const wnsdec::cmf_args& cm) { return cm.extras ? cm.cmchen : wnsdec_state.rdlen; }
char text_at(const wnsdec::cmf_args& cm, int32_t p) {
  return cm.extras ? qdcm::state.ch(p) : wnsdec_state.rdlin[static_cast<size_t>(p - 1)];
}

// Word operators by length, matched in any letter case.
constexpr std::array<std::string_view, 14> word_operators = {"LT", "LE", "GT", "GE", "EQ", "NE", "OR",
                                                              "IF", "AND", "NOT", "SUM", "PROD", "MAXS", "MINS"};

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

void blank_token(token_t& tok, char type) {
  tok.type = type;
  tok.text = " ";
  tok.ltoken = 1;
}

// A lexical error: the syntax-error report at the read position, the explanation on the
// terminal, the LOG and the INF file, and an error token.
template <typename... P>
void lexical_error(token_t& tok, const wnsdec::cmf_args& cm, std::string& errmes, const P&... text) {
  wnsse2(wnsdec_state.rdlno, wnsdec_state.rdcpos, cm, errmes);
  qd_output::qd_to_out('b', wnunits::infun, text...);
  blank_token(tok, 'e');
}

// The next character of the statement into c; false at its end.
bool next_char(bool echo, char& c, const wnsdec::cmf_args& cm, std::string& errmes) {
  bool eof = false, eol = false;
  wnsgnc(echo, eof, eol, c, cm, errmes);
  return !eof;
}

// Appends c unless the token is full; false once it is.
bool append(token_t& tok, char c) {
  if (static_cast<int32_t>(tok.text.size()) >= wnsdec::max_token_length) return false;
  tok.text.push_back(c);
  return true;
}

// Text up to the next `close` character (double quote or "#").
void quoted(token_t& tok, char close, const wnsdec::cmf_args& cm, std::string& errmes) {
  tok.text.clear();
  const int32_t end = text_end(cm);
  bool closed = false, too_long = false;
  int32_t p = tok.sttok + 1;
  for (; p <= end; ++p) {
    const char c = text_at(cm, p);
    if (c == close) {
      closed = true;
      break;
    }
    if (!too_long && !append(tok, c)) too_long = true;
  }
  // The read position goes to the closing character, or to the end of the text.
  wnsdec_state.rdcpos = closed ? p : end;
  if (!closed || too_long) {
    lexical_error(tok, cm, errmes, " Expected '", std::string(1, close), "'.");
    return;
  }
  tok.type = close == '"' ? 'q' : 'i';
  if (tok.text.empty()) tok.text = " ";
}

// The rest of a real number after its point; tok holds the text up to the point.
void real_number(token_t& tok, bool echo, const wnsdec::cmf_args& cm, std::string& errmes) {
  bool too_long = false;
  for (char c = ' '; next_char(echo, c, cm, errmes);) {
    if (is_digit(c)) {
      if (!append(tok, c)) too_long = true;
      continue;
    }
    if (c == '.') {
      lexical_error(tok, cm, errmes, " Two decimal points.");
      return;
    }
    --wnsdec_state.rdcpos;  // the character that ended the number is read again
    break;
  }
  if (too_long) {
    lexical_error(tok, cm, errmes, " Number longer than 255 characters.");
    return;
  }
  tok.type = 'r';
  if (tok.text.size() == 1) {
    if (tok.text != ".") {
      errmes = "E-Expect single dot";
      termination::stop(termination::routine{"WNSNT2"}, errmes, termination::error_class::program);
    }
    wnsse2(wnsdec_state.rdlno, wnsdec_state.rdcpos, cm, errmes);
    qd_output::qd_to_out('b', wnunits::infun, " Not a real number. (No digit before or after dot.)");
  }
}

// A name or a number starting with tok.text.
void word(token_t& tok, bool echo, const wnsdec::cmf_args& cm, std::string& errmes) {
  bool too_long = false;
  for (char c = ' '; next_char(echo, c, cm, errmes);) {
    if (is_name_char(c)) {
      if (!append(tok, c)) too_long = true;
      continue;
    }
    if (c == '.' && !too_long && all_digits(tok.text)) {
      if (!append(tok, '.')) {
        too_long = true;
        continue;
      }
      real_number(tok, echo, cm, errmes);
      return;
    }
    --wnsdec_state.rdcpos;  // the character that ended the word is read again
    break;
  }
  if (too_long) {
    // The token holds 255 characters; a longer word is refused rather than cut.
    lexical_error(tok, cm, errmes, " Word longer than 255 characters.");
    return;
  }
  tok.type = all_digits(tok.text) ? 'd' : 'n';
  const std::string up = upper(tok.text);
  if (tok.text.size() >= 2 && tok.text.size() <= 4 &&
      std::find(word_operators.begin(), word_operators.end(), up) != word_operators.end()) {
    tok.text = up;
    tok.type = 'o';
    return;
  }
  if (tok.type == 'n' && tok.text[0] == '$') {
    if (up == "$POS") {
      tok.text = up;
      tok.type = '$';
    } else if (!(up == "$DEL_NEWTON" && wnsdec_state.debug[wnsdec::parser_state_t::accept_del_newton] != 0)) {
      lexical_error(tok, cm, errmes, " Unexpected word.");
    }
  }
}

// One- and two-character operators; c has been read.
void operator_token(token_t& tok, char c, const wnsdec::cmf_args& cm) {
  tok.type = 'o';
  tok.text = std::string(1, c);
  const bool more = wnsdec_state.rdcpos < text_end(cm);
  const char next = more ? text_at(cm, wnsdec_state.rdcpos + 1) : ' ';
  std::string two;
  bool consume = false;
  if (c == '<') {
    two = next == '=' ? "LE" : next == '>' ? "NE" : "LT";
    consume = next == '=' || next == '>';
  } else if (c == '>') {
    two = next == '=' ? "GE" : "GT";
    consume = next == '=';
  } else if ((c == '+' || c == '-') && next == '+') {
    two = c == '+' ? "++" : "-+";
    consume = true;
  }
  if (two.empty()) return;
  if (consume) ++wnsdec_state.rdcpos;
  tok.text = two;
  tok.ltoken = 2;
}

}  // namespace

void wnsgnc(bool echo, bool& eof, bool& eol, char& ch, const wnsdec::cmf_args& cm, std::string& errmes) {
  eof = eol = false;
  ch = ' ';
  if (cm.extras) {
    if (wnsdec_state.rdcpos >= cm.cmchen) {
      eof = true;
      return;
    }
    ++wnsdec_state.rdcpos;
    ch = qdcm::state.ch(wnsdec_state.rdcpos);
    return;
  }
  // The model compiler's mode: the current line, then the next one.
  if (wnsdec_state.rdcpos < wnsdec_state.rdlen) {
    ++wnsdec_state.rdcpos;
    ch = wnsdec_state.rdlin[static_cast<size_t>(wnsdec_state.rdcpos - 1)];
  } else if (wnsdec_state.rdcpos == wnsdec_state.rdlen) {
    ++wnsdec_state.rdcpos;
    eol = true;
  } else if (wnsdec_state.rdcpos == wnsdec_state.rdlen + 1) {
    int32_t length = 0;
    wnsgnl(wnsdec_state.rdlno, echo, eof, wnsdec_state.rdlin, length, errmes);
    eof = true;  // no model text can be read in this program
  } else {
    errmes = "E-Unexpected value of RDCPOS";
    termination::stop(termination::routine{"WNSGNC"}, errmes, termination::error_class::program);
  }
}

void wnsnt2(bool echo, wnsdec::token_t& tok, const wnsdec::cmf_args& cm, std::string& errmes) {
  qd_callinfo::trace_scope trace("WNSNT2", 2);
  blank_token(tok, ' ');
  char c = ' ';
  for (;;) {
    bool eof = false, eol = false;
    wnsgnc(echo, eof, eol, c, cm, errmes);
    if (eof) {
      blank_token(tok, 'f');
      tok.sttok = wnsdec_state.rdcpos;
      return;
    }
    if (!eol && c != ' ' && c != tab) break;
  }
  tok.sttok = wnsdec_state.rdcpos;
  if (operator_chars.find(c) != std::string_view::npos) {
    operator_token(tok, c, cm);
  } else if (c == ';') {
    tok.type = 'o';
    tok.text = ";";
  } else if (c == '!') {
    if (cm.extras) {
      lexical_error(tok, cm, errmes, " MERIX-like comments are not allowed in \"extra\" statements.");
    } else {
      bool eof = false, found = false;
      wnsgsc('!', echo, false, eof, found, errmes);
      blank_token(tok, 'e');
    }
  } else if (c == '"' || c == '#') {
    quoted(tok, c, cm, errmes);
  } else if (c == '.') {
    tok.text = ".";
    real_number(tok, echo, cm, errmes);
  } else if (wnsdec_state.semchk && !is_name_char(c) && c != '$') {
    lexical_error(tok, cm, errmes, " Unexpected character '", std::string(1, c), "'.\\\\n   [ICHAR value is ",
                  std::to_string(static_cast<unsigned char>(c)), ".]");
  } else {
    tok.text = std::string(1, c);
    word(tok, echo, cm, errmes);
  }
  if (tok.type != 'e' && tok.type != 'f') tok.ltoken = std::max<int32_t>(1, static_cast<int32_t>(tok.text.size()));
}

bool wnsdec::is_word(const token_t& tok, std::string_view word, std::string& errmes) {
  bool same = false;
  if (tok.type == 'n') iccheq(tok.significant(), word, same, errmes);
  return same;
}

wnsdec::token_t wnsnt2_ahead(const wnsdec::cmf_args& cm, std::string& errmes) {
  wnssrp(errmes);
  wnsdec::token_t next;
  wnsnt2(false, next, cm, errmes);
  wnsrrp(errmes);
  return next;
}

// The FILE statement: qualifiers, logical name, actual name and information into the next
// free row of the logical-file table.
#include <array>
#include <string_view>

#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_names.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "files/constants.h"
#include "manref/qdmanref.h"
#include "model_tables/wnmzcom1.h"
#include "parser/file_transfer.h"
#include "parser/lexer.h"
#include "statements/wncnsi.h"

namespace {

using fixed_field::rtrim;

// Parses a FILE statement as a small state machine that fills the row just past the last committed
// logical file. State 1 expects the name or "(", 3 a qualifier, 4 "," or ")", 8 and 9 the "=" and
// character of SEPARATOR, and 2 whatever follows the name. Semantic errors are reported and
// parsing goes on, so one statement can yield several messages, while a syntax error ends it. The
// row counts as a file only when ";" is reached with qdok still true; otherwise numfl stays put
// and the next statement overwrites the row.
constexpr int32_t max_actual_name = 40;

// The qualifiers of one group (origin, form, order): the word and the column text it sets.
struct qualifier {
  std::string_view word;
  std::string_view value;
};
constexpr std::array<qualifier, 3> origins = {{{"OLD", "old"}, {"NEW", "new"}, {"FOR_UPDATES", "wuv"}}};
constexpr std::array<qualifier, 3> forms = {{{"HEADER", "h"}, {"TEXT", "t"}, {"GAMS", "g"}}};
constexpr std::array<qualifier, 4> orders = {
    {{"COL_ORDER", "col"}, {"ROW_ORDER", "row"}, {"SPREADSHEET", "sso"}, {"SSE", "sse"}}};

// The result points into one of the constant tables above, so it stays valid; null means the token
// belongs to another group or is no qualifier.
template <size_t N>
const qualifier* find_qualifier(const std::array<qualifier, N>& group, const wnsdec::token_t& tok,
                                std::string& errmes) {
  for (const auto& q : group)
    if (is_word(tok, q.word, errmes)) return &q;
  return nullptr;
}

class file_parser : statement_reports {
 public:
  // r_ is computed from t_, which works because t_ is declared before it; members are initialised
  // in declaration order.
  file_parser(std::string& fllab, const wnsdec::cmf_args& cm, std::string& errmes)
      : statement_reports(cm, errmes), t_(wnmzcom1::tables), r_(t_.numfl + 1), fllab_(fllab) {}

  void run(bool& eof, int32_t& tbn) {
    // "und" and "u" mark origin and form as not given yet. Qualifier checks compare against these
    // columns while the list is being read, and logical_name replaces the marks with defaults.
    t_.fltyp.set(r_, "und");
    t_.flfm.set(r_, "u");
    t_.fltoo.set(r_, "   ");
    t_.flspsp.set(r_, " ");
    t_.flanam.set(r_, "");
    fllab_.assign(fllab_.size(), ' ');
    read_tokens(
        eof, [&](const wnsdec::token_t& tok) { return step(tok, tbn); },
        [&](const wnsdec::token_t& tok) { syntax(tok); }, [&] { explain(); });
  }

 private:
  // One token in the current state; false when the statement ends here.
  bool step(const wnsdec::token_t& tok, int32_t& tbn) {
    switch (state_) {
      case 1: return logical_name(tok);
      case 2: return after_name(tok, tbn);
      case 3: return qualifier_word(tok);
      case 4:
        if (is_op(tok, ")")) {
          // Once the list is closed the parser is back in state 1, and qlrec_ keeps a second "("
          // from being accepted there.
          qlrec_ = true;
          state_ = 1;
        } else if (is_op(tok, ",")) {
          state_ = 3;
        } else {
          return syntax(tok);
        }
        return true;
      case 8:
        if (!is_op(tok, "=")) return syntax(tok);
        state_ = 9;
        return true;
      default: return separator(tok);
    }
  }

  bool logical_name(const wnsdec::token_t& tok) {
    if (is_op(tok, "(") && !qlrec_) {
      state_ = 3;
      return true;
    }
    if (tok.type == 'o') {
      wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
      say(" ", rtrim(tok.text), " is reserved as an operator. It cannot be used as the name of a FILE.");
      qdmanref::manreftt("qdd2.4.2.1", "[See Section 4.2.1 of QDD-2.]", errmes_);
      return false;
    }
    if (tok.type != 'n' && tok.type != 'd') return syntax(tok);
    // Defaults wait until the name is reached, when all qualifiers are known, and the order
    // default depends on the two before it. A bare name gives "old" and "h"; "(NEW, TEXT)" without
    // an order gives "row"; "(TEXT)" alone gives an old text file with the order left blank.
    if (!fltpsp_) t_.fltyp.set(r_, "old");
    if (!flfmsp_) t_.flfm.set(r_, "h");
    if (t_.fltyp(r_) == "new" && t_.flfm(r_) == "t" && !floosp_) t_.fltoo.set(r_, "row");
    bool isok = true;
    std::string message(80, ' ');
    qdchname("logical file", tok.significant(), true, isok, message, errmes_);
    if (!isok) {
      wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
      say(" ", rtrim(message));
    }
    bool found = false;
    int32_t pos = 0;
    // Only committed rows are searched, so the row being filled can't match itself.
    gicfd(tok.significant(), t_.numfl, t_.fllnam.data(), 1, t_.numfl, found, pos, errmes_);
    if (found) semantic(tok, " This has already been used as a logical file name.");
    t_.fllnam.set(r_, tok.significant());
    t_.flstat.set(r_, "u");
    state_ = 2;
    return true;
  }

  bool after_name(const wnsdec::token_t& tok, int32_t& tbn) {
    if (tok.type == 'q') {
      if (actrec_) {
        wnsse2_explain(tok.sttok, " More than one actual file name given. All but the first are ignored.", cm_, errmes_);
        return true;
      }
      // A longer name is reported but still stored, cut to 40 characters, so that the rest of the
      // statement can be checked.
      if (tok.ltoken > max_actual_name) {
        wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
        say(" Actual file names are restricted to ", std::to_string(max_actual_name), " characters.");
      }
      t_.flanam.set(r_, std::string_view(tok.text).substr(0, max_actual_name));
      t_.flstat.set(r_, "a");
      actrec_ = true;
      return true;
    }
    if (tok.type == 'i') {
      if (infrec_) {
        wnsse2_explain(tok.sttok, " More than one lot of information given.  All but the first are ignored.", cm_, errmes_);
        return true;
      }
      fllab_ = fixed_field::fit(tok.text, fllab_.size());
      infrec_ = true;
      return true;
    }
    if (!is_op(tok, ";")) return syntax(tok);
    // The statement ends here either way; tbn and numfl change together, and only when no error
    // has cleared qdok.
    if (wnsdec::state.qdok) tbn = ++t_.numfl;
    return false;
  }

  // Checks look only at qualifiers already read, so order matters: "(NEW, GAMS)" passes, while
  // "(GAMS, NEW)" is reported because the origin is still "und" when GAMS is met. Likewise, an
  // order word must come after both NEW and TEXT, and SEPARATOR after SPREADSHEET or SSE. A
  // repeated qualifier is reported and the first value kept.
  bool qualifier_word(const wnsdec::token_t& tok) {
    if (const auto* q = find_qualifier(origins, tok, errmes_)) {
      if (fltpsp_) {
        semantic(tok, " File origin [OLD/NEW] has already been specified.");
      } else {
        fltpsp_ = true;
        t_.fltyp.set(r_, q->value);
        if (q->value == "wuv" && cm_.extras)
          semantic(tok, " File qualifier FOR_UPDATES is not allowed in \"extra\" statements.");
      }
    } else if (const auto* f = find_qualifier(forms, tok, errmes_)) {
      if (flfmsp_) {
        semantic(tok, " File form [HEADER/TEXT/GAMS] has already been specified.");
      } else {
        flfmsp_ = true;
        t_.flfm.set(r_, f->value);
        if (f->value == "g" && t_.fltyp(r_) != "new") semantic(tok, " This is only valid for a NEW file.");
      }
    } else if (const auto* o = find_qualifier(orders, tok, errmes_)) {
      if (t_.flfm(r_) != "t" || t_.fltyp(r_) != "new") {
        semantic(tok, " This is only valid for a NEW, TEXT file.");
      } else if (floosp_) {
        semantic(tok, "Text file output order [COL_ORDER/ROW_ORDER/SPREADSHEET/SSE] has already been specified.");
      } else {
        floosp_ = true;
        t_.fltoo.set(r_, o->value);
        // A comma is the separator unless a later SEPARATOR replaces it.
        if (spreadsheet()) t_.flspsp.set(r_, ",");
      }
    } else if (is_word(tok, "SEPARATOR", errmes_)) {
      if (spreadsheet() && sepsp_) {
        semantic(tok, "Spreadsheet output separator character has already been specified.");
      } else if (!spreadsheet()) {
        semantic(tok, " This is only valid for a NEW, TEXT file with SPREADSHEET or SSE order.");
      }
      // Even after a report the parser moves on to read "=" and the character, which would
      // otherwise raise a misleading syntax error. The qualifier is counted in separator(), once
      // its value has been read.
      state_ = 8;
      return true;
    } else {
      return syntax(tok);
    }
    ++nqlrec_;
    state_ = 4;
    return true;
  }

  // Accepts a quoted text only: a single character is taken as it stands, and the word TAB selects
  // the tab character. Anything else is reported, yet parsing continues in state 4.
  bool separator(const wnsdec::token_t& tok) {
    if (tok.type != 'q') return syntax(tok);
    bool tab = false;
    iccheq(tok.significant(), "TAB", tab, errmes_);
    if (tok.ltoken == 1) {
      t_.flspsp.set(r_, tok.text.substr(0, 1));
    } else if (tab) {
      int32_t code = 9;
      qdbnf1("tab", code, errmes_);
      t_.flspsp.set(r_, std::string(1, static_cast<char>(code)));
    } else {
      semantic(tok, " The SEPARATOR must be one character or TAB.");
    }
    ++nqlrec_;
    sepsp_ = true;
    state_ = 4;
    return true;
  }

  bool spreadsheet() const { return t_.fltoo(r_) == "sso" || t_.fltoo(r_) == "sse"; }

  // A syntax error that ends the statement, with the current state's explanation.
  bool syntax(const wnsdec::token_t& tok) {
    wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
    explain();
    return false;
  }
  // The wording follows the state and what has already been read, so it must be kept in step with
  // the tokens that step() accepts. In state 2, for example, the actual name is no longer offered
  // once actrec_ is set.
  void explain() {
    switch (state_) {
      case 1: return say(qlrec_ ? " Expected logical file name." : " Expected logical file name or '('.");
      case 2:
        if (actrec_ && infrec_) return say(" Expected ';'.");
        if (actrec_) return say(" Expected information or ';'.");
        if (infrec_) return say(" Expected actual file name or ';'.");
        return say(" Expected actual file name, information or ';'.");
      case 3:
        return say(" Expected file qualifier [OLD/NEW], [HEADER/TEXT/GAMS],\\\\n  "
                   "[COL_ORDER/ROW_ORDER/SPREADSHEET/SSE] or 'SEPARATOR'.");
      // Four qualifiers are one each of origin, form, order and separator, after which only ")" is
      // suggested. The count affects this message alone and doesn't limit what is parsed.
      case 4: return say(nqlrec_ < 4 ? " Expected ',' or ')'." : " Expected ')'.");
      case 8: return say(" Expected '=' following 'SEPARATOR'.");
      default: return say(" Expecting \"<ch>\" - SEPARATOR character.");
    }
  }

  wnmzcom1_t& t_;
  // Row under construction, fixed at numfl + 1 when parsing starts, so it still names the same row
  // after the commit raises numfl.
  const int32_t r_;
  std::string& fllab_;
  int32_t state_ = 1, nqlrec_ = 0;
  bool qlrec_ = false, fltpsp_ = false, flfmsp_ = false, floosp_ = false, sepsp_ = false, actrec_ = false,
       infrec_ = false;
};

}  // namespace

// A new parser is built for each statement, so no state or flag carries over from the one before.
void wnsfl(bool& eof, int32_t& tbn, std::string& fllab, const wnsdec::cmf_args& cm, std::string& errmes) {
  qd_callinfo::trace_scope trace("WNSFL");
  eof = false;
  file_parser(fllab, cm, errmes).run(eof, tbn);
}

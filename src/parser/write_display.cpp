// The WRITE and DISPLAY statements: qualifiers, the name and its checks, the location of
// a write, the information text, and the row values at ";".
#include "parser/write_display.h"

#include <string_view>

#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/wnmzcom1.h"
#include "parser/file_transfer.h"
#include "parser/lexer.h"
#include "parser/location_clause.h"
#include "parser/name_checks.h"
#include "statements/wncnsi.h"

namespace {

using fixed_field::rtrim;
constexpr std::string_view rname = "WNSRWD";
constexpr int32_t max_arguments = 7;
constexpr std::string_view all_sets_header = "xXaS";

class write_display_parser : statement_reports {
 public:
  write_display_parser(bool write, wnsdec::write_display_t& out, const wnsdec::cmf_args& cm, std::string& errmes)
      : statement_reports(cm, errmes), t_(wnmzcom1::tables), write_(write), out_(out) {}

  void run(bool& eof) {
    auto& ps = wnsdec::state;
    ps.currentpostsim = ps.dfpostsim;
    psimtp_ = ps.dfpostsim;
    wnsdec::token_t tok;
    for (;;) {
      if (tkproc_) {
        tok = wnsdec::token_t{};
        wnsnt2(true, tok, cm_, errmes_);
        if (tok.type == 'f') {
          eof = true;
          syntax(tok);
          return;
        }
        if (tok.type == 'e') return;
      }
      tkproc_ = true;
      if (!step(tok)) return;
    }
  }

 private:
  bool step(const wnsdec::token_t& tok) {
    token_start_ = tok.sttok;
    switch (state_) {
      case 1: return name_or_qualifiers(tok);
      case 30: return qualifier(tok);
      case 31:
        if (is_op(tok, ",")) {
          state_ = 30;
        } else if (is_op(tok, ")")) {
          qlrec_ = true;
          if (out_.wrtype == 'S') {
            out_.xwrcsn = 0;
            start_location();
          } else {
            state_ = 1;
          }
        } else {
          return syntax(tok);
        }
        return true;
      case 41:
        if (!is_word(tok, "POSTSIM", errmes_)) return syntax(tok);
        psimtp_ = wnsdec::state.currentpostsim = 'y';
        state_ = 42;
        return true;
      case 42:
        if (!is_op(tok, ")")) return syntax(tok);
        qlrec_ = true;
        state_ = 1;
        return true;
      case 2:
        loc_.loctp = out_.wrtype == 'S' ? 'S' : 'w';
        wnsloc(loc_, tok, cm_, errmes_);
        if (loc_.syer) return false;
        if (loc_.done) {
          out_.xwrln = loc_.lname;
          after_location();
          state_ = 7;
          if (!loc_.tkproc) tkproc_ = false;
        }
        return true;
      case 7:
        if (tok.type == 'i') {
          if (infrec_) {
            wnsse2_explain(tok.sttok, " More than one lot of information given.  All but the first are ignored.", cm_, errmes_);
          } else {
            (write_ ? out_.xwrlb : out_.xdslb) = fixed_field::fit(tok.text, 80);
            infrec_ = true;
          }
          return true;
        }
        if (!is_op(tok, ";")) return syntax(tok);
        complete();
        return false;
      default: stops::stop(stops::routine{rname}, errmes_, "E-Unexpected state", stops::error_class::program);
    }
  }

  wnsdec::token_t peek() { return wnsnt2_ahead(cm_, errmes_); }

  // Forms this program cannot check: a clear stop before anything is recorded.
  void say_not_available(std::string_view form) { wnsnotavailable(cm_.cmdnum, form, "WRITE and DISPLAY"); }

  bool name_or_qualifiers(const wnsdec::token_t& tok) {
    if (is_op(tok, "(")) {
      if (is_word(peek(), "ALL", errmes_)) {
        say_not_available("has an ALL quantifier");
        stops::stop(stops::routine{"MZPEAC"}, errmes_, form_not_available, stops::error_class::program);
      }
      if (qlrec_) return syntax(tok);
      state_ = write_ ? 30 : 41;
      return true;
    }
    if (tok.type != 'n') return syntax(tok);
    resolve(tok);
    if (is_op(peek(), "(")) {
        say_not_available("has arguments after the name");
        stops::stop(stops::routine{"MZPEAC"}, errmes_, form_not_available, stops::error_class::program);
      }
    if (out_.wrtype != 's') arguments();
    if (write_) start_location();
    else state_ = 7;
    return true;
  }

  bool qualifier(const wnsdec::token_t& tok) {
    if (tok.type != 'n') return syntax(tok);
    const auto write_type = [&](char type, char mapc) {
      if (wrtpsp_) return semantic(tok, " WRITE type [SET or ALLSETS or BY_ELEMENTS] has already been specified.");
      wrtpsp_ = true;
      if (type != ' ') out_.wrtype = type;
      if (mapc != ' ') wrmapc_ = mapc;
    };
    if (is_word(tok, "SET", errmes_)) {
      write_type('s', ' ');
    } else if (is_word(tok, "ALLSETS", errmes_)) {
      write_type('S', ' ');
    } else if (is_word(tok, "BY_ELEMENTS", errmes_)) {
      write_type(' ', 'c');
    } else if (is_word(tok, "PostSim", errmes_)) {
      if (psimsp_) semantic(tok, "Qualifier \"PostSim\" has already been specified.");
      psimsp_ = true;
      psimtp_ = wnsdec::state.currentpostsim = 'y';
    } else if (is_word(tok, "TABLE", errmes_) || is_word(tok, "ShortSetElt", errmes_) ||
               is_word(tok, "LongSetElt", errmes_) || is_word(tok, "NoFirstCol", errmes_)) {
      {
        say_not_available("has a WRITE (TABLE) qualifier");
        stops::stop(stops::routine{"MZPEAC"}, errmes_, form_not_available, stops::error_class::program);
      }
    } else {
      return syntax(tok);
    }
    state_ = 31;
    return true;
  }

  void resolve(const wnsdec::token_t& tok) {
    auto& ps = wnsdec::state;
    const std::string name(tok.significant());
    if (out_.wrtype == 'c') {
      bool found = false;
      char which = ' ', postsim = ' ';
      int32_t pos = 0;
      wnsmcv(name, found, which, pos, t_.mmncs, t_.numcs, t_.csnam, t_.mmnvc, t_.numvc, t_.vcnam, postsim, errmes_);
      csno_ = pos;
      if (!found) {
        semantic(tok, " Unknown coefficient.");
        csno_ = 0;
      } else if (which == 'c' && postsim == 'y' && ps.currentpostsim == 'n') {
        semantic(tok, " This coefficient \"" + name + "\" is a Postsim one, so is  only allowed in Postsim statements.");
        csno_ = 0;
      } else if (which == 'c') {
        if (write_ && wrmapc_ == 'c') {
          if (t_.csmpdm(pos) <= 0 || t_.csmpcd(pos) <= 0) {
            semantic(tok, " Only set mappings can be read/written BY_ELEMENTS.");
          } else if (t_.stelst(t_.csmpcd(pos)) == "u") {
            semantic(tok, " Elements of codomain set \"" + std::string(rtrim(t_.stnam(t_.csmpcd(pos)))) +
                              "\" are not known.\\\\n  Hence cannot read/write values of mapping BY_ELEMENTS.");
          }
        }
        extra_checks(tok);
      } else if (ps.dfpostsim != 'y' && psimtp_ != 'y') {
        semantic(tok, " Can only write/display a Variable in a post-sim statement.");
        csno_ = 0;
      } else {
        variable_ = true;
      }
    } else if (out_.wrtype == 's') {
      bool found = false;
      int32_t s = 0;
      gicfd(name, t_.numst, t_.stnam.data(), 1, t_.numst, found, s, errmes_);
      if (!found) {
        semantic(tok, " Unknown set.");
        csno_ = 0;
      } else {
        csno_ = -s;
        if (t_.stelst(s) == "u") {
          semantic(tok, " The elements of this set have not been specified.");
        } else if (t_.stpostsim(s) == "y" && ps.currentpostsim == 'n') {
          semantic(tok, " This set \"" + name + "\" is a Postsim one, so is  only allowed in Postsim statements.");
          csno_ = 0;
        }
      }
    } else {
      stops::stop(stops::routine{rname}, errmes_, "E-Unexpected WRTYPE", stops::error_class::program);
    }
    if (write_) {
      out_.xwrcsn = csno_;
      out_.xwrvar = variable_;
    } else {
      out_.xdscsn = variable_ ? -csno_ : csno_;
    }
  }

  // A coefficient of an extra statement must hold values in memory.
  void extra_checks(const wnsdec::token_t& tok) {
    if (!cm_.extras || csno_ <= 0) return;
    const std::string name(rtrim(t_.csnam(csno_)));
    const std::string first = " Coefficient '" + name + "' cannot be written or displayed in an \"extra\"\\\\n ";
    const char as = t_.csas(csno_);
    if (as == 'n') return semantic(tok, first + " statement since no values have been assigned to it.");
    if (as == 's') {
      say("\\\\n %%WARNING.Only some values have been assigned to coefficient\\\\n '" + name +
          "' which is being written or displayed in an \"extra\" statement.\\\\n");
      termination::qdwrn("in", 1, "");
      errmes_ = "W-Only some values assigned to coefficient in \"extra\" write/display";
    }
    if (t_.csow(csno_)) semantic(tok, first + " statement since it is not in memory.");
  }

  // The name's own argument sets, at most 7 of them.
  void arguments() {
    if (csno_ <= 0) return;
    const int32_t nind = variable_ ? t_.vcnind(csno_) : t_.csnind(csno_);
    if (wnsdec::state.qdok && nind > max_arguments) {
      wnsme2(wnsdec::state.rdlno, wnsdec::state.rdcpos, cm_, errmes_);
      say(std::string(" Cannot ") + (write_ ? " write" : " display") + " " + (variable_ ? "Variables" : "Coefficients") +
          " with more than 7 arguments.");
    }
    if (!wnsdec::state.semok || nind > max_arguments) return;
    const int32_t first = variable_ ? t_.vcstnp(csno_) : t_.csstnp(csno_);
    for (int32_t j = 1; j <= nind; ++j)
      out_.xrdarg[static_cast<size_t>(j - 1)] = variable_ ? t_.vcstn(first + j - 1) : t_.csstn(first + j - 1);
  }

  void start_location() {
    loc_ = wnsdec::location_t{};
    loc_.hdreq = out_.wrtype == 'S';
    state_ = 2;
  }

  void after_location() {
    auto& ps = wnsdec::state;
    const int32_t f = loc_.fileno;
    out_.xwrfln = f;
    out_.xwrhd = out_.wrtype == 'S' ? std::string(all_sets_header) : loc_.header;
    const bool header_array = f >= 1 && t_.flfm(f) == "h";
    if (ps.semok && header_array) {
      for (int32_t i = 1; i <= t_.numwr; ++i) {
        if (t_.wrfln(i) != f) continue;
        if (out_.wrtype == 'S')
          semantic_here(" Cannot WRITE(ALLSETS) to this file since is\\\\n  an earlier write to this same file.");
        else if (t_.wrhd(i) == all_sets_header)
          semantic_here(" Cannot write again to this file since is an.\\\\n  an earlier WRITE(ALLSETS) to this file.");
      }
    }
    if (f >= 1 && t_.flfm(f) == "g") {
      if (ps.dfpostsim == 'y') semantic_here(" Writes to a GAMS file are not allowed in the Postsim of a MXI file.");
      if (out_.wrtype == 'c' && out_.xwrcsn > 0 && !out_.xwrvar) {
        const int32_t c = out_.xwrcsn;
        for (int32_t j = 1; j <= std::min(t_.csnind(c), max_arguments); ++j) {
          const int32_t s = t_.csstn(t_.csstnp(c) + j - 1);
          if (t_.stelst(s) != "u") continue;
          semantic_here(" Elements have not been specified for the set '" + std::string(rtrim(t_.stnam(s))) +
                        "' over\\\\n  which one of the arguments of the coefficient '" +
                        std::string(rtrim(t_.csnam(c))) + "' range.");
        }
      }
    }
    if (ps.semok && header_array) {
      bool notok = false;
      wnswtr(f, out_.xwrhd, 'w', token_start_, notok, cm_, errmes_);
      for (int32_t i = 1; i <= t_.numwr; ++i) {
        bool same = false;
        iccheq(rtrim(t_.wrhd(i)), rtrim(out_.xwrhd), same, errmes_);
        if (t_.wrfln(i) != f || !same) continue;
        semantic_here(" Header '" + std::string(rtrim(out_.xwrhd)) + "' has already been used on the WRITE file with\\\\n  "
                      "logical name '" + std::string(rtrim(t_.fllnam(t_.wrfln(i)))) + "'.");
        break;
      }
    }
  }

  // The row is counted only when it will be filled: a statement with an error (or after
  // one) leaves the counts as they were.
  void complete() {
    auto& ps = wnsdec::state;
    if (!ps.semok) return;
    if (write_) {
      out_.xwrvltp = out_.xwrvar ? 'v' : out_.wrtype;
      const int32_t c = out_.xwrcsn;
      if (ps.semok && out_.wrtype == 'c' && !out_.xwrvar && c > 0 && t_.csmpdm(c) > 0 && t_.csmpcd(c) > 0)
        out_.xwrmaptp = wrmapc_;
      out_.tbn = ++t_.numwr;
      t_.wrtabletype.set(t_.numwr, "n");
      t_.numcvwritetable(t_.numwr) = 0;
    } else {
      out_.tbn = ++t_.numds;
    }
    if (psimtp_ == 'y') out_.xigpsim = 'y';
  }

  void semantic_here(std::string_view text) {
    wnsme2(wnsdec::state.rdlno, token_start_, cm_, errmes_);
    say(text);
  }
  bool syntax(const wnsdec::token_t& tok) {
    wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
    if (tok.type == 'f' && (state_ == 2 || state_ == 41 || state_ == 42)) {
      say(" End of file reached while still processing statement.");
      return false;
    }
    switch (state_) {
      case 1: say(" Looking for a quantifier or a coefficient name."); break;
      case 7:
        if (!write_) say(" Expected information or ';'.");
        else if (out_.wrtype == 'S')
          say(" Expected labelling information or ';'.\\\\n (Neither header nor long name allowed here.)");
        else say(" Expected information, ';' or 'LONGNAME'.");
        break;
      case 30: say(" Expecting a WRITE qualifier SET/ALLSETS/BY_ELEMENTS/POSTSIM."); break;
      case 31: say(" Expecting ')' to end WRITE qualifier SET."); break;
      case 41: say(" Expecting the DISPLAY qualifier POSTSIM."); break;
      case 42: say(" Expecting ')' to end a DISPLAY qualifier."); break;
      default: stops::stop(stops::routine{rname}, errmes_, "E-Unexpected message state", stops::error_class::program);
    }
    return false;
  }

  wnmzcom1_t& t_;
  const bool write_;
  wnsdec::write_display_t& out_;
  int32_t state_ = 1, csno_ = 0, token_start_ = 0;
  char psimtp_ = 'n', wrmapc_ = 'i';
  bool tkproc_ = true, qlrec_ = false, infrec_ = false, wrtpsp_ = false, psimsp_ = false, variable_ = false;
  wnsdec::location_t loc_;
};

}  // namespace

void wnsrwd(std::string_view igtype, bool& eof, wnsdec::write_display_t& out, const wnsdec::cmf_args& cm,
            std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  if (igtype != "wr" && igtype != "ds")
    stops::stop(stops::routine{rname}, errmes, "Unexpected statement type", stops::error_class::program);
  eof = false;
  out = wnsdec::write_display_t{};
  write_display_parser(igtype == "wr", out, cm, errmes).run(eof);
}

// The WRITE and DISPLAY statements: qualifiers, the name and its checks, the location of
// a write, the information text, and the row values at ";".
#include "parser/write_display.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string_view>

#include "coefficients/argument_lookups.h"
#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/wnmzcom1.h"
#include "parser/argument_lists.h"
#include "parser/file_transfer.h"
#include "parser/lexer.h"
#include "parser/location_clause.h"
#include "parser/name_checks.h"
#include "statements/wncnsi.h"

namespace {

using fixed_field::rtrim;
constexpr std::string_view rname = "WNSRWD";
constexpr int32_t max_arguments = 7;
// Stored as the header of a WRITE(ALLSETS) row, so that a later write to the same file can
// recognise that row in after_location.
constexpr std::string_view all_sets_header = "xXaS";
// Names of one WRITE (TABLE) statement, and of all of them together.
constexpr int32_t max_table_names = 200;

// Reads one WRITE or DISPLAY statement token by token, filling out_ with the row values and rec_
// with the token records. A WRITE goes from state 1 (name) to 2 (location) to 7 (information and
// ";"), while a DISPLAY goes from 1 straight to 7. Qualifiers detour through 30 and 31 for WRITE,
// or 41 and 42 for DISPLAY. The name is resolved before its records and arguments are handled, and
// complete counts the row last.
class write_display_parser : statement_reports {
 public:
  write_display_parser(bool write, wnsdec::write_display_t& out, wnsdec::token_buffer_t& rec, const wnsdec::cmf_args& cm,
                       std::string& errmes)
      : statement_reports(cm, errmes), t_(wnmzcom1::tables), write_(write), out_(out), rec_(rec) {}

  // currentpostsim is put back to the default because a PostSim qualifier of an earlier statement
  // may have changed it. xigsc is taken before the opening record is appended: with tprec at 40 it
  // becomes 41, the place of BWRIT or BDISP. Quantifiers are looked for only in state 1.
  void run(bool& eof) {
    auto& wnsdec_state = wnsdec::state;
    wnsdec_state.currentpostsim = wnsdec_state.dfpostsim;
    psimtp_ = wnsdec_state.dfpostsim;
    out_.xigsc = rec_.tprec + 1;
    record("op", 0, write_ ? "BWRIT" : "BDISP");
    read_tokens(
        eof, [&](const wnsdec::token_t& tok) { return step(tok); }, [&](const wnsdec::token_t& tok) { syntax(tok); },
        [] {}, [&] { return state_ != 1 || quantifiers(eof); });
  }

 private:
  bool step(const wnsdec::token_t& tok) {
    // Kept for semantic_here, whose callers have no token at hand.
    token_start_ = tok.sttok;
    switch (state_) {
      case 1: return name_or_qualifiers(tok);
      case 30: return qualifier(tok);
      case 31:
        if (is_op(tok, ",")) {
          state_ = 30;
        } else if (is_op(tok, ")")) {
          qlrec_ = true;
          // ALLSETS takes no name, so the number is 0, an "ar" record with -1 takes the name's
          // place, and the location follows at once.
          if (out_.wrtype == 'S') {
            out_.xwrcsn = 0;
            append_token(rec_, "ar", -1, "", errmes_);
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
        // wnsloc gets one token per call and keeps its progress in loc_, so state 2 repeats until
        // loc_.done. The token that ends the location may belong to what follows, for instance the
        // ";"; when wnsloc did not use it, it is offered again and state 7 handles it.
        wnsloc(loc_, tok, cm_, errmes_);
        if (loc_.syer) return false;
        if (loc_.done) {
          out_.xwrln = loc_.lname;
          after_location();
          state_ = 7;
          if (!loc_.tkproc) offer_again();
        }
        return true;
      case 7:
        if (tok.type == 'i') {
          // Only the first information text is kept, fitted to 80 characters. A further one is
          // reported, but reading continues to the ";".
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

  // The quantifiers before the name (or before and after a qualifier list); false when
  // the statement ends in one.
  bool quantifiers(bool& eof) {
    // Each round asks whether a quantifier comes next; the answer no ends the loop and leaves the
    // token to name_or_qualifiers. nquant_ counts the quantifiers read; it must later agree with
    // the index stack, and it sets the number of closing EALL records.
    for (;;) {
      bool syer = false, answer = false;
      wnssrp(errmes_);
      wnsiq(3, syer, answer, cm_, errmes_);
      wnsrrp(errmes_);
      if (syer) {
        say(" Looking for a quantifier or a coefficient name.");
        return false;
      }
      if (!answer) return true;
      bool qeof = false, iscond = false;
      int32_t indno = 0, setno = 0;
      wnsgq(write_ ? "wr" : "ds", qeof, syer, indno, setno, iscond, true, stack_, rec_, cm_, errmes_);
      if (qeof) eof = true;
      if (qeof || syer) return false;
      ++nquant_;
    }
  }

  // Handles either the "(" of a qualifier list, allowed once, or the name together with all its
  // arguments. The order matters: the name is resolved first, since the records need its number
  // and kind, and a list of sets or elements is read before the name's record is written but
  // passed to wnsga after it.
  bool name_or_qualifiers(const wnsdec::token_t& tok) {
    auto& wnsdec_state = wnsdec::state;
    if (is_op(tok, "(")) {
      if (qlrec_) return syntax(tok);
      state_ = write_ ? 30 : 41;
      return true;
    }
    if (tok.type != 'n') return syntax(tok);
    resolve(tok);
    if (write_) {
      record("op", 0, out_.wrtype == 's' ? "st" : thisoneisvar_ ? "vv" : "rv");
      if (wnsdec_state.semok) {
        // wrmapc_ is 'i' unless BY_ELEMENTS made it 'c'; another value stops the run.
        static const std::map<char, std::string_view> mapping_records = {{'i', "in"}, {'c', "el"}};
        const auto m = mapping_records.find(wrmapc_);
        if (m == mapping_records.end())
          stops::stop(stops::routine{rname}, errmes_, "E-Unexpected WRMAPC:" + std::string(1, wrmapc_),
                      stops::error_class::program);
        record("op", 0, m->second);
      }
    }
    if (tablespec_) {
      // table_name looks for its own "(" and ":", so the general look for an argument list is
      // skipped for WRITE(TABLE).
      if (!table_name(tok)) return false;
    } else if (nquant_ == 0 && is_op(peek(), "(")) {
      if (!read_list()) return false;
    }
    // The name: with quantifiers its own record, else a provisional "ar" that becomes
    // "rv" once arguments follow.
    int32_t stsave = 0, nrsave = 0;
    if (wnsdec_state.semok) {
      if (nquant_ > 0) {
        record(thisoneisvar_ ? "vv" : "rv", csno_, "");
      } else {
        // Remembers where the provisional record starts and how many places it takes. If tprec is
        // 12 before and 13 after, stsave is 13 and nrsave is 1.
        stsave = rec_.tprec + 1;
        record("ar", !write_ && thisoneisvar_ ? -csno_ : csno_, "");
        nrsave = rec_.tprec - stsave + 1;
      }
    }
    // Later names of a WRITE(TABLE) list have no arguments of their own, so wnsga is not called
    // for them.
    if (tablespec_ && numcvtable_ > 1) return next_state();
    if (out_.wrtype == 's') {
      if (nquant_ > 0) wnsse2_explain(tok.sttok, " No quantifiers are allowed when writing a set.", cm_, errmes_);
      return next_state();
    }
    wnsdec::arguments_t a;
    // The list read ahead is handed over only while the statement has no error. A set or an
    // unknown name has csno_ at or below 0 and is passed as number 0 with a blank type.
    const bool found = altform_ && wnsdec_state.qdok;
    const int32_t cvno = csno_ > 0 ? csno_ : 0;
    wnsga(write_ ? "wr" : "ds", cvno, cvno > 0 ? (thisoneisvar_ ? 'v' : 'c') : ' ', true, stack_,
          found ? &list_ : nullptr, found ? list_sttok_ : tok.sttok, a, rec_, cm_, errmes_);
    if (a.eof || a.syer) return false;
    argument_vector(a);
    if (nquant_ == 0 && a.narg > 0 && wnsdec_state.semok) {
      int32_t nrec = 0;
      // Arguments were found, so the provisional "ar" is overwritten in place as "rv". Records of
      // the arguments already follow it, so the new form must take exactly as many places as the
      // old one, or it would leave a gap or run into them; the count below checks this.
      write_token_at(rec_, stsave, "rv", csno_, "", nrec, errmes_);
      if (nrec != nrsave) {
        qd_output::qd_to_out('t', 0, "NREC=", std::to_string(nrec), ", NSAVE=", std::to_string(nrsave));
        stops::stop(stops::routine{rname}, errmes_, "E-NREC mismatch", stops::error_class::program);
      }
    }
    argument_count();
    if (wnsdec_state.semok) {
      if (nquant_ != stack_.tpinsk)
        stops::stop(stops::routine{rname}, errmes_, "E-Unexpected value of TPINSK", stops::error_class::program);
      for (int32_t q = 0; q < nquant_; ++q) record("op", 0, "EALL");
    }
    return next_state();
  }

  bool next_state() {
    // After a ":" in a table list the state stays 1, so the next token is read as another name.
    if (expectmore_) return true;
    if (write_) start_location();
    else state_ = 7;
    return true;
  }

  // A list of sets and elements after the name (no quantifiers): the arguments as found.
  bool read_list() {
    altform_ = true;
    bool syer = false, eof = false;
    wnsgsea(true, list_sttok_, list_, syer, eof, cm_, errmes_);
    return !syer && !eof;
  }

  // One name of a WRITE (TABLE) list: the first fixes the arguments (as written, or its
  // whole sets), each later one must have as many arguments over sets that hold them.
  bool table_name(const wnsdec::token_t& tok) {
    // Must be read before numcvtable_ goes up below, as it decides whether this name sets the
    // pattern or is compared with it.
    const bool first = numcvtable_ == 0;
    if (first && nquant_ > 0) {
      wnsse2_explain(tok.sttok, " Quantifiers not allowed in WRITE(TABLE) statement.", cm_, errmes_);
      return false;
    }
    if (numcvtable_ >= max_table_names) {
      wnsse2_explain(tok.sttok, " At most 200 Coeff/Var names are allowed in one WRITE(TABLE) statement.", cm_, errmes_);
      return false;
    }
    // The sign carries the kind: variable 12 is stored as -12, coefficient 12 as 12, and an
    // unknown name as 0.
    cvtable_[static_cast<size_t>(numcvtable_++)] = thisoneisvar_ ? -csno_ : csno_;
    std::array<int32_t, 15> full{};
    int32_t nind = 0;
    const auto arguments_of = [&] {
      if (csno_ != 0) kvinc5_routines::getfullargsetno(thisoneisvar_ ? "vc" : "cs", std::abs(csno_), nind, full, errmes_);
    };
    if (first) {
      arguments_of();
      nind1_ = nind;
      // With a list after the first name, each argument is kept as a set number or an element
      // name; without one the name's full argument sets are the pattern for later names.
      if (is_op(peek(), "(")) {
        if (!read_list()) return false;
        for (size_t i = 0; i < tableargsetno_.size(); ++i) {
          tableargsetno_[i] = list_.argsetnumbers[i];
          tableargeltnames_[i] = fixed_field::fit(list_.argelementnames[i], 40);
        }
      } else {
        tableargsetno_ = full;
      }
    } else {
      altform_ = false;
      // When either name is unknown its arguments are not known, and comparing them would only add
      // misleading messages.
      if (cvtable_[0] != 0 && csno_ != 0) {
        arguments_of();
        if (nind != nind1_) {
          semantic(tok, " This Coeff/Var has " + std::to_string(nind) + " arguments but the first Coeff/Var\\\\n  in this "
                        "Write(TABLE) statement has a different number " + std::to_string(nind1_) +
                        ".\\\\n These two numbers are meant to be the same.");
        } else {
          for (int32_t i = 1; i <= nind; ++i) {
            const auto k = static_cast<size_t>(i - 1);
            // An element argument of the first name is looked up in the set at the same position
            // of this name. A set argument must be a declared subset of that set; a set number of
            // 0 is passed over.
            if (!rtrim(tableargeltnames_[k]).empty()) {
              int32_t eltno = 0, elstno = 0;
              wnscen(tableargeltnames_[k], full[k], eltno, elstno, tok.sttok, cm_, errmes_);
            } else if (tableargsetno_[k] > 0 && !is_declared_subset(tableargsetno_[k], full[k], errmes_)) {
              semantic(tok, " Argument number " + std::to_string(i) + " of the first Coeff/Var \"" +
                                std::string(rtrim(t_.stnam(tableargsetno_[k]))) + "\" is not a\\\\n  subset of the "
                                "corresponding argument \"" + std::string(rtrim(t_.stnam(full[k]))) + "\" of this Coeff/Var.");
            }
          }
        }
      }
      const wnsdec::token_t next = peek();
      if (is_op(next, "("))
        semantic(next, " Argument are not allowed in WRITE(TABLE) after second or subsequent Coeff/Var names.");
    }
    // The ":" is only peeked at until it is certain, then consumed here, so that the name after it
    // is the next token step sees.
    if (is_op(peek(), ":")) {
      wnsdec::token_t colon;
      wnsnt2(true, colon, cm_, errmes_);
      thisoneisvar_ = false;
      expectmore_ = true;
    } else {
      expectmore_ = false;
    }
    return true;
  }

  bool qualifier(const wnsdec::token_t& tok) {
    if (tok.type != 'n') return syntax(tok);
    const auto write_type = [&](char type, char mapc) {
      // SET, ALLSETS and BY_ELEMENTS share one flag, so a second of them is an error and the first
      // choice stands. A blank argument means that this qualifier leaves that value alone.
      if (wrtpsp_) return semantic(tok, " WRITE type [SET or ALLSETS or BY_ELEMENTS] has already been specified.");
      wrtpsp_ = true;
      if (type != ' ') out_.wrtype = type;
      if (mapc != ' ') wrmapc_ = mapc;
    };
    // At most one of the three table layouts (the same one twice is accepted).
    const auto layout = [&](bool& flag) {
      // The flag's address tells which layout is being set. ShortSetElt after LongSetElt finds
      // longelt_ true at another address and is an error; LongSetElt twice finds only its own
      // flag.
      const bool other = (shortelt_ && &flag != &shortelt_) || (longelt_ && &flag != &longelt_) ||
                         (nofirstcol_ && &flag != &nofirstcol_);
      if (other) semantic(tok, "At most one of \"ShortSetElt\", \"LongSetElt\", \"NoFirstCol\" is allowed .");
      flag = true;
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
      // Both values change at once, so a name that follows in this statement is already judged as
      // a post-sim one by resolve.
      psimtp_ = wnsdec::state.currentpostsim = 'y';
    } else if (is_word(tok, "TABLE", errmes_)) {
      if (tablespec_) semantic(tok, "Qualifier \"TABLE\" has already been specified.");
      tablespec_ = true;
      numcvtable_ = 0;
    } else if (is_word(tok, "ShortSetElt", errmes_)) {
      layout(shortelt_);
    } else if (is_word(tok, "LongSetElt", errmes_)) {
      layout(longelt_);
    } else if (is_word(tok, "NoFirstCol", errmes_)) {
      layout(nofirstcol_);
    } else {
      return syntax(tok);
    }
    state_ = 31;
    return true;
  }

  // Leaves the number of the name in csno_: positive for a coefficient or variable, negative for a
  // set, and 0 when it is unknown or not allowed here. Later steps test csno_ > 0 and so pass over
  // sets and failed names. Some errors keep the number, so that further checks can still use it.
  void resolve(const wnsdec::token_t& tok) {
    auto& wnsdec_state = wnsdec::state;
    const std::string name(tok.significant());
    csno_ = 0;
    thisoneisvar_ = false;
    if (out_.wrtype == 'c') {
      bool found = false;
      char which = ' ', postsim = ' ';
      int32_t pos = 0;
      wnsmcv(name, found, which, pos, t_.mmncs, t_.numcs, t_.csnam, t_.mmnvc, t_.numvc, t_.vcnam, postsim, errmes_);
      csno_ = pos;
      if (!found) {
        semantic(tok, " Unknown coefficient.");
        csno_ = 0;
      } else if (which == 'c' && postsim == 'y' && wnsdec_state.currentpostsim == 'n') {
        semantic(tok, " This coefficient \"" + name + "\" is a Postsim one, so is  only allowed in Postsim statements.");
        csno_ = 0;
      } else if (which == 'c') {
        // A mapping is known by having both a domain set and a codomain set above 0. Writing its
        // values as elements also needs the codomain's elements, so a set marked "u" is refused.
        if (write_ && wrmapc_ == 'c') {
          if (t_.csmpdm(pos) <= 0 || t_.csmpcd(pos) <= 0) {
            semantic(tok, " Only set mappings can be read/written BY_ELEMENTS.");
          } else if (t_.stelst(t_.csmpcd(pos)) == "u") {
            semantic(tok, " Elements of codomain set \"" + std::string(rtrim(t_.stnam(t_.csmpcd(pos)))) +
                              "\" are not known.\\\\n  Hence cannot read/write values of mapping BY_ELEMENTS.");
          }
        }
        extra_checks(tok);
      } else if (wnsdec_state.dfpostsim != 'y' && psimtp_ != 'y') {
        semantic(tok, " Can only write/display a Variable in a post-sim statement.");
        csno_ = 0;
      } else {
        thisoneisvar_ = true;
      }
    } else if (out_.wrtype == 's') {
      bool found = false;
      int32_t s = 0;
      gicfd(name, t_.numst, t_.stnam.data(), 1, t_.numst, found, s, errmes_);
      if (!found) {
        semantic(tok, " Unknown set.");
        csno_ = 0;
      } else {
        // Set 5 gives -5, which keeps sets apart from coefficient numbers in the same field.
        csno_ = -s;
        if (t_.stelst(s) == "u") {
          semantic(tok, " The elements of this set have not been specified.");
        } else if (t_.stpostsim(s) == "y" && wnsdec_state.currentpostsim == 'n') {
          semantic(tok, " This set \"" + name + "\" is a Postsim one, so is  only allowed in Postsim statements.");
          csno_ = 0;
        }
      }
    } else {
      stops::stop(stops::routine{rname}, errmes_, "E-Unexpected WRTYPE", stops::error_class::program);
    }
    // A WRITE keeps the kind in a separate flag, while a DISPLAY keeps it in the sign: variable 7
    // gives xwrcsn 7 with xwrvar true, or xdscsn -7.
    if (write_) {
      out_.xwrcsn = csno_;
      out_.xwrvar = thisoneisvar_;
    } else {
      out_.xdscsn = thisoneisvar_ ? -csno_ : csno_;
    }
  }

  // A coefficient of an extra statement must hold values in memory.
  void extra_checks(const wnsdec::token_t& tok) {
    // Sets and failed names have no values to check. No values at all is an error, values for only
    // a part is a warning after which the memory check still runs.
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

  // The argument vector: per argument the set it ranges over (the quantifier's set of an
  // index, the listed set), or minus the number of an element; without arguments the
  // name's own sets. Only the first name of a WRITE (TABLE) list has one.
  void argument_vector(const wnsdec::arguments_t& a) {
    if (!wnsdec::state.semok || csno_ <= 0 || numcvtable_ > 1) return;
    const int32_t nind = thisoneisvar_ ? t_.vcnind(csno_) : t_.csnind(csno_);
    out_.xrdarg.fill(0);
    // xrdarg is not filled for a name with too many arguments; argument_count, called just after,
    // reports it.
    if (nind > max_arguments) return;  // refused by the argument count
    if (a.narg == 0) {
      if (altform_)
        stops::stop(stops::routine{rname}, errmes_, "E-Expect NARG>0 for alternative form", stops::error_class::program);
      // The argument sets lie side by side in one shared table: with a start of 10 and three
      // arguments they are entries 10, 11 and 12.
      const int32_t first = thisoneisvar_ ? t_.vcstnp(csno_) : t_.csstnp(csno_);
      for (int32_t j = 1; j <= nind; ++j)
        out_.xrdarg[static_cast<size_t>(j - 1)] = thisoneisvar_ ? t_.vcstn(first + j - 1) : t_.csstn(first + j - 1);
      return;
    }
    for (int32_t i = 1; i <= std::min(a.narg, nind); ++i) {
      const auto k = static_cast<size_t>(i - 1);
      int32_t& arg = out_.xrdarg[k];
      if (a.isinel[k] == 'e') {
        // Element 4 is stored as -4, so the sign tells a fixed element from a set.
        arg = -a.ieint[k];
      } else if (a.isinel[k] != 'i') {
        stops::stop(stops::routine{rname}, errmes_, "E-Unexpected ISINEL value", stops::error_class::program);
      } else if (altform_) {
        arg = list_.argsetnumbers[k];
      } else {
        bool found = false;
        int32_t p = 0;
        // The index is searched among the quantified ones, and the set at the same position of the
        // stack is taken: found at p = 2, the set is stnisk[1]. An index that is not found gives
        // 0.
        if (stack_.tpinsk > 0) iarfd(a.ieint[k], wnsdec::mminsk, stack_.innisk, 1, stack_.tpinsk, found, p, errmes_);
        arg = found ? stack_.stnisk[static_cast<size_t>(p - 1)] : 0;
      }
    }
  }

  // A name of more than 7 arguments cannot be written or displayed.
  void argument_count() {
    if (!wnsdec::state.qdok || csno_ <= 0) return;
    const int32_t nind = thisoneisvar_ ? t_.vcnind(csno_) : t_.csnind(csno_);
    if (nind <= max_arguments) return;
    wnsme2(wnsdec::state.rdlno, wnsdec::state.rdcpos, cm_, errmes_);
    say(std::string(" Cannot ") + (write_ ? " write" : " display") + " " + (thisoneisvar_ ? "Variables" : "Coefficients") +
        " with more than 7 arguments.");
  }

  void start_location() {
    // A fresh value clears all progress of wnsloc, which state 2 then builds up token by token.
    loc_ = wnsdec::location_t{};
    loc_.hdreq = out_.wrtype == 'S';
    state_ = 2;
  }

  // Checks that want the statement free of errors so far look at the statement's own
  // verdict, so that an error in an earlier statement hides none of this one's.
  void after_location() {
    auto& wnsdec_state = wnsdec::state;
    const int32_t f = loc_.fileno;
    out_.xwrfln = f;
    out_.xwrhd = out_.wrtype == 'S' ? std::string(all_sets_header) : loc_.header;
    const bool header_array = to_header_array();
    if (header_array) {
      // The first conflict is the statement's error: the look stops there.
      for (int32_t i = 1; i <= t_.numwr && wnsdec_state.qdok; ++i) {
        if (t_.wrfln(i) != f) continue;
        // An ALLSETS write conflicts with any earlier write to the file, while another write
        // conflicts only with an earlier ALLSETS one, found by its special header.
        if (out_.wrtype == 'S')
          semantic_here(" Cannot WRITE(ALLSETS) to this file since is\\\\n  an earlier write to this same file.");
        else if (t_.wrhd(i) == all_sets_header)
          semantic_here(" Cannot write again to this file since is an.\\\\n  an earlier WRITE(ALLSETS) to this file.");
      }
    }
    if (wnsdec_state.qdok && tablespec_) {
      if (f == -1)
        semantic_here(" Write(TABLE) to terminal is not allowed.");
      else if (f < 1 || t_.flfm(f) != "t" || t_.fltyp(f) != "new" || (t_.fltoo(f) != "sse" && t_.fltoo(f) != "sso"))
        semantic_here(" Write(TABLE) only allowed to a NEW, TEXT file with SPREADSHEET or SSE order.");
    }
    // These tests do not ask for qdok, so one statement can get several messages here, one for
    // each argument set whose elements are unknown.
    if (f >= 1 && t_.flfm(f) == "g") {
      if (nquant_ > 0) semantic_here(" No ALL quantifiers are allowed in WRITEs to a GAMS file.");
      if (wnsdec_state.dfpostsim == 'y')
        semantic_here(" Writes to a GAMS file are not allowed in the Postsim of a MXI file.");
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
    if (wnsdec_state.qdok && header_array) {
      bool notok = false;
      // Passing 'w' makes wnswtr compare the header with earlier TRANSFER rows as well as WRITE
      // rows. f is at least 1 here, as header_array requires it.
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
    record("ln", f, "");
    if (header_array) record("hd", 0, text_record(loc_.header));
  }

  bool to_header_array() const { return out_.xwrfln >= 1 && t_.flfm(out_.xwrfln) == "h"; }

  // A text for a "hd" or "lg" record: without trailing blanks, at least one character.
  static std::string text_record(std::string_view text) {
    const std::string_view cut = rtrim(text);
    return cut.empty() ? std::string(" ") : std::string(cut);
  }

  // One token record, while the run is free of errors.
  void record(std::string_view tktp, int32_t tkint, std::string_view tkchar) {
    // Once semok is false nothing more is appended. complete then returns before it counts a row,
    // so no counted row points at a broken run of records.
    if (wnsdec::state.semok) append_token(rec_, tktp, tkint, tkchar, errmes_);
  }

  // The row is counted only when it will be filled: a statement with an error (or after
  // one) leaves the counts and the list of WRITE (TABLE) names as they were.
  void complete() {
    auto& wnsdec_state = wnsdec::state;
    const bool layout = shortelt_ || longelt_ || nofirstcol_;
    if (write_ && to_header_array()) record("lg", 0, text_record(out_.xwrln));
    if (write_ && !tablespec_ && layout)
      semantic_here("\"ShortSetElt\", \"LongSetElt\" and \"NoFirstCol\" only allowed\\\\n  if qualifier \"TABLE\" also specified.");
    // The test is on the total after adding: a list that brings the total exactly to the limit is
    // still accepted.
    if (write_ && tablespec_ && t_.totcvwritetable + numcvtable_ > mmcvwritetable)
      semantic_here(" At most " + std::to_string(mmcvwritetable) + " Coeff/Var names are allowed in all WRITE(TABLE) statements.");
    record("op", 0, write_ ? "EWRIT" : "EDISP");
    out_.xigec = rec_.tprec;
    if (!wnsdec_state.semok) return;
    if (write_) {
      if (tablespec_) {
        // resolve overwrote the number with each name of the list, so the first one is put back: a
        // list of -12 and 5 gives xwrcsn 12 with xwrvar true.
        out_.xwrcsn = std::abs(cvtable_[0]);
        out_.xwrvar = cvtable_[0] < 0;
      }
      out_.xwrvltp = tablespec_ ? 'T' : out_.xwrvar ? 'v' : out_.wrtype;
      const int32_t c = out_.xwrcsn;
      if (out_.wrtype == 'c' && !out_.xwrvar && c > 0 && t_.csmpdm(c) > 0 && t_.csmpcd(c) > 0) out_.xwrmaptp = wrmapc_;
      out_.tbn = ++t_.numwr;
      if (tablespec_) {
        // "S" is the layout when none was named. A row without TABLE gets "n" and a count of 0.
        t_.wrtabletype.set(t_.numwr, nofirstcol_ ? "N" : longelt_ ? "L" : "S");
        t_.numcvwritetable(t_.numwr) = numcvtable_;
        // All WRITE(TABLE) names share one array, and the old total is the offset of this
        // statement's part. With a total of 6 and three names they go to offsets 6, 7 and 8, after
        // which the total is 9; the copy must come before the addition.
        std::copy_n(cvtable_.begin(), numcvtable_, t_.cvwritetable.begin() + t_.totcvwritetable);
        t_.totcvwritetable += numcvtable_;
      } else {
        t_.wrtabletype.set(t_.numwr, "n");
        t_.numcvwritetable(t_.numwr) = 0;
      }
    } else {
      out_.tbn = ++t_.numds;
    }
    if (psimtp_ == 'y') out_.xigpsim = 'y';
  }

  // Reports at the start of the token step is handling, which for a check in complete is the ";".
  void semantic_here(std::string_view text) {
    wnsme2(wnsdec::state.rdlno, token_start_, cm_, errmes_);
    say(text);
  }
  bool syntax(const wnsdec::token_t& tok) {
    wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
    // State 2 has no message in the switch below and would stop the run there, so the end of the
    // file is answered here.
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
  wnsdec::token_buffer_t& rec_;
  // csno_ belongs to the latest name resolved, and its sign has a meaning; see resolve.
  int32_t state_ = 1, csno_ = 0, token_start_ = 0;
  // psimtp_ is the post-sim flag of this statement: it takes the default in run, and a qualifier
  // can raise it to 'y'.
  char psimtp_ = 'n', wrmapc_ = 'i';
  bool qlrec_ = false, infrec_ = false, wrtpsp_ = false, psimsp_ = false, thisoneisvar_ = false;
  bool tablespec_ = false, shortelt_ = false, longelt_ = false, nofirstcol_ = false, expectmore_ = false;
  bool altform_ = false;  // the arguments are a list of sets and elements
  int32_t nquant_ = 0, list_sttok_ = 0;
  // Filled by the quantifiers, then read by wnsga and argument_vector to find the set of an index.
  wnsdec::index_stack_t stack_;
  wnsdec::set_element_list_t list_;
  // WRITE (TABLE): its names (variables negative), the first one's argument count and
  // its arguments as written (set numbers, element names).
  int32_t numcvtable_ = 0, nind1_ = 0;
  std::array<int32_t, max_table_names> cvtable_{};
  std::array<int32_t, 15> tableargsetno_{};
  std::array<std::string, 15> tableargeltnames_;
  wnsdec::location_t loc_;
};

}  // namespace

// Resets eof, the whole of out and the shared seteltisin before parsing, so nothing carries over
// from the statement before. rec is not cleared, as the records of this statement are appended to
// those already there.
void wnsrwd(std::string_view igtype, bool& eof, wnsdec::write_display_t& out, wnsdec::token_buffer_t& rec,
            const wnsdec::cmf_args& cm, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  if (igtype != "wr" && igtype != "ds")
    stops::stop(stops::routine{rname}, errmes, "Unexpected statement type", stops::error_class::program);
  eof = false;
  out = wnsdec::write_display_t{};
  wnsdec::wnsrwd1.seteltisin.fill(0);
  write_display_parser(igtype == "wr", out, rec, cm, errmes).run(eof);
}

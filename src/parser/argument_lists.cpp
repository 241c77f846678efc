// The argument list of a coefficient or variable in a READ, WRITE or DISPLAY statement:
// indices of the quantifiers in force and quoted elements, each tested against the set
// the declaration gives at its place.
#include <algorithm>
#include <array>
#include <string_view>

#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "model_tables/wnmzcom1.h"
#include "parser/argument_lists.h"
#include "parser/name_checks.h"
#include "sets/subset_maps.h"
#include "statements/wncnsi.h"

namespace wnsdec {
// For each argument, seteltisin holds the set in which a quoted element was found, or 0;
// end_argument fills it.
wnsrwd1_t wnsrwd1;
}  // namespace wnsdec

namespace {

using fixed_field::rtrim;
constexpr std::string_view rname = "WNSGA";
const state_registry::registrar reg{state_registry::rank::parser, "wnsrwd1", [] { wnsdec::wnsrwd1.reset(); }};

// The statement kinds that reach this parser and how messages name them.
struct statement_kind {
  std::string_view igtype, description;
};
constexpr std::array<statement_kind, 3> statement_kinds = {{
    {"rd", "Read statement"},
    {"wr", "Write statement"},
    {"ds", "Display statement"},
}};

// Parses one list as a machine of three states: 1 waits for "(", 2 for an argument, 3 for "," or
// ")". Tokens come from the statement text or, when found_ is set, are made up from the caller's
// list, so both sources share the loop in run. An object serves one run, since state_, el_ieint_
// and a cleared fullas_ are not set back.
class argument_parser : statement_reports {
 public:
  argument_parser(std::string_view description, int32_t cvno, char which, bool echinf, const wnsdec::index_stack_t& stack,
                  const wnsdec::set_element_list_t* found, int32_t osttok, wnsdec::arguments_t& out,
                  wnsdec::token_buffer_t& rec, const wnsdec::cmf_args& cm, std::string& errmes)
      : statement_reports(cm, errmes),
        t_(wnmzcom1::tables),
        description_(description),
        cvno_(cvno),
        which_(which),
        echinf_(echinf),
        stack_(stack),
        found_(found),
        sttok_(osttok),
        out_(out),
        rec_(rec) {}

  void run() {
    // A first token is read without echo just to see whether a list follows, then the position is
    // restored so that the loop reads the "(" again, this time with echinf_.
    if (!found_) {
      wnssrp(errmes_);
      wnsdec::token_t first;
      wnsnt2(false, first, cm_, errmes_);
      if (first.type == 'e') {
        out_.syer = true;
        return end_of_list();
      }
      wnsrrp(errmes_);
      // end_of_list makes no complaint about the count when narg is 0, so a name may stand without
      // its arguments.
      if (!wnsdec::is_op(first, "(")) return end_of_list();
    }
    for (;;) {
      const wnsdec::token_t tok = found_ ? made_up() : read();
      if (tok.type == 'f' || tok.type == 'e') {
        out_.syer = true;
        if (tok.type == 'f') {
          out_.eof = true;
          wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
        }
        // This exit skips end_of_list, so astp is not set and missing quantifiers are not reported
        // after a broken list.
        return say(state_ == 2 ? " Expecting a set mapping, index or element name."
                               : " Expecting ',' or ')' to end an argument.");
      }
      if (!found_) sttok_ = tok.sttok;
      if (state_ == 1) {
        if (!wnsdec::is_op(tok, "("))
          stops::stop(stops::routine{rname}, errmes_, "E-Expected (", stops::error_class::program);
        out_.narg = 1;
        start_argument();
      } else if (state_ == 2) {
        if (tok.type == 'n') {
          // false means that a syntax error has been reported and syer is set; after a semantic
          // error the result is true and parsing goes on.
          if (!index_argument(tok)) return;
        } else if (tok.type == 'q') {
          if (!element_argument(tok)) return;
        } else {
          syntax(tok, " Expecting a set mapping, index or element name.");
          return;
        }
      } else {
        const bool comma = wnsdec::is_op(tok, ",");
        if (!comma && !wnsdec::is_op(tok, ")")) {
          syntax(tok, " Expecting ',' or ')' to end an argument.");
          return;
        }
        // The records must be written before narg moves on, because at() derives the array place
        // from narg.
        end_argument();
        if (!comma) return end_of_list();
        ++out_.narg;
        start_argument();
      }
    }
  }

 private:
  static constexpr int32_t maxarg = wnsdec::max_reference_arguments;

  wnsdec::token_t read() {
    wnsdec::token_t tok;
    wnsnt2(echinf_, tok, cm_, errmes_);
    return tok;
  }
  // In found-arguments mode the tokens come from the caller's list.
  wnsdec::token_t made_up() {
    // For two found arguments the calls give "(", argument 1, ",", argument 2, ")", following
    // state_ and narg as run advances them. With numargfound = 0 the request for a first argument
    // already stops the run.
    wnsdec::token_t tok;
    tok.sttok = sttok_;
    tok.type = 'o';
    const int32_t n = out_.narg;
    if (state_ == 1) {
      tok.text = "(";
    } else if (state_ == 2 && n > wnsdec::list_capacity) {
      // Past the list's capacity a ")" is given where an argument is due, so run ends with a
      // syntax error before argsetnumbers is indexed out of range.
      tok.text = ")";
    } else if (state_ == 2) {
      if (n > found_->numargfound)
        stops::stop(stops::routine{rname}, errmes_, "E-NARG too large, HaveFoundArguments case",
                    stops::error_class::program);
      // A nonzero set number makes the argument a name, the set's own, treated as an index over
      // that set; 0 makes it a quoted element.
      const int32_t set = found_->argsetnumbers[static_cast<size_t>(n - 1)];
      tok.type = set != 0 ? 'n' : 'q';
      const std::string_view text = set != 0 ? rtrim(t_.stnam(set)) : rtrim(found_->argelementnames[static_cast<size_t>(n - 1)]);
      tok.text = text.empty() ? " " : std::string(text);
    } else {
      tok.text = n < found_->numargfound ? "," : ")";
    }
    tok.ltoken = static_cast<int32_t>(tok.text.size());
    return tok;
  }

  bool stored() const { return out_.narg <= maxarg; }
  size_t at() const { return static_cast<size_t>(out_.narg - 1); }
  int32_t declared_count() const { return which_ == 'v' ? t_.vcnind(cvno_) : t_.csnind(cvno_); }
  // The sets of one item lie side by side: if csstnp is 12, argument 3 is at csstn(14). i must lie
  // within declared_count.
  int32_t declared_set(int32_t i) const {
    return which_ == 'v' ? t_.vcstn(t_.vcstnp(cvno_) + i - 1) : t_.csstn(t_.csstnp(cvno_) + i - 1);
  }

  void start_argument() {
    exsetn_ = 0;
    elsno_ = 0;
    // exsetn_ stays 0 for an unknown name or an argument beyond the declared count, which turns
    // off the set tests for it; end_of_list reports the wrong count.
    if (wnsdec::state.semchk && cvno_ > 0 && (which_ == 'c' || which_ == 'v') && declared_count() >= out_.narg)
      exsetn_ = declared_set(out_.narg);
    state_ = 2;
  }

  // The count: nothing of an argument beyond the seventh is kept.
  void count(const wnsdec::token_t& tok, char kind) {
    if (!wnsdec::state.semchk) return;
    if (!stored()) {
      if (out_.narg == maxarg + 1) semantic(tok, " Number of arguments must not exceed 7.");
      return;
    }
    out_.isinel[at()] = kind;
    out_.ieint[at()] = 0;
  }

  bool index_argument(const wnsdec::token_t& tok) {
    auto& wnsdec_state = wnsdec::state;
    const std::string name(tok.significant());
    bool in_stack = false, in_loop = false, reported = false;
    int32_t pos = 0, loop_index = 0, loop_set = 0;
    if (!found_) {
      if (stack_.tpinsk > 0)
        gicfd(fixed_field::fit(name, 12), wnsdec::mminsk, stack_.inisk, 1, stack_.tpinsk, in_stack, pos, errmes_);
      if (!in_stack) wnmzcom1::indexisloopindex(name, kvinc5.mmnin, kvinc5.innam, in_loop, loop_index, loop_set, errmes_);
      if (!in_stack && !in_loop) {
        bool is_cv = false;
        char which = ' ', postsim = ' ';
        int32_t cv = 0;
        // Nothing matched: the coefficient and variable names are searched just to choose the
        // message. A hit ends the parse as a syntax error, a miss is a semantic error and parsing
        // continues.
        wnsmcv(name, is_cv, which, cv, t_.mmncs, t_.numcs, t_.csnam, t_.mmnvc, t_.numvc, t_.vcnam, postsim, errmes_);
        if (is_cv) return syntax(tok, " Set Mappings not allowed in " + std::string(description_) + ".");
        semantic(tok, " Index is not active (or unknown set mapping).");
        reported = true;
      }
    }
    count(tok, 'i');
    int32_t setno = 0, ieint = 0;
    if (found_) {
      setno = found_->argsetnumbers[at()];
      // Found arguments have no index of their own, so all set arguments get this one number; the
      // repeated-index test below leaves this mode out, or a second set argument would be reported
      // as a repeat.
      ieint = 9999;
    } else if (in_stack) {
      setno = stack_.stnisk[static_cast<size_t>(pos - 1)];
      ieint = stack_.innisk[static_cast<size_t>(pos - 1)];
    } else if (in_loop) {
      setno = loop_set;
      ieint = loop_index;
    } else if (!reported) {
      semantic(tok, " Index is not active.");
    }
    if (stored() && wnsdec_state.semchk) out_.ieint[at()] = ieint;
    // For (i,i) the second i has the number already stored for argument 1 and is reported;
    // elements are skipped, as their ieint is a different kind of number.
    if (!found_ && stored() && wnsdec_state.semchk && out_.narg > 1 && ieint > 0) {
      for (int32_t k = 1; k < out_.narg; ++k) {
        if (out_.isinel[static_cast<size_t>(k - 1)] != 'i' || out_.ieint[static_cast<size_t>(k - 1)] != ieint) continue;
        semantic(tok, " Repeated indices not allowed here.");
        break;
      }
    }
    if (wnsdec_state.qdok && setno > 0)
      wnsitch(setno, exsetn_, 'i', found_ ? rtrim(t_.stnam(setno)) : std::string_view(name), tok.sttok, cm_, errmes_);
    if (!found_) {
      const wnsdec::token_t next = wnsnt2_ahead(cm_, errmes_);
      if (wnsdec::is_op(next, "+") || wnsdec::is_op(next, "-"))
        return syntax(next, " Index offsets not allowed in " + std::string(description_) + ".");
      sttok_ = next.sttok;
    }
    if (wnsdec_state.semchk && cvno_ > 0 && setno > 0 && exsetn_ > 0) {
      if (!is_declared_subset(setno, exsetn_, errmes_)) {
        wnsme2(wnsdec_state.rdlno, sttok_, cm_, errmes_);
        if (found_)
          say(" Expected set \"", rtrim(t_.stnam(setno)), "\" to be a subset of \"", rtrim(t_.stnam(exsetn_)), "\".");
        else
          say(" Expected index \"", rtrim(name), "\" to range over (a subset of) \"", rtrim(t_.stnam(exsetn_)), "\".");
      } else {
        // fullas_ survives only if the inclusion holds both ways, so that the index covers the
        // whole declared set. An index over 2 of 5 elements passes the test above but clears it.
        if (wnsdec_state.qdok && fullas_) fullas_ = is_declared_subset(exsetn_, setno, errmes_);
        if (out_.narg > 1 && stored()) {
          for (int32_t k = 1; k < out_.narg; ++k)
            if (out_.isinel[static_cast<size_t>(k - 1)] == 'i' && out_.ieint[static_cast<size_t>(k - 1)] == ieint)
              fullas_ = false;
        }
      }
    }
    state_ = 3;
    return true;
  }

  bool element_argument(const wnsdec::token_t& tok) {
    auto& wnsdec_state = wnsdec::state;
    count(tok, 'e');
    const std::string_view name = rtrim(tok.significant());
    if (wnsdec_state.semchk && name.empty()) semantic(tok, " Expected an element name between the quotes \"\".");
    if (!found_) {
      const wnsdec::token_t next = wnsnt2_ahead(cm_, errmes_);
      if (wnsdec::is_op(next, "+") || wnsdec::is_op(next, "-"))
        return syntax(next, " Integer offset not allowed after set element.");
      sttok_ = next.sttok;
    }
    if (wnsdec_state.semchk) {
      fullas_ = false;
      if (cvno_ > 0 && exsetn_ > 0 && !name.empty()) {
        int32_t eltno = 0;
        wnscen(name, exsetn_, eltno, elsno_, sttok_, cm_, errmes_);
        // The element number is kept twice: out_ carries it to the caller, and el_ieint_ lets
        // end_of_list tell it from an index number.
        if (stored()) out_.ieint[at()] = el_ieint_[at()] = eltno;
      }
    }
    state_ = 3;
    return true;
  }

  // The argument's records; an element also notes the set in which it was found. (Offsets
  // are refused here, so an index has none.)
  void end_argument() {
    if (!wnsdec::state.semok || !stored()) return;
    auto& in = wnsdec::wnsrwd1.seteltisin[at()];
    in = 0;
    if (out_.isinel[at()] == 'e') {
      append_token(rec_, "el", out_.ieint[at()], "", errmes_);
      if (exsetn_ > 0 && elsno_ > 0) {
        append_token(rec_, "st", elsno_, "", errmes_);
        in = elsno_;
      }
      return;
    }
    if (out_.isinel[at()] != 'i') return;
    int32_t nrec = 0;
    wntio(wnsdec::state.recun, wnsdec::mmrec, "MMREC", rec_.rec, rec_.tprec + 1, false, out_.ieint[at()], 0, nrec,
          errmes_);
    rec_.tprec += nrec;
  }

  void end_of_list() {
    auto& wnsdec_state = wnsdec::state;
    if (!wnsdec_state.semchk) return;
    if (cvno_ > 0) {
      if (which_ != 'c' && which_ != 'v')
        stops::stop(stops::routine{rname}, errmes_, "E-Unexpected WHICH=" + std::string(1, which_) + " here",
                    stops::error_class::program);
      const int32_t expected = declared_count();
      if (expected != out_.narg && out_.narg != 0) {
        wnsme2(wnsdec_state.rdlno, wnsdec_state.rdcpos, cm_, errmes_);
        say(" Expected ", std::to_string(expected), " argument(s), but found ", std::to_string(out_.narg), ".");
      }
    }
    // 'a' needs qdok and a fullas_ that no argument has cleared; a name without arguments can get
    // it too, since fullas_ starts true.
    out_.astp = wnsdec_state.qdok && fullas_ ? 'a' : 's';
    // Beyond seven arguments the arrays do not hold them all, and the search below would run past
    // their end.
    if (out_.narg > maxarg) return;
    const auto n = static_cast<size_t>(out_.narg);
    for (int32_t k = 1; k <= stack_.tpinsk; ++k) {
      const int32_t index = stack_.innisk[static_cast<size_t>(k - 1)];
      bool present = false;
      // Subtracting el_ieint_ leaves 0 for an element, so element number 3 is not mistaken for
      // index number 3: 3 - 3 = 0, whereas an index gives 3 - 0 = 3.
      for (size_t i = 0; i < n; ++i) present = present || out_.ieint[i] - el_ieint_[i] == index;
      if (present) continue;
      wnsme2(wnsdec_state.rdlno, sttok_, cm_, errmes_);
      say(" ALL index '", rtrim(kvinc5.innam(index)), "' expected in one argument.");
    }
  }

  bool syntax(const wnsdec::token_t& tok, std::string_view text) {
    out_.syer = true;
    wnsse2_explain(tok.sttok, text, cm_, errmes_);
    return false;
  }

  const wnmzcom1_t& t_;
  std::string_view description_;
  const int32_t cvno_;
  const char which_;
  const bool echinf_;
  const wnsdec::index_stack_t& stack_;
  // Null when the list is read from the statement text; otherwise the arguments the caller has
  // already found.
  const wnsdec::set_element_list_t* found_;
  int32_t sttok_;
  wnsdec::arguments_t& out_;
  wnsdec::token_buffer_t& rec_;
  int32_t state_ = 1, exsetn_ = 0, elsno_ = 0;
  bool fullas_ = true;
  std::array<int32_t, maxarg> el_ieint_{};
};

}  // namespace

// Tests a within b, in that order; index_argument calls it both ways round to learn whether an
// index covers its whole declared set. ssdecn is work space for this call alone.
bool is_declared_subset(int32_t a, int32_t b, std::string& errmes) {
  bool answer = false;
  int32_t level = 0;
  std::array<int32_t, 200> ssdecn{};
  subset_maps::wnsmis(a, b, wnsdec::state.currentpostsim == 'n', wnmzcom1::tables.numss, answer, level,
         "DSSDEC declared locally in WNSGA", 0, ssdecn, errmes);
  return answer;
}

// igtype serves just to pick the wording of messages. Both codes are checked before out is
// cleared, so a program error leaves the caller's result untouched; rec is not cleared, and new
// records are added after those it holds.
void wnsga(std::string_view igtype, int32_t cvno, char which, bool echinf, const wnsdec::index_stack_t& stack,
           const wnsdec::set_element_list_t* found, int32_t osttok, wnsdec::arguments_t& out,
           wnsdec::token_buffer_t& rec, const wnsdec::cmf_args& cm, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  const auto kind = std::find_if(statement_kinds.begin(), statement_kinds.end(),
                                 [&](const statement_kind& k) { return k.igtype == igtype; });
  if (kind == statement_kinds.end())
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected IGTYPE: " + std::string(igtype), stops::error_class::program);
  if (which != 'c' && which != 'v' && which != ' ')
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected WHICH", stops::error_class::program);
  out = wnsdec::arguments_t{};
  argument_parser(kind->description, cvno, which, echinf, stack, found, osttok, out, rec, cm, errmes).run();
}

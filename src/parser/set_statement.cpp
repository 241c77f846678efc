// The SET statement: its head (name, qualifier, label, sizes, READ ELEMENTS) and its
// listed and intertemporal elements, one state per expected token.
#include "parser/set_statement.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "coefficients/set_labels.h"
#include "coefficients/token_records.h"
#include "command_file/kvinc1.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_dupnames.h"
#include "core/qd_names.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "manref/qdmanref.h"
#include "model_tables/set_expression_tables.h"
#include "model_tables/capacity_requests.h"
#include "model_tables/wnmzcom1.h"
#include "parser/argument_lists.h"
#include "parser/lexer.h"
#include "parser/location_clause.h"
#include "parser/name_checks.h"
#include "parser/subset_statement.h"
#include "sets/product_names.h"
#include "sets/set_expressions.h"
#include "sets/subset_maps.h"
#include "statements/wncnsi.h"

namespace {

using fixed_field::rtrim;
constexpr std::string_view rname = "WNSST";
// Nine digits are the longest number sure to fit in 32 bits: 999999999 is below 2147483647, while
// ten digits can exceed it. size_value relies on this when it ignores the result of to_int.
constexpr int32_t max_size_digits = 9;
constexpr int32_t max_stem = 6;
// A short name of 12 characters followed by a long name of 40, as write_element lays them out.
constexpr size_t element_record = 52;
// The terms and the quoted elements of one set expression.
constexpr size_t max_terms_expression = 500;
constexpr size_t max_singleton_expression = 500;
// Quoted elements keep 16 characters during parsing; store_expression cuts them to 12 when it
// moves them to the shared array.
constexpr size_t singleton_kept = 16;
// Term codes of a set expression.
constexpr int32_t open_term = -1, close_term = -2, union_term = -3, intersect_term = -4, plus_term = -5,
                  minus_term = -6, complement_term = -7, first_singleton_term = -20;
// Construction codes of the set's columns for the executor.
constexpr int32_t code_undetermined = -100, code_equality = -130, code_product = -140, code_expression = -150,
                  code_ranked = -210;

// An empty string gives false here but true in all_digits below. element() uses this test to let
// operators spelt as words serve as element names.
bool all_letters(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}
bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}
// Digits as an integer; false when they do not fit in 32 bits.
bool to_int(std::string_view digits, int64_t& v) {
  // The limit is tested after each digit, so v stays near ten times 2147483647 at most and cannot
  // overflow 64 bits, however long the string. The input must hold digits only. After a false
  // result v is a partly read number that the caller has to discard.
  v = 0;
  for (char c : digits) {
    v = v * 10 + (c - '0');
    if (v > INT32_MAX) return false;
  }
  return true;
}

// Reads one SET statement as a state machine: read_tokens passes each token to step(), which calls
// the routine for state_, and that routine stores its part and picks the next state. The new set
// is built in row n_, one past numst, where searches up to numst do not see it. Only complete()
// raises numst, so a statement that is abandoned adds no set. A semantic() report lets reading go
// on, while syntax() ends the statement.
class set_parser : statement_reports {
 public:
  set_parser(int32_t& tpstel, wnsdec::set_statement_t& out, const wnsdec::cmf_args& cm, std::string& errmes)
      : statement_reports(cm, errmes), t_(wnmzcom1::tables), n_(t_.numst + 1), tpstel_(tpstel), out_(out) {}

  // Row n_ is reset first because an earlier statement that failed may have left values there. The
  // defaults, unknown elements 'u' and type 'n', remain for a statement that gives only a name.
  // Nothing here makes room for the row, so it has to exist already.
  void run(bool& eof) {
    t_.stnam.set(n_, "");
    t_.stadd(n_) = 0;
    t_.stszub(n_) = 0;
    t_.stelst.set(n_, "u");
    t_.stlb.set(n_, "");
    t_.sttp.set(n_, "n");
    out_ = wnsdec::set_statement_t{};
    auto& mzbas1_vars = mzbas1::mzbas1_vars;
    // The new set needs entry numst + 1, hence the test with >=: with 100 sets and a dimension of
    // 100, entry 101 would lie outside.
    if (t_.numst >= mzbas1_vars.dimntermssetexp) {
      qd_output::qd_to_out('t', 0, "NUMST=", std::to_string(t_.numst),
                           ", DimNTermsSetExp=", std::to_string(mzbas1_vars.dimntermssetexp));
      stops::stop(stops::routine{rname}, errmes_, "E-DimNTermsSetExp is too small", stops::error_class::program);
    }
    if (t_.numst >= mzbas1_vars.dimnumsetsingleton)
      stops::stop(stops::routine{rname}, errmes_, "E-DimNumSetSingleton is too small", stops::error_class::program);
    // store_expression finds its place by adding up these counts over the earlier sets, so a set
    // without an expression must count as zero, not as whatever the entry held before.
    mzbas1_vars.ntermssetexp(n_) = 0;
    mzbas1_vars.numsetsingleton(n_) = 0;
    const int32_t numst0 = t_.numst, numss0 = t_.numss, numig0 = t_.numig;
    read_tokens(
        eof, [&](const wnsdec::token_t& tok) { return step(tok); }, [&](const wnsdec::token_t& tok) { syntax(tok); },
        [&] { hint(); });
    // complete() leaves the three counts alone once qdok is false. A difference here means that a
    // failed statement still added a row, and the run stops instead of going on with tables that
    // disagree.
    if (!wnsdec::state.qdok && (t_.numst != numst0 || t_.numss != numss0 || t_.numig != numig0))
      stops::stop(stops::routine{rname}, errmes_, "E-Must not increase NUMST/SS/IG if QDOK is false",
                  stops::error_class::program);
  }

 private:
  // One token in the current state; false when the statement ends.
  bool step(const wnsdec::token_t& tok) {
    // Remembered for reports made where no token is at hand, as in duplicates(), complete() and
    // the subset checks; they point at the last token read.
    cursor_ = tok.sttok;
    // A new state needs a case here and another in hint(), because the default branch of either
    // one stops the run.
    switch (state_) {
      case 1: return name(tok);
      case 22:
        if (tok.type != 'n') return syntax(tok);
        if (is_word(tok, "INTERTEMPORAL", errmes_)) {
          t_.sttp.set(n_, "i");
          sttpsp_ = true;
        } else if (is_word(tok, "NON_INTERTEMPORAL", errmes_)) {
          t_.sttp.set(n_, "n");
          sttpsp_ = true;
        } else {
          // With type 'u', after_size accepts an intertemporal list as well as the ordinary
          // endings, so this mistake need not bring a second report about the elements.
          t_.sttp.set(n_, "u");
          semantic(tok, " Unexpected SET qualifier. Expected 'INTERTEMPORAL' or 'NON_INTERTEMPORAL'.");
        }
        state_ = 23;
        return true;
      case 23:
        if (!is_op(tok, ")")) return syntax(tok);
        // State 1 is entered a second time for the set name, and qlrec_ now makes name() refuse
        // another "(".
        qlrec_ = true;
        state_ = 1;
        return true;
      case 2: return after_name(tok);
      case 3: return size_value(tok);
      case 8: return size_coefficient(tok);
      case 7: return after_size(tok);
      case 12: {
        bool syer = false;
        wnsxw(tok.significant(), tok.type, wnsdec::state.rdlno, tok.sttok, "ELEMENTS", wnunits::infun, syer, cm_,
              errmes_);
        if (syer) return false;
        loc_ = wnsdec::location_t{};
        loc_.loctp = 'r';
        loc_.hdreq = true;
        state_ = 13;
        return true;
      }
      case 13:
        wnsloc(loc_, tok, cm_, errmes_);
        if (loc_.syer) return false;
        // The clause can take several tokens, and the state stays 13 until WNSLOC says it is done.
        // If the token that ended it was not used, it is offered again, so that state 20 gets to
        // see the ";".
        if (loc_.done) {
          out_.elfn = loc_.fileno;
          out_.elhd = loc_.header;
          state_ = 20;
          if (!loc_.tkproc) offer_again();
        }
        return true;
      case 4: return element(tok);
      case 5: return after_element(tok);
      case 31:
      case 32:
      case 33:
      case 34:
      case 35: return intertemporal(tok);
      case 40:
        // The token after "=": an expression that starts with "(", or a first operand.
        state_ = is_op(tok, "(") ? 51 : 41;
        // The same token must be handled in the state just chosen. The recursion goes one level
        // deep, since 51 and 41 do not lead back to 40.
        return step(tok);
      case 41: return first_operand(tok);
      case 42: return after_first_set(tok);
      case 43: return product_second(tok);
      case 44:
        if (is_word(tok, "UP", errmes_)) {
          rankdown_ = false;
        } else if (is_word(tok, "DOWN", errmes_)) {
          rankdown_ = true;
        } else {
          return syntax(tok);
        }
        state_ = 45;
        return true;
      case 45: {
        bool syer = false;
        wnsxw(tok.significant(), tok.type, wnsdec::state.rdlno, tok.sttok, "BY", wnunits::infun, syer, cm_, errmes_);
        if (syer) return false;
        state_ = 46;
        return true;
      }
      case 46: return ranked_by(tok);
      case 51: return operand(tok);
      case 52: return after_operand(tok);
      case 20:
        if (!is_op(tok, ";")) return syntax(tok);
        // Operands move to state 20 as soon as ";" is next, even inside an open bracket, so the
        // balance is tested here. In "= (a + b ;" the depth is still 1 at this point.
        if (depth_ != 0) {
          wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
          say(" Bracket mismatch problem in set expression.");
        }
        complete();
        return false;
      default: stops::stop(stops::routine{rname}, errmes_, "E-Unexpected state", stops::error_class::program);
    }
  }

  bool name(const wnsdec::token_t& tok) {
    if (is_op(tok, "(") && !qlrec_) {
      state_ = 22;
      return true;
    }
    // Operators spelt as words would otherwise fall into the general syntax message, which says
    // only that a set name is expected.
    if (tok.type == 'o') {
      wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
      say(" ", rtrim(tok.text), " is reserved as an operator. It cannot be used as a SET name.");
      qdmanref::manreftt("qdd2.4.2.1", "[See Section 4.2.1 of QDD-2.]", errmes_);
      return false;
    }
    if (tok.type != 'n' && tok.type != 'd') return syntax(tok);
    check_name("set", tok);
    bool found = false;
    int32_t pos = 0;
    gicfd(tok.significant(), t_.numst, t_.stnam.data(), 1, t_.numst, found, pos, errmes_);
    if (found) semantic(tok, " This has already been used as a set.");
    t_.stnam.set(n_, tok.significant());
    infrec_ = maxrec_ = false;
    state_ = 2;
    return true;
  }

  // State 2 repeats while the label or MAXIMUM is read, so the label can stand before the size.
  // Each other accepted token leads on to the size, a list, a right-hand side or after_size.
  bool after_name(const wnsdec::token_t& tok) {
    if (maxrec_ && tok.type != 'n') return syntax(tok);
    if (tok.type == 'i') {
      if (infrec_) {
        wnsse2_explain(tok.sttok, " More than one lot of information given.  All but the first are ignored.", cm_, errmes_);
      } else {
        t_.stlb.set(n_, tok.text);
        infrec_ = true;
      }
      return true;
    }
    if (is_word(tok, "SIZE", errmes_)) {
      state_ = 3;
      // A plain SIZE gives a fixed size. After MAXIMUM the number is only an upper limit, so szst
      // is left for the later part of the statement to settle.
      if (!maxrec_) out_.szst = 'f';
      return true;
    }
    if (is_word(tok, "MAXIMUM", errmes_)) {
      maxrec_ = true;
      return true;
    }
    if (tok.type == 'n') {
      state_ = 7;
      // The word, such as READ, is not used up here: after_size receives it again in state 7 and
      // decides whether it is allowed for this type of set.
      offer_again();
      return true;
    }
    if (is_op(tok, "(")) {
      // An intertemporal set can list plain names or stems with brackets, and both start with "(".
      // In "(p[0] - p[5])" the second token is "[", which leads to state 7 and then 31; "(y1, y2)"
      // is read as a plain list.
      if (t_.sttp(n_) == "i" && intertemporal_list_follows()) {
        state_ = 7;
        offer_again();
        return true;
      }
      out_.szst = 'f';
      t_.stelst.set(n_, "f");
      size_ = 0;
      state_ = 4;
      return true;
    }
    if (is_op(tok, "=")) return condition_probe(tok);
    return syntax(tok);
  }

  // After "=": a quantifier "(ALL," starts a set defined by a condition, which extra
  // statements cannot define; anything else is a right-hand side of sets.
  bool condition_probe(const wnsdec::token_t& tok) {
    bool syer = false, answer = false;
    // WNSIQ consumes tokens, so the position is saved before it and restored before either early
    // return. For "= (a + b)" the "(" matches and "a" is not ALL, so the answer is no and state 40
    // meets the "(" again.
    wnssrp(errmes_);
    wnsiq(3, syer, answer, cm_, errmes_);
    wnsrrp(errmes_);
    if (syer) return false;
    if (answer) {
      out_.setcnd = true;
      semantic(tok, " At present, sets defined by a condition are not\\\\n  allowed in \"extra\" statements (that is, "
                    "those on a Command file).");
      return false;
    }
    state_ = 40;
    return true;
  }

  // Whether the second token after "(" is "[": the list describes intertemporal elements.
  bool intertemporal_list_follows() {
    // The two tokens looked at here must be read again by state 4 or 31, which is why the position
    // is saved first and restored afterwards, also when the input ends after the first one.
    wnssrp(errmes_);
    wnsdec::token_t first, second;
    wnsnt2(true, first, cm_, errmes_);
    if (first.type != 'f') wnsnt2(true, second, cm_, errmes_);
    wnsrrp(errmes_);
    return is_op(second, "[");
  }

  // A number is stored at once as the size or its upper limit; a name leads to state 8, where the
  // same token is looked up as a coefficient. A number of more than nine digits is reported and
  // stored as 0, and zero itself is refused.
  bool size_value(const wnsdec::token_t& tok) {
    if (tok.type == 'd') {
      int64_t v = 0;
      if (tok.ltoken > max_size_digits) {
        wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
        say(" Set sizes are restricted to ", std::to_string(max_size_digits), " characters.");
      } else {
        to_int(tok.text, v);
        if (v == 0) semantic(tok, " At present, size zero is not allowed.");
      }
      t_.stszub(n_) = static_cast<int32_t>(v);
      state_ = 7;
      return true;
    }
    if (tok.type == 'r') {
      wnsse2_explain(tok.sttok, " Set sizes cannot contain a decimal point.", cm_, errmes_);
      return false;
    }
    if (tok.type == 'n') {
      out_.szst = 'c';
      state_ = 8;
      offer_again();
      return true;
    }
    return syntax(tok);
  }

  // The size depends on the coefficient's value, so only its number is kept, in szcn. It must be
  // an integer coefficient without arguments, and a parameter unless dfpostsim is 'y'. After a
  // failed check the parser still moves on and looks for the ";".
  bool size_coefficient(const wnsdec::token_t& tok) {
    if (tok.type != 'n') return syntax(tok);
    bool found = false;
    int32_t p = 0;
    gicfd(tok.significant(), t_.numcs, t_.csnam.data(), 1, t_.numcs, found, p, errmes_);
    if (!found) {
      semantic(tok, " Unknown coefficient.");
    } else {
      if (t_.cstp(p) != 'i') semantic(tok, " This is not an integer coefficient.");
      else if (t_.csnind(p) != 0) semantic(tok, " Set size coefficients must have no arguments.");
      else if (t_.csdif(p) != 0 && wnsdec::state.dfpostsim != 'y') semantic(tok, " Set size coefficients must be parameters.");
      out_.szcn = p;
    }
    state_ = 20;
    return true;
  }

  // The type of the set decides what may follow its name or size. READ for an intertemporal set is
  // tested first so that it gets its own message; the later tests are reached only by types 'n'
  // and 'u'. Moving them up would let an intertemporal set read its elements from a file.
  bool after_size(const wnsdec::token_t& tok) {
    const char tp = t_.sttp(n_)[0];
    if (tp == 'i' && is_word(tok, "READ", errmes_)) {
      wnsse2_explain(tok.sttok, " \"READ ELEMENTS\" is not allowed for intertemporal sets.", cm_, errmes_);
      qdmanref::manreftt("qdd2.3.1", "[See Section 3.1 of QDD-2.]", errmes_);
      return false;
    }
    if ((tp == 'i' || tp == 'u') && is_op(tok, "(")) {
      first_element_ = true;
      state_ = 31;
      return true;
    }
    if (tp == 'i') return syntax(tok);
    if (is_op(tok, ";")) {
      // "MAXIMUM SIZE 10 ;" is refused because a limit alone does not say how the actual size is
      // found. "SIZE 10 ;" is complete as it stands.
      if (maxrec_) return syntax(tok);
      complete();
      return false;
    }
    if (is_word(tok, "READ", errmes_)) {
      t_.stelst.set(n_, "r");
      // A size given with SIZE stays fixed; without one, the size has to come from the elements
      // that are read.
      if (out_.szst != 'f') out_.szst = 'e';
      state_ = 12;
      return true;
    }
    if (maxrec_ && is_word(tok, "SIZE", errmes_)) {
      out_.szst = 'c';
      state_ = 8;
      return true;
    }
    return syntax(tok);
  }

  // Listed elements.
  bool element(const wnsdec::token_t& tok) {
    const bool word_operator = tok.type == 'o' && all_letters(tok.text);
    if (!word_operator && tok.type != 'n' && tok.type != 'd' && tok.type != 'q') return syntax(tok);
    // Quoted strings pass the test above so that they get this message instead of the general list
    // of expected tokens.
    if (tok.type == 'q') {
      wnsse2_explain(tok.sttok, " Quoted strings not allowed as set elements.", cm_, errmes_);
    }
    check_name("Set element", tok);
    // After "-" the token is the end of a range whose start, in first_, is already written.
    // Otherwise the name is written now and kept as the possible start of a range.
    if (dshrec_) {
      range(tok);
    } else {
      write_element(tok.text);
      first_ = tok.text;
    }
    state_ = 5;
    return true;
  }

  bool after_element(const wnsdec::token_t& tok) {
    if (is_op(tok, ",")) {
      commarec_ = true;
      dshrec_ = false;
      state_ = 4;
    } else if (is_op(tok, "-")) {
      dshrec_ = true;
      dash_sttok_ = tok.sttok;
      state_ = 4;
    } else if (is_op(tok, ")")) {
      t_.stszub(n_) = size_;
      // The whole list is compared once, at its end. Without a comma there is nothing to find: the
      // list is a single name or a range that counts upwards.
      if (commarec_) duplicates();
      state_ = 20;
    } else {
      return syntax(tok);
    }
    return true;
  }

  // Elements go to the records after tpstel_, which does not move until complete(). If the
  // statement fails, the next set therefore starts at the same record and writes over them. size_
  // is raised first, so the first element lands in record tpstel_ + 1.
  void write_element(std::string_view name) {
    const int32_t unit = wnsdec::state.eltun;
    if (unit == 0) stops::stop(stops::routine{rname}, errmes_, "E-Expect ELTUN nonzero", stops::error_class::program);
    std::string shortname, longname;
    set_labels::kvhlngelt(name, shortname, longname);
    ++size_;
    wnptrc(unit, tpstel_ + size_, fixed_field::fit(shortname, 12) + fixed_field::fit(longname, 40), errmes_);
  }

  void duplicates() {
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(size_));
    std::string rec(element_record, ' ');
    for (int32_t k = 1; k <= size_; ++k) {
      wngtrc(wnsdec::state.eltun, tpstel_ + k, rec, errmes_);
      // Only the 12 characters of the short name are compared, so two elements that differ just in
      // their long names count as duplicates.
      names.push_back(rec.substr(0, 12));
    }
    bool isdup = false;
    int32_t i = 0, j = 0;
    qdcda("first", size_, names, 12, true, isdup, i, j, errmes_);
    if (!isdup) return;
    wnsme2(wnsdec::state.rdlno, cursor_, cm_, errmes_);
    say(" The same name (ignoring case) \"", rtrim(names[static_cast<size_t>(i - 1)]),
        "\" has been used for\\\\n  element numbers ", std::to_string(i), " and ", std::to_string(j), " in this set.");
  }

  // The elements of a range first_ - token: the first is written already.
  void range(const wnsdec::token_t& tok) {
    const std::string_view a = first_, b = tok.text;
    const auto fail = [&](std::string_view text) {
      wnsme2(wnsdec::state.rdlno, dash_sttok_, cm_, errmes_);
      say(text);
    };
    const size_t n = std::min(a.size(), b.size());
    // First the length of the common beginning, then back over its trailing digits, because digits
    // that agree still belong to the numbers. "ind10" and "ind12" share "ind1", yet the stem is
    // "ind" and the numbers are 10 and 12.
    size_t same = 0;
    while (same < n && a[same] == b[same]) ++same;
    if (n == 0 || same == 0) return fail(" Element names before and after this have no common stem.");
    while (same > 0 && std::isdigit(static_cast<unsigned char>(a[same - 1]))) --same;
    // After this test both digit parts have at least one character. all_digits depends on that, as
    // it accepts an empty string, and so do the looks at d1[0] and d2[0].
    if (same >= a.size() || same >= b.size())
      return fail(" Expected at least one digit after common stem in names before and after this.");
    const std::string_view d1 = a.substr(same), d2 = b.substr(same), stem = a.substr(0, same);
    if (!all_digits(d1) || !all_digits(d2))
      return fail(" Expected digits only after common stem in names before and after this.");
    int64_t int1 = 0, int2 = 0;
    if (!to_int(d1, int1) || !to_int(d2, int2))
      return fail(" After the common stem, expected first integer to be less than the second.");
    if (int1 >= int2) return fail(" After the common stem, expected first integer to be less than the second.");
    // Record numbers of the element work file are 32-bit.
    if (int2 - int1 > int64_t{INT32_MAX} - tpstel_ - size_)
      return fail(" This range has more elements than the element work file can hold.");
    // Two forms are accepted: equal widths, as in "ind08 - ind11", or a shorter first number
    // without leading zeros, as in "ind8 - ind11". A single 0 may start a range too. "ind01 -
    // ind112" fits neither form.
    const bool same_width = d1.size() == d2.size();
    const bool widths_ok = same_width || (d1.size() < d2.size() && (d1[0] != '0' || d1.size() == 1) && d2[0] != '0');
    if (!widths_ok) {
      fail(" Digits before and after the common stem do not match.");
      // The message offers the corrected forms: for "ind01 - ind112" these are "ind1 - ind112"
      // and, padded to the longer width, "ind001 - ind112".
      const std::string s1 = std::to_string(int1), s2 = std::to_string(int2);
      std::string line = "   Expected '" + std::string(stem) + s1 + " - " + std::string(stem) + s2 + "'";
      if (s1.size() < s2.size())
        line += " or '" + std::string(stem) + std::string(s2.size() - s1.size(), '0') + s1 + " - " +
                std::string(stem) + s2 + "'";
      say(line.substr(0, 75));
      return;
    }
    // Once qdok is false the statement cannot be completed, so a range that may be very long is
    // not written out.
    if (!wnsdec::state.qdok) return;
    // The loop starts one after the first number because that element is in the work file already.
    // "ind08 - ind11" adds ind09, ind10 and ind11.
    for (int64_t j = int1 + 1; j <= int2; ++j) {
      std::string digits = std::to_string(j);
      // Equal widths mean that zeros are part of the names, so 9 becomes "09" here. With unequal
      // widths the numbers keep their natural length.
      if (same_width && digits.size() < d2.size()) digits.insert(0, d2.size() - digits.size(), '0');
      write_element(std::string(stem) + digits);
    }
  }

  // Intertemporal elements: stem [ term ] [ - stem [ term ] ] ).
  bool intertemporal(const wnsdec::token_t& tok) {
    // States 31 to 35 read one element such as p[N + 2]. A "-" after its "]" leads back to 31 for
    // the last element with first_element_ false, and from then on term() fills iecn and iein in
    // place of iscn and isin.
    switch (state_) {
      case 31:
        if (tok.type != 'n') return syntax(tok);
        if (tok.ltoken > max_stem) {
          wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
          say(" Intertemporal element stem names are restricted to ", std::to_string(max_stem), " characters.");
        }
        if (first_element_) {
          stem1_ = fixed_field::fit(tok.text, max_stem);
        } else {
          bool same = false;
          iccheq(rtrim(stem1_), rtrim(fixed_field::fit(tok.text, max_stem)), same, errmes_);
          if (!same) semantic(tok, " Intertemporal elements stems are different.");
        }
        state_ = 32;
        return true;
      case 32:
        if (!is_op(tok, "[")) return syntax(tok);
        // These flags describe the current element only. If they were carried over from the first
        // one, term() would refuse a coefficient or an integer in the second.
        cfrec_ = intrec_ = false;
        mult_ = 1;
        minus_ = false;
        state_ = 33;
        return true;
      case 33: return term(tok);
      case 34:
        if (is_op(tok, "]")) {
          state_ = 35;
        } else if (!intrec_ && (is_op(tok, "+") || is_op(tok, "-"))) {
          mult_ = is_op(tok, "+") ? 1 : -1;
          state_ = 33;
        } else {
          return syntax(tok);
        }
        return true;
      default:
        // Only the first element may be followed by "-". A third one fails the test for ")" and is
        // a syntax error.
        if (first_element_ && is_op(tok, "-")) {
          first_element_ = false;
          state_ = 31;
          return true;
        }
        if (!is_op(tok, ")")) return syntax(tok);
        end_intertemporal(tok);
        return true;
    }
  }

  bool term(const wnsdec::token_t& tok) {
    // A position is a coefficient plus an integer, kept as two numbers. "[N - 2]" stores the
    // number of N in cn and 0 in in, then the sign sets mult_ to -1 and the integer makes in -2.
    // "[5]" gives cn 0 and in 5. The coefficient has to come first, since state 34 accepts nothing
    // but "]" after an integer.
    int32_t& cn = first_element_ ? out_.iscn : out_.iecn;
    int32_t& in = first_element_ ? out_.isin : out_.iein;
    if (tok.type == 'n' && !cfrec_ && !minus_) {
      bool found = false;
      char which = ' ', postsim = ' ';
      int32_t pos = 0;
      wnsmcv(tok.significant(), found, which, pos, t_.mmncs, t_.numcs, t_.csnam, t_.mmnvc, t_.numvc, t_.vcnam, postsim,
             errmes_);
      if (which == 'c') {
        if (postsim == 'y' && wnsdec::state.currentpostsim != 'y') {
          semantic(tok, std::string(" This coefficient \"") + std::string(tok.text) +
                            "\" is a Postsim one, so is  only allowed in Postsim statements.");
        } else {
          cn = pos;
          in = 0;
          if (t_.cstp(pos) != 'i') semantic(tok, " This is not an integer coefficient.");
          else if (t_.csnind(pos) != 0) semantic(tok, " Set size coefficients must have no arguments.");
          else if (t_.csdif(pos) != 0 && wnsdec::state.dfpostsim != 'y') semantic(tok, " Set size coefficients must be parameters.");
        }
      } else if (which == 'v') {
        semantic(tok, " Variables are not expected here.");
      } else {
        semantic(tok, " Unknown coefficient.");
      }
      cfrec_ = true;
      state_ = 34;
      return true;
    }
    // A leading minus is taken once and only before an integer: minus_ then keeps the first branch
    // from accepting a coefficient, so "[-3]" is valid and "[-N]" is not.
    if (is_op(tok, "-") && !cfrec_ && !minus_ && !intrec_) {
      mult_ = -1;
      minus_ = true;
      return true;
    }
    if (tok.type == 'd' && !intrec_) {
      int64_t v = 0;
      if (!to_int(tok.text, v)) {
        wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
        say(" Set sizes are restricted to ", std::to_string(max_size_digits), " characters.");
        // A number too large for 32 bits has been reported; zero replaces it so that the cast
        // below stays in range.
        v = 0;
      }
      in = static_cast<int32_t>(v) * mult_;
      if (!cfrec_) cn = 0;
      intrec_ = true;
      state_ = 34;
      return true;
    }
    return syntax(tok);
  }

  void end_intertemporal(const wnsdec::token_t& tok) {
    // If first_element_ is still true there was no "-", so the one element is also the last.
    // Copying its position makes the count below come to 1.
    if (wnsdec::state.semchk && wnsdec::state.qdok && first_element_) {
      out_.iecn = out_.iscn;
      out_.iein = out_.isin;
    }
    // Worked out in 64 bits because the ends can lie far apart: from -2147483647 to 2147483647
    // there are 4294967295 elements, which the size test below then rejects.
    const int64_t count = int64_t{out_.iein} - out_.isin + 1;
    if (out_.szst == 'f') {
      if (out_.iscn == out_.iecn && count != t_.stszub(n_)) {
        semantic(tok, " Number of elements " + std::to_string(count) + " does not agree with set size " +
                          std::to_string(t_.stszub(n_)) + " specified.");
      } else if (out_.iscn != out_.iecn) {
        semantic(tok, " Set size fixed but not a fixed number of elements.\\\\n  [ Use 'MAXIMUM SIZE', not 'SIZE'. ]");
      }
    } else if (out_.iscn >= 0 && out_.iscn == out_.iecn) {
      // When both ends use the same coefficient its value cancels out: p[N] to p[N + 3] has 4
      // elements whatever N is. The size is therefore fixed although the positions are not.
      out_.szst = 'f';
      if (count < 1 || count > INT32_MAX) {
        semantic(tok, " Number of elements " + std::to_string(count) + " is not a set size.");
      } else if (!maxrec_) {
        t_.stszub(n_) = static_cast<int32_t>(count);
      } else if (count != t_.stszub(n_)) {
        semantic(tok, " The fixed number " + std::to_string(count) + " of elements does not agree with the\\\\n  "
                      "MAXIMUM SIZE " + std::to_string(t_.stszub(n_)) +
                          " specified. [ Use just 'SIZE', not 'MAXIMUM SIZE'. ]");
      }
    } else {
      // Different coefficients at the two ends leave the number of elements open until both have
      // values.
      out_.szst = 'i';
    }
    t_.stelst.set(n_, "i");
    out_.istm = stem1_;
    state_ = 20;
  }

  // ---- Sets defined by "=" ----

  // The set of a name token (0 when it is not a set; the report is made).
  int32_t set_of(const wnsdec::token_t& tok) {
    auto& wnsdec_state = wnsdec::state;
    int32_t s = 0;
    // WNSMST takes the arrays of an index stack, which exist for quantifiers but not for a
    // right-hand side. A one-entry array with a count of zero fills that place.
    std::array<int32_t, 1> no_stack{};
    wnsmst(tok.significant(), tok.sttok, t_.mmnst, t_.numst, t_.stnam, false, 1, 0, no_stack, wnsdec_state.rdlno,
           wnunits::infun, wnsdec_state.currentpostsim, s, cm_, errmes_);
    return s;
  }
  std::string name_of(int32_t s) const { return std::string(rtrim(t_.stnam(s))); }
  char elst_of(int32_t s) const { return t_.stelst(s)[0]; }
  char type_of(int32_t s) const { return t_.sttp(s)[0]; }

  // Several states choose the next state from the token that follows an operand. It is only looked
  // at here and is still delivered to step() afterwards.
  wnsdec::token_t peek() { return wnsnt2_ahead(cm_, errmes_); }

  // One more term; a statement with more terms than the buffer holds stops the run.
  void append(int32_t term, std::string_view where) {
    if (terms_.size() >= max_terms_expression) {
      qd_output::qd_to_out('t', 0, "NTermsExpression=", std::to_string(terms_.size() + 1),
                           ", MaxTermsExpression=", std::to_string(max_terms_expression));
      stops::stop(stops::routine{rname}, errmes_, "E-MaxTermsExpression is too small " + std::string(where),
                  stops::error_class::user);
    }
    terms_.push_back(term);
  }
  void singleton(const wnsdec::token_t& tok, std::string_view where) {
    if (singletons_.size() >= max_singleton_expression) {
      qd_output::qd_to_out('t', 0, "NSingletonExpression=", std::to_string(singletons_.size() + 1),
                           ", MaxSingletonExpression=", std::to_string(max_singleton_expression));
      stops::stop(stops::routine{rname}, errmes_, "E-MaxSingletonExpression is too small " + std::string(where),
                  stops::error_class::user);
    }
    // The text is stored before its code is formed, because the code uses the new count: the first
    // quoted element becomes -21, the second -22. All of these lie below first_singleton_term,
    // which is how expression_subsets tells them from operators.
    singletons_.push_back(fixed_field::fit(tok.text, singleton_kept));
    append(first_singleton_term - static_cast<int32_t>(singletons_.size()), where == "[1]" ? "[1]" : "[3]");
  }

  void no_intertemporal_operand(const wnsdec::token_t& tok) {
    semantic(tok, " Intertemporal sets are not allowed in SET statements\\\\n  of the form \"set1 = set2 <etc> ;\".");
  }
  void needs_element_names(const wnsdec::token_t& tok, int32_t s) {
    semantic(tok, " Sets in set expression statements must have element names.\\\\n   But this set '" + name_of(s) +
                      "' has unknown elements.");
  }

  // State 41: a set (an expression when an operator follows) or a quoted element.
  bool first_operand(const wnsdec::token_t& tok) {
    if (tok.type == 'n') {
      seta_ = set_of(tok);
      // "= a ;", "= a x b" and "= a RANKED" start like an expression, so the following token
      // decides. Without an operator the set stays in seta_ alone and no term is stored; state 42
      // sorts out the rest.
      const wnsdec::token_t next = peek();
      const bool expression = is_op(next, "-") || is_op(next, "\\") || is_op(next, "+") ||
                              is_word(next, "UNION", errmes_) || is_word(next, "INTERSECT", errmes_);
      if (!expression) {
        state_ = 42;
        return true;
      }
      // A number below 1 means that the set was not found, which has been reported; it must not be
      // used to index the set tables.
      if (seta_ >= 1) {
        if (elst_of(seta_) == 'u') needs_element_names(tok, seta_);
        else if (type_of(seta_) == 'i') no_intertemporal_operand(tok);
      }
      out_.stcui = 'e';
      append(seta_, "[1]");
      state_ = 52;
      return true;
    }
    if (tok.type == 'q') {
      singleton(tok, "[1]");
      out_.stcui = 'e';
      state_ = 52;
      return true;
    }
    return syntax(tok);
  }

  // State 51: an operand of an expression or "(".
  bool operand(const wnsdec::token_t& tok) {
    // Repeated here because a right-hand side that begins with "(" comes straight to this state
    // without passing first_operand.
    out_.stcui = 'e';
    if (is_op(tok, "(")) {
      append(open_term, "[2]");
      ++depth_;
      return true;
    }
    if (tok.type == 'n') {
      const int32_t s = set_of(tok);
      if (s >= 1 && type_of(s) == 'i') no_intertemporal_operand(tok);
      const wnsdec::token_t next = peek();
      // State 52 has no case for ";", so the end of the statement must be seen from here and the
      // parser sent to state 20 instead.
      const bool last = is_op(next, ";");
      // a - b of a set with element names by one without them: the executor works out its
      // size once b's elements are known.
      if (last && s >= 1 && terms_.size() == 2 && terms_[0] >= 1 && terms_[1] == minus_term &&
          type_of(terms_[0]) == 'n' && type_of(s) == 'n' && elst_of(terms_[0]) != 'u' && elst_of(s) == 'u') {
        // The numbers of a and b travel in isin and iein, and complete() later puts the matching
        // codes beside them. This skips the report about unknown elements, which every other set
        // of that kind gets in the branch below.
        out_.isin = terms_[0];
        out_.iein = s;
        kusimple_ = true;
      } else if (s >= 1 && elst_of(s) == 'u') {
        needs_element_names(tok, s);
      }
      append(s, "[4]");
      state_ = last ? 20 : 52;
      return true;
    }
    if (tok.type == 'q') {
      singleton(tok, "[3]");
      state_ = is_op(peek(), ";") ? 20 : 52;
      return true;
    }
    return syntax(tok);
  }

  // State 52: an operator or ")".
  bool after_operand(const wnsdec::token_t& tok) {
    if (is_op(tok, ")")) {
      append(close_term, "[5]");
      // A ")" with nothing open is reported and the depth stays at zero, so a later "(" is not
      // wrongly balanced by it.
      if (depth_ == 0) {
        wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
        say(" Is no earlier matching \"(\"");
      } else {
        --depth_;
      }
      if (is_op(peek(), ";")) state_ = 20;
      return true;
    }
    static constexpr std::pair<std::string_view, int32_t> symbols[] = {
        {"+", plus_term}, {"-", minus_term}, {"\\", complement_term}};
    static constexpr std::pair<std::string_view, int32_t> words[] = {{"UNION", union_term},
                                                                      {"INTERSECT", intersect_term}};
    for (const auto& [op, term] : symbols)
      if (is_op(tok, op)) return operator_term(term);
    if (tok.type == 'n')
      for (const auto& [word, term] : words)
        if (is_word(tok, word, errmes_)) return operator_term(term);
    return syntax(tok);
  }
  bool operator_term(int32_t term) {
    append(term, "[5]");
    // An operator must be followed by an operand or "(", so two operators in a row are a syntax
    // error in state 51.
    state_ = 51;
    return true;
  }

  // State 42: after "= a": "x", RANKED or ";".
  bool after_first_set(const wnsdec::token_t& tok) {
    const bool product = is_word(tok, "X", errmes_), ranked = !product && is_word(tok, "RANKED", errmes_);
    if (product || ranked) {
      out_.stcui = product ? 'p' : 'r';
      if (wnsdec::state.semchk && seta_ >= 1) {
        // Ranking needs the element names of the first set, while a product does not:
        // product_second gives the result unknown elements when either factor has them.
        if (ranked && elst_of(seta_) == 'u')
          semantic(tok, " Sets in set union/intersect/prod/complement/ranked  \\\\n    statements must have element "
                        "names.\\\\n   But the earlier set \"" + name_of(seta_) + "\" has unknown elements.");
        if (type_of(seta_) == 'i')
          semantic(tok, " Intertemporal sets are not allowed in SET\\\\n   union/interesct/prod/complement/ranked "
                        "statements.");
      }
      if (wnsdec::state.semchk && type_of(n_) == 'i')
        semantic(tok, " The set qualifier \"(INTERTEMPORAL)\" is not allowed in SET\\\\n   "
                      "union/interesct/prod/complement/ranked statements.");
      state_ = ranked ? 44 : 43;
      return true;
    }
    if (is_op(tok, ";")) {
      equality(tok);
      complete();
      return false;
    }
    return syntax(tok);
  }

  // SET c = a ;
  void equality(const wnsdec::token_t& tok) {
    auto& wnsdec_state = wnsdec::state;
    out_.stcui = '=';
    const int32_t a = seta_;
    if (wnsdec_state.semchk && a >= 1) {
      if (type_of(a) == 'i' && type_of(n_) == 'i' && sttpsp_)
        semantic(tok, " Set statments of the form \"SET (INTERTEMPORAL) set1 = set2 ;\"\\\\n   where set2 is an "
                      "intertemporal set are not allowed.");
      else if (type_of(a) == 'i' && !sttpsp_)
        semantic(tok, " Intertemporal sets are only allowed in SET statements\\\\n  of the form \"set1 = set2 ;\" "
                      "when an explicit qualifier\\\\n   \"(INTERTEMPORAL)\" or \"(NON_INTETEMPORAL)\" is included.");
      if (elst_of(a) == 'u')
        semantic(tok, " Sets in set equality statements must have element names.\\\\n   But this set '" +
                          name_of(a) + "' has unknown elements.");
    }
    // From here on the row of the new set is filled, which needs a known set a and a statement
    // without errors.
    if (!wnsdec_state.qdok || a < 1) return;
    out_.szst = t_.stszst(a)[0];
    t_.stszub(n_) = t_.stszub(a);
    // By default the elements are only marked as those of another set. When a has listed elements
    // its records can be copied now, and the mark becomes 'f' like that of any listed set.
    t_.stelst.set(n_, "=");
    if (elst_of(a) == 'f') {
      t_.stelst.set(n_, "f");
      t_.stadd(n_) = tpstel_ + 1;
      // Whole records: the long names travel with the short ones.
      std::string rec(element_record, ' ');
      // The copy starts after the records in use, so it does not overlap the source. complete()
      // then moves tpstel_ past it by the size taken over from a.
      for (int32_t k = 0; k < t_.stszub(a); ++k) {
        wngtrc(wnsdec_state.eltun, t_.stadd(a) + k, rec, errmes_);
        wnptrc(wnsdec_state.eltun, t_.stadd(n_) + k, rec, errmes_);
      }
    }
    // The negative code stands where a coefficient number would be. complete() looks up only
    // positive values there, so the code passes its check, and isin and iein are free to carry the
    // number of set a.
    out_.iscn = out_.iecn = code_equality;
    out_.isin = out_.iein = a;
    // Sets with the same elements are subsets of each other, so both directions are noted. When
    // the qualifier changes the type, no relation is made.
    if (type_of(a) == type_of(n_)) {
      imply(a, n_);
      imply(n_, a);
    }
  }

  // State 43: SET c = a x b ;
  bool product_second(const wnsdec::token_t& tok) {
    if (out_.stcui != 'p')
      stops::stop(stops::routine{rname}, errmes_, "E-Expect set product in STATE 43", stops::error_class::program);
    if (tok.type != 'n') return syntax(tok);
    const int32_t a = seta_, b = set_of(tok);
    // Set before the early returns below, so that after any of them the parser goes on to look for
    // the ";".
    state_ = 20;
    if (!wnsdec::state.qdok || a < 1 || b < 1) return true;
    out_.szst = 'p';
    // The factors are multiplied in 64 bits: 100000 times 30000 is 3000000000, which 32 bits
    // cannot hold. A negative result counts as zero.
    const int64_t size = std::max<int64_t>(int64_t{t_.stszub(a)} * t_.stszub(b), 0);
    // The product's elements must be numbered in 32 bits after the records in use.
    if (size > int64_t{std::numeric_limits<int32_t>::max()} - tpstel_) {
      semantic(tok, " The product of sets '" + name_of(a) + "' and '" + name_of(b) + "' would have " +
                        std::to_string(size) + " elements,\\\\n  more than this program can hold.");
      return true;
    }
    t_.stszub(n_) = static_cast<int32_t>(size);
    // Names for the pairs can be made now only if the elements of both factors are in the work
    // file. Otherwise the product is marked 'p', or 'u' when a factor has no element names, and no
    // records are reserved for it.
    if (elst_of(a) == 'f' && elst_of(b) == 'f') {
      t_.stelst.set(n_, "f");
      t_.stadd(n_) = tpstel_ + 1;
      std::vector<std::string> none;
      const auto pr = product_names::mzelpr(wnsdec::state.eltun, std::numeric_limits<int32_t>::max(), none,
                                            t_.stnam(a), t_.stnam(b), t_.stnam(n_), t_.stadd(a), t_.stadd(b),
                                            t_.stadd(n_), t_.stszub(a), t_.stszub(b), errmes_);
      if (!pr.doneok) product_problem(tok, pr);
    } else {
      t_.stelst.set(n_, elst_of(a) == 'u' || elst_of(b) == 'u' ? "u" : "p");
    }
    t_.sttp.set(n_, "n");
    out_.iscn = out_.iecn = code_product;
    out_.isin = a;
    out_.iein = b;
    return true;
  }
  void product_problem(const wnsdec::token_t& tok, const product_names::problem& pr) {
    // Reports two elements of one factor that are cut to the same text when the pair names are
    // formed. probsetno tells which factor, and a value other than 1 or 2 stops the run before a
    // message with the wrong set is printed.
    if (pr.probsetno != 1 && pr.probsetno != 2) {
      qd_output::qd_to_out('t', 0, "ProbSetNo=", std::to_string(pr.probsetno));
      stops::stop(stops::routine{rname}, errmes_, "E-Unexpected ProbSetNo", stops::error_class::program);
    }
    wnsme2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
    say(" Unable to assign names for elements of Set product.\\\\n [Problem occurs with elements \"",
        fixed_field::fit(pr.origprobelt1, 12), "\" (number ", std::to_string(pr.prben1), ") and\\\\n   \"",
        fixed_field::fit(pr.origprobelt2, 12), "\" (number ", std::to_string(pr.prben2), ") of the ",
        pr.probsetno == 1 ? "first " : "second", " set.");
    qd_output::qd_to_out('t', 0, "  When trying to assign elements, these elements are both\\\\n   truncated to \"",
                         rtrim(pr.prbel1), "\".]");
    qdmanref::manreftt("qdd2.4.6.10", "[See Section 4.6.10 of QDD-2.]", errmes_);
  }

  // State 46: SET c = a RANKED UP|DOWN BY v ;
  bool ranked_by(const wnsdec::token_t& tok) {
    auto& wnsdec_state = wnsdec::state;
    if (tok.type != 'n') return syntax(tok);
    state_ = 20;
    const int32_t a = seta_;
    bool found = false;
    char which = ' ', postsim = ' ';
    int32_t p = 0;
    wnsmcv(tok.significant(), found, which, p, t_.mmncs, t_.numcs, t_.csnam, t_.mmnvc, t_.numvc, t_.vcnam, postsim,
           errmes_);
    const std::string name(tok.significant());
    const std::string over = a >= 1 ? name_of(a) : std::string();
    // One argument, ranging over the ranked set.
    const auto one_argument = [&](std::string_view plural, std::string_view singular, int32_t nind, int32_t argset) {
      // The calls below pass 0 for the argument's set unless there is exactly one argument, so the
      // argument list is not consulted when it may have no entry. This test comes first and
      // reports that case.
      if (nind != 1)
        semantic(tok, " Only " + std::string(plural) + " with one argument are allowed here, but\\\\n  this " +
                          std::string(singular) + " has " + std::to_string(nind) + " arguments.");
      else if (argset != a)
        semantic(tok, " The argument of this " + std::string(singular) + " does not range over the set \"" + over + "\".");
    };
    if (which == 'c') {
      if (postsim == 'y' && wnsdec_state.currentpostsim != 'y')
        semantic(tok, " This coefficient \"" + name + "\" is a Postsim one, so is  only allowed in Postsim statements.");
      else if (t_.cstp(p) != 'r')
        semantic(tok, " This Coefficient \"" + name + "\" is not a REAL Coefficient so is not allowed here.");
      else
        one_argument("Coefficients", "Coefficient", t_.csnind(p), t_.csnind(p) == 1 ? t_.csstn(t_.csstnp(p)) : 0);
      out_.iein = p;
    } else if (which == 'v') {
      if (wnsdec_state.currentpostsim != 'y')
        semantic(tok, " This variable \"" + name + "\" is only allowed in Postsim statements.");
      else
        one_argument("variables", "variable", t_.vcnind(p), t_.vcnind(p) == 1 ? t_.vcstn(t_.vcstnp(p)) : 0);
      // The sign tells the two kinds apart: a coefficient is stored as p and a variable as -p,
      // with 0 left for a name that is neither.
      out_.iein = -p;
    } else {
      semantic(tok, " Unknown coefficient or variable.");
      out_.iein = 0;
    }
    out_.iscn = out_.iecn = code_ranked;
    out_.isin = a;
    // For an intertemporal set istm holds the stem of the element names; for a ranked set its
    // first character carries the direction.
    out_.istm[0] = rankdown_ ? 'd' : 'u';
    if (wnsdec_state.semchk && wnsdec_state.qdok && a >= 1) {
      out_.szst = t_.stszst(a)[0];
      t_.stszub(n_) = t_.stszub(a);
      // The ranked set has the size and the elements of a, but their order depends on the values
      // of the coefficient or variable. The mark 'R' keeps complete() from reserving element
      // records, and the two sets are noted as subsets of each other.
      t_.stelst.set(n_, "R");
      imply(a, n_);
      imply(n_, a);
    }
    return true;
  }

  // A subset relation the statement implies; the rows are made when it completes, so a
  // statement that fails later leaves the subset table as it was.
  void imply(int32_t small, int32_t big) {
    // Unknown sets have number 0 and are passed over, as is a set paired with itself. The search
    // below keeps "a UNION a" from asking for the same row twice.
    if (small < 1 || big < 1 || small == big) return;
    const std::pair<int32_t, int32_t> p{small, big};
    if (std::find(implied_.begin(), implied_.end(), p) == implied_.end()) implied_.push_back(p);
  }

  // Stores the expression's terms and quoted elements after those of the earlier sets,
  // evaluates it when every set in it has listed elements, and notes its implied subsets.
  void store_expression() {
    auto& wnsdec_state = wnsdec::state;
    auto& mzbas1_vars = mzbas1::mzbas1_vars;
    // Arrays normally grow to twice what is needed. With the small_stacks switch on they grow to
    // exactly the need, so they have to grow more often.
    const int32_t factor = mzdebg::debg[mzdebg::small_stacks] ? 1 : 2;
    const int32_t nterms = static_cast<int32_t>(terms_.size()), nsing = static_cast<int32_t>(singletons_.size());
    mzbas1_vars.ntermssetexp(n_) = nterms;
    int64_t before = 0, before_singletons = 0;
    // No start position is stored for a set: its terms begin after the sum of the counts of all
    // sets before it. If three earlier sets have 4, 0 and 3 terms, the new one starts at entry 8.
    // The counts and the arrays must therefore stay in step.
    for (int32_t k = 1; k <= t_.numst; ++k) {
      before += mzbas1_vars.ntermssetexp(k);
      before_singletons += mzbas1_vars.numsetsingleton(k);
    }
    const auto room = [&](int64_t need, int32_t dim, void (*grow)(int32_t, std::string&)) {
      // Dividing the limit by the factor keeps the product below within 32 bits: with factor 2 a
      // need above 1073741823 stops the run.
      if (need > std::numeric_limits<int32_t>::max() / factor)
        stops::stop(stops::routine{rname}, errmes_, "E-Set expressions too long for this program",
                    stops::error_class::user);
      if (dim < need) grow(static_cast<int32_t>(need) * factor, errmes_);
    };
    room(before + nterms, mzbas1_vars.dimsetexparray, mzbas1::mzrasetexparray);
    for (int32_t k = 0; k < nterms; ++k) mzbas1_vars.setexparray(before + 1 + k) = terms_[static_cast<size_t>(k)];
    mzbas1_vars.numsetsingleton(n_) = nsing;
    room(before_singletons + nsing, mzbas1_vars.dimsetsingletonarray, mzbas1::mzrasetsingletonarray);
    for (int32_t k = 0; k < nsing; ++k)
      mzbas1_vars.setsingletonarray.set(before_singletons + 1 + k,
                                        fixed_field::fit(singletons_[static_cast<size_t>(k)], 12));
    // These values describe an expression that is left to the executor. The block below replaces
    // the first two when the elements can be worked out now.
    out_.szst = 'e';
    t_.stelst.set(n_, "E");
    out_.iscn = out_.iecn = code_expression;
    // Terms below 1 are operators, brackets or quoted elements and have no element list to wait
    // for. One set whose elements are not listed yet is enough to put off the evaluation.
    const bool all_listed =
        std::all_of(terms_.begin(), terms_.end(), [&](int32_t term) { return term < 1 || elst_of(term) == 'f'; });
    if (all_listed) {
      out_.szst = 'f';
      t_.stelst.set(n_, "f");
      t_.stadd(n_) = tpstel_ + 1;
      const auto report = [&](std::string& e) { wnsme2(wnsdec_state.rdlno, cursor_, cm_, e); };
      const auto r =
          set_expressions::mzstexp("wn", n_, wnsdec_state.eltun, true, false, wnunits::infun, report, errmes_);
      if (!r.doneok) {
        // complete() tests this flag right after the call, so the set is not added and no subset
        // rows are made.
        wnsdec_state.qdok = false;
        return;
      }
      t_.stszub(n_) = r.setsize;
    }
    expression_subsets();
  }

  // The subset relations an expression implies. Only set terms count; a bracket is no set.
  void expression_subsets() {
    std::vector<int32_t> sets, ops;
    // Splits the terms into sets and operators, brackets included. Quoted elements have codes
    // below first_singleton_term and fall out of both lists, as no subset row can name them.
    for (const int32_t term : terms_) {
      if (term >= 1) sets.push_back(term);
      else if (term > first_singleton_term) ops.push_back(term);
    }
    const auto all_ops = [&](std::initializer_list<int32_t> allowed) {
      return std::all_of(ops.begin(), ops.end(), [&](int32_t op) {
        return op == open_term || op == close_term || std::find(allowed.begin(), allowed.end(), op) != allowed.end();
      });
    };
    const bool any_binary = std::any_of(ops.begin(), ops.end(), [](int32_t op) { return op != open_term && op != close_term; });
    // A union contains each of its operands, so in "a UNION b" both a and b are subsets of the new
    // set. For a pure intersection the relation is reversed: the new set lies in each operand.
    if (all_ops({union_term, plus_term})) {
      for (const int32_t s : sets) imply(s, n_);
    } else if (any_binary && all_ops({intersect_term})) {
      for (const int32_t s : sets) imply(n_, s);
    } else if (!terms_.empty() && terms_.back() >= 1) {
      // With mixed operators only the last one is used, and only when a set stands at the very
      // end. "a UNION b INTERSECT c" gives a set inside c; "a INTERSECT b UNION c" gives one that
      // contains c.
      const auto last_op = std::find_if(ops.rbegin(), ops.rend(), [](int32_t op) { return op != open_term && op != close_term; });
      if (last_op != ops.rend() && *last_op == intersect_term) imply(n_, terms_.back());
      else if (last_op != ops.rend() && (*last_op == union_term || *last_op == plus_term)) imply(terms_.back(), n_);
    }
    if (terms_.size() == 3 && terms_[0] >= 1 && (terms_[1] == minus_term || terms_[1] == complement_term)) {
      const int32_t a = terms_[0], b = terms_[2];
      if (terms_[1] == minus_term && b >= 1) {
        bool answer = false;
        int32_t level = 0;
        std::array<int32_t, subset_maps::mssdec> chain{};
        subset_maps::wnsmis(b, a, wnsdec::state.currentpostsim == 'n', t_.numss, answer, level,
                            "MSSDEC declared locally in WNSST", 0, chain, errmes_);
        if (!answer) {
          wnsme2(wnsdec::state.rdlno, cursor_, cm_, errmes_);
          say(" Set '", name_of(b), "' is not a subset of set '", name_of(a), "'.");
          return;
        }
      }
      imply(n_, a);
    } else if (terms_.size() > 3 && !sets.empty()) {
      // All differences, or a first set from which the rest is taken away outside brackets.
      bool outside_only_minus = terms_.front() >= 1;
      int32_t depth = 0;
      for (const int32_t term : terms_) {
        if (term == open_term) ++depth;
        else if (term == close_term) --depth;
        else if (depth == 0 && term < 0 && term > first_singleton_term && term != minus_term && term != complement_term)
          outside_only_minus = false;
      }
      if (all_ops({minus_term, complement_term}) || outside_only_minus) imply(n_, sets.front());
    }
  }

  // Appends the implied subset rows, each with its own statement group of kind "ss".
  void add_implied_subsets() {
    auto& wnsdec_state = wnsdec::state;
    // The relations are turned into rows only here, after the checks of the statement have passed.
    // tbn2 then holds the last subset row, also for an expression that implied none.
    for (const auto& [small, big] : implied_) append_subset_row(small, big, wnsdec_state.dfpostsim, errmes_);
    if (implied_.empty() && out_.stcui != 'e') return;
    out_.stp = 'e';
    out_.tbn2 = t_.numss;
  }

  // Turns the row built so far into a real set. Until numst is raised near the end, each return
  // leaves the set out, so anything that can still fail belongs above that line. A statement with
  // earlier errors, or one read without semantic checks, stops at the first test.
  void complete() {
    auto& wnsdec_state = wnsdec::state;
    if (!wnsdec_state.semchk || !wnsdec_state.qdok) return;
    const char sz = out_.szst;
    // An intertemporal set must end up as a copy of another set, as listed elements with a fixed
    // size, or as intertemporal elements whose size is fixed or comes from coefficients. Any other
    // combination is reported.
    if (const std::string elst = t_.stelst(n_);
        t_.sttp(n_) == "i" && !(elst == "=" || (elst == "f" && sz == 'f') || (elst == "i" && (sz == 'f' || sz == 'i')))) {
      wnsme2(wnsdec_state.rdlno, cursor_, cm_, errmes_);
      say(" Intertemporal sets must have fixed elements or intertemporal elements.\\\\n  Fixed elements should be "
          "specified as in case (1) of the reference\\\\n  given here. Intertemporal elements should be specified as "
          "in case (5)\\\\n  of the reference given here.");
      qdmanref::manreftt("qdd2.3.1", "[See Section 3.1 of QDD-2.]", errmes_);
    }
    for (const int32_t c : {out_.szcn, out_.iscn, out_.iecn}) {
      // Zero and the negative construction codes are not coefficient numbers and must be skipped
      // before the table is indexed.
      if (c <= 0 || !t_.csow(c)) continue;
      wnsme2(wnsdec_state.rdlno, cursor_, cm_, errmes_);
      say(" Coefficient '", rtrim(t_.csnam(c)), "' cannot be used in the definition of\\\\n  an \"extra\" set since it "
          "is not in memory.");
    }
    // This has to run while numst still counts only the earlier sets, because the terms are placed
    // after the sum of their counts.
    if (wnsdec_state.qdok && out_.stcui == 'e') store_expression();
    // store_expression can clear the flag when an evaluation fails, so it is tested again.
    if (!wnsdec_state.qdok) return;
    add_implied_subsets();
    // Must follow the two calls above: they write code_expression, the mark 'E' and stp 'e', which
    // are replaced here. isin and iein still hold the two sets that operand() put there.
    if (kusimple_) {
      out_.stp = 'C';
      out_.iscn = out_.iecn = code_undetermined;
      t_.stelst.set(n_, "u");
    }
    // From this line on, searches up to numst find the new set.
    t_.numst = n_;
    if (t_.stszub(n_) < 0) t_.stszub(n_) = 0;
    // The parser writes no intertemporal element records; it reserves their block only
    // when the run has no preliminary pass to place them.
    if (const std::string elst = t_.stelst(n_); elst == "f" || (elst == "i" && !kvinc1.dopre)) {
      // The block is the records right after those in use: with tpstel_ at 40 and a size of 5 the
      // set owns 41 to 45 and tpstel_ becomes 45. The next set starts after that.
      t_.stadd(n_) = tpstel_ + 1;
      tpstel_ += t_.stszub(n_);
    }
    out_.tbn = n_;
  }
  // Reports a name that the check rejects and returns nothing, so the caller goes on with the name
  // as given and further errors in the statement can still be found.
  void check_name(std::string_view kind, const wnsdec::token_t& tok) {
    bool isok = true;
    std::string message(80, ' ');
    qdchname(kind, tok.significant(), true, isok, message, errmes_);
    if (isok) return;
    wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
    say(" ", rtrim(message));
  }
  bool syntax(const wnsdec::token_t& tok) {
    wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
    // The hint depends on state_, so a routine has to call syntax() before it changes the state;
    // otherwise the message names the wrong token. The result false lets callers end the statement
    // with "return syntax(tok)".
    hint();
    return false;
  }
  void hint() {
    // The type matters in state 7, where a list in brackets is offered only to sets that may have
    // one.
    const char tp = t_.sttp(n_)[0];
    switch (state_) {
      case 1: return say(qlrec_ ? "Expecting set name." : "Expecting set name or '('.");
      case 2:
        if (maxrec_) return say("Expecting 'SIZE'.");
        if (infrec_) return say("Expecting 'MAXIMUM', 'SIZE' or '('.");
        return say("Looking for information, 'MAXIMUM', 'SIZE' or '('.");
      case 3: return say(maxrec_ ? "Expecting set maximum size." : "Expecting set size.");
      case 4:
        return say(size_ > 0 ? "Expecting a set element name."
                             : "Expecting a set element name [or \")\" if defining empty set].");
      case 5: return say("Expecting ',' or '-' or ')' as part of list of fixed set elements.");
      case 7:
        if (tp == 'n')
          return say(maxrec_ ? "Expecting 'SIZE <coef>' or 'READ ELEMENTS FROM ...'."
                             : "Expecting ';' or 'READ ELEMENTS FROM ...'.");
        return say(maxrec_ ? "Expecting '(', 'SIZE <coef>' or 'READ ELEMENTS FROM ...'."
                           : "Expecting '(', ';' or 'READ ELEMENTS FROM ...'.");
      case 8: return say("Expecting integer coefficient name.");
      case 20: return say("Expecting \";\" to end a SET statement.");
      case 22: return say("Expecting a SET qualifier 'INTERTEMPORAL' or 'NON_INTERTEMPORAL'.");
      case 23: return say("Expecting \")\" to end SET qualifier.");
      // States whose own routines report their errors have no hint; a lexical error there
      // is already reported.
      case 12:
      case 13:
      case 45: return;
      case 40:
      case 41: return say("Expecting first set name as part of set complement statement.");
      case 42: return say("Expecting \"x\", \"ranked\" or \";\"  in set product/ranked/equality.");
      case 43: return say("Expecting second set name as part of set product statement.");
      case 44: return say("Expecting \"UP\" or \"DOWN\" as part of Set Ranked statement.");
      case 46: return say("Expecting Coefficient or Variable name as part of Set Ranked statement.");
      case 51: return say("Expecting set name or element or ( as part of set expression.");
      case 52: return say("Expecting set operator or ) as part of set expression.");
      case 31: return say("Expecting intertemporal element stem.");
      case 32: return say("Expecting '[' as part of intertemporal element specification.");
      case 33:
        return say(cfrec_ || minus_ ? "Expecting integer as part of intertemporal element."
                                    : "Expecting coefficient or integer as part of intertemporal element.");
      case 34:
        return say(intrec_ ? "Expecting ']' as part of intertemporal element specification."
                           : "Expecting '+', '-' or ']' as part of intertemporal element.");
      case 35:
        return say(first_element_ ? "Expecting '-' or ')' as part of intertemporal element specification."
                                  : "Expecting ')' as part of intertemporal element specification.");
      default: stops::stop(stops::routine{rname}, errmes_, "E-Unexpected message state", stops::error_class::program);
    }
  }

  wnmzcom1_t& t_;
  // Fixed when the parser is built, as numst + 1. No other set may be added while the statement is
  // being read, or the two would claim the same row.
  const int32_t n_;
  // The last record in use in the element work file. It is the caller's variable, so the next
  // statement continues from the value complete() leaves in it.
  int32_t& tpstel_;
  wnsdec::set_statement_t& out_;
  // size_ counts the elements written so far, and together with tpstel_ it gives the record of the
  // next one. dash_sttok_ keeps the place of the "-" so that range errors point there.
  int32_t state_ = 1, size_ = 0, dash_sttok_ = 0, cursor_ = 0, mult_ = 1;
  bool qlrec_ = false, infrec_ = false, maxrec_ = false, dshrec_ = false, commarec_ = false;
  bool first_element_ = true, cfrec_ = false, intrec_ = false, minus_ = false;
  std::string first_, stem1_ = std::string(max_stem, ' ');
  wnsdec::location_t loc_;
  // Sets defined by "=": the first set, the expression's terms and quoted elements, the
  // bracket depth, the explicit qualifier, the ranking direction, the complement of a set
  // by one without element names, and the subset relations implied (small, big).
  int32_t seta_ = 0, depth_ = 0;
  bool sttpsp_ = false, rankdown_ = false, kusimple_ = false;
  std::vector<int32_t> terms_;
  std::vector<std::string> singletons_;
  std::vector<std::pair<int32_t, int32_t>> implied_;
};

}  // namespace

void wnsst(bool& eof, int32_t& tpstel, wnsdec::set_statement_t& out, const wnsdec::cmf_args& cm,
           std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  // A new parser is made for each statement, so no flag or term survives into the next one. What
  // lasts is in the shared tables, out and tpstel.
  eof = false;
  set_parser(tpstel, out, cm, errmes).run(eof);
}

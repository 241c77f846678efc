// The SUBSET statement: its two sets checked against each other, element by element for
// fixed elements and by start and end for intertemporal ones; and the implied subsets.
#include "parser/subset_statement.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "coefficients/token_records.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_dupnames.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "manref/qdmanref.h"
#include "model_tables/capacity_requests.h"
#include "model_tables/parser_tables.h"
#include "model_tables/wnmzcom1.h"
#include "parser/lexer.h"
#include "parser/location_clause.h"
#include "parser/name_checks.h"
#include "sets/subset_cache.h"
#include "sets/subset_maps.h"
#include "statements/wncnsi.h"

namespace {

using fixed_field::rtrim;
constexpr std::string_view rname = "WNSSS";
// Length of the work array that complete() hands to wnsmis.
constexpr int32_t chain_entries = 200;

// The fixed words of the statement: state, word, next state.
struct fixed_word {
  // A state listed here accepts just its one word and then moves to next. States missing from the
  // table fall through to the switch in step(). The name of the big set lies between the two runs,
  // so OF leads to state 5, and READ starts at 11.
  int32_t state;
  std::string_view word;
  int32_t next;
};
constexpr std::array<fixed_word, 6> fixed_words = {
    {{2, "IS", 3}, {3, "SUBSET", 4}, {4, "OF", 5}, {11, "READ", 12}, {12, "ELEMENT", 13}, {13, "NUMBERS", 14}}};

// A state machine that step() drives one token at a time. Without a qualifier the states run 1, 2,
// 3, 4, 5, 6; with BY_NUMBERS they run 1, 21, 22, 1, 2, 3, 4, 5, 11, 12, 13, 14, 6. The set
// numbers are written straight into row numss + 1 of the subset table while parsing goes on. That
// row does not count until complete() raises numss, so a statement that fails halfway needs no
// undoing.
class subset_parser : statement_reports {
 public:
  subset_parser(char& stp, int32_t& enfn, std::string& enhd, const wnsdec::cmf_args& cm, std::string& errmes)
      : statement_reports(cm, errmes), t_(wnmzcom1::tables), r_(t_.numss + 1), stp_(stp), enfn_(enfn), enhd_(enhd) {}

  void run(bool& eof, int32_t& tbn) {
    // The uncommitted row may hold numbers from an earlier failed statement. Zero stands for "no
    // set found" until set_checks() fills the column.
    t_.ssltsn(r_) = 0;
    t_.ssbgsn(r_) = 0;
    read_tokens(
        eof, [&](const wnsdec::token_t& tok) { return step(tok, tbn); },
        [&](const wnsdec::token_t& tok) {
          wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
          expectation();
        },
        [&] { expectation(); });
  }

 private:
  // Returns true to ask for another token and false to end the statement, either after an error or
  // after the final ";".
  bool step(const wnsdec::token_t& tok, int32_t& tbn) {
    for (const auto& w : fixed_words) {
      if (w.state != state_) continue;
      bool syer = false;
      wnsxw(tok.significant(), tok.type, wnsdec::state.rdlno, tok.sttok, w.word, wnunits::infun, syer, cm_, errmes_);
      if (syer) return false;
      state_ = w.next;
      // State 14 is entered just once, after NUMBERS, so the location is reset here and not on
      // each token that wnsloc takes. A header is required along with the file.
      if (state_ == 14) {
        loc_ = wnsdec::location_t{};
        loc_.loctp = 'r';
        loc_.hdreq = true;
      }
      return true;
    }
    switch (state_) {
      case 1:
        // The qualifier is taken once and before the first name. After "(BY_NUMBERS)" a second "("
        // is no longer accepted in state 1 and ends as a syntax error.
        if (is_op(tok, "(") && !qualifier_) {
          state_ = 21;
          return true;
        }
        if (tok.type != 'n') return syntax(tok);
        set_checks(tok, t_.ssltsn(r_));
        state_ = 2;
        return true;
      case 21:
        if (is_word(tok, "BY_ELEMENTS", errmes_)) stp_ = 'e';
        else if (is_word(tok, "BY_NUMBERS", errmes_)) stp_ = 'n';
        else return syntax(tok);
        state_ = 22;
        return true;
      case 22:
        if (!is_op(tok, ")")) return syntax(tok);
        qualifier_ = true;
        state_ = 1;
        return true;
      case 5:
        if (tok.type != 'n') return syntax(tok);
        set_checks(tok, t_.ssbgsn(r_));
        // Both columns must be filled before the pair can be compared. Without semantic checking
        // they are still 0, and 0 is not a set.
        if (wnsdec::state.semchk && wnsdec::state.qdok) pair_checks(tok);
        // BY_ELEMENTS goes straight to the ";", while BY_NUMBERS must first read where its element
        // numbers are stored.
        state_ = stp_ == 'e' ? 6 : 11;
        return true;
      case 14:
        // The location spans several tokens, so the state stays at 14 until wnsloc sets done.
        wnsloc(loc_, tok, cm_, errmes_);
        if (loc_.syer) return false;
        if (loc_.done) {
          enfn_ = loc_.fileno;
          enhd_ = fixed_field::fit(loc_.header, enhd_.size());
          state_ = 6;
          // The token that showed the location was complete may not belong to it. It is then
          // offered again, so that a ";" for instance reaches state 6 instead of being lost.
          if (!loc_.tkproc) offer_again();
        }
        return true;
      case 6:
        if (!is_op(tok, ";")) return syntax(tok);
        complete(tbn);
        return false;
      default: stops::stop(stops::routine{rname}, errmes_, "E-Unexpected state", stops::error_class::program);
    }
  }

  // Looks up one set name and stores its number through column, which refers into the uncommitted
  // row. The column keeps 0 when the lookup yields no set. stp_ is already final here, because the
  // qualifier can stand only before the first name.
  void set_checks(const wnsdec::token_t& tok, int32_t& column) {
    auto& wnsdec_state = wnsdec::state;
    if (!wnsdec_state.semchk) return;
    int32_t s = 0;
    std::array<int32_t, 1> no_stack{};
    wnsmst(tok.significant(), tok.sttok, t_.mmnst, t_.numst, t_.stnam, false, 1, 0, no_stack, wnsdec_state.rdlno,
           wnunits::infun, wnsdec_state.currentpostsim, s, cm_, errmes_);
    if (s <= 0) return;
    column = s;
    if (stp_ == 'e' && t_.stelst(s) == "u")
      semantic(tok, " Cannot be a subset (BY_ELEMENTS) as no elements of it have been specified.");
    if (stp_ == 'n' && t_.sttp(s) == "i") semantic(tok, " Intertemporal sets are not allowed in SUBSET (BY_NUMBERS).");
  }

  // Compares the two sets by type (sttp) and then by kind of elements (stelst: 'u' none specified,
  // 'f' fixed, 'i' intertemporal). A type mismatch does not end the checks, so one statement can
  // draw more than one message.
  void pair_checks(const wnsdec::token_t& tok) {
    const int32_t s = t_.ssltsn(r_), b = t_.ssbgsn(r_);
    const std::string small(rtrim(t_.stnam(s))), big(rtrim(t_.stnam(b)));
    const char ts = t_.sttp(s)[0], tb = t_.sttp(b)[0];
    if ((ts == 'n' && tb == 'i') || (ts == 'i' && tb == 'n'))
      semantic(tok, " Sets '" + small + "' and '" + big + "' are of different types; one is\\\\n  intertemporal, the other is not.");
    const char es = t_.stelst(s)[0], eb = t_.stelst(b)[0];
    const auto error_i = [&] {
      semantic(tok, " Set " + small + " does not have intertemporal elements and set " + big +
                        " has intertemporal elements. This is not allowed in a subset statement.");
      explain_intertemporal();
    };
    const auto error_j = [&] {
      semantic(tok, " Set " + small + " has intertemporal elements and set " + big +
                        " does not have intertemporal elements. This is not allowed in a subset statement.");
      explain_intertemporal();
    };
    // With BY_NUMBERS at least one of the sets must lack elements. If one does, the other may not
    // have intertemporal ones. If both have elements, the error is reported and the element checks
    // below still run.
    if (stp_ == 'n') {
      if (es == 'u') {
        if (eb == 'i') error_i();
        return;
      }
      if (eb == 'u') {
        if (es == 'i') error_j();
        return;
      }
      semantic(tok, " Cannot be 'BY_NUMBERS' as both sets have elements specified.");
    }
    if (es == 'f' && eb == 'f') {
      fixed_elements(tok, s, b, small, big);
    } else if (es == 'i') {
      if (eb == 'i') intertemporal_elements(tok, s, b, small, big);
      else error_j();
    } else if (eb == 'i') {
      error_i();
    }
  }

  void explain_intertemporal() {
    qd_output::qd_to_out('t', 0, " When using intertemporal sets in a subset statement both sets must be declared as "
                                 "intertemporal sets and both sets must have fixed elements, or, both sets must have "
                                 "intertemporal elements.");
    qdmanref::manreftt("qdd2.7.2.1", "[See section 7.2.1 of QDD-2.]", errmes_);
  }

  // Reads the element names of a set from the element work file. They occupy stszub consecutive
  // records from record stadd on, and the name is the first 12 characters of each. A size of zero
  // or less gives an empty list.
  std::vector<std::string> names_of(int32_t set) {
    std::vector<std::string> names;
    const int32_t n = t_.stszub(set);
    names.reserve(static_cast<size_t>(std::max(n, 0)));
    std::string rec(52, ' ');
    for (int32_t k = 0; k < n; ++k) {
      wngtrc(wnsdec::state.eltun, t_.stadd(set) + k, rec, errmes_);
      names.push_back(rec.substr(0, 12));
    }
    return names;
  }

  // Every element of the small set must be in the big set; an intertemporal small set's
  // elements must stand there one after another.
  void fixed_elements(const wnsdec::token_t& tok, int32_t s, int32_t b, const std::string& small,
                      const std::string& big) {
    const std::vector<std::string> bignames = names_of(b);
    const std::vector<std::string> smallnames = names_of(s);
    const auto nb = static_cast<int32_t>(bignames.size());
    bool isdup = false;
    int32_t p1 = 0, p2 = 0;
    // The lookups below use the hash table held in the shared qddup1_vars, so this call has to
    // come before them. The table is released with dallhst on every way out, including before the
    // stops.
    qdcda("allfirst", nb, bignames, 12, true, isdup, p1, p2, errmes_);
    if (isdup) {
      qddup1::dallhst(errmes_);
      stops::stop(stops::routine{rname}, errmes_, "E-Big set has duplicate elements", stops::error_class::program);
    }
    const auto& qddup1_vars = qddup1::qddup1_vars;
    int32_t previous = 0;
    for (size_t k = 0; k < smallnames.size(); ++k) {
      int32_t pos = 0, stat = 0, skips = 0;
      qddup1::qdhashpr(smallnames[k], bignames, nb, 12, 12, true, qddup1_vars.hashtable, qddup1_vars.lenhashtable, pos,
                       stat, skips, errmes_);
      if (stat == 1) {
        // pos is the place in the big set, and neighbours in the small set must be neighbours
        // there too. Places 3, 4, 5 pass; with 3, 4, 6 the third element gives 6 against an
        // expected 4 + 1, and a gap is reported.
        if (t_.sttp(s) == "i" && k > 0 && pos != previous + 1)
          semantic(tok, " This intertemporal set \"" + small + "\" has a gap in its elements.");
        previous = pos;
      } else if (stat == 0) {
        semantic(tok, " Element \"" + std::string(rtrim(smallnames[k])) + "\" of the first set \"" + small +
                          "\" is not in this set \"" + big + "\".");
      } else {
        qddup1::dallhst(errmes_);
        stops::stop(stops::routine{rname}, errmes_, "E-Unexpected STAT value", stops::error_class::program);
      }
    }
    qddup1::dallhst(errmes_);
  }

  // Compares the stems and then the ends of the two ranges without listing any elements.
  void intertemporal_elements(const wnsdec::token_t& tok, int32_t s, int32_t b, const std::string& small,
                              const std::string& big) {
    bool same = false;
    iccheq(rtrim(t_.stistm(s)), rtrim(t_.stistm(b)), same, errmes_);
    if (!same) semantic(tok, " The sets have different intertemporal elements stems.");
    const auto report_t = [&](const std::string& text) {
      wnsme2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
      qd_output::qd_to_out('t', 0, text);
    };
    // Offsets can be compared only when both starts rest on the same coefficient number. With
    // equal numbers, a small set starting at offset 0 and a big set starting at offset 1 is an
    // error, since the small set begins earlier. Starts with different coefficient numbers are not
    // judged here.
    if (t_.stiscn(s) == t_.stiscn(b) && t_.stiscn(s) >= 0 && t_.stisin(s) < t_.stisin(b))
      report_t(" The first element of '" + small + "' is not in '" + big + "'.");
    // The same test for the ends, with the order reversed: a small set ending at offset 6 reaches
    // past a big set ending at offset 5.
    if (t_.stiecn(s) == t_.stiecn(b) && t_.stiecn(s) >= 0 && t_.stiein(b) < t_.stiein(s))
      report_t(" The last element of '" + small + "' is not in '" + big + "'.");
  }

  // Commits the row at the final ";". tbn keeps the 0 set by wnsss unless the commit takes place,
  // so a nonzero tbn tells the caller which row was added.
  void complete(int32_t& tbn) {
    auto& wnsdec_state = wnsdec::state;
    if (!wnsdec_state.semchk || !wnsdec_state.qdok) return;
    const int32_t s = t_.ssltsn(r_), b = t_.ssbgsn(r_);
    bool answer = false;
    int32_t level = 0;
    std::array<int32_t, chain_entries> chain{};
    // numss has not been raised yet, so the relation is tested against the earlier rows and not
    // against itself. A positive answer gives just an information message, and the row is still
    // added.
    subset_maps::wnsmis(s, b, wnsdec_state.currentpostsim == 'n', t_.numss, answer, level,
                        "MSSDEC declared locally in WNSSS", 0, chain, errmes_);
    if (answer)
      say("Declaration of '" + std::string(rtrim(t_.stnam(s))) + "' as a SUBSET of '" +
          std::string(rtrim(t_.stnam(b))) +
          "'.\\\\n%% Information only. \\\\n    This subset relation is a consequence of earlier subset declarations.");
    if (!wnsdec_state.qdok) return;
    tbn = ++t_.numss;
  }

  // The fixed words are reported through wnsxw and the location through wnsloc, so those states
  // have no text here.
  void expectation() {
    switch (state_) {
      case 1: return say(" Expecting name of the small set.");
      case 5: return say(" Expecting name of the big set.");
      case 6: return say(" Expecting ';'.");
      case 21: return say(" Expecting a SUBSET qualifier (BY_ELEMENTS or BY_NUMBERS).");
      case 22: return say(" Expecting ')'.");
      default: return;
    }
  }
  bool syntax(const wnsdec::token_t& tok) {
    wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
    expectation();
    return false;
  }

  wnmzcom1_t& t_;
  const int32_t r_;
  char& stp_;
  int32_t& enfn_;
  std::string& enhd_;
  int32_t state_ = 1;
  bool qualifier_ = false;
  wnsdec::location_t loc_;
};

}  // namespace

void wnsss(bool& eof, int32_t& tbn, char& stp, int32_t& enfn, std::string& enhd, const wnsdec::cmf_args& cm,
           std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  eof = false;
  tbn = 0;
  // BY_ELEMENTS is the default when no qualifier is given. File 0 and a blank header mean that no
  // element numbers are read.
  stp = 'e';
  enfn = 0;
  enhd = std::string(4, ' ');
  subset_parser(stp, enfn, enhd, cm, errmes).run(eof, tbn);
}

// Adds the relations that follow from row |thisssno|, s in b: s is in every set that contains b,
// and every subset of s is in b. With s = 4, b = 7 and earlier relations 7 in 9 and 2 in 4, the
// new pairs are 4 in 9 and 2 in 7. A negative thisssno adds the rows without statement groups. The
// new rows directly follow the old numss, and numnewss gives their count.
void wnaddss(int32_t thisssno, bool ignorepostsimss, int32_t& numnewss, std::string& errmes) {
  static constexpr std::string_view name = "WNADDSS";
  qd_callinfo::trace_scope trace(name);
  auto& tables = wnmzcom1::tables;
  numnewss = 0;
  const int32_t r0 = thisssno < 0 ? -thisssno : thisssno;
  const int32_t s = tables.ssltsn(r0), b = tables.ssbgsn(r0);
  std::vector<std::pair<int32_t, int32_t>> pairs;
  const auto is_subset = [&](int32_t x, int32_t y) {
    bool answer = false;
    ss_info::a_subset_b(x, y, ' ', tables.numss, answer);
    return answer;
  };
  // Keeps a pair out if it was already collected or already has a row, so the table gains no
  // duplicates from here.
  const auto candidate = [&](int32_t small, int32_t big) {
    if (std::find(pairs.begin(), pairs.end(), std::pair{small, big}) != pairs.end()) return;
    for (int32_t i = 1; i <= tables.numss; ++i)
      if (tables.ssltsn(i) == small && tables.ssbgsn(i) == big) return;
    pairs.emplace_back(small, big);
  };
  // All pairs are collected before any row is written. The tests thus see the table as it was on
  // entry, and the count is known for the capacity checks.
  for (int32_t u = 1; u <= tables.numst; ++u)
    if (u != s && is_subset(b, u)) candidate(s, u);
  for (int32_t u = 1; u <= tables.numst; ++u)
    if (u != b && is_subset(u, s)) candidate(u, b);
  if (pairs.empty()) return;
  numnewss = static_cast<int32_t>(pairs.size());
  // The rows and groups must fit: a limit message and a stop otherwise.
  wnincp(tables.numss + numnewss, tables.mmnss, "MMNSS", errmes);
  if (thisssno > 0) wnincp(tables.numig + numnewss, tables.mmnig, "MMNIG", errmes);
  for (int32_t i = 1; i <= numnewss; ++i) {
    const auto [small, big] = pairs[static_cast<size_t>(i - 1)];
    // The loops above skip u == s and u == b, so equal numbers here would mean a broken invariant
    // and not a user error.
    if (small == big)
      stops::stop(stops::routine{name}, errmes, "E-Expect Small/Big SetNos to be different", stops::error_class::program);
    const int32_t r = tables.numss + i;
    tables.ssltsn(r) = small;
    tables.ssbgsn(r) = big;
    tables.sstp.set(r, "s");
    // With ignorepostsimss set, the row is marked "y" only if one of its two sets is postsim;
    // otherwise it is marked "y" regardless of the sets.
    const bool postsim = !ignorepostsimss || wnmzcom1::stispostsim(small, errmes) || wnmzcom1::stispostsim(big, errmes);
    tables.sspostsim.set(r, postsim ? "y" : "n");
    tables.ssenfn(r) = 0;
    tables.ssenhd.set(r, "    ");
    if (thisssno > 0) {
      const int32_t g = tables.numig + i;
      table::wnnewig(g);
      tables.igtp.set(g, "ss");
      tables.igtbn(g) = r;
      tables.igpostsim.set(g, tables.sspostsim(r));
      tables.ncsrig(g) = 0;
      // numig is still the old count, so every added group takes its line and column from the last
      // group that existed on entry.
      tables.iglno(g) = tables.iglno(tables.numig);
      tables.igcno(g) = tables.igcno(tables.numig);
    }
    qd_output::qd_to_out('t', 0, postsim ? " [Postsim statement \"" : " [Statement \"", rtrim(tables.stnam(small)),
                         " is subset of ", rtrim(tables.stnam(big)), " ;\" added by MERIX.]");
  }
  // The counters are raised last, once the rows and groups are completely filled.
  tables.numss += numnewss;
  if (thisssno > 0) tables.numig += numnewss;
}

// Appends one relation with its statement group and returns the row number. It does not look for
// an existing row with the same pair; that is left to the caller.
int32_t append_subset_row(int32_t small, int32_t big, char postsim, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  // Both capacities are checked before either counter moves, so a stop cannot leave a row without
  // its group.
  wnincp(tables.numss + 1, tables.mmnss, "MMNSS", errmes);
  wnincp(tables.numig + 1, tables.mmnig, "MMNIG", errmes);
  const int32_t r = ++tables.numss, g = ++tables.numig;
  tables.ssltsn(r) = small;
  tables.ssbgsn(r) = big;
  tables.sstp.set(r, "e");
  tables.sspostsim.set(r, std::string(1, postsim));
  tables.ssenfn(r) = 0;
  tables.ssenhd.set(r, "    ");
  tables.igtp.set(g, "ss");
  tables.igtbn(g) = r;
  tables.igpostsim.set(g, std::string(1, postsim));
  tables.ncsrig(g) = 0;
  // numig has already been raised here, so the preceding group is g - 1, and the new group takes
  // over its position in the source.
  tables.iglno(g) = tables.iglno(g - 1);
  tables.igcno(g) = tables.igcno(g - 1);
  return r;
}

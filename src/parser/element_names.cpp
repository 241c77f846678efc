// Quoted element names where a set is required, and the intertemporal agreement of an
// index's set with the set required at its place.
#include <string_view>

#include "command_file/kvinc1.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_names.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "manref/qdmanref.h"
#include "model_tables/wnmzcom1.h"
#include "parser/argument_lists.h"
#include "parser/subset_statement.h"
#include "statements/wncnsi.h"
#include "coefficients/token_records.h"

namespace {

using fixed_field::rtrim;
// Turns a quoted element name into a set number and a place within that set, and checks that an
// index's set agrees with the required set on being intertemporal. For a required set with fixed
// elements, the place comes from scanning the element work file. For one whose elements are known
// only at run time, a one-element set is found or made and tied to the required set by a subset
// row. Both entry points report statement errors at the token sttok and return normally, but stop
// the run on an unexpected status or index type.
auto& wnsdec_state = wnsdec::state;

// Callers first issue the located report (wnsse2 or wnsme2), so the explanation follows the
// statement position it belongs to.
template <typename... P>
void say(const P&... pieces) {
  qd_output::qd_to_out('b', wnunits::infun, pieces...);
}

// Element statuses of sets whose elements are only known when the run builds them.
constexpr std::string_view run_time_statuses = "=EFRpr";

// Serves a single lookup: it keeps a view of the name and references to the caller's arguments, so
// an object must not outlive the call that made it. wnscen builds it as a temporary for that
// reason.
class element_check {
 public:
  element_check(std::string_view name, int32_t exsetn, int32_t sttok, const wnsdec::cmf_args& cm, std::string& errmes)
      : t_(wnmzcom1::tables), name_(name), exsetn_(exsetn), sttok_(sttok), cm_(cm), errmes_(errmes) {}

  // Both results are zeroed first and set only on success, so a caller sees 0 and 0 after any
  // reported error. With fixed elements, the third element of set 5 gives eltno 3 and elstno 5;
  // with a run-time set, elstno is the number of the one-element set and eltno is 1.
  void run(int32_t& eltno, int32_t& elstno) {
    eltno = elstno = 0;
    bool isok = true;
    std::string message(80, ' ');
    qdchname("Set element", name_.empty() ? std::string_view(" ") : name_, true, isok, message, errmes_);
    if (!isok) {
      wnsse2(wnsdec_state.rdlno, sttok_, cm_, errmes_);
      return say(" ", rtrim(message));
    }
    const char status = t_.stelst(exsetn_)[0];
    if (status == 'f') {
      const int32_t k = position_in(exsetn_);
      if (k == 0) return semantic(" Expected an element of the set '" + set_name(exsetn_) + "'.");
      eltno = k;
      elstno = exsetn_;
    } else if (run_time_statuses.find(status) != std::string_view::npos) {
      // Membership can't be checked yet because the elements of exsetn_ don't exist until the run,
      // so the name is accepted and a subset row records the claim instead.
      elstno = one_element_set();
      eltno = 1;
    } else if (status == 'i') {
      semantic(" Intertemporal elements of intertemporal sets are not\\\\n  allowed as arguments.");
      qdmanref::manreftt("qdd2.4.2.4", "[See Section 4.2.4 of QDD-2.]", errmes_);
    } else if (status == 'u') {
      semantic(" No elements of the set '" + set_name(exsetn_) + "' have been declared.");
    } else {
      qd_output::qd_to_out('t', 0, "EXSETN=", std::to_string(exsetn_), ", stnam(exsetn)=\"", set_name(exsetn_), "\"");
      qd_output::qd_to_out('t', 0, "\\\\n %% STELST(EXSETN)=", std::string(1, status));
      stops::stop(stops::routine{"WNSCEN"}, errmes_, "E-Unexpected STELST", stops::error_class::program);
    }
  }

 private:
  std::string set_name(int32_t s) const { return std::string(rtrim(t_.stnam(s))); }
  void semantic(std::string_view text) { wnsme2_explain(sttok_, text, cm_, errmes_); }

  // The element's place (from 1) among the elements of set s on the element work file; 0
  // when it is not one of them.
  int32_t position_in(int32_t s) {
    if (wnsdec_state.eltun == 0)
      stops::stop(stops::routine{"WNSCEN"}, errmes_, "E-Expect ELTUN nonzero", stops::error_class::program);
    const std::string wanted = fixed_field::fit(name_, 12);
    if (t_.stadd(s) < 1) return 0;  // no element records
    // Elements of a set lie in consecutive records starting at stadd(s). With stadd 41, a match in
    // record 43 is found at k = 2 and returned as place 3.
    for (int32_t k = 0; k < t_.stszub(s); ++k) {
      std::string rec(12, ' ');
      wngtrc(wnsdec_state.eltun, t_.stadd(s) + k, rec, errmes_);
      bool same = false;
      iccheq(rec, wanted, same, errmes_);
      if (same) return k + 1;
    }
    return 0;
  }

  // A set of one listed element holding this one, left out when it is postsim outside a
  // postsim statement.
  bool holds_only_this(int32_t c) {
    if (t_.stelst(c) != "f" || t_.stszub(c) != 1) return false;
    if (wnsdec_state.currentpostsim == 'n' && wnmzcom1::stispostsim(c, errmes_)) return false;
    return position_in(c) == 1;
  }

  // The one-element set of the element, made when none exists, a subset of exsetn.
  int32_t one_element_set() {
    // The first pass wants a set that is already declared a subset of exsetn_, so using the same
    // element at the same required set again adds neither a set nor a subset row.
    for (int32_t c = 1; c <= t_.numst; ++c)
      if (holds_only_this(c) && is_declared_subset(c, exsetn_, errmes_)) return c;
    int32_t small = 0;
    // Failing that, the lowest-numbered set holding just this element is reused and only the
    // subset row is added. One element used with two run-time sets can thus share a single
    // one-element set with two rows.
    for (int32_t c = 1; c <= t_.numst && small == 0; ++c)
      if (holds_only_this(c)) small = c;
    if (small == 0) small = new_set();
    append_subset_row(small, exsetn_, wnsdec_state.currentpostsim, errmes_);
    return small;
  }

  int32_t new_set() {
    // Room in both the set and group tables is checked before the work file or any count is
    // touched.
    incpar(t_.numst + 1, t_.mmnst, "MMNST", errmes_);
    incpar(t_.numig + 1, t_.mmnig, "MMNIG", errmes_);
    auto& tpstel = kvinc1.tpstel;
    // The record goes one past the last used one, and the counter moves only after the write. With
    // tpstel at 200, the 52-character record (name in 12, then 40 blanks) becomes number 201, and
    // stadd is set to 201, where position_in will look for it.
    wnptrc(wnsdec_state.eltun, tpstel + 1, fixed_field::fit(name_, 12) + std::string(40, ' '), errmes_);
    ++tpstel;
    const int32_t n = ++t_.numst, g = ++t_.numig;
    t_.stnam.set(n, unused_name(n));
    t_.stelst.set(n, "f");
    t_.stadd(n) = tpstel;
    t_.stszub(n) = 1;
    // The set type is copied from the required set, so the new set is intertemporal exactly when
    // exsetn_ is.
    t_.sttp.set(n, t_.sttp(exsetn_));
    t_.stlb.set(n, "Set with one element " + std::string(name_) + ", a subset of " + fixed_field::fit(t_.stnam(exsetn_), 12));
    t_.stszst.set(n, "f");
    t_.stszcn(n) = 0;
    t_.stelfn(n) = 0;
    t_.stelhd.set(n, "    ");
    t_.stiscn(n) = t_.stiecn(n) = -1;
    t_.stisin(n) = t_.stiein(n) = 0;
    t_.stistm.set(n, "      ");
    t_.stpostsim.set(n, std::string(1, wnsdec_state.currentpostsim));
    // The new set has no set expression of its own.
    auto& mzbas1_vars = mzbas1::mzbas1_vars;
    // These arrays have their own dimensions, which are tested separately from the set table's
    // limit before row n is cleared.
    if (n <= mzbas1_vars.dimntermssetexp) mzbas1_vars.ntermssetexp(n) = 0;
    if (n <= mzbas1_vars.dimnumsetsingleton) mzbas1_vars.numsetsingleton(n) = 0;
    t_.igtp.set(g, "st");
    t_.igtbn(g) = n;
    return n;
  }

  // Only rows before n are compared, since row n is already counted but has no name of its own
  // yet. Trailing blanks are dropped on both sides, so padded and unpadded names compare alike.
  bool name_taken(std::string_view name, int32_t n) {
    for (int32_t s = 1; s < n; ++s) {
      bool same = false;
      iccheq(rtrim(t_.stnam(s)), rtrim(name), same, errmes_);
      if (same) return true;
    }
    return false;
  }
  // "S@" and the element, or when that is taken the first free of S@xxxx1 .. S@99999.
  std::string unused_name(int32_t n) {
    // Names are cut to 12 characters, so only the first ten of the element survive: "abcdefghijkl"
    // gives "S@abcdefghij". Two elements that differ only after the tenth character would clash,
    // and the second takes a numbered name.
    std::string name = fixed_field::fit("S@" + std::string(name_), 12);
    if (!name_taken(name, n)) return name;
    for (int32_t k = 1; k <= 99999; ++k) {
      // The number is padded on the left with "x" to five places: 7 gives "S@xxxx7" and 123 gives
      // "S@xx123".
      std::string digits = std::to_string(k);
      name = "S@" + std::string(5 - digits.size(), 'x') + digits;
      if (!name_taken(name, n)) return name;
    }
    qd_output::qd_to_out('t', 0, " Too many elements of run-time sets used in MERIX Input file");
    stops::stop(stops::routine{"WNSCEN"}, errmes_, "E - Element set names exhausted", stops::error_class::user);
  }

  wnmzcom1_t& t_;
  std::string_view name_;
  const int32_t exsetn_, sttok_;
  const wnsdec::cmf_args& cm_;
  std::string& errmes_;
};

}  // namespace

void wnscen(std::string_view eltnam, int32_t exsetn, int32_t& eltno, int32_t& elstno, int32_t sttok,
            const wnsdec::cmf_args& cm, std::string& errmes) {
  qd_callinfo::trace_scope trace("WNSCEN");
  element_check(rtrim(eltnam), exsetn, sttok, cm, errmes).run(eltno, elstno);
}

void wnsitch(int32_t setno, int32_t exsetn, char indexexptype, std::string_view thisindexname, int32_t sttok,
             const wnsdec::cmf_args& cm, std::string& errmes) {
  qd_callinfo::trace_scope trace("WNSITCH");
  std::string what;
  if (indexexptype == 'i') what = "index \"" + std::string(rtrim(thisindexname)) + "\"";
  else if (indexexptype == 'e') what = "index expression";
  else if (indexexptype == 'E') what = "first argument of $POS";
  else
    stops::stop(stops::routine{"WNSITCH"}, errmes, "E-Unexpected IndexExpType: " + std::string(1, indexexptype),
                stops::error_class::program);
  // A set number below 1 means there is nothing to compare, so the check passes without a report.
  // The index type has been validated by then, so a bad type stops the run even in this case.
  if (setno < 1 || exsetn < 1) return;
  const auto& tables = wnmzcom1::tables;
  const std::string e(rtrim(tables.stnam(exsetn))), s(rtrim(tables.stnam(setno)));
  const bool set_inter = tables.sttp(setno) == "i", required_inter = tables.sttp(exsetn) == "i";
  const auto report = [&](std::initializer_list<std::string> lines, bool reference) {
    wnsme2(wnsdec_state.rdlno, sttok, cm, errmes);
    for (const auto& line : lines) say(line);
    if (reference) qdmanref::manreftt("qdd2.7.4", "[See section 7.4 of QDD-2.]", errmes);
  };
  if (set_inter && !required_inter)
    return report({" Expected " + what + " to range over non-intertemporal set",
                   "    (either \"" + e + "\" or a subset of \"" + e + "\")\\\\n    but it is ranging over intertemporal set \"" +
                       s + "\"."},
                  false);
  if (!set_inter && required_inter)
    return report({" Expected " + what + " to range over intertemporal set",
                   "    (either \"" + e + "\" or a subset of \"" + e +
                       "\")\\\\n    but it is ranging over non-intertemporal set \"" + s + "\"."},
                  false);
  // From here both sets are intertemporal or neither is, and two non-intertemporal sets need no
  // further agreement.
  if (!set_inter) return;
  const char es = tables.stelst(setno)[0], ee = tables.stelst(exsetn)[0];
  const auto fixed_elements = [&] {
    report({" Expected " + what, "  to range over \"" + e + "\" or a subset of \"" + e + "\"",
            "   since set \"" + e + "\" has fixed elements."},
           true);
  };
  // Two sets with intertemporal elements agree when their stems are equal; no subset declaration
  // is asked for.
  if (es == 'i' && ee == 'i') {
    if (tables.stistm(setno) == tables.stistm(exsetn)) return;
    return report({" Expected " + what + " to range over a set with intertemporal element",
                   "  stem \"" + std::string(rtrim(tables.stistm(exsetn))) +
                       "\" (the intertemporal element stem for set \"" + e + "\")",
                   "   but it is ranging over the set \"" + s + "\" with intertemporal element stem \"" +
                       std::string(rtrim(tables.stistm(setno))) + "\"."},
                  true);
  }
  if (es == 'i' && ee == 'f') return fixed_elements();
  // Two fixed-element sets need a declared subset relation. Other status pairs, such as a fixed
  // set where one with intertemporal elements is required, pass without a report.
  if (es == 'f' && ee == 'f' && !is_declared_subset(setno, exsetn, errmes)) fixed_elements();
}

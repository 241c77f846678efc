/*
 * Marks components of one variable in a status string once the request has been checked, and tells
 * the user what was marked. cai1v2 does the work in two passes: the first puts a temporary mark on
 * each component touched, the second turns it into the final mark while reporting. chai1v is its
 * plain form, which chsvs calls for the variables whose argument sets match. chgcn asks for the
 * component numbers that a choice by list needs, and avlc describes one variable of a pointer
 * list. A choice refused for a user's mistake leaves the status string and the counts as they
 * were.
 */
#include "variables/one_variable.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "command_file/qdcm.h"
#include "command_file/sim_settings.h"
#include "coefficients/set_labels.h"
#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qd_ranges.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "files/prompts.h"
#include "model_tables/wnmzcom1.h"
#include "variables/component_text.h"
#include "variables/selection_support.h"

namespace one_variable {

using model_tables::at;
using selection_support::message_name;
using selection_support::recovery_mode;

// qdcnta splits the component number into one element number per argument set, working from the
// set sizes, and qdatc2 turns these into text. A variable without arguments ends up with its bare
// name.
std::string component_label(const variable_selection::variable_list& vars, int32_t v, int32_t c,
                            std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const std::span<const int32_t> sets = vars.argument_sets(v);
  const auto narg = static_cast<int32_t>(sets.size());
  // elements keeps at least one entry, so that it is not empty even for a variable without
  // arguments.
  std::vector<int32_t> sizes(sets.size()), elements(std::max<size_t>(sets.size(), 1));
  std::transform(sets.begin(), sets.end(), sizes.begin(), [&](int32_t s) { return tables.ssz(s); });
  set_labels::qdcnta(c, narg, sizes, elements, errmes);
  std::string chr(128, ' ');
  int32_t lchar = 0;
  set_labels::qdatc2(narg, elements, sets, tables.stelst, tables.stadd, tables.stel, ",", true, chr, lchar, errmes);
  const std::string inner = chr.substr(0, static_cast<size_t>(std::max(lchar, 0)));
  std::string label = vars.name(v);
  // With one argument the brackets are added here; with two or more the text from qdatc2 is
  // appended as it comes.
  if (narg == 1) label += "(" + inner + ")";
  else if (narg > 1) label += inner;
  return label.substr(0, 128);
}

// The search comes before the capacity test, so a variable already remembered is accepted even
// when vord is full. The order of first choice is kept: with nvch 2, a new variable becomes entry
// 3 and nvch becomes 3.
void remember_variable(std::string_view rname, int32_t v, int32_t dvord, std::span<int32_t> vord, int32_t& nvch,
                       std::string& errmes) {
  const auto first = vord.begin(), last = vord.begin() + nvch;
  if (std::find(first, last, v) != last) return;
  if (nvch + 1 > dvord || nvch + 1 > static_cast<int32_t>(vord.size()))
    stops::stop(stops::routine{rname}, errmes, "E-DVORD is too small", stops::error_class::program);
  vord[at(++nvch)] = v;
}

// doneok is cleared at the start and set only on the last line, so every early return in recovery
// mode reports a refusal. Callers must test it before they use nadd or notnew, which are both zero
// after a refusal.
void cai1v2(const variable_selection::variable_list& vars, std::span<const int32_t> colbf, std::string_view bsdesc,
            std::string_view ssdesc, int32_t skbset, std::string_view bigset, int32_t sksset, std::string& subset,
            std::string_view vname, char which, char newval, char tmpval, int32_t& vnum, int32_t mmcomp,
            int32_t skcomp, int32_t number, std::span<const int32_t> comps, bool chkbig, char bigval,
            std::span<const int32_t> bgcomp, std::span<int32_t> sscomp, int32_t llinew, int32_t& nadd,
            int32_t& notnew, bool levok, bool knowseteltinfo, bool knowcmdpos, int32_t cmdnum, int32_t cmdpos,
            bool& doneok, std::string& errmes) {
  qd_callinfo::trace_scope trace("CAI1V2");
  const stops::routine rn{"CAI1V2"};
  if (which != 'a' && which != 's') stops::stop(rn, errmes, "E-Unexpected WHICH", stops::error_class::program);
  doneok = false;
  nadd = notnew = 0;
  bool iscmdf = false;
  qdcmdf(iscmdf, errmes);
  if (llinew > 80) stops::stop(rn, errmes, "E-LINE not long enough", stops::error_class::program);

  // Shock marking: temporary and final marks of their own.
  const bool shock = fixed_field::rtrim(ssdesc) == "shocked" && tmpval == '?' && (newval == 'a' || newval == 't');
  std::string desc;
  char upper = ' ';
  if (shock) {
    desc = newval == 'a' ? "\"ashocked\"" : "\"tshocked\"";
    upper = static_cast<char>(std::toupper(static_cast<unsigned char>(newval)));
  } else {
    if (fixed_field::rtrim(ssdesc).size() > 80)
      stops::stop(rn, errmes, "E-SSDSC2 not long enough", stops::error_class::program);
    desc = message_name(ssdesc);
  }
  const std::string bdesc = message_name(bsdesc);

  // The failure end: nothing has been marked.
  auto failure = [&](bool no_change_line, const std::string& name) {
    if (no_change_line) qd_output::qd_to_out('t', 0, " (No change made to components of '", name, "'.)");
    if (!recovery_mode(errmes)) stops::stop(rn, errmes, "E-Component choice refused", stops::error_class::input);
  };
  auto semantic = [&] {
    if (iscmdf && knowcmdpos) cmsep("sm", cmdnum, cmdpos, errmes);
  };

  const int32_t v = vars.find(vname, levok, errmes);
  vnum = v;
  if (v == 0) {
    qd_output::qd_to_out('t', 0, " '", message_name(vname), "' is not one of the variables.");
    return failure(false, "");
  }
  const int32_t n = vars.vectle[at(v)];
  const std::string name = vars.name(v);
  // Component k of this variable is character skip + base + k, counted from 1. With a skip of 10,
  // a base of 4 and k 2 it is character 16.
  const int32_t base = colbf[at(v)];
  // Both status strings must hold the variable's components.
  tstlei(sksset + base + n, static_cast<int32_t>(subset.size()), "E 1 130", errmes);
  // Without chkbig neither bigset nor bgcomp is read, so the old set needs no valid data then.
  if (chkbig) tstlei(skbset + base + n, static_cast<int32_t>(bigset.size()), "E 1 140", errmes);
  auto in_old = [&](int32_t k) { return bigset[at(skbset + base + k)] == bigval; };

  // Checks of the whole variable and of the listed numbers, before the first mark.
  if (chkbig && bgcomp[at(v)] == 0) {
    // A variable with nothing in the old set may still pass when all of it is asked for and it has
    // no components, is to be summed over, or is to be shocked while sh0xok is set. The first pass
    // then touches nothing. A list of zero numbers passes as well.
    const bool accepted = which == 'a' && (n == 0 || fixed_field::rtrim(ssdesc) == "summed over" ||
                                           (fixed_field::rtrim(ssdesc) == "shocked" && sh0x.sh0xok));
    if (!accepted && (which == 'a' || number > 0)) {
      semantic();
      qd_output::qd_to_out('t', 0, "\\\\n No components of '", name, "' are ", bdesc, ".");
      qd_output::qd_to_out('t', 0, " Hence none can be chosen to be ", message_name(ssdesc), ".");
      return failure(true, name);
    }
  }
  if (which == 's') {
    if (number > n) {
      semantic();
      qd_output::qd_to_out('t', 0, "\\\\n The number of components nominated (", std::to_string(number),
                           ") is out of range.");
      qd_output::qd_to_out('t', 0, " Variable '", name, "' only has ", std::to_string(n), " components.");
      return failure(true, name);
    }
    tstlei(skcomp + number, std::min(mmcomp, static_cast<int32_t>(comps.size())), "E 1 150", errmes);
    // The whole list is checked before any component is marked; otherwise a bad third number would
    // leave the first two half chosen.
    for (int32_t i = 1; i <= number; ++i) {
      const int32_t c = comps[at(skcomp + i)];
      if (c < 1 || c > n) {
        semantic();
        qd_output::qd_to_out('t', 0, "\\\\n Component number ", std::to_string(c), " chosen is out of range.");
        qd_output::qd_to_out('t', 0, " Variable '", name, "' only has ", std::to_string(n), " components.");
        return failure(true, name);
      }
      if (chkbig && !in_old(c)) {
        semantic();
        // Labels are built from the set and element tables, so they are used only when the caller
        // says that these are known; otherwise the number alone is shown.
        if (knowseteltinfo)
          qd_output::qd_to_out('t', 0, "\\\\n  ", component_label(vars, v, c, errmes), " [this is component number ",
                               std::to_string(c), "] is not\\\\b ", bdesc);
        else
          qd_output::qd_to_out('t', 0, "\\\\n Component number ", std::to_string(c), " of variable '", name,
                               "' is not\\\\b ", bdesc);
        qd_output::qd_to_out('t', 0, "  and so it cannot be chosen to be ", message_name(ssdesc), ".");
        return failure(true, name);
      }
    }
  }

  // First pass: the touched components get the temporary mark.
  int32_t nhere = 0, nnew = 0;
  const int32_t count = which == 'a' ? n : number;
  // For 'a' the components outside the old set are passed over silently, whereas for 's' the check
  // above has already refused them. The temporary mark separates what this call touches from
  // components that carried newval before. tmpval must therefore not stand on any component of the
  // variable beforehand.
  for (int32_t i = 1; i <= count; ++i) {
    const int32_t k = which == 'a' ? i : comps[at(skcomp + i)];
    if (chkbig && !in_old(k)) continue;
    ++nhere;
    char& c = subset[at(sksset + base + k)];
    if (c == newval) ++notnew;
    if (!shock) {
      c = tmpval;
    } else if (c == 'n') {
      c = '?';
      ++nnew;
    } else if (c == 'a' || c == 't' || c == 'y') {
      if (newval == 't' && c == 'a') ++notnew;
      c = '+';
    } else {
      stops::stop(rn, errmes, "E-Unexpected SUBSET case 0", stops::error_class::program);
    }
  }
  // For shocks only the components that were 'n' enlarge the count. Choosing 'a' over components
  // marked n, t and a gives nhere 3, nnew 1 and notnew 1: sscomp grows by 1, while nadd becomes 2.
  sscomp[at(v)] += shock ? nnew : nhere - notnew;
  // The old set's count and its status string must agree: choosing all has to meet exactly bgcomp
  // components.
  if (which == 'a' && chkbig && nhere != bgcomp[at(v)])
    stops::stop(rn, errmes, "E-BGCOMP,BIGSET,BIGVAL problem", stops::error_class::program);

  // The final marks and the report.
  auto final_mark = [&](char& c) {
    if (!shock) c = newval;
    else if (c == '?') c = 'N';
    else if (c == '+') c = upper;
    else stops::stop(rn, errmes, "E-Unexpected SUBSET case 1", stops::error_class::program);
  };
  // Every component was touched, so all are finished without a search for temporary marks. A
  // variable with no components also comes here.
  if (nhere == n) {
    qd_output::qd_to_out('t', 0, " (All components of '", name, "' chosen to be\\\\b ", desc, ".)");
    for (int32_t k = 1; k <= n; ++k) final_mark(subset[at(sksset + base + k)]);
  } else {
    std::string line(static_cast<size_t>(std::max(llinew, 1)), ' ');
    bool islast = false;
    int32_t last = 0, rngst = 0, curend = 0, listed = 0;
    // The scan goes by position and not by the order typed, so a list 5, 2, 3 is reported as 2, 3,
    // 5. The variables declared above carry the state of the printed ranges from one qdlstc call
    // to the next, and the call with false after the loop ends the listing.
    for (int32_t k = 1; k <= n; ++k) {
      char& c = subset[at(sksset + base + k)];
      if (c != tmpval && !(shock && c == '+')) continue;
      final_mark(c);
      if (listed == 0)
        qd_output::qd_to_out('t', 0, " (The following components of '", name, "' have been chosen to be\\\\b ", desc,
                             " :");
      ++listed;
      qdlstc(0, llinew, line, true, k, islast, last, rngst, curend, errmes);
    }
    // A mismatch means that the marks found are not those the first pass set.
    tsteqi(listed, nhere, "E 1 320", errmes);
    if (nhere > 0) qdlstc(0, llinew, line, false, 0, islast, last, rngst, curend, errmes);
    else qd_output::qd_to_out('t', 0, " (Zero components of '", name, "' have been chosen to be\\\\b ", desc, ".)");
  }
  if (notnew > 0)
    qd_output::qd_to_out('t', 0, "\\\\n (", std::to_string(notnew), " of these components were already ", desc, ".)");
  nadd = nhere - notnew;
  doneok = true;
}

void chai1v(const variable_selection::variable_list& vars, std::span<const int32_t> colbf, std::string_view bsdesc,
            std::string_view ssdesc, int32_t skbset, std::string_view bigset, int32_t sksset, std::string& subset,
            std::string_view vname, char which, char newval, char tmpval, int32_t& vnum, int32_t mmcomp,
            int32_t skcomp, int32_t number, std::span<const int32_t> comps, bool chkbig, char bigval,
            std::span<const int32_t> bgcomp, std::span<int32_t> sscomp, int32_t llinew, int32_t& nadd,
            int32_t& notnew, bool& doneok, std::string& errmes) {
  // As knowcmdpos is false, the two zeros for the statement and its position are not used.
  cai1v2(vars, colbf, bsdesc, ssdesc, skbset, bigset, sksset, subset, vname, which, newval, tmpval, vnum, mmcomp,
         skcomp, number, comps, chkbig, bigval, bgcomp, sscomp, llinew, nadd, notnew, false, false, false, 0, 0,
         doneok, errmes);
}

void chsvs(std::string_view olddes, std::string_view newdes, const variable_selection::variable_list& vars,
           std::span<const int32_t> colbf, std::span<const int32_t> oldcom, std::span<int32_t> newcom,
           int32_t llinew, int32_t skbset, std::string_view bset, int32_t sksset, std::string& sset, int32_t narg,
           std::span<const int32_t> arg, int32_t& nfound, bool remord, int32_t dvord, std::span<int32_t> vord,
           int32_t& nvch, bool chkbig, char newval, std::string& errmes) {
  qd_callinfo::trace_scope trace("CHSVS");
  const stops::routine rn{"CHSVS"};
  nfound = 0;
  const std::span<const int32_t> wanted = arg.first(static_cast<size_t>(narg));
  for (int32_t i = 1; i <= vars.nvar; ++i) {
    if (oldcom[at(i)] == 0 || vars.vcnind[at(i)] != narg) continue;
    const std::span<const int32_t> sets = vars.argument_sets(i);
    // The order of the sets counts: a variable over sets 1, 2 does not match a request for 2, 1.
    if (!std::equal(sets.begin(), sets.end(), wanted.begin(), wanted.end())) continue;
    ++nfound;
    int32_t vnum = 0, nadd = 0, notnew = 0;
    bool doneok = false;
    // With 'a' the number list is not read, hence the empty span and zero counts. The temporary
    // mark 't' also keeps this call out of the shock marking. oldcom serves as the old set's count
    // per variable, which must match the 'y' marks in bset if chkbig is set.
    chai1v(vars, colbf, olddes, newdes, skbset, bset, sksset, sset, vars.name(i), 'a', newval, 't', vnum, 1, 0, 0,
           {}, chkbig, 'y', oldcom, newcom, llinew, nadd, notnew, doneok, errmes);
    // A refusal here ends the run even in recovery mode, since earlier variables may already be
    // marked.
    if (!doneok)
      stops::stop(rn, errmes, "E-var by set arg choice not done correctly", stops::error_class::user);
    if (remord) remember_variable("CHSVS", i, dvord, vord, nvch, errmes);
  }
  if (nfound > 0) return;
  if (narg == 0) {
    qd_output::qd_to_out('t', 0, "\\\\n There are no macro variables available for selection.");
    return;
  }
  qd_output::qd_to_out('t', 0, "\\\\n There are no variables of the form");
  const auto& tables = wnmzcom1::tables;
  std::string line = " '(";
  for (int32_t k = 1; k <= narg; ++k) line += (k > 1 ? "," : "") + message_name(tables.stnam(arg[at(k)]));
  line += ")'";
  if (line.size() > 80) stops::stop(rn, errmes, "E-LINE not long enough", stops::error_class::program);
  qd_output::qd_to_out('t', 0, line, "\\\\n available for selection.");
}

void chgcn(std::string_view vname, int32_t ncomp0, std::string_view desc, int32_t mmcomp, std::string_view dname,
           int32_t skcomp, std::span<int32_t> comps, int32_t llinew, int32_t& ncmp, bool& doneok,
           std::string& errmes) {
  qd_callinfo::trace_scope trace("CHGCN");
  const std::string name = message_name(vname), d = message_name(desc);
  qd_output::qd_to_out('t', 0, "\\\\n Type in the NUMBER of components of '", name, "' you wish to set ", d, ".");
  // The count is read first because rdcmp must know how many numbers to expect.
  qdbet(1, ncomp0, ncmp, errmes);
  qd_output::qd_to_out('t', 0, "\\\\n Type in the ", std::to_string(ncmp), " ACTUAL COMPONENT(S) of '", name,
                       "' you wish to set ", d, ".");
  // reply starts blank, and only the answer "no" from rdcmp counts as a refusal.
  std::string reply = "  ";
  component_text::rdcmp(mmcomp, dname, comps, ncmp, skcomp, llinew, reply, errmes);
  doneok = reply != "no";
}

void avlc(std::string_view desc, const variable_selection::variable_list& vars, int32_t wanted,
          std::span<const int32_t> comp, int32_t mmlist, std::span<const int32_t> list, int32_t nlistu,
          int32_t llinew, std::string& errmes) {
  qd_callinfo::trace_scope trace("AVLC");
  const int32_t m = comp[at(wanted)], total = vars.vectle[at(wanted)];
  // The variable must have at least one component in the list; callers have to leave out those
  // with a count of zero.
  tstlei(1, m, "E 1 110", errmes);
  tstlei(m, total, "E 1 120", errmes);
  const std::string name = vars.name(wanted);
  qd_output::qd_to_out('t', 0, " ");
  if (m == total) {
    const std::string_view d = fixed_field::rtrim(desc);
    if (!d.empty() && d != "original")
      qd_output::qd_to_out('t', 0, " All ", std::to_string(total), " components of variable '", name,
                           "' are\\\\n     ", d, ".");
    else
      qd_output::qd_to_out('t', 0, " Variable '", name, "' has ", std::to_string(total), " components.");
  } else {
    qd_output::qd_to_out('t', 0, " Just ", std::to_string(m), " of the ", std::to_string(total),
                         " components of variable '", name, "' are\\\\n   ", message_name(desc),
                         ". These are components numbered:");
    // Only partly chosen variables have entries in the list, so nlistu is needed just in this
    // branch to find where this variable's numbers begin.
    component_text::prcmp(0, mmlist, list, m, nlistu, llinew, errmes);
  }
  qd_output::qd_to_out('t', 0, " ");
}

}  // namespace one_variable

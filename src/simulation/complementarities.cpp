/*
 * Sets the tolerances of a model's complementarities, turns per-column state letters into closure
 * and shock lists, and switches the calculation settings between an approximate and an accurate
 * run. The tolerance pass takes Command-file statements, marks what each one set in a flag table,
 * and fills the remaining entries of the shared complementarity tables from the defaults at the
 * end. The list pass counts the letters per variable first, because the lists are built and
 * checked against those counts. The approximate run overwrites settings that the accurate run
 * later puts back, so both must be given the same saved record. Mistakes found on the way stop the
 * run.
 */
#include "simulation/complementarities.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <vector>

#include "coefficients/range_checks.h"
#include "command_file/qdcm.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "model_tables/kvcomp.h"
#include "variables/pointer_lists.h"

namespace complementarities {

namespace {

using stops::error_class;
using fixed_field::rtrim;

void out(std::string_view s) { qd_output::qd_to_out('t', 0, s); }

// ---- Tolerances -------------------------------------------------------------------------

// The kinds of tolerance statement, in the order they are handled: every statement of
// one kind before any of the next.
struct tolerance_kind {
  std::string_view phrase;
  bool expression, variable;  // which tolerances the statement sets
  std::string_view description;
};
// The order decides which statement is reported in a clash. A plain tolerance statement is handled
// first even if it stands last in the Command file, so the clash is shown at the
// expression_tolerance or variable_tolerance statement for the same target.
constexpr std::array<tolerance_kind, 3> tolerance_kinds{{
    {"complementarity tolerance =", true, true, "tolerance"},
    {"complementarity expression_tolerance =", true, false, "expression_tolerance"},
    {"complementarity variable_tolerance =", false, true, "variable_tolerance"},
}};

// What the statements have set, for the run's defaults (index 0) and for each
// complementarity (1 .. numcp).
struct set_flags {
  bool expression = false, variable = false, both = false;
};

// Characters 4 to 23 of a complementarity's description: its name.
std::string_view name_of(int32_t k) {
  // The offset counts from 0, so 3 is character 4. A description shorter than three characters
  // would make substr throw.
  return std::string_view(kvcomp_tables.cpchar(k)).substr(3, 20);
}

// The complementarity named `word` (case and trailing blanks ignored), or 0.
int32_t complementarity_named(std::string_view word, std::string& errmes) {
  for (int32_t k = 1; k <= kvcomp_tables.numcp; ++k) {
    bool same = false;
    icceq2(name_of(k), word, same, errmes);
    if (same) return k;
  }
  return 0;
}

// Points at position pos (1 = its first character) of Command-file statement n.
void point_at(int32_t n, int32_t pos, std::string& errmes) {
  // The sign of the stored start is dropped before it is used as a position. Position 1 must give
  // the start itself, hence the minus 1: start 200 and pos 5 point at 204.
  cmsep("sm", n, std::abs(qdcm::state.cmst[static_cast<size_t>(n)]) + pos - 1, errmes);
}

std::vector<set_flags> flag_table(int32_t numcp, std::string& errmes) {
  try {
    // The extra entry is index 0, the run's defaults; complementarity k can then use index k
    // directly.
    return std::vector<set_flags>(static_cast<size_t>(numcp) + 1);
  } catch (const std::bad_alloc&) {
    stops::stop(stops::routine{"MZCPBT"}, errmes, "E-Allocation of complementarity flags failed",
                error_class::allocation);
  }
}

// The run's defaults as the statements ending in ";" give them: of both tolerances, of
// the expression's alone, of the variable's alone.
struct tolerance_defaults {
  float both = default_tolerance, expression = default_tolerance, variable = default_tolerance;
};

// One tolerance statement n of the given kind: its value stored for the complementarity it
// names, or as the run's default of its kind.
void take_statement(const tolerance_kind& kind, int32_t n, std::vector<set_flags>& flags, tolerance_defaults& d,
                    std::string& errmes) {
  std::string word;
  int32_t nextp = 0;
  cmgnwc(word, n, 1, nextp, 3, errmes);
  bool isok = false;
  float value = 0.0f;
  qdchtr(word, isok, value, errmes);
  if (!isok) {
    // nextp has moved past the word, so its length is taken off to point at the word's start:
    // nextp 9 and a three-character word give 6.
    point_at(n, nextp - static_cast<int32_t>(word.size()), errmes);
    out(" Expected real value for complementarity tolerance");
    stops::stop(stops::routine{"MZCPBT"}, errmes, "E-real value complementarity tolerance not valid",
                error_class::user);
  }
  std::string name;
  cmgnwc(name, n, nextp, nextp, 0, errmes);
  int32_t k = 0;
  // A bare ";" after the value means no complementarity is named; k stays 0 and the value becomes
  // a default.
  if (rtrim(name) != ";") {
    k = complementarity_named(name, errmes);
    if (k == 0) {
      point_at(n, nextp - static_cast<int32_t>(name.size()), errmes);
      qd_output::qd_to_out('t', 0, " Complementarity name ", qdcm::quoted(fixed_field::trim(name)), " not in model");
      stops::stop(stops::routine{"MZCPBT"}, errmes, "E-Complementarity name not found", error_class::user);
    }
  }
  const bool both = kind.expression && kind.variable;
  set_flags& f = flags[static_cast<size_t>(k)];
  // A statement is refused if any tolerance it sets was already set for the same k. Defaults and
  // named complementarities have separate entries, so a default never clashes with a named
  // setting. Two statements for the expression alone and the variable alone can stand together.
  const bool free = !f.both && !(kind.expression && f.expression) && !(kind.variable && f.variable);
  if (!free) {
    std::string what(kind.description);
    // The text is held to 50 characters, so a long name can lose its end: "expression_tolerance
    // for complementarity " already uses 41.
    if (k > 0) what = rtrim(fixed_field::fit(what + " for complementarity " + std::string(rtrim(name_of(k))), 50));
    point_at(n, 1, errmes);
    qd_output::qd_to_out('t', 0, " Complementarity ", what, " has already been set.");
    stops::stop(stops::routine{"MZCPBT"}, errmes, "E-conflict in setting complementarity tolerance",
                error_class::user);
  }
  f.expression = f.expression || kind.expression;
  f.variable = f.variable || kind.variable;
  f.both = both;
  // Named values go straight into the shared tables. Defaults wait in d, since a complementarity
  // may still be named by a later statement.
  if (k > 0) {
    if (kind.expression) kvcomp_tables.cpeactol(k) = value;
    if (kind.variable) kvcomp_tables.cpbactol(k) = value;
  } else {
    (both ? d.both : kind.expression ? d.expression : d.variable) = value;
  }
}

// ---- Closure lists ------------------------------------------------------------------------

// Counts per condensed variable the columns of `states` holding `ch` into count; a
// character outside `allowed` stops the run.
void count_states(std::string_view states, std::span<const int32_t> cvcncp, char ch, std::string_view allowed,
                  std::string_view what, std::span<int32_t> count, std::string& errmes) {
  // col runs on across the variables and is not reset. With component counts 2 and 3 and states
  // "xnnxx", counting 'x' gives 1 and 2, and counting 'n' gives 1 and 1. The caller must have
  // checked that states has a character for every component.
  size_t col = 0;
  for (size_t i = 0; i < cvcncp.size(); ++i) {
    count[i] = 0;
    for (int32_t j = 0; j < cvcncp[i]; ++j, ++col) {
      const char c = states[col];
      if (allowed.find(c) == std::string_view::npos)
        stops::stop(stops::routine{"MZCPEP"}, errmes, "E-Unexpected " + std::string(what) + " character " + c,
                    error_class::program);
      count[i] += c == ch;
    }
  }
}

// The components marked ch in states, as a list checked against the counts.
void list_of(char ch, std::string_view states, std::span<const int32_t> cvcncp, std::span<const int32_t> count,
             std::span<int32_t> list, int32_t& total, std::string& errmes) {
  const auto nvar = static_cast<int32_t>(cvcncp.size());
  pointer_lists::ssctl(ch, static_cast<int32_t>(states.size()), 1, states, nvar, cvcncp, nvar, 0, count,
                       static_cast<int32_t>(list.size()), "MMLIST", 0, list, total, errmes);
}

// Entries 1 .. n of a column; a column shorter than that is a fault of the caller.
std::span<int32_t> prefix(model_tables::column<int32_t>& c, int64_t n, std::string& errmes) {
  tstlei(static_cast<int32_t>(n), static_cast<int32_t>(c.size()), "E 1 130", errmes);
  // A negative n gives an empty view rather than a huge length after the cast. The span refers to
  // the column's own storage, so writing through it fills the column.
  return std::span<int32_t>(c.data()).first(static_cast<size_t>(std::max<int64_t>(n, 0)));
}

// A per-column text column joined into one string.
std::string joined(const model_tables::text_column& c) {
  std::string s;
  s.reserve(c.data().size());
  // An empty entry becomes a blank so that later columns keep their positions. A blank is not an
  // allowed state, so count_states stops on it if it lies within the counted columns.
  for (const std::string& e : c.data()) s += e.empty() ? ' ' : e[0];
  return s;
}

// ---- The two runs -------------------------------------------------------------------------

void approximate_run(const approx_request& r, calculation_settings& s, cppr_saved& saved, std::string& errmes) {
  // The checks and the saving are done only when ksinta is 1. Later calls find settings that
  // earlier runs have already changed and rely on the values saved here.
  if (r.ksinta == 1) {
    if (r.usoebc) {
      out("\\\\n %% Cannot use existing Equations and BCV file\\\\n   when model contains complementarities.");
      stops::stop(stops::routine{"MZCPPR"}, errmes, "E-Using old Eq/BCV not allowed with complementarities",
                  error_class::user);
    }
    if (!r.dolev) {
      out("\\\\n %% You must calculate levels results \\\\n   when model contains complementarities.\\\\n  Remove "
          "\"levels results = no ;\" statement from CMF file.");
      stops::stop(stops::routine{"MZCPPR"}, errmes, "E-Ignoring levels results not allowed with complementarities",
                  error_class::user);
    }
    saved.nmstp0 = s.nmstps;
    saved.nstep = 0;
    // The loop is bounded by both the stated count and the vector's size. Step counts 2, 4 and 6
    // add up to 12, which becomes the length of the Euler run when cpstar is not positive.
    for (int32_t k = 0; k < s.nmstsl && k < static_cast<int32_t>(s.mstsl.size()); ++k)
      saved.nstep += s.mstsl[static_cast<size_t>(k)];
    saved.extra0 = s.extrap;
    saved.dowr0 = s.dowr;
    saved.dods0 = s.dods;
  }
  // This must come before the writes to mstsl[0] below, which need at least one entry.
  tstlei(1, static_cast<int32_t>(s.mstsl.size()), "E 1 140", errmes);
  s.method = fixed_field::fit("euler", std::max<size_t>(s.method.size(), 6));
  s.nmstsl = 1;
  s.mstsl[0] = r.cpstar > 0 ? r.cpstar : saved.nstep;
  s.autacc = false;
  s.extrap = false;
  // Without cpskac the run is cut to one, and dowr and dods stay on only if they were on and
  // wtalls or dsalls asks for them. With cpskac these three settings are left alone.
  if (!r.cpskac) {
    s.nmstps = 1;
    s.dowr = s.dowr && r.wtalls;
    s.dods = s.dods && r.dsalls;
  }
  qd_output::qd_to_out('t', 0, "\\\\n ===> Beginning approximate complementarity run (", m_str::str_from_int(s.mstsl[0]),
                       "-step Euler).");
}

// Undoes approximate_run from two sources: the method, step counts and autacc come from the
// originals kept in s itself, the rest from saved. It therefore needs an earlier approximate run
// with ksinta 1 to have filled saved. svef is switched off here and not restored.
void accurate_run(calculation_settings& s, const cppr_saved& saved) {
  s.method = fixed_field::fit(s.meth0, std::max<size_t>(s.method.size(), 6));
  s.nmstsl = s.nmsts0;
  std::copy_n(s.mstsl0.begin(), std::min(s.mstsl0.size(), s.mstsl.size()), s.mstsl.begin());
  s.nmstps = saved.nmstp0;
  s.autacc = s.autac0;
  s.extrap = saved.extra0;
  s.dowr = saved.dowr0;
  s.dods = saved.dods0;
  s.svef = false;
  out("\\\\n ===> Beginning accurate complementarity calculation.\\\\n");
}

}  // namespace

void mzcpbt(bool iscmdf, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZCPBT");
  const int32_t numcp = kvcomp_tables.numcp;
  if (!iscmdf) {
    // With no Command file to read, no statement is looked for and every complementarity gets the
    // built-in default.
    for (int32_t k = 1; k <= numcp; ++k) kvcomp_tables.cpeactol(k) = kvcomp_tables.cpbactol(k) = default_tolerance;
    return;
  }
  std::vector<set_flags> flags = flag_table(numcp, errmes);
  tolerance_defaults d;
  for (const tolerance_kind& kind : tolerance_kinds) {
    for (;;) {
      int32_t n = 0;
      cmgnck(kind.phrase, n, errmes);
      // Zero means no further statement of this kind was found, so the next kind begins.
      if (n == 0) break;
      take_statement(kind, n, flags, d, errmes);
    }
  }
  // A default of one kind alone and a default of both never come together (the second
  // statement is refused), so each kind has one default.
  const bool both = flags[0].both;
  const float expression = both ? d.both : d.expression, variable = both ? d.both : d.variable;
  // A named setting wins over a default, separately for each tolerance. With a default of 0.01 for
  // both and an expression_tolerance of 0.02 for one complementarity, that one gets 0.02 for its
  // expression and 0.01 for its variable.
  for (int32_t k = 1; k <= numcp; ++k) {
    const set_flags& f = flags[static_cast<size_t>(k)];
    if (!f.expression) kvcomp_tables.cpeactol(k) = expression;
    if (!f.variable) kvcomp_tables.cpbactol(k) = variable;
  }
}

void states_to_lists(std::string_view cpxnap, std::string_view cpshap, std::span<const int32_t> cvcncp,
                     closure_lists& lists, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZCPEP");
  int32_t ncol = 0;
  inttot(static_cast<int32_t>(cvcncp.size()), static_cast<int32_t>(cvcncp.size()), cvcncp, ncol, errmes);
  // Both state strings must cover the total number of components before count_states indexes them
  // without a check of its own.
  tstlei(ncol, static_cast<int32_t>(std::min(cpxnap.size(), cpshap.size())), "E 1 110", errmes);
  count_states(cpxnap, cvcncp, 'x', "xn", "CPXNAP", lists.excmp, errmes);
  count_states(cpxnap, cvcncp, 'n', "xn", "CPXNAP", lists.endcmp, errmes);
  list_of('x', cpxnap, cvcncp, lists.excmp, lists.exlst, lists.texlst, errmes);
  list_of('n', cpxnap, cvcncp, lists.endcmp, lists.endlst, lists.tndlst, errmes);
  count_states(cpshap, cvcncp, 'y', "yn", "CPSHAP", lists.shcomp, errmes);
  list_of('y', cpshap, cvcncp, lists.shcomp, lists.shlst, lists.tshlst, errmes);
}

void mzcpep(const run_closure& run, std::string& errmes) {
  const int64_t n = run.numcvc, m = run.mmlist;
  // The count columns need one entry per variable, the list columns room for mmlist entries. These
  // are views of run's columns, so only the three totals have to be copied back afterwards.
  closure_lists lists{prefix(run.excmp, n, errmes),  prefix(run.endcmp, n, errmes), prefix(run.shcomp, n, errmes),
                      prefix(run.exlst, m, errmes),  prefix(run.endlst, m, errmes), prefix(run.shlst, m, errmes)};
  states_to_lists(joined(run.cpxnap), joined(run.cpshap), prefix(run.cvcncp, n, errmes), lists, errmes);
  run.texlst = lists.texlst;
  run.tndlst = lists.tndlst;
  run.tshlst = lists.tshlst;
}

void mzcppr(std::string_view which, const approx_request& request, calculation_settings& s, cppr_saved& saved,
            std::string& errmes) {
  qd_callinfo::trace_scope trace("MZCPPR");
  // Trailing blanks in which are ignored, so a padded fixed-length word is accepted; any other
  // word is a program error.
  if (rtrim(which) == "approx") approximate_run(request, s, saved, errmes);
  else if (rtrim(which) == "accurate") accurate_run(s, saved);
  else stops::stop(stops::routine{"MZCPPR"}, errmes, "E-Unexpected WHICH", error_class::program);
}

}  // namespace complementarities

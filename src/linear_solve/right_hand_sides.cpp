/*
 * Adds up, for each result column of a pass, the shocked columns of the equations matrix times
 * their shocks. Control runs from mzsim1, which reads the shock record, turns the totals into this
 * step's shocks and builds the columns, through ylcirh when there are no subtotals and through
 * mzstrh, column by column, when there are. The routines share the run's shock array, which each
 * read and split changes, so every build must follow the read and split meant for it. Each
 * finished column is checked for overflow, and a bad one ends the run after the largest shock has
 * been named.
 */
#include "linear_solve/right_hand_sides.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <vector>

#include "command_file/qdcm.h"
#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/table_columns.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/terminal_input.h"
#include "header_array/seq_binary.h"
#include "simulation/step_shocks.h"
#include "text_data/text_data.h"

namespace linear_solve {

namespace {

using qd_output::qd_to_out;
using stops::error_class;

using model_tables::at;

// Writes the record (k, i) of two integers to the unit.
void write_pair(int32_t unit, int32_t k, int32_t i) {
  const std::array<int32_t, 2> pair{k, i};
  const int iostat = unit_io::write_record(unit, std::as_bytes(std::span(pair)));
  if (iostat != 0) termination::write_failed(termination::routine{"YLCIRH"}, unit, iostat);
}

// The shocked condensed variables: names, types and shocked components.
step_shocks::shocked_variables shocked_of(const pass_run& run) { return {run.cvcnam, run.cvctp, run.shcomp}; }

// The step shocks of calculation kmstsl of nstep steps from the tshock totals just read.
void split(const rhs_pass& pass, const pass_run& run, int32_t nstep, int32_t kmstsl, int32_t tshock,
           std::string& errmes) {
  // nstep and kmstsl come as arguments, not from the pass, because mzsim1 also splits for
  // calculations 2 and 3 while the pass still describes calculation 1.
  const step_shocks::step_position step{pass.kstep,
                                        pass.kstepa,
                                        nstep,
                                        pass.ksint,
                                        pass.nsint,
                                        kmstsl,
                                        run.mstsl.first(static_cast<size_t>(run.nmstsl)),
                                        pass.autacc,
                                        pass.sidone,
                                        pass.silen};
  step_shocks::mzpshk(step, run.split, shocked_of(run), tshock, run.shock, errmes);
}

// Stops, as the user's error, when one of the step's right-hand-side columns (column(1 ..
// columns)) holds a value too large to hold (infinite or not a number): the shocks are
// then too large, and the largest of the step's tshock shocks is named.
void check_right_hand_sides(const pass_run& run, const qdcm::qdcm_t& command_file, int32_t totrow, int32_t columns,
                            int32_t tshock, const std::function<std::span<float>(int32_t)>& column,
                            std::string& errmes) {
  for (int32_t j = 1; j <= columns; ++j) {
    const std::span<const float> rhs = column(j).first(static_cast<size_t>(totrow));
    // The finished sums are enough to test: a sum that overflows stays infinite when finite terms
    // follow, or becomes not a number when an opposite infinity is added.
    if (std::all_of(rhs.begin(), rhs.end(), [](float v) { return std::isfinite(v); })) continue;
    qd_to_out('t', 0, "\\\\n %% The right-hand sides of the equations of this step are too large to hold:");
    say_largest_shock({run.cvcnam, run.shcomp, run.cvcncp, run.shlst, run.shock, tshock}, " of the step",
                      command_file);
    stops::stop(stops::routine{"MZSIM1"}, errmes, "E-Shocks too large for the right-hand sides", error_class::user);
  }
}

}  // namespace

// Walks the shocks in storage order with two counters: n is the position in shock, listed the
// entries of shlst used by earlier variables. A variable shocked in full has no entries in shlst.
// With shcomp {3, 2}, cvcncp {3, 5} and shlst {2, 4}, the fifth shock is the second of variable 2;
// listed is still 0, so at_list is 1 and the component is 4.
void say_largest_shock(const shocked_components& s, std::optional<std::string_view> of_what, const qdcm::qdcm_t& command_file) {
  std::string name;
  int32_t component = 0;
  float largest = 0.0f;
  int32_t n = 0, listed = 0;
  // A negative tshock counts as none, and a tshock beyond the array is cut to its size.
  const int32_t total = static_cast<int32_t>(std::min(s.shock.size(), static_cast<size_t>(std::max(s.tshock, 0))));
  for (size_t k = 0; k < s.shcomp.size() && k < s.cvcncp.size() && k < s.names.size(); ++k) {
    const int32_t count = s.shcomp[k], all = s.cvcncp[k];
    for (int32_t i = 1; i <= count && n < total; ++i, ++n) {
      const size_t at_list = static_cast<size_t>(listed + i - 1);
      const int32_t c = count == all ? i : (at_list < s.shlst.size() ? s.shlst[at_list] : i);
      // Sizes are compared without sign and a tie keeps the earlier shock. The test on name lets
      // the first shock in even when it is zero, so that a variable is named.
      if (std::abs(s.shock[static_cast<size_t>(n)]) <= std::abs(largest) && !name.empty()) continue;
      largest = s.shock[static_cast<size_t>(n)];
      name = std::string(fixed_field::rtrim(s.names[k]));
      component = c;
    }
    if (count != all) listed += count;
  }
  if (of_what)
    qd_to_out('t', 0, "  the shocks are too large. The largest shock", *of_what, " is ",
              fortran_format::write_real(largest, "G0", 4), ",");
  else
    qd_to_out('t', 0, "  the shocks are too large. The largest shock is");
  qd_to_out('t', 0, "  given to component ", std::to_string(component), " of variable \"", name, "\".");
  for (int32_t k = 1; k <= command_file.ncm; ++k) {
    const std::string text = command_file.statement(k);
    std::istringstream words(fixed_field::lower(text));
    std::string first, item;
    words >> first >> item;
    // The second word is cut at its first parenthesis and compared in lower case, so Shock X("a")
    // matches variable x. Every matching statement is printed.
    if (first == "shock" && item.substr(0, item.find('(')) == fixed_field::lower(name))
      qd_to_out('t', 0, "  (The statement \"", fixed_field::trim(text), "\" of the Command file shocks it.)");
  }
}

// Used for the total (ksubto 1) as well as for subtotals. The target is cleared first, so a result
// column without shocked columns comes out as zeros.
void mzstrh(std::span<const float> shock, const column_matrix& eq, int32_t totrow, int32_t totcol,
            std::span<const std::string> shenv, int32_t mmncol, int32_t ksubto, std::span<float> target, std::string&) {
  std::fill_n(target.begin(), totrow, 0.0f);
  const auto marked = [&](int32_t c, int32_t j) {
    const std::string& e = shenv[static_cast<size_t>(int64_t{j - 1} * mmncol + c - 1)];
    return !e.empty() && e[0] == 's';
  };
  int32_t s = 0;
  for (int32_t c = 1; c <= totcol; ++c) {
    if (!marked(c, 1)) continue;
    // The rank advances before the subtotal is tested, because shocks are numbered over all
    // shocked columns. If columns 2, 5 and 7 are shocked and the subtotal holds only 7, column 7
    // must still take shock 3.
    ++s;
    if (!marked(c, ksubto)) continue;
    const float sh = shock[at(s)];
    for (int32_t p = eq.colptr[at(c)]; p < eq.colptr[at(c + 1)]; ++p) target[at(eq.irn[at(p)])] += sh * eq.a[at(p)];
  }
}

rhs_counts ylcirh(std::span<const int32_t> vectle, int32_t nequat, const component_lists& shocked,
                  std::span<const float> shock, const rhs_outputs& out, std::span<float> a,
                  std::span<const int32_t> irn, std::span<const int32_t> colptr, std::span<float> sbtcol,
                  std::span<int32_t> nshcol, std::span<int32_t> nindiv, std::string& errmes) {
  qd_callinfo::trace_scope trace("YLCIRH");
  rhs_counts n;
  int32_t shock_cursor = 0, individual_cursor = 0, offset = 0;
  if (out.anytot) std::fill_n(sbtcol.begin(), nequat, 0.0f);
  for (size_t k = 0; k < vectle.size(); ++k) {
    const int32_t len = vectle[k], count = shocked.count[k];
    if (count == 0) {
      // A variable without shocks uses no shock values, but its columns still exist in the matrix,
      // so offset moves on.
      offset += len;
      continue;
    }
    cntpos(len, count, shocked.list, shock_cursor, nshcol);
    // individual is looked at only when anyivc is set; a caller with default outputs has given no
    // such lists.
    const bool individual = out.anyivc && out.individual.count[k] > 0;
    if (individual) cntpos(len, out.individual.count[k], out.individual.list, individual_cursor, nindiv);
    for (int32_t i = 1; i <= len; ++i) {
      if (nshcol[at(i)] == 0) continue;
      // An empty column has last = first - 1, so the loop does nothing and entries is 0.
      const int32_t c = offset + i, first = colptr[at(c)], last = colptr[at(c + 1)] - 1;
      // nshcol holds the component's position among its variable's shocks, and nshuse the shocks
      // of the variables before. With counts {1, 2}, the first shocked component of variable 2
      // takes shock 1 + 1 = 2.
      const float sh = shock[at(n.nshuse + nshcol[at(i)])];
      for (int32_t p = first; p <= last; ++p) {
        if (out.shinic) a[at(p)] *= sh;
        // With shinic the entry already contains the shock and must not be multiplied again: entry
        // 2 and shock 3 add 6 either way.
        if (out.anytot) sbtcol[at(irn[at(p)])] += out.shinic ? a[at(p)] : a[at(p)] * sh;
      }
      if (!individual || nindiv[at(i)] <= 0) continue;
      const int32_t entries = last - first + 1;
      // The column goes out after any scaling, so the unit gets shock times column with shinic and
      // the plain matrix column without it.
      write_pair(out.rhsuni, static_cast<int32_t>(k) + 1, i);
      wr1r1(out.rhsuni, static_cast<int32_t>(a.size()), a, first, entries, out.mmrlr, errmes);
      wr1i1(out.rhsuni, static_cast<int32_t>(irn.size()), irn, first, entries, out.mmrli, errmes);
      if (out.isup16 != 0) {
        qd_to_out('t', 0, " KVAR = ", std::to_string(k + 1));
        qd_to_out('t', 0, " J = ", std::to_string(i), ",   KK = ", std::to_string(entries));
        text_data::qdtoar('t', 0, a, first, entries, 1, errmes);
        text_data::qdtoai('t', 0, irn, first, entries, 1, errmes);
      }
      ++n.numrhs;
    }
    n.nshuse += count;
    offset += len;
  }
  if (out.tconrh) {
    // The pair (0, 0) marks the total, since individual columns have k and i from 1. The total is
    // not counted in numrhs.
    write_pair(out.rhsuni, 0, 0);
    wr1r1(out.rhsuni, out.mmtend, sbtcol, 1, nequat, out.mmrlr, errmes);
  }
  return n;
}

void mzsim1(const rhs_pass& pass, const pass_system& sys, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZSIM1");
  if (pass.pause) {
    qd_to_out('t', 0, "Calling MZSIM1. C/R to continue");
    std::string line;
    qdincs(line, errmes);
  }
  const pass_run& run = sys.run;
  const std::span<const int32_t> cvcncp = run.cvcncp;
  std::vector<int32_t> nshcol, nindiv;
  try {
    // Both work vectors are indexed by component within one variable, so the variable with the
    // most components sets their length.
    const auto longest = static_cast<size_t>(
        std::max({1, run.mmcomp, cvcncp.empty() ? 1 : *std::max_element(cvcncp.begin(), cvcncp.end())}));
    nshcol.resize(longest);
    nindiv.resize(longest);
  } catch (const std::bad_alloc&) {
    model_tables::allocation_failed("MZSIM1", errmes);
  }
  const std::string_view label = run.shock_label;

  const column_matrix eq{sys.views.eqcoef, sys.views.eqrow, run.colptr};
  const component_lists shocked{run.shcomp, run.shlst, run.tshlst};
  const std::span<const std::string> shenv = run.shenv;
  // Result column j of calculation m: cumcol's for m = 1 (the current calculation),
  // else the first-step block of calculation m in mstsol.
  const auto target = [&](int32_t m, int32_t j) {
    if (m == 1) return run.cumcol.subspan(static_cast<size_t>(int64_t{j - 1} * run.mmnrow));
    return run.mstsol.subspan(static_cast<size_t>((int64_t{m - 1} * (run.mmsbt + 1) + j - 1) * run.mbncol));
  };
  // The shocks as the shock work file's record last read left them (tshock of them).
  int32_t tshock = run.tshock;
  // tshock is captured by reference, so each build sees the count of the latest read.
  const auto build = [&](int32_t m) {
    const auto shock = std::span<const float>(run.shock).first(static_cast<size_t>(tshock));
    if (run.nsubto < 1) {
      // The default outputs leave shinic false, which matters here: scaling in place would change
      // the matrix that the builds for later calculations use again.
      ylcirh(cvcncp, sys.totrow, shocked, shock, rhs_outputs{}, sys.views.eqcoef, sys.views.eqrow,
             run.colptr, target(m, 1), nshcol, nindiv, errmes);
    } else {
      for (int32_t j = 1; j <= run.nsubto + 1; ++j)
        mzstrh(shock, eq, sys.totrow, sys.totcol, shenv, run.mmncol, j, target(m, j), errmes);
    }
    check_right_hand_sides(run, *sys.command_file, sys.totrow, std::max(1, run.nsubto + 1), tshock,
                           [&](int32_t j) { return target(m, j); }, errmes);
  };

  const auto newton = shocked_of(run);
  const bool first_of_all = pass.kstepa == 1 && pass.kmstsl == 1;
  // With the left-hand side in place there is nothing to do, except at the very first pass when
  // its factors came from the pivot work file.
  if (!pass.lhrhdn || (pass.rustp1 && first_of_all)) {
    tshock = step_shocks::read_shock_record_of_run(pass.swkun, label, errmes);
    if (pass.newtan == 'u' || pass.newtan == 'c') split(pass, run, pass.nstep, pass.kmstsl, tshock, errmes);
    // The correction joins after the split, so it is not itself divided over the steps.
    if (pass.newtan == 'c') step_shocks::mznwsh("add", newton, tshock, run.shock, errmes);
    if (pass.newtan == 'n') step_shocks::mznwsh("only", newton, tshock, run.shock, errmes);
    build(1);
  }
  // This condition implies the one above, so the shocks have been read and column set 1 built by
  // now.
  if (first_of_all && run.nmstsl > 1 && (!pass.lhrhdn || pass.rustp1)) {
    for (int32_t m = 2; m <= std::min(run.nmstsl, 3); ++m) {
      // The array now holds calculation 1's step shocks, so in mode u the totals are read again
      // from the start of the file and split by calculation m's own step count. In mode n the
      // shocks stay as they are.
      qdrew(pass.swkun, errmes);
      if (pass.newtan == 'c')
        stops::stop(stops::routine{"MZSIM1"}, errmes, "E-NEWTAN should not be c here", error_class::program);
      if (pass.newtan == 'u') {
        tshock = step_shocks::read_shock_record_of_run(pass.swkun, label, errmes);
        split(pass, run, run.mstsl[at(m)], m, tshock, errmes);
      }
      build(m);
    }
  }
}

}  // namespace linear_solve

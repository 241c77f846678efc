// The check of the shocked components: results against shocks, recorded for the end of
// the run.
#include "solution_files/shock_check.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "coefficients/set_labels.h"
#include "command_file/kvinc1.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "files/closing.h"
#include "model_tables/wnmzcom1.h"
#include "simulation/echo_off.h"
#include "simulation/simulation_arrays.h"
#include "simulation/step_shocks.h"
#include "solution_files/pointer_list_files.h"
#include "variables/pointer_lists.h"

// Outlives a single check: the failure flag, the count, the last size and the message lines add up
// over successive calls until reset() runs.
shsolcheck_t shsolcheck;

namespace {
// Hands the registry a callback that clears the record, so that a reset through the registry also
// forgets earlier failures.
const state_registry::registrar reg{state_registry::rank::solution_files, "shsolcheck", [] { shsolcheck.reset(); }};
}  // namespace

namespace shock_check {

namespace {

using qd_output::qd_to_out;
const stops::routine rname{"MZCSHS"};

// Tolerances of the comparison, normal or strict (debug option 198).
struct tolerances {
  // lower and upper are factors applied to the shock in the ratio test. absolute bounds the plain
  // difference, which is tested instead when the shock is smaller in size than small.
  float lower, upper, absolute, small;
};
// With a shock of 10 a result from about 9.9 to 10.1 passes. With a shock of 0.0001 the difference
// counts: 0.00025 passes (0.00015 off), 0.0004 fails (0.0003 off).
constexpr tolerances normal{0.99f, 1.01f, 0.0002f, 0.0002f};
// 0x1p-23 is the spacing of floats just above 1, so the ratio may be off by rounding only. small
// is the same as in the normal set, so the same shocks go to the difference test.
constexpr tolerances strict{1.0f - 0x1p-23f, 1.0f + 0x1p-23f, 2e-11f, 0.0002f};

m_str::str real_text(float v) { return m_str::str_from_re(v); }
m_str::str int_text(int64_t v) { return m_str::str_from_int8(v); }

// The status of every column under a list: 'y' chosen, 'n' not.
std::string chosen(const pointer_list& l, std::span<const int32_t> cvcncp, std::string& errmes) {
  // The result has one character per component, the variables laid end to end in the order of
  // cvcncp. With sizes 3 and 4, component 2 of the second variable is character 4, counting from
  // 0.
  int64_t ncol = 0;
  for (const int32_t n : cvcncp) ncol += n;
  const auto cols = static_cast<int32_t>(ncol);
  std::string s(static_cast<size_t>(ncol), 'n');
  pointer_lists::ssltc('y', 'n', l.counts, l.list, cvcncp, cols, static_cast<int32_t>(cvcncp.size()),
                       static_cast<int32_t>(l.list.size()), cols, 1, s, errmes);
  return s;
}

// The list entries a walk over the variables consumes: those of the variables chosen in part.
int64_t consumed(const pointer_list& l, std::span<const int32_t> cvcncp) {
  // A variable whose count equals its size is chosen whole and has no list entries, and a count of
  // 0 adds nothing. With sizes 3 and 4 and counts 3 and 2 the answer is 2.
  int64_t n = 0;
  for (size_t v = 0; v < cvcncp.size(); ++v)
    if (l.counts[v] != cvcncp[v]) n += l.counts[v];
  return n;
}

// Used for mismatches between the tables themselves, as opposed to a wrong result: these stop at
// once as program errors, while wrong results are only recorded.
void consistent(bool ok, std::string_view text, std::string& errmes) {
  if (!ok) stops::stop(rname, errmes, text, stops::error_class::program);
}

// Pads a short text and cuts a long one, so a long component label can lose its end here.
std::string line80(std::string text) {
  text.resize(80, ' ');
  return text;
}

// Records one failure: the lines when none is recorded yet or every one is shown.
void record_failure(const check_moment& when, const std::string& label, bool shocked, bool ratio, float size,
                    float shval, float solval, bool show_all) {
  // Without show_all the lines of the first failure since the last reset stay, because the flag
  // set below blocks later ones. With show_all each failure replaces the lines before it.
  if (!shsolcheck.shsolcheckfatalerror || show_all) {
    const std::string kind = ratio ? " [Error reported is a ratio.]" : " [Error reported is a difference.]";
    // All five start empty. Outside "endmstsl" only four are filled, and the fifth is still stored
    // as blanks so that no text of an earlier failure remains there.
    std::array<std::string, 5> lines;
    lines[0] = " %%  There was a problem accumulating the results for";
    lines[1] = " " + label + (shocked ? " (which is a shocked component)." : " which is exogenous and not shocked.");
    if (when.whencalled == "endmstsl") {
      lines[2] = " This happened in subinterval number " + std::to_string(when.ksint);
      lines[3] = "    at the end of multi-step solution number " + std::to_string(when.kmstsl) + ".";
      lines[4] = kind;
    } else {
      lines[2] = " This happened in subinterval number " + std::to_string(when.ksint) + ".";
      lines[3] = kind;
    }
    for (size_t k = 0; k < lines.size(); ++k) shsolcheck.shsolcheckmess[k] = line80(lines[k]);
  }
  shsolcheck.shsolcheckfatalerror = true;
  ++shsolcheck.numshsolfatalerrors;
  shsolcheck.shsolcheckerrorreal = size;
  if (!show_all) return;
  for (const std::string& l : shsolcheck.shsolcheckmess)
    if (!fixed_field::rtrim(l).empty()) qd_to_out('t', 0, fixed_field::rtrim(l));
  qd_to_out('t', 0, " [Size of error is ", real_text(size), ".]");
  if (shocked)
    qd_to_out('t', 0, "SHVAL=", real_text(shval), ", SOLVAL=", real_text(solval));
  else
    qd_to_out('t', 0, "SOLVAL=", real_text(solval));
}

}  // namespace

// Walks all variables once, keeping the solution, the component flags and the shocks in step, and
// returns the number of failures this call added. The solution is changed only when whencalled is
// "end".
int32_t check_solution(const check_moment& when, const check_inputs& in, std::string& errmes) {
  // The recorded count carries over from earlier calls, so the return value has to be a difference
  // from this.
  const int32_t on_entry = shsolcheck.numshsolfatalerrors;
  const tolerances tol = mzdebg::debg[mzdebg::strict_shock_tolerances] ? strict : normal;
  const bool show_all = mzdebg::debg[mzdebg::show_all_shock_errors];
  const bool at_end = when.whencalled == "end";
  const std::string stored_ex = chosen(in.stored_ex, in.cvcncp, errmes);
  // A component the calculation's closure has made endogenous (a complementarity's released
  // component) is a result of it, not an exogenous value.
  const std::string current_ex = chosen(in.current_ex, in.cvcncp, errmes);
  const std::string stored_sh = chosen(in.stored_sh, in.cvcncp, errmes);
  const std::string used_sh = chosen(in.used_sh, in.cvcncp, errmes);
  int64_t used_total = 0;
  for (const char ch : used_sh) used_total += ch == 'y';
  // Must come before the walk: p never passes used_total, so this keeps the index p - 1 into
  // in.shock within range.
  consistent(used_total <= static_cast<int64_t>(in.shock.size()), "E-SHKPOS/UseTShock problem", errmes);
  // s counts solution values passed, over variables of status 'b' and 'c'. col counts components
  // passed of 'c' variables only, and p the shocks used. After a 'b' variable of 2 components,
  // component 2 of the first 'c' variable is solution[3] but flag 1.
  int64_t s = 0, col = 0, p = 0;
  size_t kv = 0;
  float maxerr = 0.0f;
  for (size_t i = 0; i < in.vcstat.size(); ++i) {
    const char st = in.vcstat[i].empty() ? ' ' : in.vcstat[i][0];
    if (st == 'c' && kv < in.cvcncp.size()) {
      const std::string_view name = fixed_field::rtrim(in.cvcnam[kv]);
      // A variable with no exogenous component in either the stored or the current closure is not
      // compared, but its shocks must still be counted below.
      const bool testable = in.stored_ex.counts[kv] > 0 && in.current_ex.counts[kv] > 0;
      for (int32_t c = 1; c <= in.cvcncp[kv]; ++c) {
        const auto k = static_cast<size_t>(col + c - 1);
        const bool used = used_sh[k] == 'y';
        // Stays ahead of every continue: skipping a used shock without counting it would pair all
        // later components with the wrong values.
        if (used) ++p;
        if (!testable) continue;
        consistent(s + c <= static_cast<int64_t>(in.solution.size()), "E-SOLSKIP/TBCOL problem", errmes);
        // A reference, because the "end" case writes the shock back into the caller's array.
        // solval keeps the value as computed.
        float& sol = in.solution[static_cast<size_t>(s + c - 1)];
        const float solval = sol;
        if (stored_sh[k] == 'y') {
          // A stored shock without a place among the values used cannot be compared.
          if (!used) continue;
          const float shval = in.shock[static_cast<size_t>(p - 1)];
          if (mzdebg::debg[mzdebg::print_shock_comparisons])
            qd_to_out('t', 0, "MZCSHS. ", name, ", component ", int_text(c), ". SHVAL=", real_text(shval),
                      ", SOLVAL=", real_text(solval));
          // This variable is exempt from the comparison but not from the overwriting at the end.
          if (fixed_field::rtrim(name) != "$del_Newton") {
            bool failed = false, ratio = false;
            float size = 0.0f;
            // Near zero a ratio means little, and at zero it would divide by zero, so the
            // difference is judged.
            if (std::fabs(shval) < tol.small) {
              size = std::fabs(solval - shval);
              failed = size > tol.absolute;
              if (failed) maxerr = std::max(maxerr, size);
            } else {
              ratio = true;
              size = std::fabs(1.0f - solval / shval);
              maxerr = std::max(maxerr, size);
              // For a negative shock the factors change places. With -10 and the normal tolerances
              // the range runs from -10.1 (upper) to -9.9 (lower), so -10.2 fails.
              failed = shval > 0 ? (solval < shval * tol.lower || solval > shval * tol.upper)
                                 : (solval < shval * tol.upper || solval > shval * tol.lower);
            }
            if (failed)
              record_failure(when, in.label(static_cast<int32_t>(i) + 1, c), true, ratio, size, shval, solval,
                             show_all);
          }
          // Follows the comparison, so the computed value is what gets judged. The overwriting
          // happens whether or not the component failed.
          if (at_end) {
            if (mzdebg::debg[mzdebg::print_shock_overwrites])
              qd_to_out('t', 0, " [", in.label(static_cast<int32_t>(i) + 1, c), ". Overwriting ENDSOL value=",
                        real_text(solval), "\\\\n            with Shock value=", real_text(shval), ".]");
            sol = shval;
          }
        } else if (stored_ex[k] == 'y' && current_ex[k] == 'y' && solval != 0.0f) {
          // Exogenous in both closures and not shocked: the change must be exactly zero, with no
          // tolerance, and the size reported is the value itself.
          const float size = std::fabs(solval);
          maxerr = std::max(maxerr, size);
          record_failure(when, in.label(static_cast<int32_t>(i) + 1, c), false, false, size, 0.0f, solval, show_all);
        }
      }
      // Moves by the full size even when the variable was not testable, since the flag strings
      // cover every component.
      col += in.cvcncp[kv];
      ++kv;
    }
    // Done last, as the loop above needs s at the start of the variable. Variables of other
    // statuses hold no place in the solution.
    if (st == 'b' || st == 'c') s += in.ncp[i];
  }
  // The closing checks prove that the walk ended exactly at the end of the shocks, of the solution
  // and of each list. A remainder means that counts and data disagree, and the comparisons above
  // cannot be relied on.
  consistent(p == used_total, "E-SHKPOS/UseTShock problem", errmes);
  consistent(s == static_cast<int64_t>(in.solution.size()), "E-SOLSKIP/TBCOL problem", errmes);
  consistent(consumed(in.stored_ex, in.cvcncp) == static_cast<int64_t>(in.stored_ex.list.size()),
             "E-OrigExLstSkip/TOrigExLst problem", errmes);
  consistent(consumed(in.used_sh, in.cvcncp) == static_cast<int64_t>(in.used_sh.list.size()),
             "E-UseShLstSkip/UseTShLst problem", errmes);
  consistent(consumed(in.stored_sh, in.cvcncp) == static_cast<int64_t>(in.stored_sh.list.size()),
             "E-OrigShLstSkip/TOrigShLst problem", errmes);
  if (mzdebg::debg[mzdebg::print_largest_shock_error])
    qd_to_out('t', 0, "[MZCSHS. Maximum error SOLVAL/SHVAL from 1 is ", real_text(maxerr), ".]");
  return shsolcheck.numshsolfatalerrors - on_entry;
}

namespace {

// A list of the shock work file over the condensed variables.
struct stored_list {
  // list keeps the full capacity it was read with; only its first total entries count.
  std::vector<int32_t> counts, list;
  int32_t total = 0;
  // Borrows both vectors, so the stored_list must outlive the view and stay unchanged meanwhile.
  pointer_list view() const { return {counts, std::span<const int32_t>(list).first(static_cast<size_t>(total))}; }
};

stored_list read_list(int32_t swkun, std::string_view label, std::span<const int32_t> cvcncp, int32_t mmlist,
                      std::string& errmes) {
  stored_list l;
  l.counts.assign(cvcncp.size(), 0);
  l.list.assign(static_cast<size_t>(std::max(mmlist, 1)), 0);
  qdrew(swkun, errmes);
  pointer_list_files::rptrd(swkun, label, true, "ha", static_cast<int32_t>(cvcncp.size()), cvcncp, l.counts, l.total,
                            mmlist, "MMLIST", l.list, errmes);
  return l;
}

}  // namespace

// Picks the shocks and the solution values that belong to the moment, then leaves the comparison
// to check_solution. "endmstsl" looks at one multi-step solution in mstsol, the other two moments
// at endsol.
void mzcshs(std::string_view whencalled, int32_t swkun, int32_t kmstsl, int32_t ksint, bool /*pgdocpsim*/,
            double sidone, double silen, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZCSHS");
  const std::string_view when = fixed_field::rtrim(whencalled);
  if (when != "endmstsl" && when != "endint" && when != "end")
    stops::stop(rname, errmes, "E-Unexpected WhenCalled:" + std::string(when), stops::error_class::program);
  auto& tables = wnmzcom1::tables;
  const auto nvc = static_cast<size_t>(std::max(kvinc1.numcvc, 0));
  const auto cvcncp = std::span<const int32_t>(kvinc1.cvcncp.data()).first(nvc);
  const auto mmshk = static_cast<size_t>(std::max(kvinc5.mmshk, 1));
  stored_list orig_ex, orig_sh;
  {
    // Lives only for this block, which holds just the two list reads.
    const header_echo_off echo;
    orig_ex = read_list(swkun, "OREX", cvcncp, kvinc5.mmlist, errmes);
    orig_sh = read_list(swkun, "SHCK", cvcncp, kvinc5.mmlist, errmes);
  }
  const pointer_list current_ex{
      std::span<const int32_t>(kvinc1.excmp.data()).first(nvc),
      std::span<const int32_t>(kvinc5.exlst.data()).first(static_cast<size_t>(kvinc5.texlst))};
  const pointer_list current_sh{
      std::span<const int32_t>(kvinc1.shcomp.data()).first(nvc),
      std::span<const int32_t>(kvinc5.shlst.data()).first(static_cast<size_t>(kvinc5.tshlst))};
  // The shocks to compare with.
  std::vector<float> useshock(mmshk, 0.0f);
  int32_t nshock = 0;
  const bool accurate = when == "endmstsl" && cplog1.cpdoac;
  // An approximate complementarity run in the closure of carried states: its shocks are
  // those of record "SHCA", over the shocked components of that closure.
  const bool held = when == "endmstsl" && !cplog1.cpdoac && cplog1.cpdoap && cpstart.held;
  const step_shocks::shocked_variables vars{std::span<const std::string>(kvinc1.cvcnam.data()).first(nvc),
                                            std::span<const std::string>(kvinc1.cvctp.data()).first(nvc),
                                            std::span<const int32_t>(kvinc1.shcomp.data()).first(nvc)};
  // An approximate complementarity run whose closure changed: the user's shocks of the
  // subinterval, placed on the components the run shocks at its end (0 on the others).
  const bool changed = when == "endmstsl" && !cplog1.cpdoac && cpclosure.changed;
  // changed is tested first, so it wins when held is true as well.
  if (when == "endmstsl" && changed) {
    // The user's shocks are ordered by the stored shocked components, so the stored counts replace
    // the current ones here.
    const step_shocks::shocked_variables stored{vars.cvcnam, vars.cvctp, orig_sh.counts};
    std::vector<float> user(mmshk, 0.0f);
    int32_t nuser = 0;
    step_shocks::mzcpsi(swkun, stored, user, nuser, sidone, silen, errmes);
    const std::string from = chosen(orig_sh.view(), cvcncp, errmes), to = chosen(current_sh, cvcncp, errmes);
    // Goes through a value per component to move from one order to the other. Stored shocks 5 and
    // 7 on components 1 and 3 give 5, 0, 7; if the run shocks components 2 and 3, useshock becomes
    // 0, 7.
    std::vector<float> by_column(from.size(), 0.0f);
    for (size_t c = 0, p = 0; c < from.size(); ++c)
      if (from[c] == 'y' && p < static_cast<size_t>(nuser)) by_column[c] = user[p++];
    for (size_t c = 0; c < to.size(); ++c)
      if (to[c] == 'y' && nshock < static_cast<int32_t>(useshock.size())) useshock[static_cast<size_t>(nshock++)] = by_column[c];
  } else if (when == "endmstsl") {
    if (accurate)
      step_shocks::read_shock_record(swkun, "SHCI", useshock, nshock, errmes);
    else
      step_shocks::mzcpsi(swkun, vars, useshock, nshock, sidone, silen, errmes, held ? "SHCA" : "SHOC");
  } else if (when == "endint" && sidone + silen < static_cast<double>(0.999995f)) {
    // Before the last subinterval the accumulated result is compared with the shock from 0 up to
    // here: sidone 0.25 and silen 0.25 pass 0.0 and 0.5. From 0.999995 on, the whole record is
    // read instead, which leaves room for rounding in the sum.
    step_shocks::mzcpsi(swkun, vars, useshock, nshock, 0.0, sidone + silen, errmes);
  } else {
    step_shocks::read_shock_record(swkun, "SHOC", useshock, nshock, errmes);
  }
  // Cut to the number obtained, so that the size test in check_solution sees real shocks and not
  // the spare capacity.
  useshock.resize(static_cast<size_t>(std::max(nshock, 0)));

  const bool shows_mstsol = mzdebg::debg[mzdebg::print_mstsol];
  std::span<float> solution = std::span<float>(kvinc5.endsol.data()).first(static_cast<size_t>(kvinc5.tbcol));
  if (when == "endmstsl") {
    int32_t ntoread = kvinc5.tbcol;
    kvinc5_memory::mzarmstsol(true, ntoread, shows_mstsol, errmes);
    // Solutions lie (mmsbt + 1) * dim1_mstsol values apart. With mmsbt 4 and dim1_mstsol 100,
    // solution 3 starts at 2 * 5 * 100 = 1000. The first factor is 64-bit so that the product
    // cannot overflow 32 bits.
    const int64_t at = (int64_t{kmstsl} - 1) * (kvinc5.mmsbt + 1) * kvinc5.dim1_mstsol;
    solution =
        std::span<float>(kvinc5.mstsol.data()).subspan(static_cast<size_t>(at), static_cast<size_t>(kvinc5.tbcol));
  }
  const auto nvar = static_cast<size_t>(tables.numvc);
  // The used_sh entry must be the list whose order useshock follows: the current shocked
  // components for the accurate, held and changed cases, the stored ones otherwise.
  check_inputs in{std::span<const std::string>(tables.vcstat.data()).first(nvar),
                  std::span<const int32_t>(tables.ncp.data()).first(nvar),
                  vars.cvcnam,
                  cvcncp,
                  orig_ex.view(),
                  orig_sh.view(),
                  current_ex,
                  accurate || held || changed ? current_sh : orig_sh.view(),
                  useshock,
                  solution,
                  [&](int32_t v, int32_t c) {
                    // mzcvac fills a blank buffer and reports the length; a negative length gives
                    // an empty label.
                    std::string chr(512, ' ');
                    int32_t lchar = 0;
                    set_labels::mzcvac("va", v, true, c, {}, ", ", false, chr, lchar, errmes);
                    return chr.substr(0, static_cast<size_t>(std::max(lchar, 0)));
                  }};
  const int32_t found = check_solution({when, kmstsl, ksint}, in, errmes);
  // Comes after the check, which still reads the solution through its span into mstsol.
  if (when == "endmstsl") kvinc5_memory::mzwdmstsol(kvinc5.tbcol, shows_mstsol, errmes);
  // Nothing stops here on failures: they stay in shsolcheck, and this message gives only the
  // number added by this call.
  if (found > 0)
    qd_to_out('t', 0, " [Information only. Found ", int_text(found), " new fatal errors in routine ", "MZCSHS",
              ".   On this call, WhenCalled=", when, ", KMSTSL=", int_text(kmstsl), ".]");
}

}  // namespace shock_check

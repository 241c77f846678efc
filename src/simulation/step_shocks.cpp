#include "simulation/step_shocks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <vector>

#include "command_file/sim_settings.h"
#include "core/core_services.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/mzdebg.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"

namespace step_shocks {

namespace {

using qd_output::qd_to_out;
using stops::error_class;

m_str::str int_text(int64_t v) { return m_str::str_from_int8(v); }
std::string_view name_of(const shocked_variables& vars, int32_t i) {
  return fixed_field::rtrim(vars.cvcnam[static_cast<size_t>(i - 1)]);
}

// A denominator of the split that is exactly zero: the levels value is zero before the
// step, so no step shock exists. `when` says which split it was.
void report_zero_levels(std::string_view when) {
  qd_to_out('t', 0, "\\\\n Error partitioning shock", when, ".\\\\n Levels value is zero before this substep.");
}

// Before the first step: a percentage-change shock w that would make the levels value
// exactly zero on some pass of some calculation and subinterval cannot be split.
void check_exact_zero(const step_position& step, const split_settings& settings, float v, std::string_view name,
                      std::string& errmes) {
  const double w = v;
  const int32_t s = step.nsint;
  for (int32_t t = 1; t <= s; ++t) {
    for (const int32_t m : step.mstsl) {
      const int32_t passes = settings.gragg ? m + 1 : m;
      for (int32_t j = 2; j <= passes; ++j) {
        const double d = double(m) * 100.0 * s + double(j + int64_t{m} * (t - 1) - 1) * w;
        if (d != 0.0) continue;
        const auto value = m_str::str_from_re(v);
        if (s == 1) {
          qd_to_out('t', 0, "\\\\n The shock of ", value, " per cent to one of the components of '", name, "\\\\n ",
                    " would result in that variable being exactly zero (in\\\\n  levels) after ", int_text(j - 1),
                    " passes of the ", int_text(passes), "-pass simulation.");
        } else {
          qd_to_out('t', 0, "\\\\n The shock of ", value, " per cent to one of the components of '", name, "\\\\n ",
                    " would result in that variable being exactly zero (in\\\\n  levels) during subinterval number ",
                    int_text(t), ",");
          qd_to_out('t', 0, "  after ", int_text(j - 1), " passes of the ", int_text(passes), "-pass simulation.");
        }
        qd_to_out('t', 0,
                  " This would make it impossible to assign a shock to this\\\\n  percentage-change variable on pass "
                  "number ",
                  int_text(j), ".");
        qd_to_out('t', 0,
                  "\\\\n To rectify this, either change the number of passes\\\\n  in this simulation or change the "
                  "shock slightly.");
        if (settings.gragg && j == passes) {
          qd_to_out('t', 0,
                    "\\\\n You may be able to apply this shock if you use the\\\\n  midpoint method rather than "
                    "Gragg's method.");
          if (core_services.manreftt) core_services.manreftt("qdd3.12.2", "[See section 12.2 of QDD-3.]", errmes);
        }
        stops::stop(stops::routine{"MZPSHK"}, errmes, "E-Will not be able to partition shock", error_class::user);
      }
    }
  }
}

// Before the first step, with Gragg's method: a shock that leaves the levels value very
// close to zero before the last Gragg step makes that step's shock huge.
void check_near_zero(const step_position& step, const split_settings& settings, float v, std::string_view name,
                     std::string& errmes) {
  if (!settings.gragg || v < -100.0f || v >= -99.9f) return;
  const double w = v;
  for (const int32_t m : step.mstsl) {
    const double steps = double(m) * step.nsint;
    const double ratio = (steps * w + 100.0 * steps) / (100.0 * steps);
    // A final levels ratio of exactly zero gives an unbounded last step: as unsuitable.
    const float big = ratio != 0.0 ? static_cast<float>((1.0 / steps) * 100.0 / ratio) : HUGE_VALF;
    if (std::fabs(big) < 200000.0f) continue;
    qd_to_out('t', 0, "\\\\n %% The shock of ", m_str::str_from_re(v), " per cent to one of the components of '", name,
              "\\\\n ", " would result in that variable being very close to zero\\\\n ",
              " (in levels) prior to the last Gragg step in subinterval number ", int_text(step.nsint), ".");
    qd_to_out('t', 0, " That would result in a very large shock of ", m_str::str_from_re(big),
              " to\\\\n  that component on this last Gragg step.\\\\n As a consequence, numerical results after that "
              "step\\\\n  would be completely unreliable.");
    qd_to_out('t', 0,
              "\\\\n Hence Gragg's method is not suitable for this simulation.\\\\n We STRONGLY recommend that you "
              "change to the \\\\n  midpoint method [\"method = midpoint ;\"] or\\\\n  to Euler's method [\"method = "
              "Euler ;\"].");
    qd_to_out('t', 0,
              " [If you want to insist on Gragg, you can put the statement   \"debug options = 223 ;\" in your "
              "Command file\\\\n   but we STRONGLY recommend against doing that.]");
    if (!settings.insist_gragg)
      stops::stop(stops::routine{"MZPSHK"}, errmes, "E-Gragg not suitable this shock", error_class::user);
    termination::qdwrn("in", 1, "input");
    errmes = "W-Gragg not suitable this shock";
  }
}

// The step shock of a percentage-change total shock w: the step covers the fraction a of
// the whole and starts when the fraction b has been applied, 100 a w / (100 + b w).
double percentage_step(const step_position& step, const split_settings& settings, float v, std::string& errmes) {
  const double w = v, n = step.nstep, s = step.nsint, k = step.kstep;
  if (step.autacc) {
    const double d =
        settings.cpdoac ? (k - 1) * w / n + 100.0 : (k - 1) * (step.silen * w) / n + (step.sidone * w + 100.0);
    if (d == 0.0) {
      report_zero_levels(" in automatic accuracy case");
      stops::stop(stops::routine{"MZPSHK"}, errmes, "E-Partition shock error", error_class::user);
    }
    return settings.cpdoac ? (w / n) * 100.0 / d : ((step.silen * w) / n) * 100.0 / d;
  }
  if (settings.cpvrsl) {
    if (settings.cpdoac)
      stops::stop(stops::routine{"MZPSHK"}, errmes, "E-CPVRSL and CPCASE not consistent", error_class::program);
    const double e = step.sidone * w + 100.0 + settings.cpsdon * (step.silen * w);
    if (e == 0.0) {
      report_zero_levels(" in automatic accuracy case");
      stops::stop(stops::routine{"MZPSHK"}, errmes, "E-Partition shock error", error_class::user);
    }
    return (step.silen * w) * settings.cpslen * 100.0 / e;
  }
  if (v > -100.0f && settings.compound) {
    const double e = 1.0f / static_cast<float>(step.nstep * step.nsint);
    return (std::pow(w / 100.0 + 1.0, e) - 1.0) * 100.0;
  }
  // The plain split. Its denominator is zero only when the levels value reaches zero
  // exactly at the start of this step; the first-step checks catch that within a
  // subinterval but not at the start of a later one.
  const double d = settings.cpdoac ? (k - 1) * w + 100.0 * n : (n * (step.ksint - 1) + k - 1) * w + 100.0 * n * s;
  if (d == 0.0) {
    report_zero_levels("");
    stops::stop(stops::routine{"MZPSHK"}, errmes, "E-Partition shock error", error_class::user);
  }
  return 100.0 * w / d;
}

double change_step(const step_position& step, const split_settings& settings, float v, std::string& errmes) {
  const double w = v, n = step.nstep;
  if (step.autacc) return settings.cpdoac ? w / n : w * step.silen / n;
  if (settings.cpvrsl) {
    if (settings.cpdoac)
      stops::stop(stops::routine{"MZPSHK"}, errmes, "E-CPVRSL and CPCASE not consistent", error_class::program);
    return w * step.silen * settings.cpslen;
  }
  return settings.cpdoac ? w / n : w / (n * step.nsint);
}

}  // namespace

split_settings split_settings_of_run() {
  std::string method(fixed_field::trim(cpch1.meth0));
  for (char& c : method) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return {cplog1.cpdoac,     cplog2.cpvrsl,    cpdbl2.cpslen,    cpdbl2.cpsdon,
          method == "gragg", mzdebg::debg[43], mzdebg::debg[223]};
}

void mzpshk(const step_position& step, const split_settings& settings, const shocked_variables& vars, int32_t tshock,
            std::span<float> shock, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZPSHK");
  // The step counts divide every split: a count below 1 is the caller's fault.
  if (step.nstep < 1 || step.nsint < 1)
    stops::stop(stops::routine{"MZPSHK"}, errmes, "E-Unexpected NSTEP or NSINT", error_class::program);
  const bool first_step = step.ksint == 1 && step.kmstsl == 1 && step.kstepa == 1;
  // The shock values must be exactly those of the shocked components.
  int64_t total = 0;
  for (const int32_t n : vars.shcmp) total += n;
  tsteqi(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)), tshock, "E 1 150", errmes);
  int32_t p = 0;
  for (size_t i = 0; i < vars.shcmp.size(); ++i) {
    const int32_t n = vars.shcmp[i];
    const char type = vars.cvctp[i].empty() ? ' ' : vars.cvctp[i][0];
    if (type != 'p' && type != 'c' && type != 'n')
      stops::stop(stops::routine{"MZPSHK"}, errmes, "E-Cannot shock this type of variable", error_class::user);
    for (int32_t j = 0; j < n; ++j) {
      float& v = shock[static_cast<size_t>(p + j)];
      if (type == 'p') {
        if (first_step) {
          const auto name = name_of(vars, static_cast<int32_t>(i) + 1);
          if (v <= -100.0f) check_exact_zero(step, settings, v, name, errmes);
          check_near_zero(step, settings, v, name, errmes);
        }
        v = static_cast<float>(percentage_step(step, settings, v, errmes));
      } else if (type == 'c') {
        v = static_cast<float>(change_step(step, settings, v, errmes));
      }
    }
    p += n;
  }
}

void mznwsh(std::string_view action, const shocked_variables& vars, int32_t tshock, std::span<float> shock,
            std::string& errmes) {
  qd_callinfo::trace_scope trace("MZNWSH");
  const auto numcvc = static_cast<int32_t>(vars.cvcnam.size());
  bool found = false;
  int32_t i = 0;
  gicfd("$del_Newton", numcvc, vars.cvcnam, 1, numcvc, found, i, errmes);
  if (!found) stops::stop(stops::routine{"MZNWSH"}, errmes, "E-Newton variable not found", error_class::program);
  int32_t q = 0;
  for (int32_t k = 1; k < i; ++k) q += vars.shcmp[static_cast<size_t>(k - 1)];
  if (q >= tshock) stops::stop(stops::routine{"MZNWSH"}, errmes, "E-NBEF problem", error_class::program);
  if (action == "only") {
    std::fill(shock.begin(), shock.begin() + tshock, 0.0f);
  } else if (action != "add") {
    stops::stop(stops::routine{"MZNWSH"}, errmes, "E-Unexpected ACTION", error_class::program);
  }
  shock[static_cast<size_t>(q)] = 1.0f;
}

}  // namespace step_shocks

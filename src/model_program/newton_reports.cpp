/*
 * Decides whether a pass gets a report of its Newton errors and prints it. The two predicates read
 * the settings and the position of the run; report then writes a heading, the equations above the
 * threshold and a closing summary. Nothing is kept between calls.
 */
#include "model_program/newton_reports.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/qd_output.h"
#include "linear_solve/equation_services.h"

namespace newton_reports {

namespace {

void say(const std::string& text) { qd_output::qd_to_out_1('t', 0, text); }

// A value in the report's column, and as a word of a sentence.
std::string value(float v) { return fortran_format::write_real(static_cast<double>(v), "1PE14.6", 4); }
std::string word(float v) { return std::string(fixed_field::trim(value(v))); }

// The name of equation r: the model's, else by number.
std::string equation_name(int32_t r, std::string& errmes) {
  // The name service is optional; without it equation 12 appears as "number 12".
  if (!equation_services.qdeqn1) return "number " + std::to_string(r);
  std::string name(128, ' ');
  int32_t lchar = 0;
  equation_services.qdeqn1(r, name, lchar, errmes);
  // The returned length is held to 0..128, the width of the field, and a negative one gives an
  // empty name.
  return name.substr(0, static_cast<size_t>(std::clamp<int32_t>(lchar, 0, 128)));
}

// The stage of the current pass, as the heading names it.
std::string stage(const run_context::position_t& r) {
  // The end flag is tested first, so it wins over the step position.
  if (r.rnwtpasend) return "after the simulation";
  if (r.first_step()) {
    return r.ksint == 1 ? "at the start of the simulation" : "at the start of subinterval " + std::to_string(r.ksint);
  }
  // For example "at pass 2 of the 3-pass calculation, subinterval 1" when nsint is above 1.
  std::string s = "at pass " + std::to_string(r.kstepa) + " of the " + std::to_string(r.npassa) + "-pass calculation";
  if (r.nsint > 1) s += ", subinterval " + std::to_string(r.ksint);
  return s;
}

}  // namespace

bool any_reports(const run_context::newton_t& newton) {
  return newton.delnewtl && (newton.rnwterrinit || newton.rnwterrsubint || newton.rnwterrend || newton.rnwterrall);
}

bool reports_on_pass(const run_context& rc) {
  const auto& r = rc.position;
  const auto& newton = rc.newton;
  // delnewtl is the master switch: without it the four rnwterr flags have no effect.
  if (!newton.delnewtl) return false;
  return (r.first_step() && ((r.ksint == 1 && newton.rnwterrinit) || (r.ksint > 1 && newton.rnwterrsubint))) ||
         (newton.rnwterrend && r.rnwtpasend) || newton.rnwterrall;
}

void report(const run_context::position_t& at, float threshold, std::span<const float> errors, std::string& errmes) {
  say("\\\\n Newton errors " + stage(at) + ":");
  if (threshold > 0.0f) say("  (Only equations whose Newton error exceeds " + word(threshold) + " in size.)");
  int32_t shown = 0, worst = 0;
  float largest = 0.0f;
  for (size_t k = 0; k < errors.size(); ++k) {
    const float e = errors[k];
    const auto r = static_cast<int32_t>(k + 1);
    // A NaN is always shown: it is never below the threshold.
    if (!(std::abs(e) <= threshold)) {
      if (shown == 0) say("   Newton error   Equation");
      say("  " + value(e) + "   " + equation_name(r, errmes));
      ++shown;
    }
    // The first equation is taken unconditionally, and of two equal sizes the earlier stays: 0.5
    // then -0.5 keeps equation 1. The sign is kept for the summary.
    if (worst == 0 || !(std::abs(e) <= std::abs(largest))) {
      worst = r;
      largest = e;
    }
  }
  const std::string count = std::to_string(errors.size());
  // An empty list also ends here, before worst, still 0, could be used as an equation number.
  if (shown == 0) {
    say("  (No equation of the " + count + " has a Newton error above " + word(threshold) + ".)");
    return;
  }
  say("  (" + std::to_string(shown) + " of the " + count + " equations reported; the largest Newton error is " +
      word(largest) + ", in " + equation_name(worst, errmes) + ".)");
}

}  // namespace newton_reports

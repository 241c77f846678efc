// Arithmetic-problem reports around formulas (flags read, described, counted, warned about or
// fatal), and the guarded integer operations with wrap-around and their overflow flag.
#include "core/qd_arith.h"

#include <cmath>
#include <limits>

#include "core/core_services.h"
#include "core/fixed_field.h"
#include "core/m_ieee.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/state_registry.h"
#include "core/termination.h"

namespace qd_arith {

// Shared between the guarded operations and the checks. While intarithproblem is set, qdintop and
// qdrintop return 1 without computing, until qdapw3 reports the problem and clears it.
qd_arith_state qd_arith_vars;

namespace {
const state_registry::registrar reg{state_registry::rank::core, "qd_arith", [] { qd_arith_vars.reset(); }};
}  // namespace

namespace {
// Underflow and inexact results are left out, so runtime_fp_scope neither saves nor restores those
// two flags.
constexpr int watched = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID;
}

// Saving does not clear anything: a flag raised before the scope stays raised inside it. The
// destructor sets the three flags to their saved state without trapping, so one that was clear at
// construction is clear again afterwards, even if it was raised in between.
runtime_fp_scope::runtime_fp_scope() { std::fegetexceptflag(&saved_, watched); }
runtime_fp_scope::~runtime_fp_scope() { std::fesetexceptflag(&saved_, watched); }

}  // namespace qd_arith

using fixed_field::rtrim;
using qd_arith::qd_arith_vars;

namespace {

constexpr size_t prbdsc_width = 78;
// The range that the guarded operations accept (the implementation's "max int" and
// "min int"): -2147483648 counts as out of range.
constexpr int64_t max_int = 2147483647;
constexpr int64_t min_int = -2147483647;

void out(std::string_view text) { qd_output::qd_to_out_1('t', 0, std::string(text)); }

// " This problem occurred" with the caller's two lines and the manual reference.
void location_lines(std::string_view prbln1, std::string_view prbln2, std::string& errmes) {
  qd_output::qd_to_out('t', 0, " This problem occurred \\\\b ", rtrim(prbln1));
  if (!rtrim(prbln2).empty()) qd_output::qd_to_out('t', 0, " ", rtrim(prbln2));
  // The manual reference is an optional hook and is skipped when none is installed.
  if (core_services.manreftt)
    core_services.manreftt("qdd9.7.4", "[See section 7.4 of QDD-9 about arithmetic problems.]",
                           errmes);
}

}  // namespace

void qdapw3(bool callmzier, int32_t axtun, bool whilecompletingupdate, int32_t updatecsno,
            std::string_view prbln1, std::string_view prbln2, bool stopiffindandfatal,
            bool& foundonehereandfatal, std::string& errmes) {
  static constexpr std::string_view rname = "QDAPW3";
  qd_callinfo::trace_scope trace(rname);
  // Set before the early returns, so the caller gets a defined value even when nothing is found.
  foundonehereandfatal = false;

  bool isprob = false;
  std::string prbdsc(prbdsc_width, ' ');
  // qdaprb works on a copy, so the caller's errmes stays as it was when there is no problem to
  // report.
  std::string st = errmes;
  // Has to run before fp_scope is built. A scope opened earlier would save the flags while still
  // raised and put them back on exit, and the next check would report the same problem again.
  qdaprb(true, isprob, prbdsc, st);
  // What the reporting itself does in floating point is not the model's problem.
  qd_arith::runtime_fp_scope fp_scope;

  if (qd_arith_vars.intarithproblem) {
    // Reported now, so cleared: later formulas are not blamed for it.
    qd_arith_vars.intarithproblem = false;
    // Both kinds of problem share one description and count as one problem, since the counter
    // below goes up once per call.
    if (isprob)
      prbdsc = fixed_field::fit(std::string(rtrim(prbdsc)) + ", integer overflow", prbdsc_width);
    else
      prbdsc = fixed_field::fit("integer overflow", prbdsc_width);
    isprob = true;
  }
  if (!isprob) return;

  ++qdbas1_variables.numberarithmeticproblemsfound;
  const std::string desc(rtrim(prbdsc));

  if (qdbas1_variables.arithmeticproblemfatal) {
    if (callmzier) out("\\\\n    Arithmetic error report\\\\n    -----------------------");
    out("\\\\n %% Have encountered the following arithmetic problem(s)\\\\n   " + desc);
    if (!callmzier) location_lines(prbln1, prbln2, errmes);
    foundonehereandfatal = true;
    // The caller learns of the problem through foundonehereandfatal here; neither the E- nor the
    // W- text is put into errmes on this path.
    if (!stopiffindandfatal) return;
    // Code -120 goes with the update number, -100 with axtun. If mzier returns, the run still ends
    // at the stop below, with errmes rewritten first.
    if (callmzier && core_services.mzier) {
      if (whilecompletingupdate)
        core_services.mzier(-120, updatecsno, errmes);
      else
        core_services.mzier(-100, axtun, errmes);
    }
    errmes = "E-Arithmetic problem - " + desc;
    termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
  }

  // Warn: the first problems in full, with where they happened; all are counted.
  if (qdbas1_variables.numberarithmeticproblemsfound <= qd_arith::maxarithmeticproblemwarnings) {
    out("\\\\n %%WARNING. Have encountered the following arithmetic problem(s)\\\\n   " + desc);
    location_lines(prbln1, prbln2, errmes);
  }
  termination::qdwrn("in", 1, "arithmetic problem");
  errmes = "W-Arithmetic problem - " + desc;
}

// The found flag can be dropped: the fatal setting is itself passed as stopiffindandfatal, so a
// fatal problem ends the run inside qdapw3.
void qdaprw(std::string_view prbln1, std::string_view prbln2, std::string& errmes) {
  bool found = false;
  qdapw3(false, 0, false, 0, prbln1, prbln2, qdbas1_variables.arithmeticproblemfatal, found,
         errmes);
}

void qdaprw2(bool callmzier, int32_t axtun, bool whilecompletingupdate, int32_t updatecsno,
             std::string_view prbln1, std::string_view prbln2, std::string& errmes) {
  bool found = false;
  qdapw3(callmzier, axtun, whilecompletingupdate, updatecsno, prbln1, prbln2,
         qdbas1_variables.arithmeticproblemfatal, found, errmes);
}

void qdapw2(std::string_view prbln1, std::string_view prbln2, bool stopiffindandfatal,
            bool& foundonehereandfatal, std::string& errmes) {
  static constexpr std::string_view rname = "QDAPW2";
  qd_callinfo::trace_scope trace(rname);
  qdapw3(false, 0, false, 0, prbln1, prbln2, stopiffindandfatal, foundonehereandfatal, errmes);
}

namespace {

// int1 to the power int2 in 32-bit two's-complement arithmetic with wrap-around.
// ok is false when there is no integer result (0 to a negative power).
int32_t wrapped_power(int32_t int1, int32_t int2, bool& ok) {
  ok = true;
  // Tested first, so 0 to the power 0 gives 1.
  if (int2 == 0) return 1;
  // A negative power is a fraction cut to an integer: 2 to the -3 is 0.125 and gives 0. Bases 1
  // and -1 are the exceptions, with -1 depending on whether the exponent is even.
  if (int2 < 0) {
    if (int1 == 1) return 1;
    if (int1 == -1) return (int2 % 2 == 0) ? 1 : -1;
    if (int1 == 0) {
      ok = false;
      return 1;
    }
    return 0;
  }
  // Unsigned, because overflow of signed integers is undefined while unsigned products wrap modulo
  // 2^32.
  uint32_t base = static_cast<uint32_t>(int1), r = 1;
  // Squares the base once per exponent bit. For 3 to the 5 (binary 101), r becomes 3, base goes 9
  // then 81, and r ends as 243.
  for (uint32_t e = static_cast<uint32_t>(int2); e != 0; e >>= 1) {
    if (e & 1u) r *= base;
    base *= base;
  }
  return static_cast<int32_t>(r);
}

float real_power(float x, int32_t n) {
  // Widened to 64 bits before negation, since -2147483648 has no positive 32-bit counterpart.
  uint64_t e = n < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(n)) : static_cast<uint64_t>(n);
  float r = 1.0f, b = x;
  for (; e != 0; e >>= 1) {
    if (e & 1u) r *= b;
    b *= b;
  }
  // The positive power is built first and then inverted, so 0 to a negative power becomes infinite
  // and qdrintop turns it into an integer problem.
  return n < 0 ? 1.0f / r : r;
}

int32_t integer_problem() {
  qd_arith_vars.intarithproblem = true;
  return 1;
}

}  // namespace

int32_t qdintop(char optype, int32_t int1, int32_t int2) {
  constexpr double errortolerance = 10000.0;
  // Once a problem is pending, further operations yield 1 without being evaluated, so a chain of
  // them leads to one report.
  if (qd_arith_vars.intarithproblem) return 1;
  qd_arith::runtime_fp_scope fp_scope;
  // The wrapped result is computed on unsigned copies and the true one in double precision;
  // comparing the two reveals overflow.
  const uint32_t a = static_cast<uint32_t>(int1), b = static_cast<uint32_t>(int2);
  const double da = int1, db = int2;
  int32_t ires = 1;
  double dres = 0.0;
  switch (optype) {
    case '+':
      ires = static_cast<int32_t>(a + b);
      dres = da + db;
      break;
    case '-':
      ires = static_cast<int32_t>(a - b);
      dres = da - db;
      break;
    case '*':
      ires = static_cast<int32_t>(a * b);
      dres = da * db;
      break;
    case '^': {
      bool ok = true;
      ires = wrapped_power(int1, int2, ok);
      if (!ok) return integer_problem();  // 0 to a negative power has no integer value
      dres = std::pow(da, db);
      break;
    }
    default:
      termination::stop(termination::routine{"QDINTOP"}, "E-Unexpected OpType: " + std::string(1, optype),
                        termination::error_class::program);
  }
  const double r = ires;
  // A wrapped sum or product is off by a multiple of 2^32, far beyond the tolerance: 50000*50000
  // wraps to -1794967296 against 2500000000. The tolerance absorbs the fraction lost by negative
  // powers, such as 0 against 0.125. An infinite power fails the test too.
  if (r >= dres - errortolerance && r <= dres + errortolerance) return ires;
  return integer_problem();
}

int32_t qdrintop(char optype, float real1, int32_t int2, std::string& errmes) {
  if (qd_arith_vars.intarithproblem) return 1;
  qd_arith::runtime_fp_scope fp_scope;
  // Single precision holds integers exactly up to 16777216; 16777217 becomes 16777216 here.
  const float r2 = static_cast<float>(int2);
  float res = 0.0f;
  switch (optype) {
    case '+': res = real1 + r2; break;
    case '-': res = real1 - r2; break;
    case '*': res = r2 * real1; break;
    case '^': res = real_power(real1, int2); break;
    default:
      errmes = "E-Unexpected OpType: " + std::string(1, optype);
      termination::stop(termination::routine{"QDRINTOP"}, errmes, termination::error_class::program);
  }
  // Not finite or beyond any integer: below the minimum.
  if (!std::isfinite(res)) return integer_problem();
  // Compared in double precision because 2147483647 as a float would round up to 2147483648 and
  // let that value through.
  const double t = std::trunc(static_cast<double>(res));
  if (t < static_cast<double>(min_int) || t > static_cast<double>(max_int)) return integer_problem();
  return static_cast<int32_t>(t);
}

int64_t qdinti8(int32_t inti4) { return inti4; }

void qdi8toi4(int64_t inti8, int32_t& inti4, std::string& errmes) {
  static constexpr std::string_view rname = "QDI8ToI4";
  qd_callinfo::trace_scope trace(rname);
  if (inti8 >= 0 && inti8 > max_int) {
    errmes = "E-IntI8 is too large";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  // The lower bound is -2147483647, so -2147483648 is refused although 32 bits could hold it.
  if (inti8 < 0 && inti8 < -max_int) {
    errmes = "E-IntI8 is too small";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  inti4 = static_cast<int32_t>(inti8);
}

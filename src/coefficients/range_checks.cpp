// Range tests of coefficients: restrictions read from their texts, values tested in their own
// precision, failures warned about with their element labels, counted and summarised.
#include "coefficients/range_checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "coefficients/coefficient_views.h"
#include "coefficients/set_labels.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/wnmzcom1.h"
#include "coefficients/coefficient_services.h"

// Reads a coefficient's bounds from their text, sweeps its values for failures, and reports and
// counts what it finds. mzcaiv hands the restricted coefficients to mzpcuv, which decides from the
// step and the settings whether a test is due, locates the stored values and passes them to mzcuv.
// mzcuv does the testing and printing and reports back through rtsiok and contsi. The warning
// counters and limits in mzrcw1 are shared: mzirwa has to set them before the first test, and
// mzerwa reads the counters for the closing summary.
mzrcw1_t mzrcw1;
mzrcw2_t mzrcw2;
cplog4_t cplog4;

namespace {

// After this reset the print limits are 0, not 5. Until mzirwa runs, failures outside automatic
// accuracy are counted but not printed, unless the debug switch is on.
const state_registry::registrar reg{state_registry::rank::coefficients, "range_checks",
                                    [] { mzrcw1.reset(); mzrcw2.reset(); cplog4.reset(); }};

using termination::error_class;

// The comparison a restriction's operator asks for (in the order of `operators`).
enum class bound_kind { ge, gt, le, lt };

// The order must stay that of bound_kind, because mzcuv finds an operator's text by using the kind
// as an index.
constexpr std::array<std::pair<std::string_view, bound_kind>, 4> operators{
    {{"GE", bound_kind::ge}, {"GT", bound_kind::gt}, {"LE", bound_kind::le}, {"LT", bound_kind::lt}}};

// One restriction: its operator and constant.
struct restriction {
  bound_kind kind = bound_kind::ge;
  std::string text;  // the constant as written
  float value = 0;
};

// The restrictions of coefficient c, read from csvrst.
std::vector<restriction> restrictions_of(int32_t c, std::string& errmes) {
  // Stops are announced under the name of the calling routine, mzcuv.
  static constexpr std::string_view rname = "MZCUV";
  const auto& tables = wnmzcom1::tables;
  const int32_t vrp = tables.csvrp(c);
  // pos counts the characters before the text. With csvrp 5 or -5 it is 4, so the operator is at
  // positions 5 and 6 of csvrst; the sign only decides between one and two restrictions. mzcuv
  // leaves early on 0, which has no text.
  int64_t pos = std::abs(int64_t{vrp}) - 1;
  const int n = vrp > 0 ? 1 : 2;
  // A position outside the used text reads as a blank, so a text that ends too early shows up as
  // an unknown operator and stops.
  const auto ch = [&](int64_t i) {
    return i >= 1 && i <= tables.tpcsvr && i <= tables.csvrst.size() ? tables.csvrst(i)[0] : ' ';
  };
  std::vector<restriction> rs;
  for (int k = 0; k < n; ++k) {
    restriction r;
    // Braces make a string of these two characters; parentheses would select the
    // count-and-character constructor. For GE0LE1 the first round takes "GE" and "0", halting
    // before the L, and the second takes "LE" and "1".
    const std::string op{ch(pos + 1), ch(pos + 2)};
    const auto known = std::find_if(operators.begin(), operators.end(), [&](const auto& o) { return o.first == op; });
    if (known == operators.end())
      stops::stop(stops::routine{rname}, errmes, "E-Unexpected RSTOP", error_class::program);
    r.kind = known->second;
    pos += 2;
    // The constant runs up to the next operator's first letter, at most 20 characters.
    for (int i = 0; i < 20 && pos + 1 <= tables.tpcsvr; ++i) {
      const char x = ch(pos + 1);
      // The letter is not consumed, so pos is left just before the next operator. The E of an
      // exponent does not end the constant.
      if (x == 'L' || x == 'G') break;
      r.text += x;
      ++pos;
    }
    bool isok = false;
    qdchtr(r.text, isok, r.value, errmes);
    if (!isok) stops::stop(stops::routine{rname}, errmes, "E-Not a real", error_class::program);
    rs.push_back(std::move(r));
  }
  return rs;
}

// x fails a restriction of kind B with constant y. Each test is an ordered comparison,
// false for a value that is not a number: such a value never fails.
template <bound_kind B, class W>
bool fails(W x, W y) {
  // Writing this as !(x >= y) would make a value that is not a number fail. With constant 0, the
  // value 0 passes GE and LE but fails GT and LT.
  if constexpr (B == bound_kind::ge) return x < y;
  else if constexpr (B == bound_kind::gt) return x <= y;
  else if constexpr (B == bound_kind::le) return x > y;
  else return x >= y;
}

// The first position from `from` on whose value fails restriction r, or the span's size.
// Blocks without a failure (nearly all of them) are passed over in one sweep that the
// compiler vectorises; the block with one is searched value by value.
template <bound_kind B, class V>
size_t next_failure_as(std::span<const V> values, size_t from, float r) {
  // Single values against the single constant, double and integer values in double.
  using W = std::conditional_t<std::is_same_v<V, float>, float, double>;
  // Every 32-bit integer is exact in double, which it would not be in float. Widening the constant
  // keeps the rounding it got when it was read as a 32-bit real.
  const W y = static_cast<W>(r);
  constexpr size_t block = 256;
  for (size_t at = from; at < values.size(); at += block) {
    const size_t end = std::min(values.size(), at + block);
    bool any = false;
    for (size_t k = at; k < end; ++k) any |= fails<B>(static_cast<W>(values[k]), y);
    if (!any) continue;
    for (size_t k = at; k < end; ++k)
      if (fails<B>(static_cast<W>(values[k]), y)) return k;
  }
  // Also the result when from is already the size, so a caller may resume at k + 1 after a failure
  // in the last value.
  return values.size();
}

// Turns the kind, known at run time, into a template argument, so the comparison is chosen once
// per sweep and not once per value.
template <class V>
size_t next_failure(std::span<const V> values, size_t from, const restriction& r) {
  switch (r.kind) {
    case bound_kind::ge: return next_failure_as<bound_kind::ge>(values, from, r.value);
    case bound_kind::gt: return next_failure_as<bound_kind::gt>(values, from, r.value);
    case bound_kind::le: return next_failure_as<bound_kind::le>(values, from, r.value);
    case bound_kind::lt: break;
  }
  return next_failure_as<bound_kind::lt>(values, from, r.value);
}

// Uses the writer that matches the storage type, so the printed digits belong to the precision in
// which the value was tested.
template <class V>
std::string value_text(V v) {
  if constexpr (std::is_same_v<V, double>) return std::string(m_str::str_from_re8(v).view());
  else if constexpr (std::is_same_v<V, float>) return std::string(m_str::str_from_re(v).view());
  else return std::string(m_str::str_from_int(v).view());
}

// NAME("e1","e2") for the element of coefficient c at 0-based storage position k.
std::string element_label(int32_t c, int64_t k, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  std::array<int32_t, 7> elements{};
  // Splits the position with the first argument varying fastest. With sizes 3 and 4, k = 7 gives 7
  // % 3 + 1 = 2, then k = 2 gives 2 % 4 + 1 = 3, so elements 2 and 3. The floor of 1 on a size
  // avoids dividing by zero.
  for (int32_t j = 1; j <= std::min(tables.csnind(c), 7); ++j) {
    const int64_t size = std::max(1, tables.ssz(wnmzcom1::cs_arg_set(c, j)));
    elements[static_cast<size_t>(j - 1)] = static_cast<int32_t>(k % size) + 1;
    k /= size;
  }
  std::string label(128, ' ');
  int32_t len = 0;
  set_labels::mzcvac("cs", c, false, 0, elements, ",", true, label, len, errmes);
  return label.substr(0, static_cast<size_t>(len));
}

}  // namespace

// The assertion counters live in mzbas1 but are started here too, since mzerwa summarises both
// kinds of warning.
void mzirwa(std::string& /*errmes*/) {
  mzrcw1.ninrw = mzrcw1.nudrw = mzrcw1.nexrw = 0;
  mzrcw1.mxinrw = mzrcw1.mxudrw = mzrcw1.mxexrw = 5;
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  mzbas1_vars.mxaswn = 5;
  mzbas1_vars.naswn = 0;
  mzbas1_vars.mxassfailpos = 20;
}

// A failed range test does not end the loop, so one pass covers the later coefficients too. ovok
// has to be true on entry: passing coefficients leave it as it is.
void mzcaiv(const range_test_step& step, bool& ovok, bool& contsi, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZCAIV");
  const auto& tables = wnmzcom1::tables;
  for (int32_t c = 1; c <= tables.numcs; ++c)
    if (tables.csvrp(c) != 0) mzpcuv(c, "s", step, ovok, contsi, errmes);
}

void mzpcuv(int32_t csno, std::string_view when, const range_test_step& step, bool& rtsiok, bool& contsi,
            std::string& errmes) {
  static constexpr std::string_view rname = "MZPCUV";
  qd_callinfo::trace_scope trace(rname);
  auto& tables = wnmzcom1::tables;
  const int32_t c = csno;
  if (c < 1 || c > tables.numcs)
    stops::stop(stops::routine{rname}, errmes, "E - csno out of range", error_class::program);
  if (tables.csnind(c) > 7)
    stops::stop(stops::routine{rname}, errmes, "E-Not implemented NIND>7 here", error_class::program);
  const std::string_view w = fixed_field::rtrim(when);
  bool wanted = false;
  if (w == "s") {
    switch (tables.cspostsim(c)) {
      // An ordinary coefficient has its initial values tested in the very first subinterval alone:
      // kstepa 1, kmstsl 1, ksinta 2 is already skipped.
      case 'n': wanted = step.kstepa == 1 && step.kmstsl == 1 && step.ksinta == 1; break;
      case 'y': wanted = step.postsimpass3; break;
      default:
        stops::stop(stops::routine{rname}, errmes, std::string("E-Unexpected CSPOSTSIM value:") + tables.cspostsim(c),
                    error_class::program);
    }
    // Applied after the switch, so an unexpected cspostsim letter stops the run even when initial
    // tests are switched off.
    if (step.inrtst == 'n' || tables.csow(c)) wanted = false;
  } else if (w == "u") {
    wanted = step.udrtst != 'n';
  } else {
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected WHEN", error_class::program);
  }
  // A skipped test sets contsi but leaves rtsiok as the caller had it.
  if (!wanted) {
    contsi = true;
    return;
  }
  // The mark is shared by "s" and "u": once a coefficient is tested for one, a call for the other
  // returns at once until the mark is 'n' again. It is set before the values are tested.
  switch (tables.csrangecheckedthisstep(c)) {
    case 'y': contsi = true; return;
    case 'n':
      if (!tables.csisallocated(c))
        stops::stop(stops::routine{rname}, errmes, "E-Expect CSNO to be allocated", error_class::program);
      tables.csrangecheckedthisstep(c) = 'y';
      break;
    default:
      stops::stop(stops::routine{rname}, errmes,
                  std::string("E-Unexpected value for csRangeCheckedThisStep: ") + tables.csrangecheckedthisstep(c),
                  error_class::program);
  }
  if (w == "s")
    qd_output::qd_to_out('t', 0, " (Checking that values of '", fixed_field::rtrim(tables.csnam(c)),
                         "' are in the required range.)");

  // The values as they are held: current values through the views, updated values in
  // their own storage.
  range_values values = std::span<const float>{};
  // Current and updated values have separate precision switches, usedoublec here and usedoubleu
  // below; one says nothing about the other.
  const bool dbl = mzbas1::mzbas1_vars.usedoublec;
  if (w == "s") {
    coefficient_views v;
    if (coefficient_services.mzctp == nullptr)
      stops::stop(stops::routine{rname}, errmes, "E-Coefficient values not available in this program",
                  error_class::program);
    coefficient_services.mzctp(c, v, errmes);
    if (tables.cstp(c) == 'i')
      values = std::span<const int32_t>(v.cvip);
    else if (tables.cstp(c) != 'r')
      stops::stop(stops::routine{rname}, errmes, "E-Expect real values here", error_class::program);
    else if (dbl) values = std::span<const double>(v.cvdp);
    else values = std::span<const float>(v.cvrp);
  } else {
    if (tables.cstp(c) != 'r' || !tables.csucisallocated(c))
      stops::stop(stops::routine{rname}, errmes, "E-Expect real values here", error_class::program);
    if (mzbas1::mzbas1_vars.usedoubleu)
      values = std::span<const double>(tables.kvucdoublevectargetarr(c).vector.data());
    else
      values = std::span<const float>(tables.kvucsinglevectargetarr(c).vector.data());
  }
  mzcuv(c, w, values, step, rtsiok, contsi, errmes);
  // With step.autacc the verdict of mzcuv stands; the relaxations below apply only without it.
  if (step.autacc || rtsiok) return;
  // Failures that are only warnings under the settings do not fail the test.
  if (w == "s" && step.inrtst != 'y') rtsiok = true;
  if (w == "u" && step.udrtst != 'u' && step.udrtst != 'b') rtsiok = true;
}

void mzcuv(int32_t csno, std::string_view when, const range_values& values, const range_test_step& step,
           bool& rtsiok, bool& contsi, std::string& errmes) {
  static constexpr std::string_view rname = "MZCUV";
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  const int32_t c = csno;
  // Returns without touching rtsiok or contsi, so both need a value before the call.
  if (tables.csvrp(c) == 0) return;
  const char w = when.empty() ? ' ' : when.front();
  if (w != 's' && w != 'u' && w != 'e')
    stops::stop(stops::routine{rname}, errmes, std::string("E-Unexpected WHEN: ") + std::string(when),
                error_class::program);
  const bool everyone = mzdebg::debg[mzdebg::every_range_failure];
  const bool auto0 = cplog4.autac0;
  bool anyfail = false;
  for (const restriction& r : restrictions_of(c, errmes)) {
    bool first = true;
    std::visit(
        [&](auto span) {
          for (size_t k = next_failure(span, 0, r); k < span.size(); k = next_failure(span, k + 1, r)) {
            anyfail = true;
            // For updated and extrapolated values the skipped failures are not counted either.
            // Eight failing initial values raise ninrw by 8, while eight failing updated values
            // raise nudrw by 1 per restriction.
            if (w != 's' && !first && !everyone) continue;  // one per restriction for updated values
            first = false;
            int32_t& count = w == 's' ? mzrcw1.ninrw : (w == 'u' ? mzrcw1.nudrw : mzrcw1.nexrw);
            const int32_t limit = w == 's' ? mzrcw1.mxinrw : (w == 'u' ? mzrcw1.mxudrw : mzrcw1.mxexrw);
            ++count;
            bool report = true;
            // Under automatic accuracy the limit does not apply and errmes is left alone; the
            // count still rises.
            if (!auto0) {
              errmes = fixed_field::fit(w == 's'   ? "W-Initial value out of range"
                                        : w == 'u' ? "W-Updated value out of range"
                                                   : "W-Extrapolated value out of range",
                                        70);
              // With a limit of 5 the fifth warning is printed and the sixth is only counted.
              report = count <= limit || everyone;
            }
            if (!report) continue;
            const char* kind = w == 's' ? "initial" : (w == 'u' ? "updated" : "extrapolated");
            qd_output::qd_to_out('t', 0, "\\\\n %% Test that ", kind, " values of ",
                                 fixed_field::rtrim(tables.csnam(c)), " ", operators[static_cast<size_t>(r.kind)].first,
                                 " ", fixed_field::trim(r.text), " fails since");
            qd_output::qd_to_out('t', 0, "   ", element_label(c, static_cast<int64_t>(k), errmes), "=",
                                 value_text(span[k]));
          }
        },
        values);
  }
  if (!anyfail) {
    contsi = true;
    return;
  }
  const char ud = step.udrtst;
  // For each kind of value, these are the settings under which a failure leaves rtsiok untouched.
  // Updated values that fail under 'e' are in this group, as are extrapolated ones under 'u'.
  const bool warn_only = (w == 's' && step.inrtst == 'w') || (w == 'u' && (ud == 'e' || ud == 'w')) ||
                         (w == 'e' && (ud == 'u' || ud == 'w'));
  // The length is narrowed so that both sides are rounded alike: 0.7 as a 32-bit real lies below
  // 0.7 in double, and a subinterval exactly at the minimum would otherwise not be recognised.
  const bool at_minimum = step.minsil >= static_cast<float>(step.silen) && step.minsfl == 'c';
  if (!warn_only) {
    rtsiok = false;
    if (auto0) {
      // contsi is cleared only under automatic accuracy; otherwise it keeps the caller's value.
      contsi = false;
      if (w != 's' && at_minimum) {
        contsi = true;
        qd_output::qd_to_out('t', 0, "(But continuing since subinterval length is minimum.)");
      }
    }
  } else if (w != 's' && auto0 && at_minimum) {
    contsi = true;
    qd_output::qd_to_out('t', 0, "(But continuing since subinterval length is minimum.)");
  }
  if (!contsi) {
    if (w == 'u') qd_output::qd_to_out('t', 0, " Redoing this subinterval.\\\\n");
    if (w == 'e') qd_output::qd_to_out('t', 0, " (Will redo this subinterval.)");
  }
}

void mzerwa(std::string& /*errmes*/) {
  // Counted warnings include those not printed, so the total can exceed what a search of the log
  // finds.
  const int32_t total = mzrcw1.ninrw + mzrcw1.nudrw + mzrcw1.nexrw;
  if (total > 0) {
    qd_output::qd_to_out('t', 0, "\\\\n %%WARNING. There have been ", std::to_string(total),
                         " range-check warnings.\\\\n  [Search for '%% Test that ' in your log \\\\n"
                         "    file to see the first few of each type of these warnings.]");
    std::string kinds = " ";
    if (mzrcw1.ninrw > 0) kinds += "Initial ";
    if (mzrcw1.nudrw > 0) kinds += "Updated ";
    if (mzrcw1.nexrw > 0) kinds += "Extrapolated ";
    qd_output::qd_to_out('t', 0, "  These warnings relate to the following types of values:\\\\n",
                         fixed_field::rtrim(kinds));
    // Called once, whatever the total.
    termination::qdwrn("in", 1);
  }
  const auto& mzbas1_vars = mzbas1::mzbas1_vars;
  if (mzbas1_vars.naswn > 0) {
    qd_output::qd_to_out('t', 0, "\\\\n %%WARNING. There have been ", std::to_string(mzbas1_vars.naswn),
                         " warnings that an assertion failed.\\\\n  [Search for \"%% Assertion \" or "
                         "\"%% This assertion\"\\\\n in your log file to see the first few of these warnings.]");
    qd_output::qd_to_out('t', 0,
                         " The values of the Coefficients and Variables involved in  these assertion failures are "
                         "in Header Array file\\\\n  \"",
                         fixed_field::rtrim(mzbas1_vars.assertfailfilename), "\".");
  }
}

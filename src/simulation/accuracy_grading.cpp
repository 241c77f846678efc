// The accuracy face numbers of a simulation and the actions on low accuracy.
#include "simulation/accuracy_grading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "files/constants.h"

// Goes true in one place here, the branch of mzface that lets the run go on after a low grade; no
// routine in this source sets it back except through the registered reset.
mzlowacc_t mzlowacc;

namespace {
const state_registry::registrar reg{state_registry::rank::simulation, "mzlowacc", [] { mzlowacc.reset(); }};

// Shared by face_of and mzface, so a stop raised while grading is reported under MZFACE whichever
// of the two raised it.
constexpr stops::routine rname{"MZFACE"};

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

// The face of a score R (ten times the average figures): the first bound R does not pass.
constexpr std::array<int32_t, 11> face_bounds{8, 16, 24, 32, 39, 45, 50, 54, 57, 59, 60};

// A command-line minimum of a face.
struct face_minimum {
  bool set;
  int32_t minimum;
  // -1 when there is no grade, either because nothing was counted or because the call did not ask
  // for this kind.
  int32_t face;
  std::string_view facename, settingname, stoptext;
};

// A face equal to its minimum passes, and a face of -1 is not judged. With a minimum of 6, face 6
// returns silently, while face 5 prints "VarFaceNo=5 is less than MinVFaceIntCommandLine=6" and
// stops as a user error.
void check_minimum(const face_minimum& m, std::string& errmes) {
  if (!m.set || m.face == -1 || m.face >= m.minimum) return;
  out(std::string(m.facename) + "=" + std::to_string(m.face) + " is less than " + std::string(m.settingname) + "=" +
      std::to_string(m.minimum));
  stops::stop(rname, errmes, m.stoptext, stops::error_class::user);
}

}  // namespace

namespace accuracy_grading {

// Averages the figure numbers weighted by their counts, multiplies by ten, rounds, and takes the
// index of the first bound that is not below the result. With 10 results at 4 figures and 10 at 5,
// the average is 4.5 and the score 45, which is the bound at index 5, so the face is 5; a score of
// 46 would give 6.
int32_t face_of(std::span<const int32_t> counts, int32_t mmfig, std::string& errmes) {
  // The working copy holds entries 0 to maxfig; more figures would pass its end.
  if (mmfig < 0 || mmfig > maxfig || counts.size() < static_cast<size_t>(mmfig) + 1)
    stops::stop(rname, errmes, "E-LMMFIG too small", stops::error_class::program);
  std::array<int32_t, maxfig + 1> work{};
  std::copy_n(counts.begin(), mmfig + 1, work.begin());
  int64_t totcount = 0;
  float totscore = 0.0f;
  for (int32_t i = 0; i <= mmfig; ++i) {
    const int32_t c = work[static_cast<size_t>(i)];
    totcount += c;
    totscore += static_cast<float>(i) * static_cast<float>(c);
  }
  // Has to come before the division, which would otherwise be 0/0 when nothing was counted.
  if (totcount == 0) return -1;
  const float average = totscore / static_cast<float>(totcount);
  const float score = 10.0f * average;
  // Rounding comes before the bounds are applied: a score of 8.4 becomes 8 and keeps face 0, while
  // 8.6 becomes 9 and gets face 1.
  const long r = std::lround(score);
  if (r > face_bounds.back())
    stops::stop(rname, errmes, "E-ScoreDeterminingFaceNo too large", stops::error_class::program);
  // The stop above keeps r at 60 or less, so the search finds a bound and the index does not
  // exceed 10.
  const auto it = std::lower_bound(face_bounds.begin(), face_bounds.end(), static_cast<int32_t>(r));
  return static_cast<int32_t>(std::distance(face_bounds.begin(), it));
}

// The difference is measured against `result` alone, so the order of the first two arguments
// matters. For 100 and 100.2 the ratio is 0.002, its -log10 is about 2.7, and the answer is 2
// figures.
int32_t agreeing_figures(double result, double other, int32_t figures) {
  const double gap = std::abs(result - other), size = std::abs(result);
  if (gap == 0.0 || (size < small_value && gap <= small_value)) return figures;
  // Keeps the logarithm away from a zero divisor and from infinities or NaN: a zero result that
  // differs by more than small_value, or a gap that is not finite, agrees to no figures.
  if (!(size > 0.0) || !std::isfinite(gap)) return 0;
  const double f = std::floor(-std::log10(gap / size));
  // A gap larger than the result gives a negative logarithm, which is cut to 0. `figures` must not
  // be negative, because clamp needs its lower limit at or below its upper one.
  return static_cast<int32_t>(std::clamp(f, 0.0, static_cast<double>(figures)));
}

double percent_agreeing(std::span<const int32_t> counts, int32_t figures) {
  int64_t all = 0, enough = 0;
  for (size_t i = 0; i < counts.size(); ++i) {
    all += counts[i];
    // The index is itself the number of figures. Counts {1, 1, 2} with figures 2 give 2 values out
    // of 4, hence 50 percent.
    if (static_cast<int64_t>(i) >= figures) enough += counts[i];
  }
  return all == 0 ? 100.0 : 100.0 * static_cast<double>(enough) / static_cast<double>(all);
}

}  // namespace accuracy_grading

void mzface(std::string_view whencalled, char casech, int32_t nmstsl, bool autacc, int32_t ksint, int32_t nsint,
            int32_t mmfig, std::span<const int32_t> dnpfig, std::span<const int32_t> vnpfig,
            const accuracy_grading::face_minimums& minimums, std::span<const bool> debg, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZFACE");
  // Comes before the "veryend" test, so the final stop is skipped too unless nmstsl is 3.
  if (nmstsl != 3) return;
  const std::string_view when = fixed_field::rtrim(whencalled);
  // This branch uses neither the counts nor casech, which is why it precedes their checks; the
  // debug option changes only the wording.
  if (when == "veryend") {
    const bool each = debg[mzdebg::grade_each_subinterval];
    out(std::string("\\\\n %% Stopping with a fatal error since accuracy\\\\n  was too low at the end of ") +
        (each ? "one" : "the final") + " subinterval.");
    out(std::string(" Check the \"face\" numbers and the accuracy summaries\\\\n  at the end of ") +
        (each ? "each" : "the final") + " subinterval.");
    stops::stop(rname, errmes, "E-Accuracy too low", stops::error_class::user);
  }
  if (casech != 'b' && casech != 'v' && casech != 'd')
    stops::stop(rname, errmes, std::string("E-Unexpected CASE:") + casech, stops::error_class::program);
  bool attheend = false, endsubint = false;
  if (when == "end") {
    attheend = true;
  } else if (when == "endint") {
    // Without autacc the last "endint" call counts as the end of the simulation: with nsint 4,
    // ksint 4 sets attheend and ksint 2 sets endsubint. With autacc even the last subinterval is
    // just a subinterval, and the end is left to the "end" call.
    attheend = !autacc && ksint == nsint;
    endsubint = !attheend;
  } else {
    stops::stop(rname, errmes, "E-Unexpected WhenCalled:" + std::string(when), stops::error_class::program);
  }
  int32_t machf = 6;
  qdbnf1("machf", machf, errmes);
  // face_of would refuse the same size, but testing here lets the message give both numbers first.
  if (mmfig > accuracy_grading::maxfig) {
    out(" [The accuracy counts go up to " + std::to_string(mmfig) + " figures; at most " +
        std::to_string(accuracy_grading::maxfig) + " can be graded.]");
    stops::stop(rname, errmes, "E-LMMFIG too small", stops::error_class::program);
  }
  if (mmfig < machf) stops::stop(rname, errmes, "E-MMFIG to small", stops::error_class::program);

  // The kind that casech leaves out keeps -1, the same value as an empty count array, so the code
  // below treats both as having no grade.
  const int32_t varface = casech != 'd' ? accuracy_grading::face_of(vnpfig, mmfig, errmes) : -1;
  const int32_t dataface = casech != 'v' ? accuracy_grading::face_of(dnpfig, mmfig, errmes) : -1;

  // With autacc, "endint" grades are printed but not judged for low accuracy; the "end" call
  // judges them.
  const bool judged = attheend || (endsubint && !autacc);
  const std::string v = std::to_string(varface), d = std::to_string(dataface);
  bool acctoolow = false;
  if (varface != -1 && dataface != -1) {
    out("\\\\n Variable accuracy \"face\" number is " + v + " (out of 10).\\\\n Data accuracy \"face\" number is " + d +
        " (out of 10).\\\\n");
    // Either face below 4 is enough. Face 4 begins at a rounded score of 33, so an average of 3.2
    // figures is too low and one of 3.3 passes.
    acctoolow = judged && (varface < 4 || dataface < 4);
  } else if (varface != -1) {
    out("\\\\n Variable accuracy \"face\" number is " + v + " (out of 10).\\\\n");
    acctoolow = judged && varface < 4;
  } else if (dataface != -1) {
    out("\\\\n Data accuracy \"face\" number is " + d + " (out of 10).\\\\n");
    acctoolow = judged && dataface < 4;
  }

  const bool end = when == "end";
  const accuracy_grading::face_minimums& m = minimums;
  // The first two minimums apply at every grading, whether or not it is judged above; the last two
  // need whencalled "end", so a final "endint" does not trigger them. They run before the debug
  // option below is tested, so that option does not switch them off.
  const face_minimum checks[] = {
      {m.variables_set, m.variables, varface, "VarFaceNo", "MinVFaceIntCommandLine",
       "E-VarFaceNo less than MinVFaceIntCommandLine"},
      {m.data_set, m.data, dataface, "DataFaceNo", "MinDFaceIntCommandLine",
       "E-DataFaceNo less than MinDFaceIntCommandLine"},
      {end && m.all_variables_set, m.all_variables, varface, "VarFaceNo", "MinOALLVFaceIntCommandLine",
       "E-VarFaceNo less than MinOALLVFaceIntCommandLine"},
      {end && m.all_data_set, m.all_data, dataface, "DataFaceNo", "MinOALLDFaceIntCommandLine",
       "E-DataFaceNo less than MinOALLDFaceIntCommandLine"},
  };
  for (const auto& c : checks) check_minimum(c, errmes);

  if (debg[mzdebg::no_low_accuracy_action] || !acctoolow) return;
  // At the end the flag is set and the run goes on. An earlier subinterval takes this path only
  // with the each-subinterval option; otherwise it falls through to the immediate stop below.
  if (attheend || debg[mzdebg::grade_each_subinterval]) {
    out("\\\\n %%WARNING. Accuracy is too low - see the\\\\n    latest \"face\" number(s) and the\\\\n  accuracy summaries "
        "just above.");
    out("Since this is the last subinterval, will continue to the end\\\\n  to complete all files, but will then end "
        "with a fatal error.\\\\n");
    mzlowacc.programaccuracytoolow = true;
    return;
  }
  out("\\\\n %% Stopping because accuracy is too low.\\\\n  Check the latest \"face\" number(s) and the\\\\n  accuracy "
      "summaries just above.\\\\n");
  stops::stop(rname, errmes, "E-Accuracy too low", stops::error_class::user);
}

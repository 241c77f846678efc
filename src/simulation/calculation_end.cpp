// The end-of-simulation solution for the post-simulation passes and the convergence list.
#include "simulation/calculation_end.h"

#include <algorithm>

#include "coefficients/element_access.h"
#include "coefficients/set_labels.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/coefficient_sizes.h"
#include "model_tables/wnmzcom1.h"

namespace {

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

bool has_values(char s) { return s == 'c' || s == 'b'; }

// Values first .. first + n - 1 (1-based) lie within an array of `size`.
bool within(int64_t first, int64_t n, size_t size) { return first >= 1 && first - 1 + n <= static_cast<int64_t>(size); }

// The model variable of kept variable kept: the kept-th of status 'c' or 'b'; 0 when none.
int32_t variable_of_kept(int32_t kept) {
  // Counts the variables that carry values until the kept-th is met. With statuses c, B, b, c,
  // kept 3 gives variable 4, because 'B' is not counted. The order inside the condition matters:
  // `seen` may rise only for a variable that has values.
  const auto& tables = wnmzcom1::tables;
  int32_t seen = 0;
  for (int32_t v = 1; v <= tables.numvc; ++v)
    if (has_values(tables.vcstat(v)[0]) && ++seen == kept) return v;
  return 0;
}

}  // namespace

void mzetsp(const program_kind& program, int32_t numvc, const model_tables::text_column& vcstat,
            const model_tables::column<int32_t>& vcwkst, std::span<const float> endsol, std::span<float> simres,
            std::string& errmes) {
  constexpr stops::routine rname{"MZETSP"};
  const qd_callinfo::trace_scope trace("MZETSP");
  // Two 1-based positions that move apart at each 'B' variable, which takes room in the results
  // but none in endsol. For sizes 3 ('c'), 2 ('B') and 4 ('b'), the endsol starts are 1, none and
  // 4, and the result starts are 1, 4 and 6.
  int32_t endsolstart = 1, simresstart = 1;
  for (int32_t v = 1; v <= numvc; ++v) {
    const char s = vcstat(v)[0];
    if (!has_values(s) && s != 'B') continue;
    int32_t size = 0;
    mzcvsiz("vc", v, size, errmes);
    // Tested before anything is written, so a disagreement over the layout stops the run instead
    // of putting values in another variable's place.
    if (vcwkst(v) != simresstart)
      stops::stop(rname, errmes, "E-VCWKST/SimResStart problem", stops::error_class::program);
    if (has_values(s)) {
      if (!within(endsolstart, size, endsol.size()))
        stops::stop(rname, errmes, "E-ENDSOL shorter than the variables", stops::error_class::program);
      // This branch leaves simres alone, so its length is checked only in the other one.
      if (program.istgprog) {
        mz1datcv("mz", "vc", v, endsol, endsolstart, errmes);
      } else {
        if (!within(simresstart, size, simres.size()))
          stops::stop(rname, errmes, "E-SIMRES shorter than the variables", stops::error_class::program);
        std::copy_n(endsol.begin() + (endsolstart - 1), size, simres.begin() + (simresstart - 1));
      }
      endsolstart += size;
    } else if (program.isvantre) {
      if (!within(simresstart, size, simres.size()))
        stops::stop(rname, errmes, "E-SIMRES shorter than the variables", stops::error_class::program);
      std::fill_n(simres.begin() + (simresstart - 1), size, 0.0f);
    }
    simresstart += size;
  }
}

void mzwmve(int32_t numbvc, const model_tables::column<int32_t>& bvcncp, int32_t tbcol,
            const model_tables::column<int32_t>& mvsint, std::string& errmes) {
  constexpr stops::routine rname{"MZWMVE"};
  const qd_callinfo::trace_scope trace("MZWMVE");
  if (tbcol > mvsint.size())
    stops::stop(rname, errmes, "E-TBCOL beyond the convergence records", stops::error_class::program);
  bool listed = false;
  for (int32_t i = 1; i <= tbcol; ++i) {
    if (mvsint(i) <= 0) continue;
    // The kept variable whose running total of components reaches i.
    int32_t kept = 0, before = 0;
    for (int32_t j = 1; j <= std::min<int64_t>(numbvc, bvcncp.size()); ++j) {
      // Turns component i into a variable and a position within it. With lengths 3, 2 and 4, i = 5
      // passes the first variable (before becomes 3) and stops at kept 2, component 5 - 3 = 2. A
      // variable of length 0 is passed over, since `before` is still below i.
      if (before + bvcncp(j) >= i) {
        kept = j;
        break;
      }
      before += bvcncp(j);
    }
    // The model variable serves only as a check that the kept number exists; the label is made
    // from kept itself.
    const int32_t v = kept > 0 ? variable_of_kept(kept) : 0;
    if (v == 0) stops::stop(rname, errmes, "E-I,BVC problem", stops::error_class::program);
    if (!listed) {
      out("%%WARNING. One or more convergence problems have been reported;\\\\n search for '%%Convergence problem' in "
          "your log file to see them.");
      termination::qdwrn("in", 1, "convergence");
      listed = true;
    }
    std::string label(128, ' ');
    int32_t lchar = 0;
    set_labels::mzcvac("vb", kept, true, i - before, {}, ",", false, label, lchar, errmes);
    out(" %% " + label.substr(0, static_cast<size_t>(lchar)) + " in subinterval number " + std::to_string(mvsint(i)) +
        ".");
  }
  if (!listed) return;
  const std::string_view warning = "W-Convergence problems";
  // An empty errmes takes the warning as it is; otherwise the warning is fitted to the present
  // length of errmes. Nothing listed leaves errmes as it was.
  errmes = errmes.empty() ? std::string(warning) : fixed_field::fit(warning, errmes.size());
}

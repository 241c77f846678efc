// sage's routines for the steps of a simulation.
#include "sage/simulation_routines.h"

#include <algorithm>
#include <optional>

#include "core/stops.h"
#include "model_tables/wnmzcom1.h"
#include "sage/equation_data.h"
#include "sage/linearised_equations.h"
#include "sage/newton_errors.h"
#include "sage/sage_c1.h"

namespace sage_simulation {

// The set sizes must be in the model tables before this call. Arrays already allocated are
// skipped, so calling again after a size change keeps their old extents.
void allocate_variables(std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  sage_c5::ssalvc(tables.mmnst, std::span<const int32_t>(tables.ssz.data()), errmes);
}

void linearised_equations(std::span<int32_t> row, std::span<int32_t> column, std::span<float> value,
                          std::span<const float> newton, int64_t& count, std::string& errmes) {
  const sage_linear::equation_data d = sage_linear::current_equation_data(errmes);
  // Written for Newton's method the model tables carry "$del_Newton" after the model's own.
  std::optional<std::span<const float>> errors;
  // Without the extra variable, errors stays empty, which differs from an empty span. The minimum
  // keeps first() within newton: with 120 rows and 200 values it passes 120, with 80 values it
  // passes 80.
  if (wnmzcom1::tables.numvc > sage_linear::variables::in_tables)
    errors = newton.first(std::min(newton.size(), static_cast<size_t>(sage_linear::row_count(d))));
  // The entry count starts at 0 on each call, so entries do not add to those of an earlier one.
  sage_linear::entry_storage out{row, column, value, 0};
  if (sage_linear::write_linearised_equations(d, out, errors) == sage_linear::fill_status::sizes_differ)
    stops::stop(stops::routine{"SAGE_EQUATIONS"}, errmes, "E-Data sizes differ from the set sizes",
                stops::error_class::program);
  count = out.count;
}

void newton_base(std::string& errmes) { sage_newton::calibrate(errmes); }

void newton_errors(std::span<const double> position, std::span<float> errors, std::string& errmes) {
  const sage_linear::equation_data d = sage_linear::current_equation_data(errmes);
  const auto columns = static_cast<size_t>(sage_linear::column_count(d));
  // Longer spans are accepted and cut below to the model's columns and rows, which drops a
  // trailing Newton position; shorter ones stop, since first() must not exceed the size.
  if (position.size() < columns || errors.size() < static_cast<size_t>(sage_linear::row_count(d)))
    stops::stop(stops::routine{"SAGE_NEWTON"}, errmes, "E-Newton errors need every row and column",
                stops::error_class::program);
  sage_newton::errors(position.first(columns), errors.first(static_cast<size_t>(sage_linear::row_count(d))), errmes);
}

std::vector<double> newton_base_values(std::string& errmes) { return sage_newton::base_values(errmes); }

void take_newton_base_values(std::span<const double> values, std::string& errmes) {
  sage_newton::take_base_values(values, errmes);
}

// Gets gdp as the mean of p_PP + d weighted by purchases. With purchases of 30 and 10 and sums of
// 2 and 6, total is 40, change is 60 + 60 = 120 and gdp is 3.
void backsolve(std::span<const double> step, std::span<double> backsolved, std::string& errmes) {
  const stops::routine rn{"SAGE_BACKSOLVE"};
  const sage_linear::equation_data d = sage_linear::current_equation_data(errmes);
  const auto ncom = static_cast<size_t>(d.ncom), nfin = static_cast<size_t>(d.nfin);
  // first_column counts from 1 and step from 0, hence the minus 1.
  const auto pp = static_cast<size_t>(sage_linear::first_column(d, sage_linear::variables::p_pp) - 1);
  const auto dd = static_cast<size_t>(sage_linear::first_column(d, sage_linear::variables::d) - 1);
  // Checked before the loops, which index without bounds checks; step may be longer than needed.
  if (backsolved.size() != 1 || d.vfin.size() != ncom * nfin || d.powtax.size() != ncom ||
      step.size() < dd + ncom * nfin || step.size() < pp + ncom)
    stops::stop(rn, errmes, "E-Backsolve sizes differ from the model's", stops::error_class::program);
  double total = 0.0, change = 0.0;
  for (size_t u = 0; u < nfin; ++u)
    for (size_t c = 0; c < ncom; ++c) {
      // The cast makes the product double, so POWTAX 1.5 and VFIN 20 give 30 without
      // single-precision rounding.
      const double purch = static_cast<double>(d.powtax[c]) * d.vfin[c + u * ncom];
      total += purch;
      change += purch * (step[pp + c] + step[dd + c + u * ncom]);
    }
  // Guards the division below when there are no users, no commodities or only zero purchases.
  if (total == 0.0) stops::stop(rn, errmes, "E-No final purchases to backsolve spending from", stops::error_class::user);
  backsolved[0] = change / total;
}

}  // namespace sage_simulation

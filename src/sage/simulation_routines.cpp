// sage's routines for the steps of a simulation.
#include "sage/simulation_routines.h"

#include "core/stops.h"
#include "model_tables/wnmzcom1.h"
#include "sage/equation_data.h"
#include "sage/linearised_equations.h"
#include "sage/sage_c1.h"

namespace sage_simulation {

void allocate_variables(std::string& errmes) {
  const auto& t = wnmzcom1::tables;
  sage_c5::ssalvc(t.mmnst, std::span<const int32_t>(t.ssz.data()), errmes);
}

void linearised_equations(std::span<int32_t> row, std::span<int32_t> column, std::span<float> value,
                          int64_t& count, std::string& errmes) {
  const sage_linear::equation_data d = sage_linear::current_equation_data(errmes);
  sage_linear::entry_storage out{row, column, value, 0};
  if (sage_linear::write_linearised_equations(d, out) == sage_linear::fill_status::sizes_differ)
    stops::stop(stops::routine{"SAGE_EQUATIONS"}, errmes, "E-Data sizes differ from the set sizes",
                stops::error_class::program);
  count = out.count;
}

}  // namespace sage_simulation

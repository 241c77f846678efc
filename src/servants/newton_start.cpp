// The Newton start on a servant's job file.
#include "servants/newton_start.h"

#include <algorithm>
#include <span>

#include "files/closing.h"
#include "files/units.h"
#include "header_array/classic_reads.h"
#include "header_array/labelled_v3.h"
#include "model_tables/mslave.h"
#include "servants/servant_side.h"
#include "solution_files/record_groups.h"

namespace {

// A header of 64-bit reals, all its values.
std::vector<double> read_doubles(int32_t unit, std::string_view header, std::string& errmes) {
  const int32_t n = record_groups::count_of(unit, "ha", header, true, errmes);
  std::vector<double> values(static_cast<size_t>(std::max(n, 0)), 0.0);
  std::string lname;
  if (n > 0)
    getv3dvc(unit, header, labelled_v3::dims_of({n}), values, 1, labelled_v3::dims_of({}), labelled_v3::dims_of({n}),
             false, lname, errmes);
  return values;
}

}  // namespace

void put_newton_start(int32_t unit, const newton_start& start, std::string& errmes) {
  put_doubles(unit, "NWTB", start.base, "Base point of the Newton errors", errmes);
  put_doubles(unit, "NWSS", start.simulation, "Simulation's state at the start of the subinterval", errmes);
}

std::optional<newton_start> job_newton_start(std::string& errmes) {
  const quiet_exchange_files quiet(errmes);
  int32_t unit = open_old_exchange_file(mslave::thisslavejobinfofile, "E-Unable to open Slave Job file", "MZRJSL", errmes);
  std::optional<newton_start> start;
  if (record_groups::count_of(unit, "ha", "NWTB", false, errmes) >= 0)
    start = newton_start{read_doubles(unit, "NWTB", errmes), read_doubles(unit, "NWSS", errmes)};
  clnwhf(unit, "keep", errmes);
  qdunit("end", unit, errmes);
  return start;
}

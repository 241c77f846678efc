// The Newton start on a servant's job file.
#include "servants/newton_start.h"

#include "files/closing.h"
#include "files/units.h"
#include "model_tables/mslave.h"
#include "servants/servant_side.h"
#include "solution_files/record_groups.h"

// Both headers are written whatever their length, even for an empty base, so leaving them out is
// the caller's decision; job_newton_start relies on the two being there together.
void put_newton_start(int32_t unit, const newton_start& start, std::string& errmes) {
  put_doubles(unit, "NWTB", start.base, "Base point of the Newton errors", errmes);
  put_doubles(unit, "NWSS", start.simulation, "Simulation's state at the start of the subinterval", errmes);
}

std::optional<newton_start> job_newton_start(std::string& errmes) {
  const quiet_exchange_files quiet(errmes);
  int32_t unit = open_old_exchange_file(mslave::thisslavejobinfofile, "E-Unable to open Slave Job file", "MZRJSL", errmes);
  std::optional<newton_start> start;
  // "NWTB" alone decides: a count of 0 still gives a start, a negative one gives none and "NWSS"
  // is not looked at.
  if (record_groups::count_of(unit, "ha", "NWTB", false, errmes) >= 0)
    start = newton_start{get_doubles(unit, "NWTB", true, errmes), get_doubles(unit, "NWSS", true, errmes)};
  // Reached with or without a start, so the unit is given back either way, after its file is
  // closed.
  clnwhf(unit, "keep", errmes);
  qdunit("end", unit, errmes);
  return start;
}

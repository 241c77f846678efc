// What a master hands its servants for the Newton errors of a model written for Newton's
// method: the base point the errors are measured from (the data at the start of the
// simulation, in the model's own layout) and the simulation's state at the start of the
// servant's subinterval (the position of its data from the start of the simulation, per
// entry of the steps' state), so that the servant of any subinterval measures the errors
// from where the run alone measures them. Two headers of the job file, 64-bit reals:
// "NWTB" the base point, "NWSS" the state (docs/work_files.md).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct newton_start {
  std::vector<double> base;
  std::vector<double> simulation;
};

// The two headers to the open header-array file on unit (a job file being written).
void put_newton_start(int32_t unit, const newton_start& start, std::string& errmes);
// The Newton start of this servant's job file; none when the job file has not one (its
// master's model reports no Newton errors, or the file was written by hand).
std::optional<newton_start> job_newton_start(std::string& errmes);

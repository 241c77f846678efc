// What the master's first step hands to its servants beside the job file's own headers:
// the pivot-reuse state its first factorisation left (the pivot sequences of every
// diagonal block, whether they are reused, and the saved matching and block order), the
// state that the next factorisation of every calculation starts from. It is one integer
// header "PIVS" of the job file (docs/work_files.md gives its layout).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "command_file/sim_settings.h"
#include "sparse_lu/analysis.h"

struct first_step_pivots {
  std::vector<pivot_save> pivs;  // m_ma50flo's pivot sequences by block (element 0 unused)
  bool attempt_reuse = false;
  ma48mod::ma48mod_t order;      // the saved matching and block order
};

// The state as one list of integers, and back; a list that does not hold a whole state
// stops ("E-Pivot state on the job file does not fit").
std::vector<int32_t> pivot_state_list(const first_step_pivots& p);
first_step_pivots pivot_state_of(const std::vector<int32_t>& list, std::string& errmes);
// The "PIVS" header written to, or read from, the open header-array file on `unit`.
void put_first_step_pivots(int32_t unit, const first_step_pivots& p, std::string& errmes);
first_step_pivots get_first_step_pivots(int32_t unit, std::string& errmes);

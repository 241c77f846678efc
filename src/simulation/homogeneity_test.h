// The check of an automated homogeneity simulation (routine MZTHSIM): the expected value
// of every endogenous result, the largest errors by kind of variable, the values file of
// the expected results, and the family's three programs run beside this one (FENDRU2B
// writes the Solution file of expected results, KIRVET turns each Solution file into a
// ".sol" file, KELTAV compares the two), whose comparison is copied into the LOG file.
//
// Reads the variable tables and what it is handed: the test's kind, the simulation's
// results and the Solution file.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/table_columns.h"

namespace homogeneity_test {

// The programs' names in the installation folder (no suffix on this system).
inline constexpr const char* fendru2b_program = "fendru2b";
inline constexpr const char* kirvet_program = "kirvet";
inline constexpr const char* keltav_program = "keltav";

// Checks the results of the homogeneity simulation of `kind` (the Command file's automated
// homogeneity test: 'n' nominal, 'r' real) whose Solution file, named slnfil, is
// open on slnun (slnop true). The Solution file is closed while the programs run and is open again,
// positioned at its end, on return (slnop true). errmes receives "W-Some variables have
// Value/Price/Quant type not specified" when a variable's type is unspecified.
// results: the simulation's results the test reads.
struct simulation_results {
  const model_tables::column<int32_t>& endcmp;  // endogenous components of each condensed variable
  const model_tables::column<int32_t>& endlst;  // the endogenous components where not all are
  const model_tables::column<float>& endsol;    // the results of the endogenous components
  const model_tables::column<float>& prelev;    // the levels values before the simulation
};
void mzthsim(char kind, const simulation_results& results, int32_t slnun, bool& slnop, std::string_view slnfil,
             std::string& errmes);

}  // namespace homogeneity_test

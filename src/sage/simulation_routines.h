// What sage gives the steps of a simulation: its variables and updated values allocated
// for the current set sizes, its linearised equations at the current data in the condensed
// system's numbering, and its update routines in the order of its UPDATE statements.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model_program/generated_model.h"
#include "sage/update_routines.h"

namespace sage_simulation {

void allocate_variables(std::string& errmes);

// The entries of the linearised equations at the current data (sage_linear's numbering,
// which is the condensed system's: every variable is condensed).
void linearised_equations(std::span<int32_t> row, std::span<int32_t> column, std::span<float> value,
                          std::span<const float> newton, int64_t& count, std::string& errmes);

// Newton's method: the base point (the current data) and the Newton errors of the rows at
// positions of the columns of the 14 variables (the Newton variable's position, when
// given, is left out).
void newton_base(std::string& errmes);
void newton_errors(std::span<const double> position, std::span<float> errors, std::string& errmes);
// The base point as a list of values, and back (sage_newton's layout).
std::vector<double> newton_base_values(std::string& errmes);
void take_newton_base_values(std::span<const double> values, std::string& errmes);

// The backsolved variable gdp from its equation E_gdp at the current data:
// SUM PURCH gdp = SUM_c,u PURCH(c,u) (p_PP(c) + d(c,u)), PURCH = POWTAX VFIN. `step` holds
// the step changes of the condensed columns (sage_linear's numbering from 0), `backsolved`
// gets gdp's.
void backsolve(std::span<const double> step, std::span<double> backsolved, std::string& errmes);

inline constexpr std::array<model_sequence::update_routine, 5> updates{
    sage_updates::u00001, sage_updates::u00002, sage_updates::u00003, sage_updates::u00004, sage_updates::u00005};

}  // namespace sage_simulation

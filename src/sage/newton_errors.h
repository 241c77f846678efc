// sage written for Newton's method: the Newton error of every individual equation, the
// residual of its levels equation at the levels of the current data, in the form whose
// total differential is the linearised equation (left side minus right side), so that a
// pass that shocks "$del_Newton" by 1 alone moves the data by one Newton correction.
//
// The levels are the base point of the simulation moved by the positions of the current
// data: per column of the 14 variables (their numbering, column-major), 100 ln(L / L0) for
// a percentage-change variable, the change itself for walras. The base point has basic and
// factor prices 1: quantities are the base values, PP and T are POWTAX, E(u) the user's
// purchases, ETOT their sum, XBAR the factor totals; A and CPI make zero profit and the
// numeraire hold. ALPHA, BETA, GAMMA, THETA and CSHR are the shares of the base data.
// Every routine here stops on failure.
#pragma once
#include <span>
#include <string>
#include <vector>

namespace sage_newton {

// Takes the current data as the base point (the data at the start of the simulation).
void calibrate(std::string& errmes);
// The base point as one list of 64-bit reals, and back (what a master hands its servants,
// so that they measure the errors from its base): the counts of commodities, factors and
// final users, then the logs of the base levels, ALPHA, BETA, GAMMA, THETA and CSHR.
// Without a base point: stop (class program); a list that does not hold a base point of
// the model's current sizes: stop ("E-Newton base point does not fit this model").
std::vector<double> base_values(std::string& errmes);
void take_base_values(std::span<const double> values, std::string& errmes);
// The Newton errors of all rows into errors (one per row) at the given positions (one
// per column of the 14 variables). Without a base point, or with sizes that differ from the
// base point's: stop (class program).
void errors(std::span<const double> position, std::span<float> errors, std::string& errmes);

}  // namespace sage_newton

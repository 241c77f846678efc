// The model's update routines: the updated values of the coefficients that a simulation
// moves, from their current values and the values of the variables (percentage changes).
// The UPDATE statements 75 to 78 are product updates, new = old (1 + v1/100) (1 + v2/100):
// u00001 VINT(c,j) with p(c) and z(c,j), u00002 VFAC(f,j) with w(f) and x(f,j), u00003
// VFIN(c,u) with p(c) and d(c,u), u00004 POWTAX(c) with t(c); u00005 moves PP(c), the levels
// of p_PP, with p_PP(c). Each value is computed in double precision and rounded once. The
// coefficients, their updated values and the variables must be allocated for the current
// set sizes.
// Every routine here stops on failure.
#pragma once
#include <string>

namespace sage_updates {

void u00001(std::string& errmes);
void u00002(std::string& errmes);
void u00003(std::string& errmes);
void u00004(std::string& errmes);
void u00005(std::string& errmes);

}  // namespace sage_updates

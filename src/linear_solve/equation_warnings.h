// The end-of-run summary of the warnings that equations were not satisfied very
// accurately (routine YLRENS): their count, whether they fell in subintervals that were
// redone, and too many of them turned into an error after all files are complete.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>

// nwens: all such warnings of the run (ylwens.nwens); nwensalloksubint: those in
// subintervals that were not redone (0 without automatic accuracy). More than 100 that
// count set errmes to "E-Too many equations not well satisfied".
void ylrens(int32_t nwens, bool autacc, int32_t nwensalloksubint, std::string& errmes);

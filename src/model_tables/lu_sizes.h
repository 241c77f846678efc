// Starting capacities of the LU work arrays chosen in the Command file ("start with MMNZ
// = ..." and its MMNZ1 and MMNZ2 forms).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Module mzstmnz: the start values the main program keeps; -1 when not given. The LU
// workspace takes each as a lower bound of its own estimate.
struct mzstmnz_t {
  int32_t stmnz = -1, stmnz1 = -1, stmnz2 = -1;
  void reset() { *this = mzstmnz_t{}; }
};
extern mzstmnz_t mzstmnz;

// Reads the "start with MMNZ2/MMNZ1/MMNZ =" statements once (MMNZ2 only for callers "mz"
// and "kv"), reconciles them with the LU routines in use (use48: MA48, else MA28) and
// reports them. Values not given stay -1; without a Command file nothing is read or
// printed. Any other "start with" statement stops the run.
void mzsnz(std::string_view caller, bool use48, int32_t& stmnz, int32_t& stmnz1, int32_t& stmnz2,
           std::string& errmes);

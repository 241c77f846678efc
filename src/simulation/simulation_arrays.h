// Work arrays of a simulation (module kvinc5, command_file/sim_settings.h) and the results
// vector of all variables (module simres0): the allocators the run sequence calls at the
// end of the preliminary pass. Each stores its argument n in the family's size variable
// and allocates its arrays with n elements (none for n below 1), filled with the family's
// start values; an array already allocated, or memory that cannot be had, stops the run
// with the routine's upper-case name, the caller's status text, class allocation
// (status 5014). all_sim1, all_scal and allsrw free their arrays first when they are
// allocated, so they may be called again. A run that does not simulate calls each with 1.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

#include "core/table_columns.h"

namespace kvinc5_alloc {
void allsh(int32_t n, std::string& errmes);       // shock (mmshk)
void allbnc(int32_t n, std::string& errmes);      // endsol, pndsol (mbncol), 0
void all_sol1(int32_t n, std::string& errmes);    // fulsol, cpmsol, 0
void all_lstsol(int32_t n, std::string& errmes);  // lstsol, n x (mmsbt + 1) (dim1_lstsol), -167.123
void all_mstsol(int32_t n, std::string& errmes);  // mstsol, n x (mmsbt + 1) x dmstsl (dim1_mstsol), 0
void all_levres(int32_t n, std::string& errmes);  // levres (dlevres)
void allsrw(int32_t n, std::string& errmes);      // simrw (dsimrw)
void allfga(int32_t n, std::string& errmes);      // vnfga (dvnfga)
void allmv(int32_t n, std::string& errmes);       // the convergence monitor (dimmv): 0, 0, blank
void alldatnfga(int32_t n, std::string& errmes);  // datnfga (dimdatnfga)
// rhs, itrefy, itrefr, itrfar, itrefaccwarnvalues, itrfdr with n, iww with 9 n, ikeep1 with
// 10 n + 7 (dkeep1).
void all_sim1(int32_t n, std::string& errmes);
void all_scal(int32_t n, std::string& errmes);    // rscal, cscal (dscal)
}  // namespace kvinc5_alloc

// Module simres0: the simulation results of all variables.
struct simres0_t {
  int32_t dsmres = 0;
  model_tables::column<float> simres;
  void reset() { *this = simres0_t{}; }
};
extern simres0_t simres0;

namespace simres0_alloc {
void allsmr(int32_t n, std::string& errmes);  // simres (dsmres)
}  // namespace simres0_alloc

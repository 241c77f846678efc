// Work arrays of a simulation (module kvinc5, command_file/sim_settings.h) and the results
// vector of all variables (module simres0): the allocators the run sequence calls at the
// end of the preliminary pass. Each stores its argument n in the family's size variable
// and allocates its arrays with n elements (none for n below 1), filled with the family's
// start values; an array already allocated, or memory that cannot be had, stops the run
// with the routine's upper-case name, the caller's status text, class allocation
// (status 5014). all_sim1, all_scal and allsrw free their arrays first when they are
// allocated, so they may be called again. A run that does not simulate calls each with 1.
// The deallocators of dall_sol1, dallmv and dallbnc need every array of their family
// allocated (else class deallocation, status 1); the others free what is allocated.
// Memory sharing: a family whose switch of mzmemwf is on can be written to its work file
// (rewound first, so that it holds one saved state) and held at one element or none
// until its restore routine reads it back; each array is one record sequence.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/stops.h"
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
void all_newterr(int32_t n, std::string& errmes); // newterr (newterr_dim)
void allmnr(int32_t n, std::string& errmes);      // cumcol, n x (mmsbt + 1) (mmnrow)
// The per-column arrays (mmncol): colptr with n + 1 entries (the end of the last column
// too), shenv n x (mmsbt + 1), the others n; lhsmap and cpfsol 0, cpxnap and cpshap blank.
void allmnc(int32_t n, std::string& errmes);
void allmli(int32_t n, std::string& errmes);      // exlst, endlst, shlst, sblist (mmlist)
// prelev, pstlev, prelvi, pstlvi (mmlval), freed first when allocated; 0 with initialise.
void alllva(int32_t n, bool initialise, std::string& errmes);

void dall_newterr(std::string& errmes);
void dall_mstsol(std::string& errmes);  // also dim1_mstsol = 0
void dall_lstsol(std::string& errmes);
void dall_sol1(std::string& errmes);
void dall_levres(std::string& errmes);
void dallmv(std::string& errmes);
void daldatnfga(std::string& errmes);
void dalfga(std::string& errmes);
void dallbnc(std::string& errmes);
}  // namespace kvinc5_alloc

// Saving the families to their work files and reading them back (module mzmemwf).
namespace kvinc5_memory {
// With shows_mstsol, prints mstsol; with usemstsolwk, writes ntowrite values of each of its
// columns (subtotal outer, calculation inner) and holds it at one element.
void mzwdmstsol(int32_t ntowrite, bool shows_mstsol, std::string& errmes);
// With usemstsolwk, allocates mstsol again at mbncol and, with doread, reads its columns
// back (ntoread: the count of each); with shows_mstsol prints it.
void mzarmstsol(bool doread, int32_t& ntoread, bool shows_mstsol, std::string& errmes);
// tbcol values of the column (thissubto, thismstsl) of mstsol into workarray, from memory
// or from the work file; a column outside the calculations, the subtotals or (in memory)
// the array stops ("E-ThisSubto or ThisMSTSL out of expected range").
void readpartmstsol(int32_t thissubto, int32_t thismstsl, std::span<float> workarray, std::string& errmes);
// The first totrow rows of the column (subtotal j from 0, calculation k) of mstsol in
// memory, whose columns are mbncol apart between steps; a column beyond the array stops
// ("E-Multi-step solutions too short") as routine who.
std::span<float> mstsol_rows(int32_t k, int32_t j, int32_t totrow, stops::routine who, std::string& errmes);
// With usesol1wk, writes fulsol and cpmsol (ntowrite values each) and, for "gragg" and
// "midpt", the columns of lstsol, which is then held at one element; always frees fulsol
// and cpmsol.
void mzwdsol1(int32_t ntowrite, std::string_view method, std::string& errmes);
// With usesol1wk, allocates fulsol and cpmsol (and for "gragg" and "midpt" lstsol) again at
// mbncol and, with doread, reads them back.
void mzarsol1(bool doread, int32_t& ntoread, std::string_view method, std::string& errmes);
// The convergence monitor: written (usemvwk) and freed; freed, allocated at max(1, tnummv)
// and read back (doread and usemvwk); the write and the read step alone.
void mzwdmv(std::string& errmes);
void mzarmv(bool doread, std::string& errmes);
void mzwmvk(std::string& errmes);
void mzrmvk(std::string& errmes);
// The grading names: written (usefgawk); freed, allocated at tvnfga and read back (doread
// and usefgawk); the read step alone. mzardatnfga frees datnfga and allocates it at tdatnfga.
void mzwfga(std::string& errmes);
void mzarfga(bool doread, std::string& errmes);
void mzrfga(std::string& errmes);
void mzardatnfga(std::string& errmes);
// With usesimwk: the levels arrays (tlval values, when tlval > 0), the kept solutions
// (tbcol) and the column arrays lhsmap, cpfsol, cpxnap, cpshap (totcol) written when
// dowrite; the levels arrays held at one element, the kept solutions and the column arrays
// but colptr and shenv freed.
void mzwdsimwk(int32_t totcol, bool dowrite, std::string& errmes);
// With usesimwk: everything mzwdsimwk freed allocated again (levels at max(1, tlval), kept
// solutions at mbncol, columns at mmncol) and read back; a count that differs from tlval,
// tbcol or totcol stops ("E-NHERE,TLVAL problem" and its kin).
void mzarsimwk(int32_t totcol, std::string& errmes);
}  // namespace kvinc5_memory

// Module kvinc7: the size of the store of the updated coefficients' values, in values
// (the memory total of the updated coefficients, at least 1, plus 1); set by the run
// sequence at the end of the preliminary pass.
struct kvinc7_t {
  int64_t ducmemudx = 0;
  void reset() { *this = kvinc7_t{}; }
};
extern kvinc7_t kvinc7;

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

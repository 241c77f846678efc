// The allocators of the simulation work arrays and the results vector, with the freeing first of
// those that may be called again.
#include "simulation/simulation_arrays.h"

#include <algorithm>

#include "command_file/sim_settings.h"
#include "core/state_registry.h"

simres0_t simres0;

namespace {
const state_registry::registrar reg{state_registry::rank::simulation, "simres0", [] { simres0.reset(); }};

// Frees the columns that are allocated (the allocators that may be called again).
template <class... C>
void free_allocated(C&... cols) {
  ((cols.allocated() ? cols.release() : void()), ...);
}
}  // namespace

namespace kvinc5_alloc {

void allsh(int32_t n, std::string& errmes) {
  kvinc5.mmshk = n;
  model_tables::alloc_once("ALLSH", errmes, n, kvinc5.shock);
}

void allbnc(int32_t n, std::string& errmes) {
  kvinc5.mbncol = n;
  model_tables::alloc_once("ALLBNC", errmes, n, kvinc5.endsol, kvinc5.pndsol);
}

void all_sol1(int32_t n, std::string& errmes) {
  model_tables::alloc_once("ALL_SOL1", errmes, n, kvinc5.fulsol, kvinc5.cpmsol);
}

void all_lstsol(int32_t n, std::string& errmes) {
  auto& k = kvinc5;
  k.dim1_lstsol = n;
  model_tables::alloc_once("ALL_LSTSOL", errmes, int64_t{std::max(n, 0)} * (k.mmsbt + 1), k.lstsol);
}

void all_mstsol(int32_t n, std::string& errmes) {
  auto& k = kvinc5;
  k.dim1_mstsol = n;
  model_tables::alloc_once("ALL_MSTSOL", errmes,
                           int64_t{std::max(n, 0)} * (k.mmsbt + 1) * std::max(k.dmstsl, 0), k.mstsol);
}

void all_levres(int32_t n, std::string& errmes) {
  kvinc5.dlevres = n;
  model_tables::alloc_once("ALL_LEVRES", errmes, n, kvinc5.levres);
}

void allsrw(int32_t n, std::string& errmes) {
  kvinc5.dsimrw = n;
  free_allocated(kvinc5.simrw);
  model_tables::alloc_once("ALLSRW", errmes, n, kvinc5.simrw);
}

void allfga(int32_t n, std::string& errmes) {
  kvinc5.dvnfga = n;
  model_tables::alloc_once("ALLFGA", errmes, n, kvinc5.vnfga);
}

void allmv(int32_t n, std::string& errmes) {
  auto& k = kvinc5;
  k.dimmv = n;
  model_tables::alloc_once("ALLMV", errmes, n, k.mvmaxp, k.mvmaxc, k.mvmeap, k.mvmeac, k.mvsint, k.mvxtpc);
}

void alldatnfga(int32_t n, std::string& errmes) {
  kvinc5.dimdatnfga = n;
  model_tables::alloc_once("ALLDATNFGA", errmes, n, kvinc5.datnfga);
}

void all_sim1(int32_t n, std::string& errmes) {
  auto& k = kvinc5;
  free_allocated(k.rhs, k.itrefy, k.itrefr, k.itrfar, k.itrefaccwarnvalues, k.itrfdr, k.iww, k.ikeep1);
  const int64_t m = std::max(n, 0);
  k.dkeep1 = 10 * n + 7;
  model_tables::alloc_once("ALL_SIM1", errmes, m, k.rhs, k.itrefy, k.itrefr, k.itrfar, k.itrefaccwarnvalues,
                           k.itrfdr);
  model_tables::alloc_once("ALL_SIM1", errmes, 9 * m, k.iww);
  model_tables::alloc_once("ALL_SIM1", errmes, 10 * m + 7, k.ikeep1);
}

void all_scal(int32_t n, std::string& errmes) {
  auto& k = kvinc5;
  k.dscal = n;
  free_allocated(k.rscal, k.cscal);
  model_tables::alloc_once("ALL_SCAL", errmes, n, k.rscal, k.cscal);
}

}  // namespace kvinc5_alloc

namespace simres0_alloc {
void allsmr(int32_t n, std::string& errmes) {
  simres0.dsmres = n;
  model_tables::alloc_once("ALLSMR", errmes, n, simres0.simres);
}
}  // namespace simres0_alloc

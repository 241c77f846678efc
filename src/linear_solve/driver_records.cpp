/*
 * Defines the shared records of the driver and registers a reset for each with the state registry,
 * all at rank linear_solve. A reset assigns a freshly constructed record, so the members return to
 * the defaults given in their declarations.
 */
#include "linear_solve/driver_records.h"

#include "core/state_registry.h"

mzsin1_t mzsin1;
ylwens_t ylwens;
nwnz_t nwnz;
ylnz2_t ylnz2;
mzpiv2lh2_t mzpiv2lh2;
ma28h_t ma28h;

namespace {
using state_registry::rank;
using state_registry::registrar;
const registrar reg_sin{rank::linear_solve, "mzsin1", [] { mzsin1.reset(); }};
const registrar reg_wens{rank::linear_solve, "ylwens", [] { ylwens.reset(); }};
const registrar reg_nwnz{rank::linear_solve, "nwnz", [] { nwnz.reset(); }};
const registrar reg_nz2{rank::linear_solve, "ylnz2", [] { ylnz2.reset(); }};
const registrar reg_piv{rank::linear_solve, "mzpiv2lh2", [] { mzpiv2lh2.reset(); }};
const registrar reg_28h{rank::linear_solve, "ma28h", [] { ma28h.reset(); }};
}  // namespace

// The routines that the runtime reaches a coefficient or variable of the model through by
// its number: allocation and release, the views of its storage, and the copy of its values.
// They hand the model's own part to the store routines of store_services.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "coefficients/coefficient_views.h"

// The real values of coefficient csno (its array in the model's store), or the pool bytes
// of a string-valued one; stops with "E-Coeff not allocated" when the coefficient has no
// storage.
void mzctp(int32_t csno, coefficient_views& views, std::string& errmes);
// The updated values of coefficient csno (the views stay reset for one the model does not
// update).
void mzutp(int32_t csno, coefficient_views& views, std::string& errmes);
// The values of variable vcno (the views stay reset for a model without variables).
void mzvtp(int32_t vcno, coefficient_views& views, std::string& errmes);

// Allocates (doalloc) coefficient csno unless it is allocated and records its size,
// extents and multipliers; with doalloc false refills an allocated one (doinit).
void mzal1cv2(bool doalloc, bool doinit, int32_t csno, std::string& errmes);
// mzal1cv2(true, true, ...).
void mzal1c(int32_t csno, std::string& errmes);
// Frees coefficient csno.
void mzda1c(int32_t csno, std::string& errmes);

// The current values of coefficient ("cs") or variable ("vc") number, or the updated values
// of a coefficient (copy_updated), into real_out from position real_start (1-based), an
// integer coefficient's into int_out from int_start: mzcuvtvsd without the double copy.
// caller "mz" or "kv". A coefficient that the model does not update stops ("E-Invalid CSNO").
void mzcuvtv(std::string_view caller, std::string_view kind, int32_t number, bool copy_updated,
             std::span<float> real_out, int64_t real_start, std::span<int32_t> int_out, int64_t int_start,
             std::string& errmes);

// Allocation of the model's variables and release of its updated values, by the model's
// store routines (nothing for a model without them).
void ssalvc(int32_t mmnst, std::span<const int32_t> ssz, std::string& errmes);
void ssdauc();

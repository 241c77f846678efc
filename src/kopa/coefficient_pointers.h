// Generated routine of the model: the views through which the runtime reaches the
// storage of a coefficient by number.
#pragma once
#include <cstdint>
#include <string>

#include "statements/coefficient_views.h"

// The real (single or double precision, as the program keeps real coefficients) or
// integer values of coefficient csno, or the pool bytes of a string-valued one; stops
// with "E-Coeff not allocated" when the coefficient has no storage.
void mzctp(int32_t csno, coefficient_views& views, std::string& errmes);

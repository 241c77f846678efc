// The current data of the linearised equations taken from the model's store: the sizes of
// COM, FAC and FIN and the arrays VINT, VFAC, VFIN and POWTAX as they stand (the data of
// the current step, once the updates have moved them).
// Every routine here stops on failure.
#pragma once
#include <string>

#include "sage/linearised_equations.h"

namespace sage_linear {

// The views stay valid until the four coefficients are freed or reallocated. A coefficient
// that is not allocated stops ("E-Coeff not allocated", class program).
equation_data current_equation_data(std::string& errmes);

}  // namespace sage_linear

// The model's equation-name hook: the name of one individual equation as the residual check
// of the linear system reports it, "E_x("fac1","com2")": the equation's name and the
// elements of its arguments. Individual equations are numbered equation after equation,
// within one equation column-major over its arguments (first argument fastest), as the rows
// of the linearised equations are; the set sizes and elements are the run's.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

namespace sage_equations {

// name: 128 characters, blank-padded; lchar its length without the padding. A number
// outside the individual equations stops (class program, "E-Unexpected EQNUM").
void qdeqn1(int32_t eqnum, std::string& name, int32_t& lchar, std::string& errmes);

}  // namespace sage_equations

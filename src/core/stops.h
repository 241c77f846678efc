// The one way a routine fails: its status text set to the message (70 characters) and the
// central error stop under the routine's name, which does not come back.
//
//   stops::stop(stops::routine{"MZUTCA"}, errmes, "E - csno out of range", stops::error_class::program);
//
// The routine's name is a type of its own, so that it cannot change places with the text.
// Every routine here stops on failure.
#pragma once
#include <string>
#include <string_view>

#include "core/fixed_field.h"
#include "core/termination.h"

namespace stops {

using termination::error_class;
using termination::routine;

[[noreturn]] inline void stop(routine r, std::string& errmes, std::string_view text, error_class cls) {
  errmes = fixed_field::fit(text, 70);
  termination::stop(r, errmes, cls);
}

}  // namespace stops

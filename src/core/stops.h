// The one way a routine fails: its status text set to the message (70 characters) and the
// central error stop under the routine's name, which does not come back.
//
//   stops::stop(stops::routine{"MZUTCA"}, errmes, "E - csno out of range", stops::error_class::program);
//
// `stop_as_given` is the same stop with the text left as given (not cut or padded), for a
// status text that the caller reads whole.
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

[[noreturn]] inline void stop_as_given(routine r, std::string& errmes, std::string_view text, error_class cls) {
  errmes = text;
  termination::stop(r, errmes, cls);
}

[[noreturn]] inline void stop(routine r, std::string& errmes, std::string_view text, error_class cls) {
  stop_as_given(r, errmes, fixed_field::fit(text, 70), cls);
}

}  // namespace stops

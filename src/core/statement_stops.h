// The stop of the set routines: the status text set to the message (70 characters) and
// the central error stop under the routine's name, which does not come back.
// Every routine here stops on failure.
#pragma once
#include <string>
#include <string_view>

#include "core/fixed_field.h"
#include "core/termination.h"

namespace statement_stops {

[[noreturn]] inline void stop(std::string_view rname, std::string& errmes, std::string_view text,
                              termination::error_class cls) {
  errmes = fixed_field::fit(text, 70);
  termination::stop(termination::routine{rname}, errmes, cls);
}

}  // namespace statement_stops

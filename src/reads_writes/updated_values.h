// Updated values made current: the values an UPDATE statement computed copied over the
// coefficient's current values, for one coefficient or, at the start of a pass, for every
// updated coefficient.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Copies the updated values of coefficient csno over its current values, all of them or,
// with usearginfo, over the argument sets and elements given (the value mover's
// convention).
void mzutca(int32_t csno, bool usearginfo, std::span<const int32_t> argsetno, std::span<const int32_t> argeltno,
            bool ignorepostsimss, int32_t numsstouse, std::string& errmes);
// At the start of a pass: the updated values of every updated coefficient over its current
// values.
void mzutcall(std::string& errmes);

namespace updated_values {
// "Coefficient is "NAME" - not updated" and the stop, unless csno is an updated real
// coefficient of the ordinary part.
void require_updated(std::string_view rname, int32_t csno, std::string& errmes);
}  // namespace updated_values

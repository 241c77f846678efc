// Upward calls of the arithmetic-problem checks. A fatal problem found after a
// generated formula is handed to the statement-execution area's arithmetic error report
// (mzier, registered by mzier_register_hooks()); the manual reference that ends a
// report or warning comes from the manual-reference area (qdmanref::manreftt). An empty
// hook is skipped: without mzier the check stops the run itself, without manreftt the
// reference line is left out.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace arith_hooks {

// The arithmetic error report of a generated routine; ends the run through the error
// stop unless errmes already begins with 'E'.
extern void (*mzier)(int32_t ier, int32_t axtun, std::string& errmes);
// Prints the manual reference for the topic identifier; oldmess is the older form.
extern void (*manreftt)(std::string_view manrefid, std::string_view oldmess, std::string& errmes);

}  // namespace arith_hooks

// Closure and shock statements of the Command file. mzclos only looks whether the
// Command file holds a closure, shocks and final-level shocks, and leaves every statement
// free for the later processing; read_closure turns the statements into the closure and
// the shocks of a simulation over the caller's variables (the condensed variables), as
// component pointer lists and shock values. The statement forms read:
//   exogenous <items> ;   endogenous <items> ;   (items as in cmf_variable_lists.h;
//                                                  all statements of each kind add up)
//   rest exogenous ;   rest endogenous ;          (every component not named yet)
//   swap <items> = <items> ;                      (the exogenous components before "="
//                                                  become endogenous, the endogenous ones
//                                                  after it exogenous; as many on each side)
//   shock <item> = <number> <number> ... ;        (one value per component, in the order
//   shock <item> = uniform <number> ;              the item names them; blanks or commas
//                                                  separate the values)
// An item of a swap or shock statement is a variable with its component numbers or its
// argument list. The simulation set-up copies the result into its shared records.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "variables/variable_list.h"

namespace closure_statements {

// Whether the Command file holds a closure (doclos), shocks (doshck, looked for only with
// a closure) and a shock whose value depends on the data (isfnlv: a final-level
// statement, a "rate%" in a shock statement, or shock values from a coefficient). With
// an automatic homogeneity simulation to do (homogeneity_test), all three are true. Takes
// no statement.
void mzclos(bool homogeneity_test, bool& doclos, bool& doshck, bool& isfnlv, std::string& errmes);

// A closure with its shocks as pointer lists over the caller's variables (entry v - 1
// for variable v): per variable the count of exogenous, endogenous and shocked
// components, and for the variables chosen in part their component numbers, joined in
// variable order and increasing within a variable.
struct closure_and_shocks {
  std::vector<int32_t> excmp, endcmp, shcomp;
  std::vector<int32_t> exlst, endlst, shlst;
  int32_t texlst = 0, tndlst = 0, tshlst = 0;
  // The shocked components' values: variable after variable, within a variable by
  // increasing component number (the order of its shock list).
  int32_t tshock = 0;
  std::vector<float> shock;
};

// Reads every exogenous, endogenous, rest, swap and shock statement of the stored Command
// file (taking them) into the closure and shocks over vars; the closure must have as many
// endogenous components as the model has equations (numeq). A mistake in the statements
// is the user's (class 15500), shown at its statement where one is at fault; statements
// of the forms this program does not read (ashock, tshock, final-level shocks, closures
// from files) are refused the same way.
closure_and_shocks read_closure(const variable_selection::variable_list& vars, int32_t numeq, std::string& errmes);

}  // namespace closure_statements

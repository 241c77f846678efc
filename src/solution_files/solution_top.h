// The top of a simulation's Solution file, after its opening headers (routine MZSSIM):
// the description of every variable, the closure and the shocks over the kept variables
// (condensed and backsolved), the cumulatively-retained endogenous components, the
// verbal description, the model identity, the sets block and the kept variables' headers;
// then the CND work file with the cumulatively-retained (and XAC-retained) components.
// The two analyse-closure runs instead end with a Solution file holding the closure and
// zero results; the policy-closure one first replaces the shocks by a coded comparison
// with the closure of a base Solution file.
//
// Reads the model tables, kvinc1 (condensed and kept variables, closure counts), kvinc5
// (lists and shocks), the run files and the run settings; sets wnmzcom1's smnd,
// kvinc1.tcndr and the CND work-file flags of mzmemwf.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace solution_top {

// action "all", "notstss" (all but the sets block) or "juststss" (the sets block alone).
// lhrhdn: the shock values are read back from the shock work file first. ssl other than
// 'n' makes the cumulative answer 'b'. autacc: automatic accuracy, for the verbal
// description asked at the terminal. npassa is not used.
void mzssim(std::string_view action, bool lhrhdn, char ssl, int32_t npassa, bool autacc, std::string& errmes);

// Whether the top of the Solution file has been written in this run.
bool top_written();

// The cumulatively-retained endogenous components the top recorded, as a component
// pointer list over the kept variables: per variable the number retained, then the
// component numbers of the partly retained ones in order. Empty before the top.
struct component_list {
  std::vector<int32_t> counts, list;
};
const component_list& cumulatively_retained();
// The XAC-retained components (those of the Extrapolation Accuracy file), the same way;
// empty without extrapolation.
const component_list& xac_retained();

}  // namespace solution_top

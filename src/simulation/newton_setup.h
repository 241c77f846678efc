// Newton's method as this system runs it: Euler's method whose steps may carry a Newton
// correction in their shocks, each step followed by a number of correction passes. Before
// every pass of a model with equations, mznewt decides whether the pass is a step, which
// shocks it takes and how many correction passes follow it, from the Newton settings of
// the run or, when the run asks, from the user.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace newton_setup {

// What mznewt decides for a pass.
struct newton_pass {
  bool dostep = true;  // the pass performs a step of the calculation
  // "u" usual shocks, "c" usual shocks plus a Newton correction, "n" no step.
  char newtan = ' ';
  int32_t newtca = 0;  // Newton correction passes that follow this step
};

// The run's Newton settings (newtl, newtc, newti): the user chooses at each step (nwtask);
// else the shocks of every step (nwtucd, 'c' with a Newton correction added, 'u' usual),
// the correction passes after each step (nwtcad) and the extra ones after the last
// (nwtext).
struct newton_settings {
  bool nwtask = false;
  char nwtucd = 'c';
  int32_t nwtcad = 2, nwtext = 4;
};

// The pass: the extrapolation pass (isextp), equations done on it (doeq), the preliminary
// pass (prelim), a simulation is done (pgdsim); kstepa the current step of multi-step
// calculation kmstsl of nmstsl. usenwt: Newton's method is in use; method: the stored
// solution method (6 characters). npassa, the passes of the current calculation, grows by
// the correction passes chosen. A method other than Euler's with Newton's method stops
// the run (class 15500), also before the preliminary pass.
newton_pass mznewt(const newton_settings& settings, bool isextp, bool doeq, bool usenwt, int32_t kstepa,
                   int32_t& npassa, std::string_view method, int32_t kmstsl, int32_t nmstsl, bool prelim, bool pgdsim,
                   std::string& errmes);

}  // namespace newton_setup

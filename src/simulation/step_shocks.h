// The shocks of one step. The shock work file holds the total shock of every shocked
// component; mzpshk splits them over the steps of a multi-step calculation (a change
// shock evenly, a percentage-change shock so that the step shocks compound exactly to
// the total), mznwsh puts the unit shock of a Newton correction in. Both work in place on
// the shock vector: its values variable after variable in condensed-variable order.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace step_shocks {

// The condensed variables as the shock vector runs over them: names (cvcnam), types
// (cvctp: "p" percentage change, "c" change, "n" values used as they stand) and the
// number of shocked components of each (shcmp); entry k - 1 is variable k.
struct shocked_variables {
  std::span<const std::string> cvcnam, cvctp;
  std::span<const int32_t> shcmp;
};

// Where the split is: step kstep of subinterval ksint of nsint, kstepa the pass within
// multi-step calculation kmstsl of nstep steps; mstsl the step counts of all the
// calculations (entry k - 1 is calculation k); with automatic accuracy (autacc) the
// current subinterval starts at the fraction sidone of the whole and has length silen.
struct step_position {
  int32_t kstep = 1, kstepa = 1, nstep = 1, ksint = 1, nsint = 1, kmstsl = 1;
  std::span<const int32_t> mstsl;
  bool autacc = false;
  double sidone = 0.0, silen = 1.0;
};

// The run's state that the split reads: the accurate complementarity run (cpdoac), steps
// of varying length (cpvrsl) with the current step's length and the part of the
// subinterval done (cpslen, cpsdon), whether the method as read is Gragg's, and the
// debug options 43 (compounding form) and 223 (insist on Gragg).
struct split_settings {
  bool cpdoac = false, cpvrsl = false;
  double cpslen = 0.0, cpsdon = 0.0;
  bool gragg = false, compound = false, insist_gragg = false;
};
// The settings as the run's records hold them now.
split_settings split_settings_of_run();

// Turns the tshock total shocks in shock(1 .. tshock) into the shocks of the step. A
// tolerated unsuitable Gragg shock (debug option 223) leaves "W-Gragg not suitable this
// shock" in errmes.
void mzpshk(const step_position& step, const split_settings& settings, const shocked_variables& vars,
            int32_t tshock, std::span<float> shock, std::string& errmes);

// The Newton shock: the first component of "$del_Newton" gets 1; action "add" keeps the
// other shocks, "only" sets them to 0.
void mznwsh(std::string_view action, const shocked_variables& vars, int32_t tshock, std::span<float> shock,
            std::string& errmes);

}  // namespace step_shocks

// The check of the shocked components after a multi-step calculation: in a solved system
// every exogenous component's result must be its shock (0 when not shocked). A failure
// does not stop the run: it is recorded in shsolcheck, which the run sequence reports at
// the end of the run. Bad arguments and inconsistent lists stop the run.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// Records shsolcheck1 and shsolcheck2: some check of the run failed; the size of the last
// recorded failure; the number of failures found in the run; the lines (80 characters
// each, the unused ones blank) that describe the first failure (the last one when debug
// option 197 shows every failure).
struct shsolcheck_t {
  bool shsolcheckfatalerror = false;
  float shsolcheckerrorreal = 0.0f;
  int32_t numshsolfatalerrors = 0;
  std::array<std::string, 5> shsolcheckmess{std::string(80, ' '), std::string(80, ' '), std::string(80, ' '),
                                            std::string(80, ' '), std::string(80, ' ')};
  void reset() { *this = shsolcheck_t{}; }
};
extern shsolcheck_t shsolcheck;

namespace shock_check {

// A component pointer list over the condensed variables: counts (entry v - 1 for variable
// v) and the joined list of the variables chosen in part.
struct pointer_list {
  std::span<const int32_t> counts, list;
};

// What one check compares. Model variables: status letters (vcstat) and sizes (ncp);
// condensed variables: names and sizes. stored_ex, stored_sh: the closure and shocks of
// the shock work file; current_ex: the current closure (an unshocked component is judged
// only when exogenous in both closures); used_sh: the list that places
// the values of shock. solution: one value per component of every condensed or
// backsolved variable in model order. label gives the label of component c of model
// variable v.
struct check_inputs {
  std::span<const std::string> vcstat;
  std::span<const int32_t> ncp;
  std::span<const std::string> cvcnam;
  std::span<const int32_t> cvcncp;
  pointer_list stored_ex, stored_sh, current_ex, used_sh;
  std::span<const float> shock;
  std::span<float> solution;
  std::function<std::string(int32_t v, int32_t c)> label;
};

// Where the check runs: whencalled "endmstsl" (after multi-step calculation kmstsl),
// "endint" (end of subinterval ksint) or "end" (end of the run, where the solution of
// every shocked component is then set to its exact shock).
struct check_moment {
  std::string_view whencalled;
  int32_t kmstsl = 1, ksint = 1;
};

// Compares and records the failures in shsolcheck; returns the number of new failures.
int32_t check_solution(const check_moment& when, const check_inputs& in, std::string& errmes);

// Routine MZCSHS on the run's records: the stored closure and shocks from the shock work
// file on swkun, the shocks of the current subinterval (sidone, silen) or of the whole
// simulation, and the cumulative solution of calculation kmstsl ("endmstsl") or of the
// simulation. pgdocpsim is not used.
void mzcshs(std::string_view whencalled, int32_t swkun, int32_t kmstsl, int32_t ksint, bool pgdocpsim, double sidone,
            double silen, std::string& errmes);

}  // namespace shock_check

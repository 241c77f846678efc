// How a simulation is solved, settled first by the run file set (routine MZONDF): the
// solution method, the step counts of up to three multi-step calculations, whether the
// results are extrapolated, the number of subintervals and the settings of Newton's method.
// They are read from the Command file, values given on the command line take precedence,
// and each is checked and echoed. The results go to the run state the loops read:
// kvinc1.method, kvinc5.nmstsl and kvinc5.mstsl, mzrun1.nsint, newtl, newtc and newti.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace solution_method {

// Multi-step calculations a simulation can do at most.
constexpr int32_t dmstsl = 3;

// Solution settings given on the command line ("-meth=", "-steps=", "-msc=", "-si=").
struct command_line {
  bool methodset = false;
  std::string method = std::string(6, ' ');
  bool stepsset = false;
  std::string steps = std::string(40, ' ');
  // Which of the calculations to do: "1", "2", "3", "12", "13" or "23". A choice that
  // names a calculation beyond those the steps give is refused.
  bool mscset = false;
  std::string msc = std::string(6, ' ');
  bool numsubintset = false;
  int32_t numsubint = 0;
};

// What the settings decide besides the run state.
struct outcome {
  bool extrap = false;  // the results are extrapolated (more than one calculation)
  bool usenwt = false;  // Newton's method is used (in: asked for by the run options)
  // The method (6 characters) and the step counts of the calculations as settled: views of
  // the run state.
  std::string_view method{};
  std::span<const int32_t> mstsl{};
};

// The defaults of every run, also of one without a simulation: one calculation, no
// extrapolation, no method.
void set_defaults();

// In a simulation: the method, Newton's statements, the steps, their checks and echoes,
// the subintervals and the final checks. `autacc`: automatic accuracy is on. Without a
// Command file no statement is read: the method and steps come from the command line or
// stay as preset (Gragg's method).
void read_solution_method(const command_line& cl, bool iscmdf, bool autacc, outcome& res, std::string& errmes);

// Settings automatic accuracy cannot go with (routine MZCAA): Newton's method, the
// low-memory options (lowmem, ndewk, scshm, ucshm), no final updates (!doud), SUP or SSL.
void mzcaa(bool usenwt, bool lowmem, bool scshm, bool ndewk, bool ucshm, bool doud, char sup, char ssl,
           std::string& errmes);

}  // namespace solution_method

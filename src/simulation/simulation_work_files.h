// The second half of the run file set (routine MZONDF): the work files that carry results
// between the steps, subintervals and multi-step calculations of a simulation (named from
// the Solution file's root, so that each run's files are its own), the checks of settings
// that cannot go together, and the memory-sharing choice that moves large arrays into work
// files. Units and open flags are in run_files::record and mzmemwf; the work files stay
// open for the run and go at its end (or at a stop) with the rules of the unit table. A
// run without a simulation opens none of them and only settles the flags.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace simulation_work_files {

// A servant's files, named by its master: its Solution file (in its work folder), the SLC
// file it opens as an existing file and the copies of its master's work files it opens for
// reading and writing; with its calculation (2 or 3; 1 under debug option 145).
struct servant_files {
  bool isslave = false;  // this run is a servant
  int32_t kmstsl = 0;
  std::string_view solution{}, slc{}, pwk{}, iwk{}, pns{}, ens{}, sbt{};
};

// What the run file set has settled before the work files.
struct context {
  bool pgdsim = false;      // the run simulates
  bool pgdoeq = false;      // the model has equations
  bool pgdocp = false;      // the model has complementarities
  bool iscmdf = false;      // a Command file drives the run
  bool extrap = false;      // the results are extrapolated
  bool svef = false;        // a new Equations file is saved
  std::string root;         // the Solution file's name without ".sl4" (simulation)
  bool cmrtok = false;      // the Command file's root is known
  std::string cmroot;       // and is this
  std::string_view prognv;  // program name and version
  // The solution method, the step counts of the multi-step calculations and automatic
  // accuracy, as the run file set settled them (simulation).
  std::string_view method{};
  std::span<const int32_t> mstsl{};
  bool autacc = false;
  // Settled before the run file set: the debug options (element 0 unused), a servant's
  // files, the subtotal statements, real coefficients held in double precision, Newton
  // errors reported at the end, "complementarity do_acc_run = no".
  std::span<const bool> debg{};
  servant_files servant{};
  int32_t nsubto = 0;
  bool usedoublec = false, rnwterrend = false, cpskac = false;
};

// Before the Display file, in a simulation: the names of the EWK and UWK files, the
// Extrapolation Accuracy file when asked for, and the shock (SWK) and pivot (PWK) work
// files.
void open_accuracy_and_shock_files(const context& cx, std::string& errmes);

// After the RDT and assertion-failure files: the DWK file of the Gragg and midpoint methods,
// the IWK file of several subintervals, automatic accuracy or a Newton-error report at the
// end, the EWK file and the E2K file.
void open_step_work_files(const context& cx, std::string& errmes);

// After the work files, in every run: the subintervals back to one unless extrapolating or
// "path", the checks of settings that cannot go together, the subtotal work files, the
// (empty) AAL file of automatic accuracy, the memory-sharing choice with its work files and
// the current-step-subtotals work file.
void after_work_files(const context& cx, std::string& errmes);

}  // namespace simulation_work_files

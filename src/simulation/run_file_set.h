// The run's file set (routine MZONDF): read once per run, before the model's logical data
// files are opened, it reads the range-test and accuracy settings, names and opens the
// run's own files and writes the opening headers of the new Solution, Equations and
// coefficient-value files. A data job (no equations, no simulation) opens the CVL file when
// the Command file asks for one, the Display file when the model displays, the RDT file and
// the assertion-failure file. A simulation first settles its method, steps and subintervals
// (solution_method.h) and opens its Solution file, SLC, UDC and AVC files and its work
// files (simulation_work_files.h); a model with equations may save a new Equations file,
// or start from an earlier run's Equations file. Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <optional>
#include <string>
#include <string_view>

#include "simulation/opening_headers.h"
#include "simulation/simulation_work_files.h"
#include "simulation/solution_method.h"

namespace run_file_set {

// Automatic-accuracy settings given on the command line.
struct accuracy_command_line {
  bool automaticaccuracy = false;
  bool figuresset = false;
  int32_t figures = 0;
  bool percentset = false;
  float percent = 0.0f;
  bool criterionset = false;
  std::string criterion = std::string(10, ' ');
};

// What the run's start settled before the run file set: the debug options (element 0
// unused), a servant's files, the program's run (the opening headers name it), the forms
// of new Equations and Solution files ("ha" or "4b"), Newton errors reported from the start
// and at the end, real coefficients held in double precision, "complementarity do_acc_run
// = no" and the subtotal statements. Views of the run's records (settings_of_run).
struct run_settings {
  std::span<const bool> debg{};
  simulation_work_files::servant_files servant{};
  opening_headers::program_run program{};
  std::string_view eqfilewritetype{}, slfilewritetype{};
  bool rnwterrinit = false, rnwterrend = false;
  bool usedoublec = false, cpskac = false;
  int32_t nsubto = 0;
};
run_settings settings_of_run();

// What the main program passes.
struct request {
  bool pgdoeq = false;   // the model has equations
  bool pgdods = false;   // the program displays, so it needs a Display file
  bool pgdsim = false;   // the run simulates
  bool pgdocp = false;   // the model has complementarities
  bool pgdms = false;    // the program can simulate (the model has updates)
  std::string_view prognv;  // program name and version
  std::string_view prname;  // program name (its first 6 characters name the writer of a Solution file)
  int32_t dsppw = 132;      // Display-file page width
  int32_t axtun = 0;        // Auxiliary Table file
  accuracy_command_line command_line;
  solution_method::command_line solution;  // method, steps and subintervals of the command line
  bool udcset = false;                     // "-udc": write a UDC file
  run_settings run;
};

// What the run file set decides for the main program.
struct response {
  bool extrap = false;  // the results of the simulation are extrapolated
  bool pgdoeq = false;  // the run does the model's equations (false when it neither
                        // simulates nor saves an Equations file nor uses Newton's method)
};

// In a simulation with a Command file: scaling, automatic accuracy with its figures,
// percent, criterion and minimum subinterval, and the range test of updated and
// extrapolated values, each echoed (into run_files::record.accuracy).
void read_simulation_accuracy(const accuracy_command_line& cl, std::string& errmes);
// In every run: the range test of initial values, echoed.
void read_initial_range_test(bool pgdsim, bool iscmdf, std::string& errmes);

// The run file set. A run may start from an earlier run's Equations file and SLC file
// ("use equations file", "use slc file"), which it opens to read. A servant's Solution
// file, and the work files named from it, lie in its work folder ("servant-output"); it
// writes no Equations file and no UDC or AVC file, and opens the SLC file its master gave.
void mzondf(const request& rq, response& res, std::string& errmes);
// The Solution file's name (with ".sl4") as the set-up of a simulation takes it from the
// Command file ("solution file =", else the Command file's root), none when neither gives
// one; nothing is opened or printed.
std::optional<std::string> solution_file_name(std::string& errmes);

}  // namespace run_file_set

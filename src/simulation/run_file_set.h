// The run's file set (routine MZONDF): read once per run, before the model's logical data
// files are opened, it reads the range-test and accuracy settings, names and opens the
// run's own files and writes the opening headers of the new coefficient-value file. A data
// job (no equations, no simulation) opens the CVL file when the Command file asks for one,
// the Display file when the model displays, the RDT file and the assertion-failure file.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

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

// What the main program passes.
struct request {
  bool pgdoeq = false;   // the model has equations
  bool pgdods = false;   // the program displays, so it needs a Display file
  bool pgdsim = false;   // the run simulates
  bool pgdocp = false;   // the model has complementarities
  std::string_view prognv;  // program name and version
  int32_t dsppw = 132;      // Display-file page width
  int32_t axtun = 0;        // Auxiliary Table file
  int32_t thisslavekmstsl = 0;  // in a servant run, its calculation (2 or 3)
  accuracy_command_line command_line;
};

// In a simulation with a Command file: scaling, automatic accuracy with its figures,
// percent, criterion and minimum subinterval, and the range test of updated and
// extrapolated values, each echoed (into run_files::record.accuracy).
void read_simulation_accuracy(const accuracy_command_line& cl, std::string& errmes);
// In every run: the range test of initial values, echoed.
void read_initial_range_test(bool pgdsim, bool iscmdf, std::string& errmes);

// The run file set. The branches of simulations and of models with equations are not
// part of this program: such a run stops (class program) where they begin.
// Returns its status in errmes.
void mzondf(const request& rq, std::string& errmes);

}  // namespace run_file_set

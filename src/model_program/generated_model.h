// What a program of one model gives the main program to run with (the shape of what the
// model compiler generates; kopa's and sage's are written by hand): the
// program's identity and creation date, the root name of its auxiliary files, the model's
// statement sequence and the registration of its routines in the services of the lower
// areas. A model's own process entry hands its record to model_main.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace model_sequence {

// The main program's values that the statement routines read, and the three they change.
struct pass_arguments {
  int32_t ksinta = 1, kmstsl = 1, kstepa = 1;  // subinterval heads passed, calculation, step
  bool autacc = false;                        // automatic accuracy
  double silen = 1.0;                         // length of the subinterval
  float minsil = 1.0e-6f;                     // smallest subinterval length allowed
  char minsfl = 's', udrtst = 'b', inrtst = 'y';  // range-test settings
  bool sertab = true;  // set elements read with the model compiler's syntax (SET statements)
  bool doud = false;   // the pass produces updated data (TRANSFER statements)
  bool fstpas = false; // first pass after the preliminary pass
  bool ovok = true;        // out: cleared when a value lies outside its range
  bool contsi = true;      // out: the range check's continue flag
  bool caivdone = false;   // the end-of-pass range check has run in this pass
};

// One statement-sequence routine: a stretch of the model's statements in source order.
using statement_routine = void (*)(pass_arguments& a, std::string& errmes);

// One update routine: the updated values of one coefficient from its current values and
// the values of the variables (their changes over the step).
using update_routine = void (*)(std::string& errmes);

// What a model with equations gives the steps of a simulation.
struct simulation_routines {
  // Allocates the variables' values and the updated values for the current set sizes.
  void (*allocate_variables)(std::string& errmes) = nullptr;
  // The linearised equations at the current data as (row, column, value) entries into the
  // three arrays, rows the individual equations, columns the components of all variables
  // (both 1-based, the condensed system's numbering). count is set to the number of
  // entries also when it exceeds the arrays' length; then only that many were written.
  // A model written for Newton's method (its last variable "$del_Newton") writes newton[r],
  // the Newton error of row r, in that variable's column; newton is empty otherwise.
  void (*linearised_equations)(std::span<int32_t> row, std::span<int32_t> column, std::span<float> value,
                               std::span<const float> newton, int64_t& count, std::string& errmes) = nullptr;
  // Newton's method: takes the current data as the base of the positions (at the start of
  // the simulation), and the Newton error of every row at the data whose positions (per
  // column, from the base: 100 ln(L/L0), or the change) are given. Null: no Newton errors.
  void (*newton_base)(std::string& errmes) = nullptr;
  void (*newton_errors)(std::span<const double> position, std::span<float> errors, std::string& errmes) = nullptr;
  // The base point as a list of 64-bit reals in the model's own layout, and back: what a
  // master hands its servants, so that they measure the Newton errors from its base.
  std::vector<double> (*newton_base_values)(std::string& errmes) = nullptr;
  void (*take_newton_base_values)(std::span<const double> values, std::string& errmes) = nullptr;
  // The model's update routines in the order of its UPDATE statements.
  std::span<const update_routine> updates;
  // The backsolved variables of a step: from the step's changes of the condensed system's
  // columns (`step`, in column order) at the current data, the changes of the components of
  // the backsolved variables (`backsolved`, in the order of the kept variables and their
  // components), each from its own equation. Absent in a model without backsolved variables.
  void (*backsolve)(std::span<const double> step, std::span<double> backsolved, std::string& errmes) = nullptr;
};

}  // namespace model_sequence

struct generated_model_t {
  std::string_view prognv;            // identity text (70 characters when blank-padded)
  std::string_view years;             // years of the family's copyright, on the banner
  std::string_view progkind;          // program kind, the program name in the run-control store
  int32_t program_version = 0;        // run-control integer 15
  std::string_view caller;            // "mz": the caller word of a generated program
  std::string_view trace_root;        // root of the call trace
  std::string_view datepg;            // when the compiler generated the program and its auxiliary files
  int32_t generation_release = 0;     // release of the compiler
  std::string_view generation_qddir;  // installation folder at generation time
  std::string_view auxiliary_root;    // root name of the auxiliary statement and table files
  int32_t rqvno = 0;                  // version of the auxiliary statement file required
  // The statement-sequence routines in the order in which a pass calls them.
  std::span<const model_sequence::statement_routine> statements;
  // Registers the model's routines in the services records of the lower areas.
  void (*register_hooks)() = nullptr;
  // A model with equations: its routines for the steps of a simulation (empty otherwise).
  model_sequence::simulation_routines simulation;
};

// The model this program runs, as model_fresh_run set it; none set stops (internal).
const generated_model_t& this_model();
// Sets it: done by model_fresh_run, and by a test that runs parts of the main program.
void set_this_model(const generated_model_t& model);

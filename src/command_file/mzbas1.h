// Module mzbas1: the program flags, auxiliary-file names and accuracy-face minimums of the
// command line; the command-line parameters and the new Command file; the members the
// option statements set; the precision of real coefficients, updated values and variables
// and the run's scratch folder; and the set-expression tables with the evaluator's work
// stacks. It lives here, below the model tables and the main program, so that the
// Command-file routines can reach it; the set-expression allocators and reader are in
// model_tables/set_expression_tables.h.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/table_columns.h"

namespace mzbas1 {

inline constexpr int32_t ncmfparams = 10;  // command-line parameters of a Command file

struct mzbas1_t {
  // Program flags, auxiliary-file names and the accuracy-face minimums of the command line.
  bool istgprog = true;   // a MERIX-generated program
  bool isvantre = false;  // the interpreter
  std::string axsfil = std::string(512, ' '), axtfil = std::string(512, ' ');
  bool minvfacesetcommandline = false, mindfacesetcommandline = false;
  bool minoallvfacesetcommandline = false, minoalldfacesetcommandline = false;
  int32_t minvfaceintcommandline = 0, mindfaceintcommandline = 0;
  int32_t minoallvfaceintcommandline = 0, minoalldfaceintcommandline = 0;

  // Command-line parameters and the new Command file.
  std::array<bool, ncmfparams> cmfparamset{};
  std::array<std::string, ncmfparams> cmfparam = blank_params();  // 512 each
  std::array<int32_t, ncmfparams> lencmfparam{};
  bool newcmfsetcommandline = false;
  std::string newcmfnamecommandline = std::string(512, ' ');
  bool newcmffilewritten = false;
  std::string origcmfname = std::string(512, ' ');

  // Set by the option statements: failed assertions 'y' fatal, 'w' warn, 'n' ignore;
  // homogeneity test kind and automatic homogeneity simulation, 'r' real, 'n' nominal,
  // blank none.
  char doasch = 'y';
  char homotypetocheck = ' ';
  char autohomosimtodo = ' ';

  // Precision of real coefficients, updated values and variables (settled by the main
  // program from the table file's coefficient precision before the tables are used), and
  // the run's scratch folder of low-memory data jobs.
  bool usedoublec = false;  // real coefficients carry their values in double precision
  bool usedoubleu = false;  // updated values likewise
  bool usedoublev = false;  // variables likewise
  std::string progscratchdir = std::string(512, ' ');

  // Failed assertions: limit and count of their warnings, most failing positions kept per
  // assertion, failing positions of the current assertion, and the assertion-failure
  // values file: its unit, name and the headers written to it in this run (shared with the
  // arithmetic-error report; "0001" to "9999").
  int32_t mxaswn = 0, naswn = 0, mxassfailpos = 0, numassfailpos = 0;
  int32_t assertfailunit = 0;
  std::string assertfailfilename = std::string(512, ' ');
  int32_t numheadassertfailwritten = 0;
  // The MXI file the model compiler read (header "TSFN" of the table file), named in the
  // reports of failed assertions.
  std::string mxifilename = std::string(256, ' ');

  // Data jobs (no equations, no variables): free each coefficient after the last statement
  // of the pass that needs it (low memory), and keep no coefficient in memory between
  // statements, each going to its own scratch file (minimum memory).
  bool datamaniplowmem = false, datamanipminmem = false;

  // The largest residual ratios of the whole simulation, by the size of the equation's
  // terms (at least 1, at least 0.01, smaller), raised by the residual checks.
  float maxresidrat1wholesim = 0.0f, maxresidrat2wholesim = 0.0f, maxresidrat3wholesim = 0.0f;

  // Set expressions: the terms of every set's expression and the singleton element names
  // as the auxiliary table file carries them ("NTSE", "SXPA", "NSSG", "SSGA").
  int32_t dimntermssetexp = 0, dimsetexparray = 0, dimnumsetsingleton = 0, dimsetsingletonarray = 0;
  model_tables::column<int32_t> ntermssetexp;     // per set: terms of its expression
  model_tables::column<int32_t> setexparray;      // all terms, set after set
  model_tables::column<int32_t> numsetsingleton;  // per set: singletons of its expression
  model_tables::text_column setsingletonarray{12};
  // Evaluator stacks: sets, operators, elements.
  int32_t dimsetexpstack = 0, topsetexpstack = 0;
  model_tables::column<int32_t> setexpstartstack, setexpsizestack, setexpstposstack, setexpendposstack;
  int32_t dimsetexpopstack = 0, topsetexpopstack = 0;
  model_tables::text_column setexpopstack{1};
  model_tables::column<int32_t> setexpoppostack;
  int32_t dimsetexpeltstack = 0, topsetexpeltstack = 0;
  model_tables::fixed_text_column setexpeltstack{12};
  model_tables::fixed_text_column setexplongeltstack{40};

  void reset() { *this = mzbas1_t{}; }

 private:
  static std::array<std::string, ncmfparams> blank_params() {
    std::array<std::string, ncmfparams> p;
    p.fill(std::string(512, ' '));
    return p;
  }
};

extern mzbas1_t mzbas1_vars;

}  // namespace mzbas1

// Units (mzun1) and open flags (mzlg1) of the auxiliary statement and table files and of
// the EXS action file; the generated formula routines pass the table file's unit to the
// arithmetic-error report.
struct mz_auxiliary_units_t {
  int32_t axsun = 0, axtun = 0, exsun = 0;
  bool axsop = false, axtop = false, exsop = false;
  void reset() { *this = mz_auxiliary_units_t{}; }
};
extern mz_auxiliary_units_t mz_auxiliary_units;

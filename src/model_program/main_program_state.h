// State of the main program (its run flags, auxiliary-file names and the units of the
// auxiliary files are in the records of module mzbas1, command_file/mzbas1.h): the
// settings its own command-line words fill, and the results of the option phase that later phases read. One instance each;
// reset() restores the start values (for tests).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "command_file/mzbas1.h"

// Settings filled by the main program's command-line words, with their defaults.
struct command_line_settings_t {
  bool numsubintsetcommandline = false;
  int32_t numsubintcommandline = 0;
  bool solutionmethodsetcommandline = false;
  std::string solutionmethodcommandline = std::string(6, ' ');
  bool automaticaccuracysetcommandline = false;
  bool autaccpercentsetcommandline = false;
  float autaccpercentcommandline = 0.0f;
  bool autaccfiguressetcommandline = false;
  int32_t autaccfigurescommandline = 0;
  bool autacccriterionsetcommandline = false;
  std::string autacccriterioncommandline = std::string(10, ' ');
  bool stepssetcommandline = false;
  std::string stepscommandline = std::string(40, ' ');
  bool multistepcalcssetcommandline = false;
  std::string multistepcalcscommandline = std::string(6, ' ');
  bool udcsetcommandline = false;
  // The main program's own requests.
  bool request_transpose = false;      // "tr"
  bool request_no_pivot_reuse = false; // "nrp"
  bool request_ma28 = false;           // "m28"
  bool request_no_simulation = false;  // "nosim"
  bool request_no_postsim = false;     // "nps"
  // Servant start: the calculation this servant does and its work folder.
  int32_t thisslavekmstsl = 0;
  std::string thisslaveworkdir = std::string(512, ' ');
  void reset() { *this = command_line_settings_t{}; }
};
extern command_line_settings_t command_line_settings;

// Results of the option phase that later phases read.
struct option_phase_results_t {
  int32_t nexfl = 0, nexst = 0, nexss = 0, nexwr = 0, nexds = 0, nexig = 0, nextr = 0;
  std::string informativeprognv = std::string(70, ' ');
  std::string role = std::string(7, ' ');  // "master ", "servant" or blank
  bool pgdocp = true;
  bool isrpt = false;
  int32_t rptun = 0;
  float start_cpu = 0.0f;
  void reset() { *this = option_phase_results_t{}; }
};
extern option_phase_results_t option_phase_results;

// The run-options screen (mzcop, drawn by mzdop) and the display options screen
// (mzcxo1, drawn by mzdxo1): a three-letter code selects an option, "-" and the code
// deselects it, "?" and the code (or "??") asks for help, "/" redraws the screen and an
// empty line ends the selection.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "command_file/run_settings.h"

// The display options screen's choices, owned by the run-options screen while it runs.
struct display_screen_state {
  bool tdws = false;   // DWS: displays and terminal writes at all steps
  bool ttwc = false;   // TWC: terminal writes in column order
  bool tdpl = false;   // DPL in effect
  int32_t dsppl = 58, xdsppl = 58;
  bool tdpw = false;   // DPW in effect
  int32_t dsppw = 132, xdsppw = 132;
  bool tddc = false;   // DDC in effect
  int32_t dspdec = 6, ddec = 6;
  bool tdpn = true;    // DPN: new page only when needed
  bool td1c = false;   // D1C: one-dimensional arrays as a column
  bool tdoi = false;   // DOI: omit "identical" row messages
  bool tnel = false;   // NEL: no element labels on text files
};

// Runs the display options dialogue until an empty line. tbat and tsti (Stored-input
// mode, 'n' none) decide whether an invalid code is asked again or stops the run.
void mzcxo1(bool tbat, char tsti, display_screen_state& d, std::string& errmes);
// Draws the display options screen.
void mzdxo1(const display_screen_state& d, std::string& errmes);

// Screen-only flags of the run-options screen that the drawing needs.
struct run_screen_marks {
  bool tbat = false, tbpr = false, tsif = false, tlog = false;
  char tsti = 'n';
  bool tnwe = false, tssi = false, tm28 = false, tcr = false;
};

// Sets every run option it owns to its default, then shows the run-options screen and
// reads selections until the Command file is opened (code CMF, or "-cmf" on the command
// line) or an empty line ends the selection. caller "mz" or "kv".
void mzcop(std::string_view caller, main_settings_t& ms, std::string_view prognv,
           std::string& errmes);
// Draws the run-options screen.
// Stops on failure.
void mzdop(std::string_view caller, const main_settings_t& ms, const run_screen_marks& marks,
           std::string& errmes);

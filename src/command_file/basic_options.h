// The basic options shared by the family's programs: batch, brief prompts, Stored-input
// and SIF files, the LOG file, the run-report file, keeping the temporary log, files to
// delete at the end and how header arrays are written. Each has a three-letter code.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The choice state carried from one option to the next (tsti: 'n' none, 'u' taking
// inputs from a Stored-input file, 'a' adding to an incomplete one). The chooser at
// start-up leaves its final state here, where the run-options screen and the main
// program take it up.
struct basic_choice_t {
  bool tbat = false, tbpr = false;
  char tsti = 'n';
  bool tsif = false, tlog = false;
  bool tlogop = true;  // the temporary log is still open
  bool trpt = false, kptlog = false;
  void reset() { *this = basic_choice_t{}; }
};
extern basic_choice_t basic_choice;

// The units of the files the options open (Stored-input, SIF and LOG file), kept from
// one switch to the next.
struct basic_option_units_t {
  int32_t stiun = 0, sifun = 0, logun = 0;
  // The LOG mode letter of a "-log" / "-lon" LOG file that opens once the Command file's
  // "file" statements are known (blank: none waits); meanwhile logun is the temporary log.
  char pending_log_letter = ' ';
  void reset() { *this = basic_option_units_t{}; }
};
extern basic_option_units_t basic_option_units;

// Switches one option on ("+") or off ("-"); its message goes to the field mes.
// Stops on failure.
void qdpbop(std::string_view onoff, std::string_view curopt, bool& tbat, bool& tbpr, char& tsti, bool& tsif,
            bool& tlog, std::string& mes, std::string_view prognv, bool& tlogop, bool& trpt, bool& kptlog,
            std::string& errmes);
// Chooses the basic options from the command-line keys and, unless jstcml, the menu.
void qdcbop(std::string_view prognv, bool docommandline, bool jstcml, std::string& errmes);
// Opens the LOG file named by "-log" / "-lon" when it waits for the Command file (an
// existing file that the Command file names): the files the run reads are all known then,
// so the LOG file cannot replace one of them. The temporary log's contents go into it, as
// when it opens at start-up.
void open_command_line_log(std::string& errmes);
// Applies the final state.
void qdsbop2(bool tbat, bool tbpr, bool initialisedebg, std::string& errmes);
void qdsbop(bool tbat, bool tbpr, std::string& errmes);

// The main program of a generated model program and the routines of its start-up, its
// command-line words, its option phase and its reports.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "model_program/generated_model.h"
#include "model_tables/auxiliary_files.h"

// The whole run of the model's program; ends by throwing run_stop.
[[noreturn]] void model_main(const generated_model_t& model);
// Its two parts: every shared record as a new run has it with the hooks of every area and
// of the model registered, then the run itself (a test may change the run's services in
// between).
void model_fresh_run(const generated_model_t& model);
[[noreturn]] void model_run();

// Start-up: run-control defaults, date and start stamp, temporary log, command-line keys,
// basic options (always when alwaysbasic, else only for "-sti", "-log" or "-lon") and
// the banner.
// Returns its status in errmes.
void qdstrt(std::string_view prognv, std::string_view years, bool showyears, bool alwaysbasic,
            std::string_view progkind, int32_t prveri, std::string& errmes);
// The program name: the first 8 characters of prname, upper case, in the run-control
// letters 31 to 38.
void qdsprn(std::string_view prname, std::string& errmes);
// The program name back: 8 characters into a field longer than 8, else its first
// characters.
void qdprn(std::string& prname);
// Month 1..12 as its English name in a 12-character field; blank for any other value.
void inttomonthstr(std::string& monthstr, int32_t month);

// The main program's entry steps before its command-line words: run flags, call trace,
// defaults, start-up and the checks after it.
void mz_program_start(std::string& errmes);
// The main program's own command-line words (the other words that start-up kept).
void mz_command_line_words(std::string& errmes);
// The option and Command-file phase, up to the opening of the auxiliary files.
// Returns its status in errmes.
void mz_option_phase(std::string& errmes);

// Identity report: the MXI and STI files MERIX used, and the informative identity text.
void mzipnv(std::string_view caller, std::string_view prognv, int32_t axtun, std::string& informativeprognv,
            std::string& errmes);
// The identity text shortened: a generated program's phrase removed, or the interpreter's
// "<name v<version> <Mon> <year>>".
void abtpnv(std::string_view caller, std::string_view prognv, std::string& abbreviatedprognv,
            std::string& errmes);
// Three-letter month abbreviation of a month name.
void ssmnth(std::string_view longmonth, bool& foundmonth, std::string& shortmonth, std::string& errmes);

// Capability summary: one line per kind of action this run can do.
void wncdpd(int32_t unit, int32_t neqpg, int32_t tnumce, int32_t numeq, int32_t ndspg, int32_t nwrpg,
            int32_t naspg, int32_t ntrpg, bool skpsmd, bool pgdsim, bool nacfat, std::string& errmes);

// The program and its two auxiliary files must come from the same run of MERIX: their
// dates (40 characters) must agree; datext receives the table file's date.
void mzcaxd(std::string_view caller, std::string_view datexs, std::string& datext, int32_t axtun,
            std::string_view datepg, std::string& errmes);
// The auxiliary files must come from the release and compiler of this build.
void mzcgrn(int32_t axtun, std::string& errmes);

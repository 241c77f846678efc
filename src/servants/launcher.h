// The launcher of the servants (docs/work_files.md, "Servant work folders"): before the
// servants start, the master writes each servant's work folder (job, set, SLC, Command and
// auxiliary files) and then starts the servant as a child process: this program
// (/proc/self/exe) with "-servant<k>=<folder>", without a command interpreter, after the
// words of the launch command in KOPA_SERVANT_LAUNCH (split at blanks; unset or empty:
// the servant is started directly). The child processes are watched without waiting.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "servants/first_step_exchange.h"
#include "servants/newton_start.h"
#include "simulation/run_files.h"

// The servants' processes (entry k - 1 for calculation k): 0 when none was started.
struct servant_processes_t {
  std::array<int32_t, 3> pid{};
  std::array<bool, 3> ended{};
  std::array<int32_t, 3> exitcode{};
  std::array<std::string, 3> how;  // "exit status <n>" or "signal <n>" once ended
  void reset() { *this = servant_processes_t{}; }
};
extern servant_processes_t servant_processes;

// The words put before a servant's own: KOPA_SERVANT_LAUNCH split at blanks.
std::vector<std::string> servant_launch_words();
// The longest wait for one servant, in seconds: KOPA_SERVANT_WAIT, a positive whole number
// (checked when the run becomes a master), else 86400 (one day).
int32_t servant_wait_limit();
// Stops, naming the variable and its value, when KOPA_SERVANT_WAIT is set to anything but a
// positive whole number of seconds.
void check_servant_wait_limit(std::string& errmes);
// How many one-second polls the master waits for a servant's Running file before it gives
// the servant up: 10 for a servant started directly; 300 (five minutes) for one started
// through a launch command, whose scheduler may queue the job first. A launch command
// that ends before its servant ran still stops the master at the next poll.
int32_t servant_start_polls();

// The master's plan: which calculations the servants do, their names and folders (made
// here), for a simulation of nmstsl multi-step calculations with the servants the options
// ask for (numberslaves: 1 the last calculation, 2 calculations 2 and 3), a servant of an
// earlier calculation under debug option 145, and the folders named from the Solution
// file's name. Called once, when the run becomes a master; a bad wait bound stops it.
struct servant_plan_request {
  int32_t nmstsl = 0, numberslaves = 0;
  bool earlier_calculation = false;
  std::string solutionfilename;
};
void master_plan_servants(const servant_plan_request& rq, std::string& errmes);

// What the master's first factorisation leaves for its servants (the job file's last
// headers): whether it does the accurate complementarity run, the first step's
// left-hand-side entries, its workspace sizes, whether the factors are MA48's, whether
// the pivots of a previous left-hand side are valid, and the pivot-reuse state. In the
// accurate complementarity run also its closure (per column 'x'/'n' exogenous, 'y'/'n'
// shocked; on the SLC file).
// The master's run as its servants take it over: its Command file's name and its
// statements as stored (command-line parameters put in), the count of set elements its
// set tables hold (tpstel) and whether its real coefficients are held in double precision.
struct master_run_for_servants {
  std::string command_file;
  std::vector<std::string> statements;
  int32_t tpstel = 0;
  bool usedoublec = false;
};

struct first_step_handover {
  // The subinterval the servants do and the value their subinterval counter takes for it
  // ("KSNT"), and its fractions of the simulation: done before it, its length, done at its
  // end ("SIDN").
  int32_t ksint = 1, ksinta = 1;
  double sidone = 0.0, silen = 1.0, sitot = 1.0;
  bool cpdoac = false;
  std::string exogenous, shocked;
  int32_t lhsnz1 = 0;
  std::array<int32_t, 3> nzbg{};
  bool use48 = true;
  bool piv2lh2valid = false;
  first_step_pivots pivots;
  // The run's files (their names and open flags: the work files the servants get copies
  // of), the first step's solution columns (cumcol, mmnrow rows each: totrow of the total,
  // then of each of the nsubto subtotals), the kept values (tbcol), whether the
  // calculations' solutions are kept in their work file and debug option 123 (they are
  // printed when read back).
  const run_files::record_t* files = nullptr;
  std::span<const float> cumcol;
  int32_t totrow = 0, mmnrow = 0, nsubto = 0, tbcol = 0;
  bool usemstsolwk = false, debg123 = false;
  master_run_for_servants run;
  // A model that reports Newton errors: their base point and the simulation's state at the
  // start of the subinterval ("NWTB", "NWSS"; none when base is empty).
  newton_start newton;
};
// After the master's first step of a subinterval: writes the work folder of every servant
// of the plan and starts it. Each job file holds the subinterval ("KSNT", "SIDN") and the
// first step's headers ("CPDA", "LNZ1", "NZBG", "US48", "MSTS" the first-step solution of
// its calculation, "P2L2", "PIVS"; "NWTB" and "NWSS" of a model that reports Newton
// errors), each SLC file (after the opening headers, with prognv
// the program's identity) the first step's coefficient values and, in the accurate
// complementarity run, its closure.
void launch_servants(std::string_view prognv, const first_step_handover& first_step, std::string& errmes);
// Whether servant k's process has ended (reaped once; later calls repeat the answer).
bool servant_process_ended(int32_t k);
// At a stop of the master: every servant whose process is still running is told to stop
// (its servant-stop file) and its process ended (asked with SIGTERM, killed after 5
// seconds); a launch command must pass the signal on to its servant, as srun does.
void end_servants();

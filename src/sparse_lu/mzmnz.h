// The left-hand-side workspace (module mzmnz): three parallel arrays in which the matrix
// of a simulation step is assembled and then factorised in place, with their capacities,
// the growth counters and per-thread copies for threads 1 to 4.
//
// Arrays are 1-based through model_tables::column (entry k is column(k), data()[k - 1]).
// The main program allocates the workspace once ("p"); the pass driver re-allocates it
// with head-room ("e"); the factorisation grows it in place (mzsvramnz): in memory where
// the old and new arrays fit together, else parking the old contents in a work file so
// that old and new arrays never coexist in memory. The work file's name is made unique from
// the growth settings' mzmnzworkfile for every parking; the file is deleted after use and,
// should the run stop meanwhile, by the stop.
//
// Allocations count as failed above model_tables::allocation_ceiling() bytes (tests lower
// it with model_tables::set_allocation_ceiling_for_tests).
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/table_columns.h"

namespace mzmnz {

constexpr int32_t max_threads = 4;

// Fill values of entries that the assembly or the factorisation never wrote: a fresh
// allocation, and the part a growth adds.
constexpr float fresh_fill = -246.123f;
constexpr float grown_fill = -123.123f;

struct mzmnz_t {
  model_tables::column<int32_t> eqrow;  // row index of each entry (IRN of the factors)
  model_tables::column<float> eqcoef;   // value of each entry (A of the factors)
  model_tables::column<int32_t> eqcol;  // column index of each entry (JCN)
  int32_t eqnz = 0;                     // entries in use (set by the assembly)
  int32_t mmnz = 0, mmnz1 = 0, mmnz2 = 0;  // sizes of eqrow, eqcoef, eqcol
  int32_t mmnz48 = 0;                   // min(mmnz, mmnz1)
  int32_t minmmnz = 0;                  // min(mmnz48, mmnz2)
  int32_t numnwalnz = 0;                // enlargements of the workspace in this run
  int32_t numtry1fails = 0, numtry2fails = 0, numtry3fails = 0;
  int32_t numworkfiles = 0;             // work files made so far (their names' counter)
  // Per-thread arrays of threads 1 .. 4 (index thread - 1).
  std::array<model_tables::column<int32_t>, max_threads> eqrow_th, eqcol_th;
  std::array<model_tables::column<float>, max_threads> eqcoef_th;
  std::array<int32_t, max_threads> mmnz_th{}, eqnz_th{};

  void reset() { *this = mzmnz_t{}; }
};
extern mzmnz_t mzmnz_vars;

// What steers a growth of the workspace, as the run's settings give it: the rate by which
// a growth raises the sizes (IncreaseMMNZRateMA48: "slow", "medium", "fast" or "veryfast",
// padded to 8), which a growth close to the largest integer lowers; compression within
// the analysis instead of growth ("yes", "few" or "no "), which a growth may turn on
// ("yes"); the work file's name (its pattern, see next_work_file_name); the debug options,
// element 0 unused. A growth leaves what it changed here, for its caller to keep for the
// rest of the run.
struct growth_settings {
  std::string increasemmnzratema48 = "veryfast";
  std::string compressma48a = "no ";
  std::string mzmnzworkfile = "qdxxx.w5k";
  std::span<const bool> debg;
};

// Allocates eqrow (n1), eqcoef (n2) and eqcol (n3). "p": first allocation at exactly these
// sizes; "d": free and allocate again at exactly these sizes; "e": free and allocate with
// head-room when memory allows (probes 1.2, 1.1, 1.05 times the sizes, settles halfway to
// 1). n1 must not exceed n2. eqcoef is filled with fresh_fill.
void allmnz2(std::string_view action, int32_t n1, int32_t n2, int32_t n3, std::string& errmes);
// allmnz2 with n3 = n2.
void allmnz(std::string_view action, int32_t n1, int32_t n2, std::string& errmes);

// Grows the arrays to at least newminvalue entries keeping their contents. caller "ma48bg"
// (factorisation) or "ma48ag" (analysis: may choose compression instead, then
// reallocnotdone is true, settings.compressma48a "yes" and the sizes are unchanged);
// dowhich "fr" (eqcoef and eqrow) or "3" (all three); trymore allows sizes above
// newminvalue by the growth rate settings.increasemmnzratema48, which this routine may
// lower. The part of eqcoef beyond its old size holds grown_fill.
void mzsvramnz(std::string_view caller, std::string_view dowhich, bool trymore, int32_t newminvalue,
               bool& reallocnotdone, growth_settings& settings, std::string& errmes);
// Shrinks eqcol to its first newvalue entries, parked meanwhile in a work file named from
// mzmnzworkfile.
void mzsvraeqcol(int32_t newvalue, std::string_view mzmnzworkfile, std::string& errmes);

// Per-thread arrays of thread threadnum (1 .. 4). "p": allocate the three with newsize
// entries, count 0; "d": allocate again at newsize keeping the first eqnz_th entries.
void all1eqnzth(std::string_view action, int32_t threadnum, int32_t newsize, std::string& errmes);
// all1eqnzth("p", k, newsize) for threads 1 .. numthreadsforsm - 1 (the run's thread count
// for the left-hand side's assembly).
void alleqnzth(int32_t numthreadsforsm, int32_t newsize, std::string& errmes);
// Frees the thread's three arrays and sets its size to 0.
void dall1eqnzth(int32_t threadnum, std::string& errmes);
// dall1eqnzth(k) for threads 1 .. numthreadsforsm - 1.
void dalleqnzth(int32_t numthreadsforsm, std::string& errmes);

// The work file of the next parking: mzmnzworkfile with the process id and a counter put
// before its extension ("qdxxx.w5k" gives "qdxxx-<pid>-<n>.w5k"), passing over names that
// exist.
std::string next_work_file_name(std::string_view mzmnzworkfile);

}  // namespace mzmnz

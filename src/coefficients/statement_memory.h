// Per-statement coefficient memory: coefficients allocated just before the statement that
// needs them and freed after the last statement of the pass that uses them (low- and
// minimum-memory data jobs), or all at once for runs that keep everything.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Before the preliminary pass: every argument size of every coefficient -1, memory totals
// 0, subset-map starts 0.
void mzbpre(std::string& errmes);
// Before statement group thisigno: allocates (and in minimum-memory mode reloads) the
// coefficients it needs.
// Returns its status in errmes.
void mzchmembefig(int32_t thisigno, std::string& errmes);
// After statement group thisigno: range-tests and frees every coefficient that no later
// statement of the pass needs; in low-memory data jobs marks the statement done.
// Returns its status in errmes.
void mzchmemaftig(int32_t thisigno, std::string& errmes);
// Allocates every coefficient of the non-postsimulation part that has no storage yet.
void mzalanpc(std::string& errmes);
// Frees every allocated coefficient.
void mzdaac(std::string& errmes);
// Allocates every non-postsimulation coefficient: with doalloc those without storage
// (filled with the initial value); without, each (already allocated) one is only filled
// with the initial value when doinit.
void mzalanpcv2(bool doalloc, bool doinit, std::string& errmes);
// Numbers the sets that are not post-simulation sets: ordsetno(s) 0 for a set with
// stpostsim 'y', else 1, 2, 3 ... in set order; another flag stops the run.
void mzords(int32_t numst, std::span<const char> stpostsim, std::span<int32_t> ordsetno, std::string& errmes);

// The files of the run that coefficients go to as statements free them or a pass ends:
// the CVL file (when the run writes one), the value-dump file, and what names the pass
// in the dump's headers. The run-file set of the simulation area registers it; without
// it no CVL file and no dump file are open.
struct run_value_files {
  bool wrcvl = false;         // the run writes a CVL file
  int32_t cvlun = 0;          // its unit
  int32_t dumpun = 0;         // unit of the value-dump file
  bool cpdoap = false;        // the accurate complementarity run is under way ("AP")
  bool postsim_job = false;   // a post-simulation job ("PSJ")
};
// The value files now (all off without the hook).
run_value_files current_value_files();

// Minimum-memory data jobs: whether the scratch file of coefficient csno holds its
// current values. A coefficient is saved before it is freed unless it does; a statement
// that sets a coefficient (a FORMULA, a READ) makes its scratch copy stale.
namespace coefficient_memory {
// Entries of csrig before the coefficient list of statement ig.
int32_t list_skip(int32_t ig, std::string& errmes);
bool scratch_copy_current(int32_t csno);
void mark_scratch_copy(int32_t csno, bool current);
// The coefficient statement ig sets: the left side of a formula (from the formula
// table), the coefficient of a READ; 0 for every other statement and for an assertion.
int32_t coefficient_set_by(int32_t ig);
}  // namespace coefficient_memory

// The shared records of the linear-system driver: what it finds out about the left-hand
// side and the accuracy of the solutions (read by the main program and the reports at
// the end of a run), the workspace sizes it learns, and the refinement's own memory.
#pragma once
#include <cstdint>

// The left-hand-side matrix was found singular (an empty row or column, or a failed
// analysis or factorisation); stays set for the rest of the run.
struct mzsin1_t { bool lhsing = false; void reset() { *this = mzsin1_t{}; } };
extern mzsin1_t mzsin1;

// Warnings about equations not satisfied accurately, counted over the run.
struct ylwens_t { int32_t nwens = 0; void reset() { *this = ylwens_t{}; } };
extern ylwens_t ylwens;

// New workspace sizes and the re-allocations made when a pass is redone; nwalnz is
// cleared at the start of every attempt.
struct nwnz_t {
  int32_t nwmnz = 0, nwmnz1 = 0, nmnzal = 0;
  bool nwalnz = false;
  void reset() { *this = nwnz_t{}; }
};
extern nwnz_t nwnz;

// The smallest workspace sizes known to allow the decomposition; raised, never lowered.
struct ylnz2_t { int32_t minnz = 0, minnz1 = 0, minnz2 = 0; void reset() { *this = ylnz2_t{}; } };
extern ylnz2_t ylnz2;

// The pivot work file holds pivots usable for a second left-hand side.
struct mzpiv2lh2_t { bool piv2lh2valid = false; void reset() { *this = mzpiv2lh2_t{}; } };
extern mzpiv2lh2_t mzpiv2lh2;

// What a solve with iterative refinement leaves: the iteration limit, which outlives the
// solve (a solve with the older factors refines with the limit the last MA48 solve set,
// none before one), the steps it accepted and the largest magnitude of its last correction.
struct refinement_figures {
  int32_t maxit = 0, noiter = 0;
  float errmax = 0.0f;
};

// Memory of the solve with iterative refinement from pass to pass: maxit, noiter and
// errmax as the last solve left them (refinement_figures).
struct ma28h_t {
  float tol = 0.0f, themax = 0.0f, big = 0.0f, dxmax = 0.0f, errmax = 0.0f, dres = 0.0f, cgce = 0.0f;
  int32_t ndrop = 0, maxit = 0, noiter = 0, nsrch = 0, istart = 0;
  bool lbig = false;
  void reset() { *this = ma28h_t{}; }
};
extern ma28h_t ma28h;

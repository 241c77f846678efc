// The storage the sparse LU routines share and own none of: the matrix and its factors in
// A and IRN (views of the left-hand-side workspace's eqcoef and eqrow), the entry map JCN
// (eqcol), the permutations, pointers and block table in KEEP, and the controls and
// results CNTL, ICNTL, INFO and RINFO.
//
// Every array is 1-based as the routines' argument lists have them: entry k is element
// k - 1 of its span or std::array; the accessors below take the 1-based index.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "sparse_lu/mzmnz.h"

namespace sparse_lu {

// Real and integer controls; ma48i writes the defaults.
struct ma48_controls {
  std::array<float, 5> cntl{};
  std::array<int32_t, 9> icntl{};
  float& c(int k) { return cntl[static_cast<size_t>(k - 1)]; }
  float c(int k) const { return cntl[static_cast<size_t>(k - 1)]; }
  int32_t& i(int k) { return icntl[static_cast<size_t>(k - 1)]; }
  int32_t i(int k) const { return icntl[static_cast<size_t>(k - 1)]; }
};

// The LU entry counts of a factorisation's diagonal blocks (the record mzma48b1 keeps the
// last one's).
struct block_entry_counts {
  int32_t totnzludiag = 0;             // sum of the blocks' LU entry counts
  int32_t maxnzludiag = 0;             // the largest one
  int32_t maxnzludiagblocknumber = 0;  // its block
  int32_t nzbeforelargestnzlu = 0;     // that block's entries before factorisation
};

// Results of the analysis, factorisation and solve: INFO(1) the status (0 success,
// positive a warning, negative an error), RINFO the operation count, and the processor
// seconds an analysis spent compressing its storage (INFO(2) compressions; the analysis of
// this system keeps each column in storage of its own and makes none), and the most bytes
// the analysis's own work arrays held at once (outside A, IRN, JCN and KEEP). Of a
// factorisation also the processor seconds its workspace growths and its dense matrix
// multiplies took, and its blocks' LU entry counts.
struct ma48_info {
  std::array<int32_t, 12> info{};
  float rinfo = 0.0f;
  float compression_seconds = 0.0f;
  int64_t work_bytes = 0;
  float growth_seconds = 0.0f;
  float multiply_seconds = 0.0f;
  block_entry_counts counts;
  int32_t& operator()(int k) { return info[static_cast<size_t>(k - 1)]; }
  int32_t operator()(int k) const { return info[static_cast<size_t>(k - 1)]; }
};

// The defaults of the controls; CNTL(1) is 0.5 under debug option 207 of debg, else 0.4.
void ma48i(ma48_controls& controls, std::span<const bool> debg);

// Offsets into KEEP for M rows and N columns. KEEP(1 .. M) row permutation, KEEP(M+1 ..
// M+N) column permutation, then per permuted column the ends of its L and U parts
// (IPTRL, IPTRU), the starts of its diagonal-block and off-diagonal entries (IPTRD,
// IPTRO, N+1 entries each), and the block table: block JB's order at NBLOCK + 3 JB, its
// packed column count (negative: triangular) at MBLOCK + 3 JB, its factors' start at
// KBLOCK + 3 JB (the number of blocks NB at KBLOCK + 3), its changed columns at
// KBLOCK + 3 NB + JB.
struct keep_layout {
  int32_t m = 0, n = 0;
  int64_t iptrl() const { return int64_t{m} + n; }
  int64_t iptru() const { return int64_t{m} + 2 * int64_t{n}; }
  int64_t iptrd() const { return int64_t{m} + 3 * int64_t{n}; }
  int64_t iptro() const { return int64_t{m} + 4 * int64_t{n} + 1; }
  int64_t nblock() const { return int64_t{m} + 5 * int64_t{n}; }
  int64_t mblock() const { return nblock() + 1; }
  int64_t kblock() const { return nblock() + 2; }
  // Entries the layout may use: M + 9N + 2.
  int64_t needed() const { return int64_t{m} + 9 * int64_t{n} + 2; }
  // Entries the caller provides for N columns: 10N + 7.
  static int64_t allocated(int32_t n) { return 10 * int64_t{n} + 7; }
  // Entries an LU file saves with NB blocks: M + 5N + 2 + 3 NB.
  int64_t saved(int32_t nb) const { return nblock() + 2 + 3 * int64_t{nb}; }
};

// The arrays of one matrix: A, IRN and JCN are views of the workspace, KEEP is the
// caller's. LA, the common usable length of A and IRN, follows the workspace.
struct factor_arrays {
  keep_layout layout;
  int32_t ne = 0;             // entries given to the analysis
  int32_t la = 0;             // usable length of A and IRN
  std::span<float> a;         // A(1 .. LA)
  std::span<int32_t> irn;     // IRN(1 .. LA)
  std::span<int32_t> jcn;     // JCN(1 .. NE)
  std::span<int32_t> keep;    // KEEP(1 .. at least M + 9N + 2)

  float& A(int64_t k) const { return a[static_cast<size_t>(k - 1)]; }
  int32_t& IRN(int64_t k) const { return irn[static_cast<size_t>(k - 1)]; }
  int32_t& JCN(int64_t k) const { return jcn[static_cast<size_t>(k - 1)]; }
  int32_t& KEEP(int64_t k) const { return keep[static_cast<size_t>(k - 1)]; }
};

// The three arrays of the left-hand-side workspace with their sizes, as one growth left them.
struct workspace_views {
  std::span<float> eqcoef;          // eqcoef(1 .. mmnz1)
  std::span<int32_t> eqrow, eqcol;  // eqrow(1 .. mmnz), eqcol(1 .. mmnz2)
  int32_t mmnz = 0, mmnz1 = 0, mmnz2 = 0, mmnz48 = 0, minmmnz = 0;
};

// The left-hand-side workspace (the record mzmnz) as the LU routines use it, with the
// settings its growths follow. Its arrays move when they grow, so views of them come only
// from here: views() now, and every growth hands back the arrays again; nothing else grows
// the workspace during an LU. What a growth changed of the settings stays in settings().
class lhs_workspace {
 public:
  lhs_workspace() = default;  // no workspace: its views are empty
  lhs_workspace(mzmnz::mzmnz_t& record, mzmnz::growth_settings settings)
      : record_(&record), settings_(std::move(settings)) {}

  workspace_views views() const;
  const mzmnz::growth_settings& settings() const { return settings_; }
  // The enlargements of the workspace in this run (a pass redone with more room).
  int32_t enlargements() const;
  // Allocates the workspace again, eqrow with at least n1 entries and eqcoef and eqcol with
  // at least n2, with head-room when memory allows (mzmnz::allmnz "e"), counts the
  // enlargement and hands back the new arrays (their contents are not kept).
  [[nodiscard]] workspace_views enlarge(int32_t n1, int32_t n2, std::string& errmes);
  // eqrow's usable length becomes that of A and IRN (mmnz = mmnz48) for the rest of the run;
  // hands back the arrays with their new lengths.
  [[nodiscard]] workspace_views rows_to_factor_length();
  // The arrays of an M x N matrix of NE entries over the workspace and the caller's KEEP.
  // Stops (class 15300) when M or N is negative, when NE is negative or exceeds the
  // entries the workspace holds (its three arrays) or when KEEP is shorter than the layout
  // needs, before any array is touched.
  factor_arrays factor_arrays_of(int32_t m, int32_t n, int32_t ne, std::span<int32_t> keep, std::string& errmes) const;
  // Grows A and IRN (eqcoef and eqrow) to at least newmin entries keeping every position
  // (mzmnz::mzsvramnz for the factorisation with the settings, trymore as there) and hands
  // back f over the grown arrays; reallocnotdone as mzsvramnz sets it.
  [[nodiscard]] factor_arrays grow(const factor_arrays& f, bool trymore, int32_t newmin, bool& reallocnotdone,
                                   std::string& errmes);

 private:
  mzmnz::mzmnz_t* record_ = nullptr;
  mzmnz::growth_settings settings_;
};

}  // namespace sparse_lu

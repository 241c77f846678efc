/*
 * Runs one factorisation as a single pass over the diagonal blocks. ma48bg calls factorise, which
 * checks its arguments, scatters the values into permuted order, and then keeps or factorises the
 * blocks in turn. The spans in ws point into the caller's workspace and are replaced after a
 * growth, so every step indexes through ws. kk counts the factor entries stored so far behind the
 * matrix and so decides where the next block's factors go. Outcomes go back to the caller in info
 * and KEEP.
 */
#include "sparse_lu/factorisation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string_view>
#include <vector>

#include "core/fortran_format.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/table_columns.h"
#include "files/elapsed_time.h"
#include "sparse_lu/block_factorisation.h"

mzma48b1_t mzma48b1;
tsgemmcpu_t tsgemmcpu;

namespace {

const state_registry::registrar reg_b1{state_registry::rank::sparse_lu, "mzma48b1", [] { mzma48b1.reset(); }};
const state_registry::registrar reg_sgemm{state_registry::rank::sparse_lu, "tsgemmcpu", [] { tsgemmcpu.reset(); }};

constexpr std::string_view rname = "MA48BG";
using qd_output::qd_to_out;

std::string i2s(int64_t v) { return std::to_string(v); }
// A block's CPU time with what its report names.
struct block_time {
  float seconds = 0.0f;
  int32_t block = 0, size = 0;
};

void print_block_time(std::string_view lead, const block_time& t) {
  qd_to_out('t', 0, lead, i2s(t.block), ", size ", i2s(t.size),
            " (non-triangular). CPU=", fortran_format::f12_2(t.seconds), " seconds");
}

}  // namespace

namespace sparse_lu {

namespace {

void factorise(lhs_workspace& workspace, int32_t m, int32_t n, int32_t ne, int32_t& job, std::span<int32_t> jcn,
               std::span<int32_t> keep, const ma48_controls& controls, std::span<float> w, std::span<int32_t> iw,
               ma48_info& info, std::span<const bool> debg, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  const stops::routine who{rname};
  auto dbg = [&](size_t k) { return k < debg.size() && debg[k]; };

  // 1. The mode, the column-permutation vector (its first entry 0: natural order) and LA.
  const bool reuse_mode = job == 81;
  // job is the caller's variable, so from here on only reuse_mode remembers that 81 was passed.
  if (reuse_mode) job = 1;
  std::vector<int32_t> iqb;
  try {
    // The sizes are checked only in step 2, so max(n, 1) keeps this request valid for n <= 0 and
    // makes sure that a first entry exists.
    if (!model_tables::fits(std::max(n, 1), 4)) throw std::bad_alloc();
    iqb.assign(static_cast<size_t>(std::max(n, 1)), 0);
  } catch (const std::bad_alloc&) {
    stops::stop(who, errmes, "E-Problem allocating IQB in MA48BG (status 5014)", stops::error_class::allocation);
  }
  // A and IRN over the workspace with their usable length, handed back by every growth,
  // which moves them (JCN is the argument).
  factor_arrays ws;
  {
    const workspace_views v = workspace.views();
    ws.la = v.mmnz48;
    ws.a = v.eqcoef.first(static_cast<size_t>(ws.la));
    ws.irn = v.eqrow.first(static_cast<size_t>(ws.la));
  }

  // 2. Argument checks.
  if (m < 1 || n < 1) stops::stop(who, errmes, "E-Expect M and N > 0", stops::error_class::program);
  if (ne < 1) stops::stop(who, errmes, "E-Expect NE > 0", stops::error_class::program);
  // The second half of these 2*NE entries is the scratch copy of step 4. The product is formed in
  // 64 bits because 2*NE can exceed an int32_t.
  if (int64_t{ws.la} < 2 * int64_t{ne}) {
    qd_to_out('t', 0, "LA=", i2s(ws.la), ", NE=", i2s(ne));
    stops::stop(who, errmes, "E-Expect LA >= 2*NE", stops::error_class::program);
  }
  if (job < 1 || job > 3) {
    qd_to_out('t', 0, "JOB=", i2s(job));
    stops::stop(who, errmes, "E-Unexpected JOB", stops::error_class::program);
  }
  const keep_layout lay{m, n};
  if (std::ssize(keep) < lay.needed() || std::ssize(jcn) < ne || std::ssize(w) < m ||
      std::ssize(iw) < 2 * int64_t{m} + 2 * int64_t{n})
    stops::stop(who, errmes, "E-Factorisation arrays shorter than the sizes given", stops::error_class::program);
  auto KEEP = [&](int64_t k) -> int32_t& { return keep[static_cast<size_t>(k - 1)]; };
  auto JCN = [&](int64_t k) -> int32_t& { return jcn[static_cast<size_t>(k - 1)]; };

  // 3. Results and the block engine's controls.
  info(1) = 0;
  info(4) = ne;
  info(5) = 0;
  info(6) = 0;
  info.rinfo = 0.0f;
  info.growth_seconds = 0.0f;
  info.multiply_seconds = 0.0f;
  info.counts = {};
  const std::array<float, 4> cntl5{controls.c(1), controls.c(2), controls.c(3), controls.c(4)};
  std::array<int32_t, 7> icntl5{controls.i(1), controls.i(2), 0, controls.i(4), controls.i(5), 0, 0};
  // A negative tolerance counts as 0, so an exactly zero pivot still passes the <= test of step 6
  // and is found small.
  const float tol = std::max(controls.c(4), 0.0f);

  // 4. The values into their permuted positions, A(NE+1 .. 2NE) as scratch.
  std::copy_n(ws.a.begin(), ne, ws.a.begin() + ne);
  // The copy lets the values be written in a new order without overwriting some that are still to
  // be read. A positive JCN(1) is taken to mean that no two entries share a position, so plain
  // assignment is enough.
  if (JCN(1) > 0) {
    for (int32_t k = 1; k <= ne; ++k) ws.A(JCN(k)) = ws.A(ne + k);
  } else {
    // A negative JCN(1) marks a map in which several entries can fall on one position, so the
    // target is cleared and the values are added up. With JCN = -2, 1, 2 and values 5, 7, 3, A(2)
    // becomes 5 + 3 = 8 and A(1) becomes 7.
    std::fill_n(ws.a.begin(), ne, 0.0f);
    ws.A(-JCN(1)) = ws.A(ne + 1);
    for (int32_t k = 2; k <= ne; ++k) ws.A(JCN(k)) += ws.A(ne + k);
  }

  int32_t numberreallocates = 0;
  float cpuforreallocates = 0.0f, sgemm_seconds = 0.0f;
  // Called before each return below, so that the seconds reach info after a failed factorisation
  // as well.
  auto finish = [&] {
    info.growth_seconds = cpuforreallocates;
    info.multiply_seconds = sgemm_seconds;
    if (dbg(mzdebg::reallocation_times) && numberreallocates > 0) {
      qd_to_out('t', 0, " There were ", i2s(numberreallocates),
                " reallocations of MMNZ etc in MA48BG via routine MZSVRAMNZ.");
      qd_to_out('t', 0, "  CPU time for these reallocations was ", fortran_format::f12_2(cpuforreallocates),
                " seconds.");
    }
  };

  // 5. Simulated failures.
  if ((dbg(mzdebg::pretend_failure_job2) && job == 2) || (dbg(mzdebg::pretend_failure_reuse) && reuse_mode)) {
    info(1) = -7;
    qd_to_out('t', 0,
              dbg(mzdebg::pretend_failure_job2) && job == 2 ? "debg_loc(31). Pretending MA48BG failed (JOB=2)"
                                                            : "debg_loc(33). Pretending MA48BG failed (ReuseJob1)");
    finish();
    return;
  }

  // 6. The diagonal blocks.
  const int64_t iptrl = lay.iptrl(), iptru = lay.iptru(), iptrd = lay.iptrd(), iptro = lay.iptro();
  const int64_t nblock = lay.nblock(), mblock = lay.mblock(), kblock = lay.kblock();
  // Taken into a local now, because storing the factor position of block 1 overwrites this entry
  // of KEEP.
  const int32_t nb = KEEP(kblock + 3);
  const int32_t newne = KEEP(iptro + n + 1) - 1;
  const int64_t lblock = kblock + 3 * int64_t{nb};
  auto& stats = info.counts;
  stats.totnzludiag = 0;
  stats.maxnzludiag = 0;
  stats.maxnzludiagblocknumber = -1;
  int64_t kk = 0;
  block_time largest, second;
  bool reallocnotdone = false;
  // Grows A and IRN to at least newmin entries, keeping every position.
  auto grow = [&](bool trymore, int64_t newmin) {
    // The request is capped at INT32_MAX so that the cast cannot wrap. ws must take the returned
    // arrays, as the old spans no longer point at the data after a move.
    ws = workspace.grow(ws, trymore, static_cast<int32_t>(std::min<int64_t>(newmin, INT32_MAX)), reallocnotdone,
                        errmes);
  };

  int32_t j2 = 0;
  for (int32_t jb = 1; jb <= nb; ++jb) {
    const int32_t nc = KEEP(nblock + 3 * int64_t{jb});
    const int32_t j1 = j2 + 1;
    j2 = j1 + nc - 1;
    if (KEEP(mblock + 3 * int64_t{jb}) < 0) {
      // Triangular: no factors; its pivots are the first entries of its columns.
      bool small = false;
      for (int32_t j = j1; j <= j2; ++j) {
        KEEP(iptrl + j) = 0;
        KEEP(iptru + j) = 0;
        if (std::abs(ws.A(KEEP(iptrd + j))) <= tol) small = true;
      }
      // One pivot at or below tol sends the whole block to the engine. Otherwise the block uses no
      // factor space, so kk stays as it is.
      if (!small) {
        info(5) += nc;
        continue;
      }
      // Job 2 reuses the pivot sequence of the previous factorisation, and a block kept as
      // triangular has none, so the call ends here with -7.
      if (job == 2) {
        info(1) = -7;
        finish();
        return;
      }
      // Replaces the negative mark, so that np reads nc below and a later call with this KEEP
      // takes the block as non-triangular.
      KEEP(mblock + 3 * int64_t{jb}) = nc;
    }

    // Non-triangular: the engine sees the block in local numbering.
    const int32_t nr = nb == 1 ? m : nc;
    // nr differs from nc only when the whole matrix is one block, which can be rectangular. start
    // and nzb must be read before localise shifts the column starts they come from.
    const int32_t start = KEEP(iptrd + j1);
    const int32_t nzb = KEEP(iptrd + j2 + 1) - start;
    // Sign 1 moves the block to local numbers and sign -1 restores them. With j1 = 4 and start =
    // 11, row 5 becomes 2 and column start 11 becomes 1.
    auto localise = [&](int32_t sign) {
      for (int64_t k = start; k < int64_t{start} + nzb; ++k) ws.IRN(k) -= sign * (j1 - 1);
      for (int32_t j = j1; j <= j2; ++j) KEEP(iptrd + j) -= sign * (start - 1);
    };
    localise(1);
    for (int32_t j = j1; j <= j2; ++j) iw[static_cast<size_t>(j - 1)] = j - j1 + 1;
    if (controls.i(8) != 0) icntl5[5] = KEEP(lblock + jb);
    if (dbg(mzdebg::trace_ma50bg_calls))
      qd_to_out('t', 0, " [MA48BG. Calling MA50BG, JB=", i2s(jb), ", NR=", i2s(nr), ".]");
    // Declared outside the loop because it carries the engine's state from a suspended call to the
    // call that resumes it. Its first entry is set to 0 once per block, not before a resume.
    ma50b_hold hold;
    hold.holdint[0] = 0;
    std::array<int32_t, 7> info5{};
    float rinfo5 = 0.0f, block_start_cpu = 0.0f;
    const int32_t np = KEEP(mblock + 3 * int64_t{jb});
    // The least factor room with which the engine is called: a block of 5 rows and 20 entries
    // needs max(5, 22) = 22.
    const int64_t need = std::max<int64_t>(nr, int64_t{nzb} + 2);
    for (;;) {
      if (dbg(mzdebg::largest_block_times) || dbg(mzdebg::block_times)) block_start_cpu = cpu_seconds();
      if (int64_t{ws.la} - newne - kk < need) grow(true, newne + kk + need);
      const auto f0 = static_cast<size_t>(newne + kk);
      const auto lfact = static_cast<int32_t>(int64_t{ws.la} - newne - kk);
      const auto b0 = static_cast<size_t>(start - 1);
      ma50bg(nr, nc, nzb, job, ws.a.subspan(b0, static_cast<size_t>(nzb)), ws.irn.subspan(b0, static_cast<size_t>(nzb)),
             keep.subspan(static_cast<size_t>(iptrd + j1 - 1)), cntl5, icntl5, iw.subspan(static_cast<size_t>(j1 - 1)),
             iqb, np, lfact, ws.a.subspan(f0), ws.irn.subspan(f0), keep.subspan(static_cast<size_t>(iptrl + j1 - 1)),
             keep.subspan(static_cast<size_t>(iptru + j1 - 1)), w, iw.subspan(static_cast<size_t>(m)), info5, rinfo5,
             debg, hold, errmes, sgemm_seconds);
      if (info5[0] != 11) break;
      // Suspended for lack of room: grow in place and resume the same block.
      const float t0 = cpu_seconds();
      const bool trymore = !dbg(mzdebg::no_retry_after_suspend);
      if (reuse_mode && !dbg(mzdebg::no_redo_after_suspend)) {
        info(1) = -7;
        qd_to_out('t', 0, "\\\\n Since JOB=1, will redo LU from scratch rather than increasing MMNZ.\\\\n");
        // The suspended block is still in local numbering, so it is put back before the caller
        // sees KEEP and IRN.
        localise(-1);
        finish();
        return;
      }
      // holdint[32] is the room wanted from the block's first factor entry on, so the entries in
      // front of it are added.
      grow(trymore, newne + kk + hold.holdint[32]);
      ++numberreallocates;
      cpuforreallocates += cpu_seconds() - t0;
    }

    // The block's LU entry count and its reports.
    const int64_t mf = ws.IRN(newne + kk + 2);
    // Must come before kk moves on, since mf is read at this block's factors. With KEEP(iptrl +
    // j2) = 50 and mf = 6, the count is 50 + 36 - 2 = 84.
    const int64_t count = int64_t{KEEP(iptrl + j2)} + mf * mf - 2;
    stats.totnzludiag += static_cast<int32_t>(count);
    if (dbg(mzdebg::block_lu_counts)) {
      const float sq = static_cast<float>(nr) * static_cast<float>(nr);
      qd_to_out('t', 0, "MA48B. Number of nonzeros in LU decomp of block ", i2s(jb), " is ", i2s(count), ".");
      qd_to_out('t', 0, "MA48B. Number of rows for block is ", i2s(nr), ". Number of full rows is ", i2s(mf), ".");
      qd_to_out('t', 0, "MA48B. Original block is ", fortran_format::write_real(100.0f * nzb / sq, "G0", 4),
                "% full, LU is ", fortran_format::write_real(100.0f * static_cast<float>(count) / sq, "G0", 4),
                "% full.");
    }
    if (count > stats.maxnzludiag) {
      stats.maxnzludiag = static_cast<int32_t>(count);
      stats.maxnzludiagblocknumber = jb;
      stats.nzbeforelargestnzlu = nzb;
      if (dbg(mzdebg::block_lu_counts))
        qd_to_out('t', 0, "MA48B. New largest. [Block number ", i2s(jb), ", LuNz this block is ", i2s(count), ".]");
    }
    if (dbg(mzdebg::largest_block_times) || dbg(mzdebg::block_times)) {
      const block_time t{cpu_seconds() - block_start_cpu, jb, nr};
      if (dbg(mzdebg::block_times)) print_block_time("MA48BG. Block ", t);
      if (dbg(mzdebg::largest_block_times)) {
        if (t.seconds > largest.seconds) {
          second = largest;
          largest = t;
        } else if (t.seconds > second.seconds) {
          second = t;
        }
      }
    }
    // Undone before the status is looked at, so that the failure return below also leaves global
    // numbering behind.
    localise(-1);

    const int32_t status = info5[0];
    if (status == -6 || status < -7) {
      info(1) = status == -6 ? -6 : -7;
      finish();
      return;
    }
    // Once a block has reported -3, info(1) stays -3 and the later blocks serve to add up the
    // space needed: each one starts again at kk = 0, over the factors of the one before, and
    // info(4) sums their needs.
    if (status == -3 || info(1) == -3) {
      if (status == -3) info(1) = -3;
      kk = 0;
      info(4) += info5[3];
    } else {
      info(4) = static_cast<int32_t>(std::max<int64_t>(info(4), newne + kk + info5[3]));
      KEEP(kblock + 3 * int64_t{jb}) = static_cast<int32_t>(kk + 1);
      const int64_t fc = nc - np, fr = nr - np;
      // The full part gets at least fc + fr entries, which matters when it is tiny: 1 by 1 takes 2
      // entries and not 1, while 3 by 3 takes 9.
      kk += std::max(fc + fr, fc * fr) + KEEP(iptrl + j2);
      if (status == 1) info(1) = 2;
    }
    info.rinfo += rinfo5;
    info(5) += info5[4];
    info(6) += info5[5];
  }

  // 7. The closing reports and results.
  if (dbg(mzdebg::largest_block_times) && largest.seconds > 0.0f) {
    print_block_time("Largest CPU is block ", largest);
    if (second.seconds > 0.0f) print_block_time("2nd largest CPU is block ", second);
  }
  info(4) = std::max(info(4), 2 * ne);
  // Puts the block count back where the next call reads it, as block 1 may have stored its factor
  // position in the same entry.
  KEEP(kblock + 3) = nb;
  finish();
}

}  // namespace

workspace_views ma48bg(lhs_workspace& workspace, int32_t m, int32_t n, int32_t ne, int32_t& job,
                       std::span<int32_t> jcn, std::span<int32_t> keep, const ma48_controls& controls,
                       std::span<float> w, std::span<int32_t> iw, ma48_info& info, std::span<const bool> debg,
                       std::string& errmes) {
  factorise(workspace, m, n, ne, job, jcn, keep, controls, w, iw, info, debg, errmes);
  return workspace.views();
}

}  // namespace sparse_lu

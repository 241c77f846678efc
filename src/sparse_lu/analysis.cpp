#include "sparse_lu/analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <optional>
#include <string>

#include "command_file/sim_settings.h"
#include "core/qd_output.h"
#include "core/run_signals.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "sparse_lu/block_interface.h"
#include "sparse_lu/block_triangular.h"
#include "sparse_lu/pivot_search.h"
#include "sparse_lu/transversal.h"

namespace ma48mod {
ma48mod_t ma48mod_vars;
}  // namespace ma48mod

namespace {

const state_registry::registrar reg{state_registry::rank::sparse_lu, "ma48mod",
                                    [] { ma48mod::ma48mod_vars.reset(); }};

using ma50flo_types::numbered;

using analysis_work = sparse_lu::lu_analysis;

// The search storage an analysis keeps for the next one: up to this many bytes.
constexpr int64_t kept_search_bytes = int64_t{2} << 20;
using block_t = sparse_lu::analysis_block;

}  // namespace

int64_t sparse_lu::lu_analysis::held_bytes() const {
  using ma50flo_types::held_bytes;
  return held_bytes(colptr) + held_bytes(lens) + held_bytes(rows) + held_bytes(vals) + held_bytes(slot_of) +
         held_bytes(matched) + held_bytes(order) + held_bytes(starts) + held_bytes(blocks) + held_bytes(pos_of_row) +
         held_bytes(col_at) + held_bytes(final_pos_of_row) + held_bytes(final_col_at) + held_bytes(block_rows) +
         held_bytes(block_starts) + held_bytes(block_ip) + held_bytes(block_vals) + held_bytes(given) +
         held_bytes(next) + held_bytes(mark) + held_bytes(first) + held_bytes(listed_at) + held_bytes(node_start) +
         held_bytes(node_len) + held_bytes(strong_iw) + held_bytes(block_of) + held_bytes(position) +
         held_bytes(block_of_pos);
}

namespace {

// The distinct in-range rows of every column, each column's entries taken from
// the last given to the first; duplicates summed into the first listed.
void build_column_lists(analysis_work& w, int32_t n, int32_t ne, std::span<const float> a,
                        std::span<const int32_t> irn, std::span<const int32_t> jcn, sparse_lu::ma48_info& info) {
  std::vector<int32_t>&given = w.given, &next = w.next, &mark = w.mark, &first = w.first, &listed_at = w.listed_at;
  given.assign(numbered(ne) + 1, 0);
  next.assign(numbered(n) + 2, 0);
  mark.assign(numbered(n) + 1, 0);
  w.slot_of.assign(numbered(ne) + 1, 0);
  auto in_range = [&](int32_t k) {
    const int32_t r = irn[numbered(k - 1)], c = jcn[numbered(k - 1)];
    return r >= 1 && r <= n && c >= 1 && c <= n;
  };
  for (int32_t k = 1; k <= ne; ++k) {
    if (in_range(k))
      ++next[numbered(jcn[numbered(k - 1)]) + 1];
    else
      ++info(12);
  }
  next[1] = 1;
  for (int32_t j = 1; j <= n; ++j) next[numbered(j) + 1] += next[numbered(j)];
  first.assign(next.begin(), next.end());
  for (int32_t k = ne; k >= 1; --k)
    if (in_range(k)) given[numbered(next[numbered(jcn[numbered(k - 1)])]++)] = k;
  w.colptr.assign(numbered(n) + 2, 0);
  w.lens.assign(numbered(n) + 1, 0);
  w.rows.assign(numbered(ne) + 1, 0);
  w.vals.assign(numbered(ne) + 1, 0.0f);
  listed_at.assign(numbered(n) + 1, 0);
  int32_t put = 1;
  for (int32_t j = 1; j <= n; ++j) {
    w.colptr[numbered(j)] = put;
    for (int32_t g = first[numbered(j)]; g < first[numbered(j) + 1]; ++g) {
      const int32_t k = given[numbered(g)], r = irn[numbered(k - 1)];
      if (mark[numbered(r)] == j) {
        ++info(11);
      } else {
        mark[numbered(r)] = j;
        listed_at[numbered(r)] = put;
        w.rows[numbered(put++)] = r;
      }
      w.slot_of[numbered(k)] = listed_at[numbered(r)];
      w.vals[numbered(listed_at[numbered(r)])] += a[numbered(k - 1)];
    }
    w.lens[numbered(j)] = put - w.colptr[numbered(j)];
  }
  w.colptr[numbered(n) + 1] = put;
  w.nz = put - 1;
}

// The transversal, reused from the saved one when allowed and still a transversal of
// this pattern, else found afresh and saved. Returns the structural rank.
int32_t find_transversal(analysis_work& w, int32_t n, ma48mod::ma48mod_t& kept, bool& attempt_reuse) {
  auto& saved = kept.diag_perm;
  if (attempt_reuse && !saved.empty()) {
    if (mc21_methods::transversal_fits(n, w.rows, w.nz, w.colptr, saved)) {
      qd_output::qd_to_out('t', 0, " Reusing permutations for zero free diagonal");
      w.matched = saved;
      return n;
    }
    // The pattern changed under the saved transversal: nothing saved is reused.
    attempt_reuse = false;
  }
  w.matched.assign(numbered(n) + 1, 0);
  int32_t rank = 0;
  mc21_methods::mc21a_interface(n, w.rows, w.nz, w.colptr, w.lens, w.matched, rank);
  saved = w.matched;
  return rank;
}

// A structurally singular matrix: the unmatched columns to KEEP(M+1 ..) and the unmatched rows to KEEP(1 ..).
void list_unmatched(const analysis_work& w, int32_t m, int32_t n, const sparse_lu::factor_arrays& f) {
  std::vector<uint8_t> column_matched(numbered(n) + 1, 0);
  for (int32_t r = 1; r <= n; ++r)
    if (w.matched[numbered(r)] != 0) column_matched[numbered(w.matched[numbered(r)])] = 1;
  int32_t k = 0;
  for (int32_t j = 1; j <= n; ++j)
    if (!column_matched[numbered(j)]) f.KEEP(m + ++k) = j;
  k = 0;
  for (int32_t r = 1; r <= n; ++r)
    if (w.matched[numbered(r)] == 0) f.KEEP(++k) = r;
}

// Whether the saved block order still holds this pattern in block upper triangular form.
bool saved_order_fits(analysis_work& w, int32_t n, const ma48mod::ma48mod_t& s) {
  if (s.strong_perm.size() != numbered(n) + 1 || s.nblock_save < 1 ||
      s.block_starts.size() != numbered(s.nblock_save) + 1)
    return false;
  std::vector<int32_t>& block_of = w.block_of;
  block_of.assign(numbered(n) + 1, 0);
  for (int32_t b = 1; b <= s.nblock_save; ++b) {
    const int32_t end = b < s.nblock_save ? s.block_starts[numbered(b) + 1] - 1 : n;
    if (s.block_starts[numbered(b)] < 1 || end > n) return false;
    for (int32_t p = s.block_starts[numbered(b)]; p <= end; ++p) {
      const int32_t node = s.strong_perm[numbered(p)];
      if (node < 1 || node > n || block_of[numbered(node)] != 0) return false;
      block_of[numbered(node)] = b;
    }
  }
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t j = w.matched[numbered(k)];
    if (block_of[numbered(k)] == 0) return false;
    for (int32_t e = w.colptr[numbered(j)]; e < w.colptr[numbered(j) + 1]; ++e)
      if (block_of[numbered(w.rows[numbered(e)])] > block_of[numbered(k)]) return false;
  }
  return true;
}

// The block triangular order, reused from the saved one when allowed and still
// fitting, else found afresh and saved (with empty pivot records, one per block).
void find_block_order(analysis_work& w, int32_t n, const sparse_lu::reuse_state& reuse, bool& attempt_reuse) {
  auto& s = reuse.order;
  if (attempt_reuse && !s.strong_perm.empty()) {
    if (saved_order_fits(w, n, s)) {
      qd_output::qd_to_out('t', 0, " Reusing strong connect permutations");
      w.order = s.strong_perm;
      w.starts = s.block_starts;
      w.nstrong = s.nblock_save;
      return;
    }
    qd_output::qd_to_out('t', 0, " Failed reusing strong connect permutation: recomputing pivot structure");
    attempt_reuse = false;
  }
  std::vector<int32_t>&node_start = w.node_start, &node_len = w.node_len, &iw = w.strong_iw;
  node_start.assign(numbered(n) + 1, 0);
  node_len.assign(numbered(n) + 1, 0);
  iw.assign(3 * numbered(n) + 1, 0);
  for (int32_t k = 1; k <= n; ++k) {
    node_start[numbered(k)] = w.colptr[numbered(w.matched[numbered(k)])];
    node_len[numbered(k)] = w.lens[numbered(w.matched[numbered(k)])];
  }
  w.order.assign(numbered(n) + 1, 0);
  w.starts.assign(numbered(n) + 1, 0);
  mc13d(n, w.rows, w.nz, node_start, node_len, w.order, w.starts, w.nstrong, iw);
  w.starts.resize(numbered(w.nstrong) + 1);
  s.strong_perm = w.order;
  s.block_starts = w.starts;
  s.nblock_save = w.nstrong;
  auto& pivs = reuse.search.pivs;
  pivs.clear();
  pivs.resize(numbered(w.nstrong) + 1);
}

// The block table, runs of blocks of order 1 merged into triangular blocks and
// blocks below the minimum order merged with the block that follows.
void build_block_table(analysis_work& w, int32_t n, int32_t min_order) {
  std::vector<block_t> runs{block_t{}};
  for (int32_t b = 1; b <= w.nstrong; ++b) {
    const int32_t first = w.starts[numbered(b)];
    const int32_t order = (b < w.nstrong ? w.starts[numbered(b) + 1] : n + 1) - first;
    if (order == 1 && runs.size() > 1 && runs.back().triangular)
      ++runs.back().order;
    else
      runs.push_back(block_t{first, order, order == 1});
  }
  w.blocks.assign(1, block_t{});
  for (size_t b = 1; b < runs.size(); ++b) {
    block_t& last = w.blocks.back();
    if (w.blocks.size() > 1 && last.order < min_order) {
      last.order += runs[b].order;
      last.triangular = false;
    } else {
      w.blocks.push_back(runs[b]);
    }
  }
}

// The pivot search of one non-triangular block: its entries in block-local numbering go to the
// block search; its orders are composed into the final permutations.
void search_block(analysis_work& w, int32_t jb, const std::array<float, 4>& cntl,
                  const std::array<int32_t, 7>& icntl, const sparse_lu::factor_arrays& f, m_ma50flo_t& search,
                  sparse_lu::ma48_info& info, std::vector<int32_t>& lindepj, bool& dependent_found) {
  const block_t& b = w.blocks[numbered(jb)];
  std::vector<int32_t>& brows = w.block_rows;
  std::vector<int32_t>& iq = w.block_starts;
  std::vector<int32_t>& ip = w.block_ip;
  std::vector<float>& bvals = w.block_vals;
  brows.clear();
  bvals.clear();
  iq.assign(numbered(b.order) + 1, 0);
  ip.assign(numbered(b.order) + 1, 0);
  for (int32_t c = 1; c <= b.order; ++c) {
    const int32_t j = w.col_at[numbered(b.first - 1 + c)];
    iq[numbered(c)] = static_cast<int32_t>(brows.size()) + 1;
    for (int32_t e = w.colptr[numbered(j)]; e < w.colptr[numbered(j) + 1]; ++e) {
      const int32_t q = w.pos_of_row[numbered(w.rows[numbered(e)])];
      if (q < b.first || q > b.last()) continue;
      brows.push_back(q - b.first + 1);
      bvals.push_back(w.vals[numbered(e)]);
    }
  }
  const auto bne = static_cast<int32_t>(brows.size());
  info(7) = std::max(info(7), b.order);
  info(8) += b.order;
  info(9) += bne;
  std::array<int32_t, 8> binfo{};
  float brinfo = 0.0f;
  int32_t np = 0;
  // The block interface fills binfo(1..7) (element 0 unused) and, at the first numerically
  // singular block, the block's linearly dependent columns.
  std::optional<std::vector<int32_t>> dependent;
  if (!lindepj.empty()) dependent = lindepj;
  const int64_t block_bytes = sparse_lu::m_ma50flo::ma48interface(
      b.order, b.order, bne, bne, bvals, brows, iq, cntl, icntl, ip, np, std::span<int32_t>(binfo).subspan(1),
      brinfo, jb, dependent, search, w.search_vectors, w.search);
  info.work_bytes = std::max(info.work_bytes, w.held_bytes() + block_bytes);
  if (dependent) lindepj = *dependent;
  if (binfo[5] != b.order && !dependent_found) {
    dependent_found = true;
    for (size_t k = 1; k < lindepj.size(); ++k) lindepj[k] = w.col_at[numbered(b.first - 1 + lindepj[k])];
  }
  if (binfo[1] == 1 && (info(1) == 0 || info(1) == 4)) info(1) += 2;
  info(5) += binfo[5];
  info.rinfo += brinfo;
  f.KEEP(f.layout.mblock() + 3 * int64_t{jb}) = np;
  for (int32_t r = 1; r <= b.order; ++r) {
    w.final_pos_of_row[numbered(w.order[numbered(b.first - 1 + r)])] = b.first - 1 + ip[numbered(r)];
    w.final_col_at[numbered(b.first - 1 + r)] = w.col_at[numbered(b.first - 1 + iq[numbered(r)])];
  }
}

// The entry of column j whose row is at final position k (the diagonal entry) of a
// triangular block. The block searches leave the rows of triangular blocks where the
// block triangular order put them, so that row is the node at position k: the column's
// rows are compared with it, without looking up each row's position.
int32_t diagonal_entry(const analysis_work& w, int32_t j, int32_t k) {
  const int32_t row = w.order[numbered(k)];
  for (int32_t e = w.colptr[numbered(j)]; e < w.colptr[numbered(j) + 1]; ++e)
    if (w.rows[numbered(e)] == row) return e;
  std::string errmes;
  stops::stop(stops::routine{"MA48A_CLEAN"}, errmes, "E-Zero on the diagonal of a triangular block",
              stops::error_class::program);
}

// The rearranged pattern under the final permutations: IRN(1 .. NEWNE) by permuted columns, the
// diagonal-block entries first (a triangular block's diagonal entry heading its column),
// then the entries above the block diagonal; the pointers in KEEP and the map JCN.
void rearrange(analysis_work& w, int32_t ne, const sparse_lu::factor_arrays& f) {
  const int32_t n = w.n;
  std::vector<int32_t>&position = w.position, &block_of_pos = w.block_of_pos;
  position.assign(numbered(w.nz) + 1, 0);
  block_of_pos.assign(numbered(n) + 1, 0);
  for (size_t b = 1; b < w.blocks.size(); ++b)
    for (int32_t p = w.blocks[b].first; p <= w.blocks[b].last(); ++p)
      block_of_pos[numbered(p)] = static_cast<int32_t>(b);
  const int64_t iptrd = f.layout.iptrd(), iptro = f.layout.iptro();
  int32_t put = 1;
  auto place = [&](int32_t e) {
    position[numbered(e)] = put;
    f.IRN(put++) = w.final_pos_of_row[numbered(w.rows[numbered(e)])];
  };
  for (int32_t k = 1; k <= n; ++k) {
    const block_t& b = w.blocks[numbered(block_of_pos[numbered(k)])];
    const int32_t j = w.final_col_at[numbered(k)];
    f.KEEP(iptrd + k) = put;
    const int32_t diag = b.triangular ? diagonal_entry(w, j, k) : 0;
    if (diag != 0) place(diag);
    for (int32_t e = w.colptr[numbered(j)]; e < w.colptr[numbered(j) + 1]; ++e) {
      const int32_t q = w.final_pos_of_row[numbered(w.rows[numbered(e)])];
      if (e != diag && q >= b.first && q <= b.last()) place(e);
    }
  }
  f.KEEP(iptrd + n + 1) = put;
  for (int32_t k = 1; k <= n; ++k) {
    const block_t& b = w.blocks[numbered(block_of_pos[numbered(k)])];
    const int32_t j = w.final_col_at[numbered(k)];
    f.KEEP(iptro + k) = put;
    for (int32_t e = w.colptr[numbered(j)]; e < w.colptr[numbered(j) + 1]; ++e) {
      const int32_t q = w.final_pos_of_row[numbered(w.rows[numbered(e)])];
      if (q > b.last()) {
        std::string errmes;
        stops::stop(stops::routine{"MA48A_CLEAN"}, errmes, "E-Entry below the block diagonal",
                    stops::error_class::program);
      }
      if (q < b.first) place(e);
    }
  }
  f.KEEP(iptro + n + 1) = put;
  for (int32_t k = 1; k <= ne; ++k)
    f.JCN(k) = w.slot_of[numbered(k)] != 0 ? position[numbered(w.slot_of[numbered(k)])] : ne;
}

void analyse(analysis_work& w, int32_t m, int32_t n, int32_t ne, const sparse_lu::factor_arrays& f,
             const sparse_lu::ma48_controls& controls, sparse_lu::ma48_info& info, std::vector<int32_t>& lindepj,
             const sparse_lu::reuse_state& state) {
  auto& reuse = state.search.attempt_reuse;
  const std::array<float, 4> cntl{controls.c(1), controls.c(2), controls.c(3), controls.c(4)};
  const std::array<int32_t, 7> icntl{controls.i(1), controls.i(2), controls.i(3), controls.i(4), controls.i(5),
                                     controls.i(6), controls.i(7)};
  const float tolerance = std::max(controls.c(4), 0.0f);
  w.n = n;
  // A signal to stop ends the run between the phases of the analysis (each a pass over
  // the entries), between its blocks and between the pivots of a block.
  build_column_lists(w, n, ne, f.a, f.irn, f.jcn, info);
  run_signals::act_if_pending();
  info(10) = find_transversal(w, n, state.order, reuse);
  run_signals::act_if_pending();
  if (info(10) < n) {
    list_unmatched(w, m, n, f);
    info(1) = -4;
    return;
  }
  find_block_order(w, n, state, reuse);
  run_signals::act_if_pending();
  build_block_table(w, n, std::max(controls.i(6), 1));
  const auto nb = static_cast<int32_t>(w.blocks.size()) - 1;
  if (state.search.pivs.size() < numbered(nb) + 1) state.search.pivs.resize(numbered(nb) + 1);
  const int64_t nblock = f.layout.nblock(), mblock = f.layout.mblock();
  for (int32_t jb = 1; jb <= nb; ++jb) {
    const block_t& b = w.blocks[numbered(jb)];
    f.KEEP(nblock + 3 * int64_t{jb}) = b.order;
    f.KEEP(mblock + 3 * int64_t{jb}) = b.triangular ? -b.order : b.order;
  }
  f.KEEP(f.layout.kblock() + 3) = nb;
  w.pos_of_row.assign(numbered(n) + 1, 0);
  w.col_at.assign(numbered(n) + 1, 0);
  for (int32_t p = 1; p <= n; ++p) {
    w.pos_of_row[numbered(w.order[numbered(p)])] = p;
    w.col_at[numbered(p)] = w.matched[numbered(w.order[numbered(p)])];
  }
  w.final_pos_of_row = w.pos_of_row;
  w.final_col_at = w.col_at;

  // The block searches, last block first. A failed reuse in one block leaves
  // the next free to try.
  const bool reuse_before = reuse;
  bool all_reused = true, dependent_found = false;
  for (int32_t jb = nb; jb >= 1; --jb) {
    run_signals::act_if_pending();
    const block_t& b = w.blocks[numbered(jb)];
    if (!b.triangular) {
      search_block(w, jb, cntl, icntl, f, state.search, info, lindepj, dependent_found);
    } else {
      for (int32_t k = b.first; k <= b.last(); ++k)
        if (std::abs(w.vals[numbered(diagonal_entry(w, w.col_at[numbered(k)], k))]) > tolerance) ++info(5);
    }
    if (!reuse) all_reused = false;
    reuse = reuse_before;
  }
  if (reuse)
    qd_output::qd_to_out('t', 0,
                         all_reused ? " ReUse of pivots successful" : " Only part of previous pivots have been reused");

  // The final permutations, the rearranged pattern and the warnings.
  info(4) = ne;
  info(3) = std::max(info(3), info(4));
  for (int32_t p = 1; p <= n; ++p) f.KEEP(m + p) = w.final_col_at[numbered(p)];
  for (int32_t r = 1; r <= m; ++r) f.KEEP(r) = w.final_pos_of_row[numbered(r)];
  rearrange(w, ne, f);
  if (info(11) >= 1) {
    f.JCN(1) = -f.JCN(1);
    info(1) += 1;
  } else if (info(12) > 0) {
    info(1) += 1;
  }
  if (info(10) < info(5)) {
    info(5) = info(10);
    if (info(1) == 0 || info(1) == 1 || info(1) == 4 || info(1) == 5) info(1) += 2;
  }
  reuse = true;
}

}  // namespace

namespace ma48mod {

void ma48a_clean(int32_t m, int32_t n, int32_t ne, int32_t job, int32_t la, std::span<float> a,
                 std::span<int32_t> irn, std::span<int32_t> jcn, std::span<int32_t> keep,
                 const sparse_lu::ma48_controls& controls, sparse_lu::ma48_info& info, std::vector<int32_t>& lindepj,
                 sparse_lu::lu_analysis& work, const sparse_lu::reuse_state& reuse) {
  if (reuse.state_changed) reuse.search.attempt_reuse = false;
  if (m < 1 || n < 1) {
    info(1) = -1;
    return;
  }
  if (ne < 1) {
    info(1) = -2;
    return;
  }
  if (int64_t{la} < 2 * int64_t{ne}) {
    info(1) = -3;
    info(3) = static_cast<int32_t>(std::min<int64_t>(2 * int64_t{ne}, INT32_MAX));
    return;
  }
  if (job < 1 || job > 3) {
    info(1) = -6;
    return;
  }
  // The sizes the caller gives must fit the arrays it passes.
  std::string errmes;
  if (m != n)
    stops::stop(stops::routine{"MA48A_CLEAN"}, errmes, "E-The analysis takes square matrices only",
                stops::error_class::program);
  const sparse_lu::keep_layout layout{m, n};
  if (a.size() < numbered(la) || irn.size() < numbered(la) || jcn.size() < numbered(ne) ||
      std::ssize(keep) < layout.needed())
    stops::stop(stops::routine{"MA48A_CLEAN"}, errmes, "E-Analysis arrays shorter than the sizes given",
                stops::error_class::program);
  const sparse_lu::factor_arrays f{layout, ne, la, a, irn, jcn, keep};

  info.info.fill(0);
  info(3) = 2 * ne;
  info(4) = ne;
  info(10) = std::min(m, n);
  info.rinfo = 0.0f;
  info.compression_seconds = 0.0f;
  info.work_bytes = 0;
  try {
    analyse(work, m, n, ne, f, controls, info, lindepj, reuse);
    info.work_bytes = std::max(info.work_bytes, work.held_bytes());
    // A small matrix's search storage stays for the next analysis; a large one's goes back
    // before the factorisation needs the memory.
    ma50flo_types::release_vectors(work.search_vectors, kept_search_bytes);
  } catch (const std::bad_alloc&) {
    stops::stop(stops::routine{"MA48A_CLEAN"}, errmes, "Allocation would exceed memory limit",
                stops::error_class::allocation);
  }
}

}  // namespace ma48mod

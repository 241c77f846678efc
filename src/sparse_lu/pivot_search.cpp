#include "sparse_lu/pivot_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "core/fortran_format.h"
#include "core/qd_arith.h"
#include "core/qd_output.h"
#include "core/run_signals.h"
#include "core/stops.h"

using ma50flo_types::block_vectors;
using ma50flo_types::ilinked_list_p;
using ma50flo_types::ivec_p;
using ma50flo_types::rvec_p;

namespace {

using ma50flo_types::numbered;

// The chain a column sits in while it is live.
ilinked_list_p& chain_of(sparse_lu::pivot_search_work& w, const ivec_p& col) {
  return w.col_chains[numbered(col.nelement)];
}

// Node col leaves the equal run it belongs to, which then no longer holds (its nodes
// stay where they are and form runs anew when they are next passed over).
void drop_equal_run(sparse_lu::pivot_search_work& w, int32_t col) {
  int32_t& head = w.celement_v[numbered(col)].run;
  if (head == 0) return;
  w.runs[numbered(head)].len = 0;
  head = 0;
}

void add_to_chain(sparse_lu::pivot_search_work& w, int32_t col, int32_t len) {
  ma50flo_types::ll_add_element(w.celement_v, col, w.col_chains[numbered(len)]);
  w.node_tag[numbered(col)] = 0;
  drop_equal_run(w, col);
  w.lowest_chain = std::min(w.lowest_chain, len);
}

// Takes column col's node out of the chain of its length, keeping the chain's dormant
// tail exact (dropped when its least minc leaves with the node).
void remove_from_chain(sparse_lu::pivot_search_work& w, int32_t col, const ivec_p& vec) {
  auto& d = w.dormant[numbered(vec.nelement)];
  if (d.tag != 0 && w.node_tag[numbered(col)] == d.tag) {
    if (d.first == col) d.first = w.celement_v[numbered(col)].next;
    if (w.celement_v[numbered(col)].minc == d.min && --d.at_min == 0) d.first = 0;
    if (d.first == 0) d = {};
  }
  w.node_tag[numbered(col)] = 0;
  drop_equal_run(w, col);
  ma50flo_types::ll_remove_element(w.celement_v, col, chain_of(w, vec));
}

// Stored position of row in column col, main part first: (part, position), part 0 when absent.
struct entry_place {
  int part = 0;  // 1 main, 2 fill
  int32_t pos = -1;
};
entry_place find_stored(const ivec_p& col, int32_t row) {
  if (col.vec_len > 0) {
    const int32_t p = ma50flo_methods::find_in_ordered(col.ivec.data(), 0, col.vec_len - 1, row);
    if (p >= 0) return {1, p};
  }
  if (col.vec_len_aug > 0) {
    const int32_t p = ma50flo_methods::find_in_ordered(col.ivec_aug.data(), 0, col.vec_len_aug - 1, row);
    if (p >= 0) return {2, p};
  }
  return {};
}

// The acceptance bound of a column: u times its largest entry, at least cntl4 (cntl4
// alone when the product is not a number).
float acceptance_bound(float cntl4, float u, float maxent) {
  const float tol = u * maxent;
  return std::isnan(tol) ? cntl4 : std::max(cntl4, tol);
}

// An entry may pivot when its row is live and its magnitude reaches the bound; an exact
// zero never pivots, even when u = 0 lets it reach the bound. The magnitude is tested
// first: it lies beside the row number, while the row's flag is a read elsewhere.
bool acceptable(const block_vectors& v, int32_t r, float magnitude, float tol) {
  return magnitude >= tol && magnitude != 0.0f && !v.used_row[numbered(r)];
}

// The best pivot met so far, held in the caller's variables: the least cost, then the
// larger ratio |value| / maxent; of a full tie the first met stays.
struct best_pivot {
  float& cost;
  float& ratio;
  int32_t& row;
  int32_t& col;
  bool offer(float c, float q, int32_t r, int32_t j) {
    if (!(c < cost || (c == cost && q > ratio))) return false;
    cost = c;
    ratio = q;
    row = r;
    col = j;
    return true;
  }
};

// The row length of the Markowitz cost: live entries and those screened out as dense.
int32_t markowitz_row_length(const block_vectors& v, int32_t r) {
  return v.row_cost[numbered(r)];
}

}  // namespace

namespace ma50flo_methods {

float get_maxent(const ivec_p& col, rvec_p& val) {
  if (val.max_known) return val.maxent;
  val.max_known = true;
  float mx = 0.0f;
  for (int32_t k = 0; k < col.vec_len; ++k) mx = std::max(mx, std::fabs(val.rvec[numbered(k)]));
  if (col.nelement_aug > 0)
    for (int32_t k = 0; k < col.vec_len_aug; ++k) mx = std::max(mx, std::fabs(val.rvec_aug[numbered(k)]));
  val.maxent = mx;
  return mx;
}

int32_t find_in_ordered(const int32_t* idx, int32_t istart, int32_t iend, int32_t row) {
  const int32_t* first = idx + istart;
  const int32_t* last = idx + iend + 1;
  if (istart > iend) return -1;
  const int32_t* p = std::lower_bound(first, last, row);
  return (p != last && *p == row) ? static_cast<int32_t>(p - idx) : -1;
}

int32_t find_in_ordered_row(const int32_t* idx, int32_t istart, int32_t iend, int32_t row,
                            const std::vector<uint8_t>& used_row) {
  if (used_row[numbered(row)]) return -1;
  return find_in_ordered(idx, istart, iend, row);
}

void find_pivot_column(ilinked_list_p& chain, block_vectors& v, sparse_lu::pivot_search_work& w, int32_t& j,
                       float& cpiv, float rlen, float cntl4, float u, float& pivrat, int32_t& ipiv, int32_t& jpiv,
                       float& maxent, int32_t& isearch, int32_t msrch) {
  auto& nodes = w.celement_v;
  const auto ci = static_cast<size_t>(&chain - w.col_chains.data());
  if (ci >= w.col_chains.size() || w.dormant.size() != w.col_chains.size()) {
    std::string errmes;
    stops::stop(stops::routine{"find_pivot_column"}, errmes, "E-Chain outside the search's chains",
                stops::error_class::program);
  }
  const int32_t g0 = chain.minc;
  chain.minc = ma50flo_types::minc_searching;
  // The row length a column's pivot must undercut to beat cpiv; the chain of empty
  // columns (rlen + 1 = 0) has no bound.
  float t = rlen + 1.0f > 0.0f ? cpiv / (rlen + 1.0f) : std::numeric_limits<float>::infinity();
  // The dormant tail at the start: its nodes are passed over at once while t stays below
  // their least minc; passed over one by one otherwise. Nodes passed over in this search
  // go to the tail (w.moved) and form, with what is left of the old dormant tail, the new one.
  const sparse_lu::dormant_tail old = w.dormant[ci];
  w.dormant[ci] = {};
  const int32_t old_tail = chain.last;
  int32_t rest = old.tag != 0 ? old.first : 0;  // first node of the old dormant tail not yet visited
  int32_t rest_at_min = old.at_min;
  bool spliced = false;
  w.moved.clear();
  int32_t moved_min = ma50flo_types::minc_searching, moved_at_min = 0;
  auto scan_chain = [&] {
    int32_t node = chain.list;
    const int32_t count = chain.len_list;
    int32_t forming = 0;  // the equal run that the nodes passed over just now extend, 0: none
    for (int32_t k = 0; k < count; ++k) {
      const int32_t e = node;
      // A whole equal run passed over at once: each of its nodes would be passed over in
      // place as its first was, and the chain's bound falls to their common minc.
      if (nodes[numbered(e)].run == e && pivrat == 1.0f && t == static_cast<float>(nodes[numbered(e)].minc) &&
          e != rest && w.runs[numbered(e)].len > 0) {
        const sparse_lu::equal_run& run = w.runs[numbered(e)];
        chain.minc = std::min(chain.minc, nodes[numbered(e)].minc);
        node = nodes[numbered(run.last)].next;
        k += run.len - 1;
        forming = 0;
        continue;
      }
      // A node still marked with the run being formed is left from that head's earlier
      // run, which no longer holds: its mark goes without touching the new run.
      if (nodes[numbered(e)].run == forming && forming != 0) nodes[numbered(e)].run = 0;
      else drop_equal_run(w, e);
      if (e == rest && rest_at_min > 0 && t < static_cast<float>(old.min)) {
        // Every node left is dormant and passed over: the old dormant tail goes, as a
        // whole, behind the nodes this search moved.
        chain.minc = std::min(chain.minc, old.min);
        if (!w.moved.empty()) {
          const int32_t before = nodes[numbered(rest)].prev, first_moved = w.moved.front();
          if (before != 0) nodes[numbered(before)].next = first_moved;
          else chain.list = first_moved;
          nodes[numbered(first_moved)].prev = before;
          nodes[numbered(chain.last)].next = rest;
          nodes[numbered(rest)].prev = chain.last;
          nodes[numbered(old_tail)].next = 0;
          chain.last = old_tail;
        }
        spliced = true;
        return;
      }
      node = nodes[numbered(e)].next;
      // The next node is read as soon as this one is done with; fetch it (and what its
      // examination reads first) while this one is looked at.
      if (node != 0) {
        __builtin_prefetch(&nodes[numbered(node)]);
        __builtin_prefetch(&v.vals[numbered(node)]);
        __builtin_prefetch(&v.col_row_map[numbered(node)]);
      }
      const int32_t node_minc = nodes[numbered(e)].minc;
      if (e == rest) {
        rest = e == old_tail ? 0 : node;
        if (node_minc == old.min) --rest_at_min;
        w.node_tag[numbered(e)] = 0;
      }
      if (t < static_cast<float>(node_minc)) {
        forming = 0;
        chain.minc = std::min(chain.minc, node_minc);
        ma50flo_types::move_to_end(nodes, e, chain);
        w.moved.push_back(e);
        if (node_minc < moved_min) {
          moved_min = node_minc;
          moved_at_min = 0;
        }
        if (node_minc == moved_min) ++moved_at_min;
        continue;
      }
      if (t == static_cast<float>(node_minc) && pivrat == 1.0f) {
        chain.minc = std::min(chain.minc, node_minc);
        if (forming != 0) {
          sparse_lu::equal_run& head = w.runs[numbered(forming)];
          head.last = e;
          ++head.len;
        } else {
          forming = e;
          w.runs[numbered(e)].last = e;
          w.runs[numbered(e)].len = 1;
        }
        nodes[numbered(e)].run = forming;
        continue;
      }
      forming = 0;
      j = nodes[numbered(e)].val;
      nodes[numbered(e)].minc = ma50flo_types::minc_searching;
      const ivec_p& col = v.col_row_map[numbered(j)];
      rvec_p& val = v.vals[numbered(j)];
      maxent = get_maxent(col, val);
      if (maxent <= cntl4) return;
      const float tol = acceptance_bound(cntl4, u, maxent);
      best_pivot best{cpiv, pivrat, ipiv, jpiv};
      auto scan = [&](const int32_t* rows, const float* vals, int32_t len) {
        for (int32_t p = 0; p < len; ++p) {
          const int32_t r = rows[numbered(p)];
          const float a = std::fabs(vals[numbered(p)]);
          if (!acceptable(v, r, a, tol)) continue;
          const int32_t q = markowitz_row_length(v, r);
          nodes[numbered(e)].minc = std::min(nodes[numbered(e)].minc, q);
          chain.minc = std::min(chain.minc, nodes[numbered(e)].minc);
          const float ratio = a / maxent;
          if (best.offer(static_cast<float>(q - 1) * rlen, ratio, r, j)) {
            t = static_cast<float>(q);
            if (ratio == 1.0f && chain.minc <= g0) return true;
          }
        }
        return false;
      };
      if (scan(col.ivec.data(), val.rvec.data(), col.vec_len)) return;
      if (scan(col.ivec_aug.data(), val.rvec_aug.data(), col.vec_len_aug)) return;
      ++isearch;
      if (isearch >= msrch && pivrat > 0.0f) return;
    }
  };
  scan_chain();
  // The new dormant tail: the old one's unvisited nodes (kept while their least minc is
  // still held by one of them), then the moved ones; after a splice, the moved ones first.
  sparse_lu::dormant_tail d;
  if (rest != 0 && rest_at_min > 0) {
    d = {spliced && !w.moved.empty() ? w.moved.front() : rest, old.min, rest_at_min, old.tag};
    if (!w.moved.empty()) {
      if (moved_min < d.min) d.min = moved_min, d.at_min = 0;
      if (moved_min == d.min) d.at_min += moved_at_min;
    }
  } else if (!w.moved.empty()) {
    d = {w.moved.front(), moved_min, moved_at_min, ++w.last_tag};
  }
  for (const int32_t e : w.moved) w.node_tag[numbered(e)] = d.tag;
  w.dormant[ci] = d;
}

void find_piv_row_in_j(int32_t j, block_vectors& v, float cntl4, float u, int32_t& ipiv, int32_t& jpiv,
                       float& maxent) {
  ipiv = jpiv = 0;
  const ivec_p& col = v.col_row_map[numbered(j)];
  rvec_p& val = v.vals[numbered(j)];
  if (col.nelement == 0) {
    maxent = 0.0f;
    return;
  }
  maxent = get_maxent(col, val);
  if (maxent <= cntl4) return;
  const float tol = acceptance_bound(cntl4, u, maxent);
  float best_cost = 3.4028235e38f, best_ratio = 0.0f;
  best_pivot best{best_cost, best_ratio, ipiv, jpiv};
  const float clen = static_cast<float>(col.nelement);
  auto scan = [&](const int32_t* rows, const float* vals, int32_t len) {
    for (int32_t p = 0; p < len; ++p) {
      const int32_t r = rows[numbered(p)];
      const float a = std::fabs(vals[numbered(p)]);
      if (!acceptable(v, r, a, tol)) continue;
      const float ratio = a / maxent;
      best.offer(static_cast<float>(markowitz_row_length(v, r) - 1) * clen, ratio, r, j);
      if (ratio == 1.0f) return;
    }
  };
  scan(col.ivec.data(), val.rvec.data(), col.vec_len);
  scan(col.ivec_aug.data(), val.rvec_aug.data(), col.vec_len_aug);
}

void intersect_lists_2_a(const int32_t* c_idx, const float* c_val, int32_t c_len, const int32_t* part_idx,
                         float* part_val, int32_t part_len, float mult, uint8_t* found) {
  // An empty part holds nothing (and would leave the length ratio without a denominator).
  if (part_len <= 0 || c_len <= 0) return;
  const int32_t first = part_idx[0], last = part_idx[part_len - 1];
  if (static_cast<float>(c_len) / static_cast<float>(part_len) > 0.1f) {
    int32_t p = 0;
    for (int32_t k = 0; k < c_len && p < part_len; ++k) {
      if (found[k]) continue;
      const int32_t row = c_idx[k];
      while (p < part_len && part_idx[p] < row) ++p;
      if (p < part_len && part_idx[p] == row) {
        part_val[p] += c_val[k] * mult;
        found[k] = 1;
      }
    }
    return;
  }
  int32_t lo = 0;
  for (int32_t k = 0; k < c_len; ++k) {
    const int32_t row = c_idx[k];
    if (found[k] || row < first || row > last) continue;
    const int32_t p = find_in_ordered(part_idx, lo, part_len - 1, row);
    if (p >= 0) {
      part_val[p] += c_val[k] * mult;
      found[k] = 1;
      lo = p;
    }
  }
}

void apply_pivot_to_col(int32_t ipiv, int32_t b, int32_t c, int32_t piv_pos, block_vectors& v,
                        sparse_lu::pivot_search_work& w) {
  ivec_p& col = v.col_row_map[numbered(b)];
  rvec_p& val = v.vals[numbered(b)];
  const ivec_p& pcol = v.col_row_map[numbered(c)];
  const rvec_p& pval = v.vals[numbered(c)];
  v.used_row[numbered(ipiv)] = 1;
  const entry_place place = find_stored(col, ipiv);
  if (place.part == 0) {
    std::string errmes;
    stops::stop(stops::routine{"apply_pivot_to_col"}, errmes, "E-Pivot row missing from a column of it",
                stops::error_class::program);
  }
  float& stored = place.part == 1 ? val.rvec[numbered(place.pos)] : val.rvec_aug[numbered(place.pos)];
  const float a = pval.rvec[numbered(piv_pos)];
  if (stored / a == 0.0f) {
    stored = 0.0f;
    --col.nelement;
    if (place.part == 2) --col.nelement_aug;
    v.used_row[numbered(ipiv)] = 0;
    return;
  }
  if (place.part == 2) --col.nelement_aug;
  const float mult = -stored / a;
  const int32_t clen = pcol.vec_len;
  w.found.assign(numbered(clen), 0);
  if (col.nelement_aug <= 0) {
    intersect_lists_2_a(pcol.ivec.data(), pval.rvec.data(), clen, col.ivec.data(), val.rvec.data(), col.vec_len,
                        mult, w.found.data());
  } else {
    intersect_lists_2_a(pcol.ivec.data(), pval.rvec.data(), clen, col.ivec_aug.data(), val.rvec_aug.data(),
                        col.vec_len_aug, mult, w.found.data());
    intersect_lists_2_a(pcol.ivec.data(), pval.rvec.data(), clen, col.ivec.data(), val.rvec.data(), col.vec_len,
                        mult, w.found.data());
  }
  int32_t nfill = 0;
  // The pivot row is no fill: when its entry in b was the last live one of b's fill part,
  // only the main part is searched and the entry is not met there.
  for (int32_t k = 0; k < clen; ++k) {
    if (w.found[numbered(k)] || k == piv_pos) continue;
    const float f = pval.rvec[numbered(k)] * mult;
    if (f == 0.0f) continue;
    const int32_t row = pcol.ivec[numbered(k)];
    w.fill_rows[numbered(nfill)] = row;
    w.fill_vals[numbered(nfill)] = f;
    ++nfill;
    ivec_p& rv = v.row_col_map[numbered(row)];
    ma50flo_types::resize_row_vec(v.store, rv, 1, v.used_col);
    rv.ivec[numbered(rv.vec_len)] = b;
    ++rv.vec_len;
    ++rv.nelement;
    ++v.row_cost[numbered(row)];
  }
  --col.nelement;
  if (nfill > 0)
    ma50flo_types::merge_col_val_fill(v.store, col, w.fill_rows.data(), nfill, val, w.fill_vals.data(), v.used_row);
  // More than 5% of the main part dead: compact (an empty main part has nothing dead).
  if (col.vec_len > 0 &&
      1.0f - static_cast<float>(col.nelement - col.nelement_aug) / static_cast<float>(col.vec_len) > 0.05f)
    ma50flo_types::merge_col_val_vec(v.store, col, val, v.used_row);
  v.used_row[numbered(ipiv)] = 0;
}

const char* column_form_fault(int32_t m, int32_t n, int32_t ne, std::span<const int32_t> row_numbers,
                              std::span<const int32_t> col_starts, std::span<const float> values) {
  if (m < 0 || n < 0 || ne < 0) return "E-Negative block size";
  if (row_numbers.size() < numbered(ne) || values.size() < numbered(ne) || col_starts.size() < numbered(n))
    return "E-Block arrays shorter than the block";
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t s = col_starts[numbered(j - 1)];
    const int32_t next = j < n ? col_starts[numbered(j)] : ne + 1;
    if (s < 1 || s > next || next > ne + 1 || (j == 1 && s != 1))
      return "E-Column starts out of order or beyond the entries";
  }
  for (int32_t k = 0; k < ne; ++k)
    if (row_numbers[numbered(k)] < 1 || row_numbers[numbered(k)] > m) return "E-Row number outside the block";
  // The last column that held each row: a row met twice in one column repeats a pair.
  std::vector<int32_t> last_col(numbered(m) + 1, 0);
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t next = j < n ? col_starts[numbered(j)] : ne + 1;
    for (int32_t k = col_starts[numbered(j - 1)]; k < next; ++k) {
      int32_t& seen = last_col[numbered(row_numbers[numbered(k - 1)])];
      if (seen == j) return "E-Entry repeated in the block";
      seen = j;
    }
  }
  return nullptr;
}

void convert_hsl(block_vectors& v, int32_t m, int32_t n, int32_t ne, std::span<const int32_t> row_numbers,
                 std::span<const int32_t> col_starts, std::span<const float> values) {
  std::string errmes;
  try {
    if (const char* fault = column_form_fault(m, n, ne, row_numbers, col_starts, values))
      stops::stop(stops::routine{"convert_hsl"}, errmes, fault, stops::error_class::program);
    v.m = m;
    v.n = n;
    v.row_col_map.assign(numbered(m) + 1, ivec_p{});
    v.col_row_map.assign(numbered(n) + 1, ivec_p{});
    v.vals.assign(numbered(n) + 1, rvec_p{});
    // Entries by row (a counting sort), then appended to their columns row by row: each
    // column's rows come out ascending in linear time.
    std::vector<int32_t> row_len(numbered(m) + 2, 0), by_row(numbered(ne)), col_of(numbered(ne));
    for (int32_t j = 1; j <= n; ++j) {
      const int32_t next = j < n ? col_starts[numbered(j)] : ne + 1;
      for (int32_t k = col_starts[numbered(j - 1)]; k < next; ++k) col_of[numbered(k - 1)] = j;
    }
    for (int32_t k = 0; k < ne; ++k) ++row_len[numbered(row_numbers[numbered(k)]) + 1];
    // A signal to stop ends the run between these passes over the block's entries.
    run_signals::act_if_pending();
    // The store is reused whole, with room for the vectors as loaded and as much again for
    // their growth during the search.
    size_t col_entries = 0, row_entries = 0;
    for (int32_t j = 1; j <= n; ++j) {
      const int32_t next = j < n ? col_starts[numbered(j)] : ne + 1;
      col_entries += numbered(ma50flo_types::pow2(ma50flo_types::capacity_index(next - col_starts[numbered(j - 1)])));
    }
    for (int32_t r = 1; r <= m; ++r)
      row_entries += numbered(ma50flo_types::pow2(ma50flo_types::capacity_index(row_len[numbered(r) + 1])));
    v.store.indices.reuse_all(2 * (col_entries + row_entries));
    v.store.values.reuse_all(2 * col_entries);
    for (int32_t r = 1; r <= m; ++r) row_len[numbered(r) + 1] += row_len[numbered(r)];
    for (int32_t k = 0; k < ne; ++k) by_row[numbered(row_len[numbered(row_numbers[numbered(k)])]++)] = k;
    run_signals::act_if_pending();
    for (int32_t j = 1; j <= n; ++j) {
      const int32_t next = j < n ? col_starts[numbered(j)] : ne + 1;
      ma50flo_types::create_vector(v.store, v.col_row_map[numbered(j)], &v.vals[numbered(j)],
                                   next - col_starts[numbered(j - 1)]);
      v.col_row_map[numbered(j)].vec_len = 0;
    }
    run_signals::act_if_pending();
    std::vector<int32_t> rlen(numbered(m) + 1, 0);
    for (int32_t k : by_row) {
      const int32_t j = col_of[numbered(k)], r = row_numbers[numbered(k)];
      ivec_p& col = v.col_row_map[numbered(j)];
      col.ivec[numbered(col.vec_len)] = r;
      v.vals[numbered(j)].rvec[numbered(col.vec_len)] = values[numbered(k)];
      ++col.vec_len;
      ++rlen[numbered(r)];
    }
    for (int32_t r = 1; r <= m; ++r) {
      ma50flo_types::create_vector(v.store, v.row_col_map[numbered(r)], nullptr, rlen[numbered(r)]);
      v.row_col_map[numbered(r)].vec_len = 0;
    }
    v.row_cost = std::move(rlen);
    run_signals::act_if_pending();
    for (int32_t j = 1; j <= n; ++j) {
      const ivec_p& col = v.col_row_map[numbered(j)];
      for (int32_t k = 0; k < col.vec_len; ++k) {
        ivec_p& row = v.row_col_map[numbered(col.ivec[numbered(k)])];
        row.ivec[numbered(row.vec_len++)] = j;
      }
    }
    v.used_row.clear();
    v.used_col.clear();
  } catch (const std::bad_alloc&) {
    stops::stop(stops::routine{"convert_hsl"}, errmes, "Allocation would exceed memory limit",
                stops::error_class::allocation);
  }
}

}  // namespace ma50flo_methods

namespace sparse_lu {

int64_t held_bytes(const pivot_search_work& w) {
  using ma50flo_types::held_bytes;
  return held_bytes(w.piv.ipiv) + held_bytes(w.piv.jpiv) + held_bytes(w.celement_v) + held_bytes(w.col_chains) +
         held_bytes(w.dormant) + held_bytes(w.node_tag) + held_bytes(w.runs) + held_bytes(w.moved) +
         held_bytes(w.fill_rows) + held_bytes(w.fill_vals) + held_bytes(w.found);
}

}  // namespace sparse_lu

namespace sparse_lu::m_ma50flo {

void create_col_chains(block_vectors& v, pivot_search_work& w) {
  w.dormant.assign(w.col_chains.size(), dormant_tail{});
  w.node_tag.assign(numbered(v.n) + 1, 0);
  w.runs.assign(numbered(v.n) + 1, equal_run{});
  for (int32_t j = v.n; j >= 1; --j) {
    w.celement_v[numbered(j)] = ma50flo_types::ilinked_list{};
    w.celement_v[numbered(j)].val = j;
    const ivec_p& col = v.col_row_map[numbered(j)];
    rvec_p& val = v.vals[numbered(j)];
    float mx = 0.0f;
    for (int32_t k = 0; k < col.vec_len; ++k) mx = std::max(mx, std::fabs(val.rvec[numbered(k)]));
    val.maxent = mx;
    val.max_known = true;
    add_to_chain(w, j, col.nelement);
  }
}

void screen_dense_columns(const int32_t* list, int32_t len, float eps, int32_t nrows_left, block_vectors& v,
                          pivot_search_work& w, std::vector<int32_t>& ip, std::vector<int32_t>& iq) {
  const float d = static_cast<float>(std::max(nrows_left, 1));
  for (int32_t k = 0; k < len; ++k) {
    if (w.ncol_dense >= w.settings.lu_max_col_dense) return;
    const int32_t j = list[k];
    if (v.used_col[numbered(j)]) continue;
    ivec_p& col = v.col_row_map[numbered(j)];
    const int32_t cnt = col.nelement;
    if (!(static_cast<float>(cnt) / d > eps && (cnt >= 30 || eps < 0.0f))) continue;
    iq[numbered(v.n - w.ncol_dense)] = j;
    ++w.ncol_dense;
    remove_from_chain(w, j, col);
    ma50flo_types::merge_col_val_vec(v.store, col, v.vals[numbered(j)], v.used_row);
    for (int32_t p = 0; p < col.vec_len; ++p) {
      const int32_t r = col.ivec[numbered(p)];
      ivec_p& row = v.row_col_map[numbered(r)];
      --row.nelement;
      ++row.nscreened_rows;
      if (row.nelement == 0) {
        v.used_row[numbered(r)] = 1;
        ip[numbered(r)] = v.m - w.nrow_dense;
        ++w.nrow_dense;
        ma50flo_types::free_vector(v.store, row, nullptr);
      }
    }
    v.used_col[numbered(j)] = 1;
    ma50flo_types::free_vector(v.store, col, &v.vals[numbered(j)]);
  }
}

void apply_pivot(int32_t r, int32_t c, int32_t nrows_left, float eps, block_vectors& v, pivot_search_work& w,
                 std::vector<int32_t>& ip, std::vector<int32_t>& iq) {
  ivec_p& pcol = v.col_row_map[numbered(c)];
  ivec_p& prow = v.row_col_map[numbered(r)];
  ma50flo_types::merge_col_val_vec(v.store, pcol, v.vals[numbered(c)], v.used_row);
  ma50flo_types::filter_row_col(prow, v.used_col);
  int32_t p = -1;
  for (int32_t k = 0; k < pcol.vec_len; ++k) {
    const int32_t row = pcol.ivec[numbered(k)];
    if (row == r) {
      p = k;
      continue;
    }
    ma50flo_types::resize_row_vec(v.store, v.row_col_map[numbered(row)], prow.nelement - 1, v.used_col);
    --v.row_col_map[numbered(row)].nelement;
    --v.row_cost[numbered(row)];
  }
  if (p < 0) {
    std::string errmes;
    stops::stop(stops::routine{"apply_pivot"}, errmes, "E-Pivot missing from its column",
                stops::error_class::program);
  }
  // The columns of the pivot row lie scattered: their records are fetched two columns
  // ahead, and their entries (where the search for the pivot row begins) one ahead.
  auto fetch_records = [&](int32_t b) {
    __builtin_prefetch(&v.col_row_map[numbered(b)]);
    __builtin_prefetch(&v.vals[numbered(b)]);
    __builtin_prefetch(&w.celement_v[numbered(b)]);
  };
  auto fetch_entries = [&](int32_t b) {
    const ivec_p& col = v.col_row_map[numbered(b)];
    if (col.vec_len <= 0) return;
    __builtin_prefetch(col.ivec.data() + col.vec_len / 2);
    __builtin_prefetch(v.vals[numbered(b)].rvec.data() + col.vec_len / 2);
  };
  if (prow.vec_len > 0) fetch_records(prow.ivec[0]);
  if (prow.vec_len > 1) fetch_records(prow.ivec[1]);
  for (int32_t k = 0; k < prow.vec_len; ++k) {
    const int32_t b = prow.ivec[numbered(k)];
    if (k + 2 < prow.vec_len) fetch_records(prow.ivec[numbered(k + 2)]);
    if (k + 1 < prow.vec_len) fetch_entries(prow.ivec[numbered(k + 1)]);
    remove_from_chain(w, b, v.col_row_map[numbered(b)]);
    if (b == c) continue;
    ma50flo_methods::apply_pivot_to_col(r, b, c, p, v, w);
    v.vals[numbered(b)].max_known = false;
    add_to_chain(w, b, v.col_row_map[numbered(b)].nelement);
    w.celement_v[numbered(b)].minc = 0;
  }
  v.used_row[numbered(r)] = 1;
  v.used_col[numbered(c)] = 1;
  screen_dense_columns(prow.ivec.data(), prow.vec_len, eps, nrows_left, v, w, ip, iq);
  ma50flo_types::free_vector(v.store, pcol, &v.vals[numbered(c)]);
  ma50flo_types::free_vector(v.store, prow, nullptr);
}

namespace {

// The first line of a failed reuse and its reason.
void reuse_failed(const pivot_search_work& w, int32_t step, const std::string& reason) {
  qd_output::qd_to_out('t', 0, " Failed Reusing pivots in subblock ", std::to_string(w.iblock), " for pivot ",
                       std::to_string(step), " out of ", std::to_string(w.piv.nselect));
  qd_output::qd_to_out('t', 0, reason);
}

std::string stability_line(float ratio) {
  return "    The pivot elements stability of " + fortran_format::write_real(ratio, "F7.5", 4) +
         " is less than QDLUHarwellReuseU";
}

// Step `step` of the saved sequence as this step's pivot when it is still acceptable;
// a failure clears attempt_reuse and says why.
bool reuse_pivot(int32_t step, block_vectors& v, pivot_search_work& w, int32_t& r, int32_t& c) {
  const auto& piv = w.piv;
  const bool stored = numbered(step) < piv.ipiv.size() && numbered(step) < piv.jpiv.size();
  r = stored ? piv.ipiv[numbered(step)] : 0;
  c = stored ? piv.jpiv[numbered(step)] : 0;
  auto fail = [&](const std::string& reason) {
    w.settings.attempt_reuse = false;
    reuse_failed(w, step, reason);
    return false;
  };
  // A saved pivot outside this block is no entry of its matrix.
  if (r < 1 || r > v.m || c < 1 || c > v.n) return fail("    The pivot element is not part of the matrix anymore");
  if (v.used_row[numbered(r)] || v.used_col[numbered(c)])
    return fail("    The pivot column was marked as dense and filtered");
  const ivec_p& col = v.col_row_map[numbered(c)];
  rvec_p& val = v.vals[numbered(c)];
  const float mx = ma50flo_methods::get_maxent(col, val);
  if (mx == 0.0f) {
    w.settings.attempt_reuse = false;
    return false;
  }
  float value = 0.0f;
  int32_t p = col.vec_len > 0 ? ma50flo_methods::find_in_ordered_row(col.ivec.data(), 0, col.vec_len - 1, r, v.used_row)
                              : -1;
  if (p >= 0) {
    value = val.rvec[numbered(p)];
  } else if (col.nelement_aug <= 0) {
    return fail("    The pivot element is not part of the matrix anymore");
  } else {
    p = col.vec_len_aug > 0
            ? ma50flo_methods::find_in_ordered_row(col.ivec_aug.data(), 0, col.vec_len_aug - 1, r, v.used_row)
            : -1;
    if (p < 0) return fail(stability_line(0.0f));
    value = val.rvec_aug[numbered(p)];
  }
  const float ratio = std::fabs(value) / mx;
  // An exact zero never pivots, even under a stability requirement of 0.
  if (ratio >= w.settings.lu_reuse_u && value != 0.0f) return true;
  return fail(stability_line(ratio));
}

// Ensures a vector of n + 1 elements, keeping what it holds.
template <typename T>
void ensure_size(std::vector<T>& x, int32_t n) {
  if (x.size() < numbered(n) + 1) x.resize(numbered(n) + 1);
}

}  // namespace

void search_block(block_vectors& v, int32_t m, int32_t n, std::vector<int32_t>& ip, std::vector<int32_t>& iq,
                  int32_t& np, int32_t& nnum_sing, float u, pivot_search_work& w) {
  std::string errmes;
  if (m < 0 || n < 0 || v.m != m || v.n != n || v.row_col_map.size() != numbered(m) + 1 ||
      v.col_row_map.size() != numbered(n) + 1 || v.vals.size() != numbered(n) + 1 || ip.size() < numbered(m) + 1 ||
      iq.size() < numbered(n) + 1)
    stops::stop(stops::routine{"ma50_flo"}, errmes, "E-Block sizes differ from its vectors",
                stops::error_class::program);
  try {
    const int32_t nchain = std::max(m, n);
    w.fill_rows.assign(numbered(nchain) + 1, 0);
    w.fill_vals.assign(numbered(nchain) + 1, 0.0f);
    w.col_chains.assign(numbered(nchain) + 1, ilinked_list_p{});
    w.celement_v.assign(numbered(n) + 1, ma50flo_types::ilinked_list{});
    w.lowest_chain = nchain;
    v.used_row.assign(numbered(m) + 1, 0);
    v.used_col.assign(numbered(n) + 1, 0);
    m_ma50flo::create_col_chains(v, w);
    const float eps = std::clamp(w.settings.lu_eps_col, 0.0f, 1.0f);
    std::fill(ip.begin(), ip.end(), 0);
    std::fill(iq.begin(), iq.end(), 0);
    np = nnum_sing = 0;
    w.np = w.nnum_sing = w.ncol_dense = w.nrow_dense = 0;
    if (w.settings.lu_reuse_u < 0.0f) w.settings.lu_reuse_u = u;
    auto& piv = w.piv;
    if (!w.settings.attempt_reuse) {
      piv.ipiv.assign(numbered(n) + 1, 0);
      piv.jpiv.assign(numbered(n) + 1, 0);
      piv.nselect = n;
    } else {
      ensure_size(piv.ipiv, n);
      ensure_size(piv.jpiv, n);
    }
    bool any_zero = false;
    for (int32_t j = 1; j <= n; ++j) {
      if (v.vals[numbered(j)].maxent == 0.0f) {
        w.singular_j = j;
        w.nto_sing = 0;
        nnum_sing = 1;
        any_zero = true;
      }
    }
    const int32_t msrch = std::max(w.settings.lu_max_search, 1);
    for (int32_t i = 1; i <= m && !any_zero; ++i) {
      // A signal to stop ends the run between two pivots (looked at every 64th): a large
      // block's search takes seconds.
      if (i % 64 == 1) run_signals::act_if_pending();
      int32_t r = 0, c = 0;
      bool reused = false;
      if (w.settings.attempt_reuse && i <= piv.nselect) reused = reuse_pivot(i, v, w, r, c);
      if (!reused) {
        r = c = 0;
        int32_t isearch = 0, j = 0, zero_col = 0;
        float pivrat = 0.0f, cpiv = static_cast<float>(n) * static_cast<float>(m);
        // The largest entry of the last column examined; positive until one is examined.
        float maxent = 1.0f;
        while (w.lowest_chain < nchain && w.col_chains[numbered(w.lowest_chain)].len_list == 0) ++w.lowest_chain;
        for (int32_t len = w.lowest_chain; len <= m && len <= nchain; ++len) {
          ilinked_list_p& chain = w.col_chains[numbered(len)];
          const float rlen = static_cast<float>(len - 1);
          if (chain.len_list > 0 && cpiv > static_cast<float>(chain.minc) * rlen) {
            ma50flo_methods::find_pivot_column(chain, v, w, j, cpiv, rlen, 0.0f, u, pivrat, r, c, maxent, isearch,
                                               msrch);
            if (maxent <= 0.0f) {
              zero_col = j;
              r = c = 0;
              break;
            }
            if (isearch >= msrch && pivrat > 0.0f) break;
          }
          if (static_cast<float>(len) >= cpiv) break;
        }
        if (zero_col != 0) {
          ++nnum_sing;
          m_ma50flo::screen_dense_columns(&zero_col, 1, -1.0f, m - i, v, w, ip, iq);
          if (nnum_sing == 1) {
            w.singular_j = zero_col;
            w.nto_sing = i - 1;
          }
          continue;
        }
        if (c == 0) break;
      }
      ++np;
      iq[numbered(np)] = c;
      ip[numbered(r)] = np;
      piv.jpiv[numbered(np)] = c;
      piv.ipiv[numbered(np)] = r;
      m_ma50flo::apply_pivot(r, c, m - i, eps, v, w, ip, iq);
      if (np + w.ncol_dense == n) break;
    }
    piv.nselect = np;
    int32_t pos = np;
    for (int32_t j = 1; j <= n; ++j)
      if (!v.used_col[numbered(j)]) iq[numbered(++pos)] = j;
    pos = np;
    for (int32_t r = 1; r <= m; ++r)
      if (!v.used_row[numbered(r)]) ip[numbered(r)] = ++pos;
    w.np = np;
    w.nnum_sing = nnum_sing;
  } catch (const std::bad_alloc&) {
    stops::stop(stops::routine{"ma50_flo"}, errmes, "Allocation would exceed memory limit",
                stops::error_class::allocation);
  }
}

void ma50_flo(block_vectors& v, int32_t m, int32_t n, std::vector<int32_t>& ip, std::vector<int32_t>& iq,
              int32_t& np, int32_t& nnum_sing, int32_t iblock, float u, pivot_search_work& w, m_ma50flo_t& rec) {
  if (iblock < 1 || numbered(iblock) >= rec.pivs.size()) {
    std::string errmes;
    stops::stop(stops::routine{"ma50_flo"}, errmes, "E-No saved pivot record for this block",
                stops::error_class::program);
  }
  w.settings = search_settings{rec.lu_eps_col, rec.lu_max_col_dense, rec.lu_max_search, rec.lu_reuse_u,
                               rec.attempt_reuse};
  w.iblock = iblock;
  w.piv = std::move(rec.pivs[numbered(iblock)]);
  w.singular_j = rec.singular_j;
  w.nto_sing = rec.nto_sing;
  const qd_arith::runtime_fp_scope fp;
  search_block(v, m, n, ip, iq, np, nnum_sing, u, w);
  rec.pivs[numbered(iblock)] = std::move(w.piv);
  rec.singular_j = w.singular_j;
  rec.nto_sing = w.nto_sing;
  rec.lu_reuse_u = w.settings.lu_reuse_u;
  rec.attempt_reuse = w.settings.attempt_reuse;
}

}  // namespace sparse_lu::m_ma50flo

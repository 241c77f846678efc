#include "sparse_lu/block_interface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "command_file/sim_settings.h"
#include "core/qd_arith.h"
#include "core/qd_output.h"
#include "core/run_signals.h"
#include "core/stops.h"
#include "core/unit_io.h"
#include "sparse_lu/pivot_search.h"

using ma50flo_types::block_vectors;

namespace {

using ma50flo_types::numbered;

// One block in column-start form, the starts 0-based (column j's at j-1).
struct block_arrays {
  int32_t m = 0, n = 0, ne = 0;
  std::span<const float> a;
  std::span<const int32_t> irn;
  std::span<const int32_t> starts;
};

// Iterations of the singularity analysis after the first.
constexpr int32_t max_iterations = 20;
// A candidate whose largest entry after elimination is no larger than this is dependent.
constexpr float zero_bound = 1e-5f;

// The vectors, chains and flags of one iteration, built from the block as given.
void build_iteration(const block_arrays& b, block_vectors& v, sparse_lu::pivot_search_work& w) {
  ma50flo_methods::convert_hsl(v, b.m, b.n, b.ne, b.irn, b.starts, b.a);
  const int32_t nchain = std::max(b.m, b.n);
  v.used_row.assign(numbered(b.m) + 1, 0);
  v.used_col.assign(numbered(b.n) + 1, 0);
  w.fill_rows.assign(numbered(nchain) + 1, 0);
  w.fill_vals.assign(numbered(nchain) + 1, 0.0f);
  w.col_chains.assign(numbered(nchain) + 1, ma50flo_types::ilinked_list_p{});
  w.celement_v.assign(numbered(b.n) + 1, ma50flo_types::ilinked_list{});
  w.lowest_chain = nchain;
  w.ncol_dense = w.nrow_dense = 0;
  sparse_lu::m_ma50flo::create_col_chains(v, w);
}

// Narrows the zero column singular_j and the nto_sing pivots chosen before it (jpiv of the
// block's saved sequence) to a small linearly dependent set, by eliminating the candidates
// again in turns, each turn putting the column that failed first. Returns lindepj (size
// count + 1, element 0 unused); piv, singular_j and nto_sing are left as the last turn set
// them.
std::vector<int32_t> analyse_singularity(const block_arrays& b, float u, int32_t max_col_dense, pivot_save& piv,
                                         int32_t& singular_j, int32_t& nto_sing) {
  const int32_t m = b.m, n = b.n;
  if (singular_j < 1 || singular_j > n || nto_sing < 0 || nto_sing >= n || piv.jpiv.size() < numbered(nto_sing) + 1) {
    std::string errmes;
    stops::stop(stops::routine{"ma48interface"}, errmes, "E-Zero column or its pivots outside the block",
                stops::error_class::program);
  }
  // Every turn writes pivots 1 .. nto_sing + 1 at most.
  if (piv.ipiv.size() < numbered(n) + 1) piv.ipiv.resize(numbered(n) + 1, 0);
  if (piv.jpiv.size() < numbered(n) + 1) piv.jpiv.resize(numbered(n) + 1, 0);
  std::vector<int32_t> cand, others, ip(numbered(m) + 1), iq(numbered(n) + 1);
  std::vector<uint8_t> is_cand(numbered(n) + 1);
  cand.reserve(numbered(nto_sing) + 1);
  others.reserve(numbered(n));
  for (int32_t it = 0;; ++it) {
    block_vectors v;
    sparse_lu::pivot_search_work w;
    w.settings.lu_max_col_dense = max_col_dense;
    build_iteration(b, v, w);
    std::fill(ip.begin(), ip.end(), 0);
    std::fill(iq.begin(), iq.end(), 0);
    // Candidates in their order; the rest are screened when wide (at least 30 live entries).
    cand.assign(1, singular_j);
    cand.insert(cand.end(), piv.jpiv.begin() + 1, piv.jpiv.begin() + 1 + nto_sing);
    std::fill(is_cand.begin(), is_cand.end(), 0);
    for (const int32_t c : cand) is_cand[numbered(c)] = 1;
    others.clear();
    for (int32_t j = 1; j <= n; ++j)
      if (!is_cand[numbered(j)]) others.push_back(j);
    sparse_lu::m_ma50flo::screen_dense_columns(others.data(), static_cast<int32_t>(others.size()), 0.0f,
                                               m - nto_sing - 1, v, w, ip, iq);
    for (int32_t j = 1; j <= n; ++j)
      if (!v.used_col[numbered(j)])
        ma50flo_types::merge_col_val_vec(v.store, v.col_row_map[numbered(j)], v.vals[numbered(j)], v.used_row);
    for (int32_t r = 1; r <= m; ++r)
      if (!v.used_row[numbered(r)]) ma50flo_types::filter_row_col(v.row_col_map[numbered(r)], v.used_col);
    // Each candidate scaled to largest magnitude 1; columns that are exactly zero replace
    // the candidates.
    bool changed = false;
    int32_t z = 0;
    for (const int32_t c : cand) {
      ma50flo_types::rvec_p& val = v.vals[numbered(c)];
      const ma50flo_types::ivec_p& col = v.col_row_map[numbered(c)];
      val.max_known = false;
      const float mx = ma50flo_methods::get_maxent(col, val);
      if (mx != 0.0f) {
        for (int32_t k = 0; k < col.vec_len; ++k) val.rvec[numbered(k)] /= mx;
        val.maxent = 1.0f;
        continue;
      }
      ++z;
      piv.jpiv[numbered(z)] = c;
      singular_j = c;
      nto_sing = z - 1;
      changed = true;
    }
    // Otherwise eliminate the candidates in order; the first that finds no pivot depends
    // on those before it.
    for (int32_t k = 1; !changed && k <= static_cast<int32_t>(cand.size()); ++k) {
      const int32_t c = cand[numbered(k - 1)];
      int32_t r = 0, jp = 0;
      float mx = 0.0f;
      ma50flo_methods::find_piv_row_in_j(c, v, zero_bound, u, r, jp, mx);
      if (mx <= zero_bound || r == 0) {
        singular_j = c;
        nto_sing = k - 1;
        changed = true;
        break;
      }
      piv.jpiv[numbered(k)] = c;
      piv.ipiv[numbered(k)] = r;
      sparse_lu::m_ma50flo::apply_pivot(r, c, m - k, 1.1f, v, w, ip, iq);
    }
    if (nto_sing <= it) {
      qd_output::qd_to_out('t', 0, "Fully analysed singularity. Please see below for involved components.");
      std::vector<int32_t> lindepj{0, singular_j};
      lindepj.insert(lindepj.end(), piv.jpiv.begin() + 1, piv.jpiv.begin() + 1 + it);
      return lindepj;
    }
    if (!changed || it == max_iterations) {
      qd_output::qd_to_out('t', 0, "\\\\n   %%W-Failed to fully analyse singularity due to numerics");
      qd_output::qd_to_out('t', 0,
                           "   The following output will only contain a subset of the linear dependent system\\\\n");
      std::vector<int32_t> lindepj{0};
      lindepj.insert(lindepj.end(), piv.jpiv.begin() + 1, piv.jpiv.begin() + 1 + it);
      return lindepj;
    }
  }
}

// The record holds exactly count values of T: copies them to out.
template <typename T>
bool take_record(const std::vector<std::byte>& rec, int64_t count, std::vector<T>& out) {
  if (count < 0 || static_cast<int64_t>(rec.size()) != count * static_cast<int64_t>(sizeof(T))) return false;
  out.resize(static_cast<size_t>(count));
  if (count > 0) std::memcpy(out.data(), rec.data(), rec.size());
  return true;
}

// Reads the four records of a matrix file into the block's arrays; the fault when the
// file is missing or its records do not hold a block, else empty.
std::string read_matrix_file(const std::string& name, int32_t& m, int32_t& n, int32_t& ne,
                             std::vector<int32_t>& rows, std::vector<int32_t>& starts, std::vector<float>& values) {
  unit_io::open_options opts;
  opts.status = "old";
  opts.form = "unformatted";
  opts.action = "read";
  std::string iomsg;
  if (unit_io::open(ma50flo_methods::matrix_file_unit, name, opts, iomsg) != unit_io::iostat_ok)
    return "cannot be opened: " + iomsg;
  std::vector<std::vector<std::byte>> recs(4);
  int ios = unit_io::iostat_ok;
  for (auto& rec : recs)
    if (ios == unit_io::iostat_ok) ios = unit_io::read_record(ma50flo_methods::matrix_file_unit, rec);
  unit_io::close(ma50flo_methods::matrix_file_unit, false);
  if (ios != unit_io::iostat_ok) return "fewer than four whole records";
  std::vector<int32_t> sizes;
  if (!take_record(recs[0], 3, sizes)) return "record 1 does not hold three sizes";
  m = sizes[0];
  n = sizes[1];
  ne = sizes[2];
  if (m < 0 || n < 0 || ne < 0) return "negative size";
  // Rows beyond the columns and entries could only be empty; their count is no record's.
  if (int64_t{m} > int64_t{n} + ne) return "more rows than columns and entries together";
  if (!take_record(recs[1], ne, rows)) return "record 2 does not hold the row numbers of all entries";
  if (!take_record(recs[2], n, starts)) return "record 3 does not hold the starts of all columns";
  if (!take_record(recs[3], ne, values)) return "record 4 does not hold the values of all entries";
  // The block's own fault text, without its status prefix "E-".
  if (const char* fault = ma50flo_methods::column_form_fault(m, n, ne, rows, starts, values)) return fault + 2;
  return {};
}

}  // namespace

namespace sparse_lu::m_ma50flo {

int64_t ma48interface(int32_t m, int32_t n, int32_t ne, int64_t /*la*/, std::span<const float> a,
                   std::span<const int32_t> irn, std::vector<int32_t>& iq, std::span<const float> cntl,
                   std::span<const int32_t> /*icntl*/, std::vector<int32_t>& ip, int32_t& np,
                   std::span<int32_t> info, float& rinfo, int32_t iblock,
                   std::optional<std::vector<int32_t>>& lindepj, m_ma50flo_t& search, block_vectors& v,
                   pivot_search_work& w) {
  std::string errmes;
  if (m < 0 || n < 0 || ne < 0 || iq.size() < numbered(n) + 1 || ip.size() < numbered(m) + 1 || cntl.size() < 2 ||
      info.size() < 7)
    stops::stop(stops::routine{"ma48interface"}, errmes, "E-Block arguments shorter than the block",
                stops::error_class::program);
  try {
    // The column starts, kept for the singularity analysis: the search overwrites iq.
    const std::vector<int32_t> starts(iq.begin() + 1, iq.begin() + 1 + n);
    const float u = std::isnan(cntl[1]) ? 1.0f : std::clamp(cntl[1], 0.0f, 1.0f);
    int32_t nnum_sing = 0;
    int64_t work_bytes = 0;
    {
      ma50flo_methods::convert_hsl(v, m, n, ne, irn, starts, a);
      const int64_t loaded = ma50flo_types::held_bytes(v);
      run_signals::act_if_pending();  // a signal to stop ends the run before the search
      ma50_flo(v, m, n, ip, iq, np, nnum_sing, iblock, u, w, search);
      work_bytes = ma50flo_types::held_bytes(starts) + std::max(loaded, ma50flo_types::held_bytes(v)) +
                   sparse_lu::held_bytes(w);
    }
    std::fill(info.begin(), info.begin() + 7, 0);
    info[2] = ne;
    info[4] = m - nnum_sing;
    info[6] = m - np;
    rinfo = 1.0e7f;
    if (nnum_sing != 0) info[0] = 1;
    if (nnum_sing <= 0 || lindepj) return work_bytes;
    qd_output::qd_to_out('t', 0, "Found numerical singularity in model. Starting the analysis:");
    const qd_arith::runtime_fp_scope fp;
    lindepj = analyse_singularity(block_arrays{m, n, ne, a, irn, starts}, u, search.lu_max_col_dense,
                                  search.pivs[numbered(iblock)], search.singular_j, search.nto_sing);
    return work_bytes;
  } catch (const std::bad_alloc&) {
    stops::stop(stops::routine{"ma48interface"}, errmes, "Allocation would exceed memory limit",
                stops::error_class::allocation);
  }
  return 0;
}

}  // namespace sparse_lu::m_ma50flo

namespace ma50flo_methods {

void parse_matrix(block_vectors& v, int32_t& m, int32_t& n, int32_t& ne, const std::filesystem::path& file) {
  std::string errmes;
  const std::string name = file.string();
  std::vector<int32_t> rows, starts;
  std::vector<float> values;
  std::string fault;
  try {
    fault = read_matrix_file(name, m, n, ne, rows, starts, values);
  } catch (const std::bad_alloc&) {
    stops::stop(stops::routine{"parse_matrix"}, errmes, "Allocation would exceed memory limit",
                stops::error_class::allocation);
  }
  if (!fault.empty()) {
    qd_output::qd_to_out('t', 0, " Matrix file '", name, "': ", fault, ".");
    stops::stop(stops::routine{"parse_matrix"}, errmes, "E-Damaged or missing matrix file", stops::error_class::user);
  }
  convert_hsl(v, m, n, ne, rows, starts, values);
}

}  // namespace ma50flo_methods

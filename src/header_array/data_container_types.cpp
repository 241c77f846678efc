// Data containers set from borrowed or owned arrays, the sparsity count (a block at a time,
// gathering non-zeros while they fit) and the container copies.
#include "header_array/data_container_types.h"

#include <algorithm>
#include <limits>

#include "core/state_registry.h"
#include "core/termination.h"
#include "header_array/har_record_util.h"

namespace data_container_types {

namespace {

int32_t index_dim_size(const indexing_types::indexer* ix, int32_t k) {
  return static_cast<int32_t>(ix->inds[static_cast<size_t>(k - 1)].dim_size);
}
}  // namespace

int32_t product_of_dims(std::span<const int32_t> dims) {
  uint32_t n = 1;
  for (int32_t v : dims) n *= static_cast<uint32_t>(v);
  return static_cast<int32_t>(n);
}

namespace {
float sparsity_of(int64_t nnon_zero, const data_container& in_data) {
  const int32_t n = in_data.data_dim ? product_of_dims(*in_data.data_dim) : 1;
  return n == 0 ? 0.0f : 1.0f - static_cast<float>(nnon_zero) / static_cast<float>(n);
}
}  // namespace

void set_data(data_container& in_data, const data_args& a) {
  if (a.cdat && a.data_dim && !a.c_len) {
    termination::stop(termination::routine{"set_header_data"},
                            "Character data needs character length as additional input", termination::error_class::program);
  }
  if (in_data.index != nullptr || in_data.data_dim) data_container_destroy(in_data);
  // Ownership belongs to this data only: an earlier owned array says nothing about it.
  in_data.owned = a.owner;
  const bool chars = a.cdat.has_value();
  if (a.index != nullptr) {
    if (a.data_dim) {
      termination::stop(termination::routine{"set_header_data"}, "index and data_dim mutally exclusive", termination::error_class::program);
    }
    indexing_types::indexer_retain(in_data.index, a.index);
    std::vector<int32_t> dd;
    const int32_t first = chars ? 2 : 1;
    if (chars && a.index->ndim >= 1) in_data.c_len = index_dim_size(a.index, 1);
    for (int32_t k = first; k <= a.index->ndim; ++k) dd.push_back(index_dim_size(a.index, k));
    in_data.data_dim = std::move(dd);
  } else if (a.data_dim) {
    in_data.data_dim = *a.data_dim;
    std::vector<int32_t> shape;
    if (chars) {
      in_data.c_len = *a.c_len;
      shape.push_back(*a.c_len);
    }
    shape.insert(shape.end(), a.data_dim->begin(), a.data_dim->end());
    indexing_types::indexer_init_whole(in_data.index, shape);
  } else {
    termination::stop(termination::routine{"set_header_data"}, "Need either index or data_dim", termination::error_class::program);
  }
  if (in_data.thisdata != ' ') {
    termination::stop(termination::routine{"set_header_data"}, "Multiple Data not allowed", termination::error_class::program);
  }
  auto take = [&](auto& ptr, auto& span, char letter) {
    ptr = span.data();
    in_data.dat_size = static_cast<int64_t>(span.size());
    in_data.thisdata = letter;
  };
  if (a.rdat) take(in_data.r_dat, *a.rdat, 'r');
  else if (a.ddat) take(in_data.d_dat, *a.ddat, 'd');
  else if (a.idat) take(in_data.i_dat, *a.idat, 'i');
  else if (a.qdat) take(in_data.q_dat, *a.qdat, 'q');
  else if (a.ldat) take(in_data.l_dat, *a.ldat, 'l');
  else if (a.cdat) take(in_data.c_dat, *a.cdat, 'c');
  else if (a.strdat) take(in_data.str_dat, *a.strdat, 's');
  else {
    in_data.thisdata = 'v';
    in_data.dat_size = 0;
  }
}

void data_container_destroy(data_container& dat) {
  if (dat.owned) {
    dat.r_dat = nullptr;
    dat.d_dat = nullptr;
    dat.i_dat = nullptr;
    dat.q_dat = nullptr;
    dat.l_dat = nullptr;
    dat.c_dat = nullptr;
    dat.str_dat = nullptr;
    dat.owned.reset();
  }
  indexing_types::indexer_release(dat.index);
  dat.data_dim.reset();
  dat.thisdata = ' ';
}

void compute_data_sparsity(data_container& in_data) {
  switch (in_data.thisdata) {
    case 'c':
      har_data_write_c_c::compute_sparsity_c(in_data.c_dat, in_data.index, in_data.nnon_zero);
      if (in_data.index != nullptr && in_data.index->ndim >= 1) {
        in_data.c_len = index_dim_size(in_data.index, 1);
      }
      break;
    case 'd': har_data_write_d_d::compute_sparsity_d(in_data.d_dat, in_data.index, in_data.nnon_zero); break;
    case 'i': har_data_write_i_i::compute_sparsity_i(in_data.i_dat, in_data.index, in_data.nnon_zero); break;
    case 'l': har_data_write_l_l::compute_sparsity_l(in_data.l_dat, in_data.index, in_data.nnon_zero); break;
    case 'q': har_data_write_q_q::compute_sparsity_q(in_data.q_dat, in_data.index, in_data.nnon_zero); break;
    case 'r': har_data_write_r_r::compute_sparsity_r(in_data.r_dat, in_data.index, in_data.nnon_zero); break;
    case 's':
      har_data_write_s_c::compute_sparsity_s(in_data.str_dat, in_data.index, in_data.nnon_zero,
                                             in_data.c_len);
      break;
    default: break;
  }
  in_data.sparsity = sparsity_of(in_data.nnon_zero, in_data);
}

int64_t gather_limit(int64_t elements, int64_t element_bytes) {
  constexpr int64_t most = int64_t{256} << 20;
  return std::min(elements * element_bytes / 2, most);
}

namespace {

// The room of the gathered entries, kept from one header to the next on the run's thread:
// gathering the non-zeros of many headers then touches no fresh memory each time. Room past
// keep_most bytes is let go.
// Made once and never destroyed: given back one mapping at a time at the process's end, its
// pages would wait on every other thread of the run for their views of memory to be
// cleared; the system takes them with the process. The state registry's reset lets it go.
template <typename T>
nonzero_entries<T>& kept_room() {
  static nonzero_entries<T>* const r = new nonzero_entries<T>;
  return *r;
}
const state_registry::registrar reg{state_registry::rank::header_array, "gather_room", [] {
  kept_room<float>() = {};
  kept_room<double>() = {};
  kept_room<int32_t>() = {};
  kept_room<int64_t>() = {};
}};
constexpr size_t keep_most = size_t{64} << 20;

template <typename T>
size_t room_bytes(const nonzero_entries<T>& e) {
  return e.ordinal.capacity() * sizeof(int32_t) + e.value.capacity() * sizeof(T);
}

// g, empty, with the kept room in it.
template <typename T>
void take_room(nonzero_entries<T>& g) {
  std::swap(g, kept_room<T>());
  g.ordinal.clear();
  g.value.clear();
}

// Gives the room of g back to be kept (g left empty) when it is larger than the kept one.
template <typename T>
void give_room(nonzero_entries<T>& g) {
  nonzero_entries<T>& k = kept_room<T>();
  if (room_bytes(g) > room_bytes(k) && room_bytes(g) <= keep_most) std::swap(g, k);
  g = nonzero_entries<T>{};
}

// Room for `total` entries in g (never less than it has).
template <typename T>
void reserve_entries(nonzero_entries<T>& g, size_t total) {
  g.ordinal.reserve(total);
  g.value.reserve(total);
}

// Room for n more entries in g, grown geometrically.
template <typename T>
void make_room(nonzero_entries<T>& g, size_t n) {
  const size_t need = g.ordinal.size() + n;
  if (g.ordinal.capacity() < need) reserve_entries(g, std::max(need, 2 * g.ordinal.capacity()));
}

// The non-zeros of a[0, n), whose first element is walk ordinal `first`: added to g while
// g holds fewer than `most` entries, then only counted; gives their count. Room for the
// entries added is made first.
template <typename T>
int64_t gather_nonzeros(const T* a, int64_t n, int64_t first, nonzero_entries<T>& g, size_t most) {
  const size_t had = g.ordinal.size();
  make_room(g, static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(most - std::min(most, had)))));
  int64_t stop = n;  // where the room ran out
  har_record_util::for_each_nonzero(a, n, [&](int64_t j) {
    if (g.ordinal.size() == most) {
      stop = j;
      return false;
    }
    g.ordinal.push_back(static_cast<int32_t>(first + j));
    g.value.push_back(a[j]);
    return true;
  });
  return static_cast<int64_t>(g.ordinal.size() - had) + nonzero_in_run(a + stop, n - stop);
}

// Counts along the walk a block at a time until the data are known to be too dense for
// sparse storage (the sparsity only falls as the count rises); gives whether they are not.
// With `gathered`, the non-zeros are gathered as they are counted while all of them look
// likely to fit in gather_limit; else they are let go and only the count goes on.
// The walk stays on the run's thread: one thread reads some 15 GB/s of memory, more than the
// count needs, while a team's start (its threads, their heaps), wake-ups and its threads'
// spinning after each stretch cost more than they save, most of all on a busy machine.
template <typename T>
bool sparse_enough(const T* array, data_container& in_data, float max_fraction, gathered_nonzeros* gathered) {
  constexpr int64_t block = int64_t{1} << 16;
  // The first stretch: enough to tell data too dense to gather before room is written for
  // a block of them.
  constexpr int64_t probe = int64_t{1} << 12;
  constexpr int64_t entry_bytes = 4 + static_cast<int64_t>(sizeof(T));
  nonzero_entries<T>* g = nullptr;
  // Ordinals past the 32-bit range are not gathered: the writer walks such an array again.
  if (gathered != nullptr && har_record_util::walk_element_count(*in_data.index) <= std::numeric_limits<int32_t>::max()) {
    g = &gathered->emplace<nonzero_entries<T>>();
    take_room(*g);
  }
  const auto let_go = [&] {
    give_room(*g);
    *gathered = std::monostate{};
    g = nullptr;
  };
  const int64_t n_all = in_data.data_dim ? product_of_dims(*in_data.data_dim) : 1;
  const int64_t most = gather_limit(n_all, static_cast<int64_t>(sizeof(T))) / entry_bytes;
  const size_t most_entries = static_cast<size_t>(std::max<int64_t>(most, 0));
  int64_t count = 0;
  int64_t walked = 0;  // elements of the walk before the current run
  bool dense = false;
  bool sized = false;  // room made for the entries the first block foretells
  indexing_types::walk_runs(*in_data.index, [&](int64_t p, int64_t n) {
    for (int64_t k = 0; k < n;) {
      const T* a = array + (p - 1 + k);
      const int64_t before = walked + k;
      const int64_t len = std::min(before < probe ? probe - before : block, n - k);
      if (g != nullptr) {
        count += gather_nonzeros(a, len, before + 1, *g, most_entries);
      } else {
        count += nonzero_in_run(a, len);
      }
      k += len;
      if (sparsity_of(count, in_data) <= max_fraction) {
        dense = true;
        return false;
      }
      // Let go once the entries pass the limit, or once the walk so far says that all of
      // them would (dense data at the first stretch): gathering them costs more than a
      // second walk of the array.
      const int64_t seen = walked + k;
      if (g != nullptr && (count > most || (seen >= probe && static_cast<double>(count) * static_cast<double>(n_all) >
                                                                 static_cast<double>(most) * static_cast<double>(seen)))) {
        let_go();
      } else if (g != nullptr && !sized && seen >= block) {
        // Room at once for the entries the first block foretells, a quarter more and a
        // block over: gathering them then copies no room into larger room on the way.
        sized = true;
        const double foretold = static_cast<double>(count) * static_cast<double>(n_all) / static_cast<double>(seen);
        reserve_entries(*g, static_cast<size_t>(std::min(static_cast<double>(most), 1.25 * foretold + block)));
      }
    }
    walked += n;
    return true;
  });
  indexing_types::indexer_restart(in_data.index);
  if (dense) {
    if (g != nullptr) let_go();
    return false;
  }
  in_data.nnon_zero = count;
  in_data.sparsity = sparsity_of(count, in_data);
  return in_data.sparsity > max_fraction;
}
}  // namespace

void keep_gathered_room(gathered_nonzeros& gathered) {
  std::visit(
      [](auto& e) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(e)>, std::monostate>) give_room(e);
      },
      gathered);
  gathered = std::monostate{};
}

bool choose_sparse_storage(data_container& in_data, bool may_be_sparse, float max_fraction,
                           gathered_nonzeros* gathered) {
  if (gathered != nullptr) *gathered = std::monostate{};
  const char t = in_data.thisdata;
  if (t == 'c' || t == 's' || (may_be_sparse && in_data.index == nullptr)) {
    compute_data_sparsity(in_data);
    return may_be_sparse && in_data.sparsity > max_fraction;
  }
  if (!may_be_sparse) return false;
  switch (t) {
    case 'r': return sparse_enough(in_data.r_dat, in_data, max_fraction, gathered);
    case 'd': return sparse_enough(in_data.d_dat, in_data, max_fraction, gathered);
    case 'i': return sparse_enough(in_data.i_dat, in_data, max_fraction, gathered);
    case 'q': return sparse_enough(in_data.q_dat, in_data, max_fraction, gathered);
    case 'l': return sparse_enough(in_data.l_dat, in_data, max_fraction, gathered);
    default:
      compute_data_sparsity(in_data);
      return in_data.sparsity > max_fraction;
  }
}

namespace {
template <typename T>
std::span<T> copy_array(const T* src, int64_t n, std::shared_ptr<void>& owner) {
  std::span<T> out = owned_array<T>(static_cast<size_t>(n), owner);
  std::copy(src, src + n, out.begin());
  return out;
}
}  // namespace

namespace {
// The characters clen * cdim of a character view, checked against the n given.
std::size_t view_length(std::size_t n, int32_t clen, int32_t cdim) {
  const int64_t want = int64_t{clen} * cdim;
  if (clen < 0 || cdim < 0 || want > static_cast<int64_t>(n))
    termination::stop(termination::routine{"char_view"}, "Character view beyond its data",
                      termination::error_class::program);
  return static_cast<std::size_t>(want);
}
}  // namespace

std::vector<std::string_view> char_vec_to_chlen_pointer(std::span<const char> cdat, int32_t clen, int32_t cdim) {
  view_length(cdat.size(), clen, cdim);
  std::vector<std::string_view> strings;
  strings.reserve(static_cast<std::size_t>(cdim));
  for (int32_t k = 0; k < cdim; ++k)
    strings.emplace_back(cdat.data() + static_cast<std::ptrdiff_t>(k) * clen, static_cast<std::size_t>(clen));
  return strings;
}

std::span<char> char_array_to_pointer(std::span<char> cdat, int32_t clen, int32_t cdim) {
  return cdat.first(view_length(cdat.size(), clen, cdim));
}

void copy_data_if_possible(const data_container& datain, data_container& dataout) {
  const int32_t n = datain.data_dim ? product_of_dims(*datain.data_dim) : 1;
  data_args a;
  a.data_dim = datain.data_dim ? *datain.data_dim : std::vector<int32_t>{};
  switch (datain.thisdata) {
    case 'r': a.rdat = copy_array(datain.r_dat, n, a.owner); break;
    case 'd': a.ddat = copy_array(datain.d_dat, n, a.owner); break;
    case 'i': a.idat = copy_array(datain.i_dat, n, a.owner); break;
    case 'q': a.qdat = copy_array(datain.q_dat, n, a.owner); break;
    case 'l': a.ldat = copy_array(datain.l_dat, n, a.owner); break;
    case 's': a.strdat = copy_array(datain.str_dat, n, a.owner); break;
    case 'c':
      a.cdat = copy_array(datain.c_dat, static_cast<int64_t>(n) * datain.c_len, a.owner);
      a.c_len = datain.c_len;
      break;
    default: return;
  }
  set_data(dataout, a);
  compute_data_sparsity(dataout);
  if (datain.thisdata == 'c' || datain.thisdata == 's') dataout.c_len = datain.c_len;
}

}  // namespace data_container_types

namespace {
// Counts nonzero elements along the walk, a run at a time, then restarts it.
template <typename T, typename NZ>
int64_t count_nonzero(const T* array, indexing_types::indexer* index, NZ&& nonzero) {
  int64_t count = 0;
  if (index == nullptr) return 0;
  indexing_types::walk_runs(*index, [&](int64_t p, int64_t n) {
    for (int64_t k = 0; k < n; ++k) {
      if (nonzero(array[p - 1 + k])) ++count;
    }
    return true;
  });
  indexing_types::indexer_restart(index);
  return count;
}
}  // namespace

namespace har_data_write_c_c {
void compute_sparsity_c(const char* array, indexing_types::indexer* index, int64_t& nnon_zero) {
  int64_t count = 0;
  if (index != nullptr && !*index->at_end && index->ndim >= 1) {
    const int64_t clen = index->inds[0].dim_size;
    indexing_types::index_sub& step = index->level(2);
    while (!*index->at_end) {
      const char* s = array + (*index->offset - 1);
      if (std::any_of(s, s + clen, [](char ch) { return ch != ' '; })) ++count;
      step.do_increment(step);
    }
  }
  nnon_zero = count;
  indexing_types::indexer_restart(index);
}
}  // namespace har_data_write_c_c

namespace har_data_write_s_c {
void compute_sparsity_s(const m_str::str* array, indexing_types::indexer* index,
                        int64_t& nnon_zero, int32_t& max_len) {
  max_len = 0;
  nnon_zero = count_nonzero(array, index, [&](const m_str::str& s) {
    if (m_str::ilen(s) > 0) {
      max_len = std::max(max_len, m_str::ilen(s));
      return true;
    }
    return false;
  });
}
}  // namespace har_data_write_s_c

namespace har_data_write_i_i {
void compute_sparsity_i(const int32_t* array, indexing_types::indexer* index, int64_t& nnon_zero) {
  nnon_zero = count_nonzero(array, index, [](int32_t v) { return v != 0; });
}
}  // namespace har_data_write_i_i

namespace har_data_write_q_q {
void compute_sparsity_q(const int64_t* array, indexing_types::indexer* index, int64_t& nnon_zero) {
  nnon_zero = count_nonzero(array, index, [](int64_t v) { return v != 0; });
}
}  // namespace har_data_write_q_q

namespace har_data_write_l_l {
void compute_sparsity_l(const logical4* array, indexing_types::indexer* index, int64_t& nnon_zero) {
  nnon_zero = count_nonzero(array, index, [](logical4 v) { return v != 0; });
}
}  // namespace har_data_write_l_l

namespace har_data_write_r_r {
void compute_sparsity_r(const float* array, indexing_types::indexer* index, int64_t& nnon_zero) {
  nnon_zero = count_nonzero(array, index, [](float v) { return !(v == 0.0f); });
}
}  // namespace har_data_write_r_r

namespace har_data_write_d_d {
void compute_sparsity_d(const double* array, indexing_types::indexer* index, int64_t& nnon_zero) {
  nnon_zero = count_nonzero(array, index, [](double v) { return !(v == 0.0); });
}
}  // namespace har_data_write_d_d

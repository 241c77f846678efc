/*
 * Sparse index and value vectors are kept here on top of a recycling slab allocator, together with
 * the linked chains that order columns. Growth follows one path: take a larger block, copy or
 * merge into it, swap it with the old view and give the old block back. Column fill enters through
 * merge_col_val_fill, which passes it on to merge_col_val_vec once the small part is too long.
 * Nothing here sets a used flag or lowers nelement; a stored length that differs from the live
 * count is what triggers compaction, so callers must keep flags and counts in step. Index lists
 * must be sorted before a merge, and compaction preserves that order.
 */
#include "sparse_lu/pivot_vectors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <string>

#include "core/stops.h"

namespace ma50flo_types {

namespace {

// pow2(31) = 2^30 is the largest power of two an int32_t holds, so a higher index would overflow
// the shift in pow2.
constexpr int32_t max_capacity_index = 31;
// The first slab of a pool, in entries: enough for the blocks of a small matrix.
constexpr size_t first_slab_entries = 4096;

}  // namespace

template <class T>
void vector_pool<T>::add_slab(size_t entries) {
  try {
    slabs_.push_back(slab{std::unique_ptr<T[]>(new T[entries]), entries});
  } catch (const std::bad_alloc&) {
    std::string errmes;
    stops::stop(stops::routine{"ma50flo_types"}, errmes, "Allocation would exceed memory limit",
                stops::error_class::allocation);
  }
}

// Tries a returned block of exactly this capacity first, then carves from the current slab. Larger
// free blocks are not split, so a request can open a new slab while other capacities have blocks
// waiting.
template <class T>
pool_array<T> vector_pool<T>::take(int32_t k) {
  pool_array<T> a;
  a.cap_ = static_cast<uint32_t>(pow2(k));
  std::vector<T*>& list = free_[static_cast<size_t>(k)];
  if (!id_) {
    try {
      // Only the address of this char matters: it is unique among live pools and, unlike the
      // pool's own address, survives a move.
      id_ = std::make_unique<char>();
    } catch (const std::bad_alloc&) {
      std::string errmes;
      stops::stop(stops::routine{"ma50flo_types"}, errmes, "Allocation would exceed memory limit",
                  stops::error_class::allocation);
    }
  }
  a.pool_ = id_.get();
  a.round_ = round_;
  if (!list.empty()) {
    a.p_ = list.back();
    list.pop_back();
    return a;
  }
  // The next slab with room; a new one, at least as large as all before it, when none has.
  while (current_ < slabs_.size() && slabs_[current_].size - used_ < a.cap_) {
    // Carving never goes back, so the tail of the slab left behind stays unused until the pool
    // starts over.
    ++current_;
    used_ = 0;
  }
  if (current_ == slabs_.size()) {
    // Starting from an empty pool with small requests, the slabs hold 4096, 8192, then 16384
    // entries, so their number grows only logarithmically with the demand.
    size_t total = first_slab_entries;
    for (const slab& s : slabs_) total += s.size;
    add_slab(std::max(total, size_t{a.cap_}));
    used_ = 0;
  }
  a.p_ = slabs_[current_].data.get() + used_;
  used_ += a.cap_;
  return a;
}

template <class T>
void vector_pool<T>::give(pool_array<T>& a) {
  if (a.empty()) return;
  // The round catches a view taken before a reuse_all or trim; putting its pointer in a free list
  // would hand out memory that is freed or carved again.
  if (!id_ || a.pool_ != id_.get() || a.round_ != round_) {
    std::string errmes;
    stops::stop(stops::routine{"ma50flo_types"}, errmes, "E-Vector given back to a store it did not come from",
                stops::error_class::program);
  }
  try {
    // Inverts pow2: a capacity of 32 has 5 trailing zeros and goes to list 6, the one take(6)
    // looks in.
    free_[static_cast<size_t>(std::countr_zero(a.cap_)) + 1].push_back(a.p_);
  } catch (const std::bad_alloc&) {
    std::string errmes;
    stops::stop(stops::routine{"ma50flo_types"}, errmes, "Allocation would exceed memory limit",
                stops::error_class::allocation);
  }
  // Emptying the view makes a second give of it do nothing. Another copy of the view still passes
  // the checks, so just one copy may be given back.
  a = pool_array<T>{};
}

template <class T>
void vector_pool<T>::reuse_all(size_t entries) {
  ++round_;
  // The free lists must go, because carving restarts at the front of the slab and would otherwise
  // hand out the same entries twice.
  for (std::vector<T*>& list : free_) list.clear();
  current_ = used_ = 0;
  size_t total = 0;
  for (const slab& s : slabs_) total += s.size;
  if (slabs_.size() <= 1 && total >= entries) return;
  // Old slabs are released before the merged one is allocated, so both are not held at once.
  slabs_.clear();
  add_slab(std::max({total, entries, first_slab_entries}));
}

template <class T>
void vector_pool<T>::trim(int64_t keep_bytes) {
  if (slab_bytes() <= keep_bytes) return;
  // Reached only when the slabs are really freed; below the limit the round stays and existing
  // views remain valid.
  ++round_;
  slabs_.clear();
  // Swapping with an empty vector also frees the list's own memory, which clear would keep.
  for (std::vector<T*>& list : free_) std::vector<T*>().swap(list);
  current_ = used_ = 0;
}

template <class T>
int64_t vector_pool<T>::slab_bytes() const {
  int64_t bytes = 0;
  for (const slab& s : slabs_) bytes += static_cast<int64_t>(s.size * sizeof(T));
  return bytes;
}

// The member templates are defined in this source file, so a pool of another element type needs
// its own instantiation here.
template class vector_pool<int32_t>;
template class vector_pool<float>;

int32_t capacity_index(int64_t x) {
  // The exponent of x = f * 2^e, 0.5 <= f < 1, is the bit width of |x|.
  const int e = std::bit_width(static_cast<uint64_t>(x < 0 ? -x : x));
  if (e + 1 > max_capacity_index) {
    std::string errmes;
    stops::stop(stops::routine{"ma50flo_types"}, errmes, "Allocation would exceed memory limit",
                stops::error_class::allocation);
  }
  // The capacity always exceeds x: 20 has bit width 5, giving index 6 and 32 entries; 32 gives
  // index 7 and 64 entries; 0 gives index 1 and one entry. The largest x accepted is 2^30 - 1.
  return e + 1;
}

int32_t pow2(int32_t k) { return int32_t{1} << (k - 1); }

int64_t held_bytes(const block_vectors& v) {
  int64_t bytes = held_bytes(v.row_col_map) + held_bytes(v.row_cost) + held_bytes(v.col_row_map) +
                  held_bytes(v.vals) + held_bytes(v.used_row) + held_bytes(v.used_col);
  for (const auto* map : {&v.row_col_map, &v.col_row_map})
    for (const ivec_p& e : *map) bytes += held_bytes(e.ivec) + held_bytes(e.ivec_aug);
  for (const rvec_p& e : v.vals) bytes += held_bytes(e.rvec) + held_bytes(e.rvec_aug);
  return bytes;
}

void create_vector(vector_store& store, ivec_p& v, rvec_p* vals, int32_t len) {
  // Overwrites the old views without giving their blocks back, which suits loading after
  // reuse_all; call free_vector first to recycle them within a round.
  v = ivec_p{};
  v.ipow = capacity_index(len);
  v.ivec = store.indices.take(v.ipow);
  v.nelement = v.vec_len = len;
  if (vals) {
    *vals = rvec_p{};
    // Values share the capacity index of their row numbers, so ipow describes both and the two
    // must grow together.
    vals->rvec = store.values.take(v.ipow);
  }
}

void free_vector(vector_store& store, ivec_p& v, rvec_p* vals) {
  store.indices.give(v.ivec);
  store.indices.give(v.ivec_aug);
  v.vec_len = v.vec_len_aug = 0;
  if (vals) {
    store.values.give(vals->rvec);
    store.values.give(vals->rvec_aug);
  }
}

void release_vectors(block_vectors& v, int64_t keep_bytes) {
  if (v.store.indices.slab_bytes() + v.store.values.slab_bytes() <= keep_bytes) return;
  // The vectors go first since their views would dangle once the slabs are freed. The limit was
  // tested on both pools together, hence the unconditional trim to 0 below.
  v.row_col_map.clear();
  v.col_row_map.clear();
  v.vals.clear();
  v.m = v.n = 0;
  v.store.indices.trim(0);
  v.store.values.trim(0);
}

int32_t compact_part(int32_t* idx, float* val, int32_t len, const std::vector<uint8_t>& used) {
  int32_t kept = 0;
  for (int32_t k = 0; k < len; ++k) {
    if (used[static_cast<size_t>(idx[k])]) continue;
    // kept never passes k, so writing in place cannot overwrite an entry not yet read.
    idx[kept] = idx[k];
    if (val) val[kept] = val[k];
    ++kept;
  }
  return kept;
}

namespace {

// Merges two sorted lists from the back into out (which may be list 1's own storage, when
// it has room for both); on equal keys list 1's entry ends after list 2's.
void merge_from_back(const int32_t* i1, const float* v1, int32_t n1, const int32_t* i2, const float* v2,
                     int32_t n2, int32_t* out_i, float* out_v) {
  int32_t a = n1 - 1, b = n2 - 1;
  // While list 2 has entries left, k = a + b + 1 lies above a, so merging into list 1's storage
  // overwrites nothing unread. Keys {2, 5} and {3, 5} fill the slots from the top as 5 (list 1), 5
  // (list 2), 3, 2.
  for (int32_t k = n1 + n2 - 1; k >= 0; --k) {
    if (b < 0 || (a >= 0 && i1[a] >= i2[b])) {
      out_i[k] = i1[a];
      out_v[k] = v1[a];
      --a;
    } else {
      out_i[k] = i2[b];
      out_v[k] = v2[b];
      --b;
    }
  }
}

}  // namespace

void merge_list_ir_base(int32_t* i1, float* v1, int32_t n1, const int32_t* i2, const float* v2, int32_t n2) {
  merge_from_back(i1, v1, n1, i2, v2, n2, i1, v1);
}

int32_t merge_list_ir(const int32_t* i1, const float* v1, int32_t n1, const int32_t* i2, const float* v2,
                      int32_t n2, int32_t* out_i, float* out_v, const std::vector<uint8_t>& used_row) {
  merge_from_back(i1, v1, n1, i2, v2, n2, out_i, out_v);
  // Dropping comes after merging, so the output needs room for n1 + n2 entries even if few
  // survive.
  return compact_part(out_i, out_v, n1 + n2, used_row);
}

void filter_row_col(ivec_p& row, const std::vector<uint8_t>& used_col) {
  if (row.vec_len != row.nelement) row.vec_len = compact_part(row.ivec.data(), nullptr, row.vec_len, used_col);
}

void resize_row_vec(vector_store& store, ivec_p& row, int32_t nadd, const std::vector<uint8_t>& used_col) {
  // Counts dead entries too, because new ones are appended behind them when the vector does not
  // grow. With 20 stored and 15 to add, 35 needs index 7, so a block of 32 is replaced by one of
  // 64.
  const int32_t k = capacity_index(int64_t{row.vec_len} + nadd);
  if (row.ipow >= k) return;
  pool_array<int32_t> grown = store.indices.take(k);
  int32_t copied = 0;
  for (int32_t p = 0; p < row.vec_len; ++p)
    if (!used_col[static_cast<size_t>(row.ivec[p])]) grown[static_cast<size_t>(copied++)] = row.ivec[p];
  // A mismatch means flags and count have drifted apart; going on would set a wrong vec_len below.
  if (copied != row.nelement) {
    std::string errmes;
    stops::stop(stops::routine{"resize_row_vec"}, errmes, "BAD", stops::error_class::program);
  }
  row.ivec.swap(grown);
  // After the swap, grown holds the old block, so this returns the old storage and not the new.
  store.indices.give(grown);
  row.ipow = k;
  row.vec_len = row.nelement;
}

void merge_col_val_vec(vector_store& store, ivec_p& col, rvec_p& values, const std::vector<uint8_t>& used_row) {
  if (!col.has_aug()) {
    if (col.vec_len > 0 && col.vec_len != col.nelement)
      compact_part(col.ivec.data(), values.rvec.data(), col.vec_len, used_row);
    // The live count is taken as the new length without comparing it with what compaction kept.
    col.vec_len = col.nelement;
    return;
  }
  // nelement covers both parts, so the main part's live count is the difference.
  if (col.vec_len != col.nelement - col.nelement_aug)
    col.vec_len = compact_part(col.ivec.data(), values.rvec.data(), col.vec_len, used_row);
  if (col.vec_len_aug != col.nelement_aug)
    col.vec_len_aug = compact_part(col.ivec_aug.data(), values.rvec_aug.data(), col.vec_len_aug, used_row);
  // Both parts are compacted by now, so the merge needs room for live entries only.
  const int32_t d = col.vec_len, e = col.vec_len_aug;
  const int32_t k = capacity_index(int64_t{d} + e);
  if (k > col.ipow) {
    pool_array<int32_t> new_i = store.indices.take(k);
    pool_array<float> new_v = store.values.take(k);
    merge_list_ir(col.ivec.data(), values.rvec.data(), d, col.ivec_aug.data(), values.rvec_aug.data(), e,
                  new_i.data(), new_v.data(), used_row);
    col.ivec.swap(new_i);
    values.rvec.swap(new_v);
    store.indices.give(new_i);
    store.values.give(new_v);
    col.ipow = k;
  } else {
    merge_list_ir_base(col.ivec.data(), values.rvec.data(), d, col.ivec_aug.data(), values.rvec_aug.data(), e);
  }
  store.indices.give(col.ivec_aug);
  store.values.give(values.rvec_aug);
  col.nelement_aug = 0;
  col.vec_len_aug = 0;
  // With the part given back, has_aug turns false and the next fill starts a new one.
  col.ipow2 = -1;
  col.vec_len = col.nelement;
}

void merge_col_val_fill(vector_store& store, ivec_p& col, const int32_t* fill, int32_t nfill, rvec_p& values, const float* fill_val,
                        const std::vector<uint8_t>& used_row) {
  // Adds nfill unchecked, so the fill rows must be live and not yet in the column; a duplicate
  // would be stored twice.
  col.nelement += nfill;
  if (!col.has_aug()) {
    col.ipow2 = capacity_index(nfill);
    col.ivec_aug = store.indices.take(col.ipow2);
    values.rvec_aug = store.values.take(col.ipow2);
    std::copy(fill, fill + nfill, col.ivec_aug.begin());
    std::copy(fill_val, fill_val + nfill, values.rvec_aug.begin());
    col.nelement_aug = col.vec_len_aug = nfill;
  } else {
    if (col.vec_len_aug != col.nelement_aug)
      col.vec_len_aug = compact_part(col.ivec_aug.data(), values.rvec_aug.data(), col.vec_len_aug, used_row);
    const int32_t live = col.vec_len_aug;
    col.nelement_aug = live + nfill;
    const int32_t k = capacity_index(col.nelement_aug);
    if (k > col.ipow2) {
      pool_array<int32_t> new_i = store.indices.take(k);
      pool_array<float> new_v = store.values.take(k);
      merge_list_ir(col.ivec_aug.data(), values.rvec_aug.data(), live, fill, fill_val, nfill, new_i.data(),
                    new_v.data(), used_row);
      col.ivec_aug.swap(new_i);
      values.rvec_aug.swap(new_v);
      store.indices.give(new_i);
      store.values.give(new_v);
      col.ipow2 = k;
    } else {
      merge_list_ir_base(col.ivec_aug.data(), values.rvec_aug.data(), live, fill, fill_val, nfill);
    }
    col.vec_len_aug = col.nelement_aug;
  }
  // Exactly 20 entries stay apart, 21 are merged. With 100 live main entries, 18 in the
  // augmentation part and 5 new, nelement becomes 123 and the part 23, which still fits its 32
  // places; then 100 + 23 merge in place in a main block of 128.
  if (static_cast<float>(col.nelement_aug) > 20.0f) merge_col_val_vec(store, col, values, used_row);
}

// Inserts at the front. The node's links are overwritten, so it must have left its former chain
// first.
void ll_add_element(std::vector<ilinked_list>& nodes, int32_t element, ilinked_list_p& list) {
  ilinked_list& e = nodes[static_cast<size_t>(element)];
  e.prev = 0;
  e.next = list.list;
  if (list.list != 0) nodes[static_cast<size_t>(list.list)].prev = element;
  else list.last = element;
  list.list = element;
  ++list.len_list;
}

// The list must be the one holding the element: for an end node its head or tail is rewritten, and
// its length drops in any case.
void ll_remove_element(std::vector<ilinked_list>& nodes, int32_t element, ilinked_list_p& list) {
  ilinked_list& e = nodes[static_cast<size_t>(element)];
  if (e.prev != 0) nodes[static_cast<size_t>(e.prev)].next = e.next;
  else list.list = e.next;
  if (e.next != 0) nodes[static_cast<size_t>(e.next)].prev = e.prev;
  else list.last = e.prev;
  --list.len_list;
  e.next = e.prev = 0;
}

void move_to_end(std::vector<ilinked_list>& nodes, int32_t element, ilinked_list_p& list) {
  if (list.last == element) return;
  ll_remove_element(nodes, element, list);
  ilinked_list& e = nodes[static_cast<size_t>(element)];
  e.prev = list.last;
  e.next = 0;
  // The early return guarantees another node remains after the removal, so list.last is not 0
  // here.
  nodes[static_cast<size_t>(list.last)].next = element;
  list.last = element;
  ++list.len_list;
}

}  // namespace ma50flo_types

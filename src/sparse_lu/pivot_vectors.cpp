#include "sparse_lu/pivot_vectors.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/stops.h"

namespace ma50flo_types {

namespace {

constexpr int32_t max_capacity_index = 31;

// Gives v n elements (0 / 0.0), stopping the run when the memory cannot hold them.
template <typename T>
void allocate(std::vector<T>& v, int32_t n) {
  try {
    std::vector<T>(static_cast<size_t>(n)).swap(v);
  } catch (const std::bad_alloc&) {
    std::string errmes;
    stops::stop(stops::routine{"ma50flo_types"}, errmes, "Allocation would exceed memory limit",
                stops::error_class::allocation);
  }
}

template <typename T>
void release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

int32_t capacity_index(int64_t x) {
  int e = 0;
  if (x != 0) std::frexp(static_cast<double>(x), &e);
  if (e + 1 > max_capacity_index) {
    std::string errmes;
    stops::stop(stops::routine{"ma50flo_types"}, errmes, "Allocation would exceed memory limit",
                stops::error_class::allocation);
  }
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

void create_vector(ivec_p& v, rvec_p* vals, int32_t len) {
  v = ivec_p{};
  v.ipow = capacity_index(len);
  allocate(v.ivec, pow2(v.ipow));
  v.nelement = v.vec_len = len;
  if (vals) {
    *vals = rvec_p{};
    allocate(vals->rvec, pow2(v.ipow));
  }
}

void free_vector(ivec_p& v, rvec_p* vals) {
  release(v.ivec);
  release(v.ivec_aug);
  v.vec_len = v.vec_len_aug = 0;
  if (vals) {
    release(vals->rvec);
    release(vals->rvec_aug);
  }
}

int32_t compact_part(int32_t* idx, float* val, int32_t len, const std::vector<uint8_t>& used) {
  int32_t kept = 0;
  for (int32_t k = 0; k < len; ++k) {
    if (used[static_cast<size_t>(idx[k])]) continue;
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
  return compact_part(out_i, out_v, n1 + n2, used_row);
}

void filter_row_col(ivec_p& row, const std::vector<uint8_t>& used_col) {
  if (row.vec_len != row.nelement) row.vec_len = compact_part(row.ivec.data(), nullptr, row.vec_len, used_col);
}

void resize_row_vec(ivec_p& row, int32_t nadd, const std::vector<uint8_t>& used_col) {
  const int32_t k = capacity_index(int64_t{row.vec_len} + nadd);
  if (row.ipow >= k) return;
  std::vector<int32_t> grown;
  allocate(grown, pow2(k));
  int32_t copied = 0;
  for (int32_t p = 0; p < row.vec_len; ++p)
    if (!used_col[static_cast<size_t>(row.ivec[p])]) grown[static_cast<size_t>(copied++)] = row.ivec[p];
  if (copied != row.nelement) {
    std::string errmes;
    stops::stop(stops::routine{"resize_row_vec"}, errmes, "BAD", stops::error_class::program);
  }
  row.ivec.swap(grown);
  row.ipow = k;
  row.vec_len = row.nelement;
}

void merge_col_val_vec(ivec_p& col, rvec_p& values, const std::vector<uint8_t>& used_row) {
  if (!col.has_aug()) {
    if (col.vec_len > 0 && col.vec_len != col.nelement)
      compact_part(col.ivec.data(), values.rvec.data(), col.vec_len, used_row);
    col.vec_len = col.nelement;
    return;
  }
  if (col.vec_len != col.nelement - col.nelement_aug)
    col.vec_len = compact_part(col.ivec.data(), values.rvec.data(), col.vec_len, used_row);
  if (col.vec_len_aug != col.nelement_aug)
    col.vec_len_aug = compact_part(col.ivec_aug.data(), values.rvec_aug.data(), col.vec_len_aug, used_row);
  const int32_t d = col.vec_len, e = col.vec_len_aug;
  const int32_t k = capacity_index(int64_t{d} + e);
  if (k > col.ipow) {
    std::vector<int32_t> new_i;
    std::vector<float> new_v;
    allocate(new_i, pow2(k));
    allocate(new_v, pow2(k));
    merge_list_ir(col.ivec.data(), values.rvec.data(), d, col.ivec_aug.data(), values.rvec_aug.data(), e,
                  new_i.data(), new_v.data(), used_row);
    col.ivec.swap(new_i);
    values.rvec.swap(new_v);
    col.ipow = k;
  } else {
    merge_list_ir_base(col.ivec.data(), values.rvec.data(), d, col.ivec_aug.data(), values.rvec_aug.data(), e);
  }
  release(col.ivec_aug);
  release(values.rvec_aug);
  col.nelement_aug = 0;
  col.vec_len_aug = 0;
  col.ipow2 = -1;
  col.vec_len = col.nelement;
}

void merge_col_val_fill(ivec_p& col, const int32_t* fill, int32_t nfill, rvec_p& values, const float* fill_val,
                        const std::vector<uint8_t>& used_row) {
  col.nelement += nfill;
  if (!col.has_aug()) {
    col.ipow2 = capacity_index(nfill);
    allocate(col.ivec_aug, pow2(col.ipow2));
    allocate(values.rvec_aug, pow2(col.ipow2));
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
      std::vector<int32_t> new_i;
      std::vector<float> new_v;
      allocate(new_i, pow2(k));
      allocate(new_v, pow2(k));
      merge_list_ir(col.ivec_aug.data(), values.rvec_aug.data(), live, fill, fill_val, nfill, new_i.data(),
                    new_v.data(), used_row);
      col.ivec_aug.swap(new_i);
      values.rvec_aug.swap(new_v);
      col.ipow2 = k;
    } else {
      merge_list_ir_base(col.ivec_aug.data(), values.rvec_aug.data(), live, fill, fill_val, nfill);
    }
    col.vec_len_aug = col.nelement_aug;
  }
  if (static_cast<float>(col.nelement_aug) > 20.0f) merge_col_val_vec(col, values, used_row);
}

void ll_add_element(std::vector<ilinked_list>& nodes, int32_t element, ilinked_list_p& list) {
  ilinked_list& e = nodes[static_cast<size_t>(element)];
  e.prev = 0;
  e.next = list.list;
  if (list.list != 0) nodes[static_cast<size_t>(list.list)].prev = element;
  else list.last = element;
  list.list = element;
  ++list.len_list;
}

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
  nodes[static_cast<size_t>(list.last)].next = element;
  list.last = element;
  ++list.len_list;
}

}  // namespace ma50flo_types

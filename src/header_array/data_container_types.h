// The data of one subheader in memory (module data_container_types). A container points
// at one array of one element type and describes its shape by dimensions and a walk. The
// array is either the caller's (borrowed: the container never frees it) or one the
// container holds itself through `owned` (made by owned_array), freed with the container.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "core/m_str.h"
#include "header_array/indexing_types.h"

// A logical element: one 32-bit word, nonzero for true.
using logical4 = int32_t;

namespace data_container_types {

struct data_container {
  char thisdata = ' ';            // r d i q l c s, v (shape without data), blank (empty)
  std::shared_ptr<void> owned;   // the array, when the container holds its own
  float* r_dat = nullptr;
  double* d_dat = nullptr;
  int32_t* i_dat = nullptr;
  int64_t* q_dat = nullptr;
  logical4* l_dat = nullptr;
  char* c_dat = nullptr;          // all strings one after another, c_len characters each
  m_str::str* str_dat = nullptr;
  int64_t dat_size = 0;           // elements of the array held (characters for c)
  std::optional<std::vector<int32_t>> data_dim;  // without the string length
  int32_t c_len = 0;
  indexing_types::indexer* index = nullptr;
  int64_t nnon_zero = 0;           // exact after compute_data_sparsity, and for sparse storage
  float sparsity = 0.0f;
};

// The optional arguments of set_data; an absent array is an empty optional, an absent
// walk a null pointer.
struct data_args {
  std::optional<std::span<float>> rdat;
  std::optional<std::span<double>> ddat;
  std::optional<std::span<int32_t>> idat;
  std::optional<std::span<int64_t>> qdat;
  std::optional<std::span<logical4>> ldat;
  std::optional<std::span<char>> cdat;   // contiguous strings of c_len characters
  std::optional<std::span<m_str::str>> strdat;
  std::shared_ptr<void> owner;    // set by owned_array: the container holds the array
  std::optional<std::vector<int32_t>> data_dim;
  indexing_types::indexer* index = nullptr;
  std::optional<int32_t> c_len;
};

// A new array of n value-initialised elements, held by `owner`.
template <typename T>
std::span<T> owned_array(std::size_t n, std::shared_ptr<void>& owner) {
  std::shared_ptr<T[]> p = std::make_shared<T[]>(n);
  owner = p;
  return {p.get(), n};
}

void set_data(data_container& in_data, const data_args& args);
void data_container_destroy(data_container& dat);
void compute_data_sparsity(data_container& in_data);

// The non-zero elements of an array in the order of its walk: their walk ordinals
// (1-based, 32 bits as the old format's records hold them: only walks of fewer than 2^31
// elements gather) and values, gathered while they are counted so that a sparse write need
// not walk the array a second time.
template <typename T>
struct nonzero_entries {
  std::vector<int32_t> ordinal;
  std::vector<T> value;
};
// Entries by the element type in memory (logical data are 32-bit integers); empty when
// none were gathered.
using gathered_nonzeros = std::variant<std::monostate, nonzero_entries<float>, nonzero_entries<double>,
                                       nonzero_entries<int32_t>, nonzero_entries<int64_t>>;
// The most memory the gathered entries of an array of `elements` elements of
// `element_bytes` each may take: half the array's bytes, and never more than 256 MiB.
// Past it the entries are let go and the writer walks the array again.
int64_t gather_limit(int64_t elements, int64_t element_bytes);

// Whether the data are stored sparse: sparse storage allowed (`may_be_sparse`) and the
// sparsity above max_fraction. Numbers are counted only when sparse storage is allowed,
// and only until the answer is known; nnon_zero and sparsity are exact when the answer is
// yes (what the sparse writers use). Character data are always measured in full (their
// string length comes from it). With `gathered`, the non-zeros of numeric data chosen
// sparse come back in it when they fit in gather_limit (else it is left empty).
bool choose_sparse_storage(data_container& in_data, bool may_be_sparse, float max_fraction,
                           gathered_nonzeros* gathered = nullptr);
// Lets go of the gathered entries, their room kept for the next header's count (called by
// the writer once they are written; the counts and writes of headers run on the run's
// thread only).
void keep_gathered_room(gathered_nonzeros& gathered);
void copy_data_if_possible(const data_container& datain, data_container& dataout);

// Elements of a[0, n) that are not zero, in a loop the compiler vectorises.
template <typename T>
int64_t nonzero_in_run(const T* a, int64_t n) {
  int64_t c = 0;
  for (int64_t k = 0; k < n;) {
    // 32-bit sums over pieces: the narrow lanes make the wider vectors.
    const int64_t m = std::min<int64_t>(n - k, int64_t{1} << 30);
    uint32_t piece = 0;
    for (int64_t j = 0; j < m; ++j) piece += a[k + j] != T{} ? 1u : 0u;
    c += piece;
    k += m;
  }
  return c;
}

// A vector of single characters seen as cdim strings of clen characters each, and cdim
// strings of clen characters (side by side) seen as one vector of clen * cdim characters.
// Neither copies; a view beyond the characters given is the caller's fault (internal error).
std::vector<std::string_view> char_vec_to_chlen_pointer(std::span<const char> cdat, int32_t clen, int32_t cdim);
std::span<char> char_array_to_pointer(std::span<char> cdat, int32_t clen, int32_t cdim);

// Element count of a dimension list (32-bit product; 1 for an empty list).
int32_t product_of_dims(std::span<const int32_t> dims);

}  // namespace data_container_types

// Nonzero counters along a walk (each in the module of its codec).
namespace har_data_write_c_c {
void compute_sparsity_c(const char* array, indexing_types::indexer* index, int64_t& nnon_zero);
}
namespace har_data_write_s_c {
void compute_sparsity_s(const m_str::str* array, indexing_types::indexer* index,
                        int64_t& nnon_zero, int32_t& max_len);
}
namespace har_data_write_i_i {
void compute_sparsity_i(const int32_t* array, indexing_types::indexer* index, int64_t& nnon_zero);
}
namespace har_data_write_q_q {
void compute_sparsity_q(const int64_t* array, indexing_types::indexer* index, int64_t& nnon_zero);
}
namespace har_data_write_l_l {
void compute_sparsity_l(const logical4* array, indexing_types::indexer* index, int64_t& nnon_zero);
}
namespace har_data_write_r_r {
void compute_sparsity_r(const float* array, indexing_types::indexer* index, int64_t& nnon_zero);
}
namespace har_data_write_d_d {
void compute_sparsity_d(const double* array, indexing_types::indexer* index, int64_t& nnon_zero);
}

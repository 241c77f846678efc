// Storage of one diagonal block during the pivot search (module ma50flo_types): the block
// by columns with values and by rows as patterns, in growable sparse index vectors whose
// capacities are powers of two, and doubly linked chains of columns by length.
//
// Entries of used rows and columns stay stored until a compaction drops them (lazy
// deletion); the counts say how many are live. Fill-in of a column first goes to a small
// sorted augmentation part, merged into the main part beyond 20 entries.
//
// Indexing: arrays indexed by a row or column number have size count + 1, element 0
// unused (row_col_map, col_row_map, vals, used_row, used_col, the chain nodes). The
// stored entries of a vector are 0-based: ivec[0 .. vec_len-1] (the k-th entry at k-1).
// A chain head or node link of 0 means none; the chain heads are indexed by column
// length from 0.
//
// Storage: the vectors' parts are views into the block's vector_store, which hands out
// blocks of power-of-two capacity from a few large slabs, keeps freed blocks per capacity
// for the next request and keeps its slabs from block to block, so that loading and
// searching a block allocate nothing per row or column. Contents of a block fresh from
// the store are unspecified; every routine writes the entries it stores before reading
// them.
//
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace ma50flo_types {

// The element of number k in an array indexed by a row, column or length number (element
// 0 unused, see Indexing above): k itself as a size.
constexpr size_t numbered(int64_t k) { return static_cast<size_t>(k); }

// The capacity index of x: exponent(x) + 1, where x = f * 2^exponent(x), 0.5 <= f < 1,
// and exponent(0) = 0. Stops when x needs a capacity beyond pow2(31).
int32_t capacity_index(int64_t x);
// pow2(k) = 2^(k-1), k = 1..31: the capacity of capacity index k.
int32_t pow2(int32_t k);

// A view of one block of a vector_pool: pow2(k) entries. Copies share the block; only
// the pool it came from takes it back, and only before the pool's next reuse_all or
// trim. The view is as large as a std::vector: the memory figures of the LOG count the
// vector records by their size.
template <class T>
class pool_array {
 public:
  T* data() { return p_; }
  const T* data() const { return p_; }
  size_t size() const { return cap_; }
  size_t capacity() const { return cap_; }
  bool empty() const { return cap_ == 0; }
  T& operator[](size_t k) { return p_[k]; }
  const T& operator[](size_t k) const { return p_[k]; }
  T* begin() { return p_; }
  T* end() { return p_ + cap_; }
  const T* begin() const { return p_; }
  const T* end() const { return p_ + cap_; }
  void swap(pool_array& o) noexcept {
    std::swap(p_, o.p_);
    std::swap(cap_, o.cap_);
    std::swap(round_, o.round_);
    std::swap(pool_, o.pool_);
  }

 private:
  template <class>
  friend class vector_pool;
  T* p_ = nullptr;
  uint32_t cap_ = 0;
  uint32_t round_ = 0;          // the pool's round (reuse_all or trim) it was taken in
  const void* pool_ = nullptr;  // the identity of the pool the block came from
};

// Blocks of pow2(k) entries carved from slabs in order; a block given back waits in the
// list of its capacity for the next request of that capacity.
template <class T>
class vector_pool {
 public:
  // A block of pow2(k) entries, k = 1..31.
  pool_array<T> take(int32_t k);
  // Gives a's block back (nothing when a is empty) and empties a; a block of another
  // pool stops the run as an internal error.
  void give(pool_array<T>& a);
  // Every block free again, views into the pool become invalid; the slabs stay (merged
  // into one of their total size when there are several), grown to at least `entries`.
  void reuse_all(size_t entries);
  // Frees the slabs when they hold more than keep_bytes; views become invalid.
  void trim(int64_t keep_bytes);
  int64_t slab_bytes() const;

 private:
  struct slab {
    std::unique_ptr<T[]> data;
    size_t size = 0;
  };
  void add_slab(size_t entries);
  std::vector<slab> slabs_;
  size_t current_ = 0, used_ = 0;  // the slab blocks are carved from, and its entries carved
  std::array<std::vector<T*>, 32> free_{};
  std::unique_ptr<char> id_;  // the pool's identity in its blocks, kept when the pool moves
  uint32_t round_ = 0;
};

// The pools of a block's vectors: row numbers and column numbers, and values.
struct vector_store {
  vector_pool<int32_t> indices;
  vector_pool<float> values;
};

// A sparse index vector: one per row (column numbers) and one per column (row numbers).
struct ivec_p {
  int32_t nelement = 0;        // live entries (main part plus augmentation part)
  int32_t nscreened_rows = 0;  // rows: entries in columns screened out as dense
  int32_t nelement_aug = 0;    // columns: live entries of the augmentation part
  int32_t vec_len = 0;         // stored entries of the main part, live or dead
  int32_t vec_len_aug = 0;     // stored entries of the augmentation part
  int32_t ipow = 0;            // capacity index of the main part
  int32_t ipow2 = -1;          // capacity index of the augmentation part, -1 without one
  pool_array<int32_t> ivec;        // main part, size pow2(ipow)
  pool_array<int32_t> ivec_aug;    // augmentation part (fill), empty while there is none
  bool has_aug() const { return !ivec_aug.empty(); }
};

// The values of one column, parallel to its index vector.
struct rvec_p {
  float maxent = 0.0f;     // largest |value| stored, valid while max_known
  bool max_known = false;
  pool_array<float> rvec;
  pool_array<float> rvec_aug;
};

// A node of a column chain: one per column; next and prev are column numbers, 0 for none.
struct ilinked_list {
  int32_t next = 0;
  int32_t prev = 0;
  int32_t val = 0;   // the column number
  int32_t minc = 0;  // smallest acceptable pivot row length at the last examination
  int32_t run = 0;   // the search's own: the first node of the equal run this one is in, 0: none
};
// Examination under way, in a node's minc.
inline constexpr int32_t minc_searching = std::numeric_limits<int32_t>::max();

// The head of one chain (one per column length).
struct ilinked_list_p {
  int32_t list = 0;      // first node
  int32_t last = 0;      // last node
  int32_t minc = 0;      // lower bound on the row length of any pivot in the chain
  int32_t len_list = 0;  // number of nodes
};

// The block's vectors and the work flags of its search. The store is kept from block to
// block; the vectors are views into it.
struct block_vectors {
  vector_store store;
  int32_t m = 0, n = 0;
  std::vector<ivec_p> row_col_map;  // rows 1..m
  // Rows 1..m: nelement + nscreened_rows, the row length of the Markowitz cost, kept beside
  // the row vectors so that the search reads it without touching them.
  std::vector<int32_t> row_cost;
  std::vector<ivec_p> col_row_map;  // columns 1..n
  std::vector<rvec_p> vals;         // columns 1..n
  std::vector<uint8_t> used_row;    // rows 1..m
  std::vector<uint8_t> used_col;    // columns 1..n
};

// The heap bytes a vector holds.
template <class T>
int64_t held_bytes(const std::vector<T>& v) {
  return static_cast<int64_t>(v.capacity() * sizeof(T));
}
template <class T>
int64_t held_bytes(const pool_array<T>& v) {
  return static_cast<int64_t>(v.capacity() * sizeof(T));
}
// The bytes the block's vectors hold, per-row and per-column parts included (the blocks
// in use, not the store's slabs).
int64_t held_bytes(const block_vectors& v);

// Gives a vector exactly the capacity pow2(capacity_index(len)), len entries stored and
// live, no augmentation part (its values too when vals is given). Storage v held before
// stays taken until the store's next reuse_all.
void create_vector(vector_store& store, ivec_p& v, rvec_p* vals, int32_t len);
// Gives the storage of a vector (and of its values when given) back to the store.
void free_vector(vector_store& store, ivec_p& v, rvec_p* vals);
// Drops the block's vectors and frees the store's slabs when they hold more than
// keep_bytes, so that a large block's storage does not outlive its search.
void release_vectors(block_vectors& v, int64_t keep_bytes);

// Keeps, in order, the first len entries of idx (and of val when given) whose number is
// not flagged in used; returns how many were kept.
int32_t compact_part(int32_t* idx, float* val, int32_t len, const std::vector<uint8_t>& used);

// Merges sorted list 2 into sorted list 1 in place from the back; list 1 has room for both.
// On equal keys list 1's entry ends after list 2's. Values move with their keys.
void merge_list_ir_base(int32_t* i1, float* v1, int32_t n1, const int32_t* i2, const float* v2, int32_t n2);
// Merges both sorted lists from the back into out_i/out_v, then drops the entries whose
// row is flagged in used_row; returns the length kept.
int32_t merge_list_ir(const int32_t* i1, const float* v1, int32_t n1, const int32_t* i2, const float* v2,
                      int32_t n2, int32_t* out_i, float* out_v, const std::vector<uint8_t>& used_row);

// Keeps only the row's entries whose column is live, when dead ones are stored.
void filter_row_col(ivec_p& row, const std::vector<uint8_t>& used_col);
// Makes room in a row vector for nadd more entries; stops with "BAD" when the live
// entries found differ from nelement.
void resize_row_vec(vector_store& store, ivec_p& row, int32_t nadd, const std::vector<uint8_t>& used_col);
// Compacts a column and merges its augmentation part into the main part.
void merge_col_val_vec(vector_store& store, ivec_p& col, rvec_p& values, const std::vector<uint8_t>& used_row);
// Adds nfill fill entries (rows ascending) to a column.
void merge_col_val_fill(vector_store& store, ivec_p& col, const int32_t* fill, int32_t nfill, rvec_p& values, const float* fill_val,
                        const std::vector<uint8_t>& used_row);

// Chain operations, constant time; nodes is indexed by column number.
void ll_add_element(std::vector<ilinked_list>& nodes, int32_t element, ilinked_list_p& list);
void ll_remove_element(std::vector<ilinked_list>& nodes, int32_t element, ilinked_list_p& list);
void move_to_end(std::vector<ilinked_list>& nodes, int32_t element, ilinked_list_p& list);

}  // namespace ma50flo_types

// Hash dictionaries with separate chaining (modules qd_dict_str_int, qd_dict_ivec_ivec).
// A new item goes to the head of its chain; the bucket array doubles when the load passes
// 0.666, while the doubled count stays at most 1,000,000. Each item keeps its hash. A
// dictionary value is a handle: copies share the buckets and items (only the name is
// duplicated); only destroy releases them. Misuse halts the run (exit 4).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/m_str.h"

namespace qd_dict_detail {

template <typename K, typename V>
struct dict_item {
  K key;
  V val{};
  int64_t hash = 0;  // 0 .. 4294967295
  std::unique_ptr<dict_item> next;
};

template <typename K, typename V>
struct dict_item_pointer {
  std::unique_ptr<dict_item<K, V>> item_entry;
};

// Bucket storage shared by every handle of one dictionary; no buckets: not created.
template <typename K, typename V>
struct dict_store {
  std::vector<dict_item_pointer<K, V>> hash_entries;
  int64_t dict_size = 0;
  dict_store() = default;
  dict_store(const dict_store&) = delete;
  dict_store& operator=(const dict_store&) = delete;
  ~dict_store() { release_items(); }
  // Releases every chain item by item (long chains must not recurse).
  void release_items() {
    for (auto& bucket : hash_entries) {
      std::unique_ptr<dict_item<K, V>> p = std::move(bucket.item_entry);
      while (p) p = std::move(p->next);
    }
    dict_size = 0;
  }
};

}  // namespace qd_dict_detail

namespace qd_dict_str_int {

using dict_item = qd_dict_detail::dict_item<m_str::str, int32_t>;
using dict_item_pointer = qd_dict_detail::dict_item_pointer<m_str::str, int32_t>;

struct dict_str_int {
  std::shared_ptr<qd_dict_detail::dict_store<m_str::str, int32_t>> hash_entries;
  m_str::str dict_name;
  // Created: the dictionary has a bucket array.
  bool created() const { return hash_entries && !hash_entries->hash_entries.empty(); }
};

struct str_int_key_val {
  m_str::str key;
  int32_t val = 0;
};

// `volume` buckets (25 when absent, at least 1); name "UNKNOWN" when absent.
dict_str_int create_dict(std::optional<int32_t> volume = {},
                         std::optional<std::string_view> dname = {});
void dict_str_int_set(dict_str_int& dict, const m_str::str& key, int32_t val);
// An absent key gives default_val when one is given; without it the run halts.
int32_t dict_str_int_get(const dict_str_int& dict, const m_str::str& key,
                         std::optional<int32_t> default_val = {});
bool dict_str_int_haskey(const dict_str_int& dict, const m_str::str& key);
void dict_str_int_del(dict_str_int& dict, const m_str::str& key);
int32_t dict_str_int_size(const dict_str_int& dict);
// Bucket 1 to the last, each chain from head to tail.
void dict_str_int_items(const dict_str_int& dict, std::vector<str_int_key_val>& ki_pairs);
void dict_str_int_destroy(dict_str_int& dict);

}  // namespace qd_dict_str_int

namespace qd_dict_ivec_ivec {

using ivec = std::vector<int32_t>;
using dict_item = qd_dict_detail::dict_item<ivec, ivec>;
using dict_item_pointer = qd_dict_detail::dict_item_pointer<ivec, ivec>;

struct dict_ivec_ivec {
  std::shared_ptr<qd_dict_detail::dict_store<ivec, ivec>> hash_entries;
  m_str::str dict_name;
  int32_t key_dim = 0;
  int32_t val_dim = 0;
  bool created() const { return hash_entries && !hash_entries->hash_entries.empty(); }
};

struct ivec_ivec_key_val {
  ivec key;
  ivec val;
};

// One-at-a-time hash over the elements' 32-bit patterns, 0 .. 4294967295.
int64_t joaat_hash(std::span<const int32_t> key);

// Every key has key_dim elements and every value val_dim elements; other lengths halt.
dict_ivec_ivec create_dict(int32_t keydim, int32_t valdim, std::optional<int32_t> volume = {},
                           std::optional<std::string_view> dname = {});
void dict_ivec_ivec_set(dict_ivec_ivec& dict, std::span<const int32_t> key,
                        std::span<const int32_t> val);
// With a default and an absent key: val_dim copies of default_val.
ivec dict_ivec_ivec_get(const dict_ivec_ivec& dict, std::span<const int32_t> key,
                        std::optional<int32_t> default_val = {});
bool dict_ivec_ivec_haskey(const dict_ivec_ivec& dict, std::span<const int32_t> key);
void dict_ivec_ivec_del(dict_ivec_ivec& dict, std::span<const int32_t> key);
int32_t dict_ivec_ivec_size(const dict_ivec_ivec& dict);
// Writes the item count as one line on standard output, then builds the array.
void dict_ivec_ivec_items(const dict_ivec_ivec& dict, std::vector<ivec_ivec_key_val>& ki_pairs);
void dict_ivec_ivec_destroy(dict_ivec_ivec& dict);

}  // namespace qd_dict_ivec_ivec

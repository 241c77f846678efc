// String-keyed hash dictionaries of reference-counted header records (modules
// m_dict_str_header_info, m_dict_str_header_index, m_dict_str_dict_str_header_index).
// Separate chaining, case-blind keys (one-at-a-time hash of the lower-cased bytes), new
// items at the head of their chain, doubling above load 0.666; optionally the insertion
// order of keys is kept. A dictionary may keep case variants: keys equal but for letter
// case are then separate items, a lookup prefers the exact spelling and otherwise takes
// the variant entered last. The dictionary itself is a reference-counted heap record; its
// items hold one count of their values.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/m_str.h"
#include "core/run_stop.h"
#include "core/termination.h"
#include "core/unit_io.h"

namespace har_dict_detail {

template <typename V>
struct dict_item {
  m_str::str key;
  V* val = nullptr;
  int64_t hash = 0;
  int64_t seq = 0;  // order of entry, to find the newest case variant
  dict_item* ord_prev = nullptr;
  dict_item* ord_next = nullptr;
  dict_item* next = nullptr;
};

template <typename V>
struct key_val {
  m_str::str key;
  V* val = nullptr;
};

// Value retain/release, found by overload for each value type.
template <typename V>
struct dict {
  int32_t ref_count = 1;
  bool ordereddict = false;
  bool case_variants = false;  // keys equal but for letter case are separate items
  int64_t next_seq = 0;
  std::vector<dict_item<V>*> hash_entries;  // buckets; empty when not initialised
  bool has_buckets = false;
  int32_t dict_size = 0;
  m_str::str dict_name;
  dict_item<V>* ord_first = nullptr;
  dict_item<V>* ord_last = nullptr;
};

// Misuse of a dictionary is an internal error: the run stops through the central error
// stop (exit code 4); the halt after it is only reached should that stop return.
[[noreturn]] inline void dict_halt(std::string_view text) {
  termination::error_stop("har_dict", text, termination::prog_err_id);
  qd_halt(text, exit_internal);
}

template <typename V>
void free_items(dict<V>& d) {
  for (auto& head : d.hash_entries) {
    dict_item<V>* it = head;
    while (it != nullptr) {
      dict_item<V>* nx = it->next;
      value_release(it->val);
      delete it;
      it = nx;
    }
    head = nullptr;
  }
  d.ord_first = d.ord_last = nullptr;
  d.dict_size = 0;
}

template <typename V>
void init(dict<V>*& d, std::optional<int32_t> volume = {},
          std::optional<std::string_view> dname = {}, std::optional<bool> ordered = {}) {
  if (d != nullptr) release(d);
  d = new dict<V>();
  d->hash_entries.assign(static_cast<size_t>(volume.value_or(25) < 1 ? 1 : volume.value_or(25)),
                         nullptr);
  d->has_buckets = true;
  d->dict_name = m_str::str(dname.value_or("UNKNOWN"));
  if (ordered) d->ordereddict = *ordered;
}

template <typename V>
void destroy(dict<V>*& d) {
  if (d == nullptr) return;
  if (!d->has_buckets) {
    unit_io::terminal_write_line(" Check the code. Tried to destroy " +
                                 std::string(d->dict_name.view()) + " but it did not exist");
    return;
  }
  free_items(*d);
  delete d;
  d = nullptr;
}

template <typename V>
void retain(dict<V>*& dict_source, dict<V>* dict_target) {
  if (dict_source != nullptr) release(dict_source);
  dict_source = dict_target;
  if (dict_target != nullptr) dict_target->ref_count += 1;
}

template <typename V>
void release(dict<V>*& d) {
  if (d == nullptr) return;
  d->ref_count -= 1;
  if (d->ref_count <= 0) destroy(d);
}

template <typename V>
size_t bucket_of(const dict<V>& d, int64_t hash) {
  return static_cast<size_t>(hash % static_cast<int64_t>(d.hash_entries.size()));
}

// The item of the key: with case variants the exact spelling, else the newest variant
// (exact_only: the exact spelling or nothing).
template <typename V>
dict_item<V>* find(const dict<V>& d, const m_str::str& key, int64_t hash, bool exact_only = false) {
  if (!d.has_buckets) return nullptr;
  dict_item<V>* newest = nullptr;
  for (dict_item<V>* it = d.hash_entries[bucket_of(d, hash)]; it != nullptr; it = it->next) {
    if (it->hash != hash || !m_str::equals(it->key, key)) continue;
    if (!d.case_variants) return it;
    if (it->key.view() == key.view()) return it;
    if (newest == nullptr || it->seq > newest->seq) newest = it;
  }
  return exact_only ? nullptr : newest;
}

template <typename V>
void set(dict<V>* d, const m_str::str& key, V* val, std::optional<int64_t> hash = {}) {
  const int64_t h = hash ? *hash : m_str::joaat_hash_str(key);
  if (dict_item<V>* it = find(*d, key, h, d->case_variants)) {
    value_retain(it->val, val);
    return;
  }
  const size_t nb = d->hash_entries.size();
  if (static_cast<double>(d->dict_size) / static_cast<double>(nb) >
          static_cast<double>(0.666f) &&
      2 * nb <= 1000000) {
    std::vector<dict_item<V>*> old = std::move(d->hash_entries);
    const int32_t before = d->dict_size;
    d->hash_entries.assign(2 * nb, nullptr);
    d->dict_size = 0;
    for (dict_item<V>* head : old) {
      dict_item<V>* it = head;
      while (it != nullptr) {
        dict_item<V>* nx = it->next;
        const size_t b = bucket_of(*d, it->hash);
        it->next = d->hash_entries[b];
        d->hash_entries[b] = it;
        d->dict_size += 1;
        it = nx;
      }
    }
    if (d->dict_size != before) dict_halt("ERROR: somehow old and new have different sizes");
  }
  auto* it = new dict_item<V>();
  it->key = m_str::str_from_str(key);
  value_retain(it->val, val);
  it->hash = h;
  it->seq = d->next_seq++;
  const size_t b = bucket_of(*d, h);
  it->next = d->hash_entries[b];
  d->hash_entries[b] = it;
  d->dict_size += 1;
  if (d->ordereddict) {
    if (d->ord_last == nullptr) {
      d->ord_first = d->ord_last = it;
    } else {
      d->ord_last->ord_next = it;
      it->ord_prev = d->ord_last;
      d->ord_last = it;
    }
  }
}

template <typename V>
void get(dict<V>* d, const m_str::str& key, V*& val, std::optional<int64_t> hash = {}) {
  const int64_t h = hash ? *hash : m_str::joaat_hash_str(key);
  dict_item<V>* it = find(*d, key, h);
  if (it != nullptr) {
    value_retain(val, it->val);
  } else {
    value_release(val);
  }
}

// As get, but only the key's exact spelling counts in a dictionary of case variants.
template <typename V>
void get_exact(dict<V>* d, const m_str::str& key, V*& val) {
  dict_item<V>* it = find(*d, key, m_str::joaat_hash_str(key), d->case_variants);
  if (it != nullptr) {
    value_retain(val, it->val);
  } else {
    value_release(val);
  }
}

template <typename V>
bool haskey(dict<V>* d, const m_str::str& key, std::optional<int64_t> hash = {}) {
  const int64_t h = hash ? *hash : m_str::joaat_hash_str(key);
  return find(*d, key, h) != nullptr;
}

template <typename V>
void del(dict<V>* d, const m_str::str& key) {
  if (!d->has_buckets) return;
  const int64_t h = m_str::joaat_hash_str(key);
  const size_t b = bucket_of(*d, h);
  dict_item<V>* it = find(*d, key, h);
  if (it == nullptr) return;
  dict_item<V>* prev = nullptr;
  for (dict_item<V>* p = d->hash_entries[b]; p != it; p = p->next) prev = p;
  if (d->ordereddict) {
    if (it->ord_prev != nullptr) it->ord_prev->ord_next = it->ord_next;
    if (it->ord_next != nullptr) it->ord_next->ord_prev = it->ord_prev;
    if (d->ord_first == it) d->ord_first = it->ord_next;
    if (d->ord_last == it) d->ord_last = it->ord_prev;
  }
  (prev == nullptr ? d->hash_entries[b] : prev->next) = it->next;
  value_release(it->val);
  delete it;
  d->dict_size -= 1;
}

template <typename V>
int32_t size(const dict<V>* d) {
  return d->dict_size;
}

// Visits the items in the order keys and items give them.
template <typename V, typename F>
void for_each_item(const dict<V>* d, F&& f) {
  if (d->ordereddict) {
    for (dict_item<V>* it = d->ord_first; it != nullptr; it = it->ord_next) f(*it);
  } else {
    for (dict_item<V>* head : d->hash_entries) {
      for (dict_item<V>* it = head; it != nullptr; it = it->next) f(*it);
    }
  }
}

template <typename V>
std::vector<m_str::str> keys(const dict<V>* d) {
  if (!d->has_buckets) dict_halt("ERROR: dict is not initialized");
  std::vector<m_str::str> out;
  out.reserve(static_cast<size_t>(d->dict_size));
  for_each_item(d, [&](const dict_item<V>& it) { out.push_back(m_str::str_from_str(it.key)); });
  return out;
}

template <typename V>
std::vector<key_val<V>> items(const dict<V>* d) {
  if (!d->has_buckets) dict_halt("ERROR: dict is not initialized");
  std::vector<key_val<V>> out;
  out.reserve(static_cast<size_t>(d->dict_size));
  for_each_item(d, [&](const dict_item<V>& it) {
    key_val<V> kv;
    kv.key = m_str::str_from_str(it.key);
    value_retain(kv.val, it.val);
    out.push_back(std::move(kv));
  });
  return out;
}

template <typename V>
void items_release(std::vector<key_val<V>>& ki_pairs) {
  for (auto& kv : ki_pairs) value_release(kv.val);
  ki_pairs.clear();
}

template <typename V>
void clear(dict<V>* d) {
  if (!d->has_buckets) {
    unit_io::terminal_write_line(" Check the code. Tried to destroy " +
                                 std::string(d->dict_name.view()) + " but it did not exist");
    return;
  }
  free_items(*d);
}

template <typename V>
void extend(dict<V>* dict_in, const dict<V>* dict_add) {
  if (!dict_in->has_buckets || !dict_add->has_buckets) dict_halt("ERROR: dict is not initialized");
  for (dict_item<V>* head : dict_add->hash_entries) {
    for (dict_item<V>* it = head; it != nullptr; it = it->next) set(dict_in, it->key, it->val, it->hash);
  }
}

}  // namespace har_dict_detail

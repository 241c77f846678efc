// The one implementation of the hash dictionaries, over a key policy: how a key hashes,
// compares and is copied. Every dictionary instance (qd_dict_str_int, qd_dict_ivec_ivec in
// core, and the instances of higher areas) is a thin layer over these operations.
#pragma once
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "core/qd_dict.h"
#include "core/qd_output.h"
#include "core/run_stop.h"
#include "core/unit_io.h"

namespace qd_dict_detail {


// The growth limit of the bucket array and the load above which it doubles (0.666 as a
// single-precision constant, compared in double precision).
inline constexpr int64_t max_buckets = 1000000;
inline constexpr double max_load = static_cast<double>(0.666f);

[[noreturn]] inline void allocation_stop() {
  unit_io::terminal_flush();
  std::fputs("Allocation would exceed memory limit\n", stderr);
  std::fflush(stderr);
  throw run_stop(exit_error, "Allocation would exceed memory limit");
}

template <typename H>
auto& store_of(const H& dict) {
  if (!dict.created()) qd_halt("ERROR: dict is not initialized");
  return *dict.hash_entries;
}

template <typename H>
H create(int32_t volume, std::optional<std::string_view> dname) {
  using store_t = typename decltype(H::hash_entries)::element_type;
  // Without buckets no key has a place.
  if (volume < 1) qd_halt("ERROR: dict needs at least one bucket");
  H dict;
  try {
    dict.hash_entries = std::make_shared<store_t>();
    dict.hash_entries->hash_entries.resize(static_cast<size_t>(volume));
  } catch (const std::bad_alloc&) {
    allocation_stop();
  }
  dict.dict_name = m_str::str(dname.value_or("UNKNOWN"));
  return dict;
}

template <typename S>
size_t bucket_of(const S& s, int64_t hash) {
  return static_cast<size_t>(hash % static_cast<int64_t>(s.hash_entries.size()));
}

// The item with this key, or null.
template <typename S, typename KeyArg, typename Eq>
auto* find(const S& s, const KeyArg& key, int64_t hash, Eq eq) {
  auto* item = s.hash_entries[bucket_of(s, hash)].item_entry.get();
  while (item != nullptr && !(item->hash == hash && eq(item->key, key))) item = item->next.get();
  return item;
}

// Moves every item, by its stored hash, into a new array of newsize buckets.
template <typename S>
void rehash(S& s, int64_t newsize) {
  decltype(s.hash_entries) fresh;
  try {
    fresh.resize(static_cast<size_t>(newsize));
  } catch (const std::bad_alloc&) {
    allocation_stop();
  }
  int64_t count = 0;
  for (auto& bucket : s.hash_entries) {
    auto item = std::move(bucket.item_entry);
    while (item) {
      auto next = std::move(item->next);
      auto& head = fresh[static_cast<size_t>(item->hash % newsize)].item_entry;
      item->next = std::move(head);
      head = std::move(item);
      ++count;
      item = std::move(next);
    }
  }
  s.hash_entries.swap(fresh);
  if (count != s.dict_size) qd_halt("ERROR: somehow old and new have different sizes");
}

template <typename S, typename KeyArg, typename Eq, typename MakeKey, typename Val>
void set(S& s, const KeyArg& key, int64_t hash, Eq eq, MakeKey make_key, Val val) {
  if (auto* item = find(s, key, hash, eq)) {
    item->val = std::move(val);
    return;
  }
  const auto n = static_cast<int64_t>(s.hash_entries.size());
  if (static_cast<double>(s.dict_size) / static_cast<double>(n) > max_load &&
      2 * n <= max_buckets)
    rehash(s, 2 * n);
  using item_t = typename decltype(s.hash_entries[0].item_entry)::element_type;
  std::unique_ptr<item_t> item;
  try {
    item = std::make_unique<item_t>();
    item->key = make_key(key);
    item->val = std::move(val);
  } catch (const std::bad_alloc&) {
    allocation_stop();
  }
  item->hash = hash;
  auto& head = s.hash_entries[bucket_of(s, hash)].item_entry;
  item->next = std::move(head);
  head = std::move(item);
  ++s.dict_size;
}

template <typename S, typename KeyArg, typename Eq>
void del(S& s, const KeyArg& key, int64_t hash, Eq eq) {
  auto* link = &s.hash_entries[bucket_of(s, hash)].item_entry;
  while (*link) {
    if ((*link)->hash == hash && eq((*link)->key, key)) {
      auto victim = std::move(*link);
      *link = std::move(victim->next);
      --s.dict_size;
      return;
    }
    link = &(*link)->next;
  }
}

// Bucket 1 to the last, each chain from head to tail.
template <typename S, typename F>
void for_each_item(const S& s, F f) {
  for (const auto& bucket : s.hash_entries)
    for (auto* item = bucket.item_entry.get(); item != nullptr; item = item->next.get()) f(*item);
}

template <typename H>
void destroy(H& dict) {
  if (!dict.created()) {
    const std::string text = "Check the code. Tried to destroy " + m_str::s2c(dict.dict_name) +
                             " but it did not exist";
    qd_output::qd_to_out_1('t', 0, m_str::str(text));
    return;
  }
  auto& s = *dict.hash_entries;
  s.release_items();
  decltype(s.hash_entries)().swap(s.hash_entries);
  dict.hash_entries.reset();
  m_str::str_destroy(dict.dict_name);
}

}  // namespace qd_dict_detail

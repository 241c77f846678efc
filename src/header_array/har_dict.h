// The string-keyed dictionaries of the header-array index: a header's subheaders and a
// file's headers. Keys compare without regard to letter case. A dictionary made with
// case variants keeps keys equal but for letter case as separate entries; a lookup takes
// the exact spelling first, else the variant entered last. The dictionary owns its values
// (one owner each); a lookup hands out a plain pointer, valid until that entry is replaced
// or removed.
//
// Listing order (keys, for_each): insertion order for an ordered dictionary. An unordered
// one lists its keys as the files this program writes have always ordered a header's
// subheaders: bucket by bucket of a table of `volume` buckets (the key's case-blind
// one-at-a-time hash modulo the bucket count; the table doubles when an entry arrives at
// a load above 0.666, up to 1,000,000 buckets), within a bucket the entry placed there
// last first.
#pragma once
#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/m_str.h"

namespace har_dict {

struct blind_hash {
  size_t operator()(std::string_view s) const { return static_cast<size_t>(m_str::joaat_hash_text(s)); }
};
struct blind_equal {
  bool operator()(std::string_view a, std::string_view b) const { return m_str::equals_text(a, b); }
};

template <typename V>
class dict {
 public:
  explicit dict(int32_t volume = 25, bool ordered = false, bool case_variants = false)
      : ordered_(ordered), case_variants_(case_variants), buckets_(std::max<int64_t>(volume, 1)) {}
  dict(const dict&) = delete;
  dict& operator=(const dict&) = delete;
  dict(dict&&) = default;
  dict& operator=(dict&&) = default;

  // The value of the key (the exact spelling, else the variant entered last), or null.
  V* get(std::string_view key) const {
    const entry* e = find(key, false);
    return e == nullptr ? nullptr : e->val.get();
  }
  // As get, but in a dictionary of case variants only the exact spelling counts.
  V* get_exact(std::string_view key) const {
    const entry* e = find(key, case_variants_);
    return e == nullptr ? nullptr : e->val.get();
  }
  bool haskey(std::string_view key) const { return find(key, false) != nullptr; }

  // Stores val under key. An existing key (in a dictionary of case variants: its exact
  // spelling) keeps its place and its spelling and gets the new value.
  V& set(std::string_view key, std::unique_ptr<V> val) {
    if (entry* e = find(key, case_variants_)) {
      e->val = std::move(val);
      return *e->val;
    }
    const int64_t h = m_str::joaat_hash_text(key);
    if (!ordered_ && static_cast<double>(entries_.size()) / static_cast<double>(buckets_) >
                         static_cast<double>(0.666f) &&
        2 * buckets_ <= 1000000) {
      std::vector<entry*> order = listing();
      buckets_ *= 2;
      for (entry* e : order) e->chain = --chain_counter_;
    }
    entries_.push_back(entry{std::string(key), std::move(val), next_seq_++, h, --chain_counter_});
    auto it = std::prev(entries_.end());
    where_.emplace(std::string_view(it->key), it);
    return *it->val;
  }

  // Removes the key (as get finds it); a missing key is passed over.
  void del(std::string_view key) {
    const entry* e = find(key, false);
    if (e == nullptr) return;
    auto [lo, hi] = where_.equal_range(key);
    for (auto w = lo; w != hi; ++w) {
      if (&*w->second != e) continue;
      auto it = w->second;
      where_.erase(w);
      entries_.erase(it);
      return;
    }
  }

  int32_t size() const { return static_cast<int32_t>(entries_.size()); }
  void reserve(size_t n) { where_.reserve(n); }
  void clear() {
    where_.clear();
    entries_.clear();
  }

  std::vector<m_str::str> keys() const {
    std::vector<m_str::str> out;
    out.reserve(entries_.size());
    for_each([&](std::string_view k, const V&) { out.emplace_back(k); });
    return out;
  }

  // f(key, value) for every entry in listing order.
  template <typename F>
  void for_each(F&& f) const {
    if (ordered_) {
      for (const entry& e : entries_) f(std::string_view(e.key), *e.val);
    } else {
      for (const entry* e : const_cast<dict*>(this)->listing()) f(std::string_view(e->key), *e->val);
    }
  }

 private:
  struct entry {
    std::string key;
    std::unique_ptr<V> val;
    int64_t seq;    // order of entry, to find the newest case variant
    int64_t hash;   // case-blind hash of the key
    int64_t chain;  // place in its bucket of the listing order: smaller first
  };
  using list_t = std::list<entry>;

  entry* find(std::string_view key, bool exact_only) const {
    auto [lo, hi] = where_.equal_range(key);
    entry* newest = nullptr;
    for (auto w = lo; w != hi; ++w) {
      entry& e = *w->second;
      if (!case_variants_ || e.key == key) return &e;
      if (newest == nullptr || e.seq > newest->seq) newest = &e;
    }
    return exact_only ? nullptr : newest;
  }

  // The entries of an unordered dictionary in listing order.
  std::vector<entry*> listing() {
    std::vector<entry*> out;
    out.reserve(entries_.size());
    for (entry& e : entries_) out.push_back(&e);
    std::sort(out.begin(), out.end(), [&](const entry* a, const entry* b) {
      const int64_t ba = a->hash % buckets_, bb = b->hash % buckets_;
      return ba != bb ? ba < bb : a->chain < b->chain;
    });
    return out;
  }

  bool ordered_;
  bool case_variants_;
  int64_t buckets_;
  int64_t next_seq_ = 0;
  int64_t chain_counter_ = 0;
  list_t entries_;  // in order of entry
  std::unordered_multimap<std::string_view, typename list_t::iterator, blind_hash, blind_equal> where_;
};

}  // namespace har_dict

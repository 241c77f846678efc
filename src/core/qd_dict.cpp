// Hash dictionaries (modules qd_dict_str_int, qd_dict_ivec_ivec). Both share one
// implementation over a key policy: how a key hashes, compares and is copied.
#include "core/qd_dict.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "core/qd_list.h"
#include "core/qd_output.h"
#include "core/run_stop.h"
#include "core/unit_io.h"

namespace qd_dict_detail {
namespace {

// The growth limit of the bucket array and the load above which it doubles (0.666 as a
// single-precision constant, compared in double precision).
constexpr int64_t max_buckets = 1000000;
constexpr double max_load = static_cast<double>(0.666f);

[[noreturn]] void allocation_stop() {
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

[[noreturn]] void key_error(qd_list_detail::message_line& line) {
  line.write();
  qd_halt("ERROR: key not in dict, check before use with the haskey function or provide default");
}

}  // namespace
}  // namespace qd_dict_detail

namespace dd = qd_dict_detail;

namespace qd_dict_str_int {
namespace {
bool key_equal(const m_str::str& stored, const m_str::str& key) { return m_str::equals(stored, key); }
m_str::str key_copy(const m_str::str& key) { return key; }
}  // namespace

dict_str_int create_dict(std::optional<int32_t> volume, std::optional<std::string_view> dname) {
  return dd::create<dict_str_int>(volume.value_or(25), dname);
}

void dict_str_int_set(dict_str_int& dict, const m_str::str& key, int32_t val) {
  auto& s = dd::store_of(dict);
  dd::set(s, key, m_str::joaat_hash_str(key), key_equal, key_copy, val);
}

int32_t dict_str_int_get(const dict_str_int& dict, const m_str::str& key,
                         std::optional<int32_t> default_val) {
  const auto& s = dd::store_of(dict);
  if (const auto* item = dd::find(s, key, m_str::joaat_hash_str(key), key_equal)) return item->val;
  if (default_val) return *default_val;
  qd_list_detail::message_line line;
  line.text("KEY ERROR: ").text(key.view());
  dd::key_error(line);
}

bool dict_str_int_haskey(const dict_str_int& dict, const m_str::str& key) {
  return dd::find(dd::store_of(dict), key, m_str::joaat_hash_str(key), key_equal) != nullptr;
}

void dict_str_int_del(dict_str_int& dict, const m_str::str& key) {
  dd::del(dd::store_of(dict), key, m_str::joaat_hash_str(key), key_equal);
}

int32_t dict_str_int_size(const dict_str_int& dict) {
  return dict.hash_entries ? static_cast<int32_t>(dict.hash_entries->dict_size) : 0;
}

void dict_str_int_items(const dict_str_int& dict, std::vector<str_int_key_val>& ki_pairs) {
  const auto& s = dd::store_of(dict);
  std::vector<str_int_key_val> pairs;
  pairs.reserve(static_cast<size_t>(s.dict_size));
  dd::for_each_item(s, [&](const dict_item& item) { pairs.push_back({item.key, item.val}); });
  ki_pairs = std::move(pairs);
}

void dict_str_int_destroy(dict_str_int& dict) { dd::destroy(dict); }

}  // namespace qd_dict_str_int

namespace qd_dict_ivec_ivec {
namespace {
bool key_equal(const ivec& stored, std::span<const int32_t> key) {
  return stored.size() == key.size() && std::equal(key.begin(), key.end(), stored.begin());
}
ivec key_copy(std::span<const int32_t> key) { return ivec(key.begin(), key.end()); }

// Keys and values must have the lengths the dictionary was created with.
void check_key(const dict_ivec_ivec& dict, std::span<const int32_t> key) {
  if (static_cast<int64_t>(key.size()) != dict.key_dim)
    qd_halt("ERROR: key length differs from the key dimension of the dict");
}
}  // namespace

int64_t joaat_hash(std::span<const int32_t> key) {
  uint32_t h = 0;
  if (key.empty()) return 0;
  for (const int32_t element : key) {
    h += static_cast<uint32_t>(element);
    h += h << 10;
    h ^= h >> 6;
  }
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  return static_cast<int64_t>(h);
}

dict_ivec_ivec create_dict(int32_t keydim, int32_t valdim, std::optional<int32_t> volume,
                           std::optional<std::string_view> dname) {
  if (keydim < 0 || valdim < 0) qd_halt("ERROR: dict dimensions must not be negative");
  dict_ivec_ivec dict = dd::create<dict_ivec_ivec>(volume.value_or(25), dname);
  dict.key_dim = keydim;
  dict.val_dim = valdim;
  return dict;
}

void dict_ivec_ivec_set(dict_ivec_ivec& dict, std::span<const int32_t> key,
                        std::span<const int32_t> val) {
  auto& s = dd::store_of(dict);
  check_key(dict, key);
  if (static_cast<int64_t>(val.size()) != dict.val_dim)
    qd_halt("ERROR: value length differs from the value dimension of the dict");
  dd::set(s, key, joaat_hash(key), key_equal, key_copy, ivec(val.begin(), val.end()));
}

ivec dict_ivec_ivec_get(const dict_ivec_ivec& dict, std::span<const int32_t> key,
                        std::optional<int32_t> default_val) {
  const auto& s = dd::store_of(dict);
  check_key(dict, key);
  if (const auto* item = dd::find(s, key, joaat_hash(key), key_equal)) return item->val;
  if (default_val) return ivec(static_cast<size_t>(dict.val_dim), *default_val);
  qd_list_detail::message_line line;
  line.text("KEY ERROR: ");
  for (const int32_t element : key) line.number(element);
  dd::key_error(line);
}

bool dict_ivec_ivec_haskey(const dict_ivec_ivec& dict, std::span<const int32_t> key) {
  const auto& s = dd::store_of(dict);
  check_key(dict, key);
  return dd::find(s, key, joaat_hash(key), key_equal) != nullptr;
}

void dict_ivec_ivec_del(dict_ivec_ivec& dict, std::span<const int32_t> key) {
  auto& s = dd::store_of(dict);
  check_key(dict, key);
  dd::del(s, key, joaat_hash(key), key_equal);
}

int32_t dict_ivec_ivec_size(const dict_ivec_ivec& dict) {
  return dict.hash_entries ? static_cast<int32_t>(dict.hash_entries->dict_size) : 0;
}

void dict_ivec_ivec_items(const dict_ivec_ivec& dict, std::vector<ivec_ivec_key_val>& ki_pairs) {
  const auto& s = dd::store_of(dict);
  qd_list_detail::message_line().number(s.dict_size, 20).write();
  std::vector<ivec_ivec_key_val> pairs;
  pairs.reserve(static_cast<size_t>(s.dict_size));
  dd::for_each_item(s, [&](const dict_item& item) { pairs.push_back({item.key, item.val}); });
  ki_pairs = std::move(pairs);
}

void dict_ivec_ivec_destroy(dict_ivec_ivec& dict) { dd::destroy(dict); }

}  // namespace qd_dict_ivec_ivec

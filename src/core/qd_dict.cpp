// Hash dictionaries (modules qd_dict_str_int, qd_dict_ivec_ivec). Both share one
// implementation over a key policy: how a key hashes, compares and is copied.
#include "core/qd_dict.h"

#include <algorithm>
#include <string>

#include "core/qd_dict_impl.h"
#include "core/qd_list.h"

namespace qd_dict_detail {
namespace {

// Provides two kinds of dictionary, from text to an integer and from an integer vector to an
// integer vector. A keyed call first gets the bucket storage through store_of, which halts on a
// handle that is not created, then hashes the key once and hands the hash and key_equal to the
// shared templates. The vector kind checks lengths between these two steps. A get that finds
// neither item nor default ends in key_error, which writes the key before halting. Copied handles
// share storage, so a change through one shows in the others.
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

// With the default 25 buckets the load is tested before each insertion: 16/25 = 0.64 stays, 17/25
// = 0.68 passes the limit, so the 18th new key doubles the array to 50.
dict_str_int create_dict(std::optional<int32_t> volume, std::optional<std::string_view> dname) {
  return dd::create<dict_str_int>(volume.value_or(25), dname);
}

// An existing key only has its value replaced; neither the size nor the chain order changes.
void dict_str_int_set(dict_str_int& dict, const m_str::str& key, int32_t val) {
  auto& s = dd::store_of(dict);
  dd::set(s, key, m_str::joaat_hash_str(key), key_equal, key_copy, val);
}

int32_t dict_str_int_get(const dict_str_int& dict, const m_str::str& key,
                         std::optional<int32_t> default_val) {
  const auto& s = dd::store_of(dict);
  if (const auto* item = dd::find(s, key, m_str::joaat_hash_str(key), key_equal)) return item->val;
  // The default is returned but not stored, so a later haskey for this key is still false.
  if (default_val) return *default_val;
  qd_list_detail::message_line line;
  line.text("KEY ERROR: ").text(key.view());
  dd::key_error(line);
}

bool dict_str_int_haskey(const dict_str_int& dict, const m_str::str& key) {
  return dd::find(dd::store_of(dict), key, m_str::joaat_hash_str(key), key_equal) != nullptr;
}

// Removing an absent key does nothing, and the bucket array never shrinks here.
void dict_str_int_del(dict_str_int& dict, const m_str::str& key) {
  dd::del(dd::store_of(dict), key, m_str::joaat_hash_str(key), key_equal);
}

// Unlike the keyed calls this accepts a handle that is not created or was destroyed, and gives 0.
int32_t dict_str_int_size(const dict_str_int& dict) {
  return dict.hash_entries ? static_cast<int32_t>(dict.hash_entries->dict_size) : 0;
}

void dict_str_int_items(const dict_str_int& dict, std::vector<str_int_key_val>& ki_pairs) {
  const auto& s = dd::store_of(dict);
  // The pairs are built aside and moved in at the end, so ki_pairs is replaced, not appended to.
  std::vector<str_int_key_val> pairs;
  pairs.reserve(static_cast<size_t>(s.dict_size));
  dd::for_each_item(s, [&](const dict_item& item) { pairs.push_back({item.key, item.val}); });
  ki_pairs = std::move(pairs);
}

// Destroying through one handle empties the shared storage, so its copies then count as not
// created.
void dict_str_int_destroy(dict_str_int& dict) { dd::destroy(dict); }

}  // namespace qd_dict_str_int

namespace qd_dict_ivec_ivec {
namespace {
// The length test must come first, because std::equal reads as many stored elements as the key
// has.
bool key_equal(const ivec& stored, std::span<const int32_t> key) {
  return stored.size() == key.size() && std::equal(key.begin(), key.end(), stored.begin());
}
// The item gets its own elements, so the caller may change or release the key afterwards.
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
  // Final mixing after the last element. For the key {1} the loop leaves 1041; these steps give
  // 9369, 9373 and 307143837, which is bucket index 12 of 25.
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
  // The storage is fetched before the lengths are checked, so a handle never created is reported
  // as such and not as a wrong key length.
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
  // With val_dim 3 and a default of -1 the result is {-1, -1, -1}.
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
  // The count goes out before the array is built, on each call, even when it is 0.
  qd_list_detail::message_line().number(s.dict_size, 20).write();
  std::vector<ivec_ivec_key_val> pairs;
  pairs.reserve(static_cast<size_t>(s.dict_size));
  dd::for_each_item(s, [&](const dict_item& item) { pairs.push_back({item.key, item.val}); });
  ki_pairs = std::move(pairs);
}

void dict_ivec_ivec_destroy(dict_ivec_ivec& dict) { dd::destroy(dict); }

}  // namespace qd_dict_ivec_ivec

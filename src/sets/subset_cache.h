// The subset-relation cache (module ss_info): for pairs of sets, whether the first is a
// subset of the second and, once computed, the map of the first set's element positions
// into the second. Entries are shared, counted records (ss_info_type) held in a string-
// keyed dictionary (dict_str_ss_info_type, an instance of the system's dictionary
// design) under the key "<a>TO<b>" of set numbers a and b.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/m_str.h"
#include "core/qd_dict.h"

namespace ss_info_types {

struct ss_info_type {
  bool is_ss = false;                       // the first set is a subset of the second
  std::optional<std::vector<int32_t>> map;  // position in the second set of each element of the first
};
// A counted reference to a record: the record goes when its last holder releases it.
using ss_info_ref = std::shared_ptr<ss_info_type>;

// info releases what it held and holds a new record (not a subset, no map).
void ss_info_init(ss_info_ref& info);
// source releases what it held and holds target's record too.
void ss_info_type_retain(ss_info_ref& source, const ss_info_ref& target);
// info releases its record (if any) and holds nothing.
void ss_info_type_release(ss_info_ref& info);

}  // namespace ss_info_types

namespace m_dict_str_ss_info_type {

using ss_info_types::ss_info_ref;

// A dictionary handle: handles retained from one another share the dictionary, which
// goes with the last of them.
struct dict_str_ss_info_type {
  std::shared_ptr<qd_dict_detail::dict_store<m_str::str, ss_info_ref>> hash_entries;
  m_str::str dict_name;
  bool created() const { return hash_entries && !hash_entries->hash_entries.empty(); }
};

struct str_ss_info_key_val {
  m_str::str key;
  ss_info_ref val;
};

// dict releases the dictionary it held and holds a new one of `volume` buckets (25 when
// absent, at least 1) named dname ("UNKNOWN" when absent).
void dict_str_ss_info_type_init(dict_str_ss_info_type& dict, std::optional<int32_t> volume = {},
                                std::optional<std::string_view> dname = {});
void dict_str_ss_info_type_retain(dict_str_ss_info_type& source, const dict_str_ss_info_type& target);
void dict_str_ss_info_type_release(dict_str_ss_info_type& dict);
// Releases every value and frees the items and buckets; dict holds nothing afterwards.
// A dictionary without buckets is reported ("Check the code. Tried to destroy <name> but
// it did not exist") and left as it is.
void dict_str_ss_info_type_destroy(dict_str_ss_info_type& dict);

// The operations; hash (optional) is the key's hash when the caller has it. keys, items
// and extend on a dictionary without buckets end the program ("ERROR: dict is not
// initialized").
void clear(dict_str_ss_info_type& dict);
// val releases what it held and holds the record under key (nothing when absent).
void get(const dict_str_ss_info_type& dict, const m_str::str& key, ss_info_ref& val, std::optional<int64_t> hash = {});
void extend(dict_str_ss_info_type& dict, const dict_str_ss_info_type& other);
void del(dict_str_ss_info_type& dict, const m_str::str& key);
bool haskey(const dict_str_ss_info_type& dict, const m_str::str& key, std::optional<int64_t> hash = {});
void items(const dict_str_ss_info_type& dict, std::vector<str_ss_info_key_val>& ki_pairs);
void set(dict_str_ss_info_type& dict, const m_str::str& key, const ss_info_ref& val, std::optional<int64_t> hash = {});
int32_t size(const dict_str_ss_info_type& dict);
void keys(const dict_str_ss_info_type& dict, std::vector<m_str::str>& keys_out);

}  // namespace m_dict_str_ss_info_type

namespace ss_info {

struct ss_info_t {
  m_dict_str_ss_info_type::dict_str_ss_info_type subset_dict;  // created on first use
  int32_t nssbefchecked = 0;  // leading SUBSET statements entered in the cache
  void reset();
};
extern ss_info_t ss_info_vars;

// Whether set asetnum is recorded as a subset of set bsetnum, SUBSET statements 1 ..
// nssbefig entered first. postsimch is not consulted.
void a_subset_b(int32_t asetnum, int32_t bsetnum, char postsimch, int32_t nssbefig, bool& is_subset);
// A new cache record for (domain, codomain): equal sets or a SUBSET statement among 1 ..
// nssbefig, with its map; two intertemporal sets of the same stem are accepted with the
// offset of their first integers. Another pair stops when notfoundfatal.
void compute_subset_map(int32_t domain, int32_t codomain, char postsimch, int32_t nssbefig,
                        ss_info_types::ss_info_ref& info, bool notfoundfatal = true);
// For each element of domain, its index after the chain: domain into the domain of
// mapping stmap[0] (plus domain_offset), through each mapping (its values, plus
// offset_map[j]) into the domain of the next, the last into codomain.
void get_map_from_to(int32_t domain, int32_t codomain, int32_t domain_offset, std::span<const int32_t> stmap,
                     std::span<const int32_t> offset_map, char postsimch, int32_t nssbefig,
                     std::vector<int32_t>& index_struct);

}  // namespace ss_info

// The subset-relation cache: its shared records and string-keyed dictionary, and the subset test
// and map computed once for a pair of sets.
#include "sets/subset_cache.h"

#include <algorithm>
#include <array>

#include "coefficients/coefficient_views.h"
#include "core/fixed_field.h"
#include "core/qd_dict_impl.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/wnmzcom1.h"
#include "sets/subset_maps.h"

namespace ss_info_types {

// Puts a new record in the reference; other holders of the record it referred to before keep
// theirs unchanged.
void ss_info_init(ss_info_ref& info) { info = std::make_shared<ss_info_type>(); }
// The first argument is the one written: it becomes a further holder of the record that target
// refers to, and no contents are copied.
void ss_info_type_retain(ss_info_ref& source, const ss_info_ref& target) { source = target; }
// Gives up this reference only; the record lives on while the dictionary or another holder still
// refers to it.
void ss_info_type_release(ss_info_ref& info) { info.reset(); }

}  // namespace ss_info_types

namespace m_dict_str_ss_info_type {

namespace dd = qd_dict_detail;

namespace {
bool key_equal(const m_str::str& stored, const m_str::str& key) { return m_str::equals(stored, key); }
m_str::str key_copy(const m_str::str& key) { return key; }
// A caller that knows the hash can pass it to save the computation. It must be the value
// joaat_hash_str gives for the same key, because del always computes its own and other calls may
// do so too.
int64_t hash_of(const m_str::str& key, std::optional<int64_t> hash) {
  return hash ? *hash : m_str::joaat_hash_str(key);
}
}  // namespace

void dict_str_ss_info_type_init(dict_str_ss_info_type& dict, std::optional<int32_t> volume,
                                std::optional<std::string_view> dname) {
  dict = dd::create<dict_str_ss_info_type>(volume.value_or(25), dname);
}

void dict_str_ss_info_type_retain(dict_str_ss_info_type& source, const dict_str_ss_info_type& target) {
  source = target;
}

void dict_str_ss_info_type_release(dict_str_ss_info_type& dict) { dict = dict_str_ss_info_type{}; }

void dict_str_ss_info_type_destroy(dict_str_ss_info_type& dict) { dd::destroy(dict); }

void clear(dict_str_ss_info_type& dict) {
  // An uncreated dictionary gives a message and a return, not a stop, so the caller goes on.
  if (!dict.created()) {
    qd_output::qd_to_out('t', 0, "Check the code. Tried to destroy ", dict.dict_name.view(), " but it did not exist");
    return;
  }
  dict.hash_entries->release_items();
}

void get(const dict_str_ss_info_type& dict, const m_str::str& key, ss_info_ref& val, std::optional<int64_t> hash) {
  // Cleared first, so a key that is not found leaves a null reference; callers use that as their
  // test for a missing entry. A found record is shared, not copied, and changes made through val
  // show in the dictionary.
  val.reset();
  if (const auto* item = dd::find(dd::store_of(dict), key, hash_of(key, hash), key_equal)) val = item->val;
}

void extend(dict_str_ss_info_type& dict, const dict_str_ss_info_type& other) {
  auto& s = dd::store_of(dict);
  const auto& o = dd::store_of(other);
  // The hash stored with each item is passed on, so the keys need not be hashed again.
  dd::for_each_item(o, [&](const auto& item) { dd::set(s, item.key, item.hash, key_equal, key_copy, item.val); });
}

void del(dict_str_ss_info_type& dict, const m_str::str& key) {
  dd::del(dd::store_of(dict), key, m_str::joaat_hash_str(key), key_equal);
}

bool haskey(const dict_str_ss_info_type& dict, const m_str::str& key, std::optional<int64_t> hash) {
  return dd::find(dd::store_of(dict), key, hash_of(key, hash), key_equal) != nullptr;
}

void items(const dict_str_ss_info_type& dict, std::vector<str_ss_info_key_val>& ki_pairs) {
  const auto& s = dd::store_of(dict);
  // The pairs are collected in a local list and moved out at the end, so earlier contents of the
  // output are replaced, not added to.
  std::vector<str_ss_info_key_val> pairs;
  pairs.reserve(static_cast<size_t>(s.dict_size));
  dd::for_each_item(s, [&](const auto& item) { pairs.push_back({item.key, item.val}); });
  ki_pairs = std::move(pairs);
}

void set(dict_str_ss_info_type& dict, const m_str::str& key, const ss_info_ref& val, std::optional<int64_t> hash) {
  dd::set(dd::store_of(dict), key, hash_of(key, hash), key_equal, key_copy, val);
}

int32_t size(const dict_str_ss_info_type& dict) {
  // A dictionary that has no entry store counts as empty, so the size can be asked for before
  // creation.
  return dict.hash_entries ? static_cast<int32_t>(dict.hash_entries->dict_size) : 0;
}

void keys(const dict_str_ss_info_type& dict, std::vector<m_str::str>& keys_out) {
  const auto& s = dd::store_of(dict);
  std::vector<m_str::str> k;
  k.reserve(static_cast<size_t>(s.dict_size));
  dd::for_each_item(s, [&](const auto& item) { k.push_back(item.key); });
  keys_out = std::move(k);
}

}  // namespace m_dict_str_ss_info_type

namespace ss_info {

ss_info_t ss_info_vars;

// Both fields must go back together. If the counter kept its value while the dictionary was
// emptied, a_subset_b would take the declared pairs as entered already and answer false for them.
void ss_info_t::reset() {
  subset_dict = {};
  nssbefchecked = 0;
}

namespace {

// Registers the reset while static objects are being built, so the registry can clear this cache
// together with the other state.
const state_registry::registrar reg{state_registry::rank::sets, "ss_info", [] { ss_info_vars.reset(); }};

using termination::error_class;
namespace dict = m_dict_str_ss_info_type;

// The order of the two sets matters, and the letters between the numbers keep pairs apart: sets 1
// and 23 give 1TO23, sets 12 and 3 give 12TO3.
m_str::str key_of(int32_t a, int32_t b) { return m_str::str(std::to_string(a) + "TO" + std::to_string(b)); }

// Creates the dictionary on first use, which includes the first use after a reset. Code in this
// namespace should reach it through here and not through ss_info_vars directly.
dict::dict_str_ss_info_type& subset_dict() {
  auto& dictionary = ss_info_vars.subset_dict;
  if (!dictionary.created()) dict::dict_str_ss_info_type_init(dictionary, 200, "ss_info");
  return dictionary;
}

std::string trimmed_name(int32_t s) { return std::string(fixed_field::rtrim(wnmzcom1::tables.stnam(s))); }

bool named_from_stem(int32_t s) {
  const auto& tables = wnmzcom1::tables;
  return tables.sttp(s) == "i" && tables.stelstorig(s) == "i";
}

// Stops for a set number outside the tables and also for a negative size, so callers can use the
// result as a vector length.
int32_t set_size(int32_t s, std::string_view rname, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (s < 1 || s > tables.numst || s > tables.ssz.size() || tables.ssz(s) < 0)
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected set number " + std::to_string(s), error_class::program);
  return tables.ssz(s);
}

}  // namespace

// Answers from the dictionary alone, after entering the SUBSET statements not seen yet. No chain
// is followed here: with A in B and B in C declared, A in C is true only if an entry for that very
// pair says so. postsimch has no influence.
void a_subset_b(int32_t asetnum, int32_t bsetnum, char /*postsimch*/, int32_t nssbefig, bool& is_subset) {
  auto& dictionary = subset_dict();
  const auto& tables = wnmzcom1::tables;
  // Each statement is entered once. If 3 have been handled and nssbefig is 5, only 4 and 5 are
  // added; a smaller nssbefig in a later call adds nothing and removes nothing.
  if (nssbefig > ss_info_vars.nssbefchecked) {
    const int32_t last =
        std::min<int32_t>(nssbefig, static_cast<int32_t>(std::min(tables.ssltsn.size(), tables.ssbgsn.size())));
    for (int32_t i = ss_info_vars.nssbefchecked + 1; i <= last; ++i) {
      const m_str::str key = key_of(tables.ssltsn(i), tables.ssbgsn(i));
      ss_info_types::ss_info_ref entry;
      dict::get(dictionary, key, entry);
      // An entry that exists is kept along with any map it holds, and only its flag is set.
      if (!entry) {
        ss_info_types::ss_info_init(entry);
        dict::set(dictionary, key, entry);
      }
      // Setting the flag after the insertion is enough, because entry and the dictionary share one
      // record.
      entry->is_ss = true;
    }
    ss_info_vars.nssbefchecked = nssbefig;
  }
  ss_info_types::ss_info_ref entry;
  dict::get(dictionary, key_of(asetnum, bsetnum), entry);
  is_subset = entry && entry->is_ss;
}

// Always puts a new record in info and leaves storing it in the dictionary to the caller. is_ss
// tells whether the subset test succeeded; the map gives, for each domain element, its 1-based
// position in the codomain.
void compute_subset_map(int32_t domain, int32_t codomain, char postsimch, int32_t nssbefig,
                        ss_info_types::ss_info_ref& info, bool notfoundfatal) {
  constexpr std::string_view rname = "compute_subset_map";
  std::string errmes(70, ' ');
  const auto& tables = wnmzcom1::tables;
  ss_info_types::ss_info_init(info);
  std::array<int32_t, 200> chain{};
  bool answer = false;
  int32_t level = 0;
  subset_maps::wnsmis(domain, codomain, postsimch == 'n', nssbefig, answer, level, "MMLEV declared locally in WNCDGV",
                      0, chain, errmes);
  info->is_ss = answer;
  const bool both_stems = named_from_stem(domain) && named_from_stem(codomain);
  // Two intertemporal sets with the same stem can be related by their integers even where neither
  // was declared a subset. They get a map, though is_ss stays false.
  const bool same_stem = both_stems && tables.stistm(domain) == tables.stistm(codomain);
  if (!answer && !same_stem) {
    // Without notfoundfatal an unrelated pair is an ordinary result: is_ss is false and there is
    // no map.
    if (!notfoundfatal) return;
    if (both_stems) stops::stop(stops::routine{rname}, errmes, "E-Not a subset [1]", error_class::program);
    qd_output::qd_to_out('t', 0, "%% ", trimmed_name(domain), " not subset of ", trimmed_name(codomain));
    stops::stop(stops::routine{rname}, errmes, "E-Not a subset [2]", error_class::program);
  }
  // Before the set sizes are allocated only the subset answer can be given, so the record is
  // returned without a map.
  if (!tables.ssz.allocated()) return;
  const int32_t n = set_size(domain, rname, errmes);
  std::vector<int32_t> map(static_cast<size_t>(n));
  // Success with no levels to climb means positions are the same in both sets, so element i maps
  // to i.
  if (answer && level == 0) {
    for (int32_t i = 1; i <= n; ++i) map[static_cast<size_t>(i - 1)] = i;
  } else if (answer && tables.sttp(domain) == "n") {
    for (int32_t i = 1; i <= n; ++i)
      map[static_cast<size_t>(i - 1)] = static_cast<int32_t>(subset_maps::map_entry(chain[0], i, rname, errmes));
  } else {
    // An intertemporal domain lies in its codomain at an offset: the one its SUBSET
    // statement recorded, else the distance of the two sets' first integers.
    const int32_t k = chain[0];
    const bool recorded = answer && k >= 1 && k <= tables.ssios.size() && tables.ssios(k) != -9653;
    // With first integers 2005 for the domain and 2000 for the codomain the offset is 5, so domain
    // element 1 is codomain element 6.
    const int64_t offset = recorded ? tables.ssios(k) : int64_t{tables.stist(domain)} - tables.stist(codomain);
    // A domain that starts before its codomain gives a negative offset and positions below 1. The
    // range is not tested here; get_map_from_to does that once the step's own offset has been
    // added.
    for (int32_t i = 1; i <= n; ++i) map[static_cast<size_t>(i - 1)] = static_cast<int32_t>(i + offset);
  }
  info->map = std::move(map);
}

// Follows each domain element through a series of set mappings to a position in codomain. Between
// two mappings, the codomain of one has to be carried into the domain of the next, so n mappings
// need n + 1 subset maps, taken from the cache or computed and added to it. Offsets are applied
// after each map, and every intermediate position is checked before it is used as an index.
void get_map_from_to(int32_t domain, int32_t codomain, int32_t domain_offset, std::span<const int32_t> stmap,
                     std::span<const int32_t> offset_map, char postsimch, int32_t nssbefig,
                     std::vector<int32_t>& index_struct) {
  constexpr std::string_view rname = "get_map_from_to";
  std::string errmes(70, ' ');
  const auto& tables = wnmzcom1::tables;
  const size_t n = stmap.size();
  if (offset_map.size() < n)
    stops::stop(stops::routine{rname}, errmes, "E-One offset per mapping expected", error_class::program);
  std::vector<int32_t> index(static_cast<size_t>(set_size(domain, rname, errmes)));
  auto& dictionary = subset_dict();
  const auto mapping = [&](size_t j) {
    const int32_t c = stmap[j];
    if (c < 1 || c > tables.numcs || c > tables.csmpdm.size())
      stops::stop(stops::routine{rname}, errmes, "E-Unexpected mapping " + std::to_string(c), error_class::program);
    return c;
  };
  // Runs to n inclusive. With one mapping M, step 0 goes from domain to the domain of M, and step
  // 1 from the codomain of M to codomain; with no mappings a single step joins the two sets
  // directly.
  for (size_t j = 0; j <= n; ++j) {
    const int32_t from = j == 0 ? domain : tables.csmpcd(mapping(j - 1));
    const int32_t to = j < n ? tables.csmpdm(mapping(j)) : codomain;
    const m_str::str key = key_of(from, to);
    ss_info_types::ss_info_ref entry;
    dict::get(dictionary, key, entry);
    // The pair is computed on its first use only. The last argument makes unrelated sets stop
    // instead of giving an entry without a map.
    if (!entry) {
      compute_subset_map(from, to, postsimch, nssbefig, entry, true);
      dict::set(dictionary, key, entry);
    }
    if (!entry->map)
      stops::stop(stops::routine{rname}, errmes,
                  "E-No map from set " + trimmed_name(from) + " to set " + trimmed_name(to), error_class::program);
    const std::vector<int32_t>& map = *entry->map;
    // Step 0 uses the offset of the domain argument, and step j that of mapping j, held at j - 1.
    const int32_t offset = j == 0 ? domain_offset : offset_map[j - 1];
    if (j == 0) {
      for (size_t i = 0; i < index.size(); ++i) {
        if (i >= map.size()) stops::stop(stops::routine{rname}, errmes, "E-Argument out of range", error_class::user);
        index[i] = offset + map[i];
      }
    } else {
      const auto values = coefficient_values::integers(stmap[j - 1], rname, errmes);
      for (int32_t& x : index) {
        if (x < 1 || static_cast<size_t>(x) > values.size())
          stops::stop(stops::routine{rname}, errmes, "E-Argument out of range", error_class::user);
        // x is a position in the mapping's domain and v the codomain position stored there. With x
        // = 2, a stored value of 3, 7 as the third map entry and offset 0, the new x is 7.
        const int32_t v = values[static_cast<size_t>(x - 1)];
        if (v < 1 || static_cast<size_t>(v) > map.size())
          stops::stop(stops::routine{rname}, errmes, "E-Argument out of range", error_class::user);
        x = offset + map[static_cast<size_t>(v - 1)];
      }
    }
    // Positions in the step's target set, shifted by its offset.
    const int64_t bound = int64_t{set_size(to, rname, errmes)} + offset;
    // The offset moves the upper limit only: a target set of 5 elements with offset 1 admits 1 to
    // 6, and with offset -1 admits 1 to 4.
    for (int32_t x : index)
      if (x < 1 || x > bound) stops::stop(stops::routine{rname}, errmes, "E-Argument out of range", error_class::user);
  }
  // Handed over only after all steps have passed, so the caller's vector never holds a partly
  // translated index.
  index_struct = std::move(index);
}

}  // namespace ss_info

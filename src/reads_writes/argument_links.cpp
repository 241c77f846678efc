// The argument links of a read or write: each argument's start and count, the one direct SUBSET
// statement of a subset argument, and the checks of elements, counts and storage views.
#include "reads_writes/argument_links.h"

#include "core/fixed_field.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "model_tables/kvinc6.h"
#include "model_tables/wnmzcom1.h"
#include "sets/subset_maps.h"

namespace argument_links {

namespace {

using termination::error_class;

// Messages only. A number outside the name table comes back as its digits, so reporting a bad set
// number does not itself index past the table.
std::string set_name(int32_t s) {
  const auto& tables = wnmzcom1::tables;
  return s >= 1 && s <= tables.stnam.size() ? fixed_field::rtrim_copy(tables.stnam(s)) : std::to_string(s);
}

}  // namespace

std::span<const int64_t> links::model_maps() { return kvinc6::kvinc6_vars.ssmp.data(); }
std::span<const int64_t> links::map_starts() { return wnmzcom1::tables.ssmpst.data(); }
std::span<const int64_t> links::offsets() { return wnmzcom1::tables.ssios.data(); }

// Neither ssdecn nor the map starts are handed over, unlike in place(): a map link has its start
// folded into ssmpsk already, and an offset link keeps its statement number there, which is the
// index into ssios.
compact_transfer::subset_path links::path() const {
  compact_transfer::subset_path p;
  p.nssmap = nssmap;
  p.ssmpsk = ssmpsk;
  p.ssmp = model_maps();
  p.ssios = offsets();
  return p;
}

// Seven arguments pass and eight stop, although nssmap has room for 15: the limit is that of the
// model tables.
void check_argument_count(int32_t nind, std::string_view rname, std::string& errmes) {
  if (nind <= max_coefficient_args) return;
  parameter_problem(nind, max_coefficient_args, "MMCSARG");
  stops::stop(stops::routine{rname}, errmes, "E-MMCSARG too small", error_class::program);
}

int32_t direct_subset(int32_t small, int32_t big, bool ignorepostsimss, int32_t numsstouse, std::string& errmes) {
  std::array<int32_t, link_capacity> found{};
  bool answer = false;
  int32_t level = 0;
  // Any list name but the chain one keeps the search to one statement.
  subset_maps::wnsmis(small, big, ignorepostsimss, numsstouse, answer, level, "DSSDECN", 0, found, errmes);
  // The answer is tested before level, because level starts at 0 and a failed search could
  // otherwise be taken for two identical sets.
  if (!answer) return -1;
  return level == 0 ? 0 : found[0];
}

// The link lists carry no argument number, so calls must come in increasing j for a reader to pair
// them with the nonzero entries of nssmap. The argument number itself is not checked here and has
// to lie in 1 to 15.
void add(links& l, int32_t j, int32_t ssno, int64_t count, int64_t extent, std::string_view rname,
         std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  // Tested before anything is stored: with 60 links in the lists, the next one would land past
  // their end.
  if (l.used >= link_capacity) stops::stop(stops::routine{rname}, errmes, "E-DSSDECN too small", error_class::program);
  const int32_t small = tables.ssltsn(ssno);
  const bool map_kind = tables.sttp(small) == "n";
  const auto say_outside = [&](int64_t p, int64_t v) {
    qd_output::qd_to_out('t', 0, "\\\\n %% Element ", std::to_string(p), " of subset \"", set_name(small),
                         "\" is placed at position ", std::to_string(v), " of set \"", set_name(tables.ssbgsn(ssno)),
                         "\",\\\\n   outside 1 to ", std::to_string(extent), " (argument ", std::to_string(j), ").");
  };
  // Map entries need not follow any order, so each one is looked up and compared. An empty subset
  // skips the checks in both branches but is still linked.
  if (map_kind) {
    for (int64_t p = 1; p <= count; ++p) {
      const int64_t v = subset_maps::map_entry(ssno, p, rname, errmes);
      if (v < 1 || v > extent) {
        say_outside(p, v);
        stops::stop(stops::routine{rname}, errmes, "E-Subset position out of range", error_class::program);
      }
    }
  } else if (count > 0) {
    // Positions shift by one offset: the first and the last bound them all.
    const int64_t off = tables.ssios(ssno);
    // With offset 3 and 5 positions the subset covers 4 to 8: an extent of 8 accepts it, while an
    // extent of 7 passes this test and stops at the next.
    if (1 + off < 1 || 1 + off > extent) {
      say_outside(1, 1 + off);
      stops::stop(stops::routine{rname}, errmes, "E-Subset position out of range", error_class::program);
    }
    if (count + off < 1 || count + off > extent) {
      say_outside(count, count + off);
      stops::stop(stops::routine{rname}, errmes, "E-Subset position out of range", error_class::program);
    }
  }
  l.nssmap[static_cast<std::size_t>(j - 1)] = map_kind ? 1 : -1;
  l.ssdecn[static_cast<std::size_t>(l.used)] = ssno;
  // A map starting at entry 41 is stored as 40, the base to which a 1-based position is added.
  // ssdecn and ssmpsk share the index l.used, which therefore grows only after both are written.
  l.ssmpsk[static_cast<std::size_t>(l.used)] = map_kind ? tables.ssmpst(ssno) - 1 : ssno;
  ++l.used;
}

void check_element(int32_t j, int64_t element, int64_t extent, std::string_view rname, std::string& errmes) {
  if (element >= 1 && element <= extent) return;
  qd_output::qd_to_out('t', 0, "\\\\n %% Element position ", std::to_string(element), " at argument ",
                       std::to_string(j), " lies outside 1 to ", std::to_string(extent), ".");
  stops::stop(stops::routine{rname}, errmes, "E-Element position out of range", error_class::program);
}

// A count equal to the extent passes, and so does an empty set.
void check_count(int32_t j, int64_t count, int64_t extent, std::string_view rname, std::string& errmes) {
  if (count <= extent) return;
  qd_output::qd_to_out('t', 0, "\\\\n %% ", std::to_string(count), " positions at argument ", std::to_string(j),
                       " but the storage holds ", std::to_string(extent), ".");
  stops::stop(stops::routine{rname}, errmes, "E-Set larger than the storage", error_class::program);
}

int64_t set_size(int32_t s, std::string_view rname, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  // The range test has to precede the lookup of ssz(s) below. A negative size means not yet known,
  // whereas 0 is returned as a valid empty set.
  if (s < 1 || s > tables.numst || s > tables.ssz.size())
    stops::stop(stops::routine{rname}, errmes, "E-Set number " + std::to_string(s) + " out of range",
                error_class::program);
  if (tables.ssz(s) < 0)
    stops::stop(stops::routine{rname}, errmes, "E-Size of set " + set_name(s) + " not known", error_class::program);
  return tables.ssz(s);
}

int32_t declared_set(bool variable, int32_t no, int32_t j) {
  const auto& tables = wnmzcom1::tables;
  // The sets of all variables lie in one list, with vcstnp(no) as the 1-based start for a
  // variable: start 12 and j = 3 give entry 14. Neither no nor j is checked.
  return variable ? tables.vcstn(int64_t{tables.vcstnp(no)} + j - 1) : wnmzcom1::cs_arg_set(no, j);
}

// Any letter other than 'i' and 's' counts as real. The length is kept for strings only and stays
// 0 otherwise.
storage_kind kind_of(char type, bool dbl, int32_t chlen) {
  storage_kind k;
  switch (type) {
    case 'i': k.integer = true; break;
    case 's': k.chars = true; k.chlen = chlen; break;
    default: (dbl ? k.dbl : k.single) = true;
  }
  return k;
}

void check_view(const storage_kind& k, const coefficient_views& v, int64_t values, std::string_view rname,
                std::string& errmes) {
  const std::size_t held = k.single ? v.cvrp.size() : k.dbl ? v.cvdp.size() : k.integer ? v.cvip.size() : v.cscp.size();
  // The character pool is measured in characters, not strings: 10 strings of length 12 need 120. A
  // view longer than needed is accepted.
  const int64_t needed = k.chars ? values * std::max(k.chlen, 0) : values;
  if (static_cast<int64_t>(held) >= needed) return;
  stops::stop(stops::routine{rname}, errmes,
              "E-Storage of " + std::to_string(held) + " values, " + std::to_string(needed) + " expected",
              error_class::program);
}

// For strings the span points into the caller's vector, which must outlive the result and not be
// resized while it is in use. Numeric kinds leave that vector untouched.
compact_transfer::array_kinds value_arrays(const storage_kind& k, const coefficient_views& v,
                                           std::vector<std::string>& strings) {
  compact_transfer::array_kinds a;
  if (k.single) a.array = v.cvrp;
  else if (k.dbl) a.array = v.cvdp;
  else if (k.integer) a.array = v.cvip;
  else if (k.chars) a.array = std::span<std::string>(strings);
  a.lenstringsinmemory = k.chlen;
  a.lenstringstoreadorwrite = k.chlen;
  return a;
}

// The pool size is not tested here, so check_view with the same kind and count belongs before this
// call. String e starts at character e * chlen: for length 12, string 2 takes characters 24 to 35.
std::vector<std::string> pool_strings(const storage_kind& k, const coefficient_views& v, int64_t values) {
  std::vector<std::string> strings;
  if (!k.chars) return strings;
  strings.reserve(static_cast<std::size_t>(values));
  for (int64_t e = 0; e < values; ++e)
    strings.emplace_back(v.cscp.data() + e * k.chlen, static_cast<std::size_t>(k.chlen));
  return strings;
}

// The number of strings alone sets how much is written, so the vector should be the one
// pool_strings made for this view; for numeric kinds it is empty and nothing happens.
void to_pool(const storage_kind& k, const std::vector<std::string>& strings, const coefficient_views& v) {
  const auto len = static_cast<std::size_t>(std::max(k.chlen, 0));
  for (std::size_t e = 0; e < strings.size(); ++e) {
    // Each string is brought to the slot length first, since a longer one would run into its
    // neighbour and a shorter one would leave old characters behind.
    const std::string s = fixed_field::fit(strings[e], len);
    std::copy(s.begin(), s.end(), v.cscp.begin() + static_cast<std::ptrdiff_t>(e * len));
  }
}

}  // namespace argument_links

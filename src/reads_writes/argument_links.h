// The selection of a coefficient read or an array write, argument by argument: where each
// argument starts, how many positions it covers and, for an argument ranging over a
// subset, the one SUBSET statement that places the subset's positions in the argument's
// set. Only a subset declared directly of the argument's set is accepted: a chain of
// several SUBSET statements is never sought.
//
// The link lists hand the placements to the header-array, text and display layers:
// nssmap(j) 0 no link, +1 a subset placed through its map, -1 an intertemporal subset
// placed by its offset; ssdecn the SUBSET statements of the links in argument order;
// ssmpsk per link ssmpst - 1 (map kind) or the statement number (offset kind).
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <vector>

#include "coefficients/coefficient_views.h"
#include "coefficients/compact_transfer.h"

namespace argument_links {

constexpr int32_t max_args = 15;
constexpr int32_t link_capacity = 60;
// The most arguments a coefficient has in the model tables (and in a read's lists).
constexpr int32_t max_coefficient_args = 7;

struct links {
  std::array<int32_t, max_args> nssmap{};
  std::array<int32_t, link_capacity> ssdecn{};
  std::array<int64_t, link_capacity> ssmpsk{};
  int32_t used = 0;  // links in the lists

  // The subset maps of the model with these links, for the text and display layers.
  compact_transfer::subset_path path() const;
  // The same for a header read or write (getv3_args, putv3haess_args).
  template <class HeaderArgs>
  void place(HeaderArgs& a) const {
    a.nssmap = nssmap;
    a.ssdecn = ssdecn;
    a.ssmp = model_maps();
    a.ssmpst = map_starts();
    a.ssios = offsets();
  }
  static std::span<const int64_t> model_maps();
  static std::span<const int64_t> map_starts();
  static std::span<const int64_t> offsets();
};

// More than max_coefficient_args arguments: the capacity problem is printed (parameter
// "MMCSARG") and the run stops with "E-MMCSARG too small" under rname.
void check_argument_count(int32_t nind, std::string_view rname, std::string& errmes);

// The SUBSET statement among 1 .. numsstouse (post-simulation ones left out when
// ignorepostsimss) that declares set `small` directly a subset of set `big`: 0 when the
// two sets are the same set, -1 when no statement does.
int32_t direct_subset(int32_t small, int32_t big, bool ignorepostsimss, int32_t numsstouse, std::string& errmes);

// Links argument j (1-based, arguments in increasing order) through SUBSET statement ssno:
// map kind when the subset is not intertemporal, offset kind otherwise. Every one of the
// subset's `count` positions must land inside 1 .. extent of the argument; a position
// outside (a map value or an offset out of range) is reported and stops under rname.
void add(links& l, int32_t j, int32_t ssno, int64_t count, int64_t extent, std::string_view rname,
         std::string& errmes);

// A fixed element outside 1 .. extent is reported and stops under rname.
void check_element(int32_t j, int64_t element, int64_t extent, std::string_view rname, std::string& errmes);

// A whole set of more positions than the argument's extent is reported and stops under
// rname.
void check_count(int32_t j, int64_t count, int64_t extent, std::string_view rname, std::string& errmes);

// The number of positions of set s; a size not yet known stops under rname.
int64_t set_size(int32_t s, std::string_view rname, std::string& errmes);

// The declared set of argument j (1-based) of coefficient no, or of variable no.
int32_t declared_set(bool variable, int32_t no, int32_t j);

// The one storage kind of an array's values: reals in single or double precision,
// integers, or strings of chlen characters.
struct storage_kind {
  bool single = false, dbl = false, integer = false, chars = false;
  int32_t chlen = 0;
};
// By value type ('r', 'i', 's'); reals in double precision when dbl.
storage_kind kind_of(char type, bool dbl, int32_t chlen);

// The view of kind k must hold the `values` values (strings: their characters); a shorter
// one stops under rname.
void check_view(const storage_kind& k, const coefficient_views& v, int64_t values, std::string_view rname,
                std::string& errmes);

// The values of the views for the text and display layers: the kind in use, strings as
// one element each of `strings`, which pool_strings fills from a string pool and
// to_pool copies back.
compact_transfer::array_kinds value_arrays(const storage_kind& k, const coefficient_views& v,
                                           std::vector<std::string>& strings);
std::vector<std::string> pool_strings(const storage_kind& k, const coefficient_views& v, int64_t values);
void to_pool(const storage_kind& k, const std::vector<std::string>& strings, const coefficient_views& v);

}  // namespace argument_links

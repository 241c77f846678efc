// The element names of a product set: joined names, the fixed shortening rule when they do not fit,
// and the first duplicate among the shortened names.
#include "sets/product_names.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "coefficients/token_records.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/wnmzcom1.h"

namespace product_names {

namespace {

constexpr std::string_view rname = "MZELPR";

// A blank name counts as one character, so each part of a joined name has at least one.
int64_t trimmed_length(std::string_view name) { return std::max<int64_t>(fixed_field::len_trim(name), 1); }

// The shortened form of element i of a set whose name begins with `initial`.
std::string shortened(char initial, int64_t i, std::string_view name) {
  // Element 3 of a set with initial 'r' gets the prefix "R3": "wheat" becomes "R3wheat". The name
  // "r3wheat" already begins so, ignoring case, and gives "R3wheat" too, not "R3r3wheat".
  const std::string prefix = fixed_field::ascii_upper(initial) + std::to_string(i);
  const std::string_view trimmed = fixed_field::rtrim(name);
  const bool begins = trimmed.size() >= prefix.size() &&
                      fixed_field::lower(trimmed.substr(0, prefix.size())) == fixed_field::lower(prefix);
  return fixed_field::fit(prefix + std::string(begins ? trimmed.substr(prefix.size()) : trimmed), 12);
}

// The first later name equal to an earlier one in its first `width` characters, ignoring
// case: positions (1-based) of the earlier and the later; {0, 0} when there is none.
std::pair<int64_t, int64_t> first_duplicate(const std::vector<std::string>& names, int64_t width) {
  std::unordered_map<std::string, int64_t> seen;
  seen.reserve(names.size());
  for (size_t k = 0; k < names.size(); ++k) {
    // The key is the name as it will be used: cut to width, without trailing blanks, in lower
    // case. Shortened names can coincide in spite of their numbers: with initial A, element 1
    // named "1abc" and element 11 named "abc" both give "A11abc", so the result is {1, 11}.
    const std::string key = fixed_field::lower(fixed_field::rtrim(fixed_field::fit(names[k], static_cast<size_t>(width))));
    // emplace leaves an existing entry alone, so it->second is the position of the first name with
    // this key.
    const auto [it, fresh] = seen.emplace(key, static_cast<int64_t>(k) + 1);
    if (!fresh) return {it->second, static_cast<int64_t>(k) + 1};
  }
  return {0, 0};
}

}  // namespace

problem mzelpr(int32_t eltun, int64_t mmel, std::span<std::string> stel, std::string_view stnam1,
               std::string_view stnam2, std::string_view /*stnam3*/, int64_t stelt1, int64_t stelt2, int64_t stelt3,
               int64_t size1, int64_t size2, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  problem out;
  const auto in_memory = [&](int64_t first, int64_t n) {
    // An empty block passes wherever it starts. Otherwise its last position must lie within both
    // mmel and the real length of stel, whichever is smaller.
    return n <= 0 || (first >= 1 && first + n - 1 <= std::min<int64_t>(mmel, static_cast<int64_t>(stel.size())));
  };
  // Negative sizes are refused for both kinds of storage because they would size the vectors
  // below. The block positions are tested only for names in memory.
  if (size1 < 0 || size2 < 0 || (eltun == 0 && (!in_memory(stelt1, size1) || !in_memory(stelt2, size2) ||
                                               !in_memory(stelt3, size1 * size2))))
    stops::stop(stops::routine{rname}, errmes, "E-Product element positions outside the element table",
                termination::error_class::program);
  // The names of both sets, 12 characters each.
  const auto gather = [&](int64_t first, int64_t n) {
    std::vector<std::string> names(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      if (eltun == 0) {
        names[static_cast<size_t>(i)] = fixed_field::fit(stel[static_cast<size_t>(first + i - 1)], 12);
      } else {
        std::string rec(12, ' ');
        wngtrc(eltun, static_cast<int32_t>(first + i), rec, errmes);
        names[static_cast<size_t>(i)] = rec;
      }
    }
    return names;
  };
  // Both name lists are copied out before anything is written, so the steps below no longer read
  // the storage they write to.
  const std::vector<std::string> names1 = gather(stelt1, size1), names2 = gather(stelt2, size2);
  const auto longest = [](const std::vector<std::string>& names) {
    int64_t m = 0;
    for (const auto& n : names) m = std::max(m, trimmed_length(n));
    return m;
  };
  const int64_t mxlen1 = longest(names1), mxlen2 = longest(names2);
  // Twelve characters less the underscore leave 11 for the two parts. These starting values, 6 and
  // 5, stand when both sets have a name longer than 5.
  int64_t mxch1 = 6, mxch2 = 5;
  bool trunc1 = true, trunc2 = true;
  // Longest names of 4 and 7 fit whole. With 5 and 9 the first stays whole and the second gets 6;
  // with 10 and 3 the second stays whole and the first gets 8. With 9 and 8 both are shortened, to
  // 6 and 5.
  if (mxlen1 + mxlen2 <= 11) {
    mxch1 = mxlen1, mxch2 = mxlen2, trunc1 = trunc2 = false;
  } else if (mxlen1 <= 5) {
    mxch1 = mxlen1, mxch2 = 11 - mxlen1, trunc1 = false;
  } else if (mxlen2 <= 5) {
    mxch1 = 11 - mxlen2, mxch2 = mxlen2, trunc2 = false;
  }
  const auto shorten_all = [](const std::vector<std::string>& names, std::string_view stnam) {
    std::vector<std::string> s(names.size());
    const char initial = stnam.empty() ? ' ' : stnam[0];
    for (size_t i = 0; i < names.size(); ++i) s[i] = shortened(initial, static_cast<int64_t>(i) + 1, names[i]);
    return s;
  };
  // A set whose names fit gets an empty list here, so short1 and short2 may be indexed only where
  // trunc1 or trunc2 is true.
  const std::vector<std::string> short1 = trunc1 ? shorten_all(names1, stnam1) : std::vector<std::string>{};
  const std::vector<std::string> short2 = trunc2 ? shorten_all(names2, stnam2) : std::vector<std::string>{};
  const auto clash = [&](int32_t setno, const std::vector<std::string>& shortnames, const std::vector<std::string>& names,
                         int64_t mxch) {
    // Compared over the part length, not the full 12 characters: names that differ further on
    // would look the same once joined.
    const auto [p1, p2] = first_duplicate(shortnames, mxch);
    if (p1 == 0) return false;
    out.probsetno = setno;
    out.prben1 = p1;
    out.prben2 = p2;
    out.prbel1 = fixed_field::fit(shortnames[static_cast<size_t>(p1 - 1)], static_cast<size_t>(mxch));
    out.prbel2 = fixed_field::fit(shortnames[static_cast<size_t>(p2 - 1)], static_cast<size_t>(mxch));
    out.origprobelt1 = names[static_cast<size_t>(p1 - 1)];
    out.origprobelt2 = names[static_cast<size_t>(p2 - 1)];
    return true;
  };
  // Set 2 is looked at only when set 1 has no clash. Returning here leaves doneok false and comes
  // before the first write.
  if ((trunc1 && clash(1, short1, names1, mxch1)) || (trunc2 && clash(2, short2, names2, mxch2))) return out;

  auto& longstel = wnmzcom1::tables.longstel;
  const auto part = [](const std::string& name, int64_t mxch) {
    // Trailing blanks are dropped before the underscore is added, so "ab" and "c" join to "ab_c".
    return name.substr(0, static_cast<size_t>(std::min(trimmed_length(name), mxch)));
  };
  for (int64_t i2 = 1; i2 <= size2; ++i2) {
    const std::string& n2 = names2[static_cast<size_t>(i2 - 1)];
    const std::string p2 = part(trunc2 ? short2[static_cast<size_t>(i2 - 1)] : n2, mxch2);
    for (int64_t i1 = 1; i1 <= size1; ++i1) {
      const std::string& n1 = names1[static_cast<size_t>(i1 - 1)];
      const std::string name = fixed_field::fit(part(trunc1 ? short1[static_cast<size_t>(i1 - 1)] : n1, mxch1) + "_" + p2, 12);
      // With size1 = 3 and stelt3 = 10, the pair i1 = 2, i2 = 2 is element 5 of the product and
      // goes to position 14.
      const int64_t at = stelt3 + (i2 - 1) * size1 + i1 - 1;
      if (eltun != 0) {
        wnptrc(eltun, static_cast<int32_t>(at), name, errmes);
        continue;
      }
      std::string& slot = stel[static_cast<size_t>(at - 1)];
      // A slot keeps the width it has; an empty one is given 12.
      slot = fixed_field::fit(name, slot.empty() ? 12 : slot.size());
      // The long name joins the full names, not the shortened parts. It is left out where longstel
      // is shorter than the position needs.
      if (at <= longstel.size())
        longstel.set(at, std::string(fixed_field::rtrim(n1)) + "." + std::string(fixed_field::rtrim(n2)));
    }
  }
  out.doneok = true;
  return out;
}

}  // namespace product_names

// The subset relation sought through chains of SUBSET statements, map entries read with their
// range checks, and small-set positions turned into big-set positions.
#include "sets/subset_maps.h"

#include <algorithm>
#include <array>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/kvinc6.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/postsim_services.h"

namespace subset_maps {

namespace {

using termination::error_class;

// The postsim flag of subset statement k.
char postsim(int32_t k, std::string& errmes) {
  // The flag stays 'n' when no wnsssp service is installed and k lies outside the sspostsim
  // column, so such a statement is never left out as postsim. An installed service is asked first
  // and the column is then not read.
  char c = 'n';
  if (postsim_services.wnsssp) {
    postsim_services.wnsssp(k, c, errmes);
  } else {
    const auto& col = wnmzcom1::tables.sspostsim;
    if (k >= 1 && k <= col.size()) c = col(k)[0];
  }
  return c;
}

// Subset statements that can be consulted: at most the rows the columns hold.
int32_t usable(int32_t numss) {
  // With numss 10 and columns of 8 and 9 rows the result is 8; a negative numss gives 0. The loops
  // below can then index both columns from 1 to the result without further checks.
  const auto& tables = wnmzcom1::tables;
  return std::clamp<int32_t>(numss, 0, static_cast<int32_t>(std::min(tables.ssltsn.size(), tables.ssbgsn.size())));
}

// Statement number at chain level j (1-based).
int32_t& at(std::span<int32_t> ssdecn, int32_t ssdcsk, int32_t j) { return ssdecn[static_cast<size_t>(ssdcsk + j - 1)]; }

}  // namespace

// A step first tries to lengthen the chain from its last big set. Failing that, it walks back
// level by level and replaces a statement by the next one with the same small set. The caller
// keeps curlev, ssdecn and search unchanged between steps, since together they are the whole state
// of the search.
void wnsmns(int32_t setno, int32_t& curlev, bool ignorepostsimss, int32_t numss, std::string_view dname,
            int32_t ssdcsk, std::span<int32_t> ssdecn, bool& found, chain_search& search, std::string& errmes) {
  constexpr std::string_view rname = "WNSMNS";
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  found = false;
  numss = usable(numss);
  if (numss == 0) return;
  if (curlev < 0) stops::stop(stops::routine{rname}, errmes, "E-CURLEV must not be negative", error_class::user);
  // The index is built on the first step only, so numss must be the same in every step of one
  // search. Statement numbers are pushed in ascending order, which the upper_bound below relies
  // on.
  if (search.by_small.empty())
    for (int32_t k = 1; k <= numss; ++k) search.by_small[tables.ssltsn(k)].push_back(k);
  const auto dssdc = static_cast<int32_t>(ssdecn.size());
  // The chain never revisits the start set, a big set already on its first `levels`
  // levels or a big set whose continuations have all been tried.
  const auto eligible = [&](int32_t k, int32_t levels) {
    if (ignorepostsimss && postsim(k, errmes) == 'y') return false;
    const int32_t b = tables.ssbgsn(k);
    // A set seen before is refused, so statements that form a cycle cannot make the search run
    // forever.
    if (b == 0 || b == setno || search.exhausted.contains(b)) return false;
    for (int32_t j = 1; j <= levels; ++j)
      if (tables.ssbgsn(at(ssdecn, ssdcsk, j)) == b) return false;
    return true;
  };
  // The first eligible statement after statement `after` whose small set is `small`.
  const auto next = [&](int32_t small, int32_t after, int32_t levels) {
    const auto it = search.by_small.find(small);
    if (it == search.by_small.end()) return 0;
    for (auto k = std::upper_bound(it->second.begin(), it->second.end(), after); k != it->second.end(); ++k)
      if (eligible(*k, levels)) return *k;
    return 0;
  };
  // With an empty chain the search continues from the start set itself.
  const int32_t current = curlev == 0 ? setno : tables.ssbgsn(at(ssdecn, ssdcsk, curlev));
  if (const int32_t k = next(current, 0, curlev); k != 0) {
    ++curlev;
    // The capacity is checked before the write, because at() does no bounds check of its own.
    incpar(ssdcsk + curlev, dssdc, dname, errmes);
    at(ssdecn, ssdcsk, curlev) = k;
    found = true;
    return;
  }
  // Example: statements 1 (A in B), 2 (B in C) and 3 (A in D), started from A. The steps give the
  // chains 1, then 1 2; the third step exhausts C, then B, and puts 3 at level 1.
  for (int32_t j = curlev; j >= 1; --j) {
    // Everything beyond level j's big set has been tried.
    const int32_t s = at(ssdecn, ssdcsk, j);
    search.exhausted.insert(tables.ssbgsn(s));
    // Only the j - 1 levels below are compared, since the statement at level j is about to be
    // overwritten. Starting after s keeps alternatives already tried from coming back.
    if (const int32_t k = next(tables.ssltsn(s), s, j - 1); k != 0) {
      at(ssdecn, ssdcsk, j) = k;
      curlev = j;
      found = true;
      return;
    }
    // When no level has an alternative, curlev ends at 0 and found is still false, which ends the
    // caller's loop.
    curlev = j - 1;
  }
}

void wnsmis(int32_t setno1, int32_t setno2, bool ignorepostsimss, int32_t numss, bool& answer, int32_t& level,
            std::string_view dname, int32_t ssdcsk, std::span<int32_t> ssdecn, std::string& errmes) {
  qd_callinfo::trace_scope trace("WNSMIS");
  const auto& tables = wnmzcom1::tables;
  answer = false;
  if (setno1 == setno2) {
    answer = true;
    level = 0;
    return;
  }
  numss = usable(numss);
  // Direct declarations are scanned before any chain, so a chain found later has at least two
  // statements.
  for (int32_t i = 1; i <= numss; ++i) {
    if (ignorepostsimss && postsim(i, errmes) == 'y') continue;
    if (tables.ssltsn(i) == setno1 && tables.ssbgsn(i) == setno2) {
      incpar(ssdcsk + 1, static_cast<int32_t>(ssdecn.size()), dname, errmes);
      answer = true;
      level = 1;
      at(ssdecn, ssdcsk, 1) = i;
      return;
    }
  }
  // The name is compared without trailing blanks; it acts as the switch for the chain search as
  // well as the text for a capacity failure.
  if (fixed_field::rtrim(dname) != chain_dname) return;
  int32_t curlev = 0;
  chain_search search;
  for (;;) {
    bool found = false;
    wnsmns(setno1, curlev, ignorepostsimss, numss, dname, ssdcsk, ssdecn, found, search, errmes);
    if (!found) return;
    // Testing the last big set is enough: each successful step puts a new statement at level
    // curlev and leaves the levels before it as they were.
    if (tables.ssbgsn(at(ssdecn, ssdcsk, curlev)) == setno2) {
      answer = true;
      level = curlev;
      return;
    }
  }
}

// Example: a map starting at entry 101 for a small set of 3 elements has entries 101 to 103, and
// pos 2 reads entry 102.
int64_t map_entry(int32_t ssno, int64_t pos, std::string_view rname, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const auto& kvinc6_vars = kvinc6::kvinc6_vars;
  if (ssno < 1 || ssno > std::min(tables.ssmpst.size(), tables.ssltsn.size()))
    stops::stop(stops::routine{rname}, errmes, "E-Subset number " + std::to_string(ssno) + " out of range",
                error_class::program);
  const int64_t start = tables.ssmpst(ssno);
  if (start < 1)
    stops::stop(stops::routine{rname}, errmes, "E-Map of subset " + std::to_string(ssno) + " not placed",
                error_class::program);
  const int32_t small = tables.ssltsn(ssno);
  // A small set number outside the table gives size -1, so the check below refuses every position.
  const int64_t size = small >= 1 && small <= tables.ssz.size() ? tables.ssz(small) : -1;
  if (pos < 1 || pos > size)
    stops::stop(stops::routine{rname}, errmes,
                "E-Position " + std::to_string(pos) + " outside the map of subset " + std::to_string(ssno),
                error_class::program);
  const int64_t k = start + pos - 1;
  if (k > kvinc6_vars.nssmp || k > kvinc6_vars.ssmp.size())
    stops::stop(stops::routine{rname}, errmes, "E-Map of subset " + std::to_string(ssno) + " beyond the maps in use",
                error_class::program);
  return kvinc6_vars.ssmp(k);
}

int32_t mzss2bs(int32_t smallsetposno, int32_t smallsetno, int32_t bigsetno, int32_t numsstouse,
                std::string& errmes) {
  constexpr std::string_view rname = "MZSS2BS";
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  // Postsim statements count as soon as either set is a postsim set.
  const bool ignorepostsimss = !wnmzcom1::stispostsim(smallsetno, errmes) && !wnmzcom1::stispostsim(bigsetno, errmes);
  std::array<int32_t, 60> chain{};
  bool answer = false;
  int32_t level = 0;
  // This dname is not chain_dname, so level comes back as 0 or 1 and the loop below runs at most
  // once. For equal sets the position is returned as given.
  wnsmis(smallsetno, bigsetno, ignorepostsimss, numsstouse, answer, level, "DSSDECN local to MZSS2BS", 0, chain,
         errmes);
  if (!answer) {
    qd_output::qd_to_out('t', 0, "Set \"", fixed_field::rtrim(tables.stnam(smallsetno)), "\" is not a subset of set \"",
                         fixed_field::rtrim(tables.stnam(bigsetno)), "\".");
    stops::stop(stops::routine{rname}, errmes, "E-Not a subset", error_class::program);
  }
  const bool intertemporal = tables.sttp(smallsetno) != "n";
  int64_t pos = smallsetposno;
  for (int32_t j = 0; j < level; ++j) {
    const int32_t k = chain[static_cast<size_t>(j)];
    if (!intertemporal) {
      pos = map_entry(k, pos, rname, errmes);
    } else {
      const int32_t small = tables.ssltsn(k);
      if (k > tables.ssios.size() || pos < 1 || pos > tables.ssz(small))
        stops::stop(stops::routine{rname}, errmes,
                    "E-Position " + std::to_string(pos) + " outside intertemporal subset " + std::to_string(k),
                    error_class::program);
      // No stored map is read here: with offset 2, position 3 of the small set becomes position 5
      // of the big one.
      pos += tables.ssios(k);
    }
    const int32_t big = tables.ssbgsn(k);
    // The upper bound applies only when the big set's size is known; a negative size leaves just
    // the check against 1.
    if (pos < 1 || (big >= 1 && big <= tables.ssz.size() && tables.ssz(big) >= 0 && pos > tables.ssz(big)))
      stops::stop(stops::routine{rname}, errmes,
                  "E-Position " + std::to_string(pos) + " outside the big set of subset " + std::to_string(k),
                  error_class::program);
  }
  return static_cast<int32_t>(pos);
}

}  // namespace subset_maps

// The subset relation and positions through subset maps. A SUBSET statement k says that
// set ssltsn(k) lies in set ssbgsn(k); its map, kvinc6 ssmp(ssmpst(k) .. ssmpst(k) +
// ssz(small) - 1), gives for each element of the small set its 1-based position in the
// big set. An intertemporal small set (sttp 'i') may have no map: its offset ssios(k)
// carries a position into the big set.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace subset_maps {

// The capacity name that lets wnsmis follow chains of statements: only the SUBSET
// statement execution passes it, with a chain array of mssdec entries.
inline constexpr std::string_view chain_dname = "MSSDEC declared in QDBAS1";
inline constexpr int32_t mssdec = 200;

// Whether set setno1 is a subset of set setno2 by subset statements 1 .. numss
// (statements flagged postsim left out when ignorepostsimss). level 0: the sets are
// equal; 1: a statement declares it (the first such statement); L > 1 (only with dname
// chain_dname): a chain of L statements, the first found depth-first in statement order.
// The chain's statement numbers go to ssdecn[ssdcsk .. ssdcsk + level - 1] (the array's
// size is its capacity, named dname when it is too small). Other callers see equal sets
// and direct declarations only. level and ssdecn mean nothing when the answer is false.
void wnsmis(int32_t setno1, int32_t setno2, bool ignorepostsimss, int32_t numss, bool& answer, int32_t& level,
            std::string_view dname, int32_t ssdcsk, std::span<int32_t> ssdecn, std::string& errmes);

// What one chain search keeps between its steps: the statements of each small set in
// statement order, and the big sets from which every continuation has been tried
// without reaching the target (a later chain through one of them cannot reach it either:
// its every route to the target runs through a set already on the chain).
struct chain_search {
  std::unordered_map<int32_t, std::vector<int32_t>> by_small;
  std::unordered_set<int32_t> exhausted;
};

// One step of wnsmis's chain search from set setno: extends the chain ssdecn (curlev
// statements after ssdcsk) by one statement, or backtracks to the next alternative;
// found false when every chain has been tried. `search` starts empty and goes with every
// step of one search.
void wnsmns(int32_t setno, int32_t& curlev, bool ignorepostsimss, int32_t numss, std::string_view dname,
            int32_t ssdcsk, std::span<int32_t> ssdecn, bool& found, chain_search& search, std::string& errmes);

// The position in set bigsetno of the element at position smallsetposno of set
// smallsetno, by subset statements 1 .. numsstouse. Not a subset: a message and a stop.
// Every step checks that the map is placed and the position lies inside it.
int32_t mzss2bs(int32_t smallsetposno, int32_t smallsetno, int32_t bigsetno, int32_t numsstouse,
                std::string& errmes);

// Entry `pos` (1-based) of the map of subset statement ssno, checked: the map placed
// (ssmpst >= 1), pos within the small set, the entry within the maps in use.
int64_t map_entry(int32_t ssno, int64_t pos, std::string_view rname, std::string& errmes);

}  // namespace subset_maps

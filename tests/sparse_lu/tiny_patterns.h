// Small square sparse patterns for the structural routines' tests: a seeded maker, the
// layouts the routines take (1-based arrays, element 0 unused), and brute-force answers
// (maximum matching by subsets of indices, strongly connected components by a
// reachability closure) to compare against.
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace lu_test {

// n lists over the indices 1..n; lists[i - 1] is list i.
struct pattern {
  int32_t n = 0;
  std::vector<std::vector<int32_t>> lists;
};

// A random pattern of order n: each position is present with probability `percent` / 100.
// An index occurs at most once in a list; list order is shuffled.
inline pattern random_pattern(std::mt19937& gen, int32_t n, uint32_t percent) {
  pattern p{n, std::vector<std::vector<int32_t>>(static_cast<size_t>(n))};
  for (auto& list : p.lists) {
    for (int32_t k = 1; k <= n; ++k)
      if (gen() % 100 < percent) list.push_back(k);
    std::shuffle(list.begin(), list.end(), gen);
  }
  return p;
}

// The lists back to back: icn(1..licn), list i from ip(i).
struct back_to_back {
  int32_t licn = 0;
  std::vector<int32_t> icn{0}, ip{0}, lenr{0};
};

inline back_to_back stored(const pattern& p) {
  back_to_back s;
  for (const auto& list : p.lists) {
    s.ip.push_back(static_cast<int32_t>(s.icn.size()));
    s.lenr.push_back(static_cast<int32_t>(list.size()));
    s.icn.insert(s.icn.end(), list.begin(), list.end());
  }
  s.licn = static_cast<int32_t>(s.icn.size()) - 1;
  return s;
}

// The lists placed in reverse order with a gap of two unused entries before each.
inline back_to_back scattered(const pattern& p) {
  back_to_back s;
  s.ip.assign(static_cast<size_t>(p.n) + 1, 0);
  s.lenr.assign(static_cast<size_t>(p.n) + 1, 0);
  for (int32_t i = p.n; i >= 1; --i) {
    const auto& list = p.lists[static_cast<size_t>(i - 1)];
    s.icn.insert(s.icn.end(), {-5, -5});
    s.ip[static_cast<size_t>(i)] = static_cast<int32_t>(s.icn.size());
    s.lenr[static_cast<size_t>(i)] = static_cast<int32_t>(list.size());
    s.icn.insert(s.icn.end(), list.begin(), list.end());
  }
  s.licn = static_cast<int32_t>(s.icn.size()) - 1;
  return s;
}

// The largest number of lists that can be given distinct indices of their own: the sets
// of indices that some choice over the first lists can use, grown list by list.
inline int32_t brute_force_rank(const pattern& p) {
  std::vector<char> usable(size_t{1} << p.n, 0);
  usable[0] = 1;
  for (const auto& list : p.lists) {
    auto next = usable;
    for (size_t mask = 0; mask < usable.size(); ++mask)
      if (usable[mask])
        for (const int32_t k : list) next[mask | size_t{1} << (k - 1)] = 1;
    usable.swap(next);
  }
  int32_t best = 0;
  for (size_t mask = 0; mask < usable.size(); ++mask)
    if (usable[mask]) best = std::max(best, static_cast<int32_t>(std::popcount(mask)));
  return best;
}

// reach[i][j]: node j can be reached from node i (every node reaches itself), with an
// edge from node i to each index of list i.
inline std::vector<std::vector<char>> reachability(const pattern& p) {
  const auto n = static_cast<size_t>(p.n);
  std::vector<std::vector<char>> reach(n, std::vector<char>(n, 0));
  for (size_t i = 0; i < n; ++i) {
    reach[i][i] = 1;
    for (const int32_t k : p.lists[i]) reach[i][static_cast<size_t>(k - 1)] = 1;
  }
  for (size_t via = 0; via < n; ++via)
    for (size_t i = 0; i < n; ++i)
      if (reach[i][via])
        for (size_t j = 0; j < n; ++j) reach[i][j] |= reach[via][j];
  return reach;
}

}  // namespace lu_test

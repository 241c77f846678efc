// The reserve the coefficient arrays are carved from: pages faulted in ahead of the carving
// without touching the values of room carved, room given back kept and carved again while the
// run goes on, everything handed back to the system at the reset, the heap serving what the
// reserve does not.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../support/thread_signals.h"
#include "core/state_registry.h"
#include "model_routines/fresh_memory.h"

namespace {

constexpr std::size_t mib = std::size_t{1} << 20;

// The number of pages of [p, p + bytes) in memory.
std::size_t resident_pages(const void* p, std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in(bytes / page);
  if (::mincore(const_cast<void*>(p), bytes, in.data()) != 0) return SIZE_MAX;
  std::size_t n = 0;
  for (const unsigned char b : in) n += b & 1u;
  return n;
}

// Waits (at most ten seconds) until the helper has made `bytes` ready ahead.
bool ready_within_time(std::size_t bytes) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (fresh_memory::ready_ahead() < bytes)
    if (std::chrono::steady_clock::now() > until) return false;
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// Whether the system faults pages in on request (MADV_POPULATE_WRITE).
bool pages_faulted_in_on_request() {
  void* p = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  const bool ok = ::madvise(p, 4096, MADV_POPULATE_WRITE) == 0;
  ::munmap(p, 4096);
  return ok;
}

class FreshMemory : public testing::Test {
 protected:
  void SetUp() override { state_registry::reset_all(); }
  void TearDown() override { state_registry::reset_all(); }
};

TEST_F(FreshMemory, PagesAreMadeReadyAheadAndKeptUntilTheReset) {
  if (!pages_faulted_in_on_request()) GTEST_SKIP() << "the system does not fault pages in on request";
  // Nothing carved is in use: the reserve starts from its front and the helper faults in
  // what the store expects.
  fresh_memory::expect(8 * mib);
  ASSERT_TRUE(ready_within_time(8 * mib));
  // The helper takes none of the run's signals.
  const auto mask = test_support::blocked_signals_of(fresh_memory::thread_name);
  ASSERT_TRUE(mask.has_value());
  EXPECT_TRUE(test_support::holds_the_runs_signals(*mask));
  auto* a = static_cast<unsigned char*>(fresh_memory::take(8 * mib));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % (2 * mib), 0u);
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  EXPECT_EQ(resident_pages(a, 8 * mib), 8 * mib / page);
  // Faulted in, never written: fresh pages read as zero.
  EXPECT_EQ(std::count(a, a + 8 * mib, 0), static_cast<std::ptrdiff_t>(8 * mib));
  std::memset(a, 7, 8 * mib);
  // Given back while the run goes on: the pages stay and the room is carved again.
  EXPECT_TRUE(fresh_memory::give_back(a, 8 * mib));
  EXPECT_EQ(resident_pages(a, 8 * mib), 8 * mib / page);
  fresh_memory::expect(8 * mib);
  EXPECT_EQ(fresh_memory::take(8 * mib), a);
  EXPECT_EQ(resident_pages(a, 8 * mib), 8 * mib / page);
  // The reset: the room kept and the pages made ready ahead go back to the system; a piece
  // still carved keeps its values, and its pages go back when it is given back.
  auto* b = static_cast<unsigned char*>(fresh_memory::take(4 * mib));
  ASSERT_NE(b, nullptr);
  std::memset(b, 9, 4 * mib);
  EXPECT_TRUE(fresh_memory::give_back(b, 4 * mib));
  fresh_memory::expect(16 * mib);
  ASSERT_TRUE(ready_within_time(4 * mib));
  state_registry::reset_all();
  EXPECT_EQ(fresh_memory::ready_ahead(), 0u);
  EXPECT_EQ(resident_pages(b, 4 * mib), 0u);
  EXPECT_EQ(resident_pages(a + 8 * mib, 8 * mib), 0u);
  EXPECT_EQ(std::count(a, a + 8 * mib, 7), static_cast<std::ptrdiff_t>(8 * mib));
  EXPECT_TRUE(fresh_memory::give_back(a, 8 * mib));
  EXPECT_EQ(resident_pages(a, 8 * mib), 0u);
}

TEST_F(FreshMemory, PiecesFilledWhileTheHelperWorksKeepTheirValues) {
  // The pieces are carved and written while the helper faults in the same pages.
  fresh_memory::expect(64 * mib + 16 * 5000);
  std::vector<unsigned char*> pieces;
  for (int k = 0; k < 16; ++k) {
    const std::size_t bytes = k % 2 == 0 ? 4 * mib : 5000;
    auto* p = static_cast<unsigned char*>(fresh_memory::take(bytes));
    ASSERT_NE(p, nullptr);
    std::memset(p, k + 1, bytes);
    pieces.push_back(p);
  }
  fresh_memory::stop_ahead();  // the helper has ended
  EXPECT_EQ(fresh_memory::ready_ahead(), 0u);
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    const std::size_t bytes = k % 2 == 0 ? 4 * mib : 5000;
    const unsigned char* p = pieces[static_cast<std::size_t>(k)];
    EXPECT_EQ(std::count(p, p + bytes, static_cast<unsigned char>(k + 1)), static_cast<std::ptrdiff_t>(bytes));
    EXPECT_TRUE(fresh_memory::give_back(pieces[static_cast<std::size_t>(k)], bytes));
  }
}

TEST_F(FreshMemory, PiecesCarvedAndGivenBackByTwoThreadsWhileTheHelperWorksHoldOnlyTheirFill) {
  // Two threads carve and fill pieces while the helper faults in ahead of them; runs of
  // small pieces carve new room as fast as the helper faults it in, so that a piece keeps
  // meeting the step the helper is in. Some pieces are given back at once and their room
  // carved again, the others held to the end. A piece must hold its own fill whole until it
  // is given back: a byte the helper wrote in room already carved, or room handed out twice,
  // breaks a fill.
  struct run_of_pieces {
    std::size_t bytes;
    int count;
    bool given_back_at_once;  // else held to the end
  };
  const std::vector<run_of_pieces> runs{{5000, 1, false},     {40 * 1024, 24, false}, {3 * mib, 1, true},
                                        {12 * 1024, 16, true}, {2 * mib + 4096, 1, false}, {300 * 1024, 4, true},
                                        {64 * 1024, 24, false}, {4 * mib, 1, false},  {1 * mib, 1, true}};
  std::size_t per_round = 0;
  for (const run_of_pieces& r : runs) per_round += r.count * fresh_memory::room_for(r.bytes);
  constexpr int rounds = 6;
  std::vector<std::string> faults[2];
  std::vector<std::pair<unsigned char*, std::size_t>> held[2];
  const auto carve = [&](int who) {
    for (int round = 0; round < rounds; ++round) {
      fresh_memory::expect(per_round);
      for (std::size_t k = 0; k < runs.size(); ++k)
        for (int n = 0; n < runs[k].count; ++n) {
          const std::size_t bytes = runs[k].bytes;
          auto* p = static_cast<unsigned char*>(fresh_memory::take(bytes));
          if (p == nullptr) {
            faults[who].push_back("no room for a piece of run " + std::to_string(k));
            continue;
          }
          const auto mark = static_cast<unsigned char>(1 + who * 100 + static_cast<int>(k));
          std::memset(p, mark, bytes);
          if (!runs[k].given_back_at_once) {
            held[who].emplace_back(p, bytes);
            continue;
          }
          if (std::count(p, p + bytes, mark) != static_cast<std::ptrdiff_t>(bytes))
            faults[who].push_back("a piece of run " + std::to_string(k) + " in round " + std::to_string(round));
          fresh_memory::give_back(p, bytes);
        }
    }
  };
  std::thread other(carve, 1);
  carve(0);
  other.join();
  fresh_memory::stop_ahead();
  for (int who = 0; who < 2; ++who) {
    SCOPED_TRACE(who);
    EXPECT_EQ(faults[who], std::vector<std::string>{});
    std::size_t whole = 0;
    for (const auto& [p, bytes] : held[who]) {
      whole += std::count(p, p + bytes, p[0]) == static_cast<std::ptrdiff_t>(bytes) && p[0] / 100 == who;
      EXPECT_TRUE(fresh_memory::give_back(p, bytes));
    }
    EXPECT_EQ(whole, held[who].size());
  }
}

TEST_F(FreshMemory, TheResetGivesBackEveryPageBeyondTheCarving) {
  // Whatever the goal, a page faulted in beyond the carving (a huge page's rest past the
  // goal included) goes back to the system at the reset; the piece carved keeps its values.
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (const std::size_t goal : {3 * page, mib + page, 3 * mib}) {
    SCOPED_TRACE(goal);
    auto* a = static_cast<unsigned char*>(fresh_memory::take(5000));
    ASSERT_NE(a, nullptr);
    std::memset(a, 3, 5000);
    unsigned char* const end = a + fresh_memory::room_for(5000);  // the carving's end
    fresh_memory::expect(goal);
    ASSERT_TRUE(ready_within_time(goal));
    state_registry::reset_all();
    const auto bound = (reinterpret_cast<uintptr_t>(end) + goal + 2 * mib - 1) / (2 * mib) * (2 * mib);
    EXPECT_EQ(resident_pages(end, bound - reinterpret_cast<uintptr_t>(end)), 0u);
    EXPECT_EQ(std::count(a, a + 5000, 3), 5000);
    EXPECT_TRUE(fresh_memory::give_back(a, 5000));
  }
}

TEST_F(FreshMemory, TheHeapServesWhatTheReserveDoesNot) {
  EXPECT_EQ(fresh_memory::take(100), nullptr);  // less than a page
  EXPECT_EQ(fresh_memory::room_for(100), 0u);
  EXPECT_EQ(fresh_memory::room_for(5000), 8192u);
  EXPECT_EQ(fresh_memory::take(std::size_t{64} << 30), nullptr);  // beyond the reserve
  std::vector<int> heap(10);
  EXPECT_FALSE(fresh_memory::give_back(heap.data(), sizeof(int) * heap.size()));
}

TEST_F(FreshMemory, RoomGivenBackIsCarvedAgainWithoutOverlap) {
  // Pieces carved, some given back, then new pieces: each takes the smallest kept room it
  // fits in, at a huge page's bound for 2 MiB or more, else new room; room given back at
  // the carving's end is carved again from there. Small pieces fill what the bounds skip. No
  // two live pieces share a byte (each keeps its own mark).
  struct step {
    const char* name;
    std::size_t bytes;  // 0: give back the piece named `name`
    const char* other;  // the piece whose room this one takes (its start, plus `offset`)
    std::size_t offset = 0;
  };
  const std::vector<step> steps{
      {"a", 4 * mib, nullptr},
      {"b", 8 * mib, nullptr},
      {"c", 2 * mib, nullptr},
      {"d", 6 * mib, nullptr},
      {"a", 0, nullptr},
      {"c", 0, nullptr},
      {"e", 2 * mib, "c"},  // the smaller of a's and c's rooms
      {"f", 4 * mib, "a"},
      {"b", 0, nullptr},
      {"g", 6 * mib, "b"},
      {"h", 2 * mib, "b", 6 * mib},  // what g left of b's room
      {"d", 0, nullptr},
      {"i", 6 * mib, "d"},  // new room from where d was, the carving's end
      {"j", 12 * 1024, nullptr},
      {"k", 2 * mib, nullptr},
      {"l", 20 * 1024, nullptr},
  };
  fresh_memory::expect(8 * mib);
  std::vector<std::pair<std::string, std::pair<unsigned char*, std::size_t>>> live;
  std::map<std::string, unsigned char*> at;
  unsigned char mark = 1;
  for (const step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.bytes == 0) {
      const auto it = std::find_if(live.begin(), live.end(), [&](const auto& l) { return l.first == s.name; });
      ASSERT_NE(it, live.end());
      EXPECT_TRUE(fresh_memory::give_back(it->second.first, it->second.second));
      live.erase(it);
      continue;
    }
    auto* p = static_cast<unsigned char*>(fresh_memory::take(s.bytes));
    ASSERT_NE(p, nullptr);
    if (s.other != nullptr) {
      EXPECT_EQ(p, at[s.other] + s.offset);
    }
    if (s.bytes >= 2 * mib) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (2 * mib), 0u);
    }
    at[s.name] = p;
    std::memset(p, mark++, s.bytes);
    live.push_back({s.name, {p, s.bytes}});
  }
  fresh_memory::stop_ahead();
  for (std::size_t k = 0; k < live.size(); ++k) {
    SCOPED_TRACE(live[k].first);
    const auto [p, bytes] = live[k].second;
    EXPECT_EQ(std::count(p, p + bytes, p[0]), static_cast<std::ptrdiff_t>(bytes));
    for (std::size_t j = 0; j < k; ++j) EXPECT_NE(p[0], live[j].second.first[0]);
    EXPECT_TRUE(fresh_memory::give_back(p, bytes));
  }
}

TEST_F(FreshMemory, WhatTheStoreExpectsIsReadyAheadWithTheAlignedStarts) {
  if (!pages_faulted_in_on_request()) GTEST_SKIP() << "the system does not fault pages in on request";
  // Small and large pieces in turn: a large one starts at a huge page's bound, skipping the
  // rest of the page before it. The room expected for them covers that, so every piece
  // finds its pages faulted in ahead.
  const std::vector<std::size_t> pieces{5000, 3 * mib, 12 * 1024, 2 * mib + 4096, 100 * 1024, 4 * mib};
  std::size_t expected = 0;
  for (const std::size_t bytes : pieces) expected += fresh_memory::room_for(bytes);
  fresh_memory::expect(expected);
  ASSERT_TRUE(ready_within_time(expected));
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<void*> taken;
  for (const std::size_t bytes : pieces) {
    SCOPED_TRACE(bytes);
    void* p = fresh_memory::take(bytes);
    ASSERT_NE(p, nullptr);
    const std::size_t whole = (bytes + page - 1) / page * page;
    EXPECT_EQ(resident_pages(p, whole), whole / page);
    taken.push_back(p);
  }
  for (std::size_t k = 0; k < pieces.size(); ++k) EXPECT_TRUE(fresh_memory::give_back(taken[k], pieces[k]));
}

}  // namespace

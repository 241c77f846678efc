// The reserve the coefficient arrays are carved from: pages faulted in ahead of the carving
// without their contents being written, pages given back to the system, the heap serving
// what the reserve does not.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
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

TEST_F(FreshMemory, PagesAreMadeReadyAheadAndGoBackWhenGivenBack) {
  if (!pages_faulted_in_on_request()) GTEST_SKIP() << "the system does not fault pages in on request";
  // Nothing carved is in use: the reserve starts from its front and the helper faults in
  // what the store expects.
  fresh_memory::expect(8 * mib);
  ASSERT_TRUE(ready_within_time(8 * mib));
  auto* a = static_cast<unsigned char*>(fresh_memory::take(8 * mib));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % (2 * mib), 0u);
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  EXPECT_EQ(resident_pages(a, 8 * mib), 8 * mib / page);
  // Faulted in, never written: fresh pages read as zero.
  EXPECT_EQ(std::count(a, a + 8 * mib, 0), static_cast<std::ptrdiff_t>(8 * mib));
  EXPECT_TRUE(fresh_memory::give_back(a, 8 * mib));
  EXPECT_EQ(resident_pages(a, 8 * mib), 0u);
  // The helper takes none of the run's signals.
  const auto mask = test_support::blocked_signals_of(fresh_memory::thread_name);
  ASSERT_TRUE(mask.has_value());
  EXPECT_TRUE(test_support::holds_the_runs_signals(*mask));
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

TEST_F(FreshMemory, TheHeapServesWhatTheReserveDoesNot) {
  EXPECT_EQ(fresh_memory::take(100), nullptr);  // less than a page
  EXPECT_EQ(fresh_memory::room_for(100), 0u);
  EXPECT_EQ(fresh_memory::room_for(5000), 8192u);
  EXPECT_EQ(fresh_memory::take(std::size_t{64} << 30), nullptr);  // beyond the reserve
  std::vector<int> heap(10);
  EXPECT_FALSE(fresh_memory::give_back(heap.data(), sizeof(int) * heap.size()));
}

TEST_F(FreshMemory, ARunAfterEverythingWasGivenBackStartsFromTheFront) {
  fresh_memory::expect(4 * mib);
  void* first = fresh_memory::take(4 * mib);
  ASSERT_NE(first, nullptr);
  std::memset(first, 1, 4 * mib);
  ASSERT_TRUE(fresh_memory::give_back(first, 4 * mib));
  fresh_memory::expect(4 * mib);
  void* again = fresh_memory::take(4 * mib);
  EXPECT_EQ(again, first);
  // Its pages were given back: they come fresh.
  const auto* c = static_cast<const unsigned char*>(again);
  EXPECT_EQ(std::count(c, c + 4 * mib, 0), static_cast<std::ptrdiff_t>(4 * mib));
  EXPECT_TRUE(fresh_memory::give_back(again, 4 * mib));
}

}  // namespace

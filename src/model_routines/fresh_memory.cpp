// The reserve of the coefficient arrays' memory and its helper thread, which faults its
// pages in ahead of the carving by writing them.
#include "model_routines/fresh_memory.h"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "core/run_signals.h"
#include "core/state_registry.h"

namespace fresh_memory {

namespace {

constexpr std::size_t page = 4096;
constexpr std::size_t huge_page = std::size_t{2} << 20;
// Address space only: memory is taken as pages are faulted in.
constexpr std::size_t reserve_bytes = std::size_t{8} << 30;
// What the helper faults in at a time, between its looks at the carving: a huge page, or,
// once huge pages were found cold, a shorter step, which a take() that meets it waits for.
constexpr std::size_t step = huge_page;
constexpr std::size_t small_step = std::size_t{256} << 10;
// Huge pages that fault in slower than this are cold: the system had handed them back (to
// the host of a virtual machine, say) or has to compact memory for them, and small pages
// come several times faster. The helper then faults in the rest of the reserve as small
// pages.
constexpr double cold_huge_bytes_per_second = 1e9;

constexpr std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

void forget(char* p, std::size_t bytes) noexcept {
  if (bytes > 0) (void)::madvise(p, bytes, MADV_DONTNEED);
}

// Faults in the pages of [p, p + bytes) by writing a zero at the start of each: room beyond
// the carving has never been written since the system cleared it, so its values stay as they
// are. A write fault takes only the mapping's own lock where the system has per-mapping fault
// handling (asking for the pages, MADV_POPULATE_WRITE, holds the whole memory map's lock for
// the call), so other threads' mmap, mprotect and brk go on meanwhile.
void write_in(char* p, std::size_t bytes) noexcept {
  volatile char* const v = p;
  for (std::size_t at = 0; at < bytes; at += page) v[at] = 0;
}

class reserve {
 public:
  void* take(std::size_t room) {
    std::unique_lock lock(m_);
    if (!mapped()) return nullptr;
    settled_ = false;
    const std::size_t align = room >= huge_page ? huge_page : page;
    // Kept room first: the smallest piece it fits in (its pages are in memory unless it was
    // a gap before an aligned piece or went back to the system at the reset).
    auto best = kept_.end();
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
      if (aligned(it->first, align) + room <= it->first + it->second &&
          (best == kept_.end() || it->second < best->second))
        best = it;
    if (best != kept_.end()) {
      const auto [from, length] = *best;
      const std::size_t at = aligned(from, align);
      kept_.erase(best);
      kept_bytes_ -= length;
      keep(from, at - from);
      keep(at + room, from + length - at - room);
      return handed_over(lock, at, room);
    }
    const std::size_t at = aligned(cursor_, align);
    if (at > reserve_bytes || room > reserve_bytes - at) return nullptr;
    keep(cursor_, at - cursor_);  // the gap before an aligned piece serves smaller ones
    cursor_ = at + room;
    return handed_over(lock, at, room);
  }

  bool holds(const void* p) {
    std::lock_guard lock(m_);
    return inside(static_cast<const char*>(p));
  }

  bool give_back(void* p, std::size_t bytes) noexcept {
    char* const c = static_cast<char*>(p);
    std::lock_guard lock(m_);
    if (!inside(c)) return false;
    const std::size_t room = round_up(bytes, page);
    // After the reset the room goes back to the system; while the run goes on its pages are
    // kept for the arrays that follow.
    if (settled_) forget(c, room);
    std::size_t from = static_cast<std::size_t>(c - base_), to = from + room;
    // Joined with the kept room on either side.
    if (auto next = kept_.lower_bound(from); next != kept_.begin()) {
      if (auto before = std::prev(next); before->first + before->second == from) {
        from = before->first;
        kept_bytes_ -= before->second;
        kept_.erase(before);
      }
    }
    if (auto after = kept_.find(to); after != kept_.end()) {
      to += after->second;
      kept_bytes_ -= after->second;
      kept_.erase(after);
    }
    if (to == cursor_) {
      // Room at the carving's end: the carving goes back over it. Its pages are in memory
      // (every piece carved was filled), but for a gap before an aligned piece that was never
      // made ready, unless they went back to the system.
      ready_ = settled_ ? from : std::max(ready_, cursor_);
      cursor_ = from;
    } else {
      keep(from, to - from);
    }
    return true;
  }

  void expect(std::size_t bytes) {
    std::lock_guard lock(m_);
    if (!mapped()) return;
    settled_ = false;
    if (ahead_off_) return;
    // What the kept room can serve needs no new pages.
    const std::size_t fresh = bytes > kept_bytes_ ? bytes - kept_bytes_ : 0;
    goal_ = cursor_ + std::min(fresh, reserve_bytes - cursor_);
    if (goal_ <= std::max(ready_, cursor_)) return;
    if (!helper_.joinable()) {
      const run_signals::blocked_for_new_threads blocked;  // the run's signals stay with the run's thread
      try {
        helper_ = std::thread([this] { run(); });
      } catch (const std::system_error&) {
        ahead_off_ = true;
        return;
      }
    }
    wake_.notify_one();
  }

  std::size_t ready_ahead() {
    std::lock_guard lock(m_);
    return ready_ > cursor_ ? ready_ - cursor_ : 0;
  }

  void stop_ahead() {
    {
      std::lock_guard lock(m_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (helper_.joinable()) helper_.join();
    std::lock_guard lock(m_);
    stopping_ = false;
    // The kept room and the pages made ready ahead go back to the system, the rest of a huge
    // page the last of them lies in included; what is carved goes back as it is given back.
    for (const auto& [from, length] : kept_) forget(base_ + from, length);
    if (base_ != nullptr)
      forget(base_ + cursor_, std::min(aligned(std::max(ready_, cursor_), huge_page), reserve_bytes) - cursor_);
    ready_ = goal_ = cursor_;
    settled_ = true;
  }

 private:
  // The room [at, at + room), carved, once the helper no longer writes in it: a step it is
  // faulting in that the room meets is waited for (its next step lies beyond the carving).
  void* handed_over(std::unique_lock<std::mutex>& lock, std::size_t at, std::size_t room) {
    const auto meets_the_step = [&] { return at < step_to_ && step_from_ < at + room; };
    if (meets_the_step()) {
      ++waiting_;
      step_done_.wait(lock, [&] { return !meets_the_step(); });
      --waiting_;
    }
    return base_ + at;
  }

  // Whether c lies in the reserve (under the lock).
  bool inside(const char* c) const { return base_ != nullptr && c >= base_ && c < base_ + reserve_bytes; }

  // Maps the reserve at the first need (under the lock); a refusal is final.
  bool mapped() {
    if (base_ != nullptr) return true;
    if (refused_) return false;
    void* p = ::mmap(nullptr, reserve_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                     -1, 0);
    if (p == MAP_FAILED) {
      refused_ = true;
      return false;
    }
    // Whole huge pages where the system allows (a refusal changes nothing but the speed).
    (void)::madvise(p, reserve_bytes, MADV_HUGEPAGE);
    base_ = static_cast<char*>(p);
    return true;
  }

  // The first offset from `at` whose address is a multiple of `align`.
  std::size_t aligned(std::size_t at, std::size_t align) const {
    const auto base = reinterpret_cast<uintptr_t>(base_);
    return round_up(base + at, align) - base;
  }

  // Notes [from, from + length) as kept room. Without the memory to note it, the room goes
  // back to the system and is left out of the reserve.
  void keep(std::size_t from, std::size_t length) noexcept {
    if (length == 0) return;
    try {
      kept_.emplace(from, length);
      kept_bytes_ += length;
    } catch (const std::bad_alloc&) {
      forget(base_ + from, length);
    }
  }

  // The helper: faults in the pages from the carving (or where it got to) up to the goal, a
  // step at a time. The step is claimed under the lock, and no take() hands out room in it
  // until it is done, so the helper's writes and the run's never meet.
  void run() {
    pthread_setname_np(pthread_self(), thread_name);
    std::unique_lock lock(m_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || (!ahead_off_ && goal_ > std::max(ready_, cursor_)); });
      if (stopping_) return;
      const std::size_t from = std::max(ready_, cursor_);
      // Below where huge pages were found cold a write still faults in a whole huge page.
      const std::size_t bound = aligned(from + 1, small_pages_ && from >= small_from_ ? small_step : step);
      const std::size_t to = round_up(std::min(goal_, bound), page);
      step_from_ = from;
      step_to_ = to;
      lock.unlock();
      const auto began = std::chrono::steady_clock::now();
      write_in(base_ + from, to - from);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
      if (!small_pages_ && to - from == step && aligned(from, step) == from &&
          took.count() * cold_huge_bytes_per_second > static_cast<double>(step)) {
        // Pages already in memory stay as they are.
        small_pages_ = true;
        small_from_ = to;
        (void)::madvise(base_ + to, reserve_bytes - to, MADV_NOHUGEPAGE);
      }
      lock.lock();
      step_from_ = step_to_ = 0;
      ready_ = std::max(ready_, to);
      if (waiting_ > 0) step_done_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable wake_;
  std::condition_variable step_done_;  // the helper's step is done (for a take() waiting on it)
  std::thread helper_;
  char* base_ = nullptr;
  bool refused_ = false;    // the mapping was refused
  bool ahead_off_ = false;  // pages are not faulted in ahead
  bool stopping_ = false;
  bool small_pages_ = false;  // the helper's own: huge pages were found cold,
  std::size_t small_from_ = 0;  // and the reserve from here on uses small pages
  bool settled_ = false;    // reset and nothing taken since: room given back goes to the system
  std::size_t cursor_ = 0;  // the carving's end
  std::size_t ready_ = 0;   // below max(ready_, cursor_) every page is carved or faulted in
  std::size_t goal_ = 0;    // the helper faults in up to here
  std::size_t step_from_ = 0, step_to_ = 0;  // the step the helper is writing in (empty: none)
  int waiting_ = 0;                           // take()s waiting for that step
  std::map<std::size_t, std::size_t> kept_;  // room given back below the carving's end: offset, length
  std::size_t kept_bytes_ = 0;
};

// Made once and never destroyed: arrays of records destroyed at the process's end are given
// back to it, whatever the order of their destruction.
reserve& the_reserve() {
  static reserve* const r = new reserve;
  return *r;
}

const state_registry::registrar reg{state_registry::rank::model_routines, "fresh_memory",
                                    [] { the_reserve().stop_ahead(); }};

// The room carved for `bytes` bytes; 0 for a request the heap serves.
std::size_t carved_room(std::size_t bytes) { return bytes < page || bytes > reserve_bytes ? 0 : round_up(bytes, page); }

}  // namespace

std::size_t room_for(std::size_t bytes) {
  const std::size_t room = carved_room(bytes);
  return room >= huge_page ? room + huge_page - page : room;  // the most an aligned start skips
}

void* take(std::size_t bytes) {
  const std::size_t room = carved_room(bytes);
  return room == 0 ? nullptr : the_reserve().take(room);
}

bool give_back(void* p, std::size_t bytes) noexcept { return the_reserve().give_back(p, bytes); }

bool holds(const void* p) { return the_reserve().holds(p); }

void expect(std::size_t bytes) { the_reserve().expect(bytes); }

std::size_t ready_ahead() { return the_reserve().ready_ahead(); }

void stop_ahead() { the_reserve().stop_ahead(); }

}  // namespace fresh_memory

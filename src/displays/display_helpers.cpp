// The displays' helper threads: one queue, taken in order.
#include "displays/display_helpers.h"

#include <pthread.h>

#include <algorithm>
#include <system_error>

#include "core/run_signals.h"
#include "core/state_registry.h"
#include "core/thread_heap.h"

namespace display_pages {

size_t helper_pool::ensure(size_t count) {
  if (size() > count) stop();  // fewer threads allowed than before: the pool starts again
  std::lock_guard lock(m_);
  if (threads_.size() >= count) return threads_.size();
  // Room for every thread that may run a job at once, the run's thread among them, so that
  // a helper never allocates.
  running_.reserve(count + 1);
  threads_.reserve(count);
  const run_signals::blocked_for_new_threads blocked;  // the run's signals stay with the run's thread
  while (threads_.size() < count) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
  return threads_.size();
}

size_t helper_pool::size() {
  std::lock_guard lock(m_);
  return threads_.size();
}

void helper_pool::hand_over(const void* tag, std::vector<job> jobs) {
  size_t wake = 0;
  {
    std::lock_guard lock(m_);
    const size_t before = queue_.size();
    try {
      for (job& j : jobs) queue_.push_back({tag, std::move(j)});
    } catch (...) {
      queue_.resize(before);  // all of them or none
      throw;
    }
    // Only as many waiting helpers as there are jobs: a helper woken for nothing costs a
    // wake-up and a switch.
    wake = std::min(jobs.size(), idle_);
  }
  for (size_t k = 0; k < wake; ++k) work_.notify_one();
}

bool helper_pool::run_one(const void* tag) {
  job j;
  {
    std::lock_guard lock(m_);
    if (queue_.empty() || queue_.front().tag != tag) return false;
    j = std::move(queue_.front().fn);
    queue_.pop_front();
    running_.push_back(tag);
  }
  j();
  finished(tag);
  return true;
}

void helper_pool::finished(const void* tag) {
  {
    std::lock_guard lock(m_);
    running_.erase(std::find(running_.begin(), running_.end(), tag));
  }
  done_.notify_all();
}

void helper_pool::drain(const void* tag) {
  std::unique_lock lock(m_);
  std::erase_if(queue_, [tag](const entry& e) { return e.tag == tag; });
  done_.wait(lock, [&] { return std::find(running_.begin(), running_.end(), tag) == running_.end(); });
}

void helper_pool::stop() {
  {
    std::lock_guard lock(m_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
  std::lock_guard lock(m_);
  threads_.clear();
  stopping_ = false;
}

void helper_pool::work() {
  pthread_setname_np(pthread_self(), helper_thread_name);
  thread_heap::make_ready(std::size_t{16} * (std::size_t{120} << 10));  // what a helper's pieces take
  std::unique_lock lock(m_);
  for (;;) {
    ++idle_;
    work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;
    entry e = std::move(queue_.front());
    queue_.pop_front();
    running_.push_back(e.tag);
    lock.unlock();
    e.fn();
    e.fn = nullptr;
    lock.lock();
    running_.erase(std::find(running_.begin(), running_.end(), e.tag));
    done_.notify_all();
  }
}

helper_pool& display_helpers() {
  // Never destroyed: at the end of the process its threads are left waiting, and nothing
  // of it is let go on the run's thread.
  static helper_pool* const pool = new helper_pool;
  return *pool;
}

namespace {
const state_registry::registrar reg{state_registry::rank::displays, "display helpers",
                                    [] { display_helpers().stop(); }};
}  // namespace

}  // namespace display_pages

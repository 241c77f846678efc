// The helper threads of the displays, kept from display to display: they take jobs in the
// order they were handed over, each job tagged with what it works on, so that a display
// can run the next job of its own on the calling thread while it waits, and can take back
// its jobs not begun and wait for the ones running before it lets their data go. The
// threads are started at the first need and end at stop() (the state registry's reset);
// at the end of the process they are left waiting. Jobs touch nothing shared and let no
// exception out. SIGINT, SIGTERM and SIGHUP stay with the run's thread.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace display_pages {

// The helpers' name (as the system shows it).
constexpr const char* helper_thread_name = "display helper";

class helper_pool {
 public:
  using job = std::function<void()>;
  helper_pool() = default;
  helper_pool(const helper_pool&) = delete;
  helper_pool& operator=(const helper_pool&) = delete;
  ~helper_pool() { stop(); }

  // Makes the helpers `count` (fewer where the system refuses a thread; more are ended,
  // their jobs done) and gives how many there are.
  size_t ensure(size_t count);
  size_t size();
  // Queues the jobs in their order, tagged `tag`: all of them, or none when it throws.
  void hand_over(const void* tag, std::vector<job> jobs);
  // Runs the first queued job here when it is tagged `tag`; false when there is none.
  bool run_one(const void* tag);
  // Takes back the queued jobs tagged `tag` and waits for the ones running.
  void drain(const void* tag);
  // Ends the helpers once the jobs queued are done.
  void stop();

 private:
  struct entry {
    const void* tag;
    job fn;
  };
  void work();
  void finished(const void* tag);
  std::mutex m_;
  std::condition_variable work_, done_;
  std::deque<entry> queue_;
  std::vector<std::thread> threads_;
  std::vector<const void*> running_;  // the tags of the jobs running, one entry each
  size_t idle_ = 0;                   // the helpers waiting for a job
  bool stopping_ = false;
};

// The helpers of the displays (one pool for the process).
helper_pool& display_helpers();

}  // namespace display_pages

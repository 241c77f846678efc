// The writer thread: a queue of pieces written in order with pwrite, buffers kept for reuse,
// the run's signals blocked on the thread.
#include "core/unit_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/run_signals.h"

namespace unit_writer {
namespace {

// Buffers kept for reuse: fresh memory costs more to touch than a buffer written before.
constexpr std::size_t spare_buffers = queue_bound / piece_size + 2;

// Writes n bytes at offset `at`, resuming after short writes; the error number or 0.
int write_all(int fd, const char* p, std::size_t n, int64_t at) {
  while (n > 0) {
    const ssize_t put = ::pwrite(fd, p, n, static_cast<off_t>(at));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno != 0 ? errno : EIO;
    if (put == 0) return EIO;
    p += put;
    n -= static_cast<std::size_t>(put);
    at += put;
  }
  return 0;
}

// Cuts the file to `at` bytes, resuming after interruptions; the error number or 0.
int cut_to(int fd, int64_t at) {
  while (::ftruncate(fd, static_cast<off_t>(at)) != 0)
    if (errno != EINTR) return errno != 0 ? errno : EIO;
  return 0;
}

// A deleted file's own bytes dropped before its last descriptor goes, when no name is left
// to it (another name would still show them); a failure changes nothing but the speed.
void drop_unnamed_bytes(int fd) {
  if (unnamed(fd)) (void)cut_to(fd, 0);
}

// Writes the piece unless its file has failed already; the first failure is kept. A write
// that finds the disk full is tried once more after the files let go by `frees_room` (when
// given) have given their room back.
void write_piece(const piece& p, writer* frees_room) {
  behind_file& f = *p.file;
  if (!p.release && f.errnum.load(std::memory_order_acquire) != 0) return;
  if (p.slow_us > 0) std::this_thread::sleep_for(std::chrono::microseconds(p.slow_us));
  if (p.release) {
    if (p.cut) drop_unnamed_bytes(f.fd);
    return;
  }
  int err = p.fault;
  if (err == 0 && p.cut) {
    err = cut_to(f.fd, p.at);
  } else if (err == 0 && p.reserve > 0) {
#if defined(__linux__)
    (void)::fallocate(f.fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(p.at), static_cast<off_t>(p.reserve));
#endif
    return;
  }
  if (err == 0) {
    const bool full = p.full_while_releasing && frees_room != nullptr && frees_room->busy();
    err = full ? ENOSPC : write_all(f.fd, p.bytes.data(), p.bytes.size(), p.at);
    if ((err == ENOSPC || err == EDQUOT) && frees_room != nullptr) {
      frees_room->drain();
      err = write_all(f.fd, p.bytes.data(), p.bytes.size(), p.at);  // written at its offsets again
    }
  }
  if (err != 0) f.errnum.store(err, std::memory_order_release);
}

}  // namespace

bool unnamed(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_nlink == 0;
}

behind_file::~behind_file() { ::close(fd); }

writer::writer(const char* name, writer* frees_room) : name_(name), frees_room_(frees_room) {
  spare_.reserve(spare_buffers);
}

writer::~writer() { stop(); }

void writer::start() {
  const run_signals::blocked_for_new_threads blocked;  // the run's signals stay with the run's thread
  try {
    thread_ = std::thread([this] { run(); });
#if defined(__linux__)
    pthread_setname_np(thread_.native_handle(), name_);  // named before anyone looks for it
#endif
  } catch (const std::system_error&) {
    in_place_ = true;
  }
}

uint64_t writer::hand_over(piece p) {
  const std::size_t n = p.bytes.size();
  std::unique_lock lock(m_);
  if (!thread_.joinable() && !in_place_) start();
  const uint64_t number = ++handed_;
  p.file->last = number;
  if (in_place_) {
    write_piece(p, frees_room_);
    written_ = number;
    if (p.bytes.capacity() > 0 && spare_.size() < spare_buffers) {
      p.bytes.clear();
      spare_.push_back(std::move(p.bytes));
    }
    return number;
  }
  done_.wait(lock, [&] {
    return (queued_ == 0 || queued_ + n <= queue_bound) && (!p.release || releases_ < release_bound);
  });
  queued_ += n;
  if (p.release) ++releases_;
  queue_.push_back(std::move(p));
  work_.notify_one();
  return number;
}

void writer::wait_for(uint64_t n) {
  std::unique_lock lock(m_);
  done_.wait(lock, [&] { return written_ >= n; });
}

void writer::drain() {
  uint64_t n = 0;
  {
    std::lock_guard lock(m_);
    n = handed_;
  }
  wait_for(n);
}

bool writer::busy() {
  std::lock_guard lock(m_);
  return written_ < handed_;
}

std::vector<char> writer::buffer() {
  std::vector<char> b;
  {
    std::lock_guard lock(m_);
    if (!spare_.empty()) {
      b = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (b.capacity() < piece_size) b.reserve(piece_size);
  return b;
}

void writer::give_back(std::vector<char> b) {
  if (b.capacity() == 0) return;
  b.clear();
  std::lock_guard lock(m_);
  if (spare_.size() < spare_buffers) spare_.push_back(std::move(b));
}

void writer::stop() {
  {
    std::lock_guard lock(m_);
    if (!thread_.joinable()) {
      spare_.clear();
      in_place_ = false;
      return;
    }
    ending_ = true;
  }
  work_.notify_one();
  thread_.join();
  std::lock_guard lock(m_);
  ending_ = false;
  spare_.clear();
}

void writer::run() {
  std::unique_lock lock(m_);
  for (;;) {
    work_.wait(lock, [&] { return ending_ || !queue_.empty(); });
    if (queue_.empty()) return;  // ending, and everything written
    piece p = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    write_piece(p, frees_room_);
    // The last piece of a closed unit closes its descriptor, outside the lock: letting a
    // deleted file go may wait for the writeback of its pages.
    p.file.reset();
    lock.lock();
    queued_ -= p.bytes.size();
    if (p.release) --releases_;
    ++written_;
    // The spare list has room reserved for every buffer: keeping one never allocates.
    if (p.bytes.capacity() > 0 && spare_.size() < spare_buffers) {
      p.bytes.clear();
      spare_.push_back(std::move(p.bytes));
    }
    done_.notify_all();
  }
}

}  // namespace unit_writer

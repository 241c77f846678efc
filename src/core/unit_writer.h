// The writer thread of the unit layer: the bytes of output files written behind the run.
// The unit layer hands over pieces of bytes, each to go at a byte offset of a file; one
// thread writes them in the order they were handed over, while the run goes on. What it
// shares with the run is its own queue only: a piece carries its file's descriptor (a
// duplicate, owned by the file's record) and the file's failure, which the thread sets and
// the unit layer raises on the run's thread. The memory queued is bounded: a hand-over
// beyond the bound waits. SIGINT, SIGTERM and SIGHUP stay with the run's thread.
// Nothing here stops the run. A second writer, the releaser, lets go of deleted files.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace unit_writer {

// The bytes of a piece and the size of the pieces gathered by the unit layer.
constexpr std::size_t piece_size = std::size_t{1} << 20;
// The memory that may be queued at once.
constexpr std::size_t queue_bound = std::size_t{32} << 20;
// The descriptors of deleted files that may wait in the queue to be let go at once.
constexpr std::size_t release_bound = 16;
// The threads' names, as the system shows them: the writer, and the releaser, which lets
// go of deleted files apart, so that a file's release never holds up the writes after it.
constexpr const char* thread_name = "unit writer";
constexpr const char* releaser_name = "unit releaser";

// Whether the file open on the descriptor has no name left (deleted, with no other link).
bool unnamed(int fd);

// A file written behind: its own descriptor (closed when the last piece is written and the
// unit has let it go) and the error number of the first write that failed (0 none). After
// a failure the file's later pieces are dropped: its data are lost and the run says so.
struct behind_file {
  explicit behind_file(int descriptor) : fd(descriptor) {}
  ~behind_file();
  behind_file(const behind_file&) = delete;
  behind_file& operator=(const behind_file&) = delete;
  const int fd;
  std::atomic<int> errnum{0};
  uint64_t last = 0;  // the number of its last piece handed over (the run's thread only)
};

// One piece: `bytes` to go at byte offset `at` of the file; with `reserve` > 0, a request
// to set aside room for that many bytes from `at` (a hint: a refusal is ignored); with
// `cut`, the file cut to `at` bytes (a replaced file's old bytes: a failure is the file's
// as a failed write's is); with `release`, nothing but the descriptor let go once the
// pieces before it are written (a deleted file's last reference, whose release may wait for
// the writeback of its pages), and with `cut` too, the file's bytes dropped first when no
// name is left to it (none of them is then written back; a failure is ignored). A test may
// have the write or the cut fail with `fault`, or take `slow_us` microseconds more (a slow
// disk: a write, a cut or a release), or with `full_while_releasing` find the disk full as
// long as the writer that frees room has releases still to do.
struct piece {
  std::shared_ptr<behind_file> file;
  int64_t at = 0;
  std::vector<char> bytes;
  int64_t reserve = 0;
  bool cut = false;
  bool release = false;
  int fault = 0;
  int slow_us = 0;
  bool full_while_releasing = false;
};

class writer {
 public:
  // `frees_room`: the writer that lets go of deleted files, whose room comes back only once
  // it has let them go. A write that finds the disk full waits until it has let go of every
  // file handed to it so far, and is tried once more.
  explicit writer(const char* name = thread_name, writer* frees_room = nullptr);
  ~writer();
  writer(const writer&) = delete;
  writer& operator=(const writer&) = delete;
  // Queues the piece (waiting while the queue is full, or a release while release_bound of
  // them wait) and gives its number, which is also recorded as the file's last. Where no
  // thread can be started the piece is written at once.
  uint64_t hand_over(piece p);
  // Waits until the piece numbered `n` and every piece before it are written.
  void wait_for(uint64_t n);
  // Waits until every piece handed over so far is written.
  void drain();
  // Whether pieces handed over are still to be written.
  bool busy();
  // An empty buffer with room for a piece (one written before, when there is one).
  std::vector<char> buffer();
  // Takes back a buffer that was not handed over.
  void give_back(std::vector<char> b);
  // Writes everything queued and ends the thread; the next hand-over starts it again.
  void stop();

 private:
  void run();
  void start();
  const char* name_;
  writer* const frees_room_;
  std::mutex m_;
  std::condition_variable work_, done_;
  std::deque<piece> queue_;
  std::size_t queued_ = 0;  // bytes queued, the piece being written included
  std::size_t releases_ = 0;  // releases queued, the one being let go included
  uint64_t handed_ = 0, written_ = 0;
  bool ending_ = false;
  bool in_place_ = false;  // no thread could be started: pieces are written at once
  std::vector<std::vector<char>> spare_;
  std::thread thread_;
};

}  // namespace unit_writer

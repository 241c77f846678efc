// Byte-level access to a header-array file open for stream access. Positions are 1-based
// byte positions; each unit has a current position (where the next read or write goes),
// as a stream read or write without a position uses it. Every record on a header-array
// file is framed by its payload length L as a little-endian int32 before and after it.
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace har_stream {

// The current position of the unit (1 when nothing was read or written yet).
int64_t current_pos(int32_t unit);
// Puts the unit at `pos` (a positioned read without items).
void set_pos(int32_t unit, int64_t pos);
// Size of the file in bytes (0 when unknown).
int64_t file_size(int32_t unit);
// "STREAM" when the unit is open for stream access, else its access word in upper case.
std::string access_word(int32_t unit);
// Forgets the unit's position (the unit was closed). A position kept for a file that is
// no longer the one open on the unit is never used.
void forget(int32_t unit);

// Reads data.size() bytes at pos (at the current position when pos < 1); returns the I/O
// status (end of file when the bytes are not all there). On success the current position
// moves after them.
int read_bytes(int32_t unit, int64_t pos, std::span<std::byte> data);
// Writes the bytes at pos (current position when pos < 1); the current position moves after.
int write_bytes(int32_t unit, int64_t pos, std::span<const std::byte> data);

// Sequential field reads from the current position, as a stream read statement reads its
// items; the first failing read sets ios and later reads give zeros.
class field_reader {
 public:
  explicit field_reader(int32_t unit) : unit_(unit) {}
  int32_t i32();
  int64_t i64();
  float f32();
  double f64();
  bool logical();                  // four bytes, true when not all zero
  std::string chars(int64_t n);
  void bytes(std::span<std::byte> out);
  int ios() const { return ios_; }
  int64_t consumed() const { return consumed_; }

 private:
  int32_t unit_;
  int ios_ = 0;
  int64_t consumed_ = 0;
};

// Field reads as field_reader does them (from the current position; the first failing
// read sets ios and later ones give zeros), without copies: while a read_window of the
// unit lives, the fields come from its buffer. A text is a view valid until the next
// read through the cursor or the unit.
class cursor {
 public:
  explicit cursor(int32_t unit) : unit_(unit) {}
  int32_t i32();
  int64_t i64();
  bool logical() { return i32() != 0; }
  std::string_view text(int64_t n);
  int ios() const { return ios_; }

 private:
  const std::byte* take(int64_t n);
  int32_t unit_;
  int ios_ = 0;
  std::vector<std::byte> scratch_;  // the fields when no window serves them
};

// Builds a record payload little-endian field by field.
class record_builder {
 public:
  record_builder& i32(int32_t v);
  record_builder& i64(int64_t v);
  record_builder& f32(float v);
  record_builder& f64(double v);
  record_builder& logical(bool v);
  // Exactly n characters: the text cut or padded with blanks.
  record_builder& chars(std::string_view text, size_t n);
  record_builder& chars(std::string_view text) { return chars(text, text.size()); }
  record_builder& bytes(std::span<const std::byte> b);
  const std::vector<std::byte>& payload() const { return buf_; }
  size_t size() const { return buf_.size(); }
  void clear() { buf_.clear(); }

 private:
  std::vector<std::byte> buf_;
};

// Writes one framed record (L, payload, L) at the current position; returns the I/O status.
int write_framed(int32_t unit, std::span<const std::byte> payload);

// Little-endian decoding of a payload buffer.
int32_t get_i32(std::span<const std::byte> b, size_t at);
int64_t get_i64(std::span<const std::byte> b, size_t at);
float get_f32(std::span<const std::byte> b, size_t at);

// One whole record read at the current position: its leading length, payload and
// trailing length. When the leading length is negative or the record would run past the
// end of the file, nothing more is read and ios is the end-of-file status.
struct framed_record {
  int32_t len = 0;
  int32_t len1 = 0;
  std::vector<std::byte> payload;
  int ios = 0;
};
framed_record read_framed(int32_t unit);

}  // namespace har_stream

namespace har_stream {
// Bytes of the file from the current position to its end.
int64_t remaining(int32_t unit);

// Writes (fills) the pieces one after another at pos (current position when pos < 1),
// with one gathered (scattered) transfer where the file allows; the current position
// moves after them. Statuses as read_bytes and write_bytes.
int write_pieces(int32_t unit, int64_t pos, std::span<const std::span<const std::byte>> pieces);
int read_pieces(int32_t unit, int64_t pos, std::span<const std::span<std::byte>> pieces);
// The next n bytes from the current position are about to be written: a large write has
// its room set aside by the file system at once (a hint; nothing on the file changes).
void reserve(int32_t unit, int64_t n);

// The T stored little-endian at `at` (sizeof(T) bytes).
template <typename T>
T load_le(const std::byte* at) {
  T v;
  std::memcpy(&v, at, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) {
    auto* p = reinterpret_cast<unsigned char*>(&v);
    std::reverse(p, p + sizeof(T));
  }
  return v;
}

// Stores v little-endian at `at` (sizeof(T) bytes).
template <typename T>
void store_le(std::byte* at, T v) {
  std::memcpy(at, &v, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) std::reverse(at, at + sizeof(T));
}

// Gathers whole framed records and writes them from the unit's current position with
// gathered writes: the framing and converted values are gathered in a buffer kept from
// one sink to the next, values whose memory layout is the file's are sent from the
// caller's array itself, so that each value is copied at most once. The records reach
// the file in order; nothing is written between records but them. The owner flushes
// before it asks for the position or writes by other means; the destructor writes the
// whole records gathered.
class record_sink {
 public:
  explicit record_sink(int32_t unit);
  ~record_sink();
  record_sink(const record_sink&) = delete;
  record_sink& operator=(const record_sink&) = delete;
  // Starts a record whose payload is len bytes (its leading length).
  void begin(int64_t len);
  // Ends the record (its trailing length); gives the I/O status of the write, when the
  // gathered records went to the file, else 0.
  int end();
  void blanks(size_t n) { std::fill_n(room(n), n, std::byte{' '}); }
  void i32(int32_t v) { store_le(room(4), v); }
  void i64(int64_t v) { store_le(room(8), v); }
  // Values in file byte order (little-endian), copied.
  template <typename T>
  void values(const T* p, size_t n) {
    std::byte* at = room(n * sizeof(T));
    if constexpr (std::endian::native == std::endian::little) {
      if (n > 0) std::memcpy(at, p, n * sizeof(T));
    } else {
      for (size_t k = 0; k < n; ++k) store_le(at + k * sizeof(T), p[k]);
    }
  }
  // Values sent from the caller's memory, which must stay unchanged until the sink
  // flushes or ends (copied where the byte order differs).
  template <typename T>
  void values_in_place(const T* p, size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
      add_outside(reinterpret_cast<const std::byte*>(p), n * sizeof(T));
    } else {
      values(p, n);
    }
  }
  // Values of file type F from an array of M: sent in place where the memory layout is the
  // file's, else converted (conv) straight into the gathered record.
  template <typename F, typename M, typename Conv>
  void values_as(const M* p, size_t n, Conv conv) {
    if constexpr (std::is_same_v<F, M>) {
      values_in_place(p, n);
    } else {
      std::byte* at = room(n * sizeof(F));
      for (size_t k = 0; k < n; ++k) store_le(at + k * sizeof(F), static_cast<F>(conv(p[k])));
    }
  }
  // n bytes of the open record for the caller to fill; valid until the next addition.
  std::byte* room(size_t n);
  // Drops the open record (it never reaches the file).
  void drop_open();
  // Writes the whole records gathered; gives the I/O status.
  int flush();

 private:
  // A piece of the output: bytes of buf_ from `at`, or outside memory when `outside`.
  struct piece {
    const std::byte* outside = nullptr;
    size_t at = 0;
    size_t len = 0;
  };
  void add_outside(const std::byte* p, size_t n);
  int32_t unit_;
  int64_t len_ = 0;
  bool open_ = false;       // a record is begun and not ended
  size_t rec_piece_ = 0;    // the open record's first piece
  size_t rec_buf_ = 0;      // where the open record's bytes begin in buf_
  std::vector<piece> pieces_;
  std::vector<std::byte> buf_;
};

// While it lives, reads of the unit are served from a window of the file read in large
// pieces, and the position and size are kept here: for walking a file record by record
// (its index is built) without a call to the file per field. The unit must not be written
// meanwhile; a write ends the window.
class read_window {
 public:
  explicit read_window(int32_t unit);
  ~read_window();
  read_window(const read_window&) = delete;
  read_window& operator=(const read_window&) = delete;

 private:
  bool owner_ = false;  // false when another window was active already
};

// While a read_window of the unit lives: the bytes [pos, pos + n) of its file as the window
// holds them (read in where it does not hold them), n below 64 KiB; `held` receives how
// many bytes from pos the window holds (at least n). Null when the unit has no window or
// the bytes are not all in the file. The unit's position stays; the bytes are valid until
// the next read through the window. For walks that read many small fields in place.
const std::byte* window_bytes(int32_t unit, int64_t pos, int64_t n, int64_t& held);
}  // namespace har_stream

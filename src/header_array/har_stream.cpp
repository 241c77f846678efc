// Byte access to stream units with a current position per unit, a read window for jumps over data
// records, field readers and cursors, record builders and the framed-record sink.
#include "header_array/har_stream.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <map>

#include "core/state_registry.h"
#include "core/unit_io.h"

namespace har_stream {

namespace {
// The current position of each unit, with the file it belongs to: a position kept for
// another file that was open on the unit before is not used.
struct unit_position {
  std::string file;
  int64_t pos = 1;
};
std::map<int32_t, unit_position>& positions() {
  static std::map<int32_t, unit_position> p;
  return p;
}

// The read window of read_window: one unit at a time.
struct window_state {
  bool active = false;
  int32_t unit = 0;
  std::string file;
  int64_t pos = 1;       // current position of the unit
  int64_t size = 0;      // size of the file
  int64_t start = 1;     // position of buf[0]
  int64_t held = 0;      // bytes of buf that hold the file's bytes from start
  std::string access;    // the unit's access word in upper case
  // Kept from one window to the next at the largest size read, so that a walk touches no
  // fresh memory and no read clears bytes it is about to fill.
  std::vector<std::byte> buf;
};
window_state& window() {
  static window_state w;
  return w;
}
constexpr size_t window_chunk = size_t{256} << 10;
// A jump over a data record reads its trailing length and the next record's head, and
// after a data block the next header's first records: a piece well within one block of
// the file, which a single read serves.
constexpr int64_t jump_piece = 512;

bool windowed(int32_t unit) { return window().active && window().unit == unit; }

// Ends the window: the position goes back to the table of positions.
void close_window() {
  window_state& w = window();
  if (!w.active) return;
  w.active = false;
  positions()[w.unit] = unit_position{w.file, w.pos};
  w.held = 0;
}

// The bytes [pos, pos + n) held in the window (read from the file where they are not
// held), for n below the window's size; null with ios set when they are not all in the
// file. Valid until the next read through the window.
const std::byte* window_span(window_state& w, int64_t pos, int64_t n, int& ios) {
  ios = unit_io::iostat_ok;
  if (pos < 1) {
    ios = unit_io::iostat_bad_position;
    return nullptr;
  }
  if (pos - 1 > w.size || w.size - (pos - 1) < n) {
    ios = unit_io::iostat_end;
    return nullptr;
  }
  const int64_t have = w.held;
  if (pos < w.start || pos + n > w.start + have) {
    // A jump forward past what the window holds (a walk over data records, whose values
    // it skips) reads a small piece; reading on from the window's end reads a large one.
    const int64_t piece = pos > w.start + have ? std::max<int64_t>(n, jump_piece) : static_cast<int64_t>(window_chunk);
    const int64_t take = std::min<int64_t>(piece, w.size - (pos - 1));
    if (w.buf.size() < static_cast<size_t>(take)) w.buf.resize(static_cast<size_t>(take));
    // Read straight into the window: exactly the bytes asked for, without a pass through
    // the unit's own buffer (which a jump would refill whole).
    const std::span<std::byte> into[] = {std::span<std::byte>(w.buf.data(), static_cast<size_t>(take))};
    w.held = 0;
    ios = unit_io::read_stream_scatter(w.unit, pos, into);
    if (ios != unit_io::iostat_ok) return nullptr;
    w.start = pos;
    w.held = take;
  }
  return w.buf.data() + (pos - w.start);
}

// A read through the window, with the statuses of a read from the file.
int window_read(window_state& w, int64_t pos, std::span<std::byte> data) {
  const int64_t n = static_cast<int64_t>(data.size());
  int ios = unit_io::iostat_ok;
  if (n >= static_cast<int64_t>(window_chunk) && pos >= 1 && pos - 1 <= w.size && w.size - (pos - 1) >= n) {
    ios = unit_io::read_stream(w.unit, pos, data);
    if (ios == unit_io::iostat_ok) w.pos = pos + n;
    return ios;
  }
  const std::byte* p = window_span(w, pos, n, ios);
  if (p == nullptr) return ios;
  if (n > 0) std::memcpy(data.data(), p, static_cast<size_t>(n));
  w.pos = pos + n;
  return unit_io::iostat_ok;
}

template <typename T>
T load(std::span<const std::byte> b, size_t at) {
  return at + sizeof(T) <= b.size() ? load_le<T>(b.data() + at) : T{};
}

template <typename T>
void store(std::vector<std::byte>& buf, T v) {
  std::byte tmp[sizeof(T)];
  std::memcpy(tmp, &v, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) std::reverse(tmp, tmp + sizeof(T));
  buf.insert(buf.end(), tmp, tmp + sizeof(T));
}
}  // namespace

int64_t current_pos(int32_t unit) {
  if (windowed(unit)) return window().pos;
  auto it = positions().find(unit);
  if (it == positions().end() || it->second.file != unit_io::name_of(unit)) return 1;
  return it->second.pos;
}

void set_pos(int32_t unit, int64_t pos) {
  if (windowed(unit)) {
    window().pos = pos;
    return;
  }
  positions()[unit] = unit_position{unit_io::name_of(unit), pos};
}

int64_t file_size(int32_t unit) {
  if (windowed(unit)) return window().size;
  const unit_io::unit_inquiry q = unit_io::inquire(unit);
  return q.size < 0 ? 0 : q.size;
}

std::string access_word(int32_t unit) {
  if (windowed(unit)) return window().access;
  std::string a = unit_io::inquire(unit).access;
  for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return a;
}

void forget(int32_t unit) {
  if (windowed(unit)) close_window();
  positions().erase(unit);
}
namespace {
// The head of a record that a header writer sent to a unit open for unformatted
// sequential records, until the rest of the record comes.
std::map<int32_t, std::vector<std::byte>>& partial_records() {
  static std::map<int32_t, std::vector<std::byte>> p;
  return p;
}
const state_registry::registrar reg{state_registry::rank::header_array, "har_stream", [] {
  close_window();
  positions().clear();
  partial_records().clear();
}};

// A header written on a file of the older sequential binary form, open for unformatted
// sequential records: its records have the framing of header-array records, so the framed
// records the header writers send become the unit's next records, each written whole once
// all its bytes have come.
int write_as_records(int32_t unit, std::span<const std::span<const std::byte>> pieces) {
  std::vector<std::byte>& held = partial_records()[unit];
  for (const auto& p : pieces) held.insert(held.end(), p.begin(), p.end());
  size_t at = 0;
  int ios = unit_io::iostat_ok;
  while (ios == unit_io::iostat_ok && held.size() - at >= 4) {
    const int32_t len = load_le<int32_t>(held.data() + at);
    if (len < 0) {
      ios = unit_io::iostat_corrupt_record;
      break;
    }
    const size_t whole = static_cast<size_t>(len) + 8;
    if (held.size() - at < whole) break;
    if (load_le<int32_t>(held.data() + at + 4 + static_cast<size_t>(len)) != len) {
      ios = unit_io::iostat_corrupt_record;
      break;
    }
    ios = unit_io::write_record(unit, std::span<const std::byte>(held.data() + at + 4, static_cast<size_t>(len)));
    at += whole;
  }
  held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(at));
  if (held.empty() || ios != unit_io::iostat_ok) partial_records().erase(unit);
  return ios;
}
}  // namespace

int read_bytes(int32_t unit, int64_t pos, std::span<std::byte> data) {
  if (pos < 1) pos = current_pos(unit);
  if (windowed(unit)) return window_read(window(), pos, data);
  if (data.empty()) {
    set_pos(unit, pos);
    return unit_io::iostat_ok;
  }
  const int ios = unit_io::read_stream(unit, pos, data);
  if (ios == unit_io::iostat_ok) set_pos(unit, pos + static_cast<int64_t>(data.size()));
  return ios;
}

int write_bytes(int32_t unit, int64_t pos, std::span<const std::byte> data) {
  if (pos < 1) pos = current_pos(unit);
  if (windowed(unit)) close_window();
  int ios = data.empty() ? unit_io::iostat_ok : unit_io::write_stream(unit, pos, data);
  if (ios == unit_io::iostat_wrong_access) ios = write_as_records(unit, std::span(&data, 1));
  if (ios == unit_io::iostat_ok) set_pos(unit, pos + static_cast<int64_t>(data.size()));
  return ios;
}

int write_pieces(int32_t unit, int64_t pos, std::span<const std::span<const std::byte>> pieces) {
  if (pos < 1) pos = current_pos(unit);
  if (windowed(unit)) close_window();
  int64_t n = 0;
  for (const auto& p : pieces) n += static_cast<int64_t>(p.size());
  int ios = n == 0 ? unit_io::iostat_ok : unit_io::write_stream_gather(unit, pos, pieces);
  if (ios == unit_io::iostat_wrong_access) ios = write_as_records(unit, pieces);
  if (ios == unit_io::iostat_ok) set_pos(unit, pos + n);
  return ios;
}

void reserve(int32_t unit, int64_t n) {
  // Below this the reservation costs more than it saves.
  constexpr int64_t worth_reserving = int64_t{1} << 20;
  if (n >= worth_reserving) unit_io::reserve_stream(unit, current_pos(unit), n);
}

int read_pieces(int32_t unit, int64_t pos, std::span<const std::span<std::byte>> pieces) {
  if (pos < 1) pos = current_pos(unit);
  int64_t n = 0;
  for (const auto& p : pieces) n += static_cast<int64_t>(p.size());
  if (windowed(unit)) {
    window_state& w = window();
    if (pos < 1) return unit_io::iostat_bad_position;
    if (pos - 1 > w.size || w.size - (pos - 1) < n) return unit_io::iostat_end;
    int64_t at = pos;
    for (const auto& p : pieces) {
      if (const int ios = window_read(w, at, p); ios != unit_io::iostat_ok) return ios;
      at += static_cast<int64_t>(p.size());
    }
    return unit_io::iostat_ok;
  }
  const int ios = unit_io::read_stream_scatter(unit, pos, pieces);
  if (ios == unit_io::iostat_ok) set_pos(unit, pos + n);
  return ios;
}

void field_reader::bytes(std::span<std::byte> out) {
  if (ios_ != 0) {
    std::fill(out.begin(), out.end(), std::byte{0});
    return;
  }
  ios_ = read_bytes(unit_, 0, out);
  if (ios_ != 0) std::fill(out.begin(), out.end(), std::byte{0});
  consumed_ += static_cast<int64_t>(out.size());
}

namespace {
// The next field of T's size, little-endian.
template <class T>
T next_field(field_reader& r) {
  std::byte b[sizeof(T)];
  r.bytes(b);
  return load<T>(b, 0);
}
}  // namespace

int32_t field_reader::i32() { return next_field<int32_t>(*this); }
int64_t field_reader::i64() { return next_field<int64_t>(*this); }
float field_reader::f32() { return next_field<float>(*this); }
double field_reader::f64() { return next_field<double>(*this); }
bool field_reader::logical() { return i32() != 0; }
std::string field_reader::chars(int64_t n) {
  if (n <= 0) return {};
  std::string s(static_cast<size_t>(n), '\0');
  bytes(std::as_writable_bytes(std::span<char>(s)));
  return s;
}

const std::byte* cursor::take(int64_t n) {
  if (ios_ == 0 && windowed(unit_) && n < static_cast<int64_t>(window_chunk)) {
    window_state& w = window();
    const std::byte* p = window_span(w, w.pos, n, ios_);
    if (p != nullptr) {
      w.pos += n;
      return p;
    }
  } else if (ios_ == 0) {
    scratch_.resize(static_cast<size_t>(n));
    ios_ = read_bytes(unit_, 0, scratch_);
    if (ios_ == 0) return scratch_.data();
  }
  // After a failed read every field is zeros.
  scratch_.assign(static_cast<size_t>(n), std::byte{0});
  return scratch_.data();
}
int32_t cursor::i32() { return load<int32_t>(std::span<const std::byte>(take(4), 4), 0); }
int64_t cursor::i64() { return load<int64_t>(std::span<const std::byte>(take(8), 8), 0); }
std::string_view cursor::text(int64_t n) {
  if (n <= 0) return {};
  return {reinterpret_cast<const char*>(take(n)), static_cast<size_t>(n)};
}

record_builder& record_builder::i32(int32_t v) { store(buf_, v); return *this; }
record_builder& record_builder::i64(int64_t v) { store(buf_, v); return *this; }
record_builder& record_builder::f32(float v) { store(buf_, v); return *this; }
record_builder& record_builder::f64(double v) { store(buf_, v); return *this; }
record_builder& record_builder::logical(bool v) { store(buf_, static_cast<int32_t>(v ? 1 : 0)); return *this; }
record_builder& record_builder::chars(std::string_view text, size_t n) {
  for (size_t k = 0; k < n; ++k) buf_.push_back(static_cast<std::byte>(k < text.size() ? text[k] : ' '));
  return *this;
}
record_builder& record_builder::bytes(std::span<const std::byte> b) {
  buf_.insert(buf_.end(), b.begin(), b.end());
  return *this;
}

int write_framed(int32_t unit, std::span<const std::byte> payload) {
  std::vector<std::byte> rec;
  rec.reserve(payload.size() + 8);
  store(rec, static_cast<int32_t>(payload.size()));
  rec.insert(rec.end(), payload.begin(), payload.end());
  store(rec, static_cast<int32_t>(payload.size()));
  return write_bytes(unit, 0, rec);
}

int32_t get_i32(std::span<const std::byte> b, size_t at) { return load<int32_t>(b, at); }
int64_t get_i64(std::span<const std::byte> b, size_t at) { return load<int64_t>(b, at); }
float get_f32(std::span<const std::byte> b, size_t at) { return load<float>(b, at); }
double get_f64(std::span<const std::byte> b, size_t at) { return load<double>(b, at); }

framed_record read_framed(int32_t unit) {
  framed_record r;
  const int64_t pos = current_pos(unit);
  std::byte lb[4];
  r.ios = read_bytes(unit, pos, lb);
  if (r.ios != 0) return r;
  r.len = load<int32_t>(lb, 0);
  r.len1 = r.len;
  // A length that the file cannot hold is never used to size a buffer.
  if (r.len < 0 || pos + 8 + static_cast<int64_t>(r.len) - 1 > file_size(unit)) {
    r.ios = unit_io::iostat_end;
    return r;
  }
  r.payload.resize(static_cast<size_t>(r.len) + 4);
  r.ios = read_bytes(unit, pos + 4, r.payload);
  if (r.ios != 0) return r;
  r.len1 = load<int32_t>(r.payload, static_cast<size_t>(r.len));
  r.payload.resize(static_cast<size_t>(r.len));
  return r;
}

}  // namespace har_stream

namespace har_stream {
int64_t remaining(int32_t unit) {
  const int64_t r = file_size(unit) - current_pos(unit) + 1;
  return r < 0 ? 0 : r;
}
}  // namespace har_stream

namespace har_stream {

namespace {
// The sinks' buffer, kept from one sink to the next so that writing many headers does not
// allocate and touch fresh memory each time (empty while a sink holds it).
std::vector<std::byte>& kept_buffer() {
  static std::vector<std::byte> b;
  return b;
}
// Gathered bytes (buffer or outside) after which an ended record sends what is gathered,
// and the bytes of buffer after which it does so.
constexpr size_t send_pieces = 1000;
constexpr size_t send_buffered = size_t{1} << 20;
}  // namespace

record_sink::record_sink(int32_t unit) : unit_(unit) {
  buf_.swap(kept_buffer());
  buf_.clear();
}

record_sink::~record_sink() {
  // A stop in the middle of a block leaves on the file the whole records before it, as
  // record-by-record writing would.
  drop_open();
  if (!pieces_.empty()) flush();
  buf_.clear();
  if (buf_.capacity() > kept_buffer().capacity()) buf_.swap(kept_buffer());
}

std::byte* record_sink::room(size_t n) {
  const size_t at = buf_.size();
  buf_.resize(at + n);
  if (!pieces_.empty() && pieces_.back().outside == nullptr && pieces_.back().at + pieces_.back().len == at) {
    pieces_.back().len += n;
  } else {
    pieces_.push_back({nullptr, at, n});
  }
  return buf_.data() + at;
}

void record_sink::add_outside(const std::byte* p, size_t n) {
  if (n > 0) pieces_.push_back({p, 0, n});
}

void record_sink::begin(int64_t len) {
  rec_piece_ = pieces_.size();
  rec_buf_ = buf_.size();
  open_ = true;
  len_ = len;
  // The record starts a piece of its own, so that it can be kept or dropped whole.
  buf_.resize(rec_buf_ + 4);
  store_le(buf_.data() + rec_buf_, static_cast<int32_t>(len));
  pieces_.push_back({nullptr, rec_buf_, 4});
}

int record_sink::end() {
  i32(static_cast<int32_t>(len_));
  open_ = false;
  return pieces_.size() >= send_pieces || buf_.size() >= send_buffered ? flush() : 0;
}

void record_sink::drop_open() {
  if (!open_) return;
  pieces_.resize(rec_piece_);
  buf_.resize(rec_buf_);
  open_ = false;
}

int record_sink::flush() {
  // Only whole records: a record still open stays gathered.
  const size_t n = open_ ? rec_piece_ : pieces_.size();
  int ios = 0;
  if (n > 0) {
    std::vector<std::span<const std::byte>> spans;
    spans.reserve(n);
    for (size_t k = 0; k < n; ++k) {
      const piece& p = pieces_[k];
      spans.emplace_back(p.outside != nullptr ? p.outside : buf_.data() + p.at, p.len);
    }
    ios = write_pieces(unit_, 0, spans);
  }
  if (!open_) {
    pieces_.clear();
    buf_.clear();
    return ios;
  }
  // Keep the open record's pieces and bytes, moved to the front.
  pieces_.erase(pieces_.begin(), pieces_.begin() + static_cast<std::ptrdiff_t>(n));
  buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(rec_buf_));
  for (piece& p : pieces_) {
    if (p.outside == nullptr) p.at -= rec_buf_;
  }
  rec_piece_ = 0;
  rec_buf_ = 0;
  return ios;
}

read_window::read_window(int32_t unit) {
  window_state& w = window();
  if (w.active) return;
  w.active = true;
  owner_ = true;
  w.unit = unit;
  // The position and size as they are now: nothing writes the unit while the window lives.
  w.file = unit_io::name_of(unit);
  const auto it = positions().find(unit);
  w.pos = it == positions().end() || it->second.file != w.file ? 1 : it->second.pos;
  const unit_io::unit_inquiry q = unit_io::inquire(unit);
  w.size = q.size < 0 ? 0 : q.size;
  w.access = q.access;
  for (char& c : w.access) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  w.start = 1;
  w.held = 0;
}

read_window::~read_window() {
  if (owner_ && window().active) close_window();
}

const std::byte* window_bytes(int32_t unit, int64_t pos, int64_t n, int64_t& held) {
  held = 0;
  if (!windowed(unit) || n < 0 || n >= int64_t{1} << 16) return nullptr;
  window_state& w = window();
  int ios = unit_io::iostat_ok;
  const std::byte* p = window_span(w, pos, n, ios);
  if (p != nullptr) held = w.start + w.held - pos;
  return p;
}

}  // namespace har_stream

// Growable 1-based lists (modules qd_list_str, qd_list_int, qd_list_ch32). The three
// share one implementation; they differ in what they store and in how they report misuse.
#include "core/qd_list.h"

#include <cstdio>
#include <limits>
#include <new>

#include "core/run_stop.h"
#include "core/unit_io.h"

namespace qd_list_detail {

message_line& message_line::text(std::string_view piece) {
  if (after_number_) line_ += ' ';
  line_.append(piece);
  first_ = false;
  after_number_ = false;
  return *this;
}

message_line& message_line::number(int64_t value, int width) {
  if (!first_) line_ += ' ';
  const std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width)
    line_.append(static_cast<size_t>(width) - digits.size(), ' ');
  line_ += digits;
  first_ = false;
  after_number_ = true;
  return *this;
}

void message_line::write() const {
  unit_io::terminal_flush();
  std::fwrite(line_.data(), 1, line_.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void halt_without_text(std::string_view what) {
  unit_io::terminal_flush();
  std::fflush(stdout);
  throw run_stop(exit_internal, std::string(what));
}

namespace {

[[noreturn]] void allocation_stop() {
  unit_io::terminal_flush();
  std::fputs("Allocation would exceed memory limit\n", stderr);
  std::fflush(stderr);
  throw run_stop(exit_error, "Allocation would exceed memory limit");
}

// How one list type reports misuse: list_str writes a message line and mostly halts
// without a text; list_int and list_ch32 halt with a text and no line.
enum class flavour { str, plain };

template <typename H>
bool is_created(const H& list) {
  return list.list_p && list.list_p->list_size >= 0;
}

template <typename H>
auto& store_of(const H& list) {
  if (!is_created(list)) qd_halt("list is not initialized");
  return *list.list_p;
}

template <typename H>
[[noreturn]] void out_of_bounds(const H& list, flavour f, std::string_view operation, int32_t pos,
                                const char* str_halt, const char* plain_halt) {
  if (f == flavour::plain) qd_halt(plain_halt);
  message_line line;
  line.text(operation)
      .text(" List '")
      .text(list.list_name.view())
      .text("' out of bounds at pos ")
      .number(pos)
      .text(" size=")
      .number(list.list_p->list_size);
  line.write();
  if (str_halt != nullptr) qd_halt(str_halt);
  halt_without_text(line.line());
}

template <typename H>
H create(std::optional<int32_t> volume, std::optional<std::string_view> lname) {
  using store_t = typename decltype(H::list_p)::element_type;
  const int32_t vol = volume.value_or(20);
  // A capacity of 0 could never grow by doubling.
  if (vol < 1) qd_halt("list volume must be at least 1");
  H list;
  try {
    list.list_p = std::make_shared<store_t>();
    list.list_p->slots.resize(static_cast<size_t>(vol));
  } catch (const std::bad_alloc&) {
    allocation_stop();
  }
  list.list_p->list_size = 0;
  list.list_p->list_vol = vol;
  list.list_name = m_str::str(lname.value_or("UKNOWN"));
  return list;
}

// Replaces the slot array by one of newsize slots holding elements 1..size.
template <typename T>
void change_volume(list_store<T>& s, int64_t newsize) {
  if (newsize > std::numeric_limits<int32_t>::max()) allocation_stop();
  try {
    std::vector<T> slots(static_cast<size_t>(newsize));
    for (int32_t k = 0; k < s.list_size; ++k) slots[k] = std::move(s.slots[k]);
    s.slots.swap(slots);
  } catch (const std::bad_alloc&) {
    allocation_stop();
  }
  s.list_vol = static_cast<int32_t>(newsize);
}

template <typename T>
int32_t capacity(const list_store<T>& s) {
  return static_cast<int32_t>(s.slots.size());
}

template <typename H, typename T>
void append(H& list, T val, bool by_vol) {
  auto& s = store_of(list);
  const int32_t limit = by_vol ? s.list_vol : capacity(s);
  if (s.list_size >= limit) change_volume(s, 2 * static_cast<int64_t>(s.list_size));
  s.slots[s.list_size] = std::move(val);
  ++s.list_size;
}

template <typename H, typename T>
void insert(H& list, T val, int32_t pos, flavour f) {
  auto& s = store_of(list);
  if (pos < 1 || pos > s.list_size + 1)
    out_of_bounds(list, f, "Insert", pos, nullptr, "entry out of bounds");
  if (s.list_size >= capacity(s)) change_volume(s, 2 * static_cast<int64_t>(s.list_size));
  for (int32_t k = s.list_size; k >= pos; --k) s.slots[k] = std::move(s.slots[k - 1]);
  s.slots[pos - 1] = val;
  ++s.list_size;
}

template <typename H, typename T>
void set(H& list, const T& val, int32_t pos, flavour f) {
  auto& s = store_of(list);
  if (pos < 1 || pos > s.list_size)
    out_of_bounds(list, f, "Set", pos, "entry out of bounds", "entry out of bounds");
  s.slots[pos - 1] = val;
}

template <typename H>
auto get(const H& list, int32_t pos, flavour f) {
  auto& s = store_of(list);
  if (pos < 1 || pos > s.list_size)
    out_of_bounds(list, f, "Get", pos, nullptr, "list_get out of bounds");
  return s.slots[pos - 1];
}

template <typename H>
void remove(H& list, int32_t pos, flavour f) {
  auto& s = store_of(list);
  if (pos < 1 || pos > s.list_size)
    out_of_bounds(list, f, "Delete", pos, nullptr, "entry out of bounds");
  for (int32_t k = pos; k < s.list_size; ++k) s.slots[k - 1] = std::move(s.slots[k]);
  s.slots[s.list_size - 1] = {};
  --s.list_size;
}

// The last element; an empty list halts.
template <typename H>
auto top_plain(const H& list) {
  auto& s = store_of(list);
  if (s.list_size == 0) qd_halt("list out of bounds");
  return s.slots[s.list_size - 1];
}

template <typename H>
auto pop_plain(H& list) {
  auto& s = store_of(list);
  if (s.list_size == 0) qd_halt("list out of bounds");
  auto val = std::move(s.slots[s.list_size - 1]);
  s.slots[s.list_size - 1] = {};
  --s.list_size;
  return val;
}

template <typename H>
int32_t size(const H& list) {
  return is_created(list) ? list.list_p->list_size : -1;
}

template <typename H>
void clear(H& list) {
  auto& s = store_of(list);
  for (int32_t k = 0; k < s.list_size; ++k) s.slots[k] = {};
  s.list_size = 0;
}

// Releases the elements and the slot array (for every handle of the list) and the name.
template <typename H>
void release(H& list) {
  if (is_created(list)) {
    auto& s = *list.list_p;
    std::vector<typename decltype(s.slots)::value_type>().swap(s.slots);
    s.list_size = -1;
    s.list_vol = 0;
  }
  list.list_p.reset();
  m_str::str_destroy(list.list_name);
}

template <typename H>
void destroy_plain(H& list) {
  if (!is_created(list))
    message_line().text("WARNING: list is not in use check code for destructor ").write();
  release(list);
}

}  // namespace
}  // namespace qd_list_detail

using qd_list_detail::flavour;
namespace ld = qd_list_detail;

namespace qd_list_str {

list_str create_list_str(std::optional<int32_t> volume, std::optional<std::string_view> lname) {
  return ld::create<list_str>(volume, lname);
}
void list_str_append(list_str& list, const m_str::str& val) { ld::append(list, val, false); }
void list_str_insert(list_str& list, const m_str::str& val, int32_t pos) {
  ld::insert(list, val, pos, flavour::str);
}
void list_str_set(list_str& list, const m_str::str& val, int32_t pos) {
  ld::set(list, val, pos, flavour::str);
}
m_str::str list_str_get(const list_str& list, int32_t pos) {
  return ld::get(list, pos, flavour::str);
}
void list_str_delete(list_str& list, int32_t pos) { ld::remove(list, pos, flavour::str); }

m_str::str list_str_top(const list_str& list) {
  auto& s = ld::store_of(list);
  if (s.list_size == 0) return m_str::str("");
  return s.slots[s.list_size - 1];
}

m_str::str list_str_pop(list_str& list) {
  auto& s = ld::store_of(list);
  if (s.list_size == 0) return m_str::str("");
  return ld::pop_plain(list);
}

int32_t list_str_size(const list_str& list) { return ld::size(list); }

m_str::str join_list_str(const list_str& list, char separator) {
  auto& s = ld::store_of(list);
  if (s.list_size == 0) return m_str::str("");
  // One buffer for the whole text: joining piece by piece would copy it once per item.
  // An item never set is the string module's error, as in a join by concatenation.
  std::size_t n = static_cast<std::size_t>(s.list_size - 1);
  for (int32_t k = 0; k < s.list_size; ++k) {
    if (!s.slots[k].initialised()) return m_str::concat_str_str(s.slots[k], s.slots[k]);
    n += s.slots[k].view().size();
  }
  std::string text;
  text.reserve(n);
  for (int32_t k = 0; k < s.list_size; ++k) {
    if (k > 0) text.push_back(separator);
    text.append(s.slots[k].view());
  }
  return m_str::str(text);
}

void list_str_clear(list_str& list) { ld::clear(list); }

void list_str_destroy(list_str& list) { ld::release(list); }

}  // namespace qd_list_str

namespace qd_list_int {

list_int create_list_int(std::optional<int32_t> volume, std::optional<std::string_view> lname) {
  return ld::create<list_int>(volume, lname);
}
void list_int_append(list_int& list, int32_t val) { ld::append(list, val, false); }
void list_int_insert(list_int& list, int32_t val, int32_t pos) {
  ld::insert(list, val, pos, flavour::plain);
}
void list_int_set(list_int& list, int32_t val, int32_t pos) {
  ld::set(list, val, pos, flavour::plain);
}
int32_t list_int_get(const list_int& list, int32_t pos) {
  return ld::get(list, pos, flavour::plain);
}
void list_int_delete(list_int& list, int32_t pos) { ld::remove(list, pos, flavour::plain); }
int32_t list_int_top(const list_int& list) { return ld::top_plain(list); }
int32_t list_int_pop(list_int& list) { return ld::pop_plain(list); }
int32_t list_int_size(const list_int& list) { return ld::size(list); }
void list_int_clear(list_int& list) { ld::clear(list); }
void list_int_destroy(list_int& list) { ld::destroy_plain(list); }

}  // namespace qd_list_int

namespace qd_list_ch32 {

list_ch32 create_list_ch32(std::optional<int32_t> volume, std::optional<std::string_view> lname) {
  return ld::create<list_ch32>(volume, lname);
}
// Append grows when the size reaches the recorded volume.
void list_ch32_append(list_ch32& list, ch32_ref val) { ld::append(list, val, true); }
void list_ch32_insert(list_ch32& list, ch32_ref val, int32_t pos) {
  ld::insert(list, val, pos, flavour::plain);
}
void list_ch32_set(list_ch32& list, ch32_ref val, int32_t pos) {
  ld::set(list, val, pos, flavour::plain);
}
ch32_ref list_ch32_get(const list_ch32& list, int32_t pos) {
  return ld::get(list, pos, flavour::plain);
}
void list_ch32_delete(list_ch32& list, int32_t pos) { ld::remove(list, pos, flavour::plain); }
ch32_ref list_ch32_top(const list_ch32& list) { return ld::top_plain(list); }
ch32_ref list_ch32_pop(list_ch32& list) { return ld::pop_plain(list); }
int32_t list_ch32_size(const list_ch32& list) { return ld::size(list); }
void list_ch32_clear(list_ch32& list) { ld::clear(list); }
void list_ch32_destroy(list_ch32& list) { ld::destroy_plain(list); }

}  // namespace qd_list_ch32

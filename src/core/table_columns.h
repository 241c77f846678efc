// Columns of the model tables and the allocation protocol their allocators share.
//
// A column is a growable 1-based array of one element type; row i of every column of a
// family describes item i of that kind. Fixed-width text columns hold blank-padded
// std::string rows of their declared width. A two-dimensional column has the row as its
// second index and a fixed first extent (for example 7 argument positions).
//
// Allocators take the caller's status text as the message of a failure:
//  - alloc_once: allocate once; a column still allocated, or memory running out, stops
//    the run with the routine's name, class 24200, status 5014;
//  - grow: the growers' protocol ("p" first allocation, "d" again keeping the rows, "dnc"
//    again discarding them; DESVAL with a single fall-back to MINVAL);
//  - reallocate: the re-allocating allocators' protocol ("d" frees first, any other word
//    is a first allocation; no contents survive, no second attempt);
//  - program_side: "p" or "d" (free then allocate afresh), any other word stops with
//    "E-Unexpected ACTION".
// Every routine here stops on failure.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/fixed_field.h"

namespace model_tables {

// Bytes a single allocation may take before it counts as memory running out: the
// machine's physical memory (overcommitted allocations would only fail later, when
// touched). Tests may lower it to exercise the fall-back paths.
int64_t allocation_ceiling();
void set_allocation_ceiling_for_tests(int64_t bytes);  // <= 0 restores the default

// Whether n rows of elem_bytes each fit under the ceiling.
bool fits(int64_t n, int64_t elem_bytes);

template <class T>
class column {
 public:
  column() = default;
  explicit column(T fill) : fill_(std::move(fill)) {}

  bool allocated() const { return allocated_; }
  int64_t size() const { return static_cast<int64_t>(v_.size()); }
  T& operator()(int64_t i) { return v_[static_cast<size_t>(i - 1)]; }
  const T& operator()(int64_t i) const { return v_[static_cast<size_t>(i - 1)]; }
  std::vector<T>& data() { return v_; }
  const std::vector<T>& data() const { return v_; }

  // Allocates n rows (n < 0 counts as 0) set to the column's fill; false when the size
  // does not fit in memory. The column must not be allocated.
  bool try_allocate(int64_t n) {
    if (allocated_) return false;
    if (n < 0) n = 0;
    if (!fits(n, element_bytes())) return false;
    try {
      v_.assign(static_cast<size_t>(n), fill_);
    } catch (const std::bad_alloc&) {
      return false;
    }
    allocated_ = true;
    return true;
  }
  void release() {
    std::vector<T>().swap(v_);
    allocated_ = false;
  }
  int64_t element_bytes() const {
    if constexpr (std::is_same_v<T, std::string>) return static_cast<int64_t>(sizeof(T) + fill_.size());
    else return static_cast<int64_t>(sizeof(T));
  }
  // Keeps rows 1..min(n, size) and drops or adds (fill) the rest: the copy-back step of "d".
  void keep_rows_from(const std::vector<T>& old, int64_t n) {
    const size_t k = std::min({old.size(), v_.size(), static_cast<size_t>(std::max<int64_t>(n, 0))});
    std::copy(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(k), v_.begin());
  }

 private:
  std::vector<T> v_;
  T fill_{};
  bool allocated_ = false;
};

// A blank-padded text column of fixed width.
class text_column : public column<std::string> {
 public:
  explicit text_column(int width) : column<std::string>(std::string(static_cast<size_t>(width), ' ')), width_(width) {}
  int width() const { return width_; }
  // Stores text cut or blank-padded to the width.
  void set(int64_t i, std::string_view text);
  // The bytes one row of the given width holds: the string itself, and its own storage
  // when the text is longer than a string keeps in place.
  static int64_t row_bytes(int width) {
    const auto w = static_cast<size_t>(std::max(width, 0));
    return static_cast<int64_t>(sizeof(std::string) + (w > std::string().capacity() ? w + 1 : 0));
  }

 private:
  int width_;
};

// A two-dimensional column: `extent` entries per row, addressed (k, row) with k from 1.
template <class T>
class column2 {
 public:
  explicit column2(int extent, T fill = T{}) : extent_(extent), c_(std::move(fill)) {}
  bool allocated() const { return c_.allocated(); }
  int extent() const { return extent_; }
  int64_t rows() const { return extent_ > 0 ? c_.size() / extent_ : 0; }
  T& operator()(int k, int64_t row) { return c_((row - 1) * extent_ + k); }
  const T& operator()(int k, int64_t row) const { return c_((row - 1) * extent_ + k); }
  bool try_allocate(int64_t n) { return c_.try_allocate(std::max<int64_t>(n, 0) * extent_); }
  void release() { c_.release(); }
  std::vector<T>& data() { return c_.data(); }
  const std::vector<T>& data() const { return c_.data(); }
  void keep_rows_from(const std::vector<T>& old, int64_t n) { c_.keep_rows_from(old, n * extent_); }

 private:
  int extent_;
  column<T> c_;
};

// A blank-padded text column of fixed width whose rows lie side by side in one block of
// characters (a two-dimensional column of characters, a row's characters its entries), so
// that allocating and growing it takes no allocation per row. Row i reads as a view of its
// `width` characters, valid until the column is allocated again.
class fixed_text_column : public column2<char> {
 public:
  explicit fixed_text_column(int width) : column2<char>(std::max(width, 0), ' ') {}
  int64_t size() const { return rows(); }
  int width() const { return extent(); }
  std::string_view operator()(int64_t i) const { return {row(i), static_cast<size_t>(extent())}; }
  // Stores text cut or blank-padded to the width (text may be a row of this column).
  void set(int64_t i, std::string_view text) {
    fixed_field::fit_into({row(i), static_cast<size_t>(extent())}, text);
  }

 private:
  char* row(int64_t i) { return data().data() + static_cast<size_t>(i - 1) * static_cast<size_t>(extent()); }
  const char* row(int64_t i) const { return data().data() + static_cast<size_t>(i - 1) * static_cast<size_t>(extent()); }
};

// Failure stops of the protocol (each ends the run).
[[noreturn]] void allocation_failed(std::string_view rname, std::string_view errmes);    // 24200, 5014
[[noreturn]] void not_allocated(std::string_view rname, std::string_view errmes);        // 24300, 1
[[noreturn]] void unexpected_action(std::string_view rname, std::string& errmes);        // 15300

// Action word compared blank-padded.
bool action_is(std::string_view action, std::string_view word);

// Allocates every column once with n rows.
template <class... C>
void alloc_once(std::string_view rname, std::string_view errmes, int64_t n, C&... cols) {
  if ((cols.allocated() || ...)) allocation_failed(rname, errmes);
  if (!(cols.try_allocate(n) && ...)) allocation_failed(rname, errmes);
}

// Frees every column; one that is not allocated stops the run.
template <class... C>
void free_all(std::string_view rname, std::string_view errmes, C&... cols) {
  if (!(cols.allocated() && ...)) not_allocated(rname, errmes);
  (cols.release(), ...);
}

// Growers: "p" first allocation, "d" again keeping rows 1..old capacity, "dnc" again
// discarding them. DESVAL first; for "d"/"dnc" one more try at MINVAL.
template <class... C>
void grow(std::string_view rname, std::string_view action, int32_t desval, int32_t minval, int32_t& capacity,
          std::string& errmes, C&... cols) {
  const bool p = action_is(action, "p"), d = action_is(action, "d"), dnc = action_is(action, "dnc");
  if (!p && !d && !dnc) unexpected_action(rname, errmes);
  const int32_t oldval = capacity;
  std::tuple<std::remove_cvref_t<decltype(cols.data())>...> saved;
  if (d && oldval >= 1) {
    try {
      saved = std::make_tuple(cols.data()...);
    } catch (const std::bad_alloc&) {
      allocation_failed(rname, errmes);
    }
  }
  if (d || dnc) free_all(rname, errmes, cols...);
  capacity = desval;
  auto try_all = [&] {
    if ((cols.try_allocate(desval) && ...)) return true;
    (cols.release(), ...);
    return false;
  };
  if (!try_all()) {
    if (p) allocation_failed(rname, errmes);
    capacity = desval = minval;
    if (!try_all()) allocation_failed(rname, errmes);
  }
  if (d && oldval >= 1) {
    std::apply([&](auto&... old) { (cols.keep_rows_from(old, oldval), ...); }, saved);
  }
}

// Re-allocating allocators: "d" frees first; then every column gets DESVAL rows.
template <class... C>
void reallocate(std::string_view rname, std::string_view action, int32_t desval, int32_t& capacity,
                std::string_view errmes, C&... cols) {
  if (action_is(action, "d")) free_all(rname, errmes, cols...);
  capacity = desval;
  alloc_once(rname, errmes, desval, cols...);
}

// Program-side allocators with an action word: "p" allocates, "d" frees and allocates
// afresh, any other word stops.
template <class... C>
void program_side(std::string_view rname, std::string_view action, int64_t n, std::string& errmes, C&... cols) {
  if (action_is(action, "d")) free_all(rname, errmes, cols...);
  else if (!action_is(action, "p")) unexpected_action(rname, errmes);
  alloc_once(rname, errmes, n, cols...);
}

}  // namespace model_tables

// A view of a table column's rows, numbered from 1 as the column's are: what a routine is
// handed in place of the column itself. It sees what is written into the column, and is
// taken again after the column is allocated again.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace model_tables {

// The place in a container counted from 0 of entry k of rows numbered from 1.
constexpr std::size_t at(int64_t k) { return static_cast<std::size_t>(k - 1); }

// The first n entries of s (all of them when it holds fewer, none when n is below 1).
template <class T>
std::span<T> first(std::span<T> s, int64_t n) {
  return s.first(static_cast<std::size_t>(std::clamp<int64_t>(n, 0, static_cast<int64_t>(s.size()))));
}

template <class T>
class column_view {
 public:
  column_view() = default;
  template <class Column>
  explicit column_view(Column& c) : s_(c.data()) {}
  int64_t size() const { return static_cast<int64_t>(s_.size()); }
  T& operator()(int64_t i) const { return s_[at(i)]; }
  std::span<T> data() const { return s_; }
  // Rows 1 .. n (fewer when the column holds fewer).
  std::span<T> first(int64_t n) const { return model_tables::first(s_, n); }

 private:
  std::span<T> s_;
};

}  // namespace model_tables

// A logical element of a model-table column: a bool held by value, so that a column of
// logicals hands out real references (std::vector<bool> cannot).
#pragma once

namespace model_tables {

struct logical {
  bool value = false;
  constexpr logical() = default;
  constexpr logical(bool b) : value(b) {}  // NOLINT: converts like the bool it holds
  constexpr operator bool() const { return value; }
};

}  // namespace model_tables

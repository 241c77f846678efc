// The first n rows of a table column, n checked against what the column holds: a count
// beyond the column is the program's inconsistency and stops the run under `routine`.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "core/stops.h"
#include "core/table_columns.h"

namespace column_rows {

template <class T>
std::span<const T> rows(const stops::routine& routine, const model_tables::column<T>& c, int64_t n,
                        std::string& errmes) {
  if (n < 0 || n > c.size()) stops::stop(routine, errmes, "E-Table shorter than its count", stops::error_class::program);
  return std::span<const T>(c.data()).first(static_cast<size_t>(n));
}
template <class T>
std::span<T> rows(const stops::routine& routine, model_tables::column<T>& c, int64_t n, std::string& errmes) {
  if (n < 0 || n > c.size()) stops::stop(routine, errmes, "E-Table shorter than its count", stops::error_class::program);
  return std::span<T>(c.data()).first(static_cast<size_t>(n));
}

}  // namespace column_rows

// Reading the auxiliary table file into the model tables: one header into the first rows
// of a column, a single value, and the consistency checks of the counts the file gives.
//
// Every count that decides how many entries are written is checked against the capacity
// of the receiving column before anything is read; a header that holds more entries than
// the column has rows is refused by the header-array reader itself.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/logical.h"
#include "core/table_columns.h"

namespace table_file_reads {

// Stops the run (routine rname, class 15500) when n is negative or above capacity: the
// table file does not fit the tables. what names the count in the message.
void check_count(std::string_view rname, std::string_view what, int64_t n, int64_t capacity, std::string& errmes);

// Whether a table file count is out of range, and the stop for it.
[[noreturn]] void inconsistent(std::string_view rname, std::string_view detail, std::string& errmes);

// What a number on the table file refers to: the message's name for it, the numbers it
// may take (lo..hi, and -1 when the terminal is allowed) and the stop's status text.
struct referent {
  std::string_view what;
  int64_t lo;
  int64_t hi;
  std::string_view text;
  bool terminal = false;
};
// Whether value is one of the numbers r allows.
bool refers(const referent& r, int64_t value);
// Stops the run as a damaged table file (class 15500) with the status text `text`, naming
// the file on unit and the header, after saying what is wrong (detail).
[[noreturn]] void stop_entry(std::string_view rname, int32_t unit, std::string_view header, std::string_view detail,
                             std::string_view text);
// The stop_entry for a number: entry `entry` of header (argument `slot` of it when slot > 0)
// holds `value`, which r does not allow.
[[noreturn]] void stop_reference(std::string_view rname, int32_t unit, std::string_view header, int64_t entry,
                                 int32_t slot, int64_t value, const referent& r);
// Entries 1..n of a header, as value(i), each checked to be r.
template <class Value>
void check_refs(std::string_view rname, int32_t unit, std::string_view header, int64_t n, const Value& value,
                const referent& r) {
  for (int64_t i = 1; i <= n; ++i)
    if (!refers(r, value(i))) stop_reference(rname, unit, header, i, 0, value(i), r);
}

// One 1x1 integer header.
int32_t read_int(int32_t unit, std::string_view header, std::string& errmes);
// The first string of a character header, of `width` characters.
std::string read_text(int32_t unit, std::string_view header, int32_t width, std::string& errmes);
// n integers of a one-column integer header (n >= 0), in a vector of max(n, 1) entries.
std::vector<int32_t> read_ints(int32_t unit, std::string_view header, int32_t n, std::string& errmes);
// n strings of `width` characters of a character header, in a vector of max(n, 1) entries.
std::vector<std::string> read_texts(int32_t unit, std::string_view header, int32_t n, int32_t width,
                                    std::string& errmes);

// A header into rows 1.. of a column whose allocated rows are its capacity; rows is the
// number of entries the tables expect (checked against the capacity first).
void read_rows(std::string_view rname, int32_t unit, std::string_view header, model_tables::text_column& col,
               int64_t rows, std::string& errmes);
void read_rows(std::string_view rname, int32_t unit, std::string_view header, model_tables::column<std::string>& col,
               int64_t rows, std::string& errmes);
void read_rows(std::string_view rname, int32_t unit, std::string_view header, model_tables::column<char>& col,
               int64_t rows, std::string& errmes);
void read_rows(std::string_view rname, int32_t unit, std::string_view header, model_tables::column<int32_t>& col,
               int64_t rows, std::string& errmes);
// A two-dimensional integer header of rows x extent into a column addressed (k, row).
void read_rows(std::string_view rname, int32_t unit, std::string_view header, model_tables::column2<int32_t>& col,
               int64_t rows, std::string& errmes);

// A header and the column it is read into, for a run of headers of one number of entries.
template <class C>
struct into {
  std::string_view header;
  C& col;
};
template <class C>
into(std::string_view, C&) -> into<C>;

// Headers read one after another, in the order given, each into the first `rows` rows of
// its column (every one checked against its column's capacity as read_rows does).
template <class... C>
void read_each(std::string_view rname, int32_t unit, int64_t rows, std::string& errmes, const into<C>&... fields) {
  (read_rows(rname, unit, fields.header, fields.col, rows, errmes), ...);
}

// The letters of a one-character header, checked: a letter other than 'y' or 'n' stops
// the run with the status text `bad` (routine rname, class 15300).
std::vector<std::string> read_yn_letters(std::string_view rname, int32_t unit, std::string_view header, int64_t rows,
                                         std::string_view bad, std::string& errmes);

// A 'y'/'n' header into a logical column (any element type built from bool): 'y' true,
// 'n' false, any other letter stops before a row is set.
template <class L>
void read_yn(std::string_view rname, int32_t unit, std::string_view header, model_tables::column<L>& col,
             int64_t rows, std::string_view bad, std::string& errmes) {
  check_count(rname, "the number of entries of header \"" + std::string(header) + "\"", rows, col.size(), errmes);
  const auto v = read_yn_letters(rname, unit, header, rows, bad, errmes);
  for (int64_t i = 1; i <= rows; ++i) col(i) = static_cast<L>(v[static_cast<size_t>(i - 1)][0] == 'y');
}

// A character header into a logical column: true exactly for 'y'.
template <class L>
void read_y(std::string_view rname, int32_t unit, std::string_view header, model_tables::column<L>& col,
            int64_t rows, std::string& errmes) {
  check_count(rname, "the number of entries of header \"" + std::string(header) + "\"", rows, col.size(), errmes);
  const auto v = read_texts(unit, header, static_cast<int32_t>(rows), 1, errmes);
  for (int64_t i = 1; i <= rows; ++i) col(i) = static_cast<L>(v[static_cast<size_t>(i - 1)][0] == 'y');
}

}  // namespace table_file_reads

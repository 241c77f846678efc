// The single reads of the table file (a value, a text, a list, the first rows of a column) with the
// count and reference checks and the lines that say why the file is refused.
#include "model_tables/table_file_reads.h"

#include <algorithm>

#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "header_array/classic_reads.h"
#include "header_array/read_write_error_handler.h"

namespace table_file_reads {

namespace {

// A plain cast would wrap large values; this one holds them at the limits, so -5 gives 0 and
// 3,000,000,000 gives 2,147,483,647.
int32_t as_int32(int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(n, 0, INT32_MAX)); }

// The lines that say why the table file is refused.
void say_unfit(std::string_view detail) {
  qd_output::qd_to_out('t', 0, "\\\\n %% The Auxiliary Table file does not fit the model's tables:\\\\n   ",
                       std::string(detail));
}

}  // namespace

// The detail goes to the output, while errmes gets a general text fitted to 70 characters; the
// stop is classed as a user error.
void inconsistent(std::string_view rname, std::string_view detail, std::string& errmes) {
  say_unfit(detail);
  errmes = fixed_field::fit("E-Auxiliary Table file inconsistent", 70);
  termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
}

void check_count(std::string_view rname, std::string_view what, int64_t n, int64_t capacity, std::string& errmes) {
  // A count equal to the capacity fits. The comparison is in 64 bits, so callers can pass sums and
  // sizes without narrowing them.
  if (n >= 0 && n <= capacity) return;
  const std::string detail = std::string(what) + " is " + std::to_string(n) +
                             (n < 0 ? " (negative)." : ", more than the " + std::to_string(capacity) + " allowed.");
  inconsistent(rname, detail, errmes);
}

// Bounds are inclusive. When lo exceeds hi nothing passes except -1 with the terminal flag set, as
// for a read from the terminal in a model without logical files.
bool refers(const referent& r, int64_t value) { return (value >= r.lo && value <= r.hi) || (r.terminal && value == -1); }

void stop_entry(std::string_view rname, int32_t unit, std::string_view header, std::string_view detail,
                std::string_view text) {
  say_unfit(detail);
  // The unit and header are handed over before the stop, so they are set when stop_damaged is
  // called.
  read_write_error_handler::set_error_info(unit, header);
  read_write_error_handler::stop_damaged(rname, text);
}

void stop_reference(std::string_view rname, int32_t unit, std::string_view header, int64_t entry, int32_t slot,
                    int64_t value, const referent& r) {
  // An empty range, such as 1 to 0, is reported as "there is none". A full line reads: entry 3
  // (argument 2) of header "RDAG" is 9, not a set number (1 to 5). A slot of 0 leaves the argument
  // part out.
  const std::string range = r.lo > r.hi ? "there is none" : std::to_string(r.lo) + " to " + std::to_string(r.hi);
  stop_entry(rname, unit, header,
             "entry " + std::to_string(entry) + (slot > 0 ? " (argument " + std::to_string(slot) + ")" : "") +
                 " of header \"" + std::string(header) + "\" is " + std::to_string(value) + ", not " +
                 std::string(r.what) + " (" + range + (r.terminal ? ", or -1 for the terminal)." : ")."),
             r.text);
}

int32_t read_int(int32_t unit, std::string_view header, std::string& errmes) {
  // Element 0 exists whatever is read, as read_ints returns at least one element.
  return read_ints(unit, header, 1, errmes)[0];
}

std::string read_text(int32_t unit, std::string_view header, int32_t width, std::string& errmes) {
  return read_texts(unit, header, 1, width, errmes)[0];
}

std::vector<int32_t> read_ints(int32_t unit, std::string_view header, int32_t n, std::string& errmes) {
  // For n of 0 the list still has one element, a 0, and the header is still asked for. Callers
  // must therefore go by n and not by the size of the list.
  std::vector<int32_t> v(static_cast<size_t>(std::max(n, 1)), 0);
  std::string lname(70, ' ');
  getimc(unit, header, v, static_cast<int32_t>(v.size()), 1, n, 1, lname, errmes);
  return v;
}

std::vector<std::string> read_texts(int32_t unit, std::string_view header, int32_t n, int32_t width,
                                    std::string& errmes) {
  // As with the integers, n of 0 gives one entry, here of blanks in the full width, so taking its
  // first character is valid for widths of 1 or more.
  std::vector<std::string> v(static_cast<size_t>(std::max(n, 1)), std::string(static_cast<size_t>(width), ' '));
  std::string lname(70, ' ');
  getcvc(unit, header, v, static_cast<int32_t>(v.size()), 1, n, width, lname, errmes);
  return v;
}

void read_rows(std::string_view rname, int32_t unit, std::string_view header, model_tables::column<std::string>& col,
               int64_t rows, std::string& errmes) {
  check_count(rname, "the number of entries of header \"" + std::string(header) + "\"", rows, col.size(), errmes);
  // A column without rows returns before the header is looked for; this also protects data()[0]
  // below.
  if (col.size() == 0) return;
  std::string lname(70, ' ');
  // The width is taken from the first cell, so the cells must have been given their common width
  // before the read.
  getcvc(unit, header, col.data(), as_int32(col.size()), 1, as_int32(rows),
         static_cast<int32_t>(col.data()[0].size()), lname, errmes);
}

void read_rows(std::string_view rname, int32_t unit, std::string_view header, model_tables::text_column& col,
               int64_t rows, std::string& errmes) {
  // The cast selects the overload for plain string columns; without it this function would call
  // itself without end.
  read_rows(rname, unit, header, static_cast<model_tables::column<std::string>&>(col), rows, errmes);
}

void read_rows(std::string_view rname, int32_t unit, std::string_view header, model_tables::column<char>& col,
               int64_t rows, std::string& errmes) {
  check_count(rname, "the number of entries of header \"" + std::string(header) + "\"", rows, col.size(), errmes);
  if (col.size() == 0) return;
  std::vector<std::string> v(static_cast<size_t>(col.size()));
  // getcvc fills strings, so the letters pass through one-character strings. They start with the
  // column's present values, and cells beyond the rows read go back as they were.
  for (int64_t i = 1; i <= col.size(); ++i) v[static_cast<size_t>(i - 1)] = std::string(1, col(i));
  std::string lname(70, ' ');
  getcvc(unit, header, v, as_int32(col.size()), 1, as_int32(rows), 1, lname, errmes);
  for (int64_t i = 1; i <= col.size(); ++i) col(i) = v[static_cast<size_t>(i - 1)][0];
}

void read_rows(std::string_view rname, int32_t unit, std::string_view header, model_tables::column<int32_t>& col,
               int64_t rows, std::string& errmes) {
  check_count(rname, "the number of entries of header \"" + std::string(header) + "\"", rows, col.size(), errmes);
  if (col.size() == 0) return;
  std::string lname(70, ' ');
  getimc(unit, header, col.data(), as_int32(col.size()), 1, as_int32(rows), 1, lname, errmes);
}

void read_rows(std::string_view rname, int32_t unit, std::string_view header, model_tables::column2<int32_t>& col,
               int64_t rows, std::string& errmes) {
  const int64_t cap = col.rows();
  check_count(rname, "the number of entries of header \"" + std::string(header) + "\"", rows, cap, errmes);
  if (cap == 0) return;
  const int extent = col.extent();
  // The header is rows x extent, column-major; the column keeps a row's entries together.
  std::vector<int32_t> m(static_cast<size_t>(cap * extent));
  // With 4 rows and an extent of 2, slot 2 of row 3 lies at (3-1) + (2-1)*4 = 6. The present
  // values are copied in first, so that rows the file does not fill return unchanged.
  for (int64_t r = 1; r <= cap; ++r)
    for (int k = 1; k <= extent; ++k) m[static_cast<size_t>((r - 1) + (k - 1) * cap)] = col(k, r);
  std::string lname(70, ' ');
  getimc(unit, header, m, as_int32(cap), extent, as_int32(rows), extent, lname, errmes);
  for (int64_t r = 1; r <= cap; ++r)
    for (int k = 1; k <= extent; ++k) col(k, r) = m[static_cast<size_t>((r - 1) + (k - 1) * cap)];
}

std::vector<std::string> read_yn_letters(std::string_view rname, int32_t unit, std::string_view header, int64_t rows,
                                         std::string_view bad, std::string& errmes) {
  std::vector<std::string> v = read_texts(unit, header, as_int32(rows), 1, errmes);
  // The loop goes by rows, so the blank placeholder returned for an empty list is not tested.
  // Capital letters are refused, and this stop is classed as a program error, unlike the one in
  // inconsistent().
  for (int64_t i = 1; i <= rows; ++i) {
    const char c = v[static_cast<size_t>(i - 1)][0];
    if (c != 'y' && c != 'n') {
      errmes = fixed_field::fit(bad, 70);
      termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
    }
  }
  return v;
}

}  // namespace table_file_reads

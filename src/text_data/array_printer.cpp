// Labelled array printer. Values lines: 32-bit reals "1PG15.8E2" and 64-bit reals
// "1PG20.11E3" in fields separated by one blank; integers as their shortest text, each
// after two blanks. Label lines name the elements of the varying argument over the values
// (names, or element numbers centred in 12-character cells); the first values line of a
// slice ends with "! %<fixed digit>=" and the fixed argument's element.
#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <variant>

#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/wnmzcom1.h"
#include "text_data/text_data.h"

namespace text_data {

namespace {

using termination::error_class;

// The descriptor is parsed on the first call and kept, so printing many values does not parse the
// text again.
const fortran_format::edit_descriptor& single_form() {
  static const auto d = *fortran_format::parse_descriptor("1PG15.8E2");
  return d;
}
const fortran_format::edit_descriptor& double_form() {
  static const auto d = *fortran_format::parse_descriptor("1PG20.11E3");
  return d;
}

// Value i of the array on a values line (later: not the line's first value).
void append_value(std::string&, std::monostate, std::size_t, bool) {}
// Index i counts from 0. The separator goes before each value but the first, so a line of n
// singles takes 16n - 1 characters.
void append_value(std::string& line, std::span<const float> a, std::size_t i, bool later) {
  if (later) line += ' ';
  fortran_format::append_real(line, a[i], single_form(), 4);
}
// Fields are 20 wide here, so each value after the first adds 21 characters.
void append_value(std::string& line, std::span<const double> a, std::size_t i, bool later) {
  if (later) line += ' ';
  fortran_format::append_real(line, a[i], double_form(), 8);
}
// The two blanks come even before the first value, and the text has no fixed width, so integer
// columns need not line up.
void append_value(std::string& line, std::span<const int32_t> a, std::size_t i, bool) {
  line += "  ";
  line += std::to_string(a[i]);
}

// The array's kind in the messages of a slice outside it.
constexpr std::array<std::string_view, std::variant_size_v<printed_values>> kind_names{"", "Single", "Double", "Int"};

// Whether set s has element names, and the position before its first one.
bool names_of(bool usesei, int32_t s, int64_t& offset) {
  // The test s < 1 comes before the table lookups, which need a real set number. The offset is
  // written only on success. If the first name is at 101, it becomes 100 and element 1 is found at
  // 100 + 1.
  const auto& tables = wnmzcom1::tables;
  if (!usesei || s < 1 || tables.stelst(s) != "k") return false;
  offset = tables.stadd(s) - 1;
  return true;
}

std::string element_name(int64_t p) { return fixed_field::rtrim_copy(wnmzcom1::tables.stel(p)); }

// For 'b' the same line goes out twice, first to the terminal and then to the unit. A letter not
// listed prints nothing.
void emit(char act, int32_t unit, const std::string& line) {
  switch (act) {
    case 't': qd_output::qd_to_out_1('t', 0, line); break;
    case 'f': qd_output::qd_to_out_1('f', unit, line); break;
    case 'b':
      qd_output::qd_to_out_1('t', 0, line);
      qd_output::qd_to_out_1('f', unit, line);
      break;
    case 'u': qd_output::qd_to_out_1('u', unit, line); break;
    default: break;
  }
}

// An odd blank goes to the right: "7" in 12 characters gets (12 - 1) / 2 = 5 blanks before it and
// 6 after. Text longer than the cell is cut.
std::string centred(const std::string& text, std::size_t width) {
  std::string cell(width, ' ');
  const std::size_t n = std::min(text.size(), width);
  cell.replace((width - n) / 2, n, text.substr(0, n));
  return cell;
}

}  // namespace

// The other printing routines here all end in this one. Positions count from 1, and the slice is
// taken at start, start + jump and so on, for number values.
void qdoardie(char act, int32_t unit, printed_values array, int64_t start, int64_t number, int64_t jump,
              const slice_labels& lab, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDOARDIE");
  if (std::holds_alternative<std::monostate>(array))
    stops::stop(stops::routine{"QDOARDIE"}, errmes, "E-Problem with logicals", error_class::program);
  const bool useintarray = std::holds_alternative<std::span<const int32_t>>(array);
  const int64_t per_line = lab.addlab ? 4 : 5;
  int64_t rowofs = 0, colofs = 0;
  bool rownames = false, colnames = false;
  if (lab.addlab) {
    if (lab.setnor < 0 || lab.setnoc < 0)
      stops::stop(stops::routine{"QDOARDIE"}, errmes, "E-Bad SETNO", error_class::program);
    rownames = names_of(lab.usesei, lab.setnor, rowofs);
    colnames = names_of(lab.usesei, lab.setnoc, colofs);
  }
  // The last position used: start 3, number 4 and jump 5 give 3 + 3 * 5 = 18.
  const int64_t finish = start + (number - 1) * jump;
  const int64_t size = std::visit(
      [](auto a) -> int64_t {
        if constexpr (std::is_same_v<decltype(a), std::monostate>) return 0;
        else return static_cast<int64_t>(a.size());
      },
      array);
  // A number of zero or less skips this check, and the loop below then prints nothing, so an empty
  // slice is not an error.
  if (number > 0 && (start < 1 || finish > size)) {
    const std::string_view kind = kind_names[array.index()];
    qd_output::qd_to_out('t', 0, "START=", std::to_string(start), ", FINISH=", std::to_string(finish));
    qd_output::qd_to_out('t', 0, "Dim", kind, "Array=", std::to_string(size));
    stops::stop(stops::routine{"QDOARDIE"}, errmes, "E-Bounds problem, " + std::string(kind) + "Array case",
                error_class::program);
  }
  // A value's field and its separator.
  const std::size_t field = std::holds_alternative<std::span<const float>>(array) ? 16 : 21;
  std::string values, labels;
  int64_t pos = start;
  // Nine labelled values come out as lines of 4, 4 and 1, with first being 0, 4 and 8: the count
  // of values already printed.
  for (int64_t first = 0; first < number; first += per_line) {
    const int64_t count = std::min(per_line, number - first);
    // A labelled slice that fits on one line gets no label line unless begmat asks for it.
    const bool label_line = lab.addlab && lab.setnoc >= 1 && (number > per_line || lab.begmat);
    if (label_line) {
      labels = lab.chcol == ' ' ? std::string("! ") : std::string("! %") + lab.chcol + "=";
      if (colnames) {
        if (lab.chcol == ' ') labels += "  ";
        // The width is a minimum. A longer name is kept whole and pushes the names after it to the
        // right.
        const std::size_t width = useintarray ? 11 : 15;
        for (int64_t k = 1; k <= count; ++k) {
          std::string name = element_name(colofs + first + k);
          name.resize(std::max(name.size(), width), ' ');
          labels += name + ' ';
        }
      } else {
        // Four gaps are enough because labels are built only with addlab, which limits a line to
        // four values. The offset colofs is still 0 in this branch, so the plain element numbers
        // are shown.
        static constexpr std::array<std::string_view, 4> gaps = {" ", "   ", "    ", "    "};
        for (int64_t k = 1; k <= count; ++k)
          labels += std::string(gaps[static_cast<std::size_t>(k - 1)]) + centred(std::to_string(colofs + first + k), 12);
      }
    }
    values.clear();
    // The position runs on from line to line and must not be reset for each line. It counts from
    // 1, hence the subtraction for the span.
    for (int64_t k = 0; k < count; ++k, pos += jump) {
      const auto i = static_cast<std::size_t>(pos - 1);
      std::visit([&](auto a) { append_value(values, a, i, k > 0); }, array);
    }
    if (lab.addlab && lab.setnor >= 1 && first == 0) {
      // For reals the remark starts at a column fixed by the count: four singles are set to 4 * 16
      // - 1 = 63 characters. Integers have no such width and just get one more blank.
      if (useintarray) values += ' ';
      else values.resize(field * static_cast<std::size_t>(count) - 1, ' ');
      values += std::string("! %") + lab.chrow + "=";
      values += rownames ? element_name(rowofs + lab.elnor) : std::to_string(lab.elnor);
    }
    // The blank line sets off the first label line only; a slice without label lines gets none.
    if (first == 0 && label_line) emit(act, unit, "");
    // The lines lose their trailing blanks in place: both are made afresh for the next line.
    if (label_line) {
      labels.resize(fixed_field::rtrim(labels).size());
      emit(act, unit, labels);
    }
    values.resize(fixed_field::rtrim(values).size());
    emit(act, unit, values);
  }
}

// The 32-bit arguments are widened on the way into qdoardie, so the last position is worked out in
// 64 bits.
void qdoare(char act, int32_t unit, std::span<const float> array, int32_t start, int32_t number, int32_t jump,
            const slice_labels& lab, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDOARE");
  qdoardie(act, unit, array, start, number, jump, lab, errmes);
}

void qdoaie(char act, int32_t unit, std::span<const int32_t> array, int32_t start, int32_t number, int32_t jump,
            const slice_labels& lab, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDOAIE");
  qdoardie(act, unit, array, start, number, jump, lab, errmes);
}

// The unlabelled entries pass a default slice_labels in place of labels from the caller.
void qdtoardi(char act, int32_t unit, printed_values values, int64_t start, int64_t number, int64_t jump,
              std::string& errmes) {
  qd_callinfo::trace_scope trace("QDTOARDI");
  qdoardie(act, unit, values, start, number, jump, slice_labels{}, errmes);
}

void qdtoar(char act, int32_t unit, std::span<const float> array, int32_t start, int32_t number, int32_t jump,
            std::string& errmes) {
  qd_callinfo::trace_scope trace("QDTOAR");
  qdoardie(act, unit, array, start, number, jump, slice_labels{}, errmes);
}

void qdtoai(char act, int32_t unit, std::span<const int32_t> array, int32_t start, int32_t number, int32_t jump,
            std::string& errmes) {
  qd_callinfo::trace_scope trace("QDTOAI");
  qdoardie(act, unit, array, start, number, jump, slice_labels{}, errmes);
}

}  // namespace text_data

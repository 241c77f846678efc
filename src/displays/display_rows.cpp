// Rows of display tables: the row label and the values, each value in the fixed-point
// form or, when that would overflow its field or lose its significant digits, the
// general form. The forms of a table are prepared once (value_format) and its rows
// appended to a line without allocating; formatting touches no shared record, so the
// rows of a table may be formatted on several threads.
#include <cmath>
#include <string>

#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/qd_callinfo.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "displays/display_pages.h"
#include "model_tables/wnmzcom1.h"

namespace display_pages {

namespace {

using termination::error_class;

constexpr size_t line_width = 200;
constexpr std::string_view row_routine = "WR2D1R";

std::string descriptor(char type, int32_t w, int32_t d) {
  return std::string(1, type) + std::to_string(w) + "." + std::to_string(d);
}

fortran_format::edit_descriptor edit(char type, int32_t w, int32_t d) {
  return *fortran_format::parse_descriptor(descriptor(type, w, d));
}

// Marks an exact zero in its field (the value and the blank after it): the last "0"
// becomes "*"; where the field ends in the point (no decimals shown) the "*" follows it.
row_fault mark_zero(char* field, int32_t valwid, int32_t ndec) {
  const size_t last = fixed_field::rtrim(std::string_view(field, static_cast<size_t>(valwid))).size();
  if (last == 0) return row_fault::expect_zero;
  char& c = field[last - 1];
  if (ndec >= 1 && c == '0') {
    c = '*';
  } else if (ndec >= 1 && c != '.') {
    return row_fault::expect_zero;
  } else if (field[last] != ' ') {
    return row_fault::expect_blank;
  } else {
    field[last] = '*';
  }
  return row_fault::none;
}

}  // namespace

// The general form is G editing (zero as the fixed-point form with d - 1 decimals in
// w - 4 positions and 4 blanks); with no decimals a zero is "0." in w - 4 positions and 4
// blanks and other values take the exponent form with one digit before the point.
value_format::value_format(char dtype, int32_t ndec, int32_t valwid, std::string& errmes)
    : dtype_(dtype), ndec_(ndec), valwid_(valwid) {
  if (valwid > 39) stops::stop(stops::routine{row_routine}, errmes, "E-VALWID problem", error_class::program);
  if (dtype != 'r' && dtype != 'd' && dtype != 'i')
    stops::stop(stops::routine{row_routine}, errmes, std::string("E-Unexpected DTYPE: ") + dtype, error_class::program);
  const int32_t w = std::max(valwid, 1), d = std::max(ndec, 0);
  fixed_ = edit('F', w, d);
  general_ = d >= 1 ? edit('G', w, d) : *fortran_format::parse_descriptor("1P" + descriptor('E', w, 0));
  zero_ = edit('F', std::max(w - 4, 1), 0);
  integer_ = *fortran_format::parse_descriptor("I11");
  // Thresholds of the fixed-point form, in 32-bit arithmetic.
  float fmax = 1.0f;
  for (int32_t k = 0; k < valwid - ndec - 1; ++k) fmax *= 10.0f;
  fmax -= 1.0f;
  fmax_ = fmax;
  fmin_ = -(0.1f * fmax);
  maxsmallpos_ = (10.0f / fmax) * 3.0f;
  // A zero's field is the same for every zero of its sign: made once.
  for (const bool negative : {false, true}) {
    std::string& z = zero_text_[negative ? 1 : 0];
    zero_fault_[negative ? 1 : 0] = format_real(z, negative ? -0.0 : 0.0);
  }
}

row_fault value_format::append_real(std::string& line, double v) const {
  if (v == 0) {
    const size_t k = std::signbit(v) ? 1 : 0;
    if (zero_fault_[k] != row_fault::none) return zero_fault_[k];
    line.append(zero_text_[k]);
    return line.size() - zero_text_[k].size() + static_cast<size_t>(valwid_) > 199 ? row_fault::too_long
                                                                                   : row_fault::none;
  }
  const row_fault f = format_real(line, v);
  if (f != row_fault::none) return f;
  return line.size() - 1 > 199 ? row_fault::too_long : row_fault::none;
}

// The field of v and its blank; the fault of the field alone (its place in the line aside).
row_fault value_format::format_real(std::string& line, double v) const {
  const size_t start = line.size();
  const int kind = dtype_ == 'r' ? 4 : 8;
  const bool general = v >= static_cast<double>(fmax_) || v <= static_cast<double>(fmin_) ||
                       std::fabs(v) <= static_cast<double>(maxsmallpos_);
  if (!general) {
    fortran_format::append_real(line, v, fixed_, kind);
  } else if (ndec_ <= 0 && v == 0) {
    fortran_format::append_real(line, v, zero_, kind);
    line.append(4, ' ');
  } else {
    fortran_format::append_real(line, v, general_, kind);
  }
  if (line.size() - start != static_cast<size_t>(valwid_)) return row_fault::width;
  line.push_back(' ');
  if (v == 0) {
    if (const row_fault f = mark_zero(line.data() + start, valwid_, ndec_); f != row_fault::none) return f;
  }
  return row_fault::none;
}

row_fault value_format::append_int(std::string& line, int64_t v) const {
  if (valwid_ < 11) return row_fault::width;
  const size_t start = line.size();
  fortran_format::append_int(line, v, integer_);
  line.append(start + static_cast<size_t>(valwid_) + 1 - line.size(), ' ');
  return start + static_cast<size_t>(valwid_) > 199 ? row_fault::too_long : row_fault::none;
}

void stop_on_row_fault(row_fault f, std::string& errmes) {
  switch (f) {
    case row_fault::none: return;
    case row_fault::width:
      errmes = fixed_field::fit("E-INTERNAL WRITE ERROR", 70);
      termination::stop(termination::routine{row_routine}, errmes, error_class::internal_write);
    case row_fault::expect_zero:
      stops::stop(stops::routine{row_routine}, errmes, "E-Expect 0", error_class::program);
    case row_fault::expect_blank:
      stops::stop(stops::routine{row_routine}, errmes, "E-Expect blank", error_class::program);
    case row_fault::too_long:
      stops::stop(stops::routine{row_routine}, errmes, "E-TMPLIN too short", error_class::program);
  }
}

void wr2d1r(char dtype, int32_t lout, int32_t ndec, int32_t valwid, std::string_view rowst, std::span<const float> rval,
            std::span<const int64_t> ival, std::span<const double> dval, int32_t nval, std::string& errmes) {
  qd_callinfo::trace_scope trace(row_routine);
  const value_format form(dtype, ndec, valwid, errmes);
  const size_t available = dtype == 'r' ? rval.size() : dtype == 'd' ? dval.size() : ival.size();
  if (nval < 0 || static_cast<size_t>(nval) > available)
    stops::stop(stops::routine{row_routine}, errmes, "E-NVAL beyond the values given", error_class::program);
  std::string line(rowst.substr(0, line_width));
  for (size_t k = 0; k < static_cast<size_t>(nval); ++k) {
    const row_fault f = dtype == 'r'   ? form.append_real(line, static_cast<double>(rval[k]))
                        : dtype == 'd' ? form.append_real(line, dval[k])
                                       : form.append_int(line, ival[k]);
    stop_on_row_fault(f, errmes);
  }
  line.resize(fixed_field::rtrim(line).size());
  qd_output::qd_to_out_1('u', lout, line);
}

void wr2drs(std::string& rowst, int32_t rowint, int32_t stn1, int64_t eln1, bool usesei, std::string& errmes) {
  constexpr std::string_view rname = "WR2DRS";
  qd_callinfo::trace_scope trace(rname);
  rowst.assign(17, ' ');
  if (rowint <= 0) stops::stop(stops::routine{rname}, errmes, "E-ROWINT problem", error_class::program);
  const auto& tables = wnmzcom1::tables;
  const bool named =
      usesei && stn1 > 0 && stn1 <= tables.stelst.size() && eln1 == 0 && fixed_field::rtrim(tables.stelst(stn1)) == "k";
  if (!named) {
    const std::string n = rowint > 99999 ? std::string(5, '*') : fixed_field::int_field(rowint, 5);
    rowst.replace(5, 5, n);
    return;
  }
  std::string n = std::to_string(rowint);
  int32_t lchint = 3;
  if (rowint <= 999) {
    rowst.replace(1, 3, fixed_field::int_field(rowint, 3));
  } else {
    lchint = static_cast<int32_t>(n.size());
    rowst.replace(1, n.size(), n);
  }
  const int64_t at = int64_t{tables.stadd(stn1)} + rowint - 1;
  if (at < 1 || at > tables.stel.size())
    stops::stop(stops::routine{rname}, errmes, "E-Element beyond the names", error_class::program);
  std::string name(static_cast<size_t>(15 - lchint), ' ');
  qdptcs("l", std::string_view(tables.stel(at)).substr(0, 12), name, errmes);
  rowst.replace(static_cast<size_t>(lchint + 2), name.size(), name);
}

const std::string& row_labels::label(int32_t rowint, int32_t stn1, int64_t eln1, bool usesei, std::string& errmes) {
  if (stn1 != stn_ || eln1 != eln_ || usesei != usesei_) {
    labels_.clear();
    stn_ = stn1;
    eln_ = eln1;
    usesei_ = usesei;
  }
  const auto at = static_cast<size_t>(std::max(rowint, 0));
  if (at >= labels_.size()) labels_.resize(at + 1);
  std::string& l = labels_[at];
  if (l.empty()) wr2drs(l, rowint, stn1, eln1, usesei, errmes);
  return l;
}

}  // namespace display_pages

// Rows of display tables: the row label and the values, each value in the fixed-point
// form or, when that would overflow its field or lose its significant digits, the
// general form.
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

std::string descriptor(char type, int32_t w, int32_t d) {
  return std::string(1, type) + std::to_string(w) + "." + std::to_string(d);
}

// The two forms of a real value in w characters with d decimals. The general form is G
// editing (zero as the fixed-point form with d - 1 decimals in w - 4 positions and 4
// blanks); with no decimals a zero is "0." in w - 4 positions and 4 blanks and other values
// take the exponent form with one digit before the point.
class real_forms {
 public:
  real_forms(int32_t w, int32_t d)
      : fixed_(edit('F', w, d)),
        general_(d >= 1 ? edit('G', w, d) : *fortran_format::parse_descriptor("1P" + descriptor('E', w, 0))),
        zero_(edit('F', std::max(w - 4, 1), 0)),
        d_(d) {}
  std::string fixed(double v, int kind) const { return write(v, fixed_, kind); }
  std::string general(double v, int kind) const {
    if (d_ == 0 && v == 0) return write(v, zero_, kind) + std::string(4, ' ');
    return write(v, general_, kind);
  }

 private:
  static fortran_format::edit_descriptor edit(char type, int32_t w, int32_t d) {
    return *fortran_format::parse_descriptor(descriptor(type, w, d));
  }
  static std::string write(double v, const fortran_format::edit_descriptor& ed, int kind) {
    std::string out;
    fortran_format::append_real(out, v, ed, kind);
    return out;
  }
  fortran_format::edit_descriptor fixed_, general_, zero_;
  int32_t d_;
};

// Marks an exact zero: the last "0" becomes "*"; where the field ends in the point (no
// decimals shown) the "*" follows it.
void mark_zero(std::string& valch, int32_t valwid, int32_t ndec, std::string& errmes) {
  constexpr std::string_view rname = "WR2D1R";
  const size_t last = fixed_field::rtrim(std::string_view(valch).substr(0, static_cast<size_t>(valwid))).size();
  if (last == 0) stops::stop(stops::routine{rname}, errmes, "E-Expect 0", error_class::program);
  char& c = valch[last - 1];
  if (ndec >= 1 && c == '0') {
    c = '*';
  } else if (ndec >= 1 && c != '.') {
    stops::stop(stops::routine{rname}, errmes, "E-Expect 0", error_class::program);
  } else if (valch[last] != ' ') {
    stops::stop(stops::routine{rname}, errmes, "E-Expect blank", error_class::program);
  } else {
    valch[last] = '*';
  }
}

}  // namespace

void wr2d1r(char dtype, int32_t lout, int32_t ndec, int32_t valwid, std::string_view rowst, std::span<const float> rval,
            std::span<const int64_t> ival, std::span<const double> dval, int32_t nval, std::string& errmes) {
  constexpr std::string_view rname = "WR2D1R";
  qd_callinfo::trace_scope trace(rname);
  if (valwid > 39) stops::stop(stops::routine{rname}, errmes, "E-VALWID problem", error_class::program);
  const bool real = dtype == 'r' || dtype == 'd';
  if (!real && dtype != 'i')
    stops::stop(stops::routine{rname}, errmes, std::string("E-Unexpected DTYPE: ") + dtype, error_class::program);
  const size_t available = dtype == 'r' ? rval.size() : dtype == 'd' ? dval.size() : ival.size();
  if (nval < 0 || static_cast<size_t>(nval) > available)
    stops::stop(stops::routine{rname}, errmes, "E-NVAL beyond the values given", error_class::program);
  // Thresholds of the fixed-point form, in 32-bit arithmetic.
  float fmax = 1.0f;
  for (int32_t k = 0; k < valwid - ndec - 1; ++k) fmax *= 10.0f;
  fmax -= 1.0f;
  const float fmin = -(0.1f * fmax);
  const float maxsmallpos = (10.0f / fmax) * 3.0f;

  const real_forms forms(std::max(valwid, 1), std::max(ndec, 0));
  std::string tmplin = fixed_field::fit(rowst, line_width);
  size_t wp = std::min(rowst.size(), line_width);
  for (int32_t j = 0; j < nval; ++j) {
    const auto k = static_cast<size_t>(j);
    std::string valch;
    if (real) {
      const double v = dtype == 'r' ? static_cast<double>(rval[k]) : dval[k];
      const int kind = dtype == 'r' ? 4 : 8;
      const bool general = v >= static_cast<double>(fmax) || v <= static_cast<double>(fmin) ||
                           std::fabs(v) <= static_cast<double>(maxsmallpos);
      valch = general ? forms.general(v, kind) : forms.fixed(v, kind);
      if (valch.size() != static_cast<size_t>(valwid)) {
        errmes = fixed_field::fit("E-INTERNAL WRITE ERROR", 70);
        termination::stop(termination::routine{rname}, errmes, error_class::internal_write);
      }
      valch += ' ';
      const bool zero = dtype == 'r' ? rval[k] == 0.0f : dval[k] == 0.0;
      if (zero) mark_zero(valch, valwid, ndec, errmes);
    } else {
      if (valwid < 11) {
        errmes = fixed_field::fit("E-INTERNAL WRITE ERROR", 70);
        termination::stop(termination::routine{rname}, errmes, error_class::internal_write);
      }
      valch = fortran_format::write_int(ival[k], "I11");
      valch.append(static_cast<size_t>(valwid) - valch.size() + 1, ' ');
    }
    if (wp + static_cast<size_t>(valwid) > 199)
      stops::stop(stops::routine{rname}, errmes, "E-TMPLIN too short", error_class::program);
    tmplin.replace(wp, valch.size(), valch);
    wp += valch.size();
  }
  qd_output::qd_to_out_1('u', lout, std::string(fixed_field::rtrim(tmplin)));
}

void wr2drs(std::string& rowst, int32_t rowint, int32_t stn1, int64_t eln1, bool usesei, std::string& errmes) {
  constexpr std::string_view rname = "WR2DRS";
  qd_callinfo::trace_scope trace(rname);
  rowst.assign(17, ' ');
  if (rowint <= 0) stops::stop(stops::routine{rname}, errmes, "E-ROWINT problem", error_class::program);
  const auto& t = wnmzcom1::tables;
  const bool named = usesei && stn1 > 0 && stn1 <= t.stelst.size() && eln1 == 0 &&
                     fixed_field::rtrim(t.stelst(stn1)) == "k";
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
  const int64_t at = int64_t{t.stadd(stn1)} + rowint - 1;
  if (at < 1 || at > t.stel.size())
    stops::stop(stops::routine{rname}, errmes, "E-Element beyond the names", error_class::program);
  std::string name(static_cast<size_t>(15 - lchint), ' ');
  qdptcs("l", std::string_view(t.stel(at)).substr(0, 12), name, errmes);
  rowst.replace(static_cast<size_t>(lchint + 2), name.size(), name);
}

}  // namespace display_pages

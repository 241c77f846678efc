// Integers and reals turned into text (digit groups, signed fields, fixed formats) and texts
// placed in fixed-width fields; a field too short for its digits stops the run.
#include "core/qd_numtext.h"

#include <algorithm>

#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/qd_arith.h"
#include "core/qd_callinfo.h"
#include "core/termination.h"

using fixed_field::rtrim;

namespace {

constexpr std::string_view msg_negative =
    "E-At line __LINE__: Negative integer not allowed in qdpitc ";
constexpr std::string_view msg_too_short =
    "E-At line __LINE__: input character string not long enough";

// Digits of mag (commas between groups of three with usecomma) at the start of `field`,
// the rest blank; length is the full count. A field too short takes the first characters
// and the run stops.
void digits_into(uint64_t mag, bool usecomma, std::string& field, int32_t& length,
                 std::string_view rname) {
  static constexpr char digit_table[] = "0123456789";
  std::string text;
  int in_group = 0;
  do {
    if (usecomma && in_group == 3) {
      text.push_back(',');
      in_group = 0;
    }
    text.push_back(digit_table[mag % 10]);
    ++in_group;
    mag /= 10;
  } while (mag != 0);
  std::reverse(text.begin(), text.end());
  length = static_cast<int32_t>(text.size());
  if (field.size() >= text.size()) {
    field = fixed_field::fit(text, field.size());
    return;
  }
  field = text.substr(0, field.size());
  termination::stop(termination::routine{rname}, msg_too_short, termination::error_class::program);
}

// The sign in the first position and the digits of the magnitude behind it.
void signed_into(char sign, uint64_t mag, std::string& field, int32_t& length) {
  std::string rest = field.size() > 1 ? field.substr(1) : std::string();
  if (!field.empty()) field[0] = sign;
  int32_t n = 0;
  // The sign written and the digits that fit stay in the field when the run stops.
  struct write_back {
    std::string& field;
    std::string& rest;
    ~write_back() {
      if (!field.empty()) field.replace(1, rest.size(), rest);
    }
  } wb{field, rest};
  digits_into(mag, false, rest, n, "QDPITC");
  length = n + 1;
}

uint64_t magnitude(int64_t v) {
  return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

std::string digits_of(int32_t v, std::string& errmes) {
  std::string work(20, ' ');
  int32_t n = 0;
  qdpitc(v, work, n, errmes);
  return work.substr(0, static_cast<size_t>(n));
}

float power_of_ten(int32_t k) {
  float r = 1.0f, b = 10.0f;
  for (uint32_t e = static_cast<uint32_t>(std::max(k, 0)); e != 0; e >>= 1) {
    if (e & 1u) r *= b;
    b *= b;
  }
  return r;
}

char code_letter(std::string_view code) {
  const std::string_view c = rtrim(code);
  return c.size() == 1 ? c[0] : '\0';
}

}  // namespace

void qdpitc(int32_t posint, std::string& chr, int32_t& length, std::string& /*errmes*/) {
  if (posint < 0) {
    termination::stop(termination::routine{"QDPITC"}, msg_negative, termination::error_class::program);
  }
  if (posint == 0) {
    length = 1;
    if (!chr.empty()) chr = fixed_field::fit("0", chr.size());
    return;
  }
  digits_into(static_cast<uint64_t>(posint), false, chr, length, "QDPITC");
}

void qdpi8tc(int64_t posint, bool usecomma, std::string& chr, int32_t& length,
             std::string& /*errmes*/) {
  if (posint < 0) {
    termination::stop(termination::routine{"QDPI8TC"}, msg_negative, termination::error_class::program);
  }
  if (posint == 0) {
    length = 1;
    if (!chr.empty()) chr = fixed_field::fit("0", chr.size());
    return;
  }
  digits_into(static_cast<uint64_t>(posint), usecomma, chr, length, "QDPI8TC");
}

void qdaitc(int32_t int_, std::string& chr, int32_t& length, std::string& errmes) {
  static constexpr std::string_view rname = "QDAITC";
  qd_callinfo::trace_scope trace(rname);
  if (int_ >= 0) {
    qdpitc(int_, chr, length, errmes);
    return;
  }
  // The magnitude is taken in 64 bits, so -2147483648 has one too.
  signed_into('-', magnitude(int_), chr, length);
}

void qdistc(int32_t int_, std::string& chr, int32_t& lchar, std::string& /*errmes*/) {
  static constexpr std::string_view rname = "QDISTC";
  qd_callinfo::trace_scope trace(rname);
  signed_into(int_ < 0 ? '-' : '+', magnitude(int_), chr, lchar);
}

void mzr2dnc(float inreal, std::string_view formattype, int32_t nfieldwidth, int32_t ndecimal,
             int32_t nexponent, std::string& charstring, int32_t& lencharstring,
             std::string& errmes) {
  static constexpr std::string_view rname = "MZR2DNC";
  qd_callinfo::trace_scope trace(rname);
  qd_arith::runtime_fp_scope fp_scope;
  auto fail = [&](std::string_view text, termination::error_class cls) {
    errmes = std::string(text);
    termination::stop(termination::routine{rname}, errmes, cls);
  };
  if (static_cast<int64_t>(charstring.size()) < nfieldwidth)
    return fail("E-char string too small for field width", termination::error_class::program);
  if (static_cast<int64_t>(nfieldwidth) <= static_cast<int64_t>(ndecimal) + nexponent + 2)
    return fail("E-ndecimal+nexponents too big", termination::error_class::program);
  const std::string type(rtrim(formattype));
  if (type != "E" && type != "F" && type != "D" && type != "G" && type != "EN" && type != "ES")
    return fail("E-illegal formattype", termination::error_class::program);

  const bool use_exponent = type != "F" && nexponent > 0;
  std::string fmt = "(" + type + digits_of(nfieldwidth, errmes) + "." + digits_of(ndecimal, errmes);
  if (use_exponent) {
    fmt += 'E';
    fmt += digits_of(nexponent, errmes);
  }
  fmt += ")";

  if (!fortran_format::valid_real_descriptor(fmt)) {
    // The run time refuses the format: an internal write error (format error status).
    errmes = "E-Internal write error";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::internal_write, 5006);
  }
  const std::string written = fortran_format::write_real(inreal, fmt, 4);
  // Left-adjusted: the leading blanks removed, the field blank-padded.
  const std::string text(fixed_field::ltrim(written));
  charstring = fixed_field::fit(text, charstring.size());
  lencharstring = std::max<int32_t>(static_cast<int32_t>(rtrim(charstring).size()), 1);
  if (lencharstring > nfieldwidth) return fail("E-charstring too long", termination::error_class::program);
}

void rtoch(float real, int32_t ndec, std::string& chr, std::string& errmes) {
  qd_arith::runtime_fp_scope fp_scope;
  const int32_t W = static_cast<int32_t>(chr.size());
  const int32_t w = W - 1;
  chr.assign(chr.size(), ' ');
  if (static_cast<int64_t>(ndec) + 2 >= W) {
    errmes = "E-NDEC too large";
    termination::stop(termination::routine{"RTOCH"}, errmes, termination::error_class::user);
  }
  if (ndec < 0) {
    errmes = "E-NDEC too small";
    termination::stop(termination::routine{"RTOCH"}, errmes, termination::error_class::user);
  }
  auto at = [&](int32_t pos) -> char& { return chr[static_cast<size_t>(pos - 1)]; };
  if (real == 0.0f) {
    at(W - ndec - 2) = '0';
    at(W - ndec - 1) = '.';
    for (int32_t p = W - ndec; p <= W - 1; ++p) at(p) = '0';
    at(W) = '*';
    return;
  }
  // Fixed point while the value keeps clear of the field's width (one position goes to
  // the sign of a negative value); the exponent form otherwise and for a NaN.
  const bool fixed = (real > 0.0f && real < 0.95f * power_of_ten(w - ndec - 1)) ||
                     (real < 0.0f && -real < 0.95f * power_of_ten(w - ndec - 2));
  const std::string fmt = std::string(fixed ? "(F" : "(E") + digits_of(w, errmes) + "." +
                          digits_of(ndec, errmes) + ")";
  if (fortran_format::valid_real_descriptor(fmt)) {
    const std::string written = fortran_format::write_real(real, fmt, 4);
    chr.replace(0, static_cast<size_t>(w), fixed_field::fit(written, static_cast<size_t>(w)));
    return;
  }
  // The write failed: the sign, then asterisks.
  at(1) = real > 0.0f ? '+' : '-';
  for (int32_t p = 2; p <= w; ++p) at(p) = '*';
}

void qdptcs2(std::string_view posch, std::string_view incs, std::string& outcs,
             std::string_view posellipsis, std::string& errmes) {
  static constexpr std::string_view rname = "QDPTCS2";
  qd_callinfo::trace_scope trace(rname);
  const size_t W = outcs.size();
  if (W <= 2) {
    errmes = "E-WIDTH too small";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  // The text up to its trimmed length, at least one character.
  const size_t n = std::max<size_t>(rtrim(incs).size(), 1);
  const std::string text = fixed_field::fit(incs, n);

  if (n <= W) {
    switch (code_letter(posch)) {
      case 'l':
        outcs = fixed_field::fit(incs, W);
        return;
      case 'c':
        outcs.assign(W, ' ');
        outcs.replace((W - n) / 2, n, text);
        return;
      case 'r':
        outcs.assign(W, ' ');
        outcs.replace(W - n, n, text);
        return;
      default:
        errmes = "E-Unexpected POSCH";
        termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
    }
  }

  const auto cut_right = [&] { outcs = text.substr(0, W - 2) + ".."; };
  switch (code_letter(posellipsis)) {
    case 'l':
      outcs = ".." + text.substr(n - (W - 2));
      return;
    case 'c': {
      const size_t head = (W - 2 + 1) / 2;
      const size_t tail = (W - 2) / 2 >= 1 ? (W - 2) / 2 - 1 : 0;
      outcs = fixed_field::fit(text.substr(0, head) + ".." + text.substr(n - tail), W);
      return;
    }
    case 'r':
      cut_right();
      return;
    case 'd': {
      const size_t dot = text.find('.');
      if (dot == std::string::npos) return;
      const size_t p = dot + 1;  // 1-based position of the point
      if (n - p <= 2) return;
      const size_t suffix = n - p + 1;
      // A suffix that leaves no room for the dots is cut like any long text.
      if (suffix + 2 > W) {
        cut_right();
        return;
      }
      outcs = text.substr(0, W - suffix - 2) + ".." + text.substr(dot);
      return;
    }
    default:
      return;  // no code: outcs keeps what it held
  }
}

void qdptcs(std::string_view posch, std::string_view incs, std::string& outcs,
            std::string& errmes) {
  static constexpr std::string_view rname = "QDPTCS";
  qd_callinfo::trace_scope trace(rname);
  qdptcs2(posch, incs, outcs, "r", errmes);
}

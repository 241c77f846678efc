// Fortran-compatible number formatting. Digits come from std::to_chars with an explicit
// precision, which rounds the exact binary value to nearest with ties to even; everything
// else (scale factors, field layout, asterisks, the choice of G's form) is done here on
// those digits, so no step rounds twice. Fixed-point fields of up to 19 decimals (F, and
// G's fixed-point form) take an integer path instead: the exact value times a power of
// ten, rounded once in 128-bit arithmetic, gives the same digits.
#include "core/fixed_field.h"
#include "core/fortran_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace fortran_format {

namespace {

// Limits that keep every intermediate text in fixed buffers on the stack.
constexpr int kMaxWidth = 4000;
constexpr int kMaxDecimals = 800;  // d; an exact double needs at most 767 significant digits
constexpr int kMaxScale = 200;
constexpr int kMaxExpDigits = 9;
constexpr int kExactPrecision = 800;  // to_chars precision that gives every digit of a double
constexpr int kDigitBuf = 1400;       // 309 integer digits + 1074 decimals + slack

// Significant decimal digits of a non-negative value: value = 0.d[0]d[1]...d[n-1] x 10^e,
// d[0] != '0' unless n == 0 (the value is zero).
struct digit_string {
  std::array<char, kDigitBuf> d;
  int n = 0;
  int e = 0;
  char at(int i) const { return (i >= 0 && i < n) ? d[i] : '0'; }
};

// Rounds x > 0 (finite) to n >= 1 significant digits.
void round_significant(double x, int n, digit_string& out) {
  char buf[kDigitBuf + 16];
  const int prec = std::min(n - 1, kExactPrecision);
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, prec);
  // Form: D[.DDD]e[+-]XX
  char* p = buf;
  out.n = 0;
  while (p < res.ptr && *p != 'e') {
    if (*p != '.') out.d[out.n++] = *p;
    ++p;
  }
  int ex = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, ex);
  out.e = ex + 1;
  while (out.n < n) out.d[out.n++] = '0';
}

// Every digit of x > 0 (finite): no rounding happens.
void exact_digits(double x, digit_string& out) {
  round_significant(x, kExactPrecision + 1, out);
  while (out.n > 1 && out.d[out.n - 1] == '0') --out.n;
}

// Rounds the exact digits `ex` to a multiple of 10^-places (half to even) into `out`.
void round_exact_at(const digit_string& ex, int places, digit_string& out) {
  const int keep = ex.e + places;  // significant digits kept
  out.e = ex.e;
  if (keep < 0) {
    out.n = 0;
    out.e = -places;
    return;
  }
  bool up = false;
  if (keep < ex.n) {
    const char first = ex.d[keep];
    bool rest_nonzero = false;
    for (int i = keep + 1; i < ex.n; ++i)
      if (ex.d[i] != '0') rest_nonzero = true;
    if (first > '5' || (first == '5' && rest_nonzero))
      up = true;
    else if (first == '5')
      up = keep > 0 && ((ex.d[keep - 1] - '0') % 2 == 1);
  }
  out.n = 0;
  for (int i = 0; i < keep; ++i) out.d[out.n++] = ex.at(i);
  if (up) {
    int i = out.n - 1;
    while (i >= 0 && out.d[i] == '9') out.d[i--] = '0';
    if (i >= 0) {
      ++out.d[i];
    } else {
      // Carry out of the leading digit (or nothing kept): the result is 10^(e) as 0.1 x 10^(e+1).
      for (int j = out.n; j > 0; --j) out.d[j] = out.d[j - 1];
      out.d[0] = '1';
      ++out.n;
      ++out.e;
    }
  }
  // Normalise leading zeros away (none expected) and detect zero.
  int lead = 0;
  while (lead < out.n && out.d[lead] == '0') ++lead;
  if (lead == out.n) {
    out.n = 0;
    out.e = -places;
    return;
  }
  if (lead > 0) {
    std::memmove(out.d.data(), out.d.data() + lead, out.n - lead);
    out.n -= lead;
    out.e -= lead;
  }
}

// Rounds x >= 0 (finite) to `places` digits after the decimal point (places may be
// negative: rounding to tens, hundreds, ...). On return n - e == places.
void round_fixed(double x, int places, digit_string& out) {
  if (x == 0) {
    out.n = 0;
    out.e = -places;
    return;
  }
  if (places < 0) {
    digit_string ex;
    exact_digits(x, ex);
    round_exact_at(ex, places, out);
    return;
  }
  char buf[kDigitBuf + 16];
  const int prec = std::min(places, 1100);
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, prec);
  int int_digits = 0;
  bool in_frac = false;
  out.n = 0;
  int lead_zeros = 0;
  for (char* p = buf; p < res.ptr; ++p) {
    if (*p == '.') {
      in_frac = true;
      continue;
    }
    if (!in_frac) ++int_digits;
    if (out.n == 0 && *p == '0') {
      ++lead_zeros;
      continue;
    }
    out.d[out.n++] = *p;
  }
  if (out.n == 0) {
    out.e = -places;
    return;
  }
  out.e = int_digits - lead_zeros;
  while (out.n - out.e < places) out.d[out.n++] = '0';
}

// floor(log10(x)) + 1 for x > 0 finite: the exponent e of x = 0.ddd x 10^e.
int decimal_exponent(double x) {
  digit_string s;
  round_significant(x, 17, s);
  bool power = s.d[0] == '1';
  for (int i = 1; power && i < s.n; ++i) power = s.d[i] == '0';
  if (power) exact_digits(x, s);  // 17 digits may have rounded up to a power of ten
  return s.e;
}

// A small fixed-capacity text; falls back to nothing on the heap.
struct field_text {
  std::array<char, kDigitBuf + 64> c;
  int n = 0;
  void put(char ch) { c[n++] = ch; }
  void put(std::string_view s) {
    std::memcpy(c.data() + n, s.data(), s.size());
    n += static_cast<int>(s.size());
  }
  void put_n(char ch, int k) {
    if (k > 0) {
      std::memset(c.data() + n, ch, k);
      n += k;
    }
  }
};

void append_stars(std::string& out, int w) { out.append(static_cast<size_t>(w), '*'); }

// Writes `text` right-justified in w characters; `optional_zero` is the position of a
// leading "0" before the point that may be dropped to make it fit (-1: none). w == 0
// writes the text as it is (with or without that zero as `keep_zero_minimal` says).
void place(std::string& out, const field_text& t, int w, int optional_zero,
           bool keep_zero_minimal) {
  std::string_view s(t.c.data(), t.n);
  if (w == 0) {
    if (optional_zero >= 0 && !keep_zero_minimal) {
      out.append(s.substr(0, optional_zero));
      out.append(s.substr(optional_zero + 1));
    } else {
      out.append(s);
    }
    return;
  }
  if (t.n <= w) {
    out.append(static_cast<size_t>(w - t.n), ' ');
    out.append(s);
  } else if (optional_zero >= 0 && t.n - 1 <= w) {
    out.append(s.substr(0, optional_zero));
    out.append(s.substr(optional_zero + 1));
  } else {
    append_stars(out, w);
  }
}

void append_infnan(std::string& out, double v, int w) {
  const bool nan = std::isnan(v);
  const bool neg = !nan && std::signbit(v);
  int nb = w;
  if (nb == 0) nb = (neg ? 4 : 3);
  if (nb < 3 || (neg && nb == 3)) {
    append_stars(out, nb);
    return;
  }
  if (nan) {
    out.append(static_cast<size_t>(nb - 3), ' ');
    out.append("NaN");
    return;
  }
  const int mark = neg ? 8 : 7;
  std::string_view word = nb > mark ? "Infinity" : "Inf";
  const int len = static_cast<int>(word.size()) + (neg ? 1 : 0);
  out.append(static_cast<size_t>(nb - len), ' ');
  if (neg) out.push_back('-');
  out.append(word);
}

// Fixed-point text of rounded digits `ds` (n - e == p decimals) into a field of w.
// zero_minimal: keep the "0" before the point when w == 0.
void emit_fixed(std::string& out, bool neg, const digit_string& ds, int p, int w,
                bool zero_minimal) {
  field_text t;
  if (neg) t.put('-');
  int optional_zero = -1;
  if (ds.e > 0) {
    for (int i = 0; i < ds.e; ++i) t.put(ds.at(i));
  } else {
    optional_zero = t.n;
    t.put('0');
  }
  t.put('.');
  for (int i = 0; i < p; ++i) t.put(ds.at(ds.e + i));
  // Without decimals the "0" is the only digit: it stays ("0." in F0.0, "*" in F1.0).
  if (p == 0) optional_zero = -1;
  place(out, t, w, optional_zero, zero_minimal);
}

// Appends the exponent part for exponent x; false when it does not fit its digits.
bool put_exponent(field_text& t, int x, int edigits, char letter, bool minimal_width) {
  const int ax = std::abs(x);
  char num[16];
  auto r = std::to_chars(num, num + sizeof num, ax);
  const int nd = static_cast<int>(r.ptr - num);
  if (edigits < 0 && minimal_width) edigits = 0;
  if (edigits < 0) {
    if (ax <= 99) {
      t.put(letter);
      t.put(x < 0 ? '-' : '+');
      t.put_n('0', 2 - nd);
    } else if (ax <= 999) {
      t.put(x < 0 ? '-' : '+');
    } else {
      return false;
    }
    t.put(std::string_view(num, nd));
    return true;
  }
  if (edigits > 0 && nd > edigits) return false;
  t.put(letter);
  t.put(x < 0 ? '-' : '+');
  t.put_n('0', edigits - nd);
  t.put(std::string_view(num, nd));
  return true;
}

// E, D, ES, EN (and G's exponent form) of a finite value.
void emit_exponent_form(std::string& out, double v, const edit_descriptor& ed, edit_type form,
                        int d) {
  const bool neg = std::signbit(v);
  const double x = std::fabs(v);
  const int k = (form == edit_type::E || form == edit_type::D) ? ed.scale : 0;
  digit_string ds;
  int before = 0;  // digits before the point
  int after = 0;   // digits after the point
  int lead_zeros = 0;
  int expo = 0;
  if (form == edit_type::EN) {
    int e0 = x == 0 ? 1 : decimal_exponent(x);
    int lead = ((e0 - 1) % 3 + 3) % 3 + 1;
    if (x != 0) {
      round_significant(x, lead + d, ds);
      if (ds.e != e0) {  // rounded up to the next power of ten
        lead = ((ds.e - 1) % 3 + 3) % 3 + 1;
        ds.n = lead + d;  // the digits are 1 and zeros: refill to the new count
        std::fill(ds.d.begin() + 1, ds.d.begin() + ds.n, '0');
      }
      expo = ds.e - lead;
    }
    before = lead;
    after = d;
    if (x == 0) before = 1;
  } else if (form == edit_type::ES) {
    before = 1;
    after = d;
    if (x != 0) {
      round_significant(x, d + 1, ds);
      expo = ds.e - 1;
    }
  } else if (k > 0) {
    before = k;
    after = d - k + 1;
    if (x != 0) {
      round_significant(x, d + 1, ds);
      expo = ds.e - k;
    }
  } else {
    lead_zeros = -k;
    after = d;
    if (x != 0) {
      round_significant(x, d + k, ds);
      expo = ds.e - k;
    }
  }
  if (x == 0) ds.n = 0;

  field_text t;
  if (neg) t.put('-');
  int optional_zero = -1;
  int di = 0;  // next significant digit
  if (before == 0) {
    optional_zero = t.n;
    t.put('0');
  } else {
    for (int i = 0; i < before; ++i) t.put(ds.at(di++));
  }
  t.put('.');
  t.put_n('0', lead_zeros);
  for (int i = lead_zeros; i < after; ++i) t.put(ds.at(di++));
  const bool minimal = ed.w == 0;
  if (!(minimal && expo == 0)) {
    // An exponent too wide for its digits fills the field with asterisks; a minimal-width
    // field gets one per sign and digit written so far, as the compiler's run time does.
    const int digits_and_sign = t.n - 1;
    if (!put_exponent(t, expo, ed.e, ed.exp_letter, minimal)) {
      append_stars(out, minimal ? digits_and_sign : ed.w);
      return;
    }
  }
  place(out, t, ed.w, optional_zero, true);
}

// Whether scale factor k is allowed for E editing with d digits.
bool exponent_scale_ok(int k, int d) { return -d < k && k < d + 2; }

// G's exponent form: E editing, whose scale-factor rule applies only here.
void emit_g_exponent_form(std::string& out, double v, const edit_descriptor& ed, int d) {
  if (!exponent_scale_ok(ed.scale, d))
    throw std::invalid_argument("scale factor " + std::to_string(ed.scale) + " not allowed for the exponent form of G" +
                                std::to_string(ed.w) + "." + std::to_string(d));
  emit_exponent_form(out, v, ed, edit_type::E, d);
}

// The integer path of fixed-point editing. A finite double is m x 2^e2 with m < 2^53, so
// m x 10^p (p <= 19) is exact in 128 bits and one shift rounds it to the integer nearest
// x x 10^p, ties to even: the digits the general path gets from to_chars, without the text
// round trip. Values of 2^63 and more are left to the general path.
constexpr std::array<uint64_t, 20> pow10_u64 = [] {
  std::array<uint64_t, 20> p{};
  uint64_t v = 1;
  for (auto& x : p) {
    x = v;
    v *= 10;
  }
  return p;
}();
constexpr int kMaxFastPlaces = 19;

using u128 = unsigned __int128;

// round(x x 10^places) for finite x >= 0 and 0 <= places <= 19; false when too large.
bool scaled_integer(double x, int places, u128& q) {
  const auto bits = std::bit_cast<uint64_t>(x);
  const int biased = static_cast<int>(bits >> 52);
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  int e2 = -1074;
  if (biased != 0) {
    m |= uint64_t{1} << 52;
    e2 = biased - 1075;
  }
  const u128 n = static_cast<u128>(m) * pow10_u64[static_cast<size_t>(places)];  // below 2^117
  if (e2 >= 0) {
    if (e2 > 10) return false;
    q = n << e2;
    return true;
  }
  const int s = -e2;
  if (s >= 118) {  // n < 2^117 <= half of 2^s: rounds to zero
    q = 0;
    return true;
  }
  q = n >> s;
  const u128 r = n - (q << s), half = u128{1} << (s - 1);
  if (r > half || (r == half && (q & 1) != 0)) ++q;
  return true;
}

// The decimal digits of q (at most 39) into buf; their count.
int integer_digits(u128 q, char* buf) {
  if (q <= UINT64_MAX) return static_cast<int>(std::to_chars(buf, buf + 40, static_cast<uint64_t>(q)).ptr - buf);
  const u128 big = pow10_u64[19];
  const int n = integer_digits(q / big, buf);
  const auto lo = static_cast<uint64_t>(q % big);
  char tmp[24];
  const int nl = static_cast<int>(std::to_chars(tmp, tmp + sizeof tmp, lo).ptr - tmp);
  std::memset(buf + n, '0', static_cast<size_t>(19 - nl));
  std::memcpy(buf + n + 19 - nl, tmp, static_cast<size_t>(nl));
  return n + 19;
}

// The digit pairs 00 .. 99.
constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> t{};
  for (int k = 0; k < 100; ++k) {
    t[static_cast<size_t>(2 * k)] = static_cast<char>('0' + k / 10);
    t[static_cast<size_t>(2 * k + 1)] = static_cast<char>('0' + k % 10);
  }
  return t;
}();

// Writes the n lowest decimal digits of v before b (n >= 0); returns the new start.
char* put_digits(char* b, uint64_t& v, int n) {
  for (; n >= 2; n -= 2) {
    const auto k = static_cast<size_t>(v % 100) * 2;
    v /= 100;
    b -= 2;
    b[0] = digit_pairs[k];
    b[1] = digit_pairs[k + 1];
  }
  if (n == 1) {
    *--b = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return b;
}

// Writes all the digits of v > 0 before b; returns the new start.
char* put_all_digits(char* b, uint64_t v) {
  while (v >= 100) b = put_digits(b, v, 2);
  if (v >= 10) return put_digits(b, v, 2);
  *--b = static_cast<char>('0' + v);
  return b;
}

// The fixed-point text of q / 10^p into a field of w, as emit_fixed writes it. The text
// is built from its end: p decimals, the point, the integer digits (a lone "0" that may be
// dropped to fit), the sign.
void emit_fixed_integer(std::string& out, bool neg, u128 q, int p, int w, bool zero_minimal) {
  char t[128];
  char* const end = t + sizeof t;
  char* b = end;
  bool zero_int = false;
  if (q <= UINT64_MAX) {
    auto v = static_cast<uint64_t>(q);
    b = put_digits(b, v, p);
    *--b = '.';
    if (v == 0) zero_int = true;
    else b = put_all_digits(b, v);
  } else {
    char digits[48];
    const int nd = integer_digits(q, digits);  // nd > 19 >= p
    b -= p;
    std::memcpy(b, digits + nd - p, static_cast<size_t>(p));
    *--b = '.';
    b -= nd - p;
    std::memcpy(b, digits, static_cast<size_t>(nd - p));
  }
  if (zero_int) *--b = '0';
  if (neg) *--b = '-';
  const auto n = static_cast<int>(end - b);
  // Without decimals the "0" is the only digit: it stays ("0." in F0.0, "*" in F1.0).
  const bool optional_zero = zero_int && p > 0;
  if (w == 0 ? !optional_zero || zero_minimal : n <= w) {
    // The blanks before the text are put in the buffer when they fit: one append.
    const int blanks = std::max(w - n, 0);
    if (blanks <= b - t) {
      b -= blanks;
      std::memset(b, ' ', static_cast<size_t>(blanks));
      out.append(b, static_cast<size_t>(n + blanks));
      return;
    }
    out.append(static_cast<size_t>(blanks), ' ');
    out.append(b, static_cast<size_t>(n));
  } else if (optional_zero && (w == 0 || n - 1 <= w)) {
    // The text without its "0" before the point: the sign, if any, moves up to it.
    const int sign = neg ? 1 : 0;
    if (w > n - 1) out.append(static_cast<size_t>(w - (n - 1)), ' ');
    out.append(b, static_cast<size_t>(sign));
    out.append(b + sign + 1, static_cast<size_t>(n - sign - 1));
  } else {
    append_stars(out, w);
  }
}

// F editing of a finite value through the integer path; false when it does not apply.
bool fixed_by_integer(std::string& out, double v, const edit_descriptor& ed) {
  const int places = ed.d + ed.scale;
  if (places < 0 || places > kMaxFastPlaces || ed.d > kMaxFastPlaces) return false;
  u128 q = 0;
  if (!scaled_integer(std::fabs(v), places, q)) return false;
  emit_fixed_integer(out, std::signbit(v), q, ed.d, ed.w, false);
  return true;
}

// G editing of a finite non-zero value through the integer path, where the value rounded
// to d significant digits takes the fixed-point form: its exponent s (0 <= s <= d) is the
// one for which x x 10^(d-s) rounds to a d-digit integer, and where that integer is
// 10^(d-1) the value may lie below 10^(s-1) and round at the next position (unless that
// rounding carries to 10^d). False when it does not apply: the general path decides.
bool g_fixed_by_integer(std::string& out, double x, bool neg, const edit_descriptor& ed, int d, int fw, int pad) {
  if (d > kMaxFastPlaces || !(x >= 0.01 && x < 1e19)) return false;
  int s = 0;  // a first guess from the value, corrected by the digit count
  for (double p = 1; s <= d && x >= p; p *= 10) ++s;
  const u128 low = pow10_u64[static_cast<size_t>(d - 1)], high = low * 10;
  const auto rounded = [&](int at, u128& q) { return at >= 0 && at <= d && d - at <= kMaxFastPlaces && scaled_integer(x, d - at, q); };
  for (int tries = 0; tries < 3; ++tries) {
    u128 q = 0;
    if (!rounded(s, q)) return false;
    if (q >= high) {
      ++s;
      continue;
    }
    if (q < low) {
      --s;
      continue;
    }
    if (q == low) {
      u128 below = 0;
      if (s - 1 < 0 || !rounded(s - 1, below)) return false;
      if (below < high) {
        --s;
        q = below;
      }
    }
    const size_t start = out.size();
    emit_fixed_integer(out, neg, q, d - s, fw, true);
    if (ed.w > 0) {
      const bool stars = out[start] == '*' && out.size() - start == static_cast<size_t>(fw);
      out.append(static_cast<size_t>(pad), stars ? '*' : ' ');
    }
    return true;
  }
  return false;
}

void emit_g(std::string& out, double v, const edit_descriptor& ed, int kind, bool integer_path) {
  int d = ed.d;
  if (ed.w == 0 && d <= 0) d = kind == 4 ? 9 : 17;
  // Gw.0 has no fixed-point form: every value takes the exponent form.
  if (d == 0) {
    emit_g_exponent_form(out, v, ed, d);
    return;
  }
  const bool neg = std::signbit(v);
  const double x = std::fabs(v);
  const int pad = ed.w == 0 ? 0 : (ed.e > 0 ? ed.e + 2 : 4);
  const int fw = ed.w == 0 ? 0 : ed.w - pad;
  if (ed.w > 0 && fw <= 0) {  // no room for the fixed-point part at all
    append_stars(out, ed.w);
    return;
  }
  if (integer_path && x != 0 && g_fixed_by_integer(out, x, neg, ed, d, fw, pad)) return;
  digit_string ds;
  int s = 0;  // digits before the point in the fixed-point form
  if (x == 0) {
    ds.n = 0;
    ds.e = -(d - 1);
    s = 1;
  } else {
    round_significant(x, d, ds);
    s = ds.e;
    if (s < 0 || s > d) {
      emit_g_exponent_form(out, v, ed, d);
      return;
    }
  }
  const size_t start = out.size();
  emit_fixed(out, neg, ds, d - s, fw, true);
  if (ed.w > 0) {
    if (out[start] == '*' && out.size() - start == static_cast<size_t>(fw))
      out.append(static_cast<size_t>(pad), '*');
    else
      out.append(static_cast<size_t>(pad), ' ');
  }
}

bool parse_int(std::string_view s, size_t& i, int& v, int limit) {
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
  long long acc = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    acc = acc * 10 + (s[i] - '0');
    if (acc > limit) return false;
    ++i;
  }
  v = static_cast<int>(acc);
  return true;
}

bool is_real_type(edit_type t) { return t != edit_type::I; }

[[noreturn]] void bad_descriptor(std::string_view descriptor) {
  throw std::invalid_argument("invalid edit descriptor: " + std::string(descriptor));
}

}  // namespace

std::optional<edit_descriptor> parse_descriptor(std::string_view descriptor) {
  // Blanks mean nothing; letters in either case.
  char buf[64];
  size_t n = 0;
  for (char c : descriptor) {
    if (c == ' ' || c == '\t') continue;
    if (n >= sizeof buf) return std::nullopt;
    buf[n++] = fixed_field::ascii_upper(c);
  }
  std::string_view s(buf, n);
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') s = s.substr(1, s.size() - 2);
  if (s.empty()) return std::nullopt;

  edit_descriptor ed;
  size_t i = 0;
  bool has_scale = false;
  // Optional kP prefix, optionally followed by a comma.
  {
    size_t j = i;
    int sign = 1;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) {
      sign = s[j] == '-' ? -1 : 1;
      ++j;
    }
    int k = 0;
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      if (!parse_int(s, j, k, kMaxScale)) return std::nullopt;
      if (j < s.size() && s[j] == 'P') {
        ed.scale = sign * k;
        has_scale = true;
        i = j + 1;
        if (i < s.size() && s[i] == ',') ++i;
      } else {
        return std::nullopt;
      }
    } else if (j != i) {
      return std::nullopt;
    }
  }
  if (i >= s.size()) return std::nullopt;
  switch (s[i]) {
    case 'I': ed.type = edit_type::I; ++i; break;
    case 'F': ed.type = edit_type::F; ++i; break;
    case 'D': ed.type = edit_type::D; ed.exp_letter = 'D'; ++i; break;
    case 'G': ed.type = edit_type::G; ++i; break;
    case 'E':
      ++i;
      if (i < s.size() && s[i] == 'S') {
        ed.type = edit_type::ES;
        ++i;
      } else if (i < s.size() && s[i] == 'N') {
        ed.type = edit_type::EN;
        ++i;
      } else {
        ed.type = edit_type::E;
      }
      break;
    default: return std::nullopt;
  }
  if (!parse_int(s, i, ed.w, kMaxWidth)) return std::nullopt;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!parse_int(s, i, ed.type == edit_type::I ? ed.m : ed.d,
                   ed.type == edit_type::I ? kMaxWidth : kMaxDecimals))
      return std::nullopt;
  }
  if (i < s.size() && (s[i] == 'E' || s[i] == 'D')) {
    const char letter = s[i];
    const bool ok = letter == 'E' ? (ed.type == edit_type::E || ed.type == edit_type::ES ||
                                     ed.type == edit_type::EN || ed.type == edit_type::G)
                                  : ed.type == edit_type::G;
    if (!ok || ed.d < 0) return std::nullopt;
    ++i;
    if (!parse_int(s, i, ed.e, kMaxExpDigits)) return std::nullopt;
    ed.exp_letter = letter;
  }
  if (i != s.size()) return std::nullopt;

  switch (ed.type) {
    case edit_type::I:
      if (has_scale) return std::nullopt;
      if (ed.w > 0 && ed.m > ed.w) return std::nullopt;
      break;
    case edit_type::F:
      if (ed.d < 0) return std::nullopt;
      break;
    case edit_type::E:
    case edit_type::D:
      if (ed.d < 0) return std::nullopt;
      if (!exponent_scale_ok(ed.scale, ed.d)) return std::nullopt;
      break;
    case edit_type::ES:
    case edit_type::EN:
      if (ed.d < 0) return std::nullopt;
      break;
    case edit_type::G:
      if (ed.w > 0) {
        // The scale factor acts only in the exponent form, so it is checked per value
        // (emit_g_exponent_form); Gw.0 always takes that form.
        if (ed.d < 0) return std::nullopt;
        if (ed.d == 0 && !exponent_scale_ok(ed.scale, 0)) return std::nullopt;
      } else {
        const int d = ed.d <= 0 ? 17 : ed.d;
        if (!exponent_scale_ok(ed.scale, d)) return std::nullopt;
      }
      break;
  }
  return ed;
}

namespace {

void append_real_by(std::string& out, double value, const edit_descriptor& ed, int kind, bool integer_path) {
  if (!std::isfinite(value)) {
    append_infnan(out, value, ed.w);
    return;
  }
  switch (ed.type) {
    case edit_type::F: {
      if (integer_path && fixed_by_integer(out, value, ed)) return;
      digit_string ds;
      const int places = ed.d + ed.scale;
      round_fixed(std::fabs(value), places, ds);
      ds.e += ed.scale;
      emit_fixed(out, std::signbit(value), ds, ed.d, ed.w, false);
      return;
    }
    case edit_type::E:
    case edit_type::D:
    case edit_type::ES:
    case edit_type::EN:
      emit_exponent_form(out, value, ed, ed.type, ed.d);
      return;
    case edit_type::G:
      emit_g(out, value, ed, kind, integer_path);
      return;
    case edit_type::I:
      break;
  }
  throw std::invalid_argument("integer edit descriptor used for a real");
}

}  // namespace

void append_real(std::string& out, double value, const edit_descriptor& ed, int kind) {
  append_real_by(out, value, ed, kind, true);
}

void append_real_by_digits(std::string& out, double value, const edit_descriptor& ed, int kind) {
  append_real_by(out, value, ed, kind, false);
}

void append_int(std::string& out, int64_t value, const edit_descriptor& ed) {
  if (ed.type != edit_type::I) throw std::invalid_argument("real edit descriptor used for an integer");
  char num[24];
  const uint64_t mag = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  auto r = std::to_chars(num, num + sizeof num, mag);
  int nd = static_cast<int>(r.ptr - num);
  if (ed.m == 0 && value == 0) {
    out.append(static_cast<size_t>(ed.w == 0 ? 1 : ed.w), ' ');
    return;
  }
  const int zeros = std::max(0, ed.m - nd);
  const int len = (value < 0 ? 1 : 0) + zeros + nd;
  if (ed.w > 0 && len > ed.w) {
    append_stars(out, ed.w);
    return;
  }
  if (ed.w > len) out.append(static_cast<size_t>(ed.w - len), ' ');
  if (value < 0) out.push_back('-');
  out.append(static_cast<size_t>(zeros), '0');
  out.append(num, static_cast<size_t>(nd));
}

namespace {

// The last descriptor parsed by text, kept: the text conversions repeat one form for
// every value they write.
const std::optional<edit_descriptor>& parsed(std::string_view descriptor) {
  thread_local std::string last_text;
  thread_local std::optional<edit_descriptor> last;
  thread_local bool filled = false;
  if (!filled || descriptor != last_text) {
    last = parse_descriptor(descriptor);
    last_text.assign(descriptor);
    filled = true;
  }
  return last;
}

}  // namespace

std::string write_real(double value, std::string_view descriptor, int kind) {
  const auto& ed = parsed(descriptor);
  if (!ed || !is_real_type(ed->type)) bad_descriptor(descriptor);
  std::string out;
  append_real(out, value, *ed, kind);
  return out;
}

std::string write_int(int64_t value, std::string_view descriptor) {
  const auto& ed = parsed(descriptor);
  if (!ed || ed->type != edit_type::I) bad_descriptor(descriptor);
  std::string out;
  append_int(out, value, *ed);
  return out;
}

bool valid_real_descriptor(std::string_view descriptor) {
  const auto& ed = parsed(descriptor);
  return ed && is_real_type(ed->type);
}

double shortest_decimal_value(float value) {
  if (!std::isfinite(value)) return value;
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  // A decimal significand below 2^53 scaled by 10^k, |k| <= 22, is one exact operand
  // times (or over) another, so the one rounding of that operation is the rounding of the
  // decimal value itself: the result from_chars gives, without its general path.
  static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = buf;
  const bool negative = *p == '-';
  if (negative) ++p;
  uint64_t sig = 0;
  int digits = 0;
  int exp10 = 0;
  for (; p < res.ptr && *p >= '0' && *p <= '9'; ++p, ++digits) sig = sig * 10 + static_cast<uint64_t>(*p - '0');
  if (p < res.ptr && *p == '.') {
    for (++p; p < res.ptr && *p >= '0' && *p <= '9'; ++p, ++digits, --exp10) sig = sig * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (p < res.ptr && *p == 'e') {
    ++p;
    if (p < res.ptr && *p == '+') ++p;
    int e = 0;
    p = std::from_chars(p, res.ptr, e).ptr;
    exp10 += e;
  }
  if (p == res.ptr && digits <= 18 && sig < (uint64_t{1} << 53) && exp10 >= -22 && exp10 <= 22) {
    const double d = static_cast<double>(sig);
    const double r = exp10 < 0 ? d / powers[-exp10] : d * powers[exp10];
    return negative ? -r : r;
  }
  double out = 0;
  std::from_chars(buf, res.ptr, out);
  return out;
}

bool valid_int_descriptor(std::string_view descriptor) {
  const auto& ed = parsed(descriptor);
  return ed && ed->type == edit_type::I;
}

}  // namespace fortran_format

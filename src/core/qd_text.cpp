// Words and numbers read from text lines (a list-directed reader of the first item with range
// checks), character classes, case-blind comparison, quotes and control characters.
#include "core/qd_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/termination.h"

using qd_callinfo::trace_scope;
using fixed_field::len_trim;
using fixed_field::assign;

namespace {

// Cuts words out of text lines, turns text into range-checked numbers, and tests or rewrites
// characters. Free-form numbers pass through two steps: first_item isolates the first constant,
// then parse_int64 or real_c_form checks its form before a value is stored. The readers built on
// qdctip2 are stricter and want nothing but digits over the trimmed text, with qdctai adding one
// leading minus. Word search has a single worker, qdgnw3, which the shorter forms call with
// options fixed. Results go out through reference arguments, so a caller has to look at the flag
// or errmes before using the value.
constexpr char ht = '\t';                         // horizontal tabulation, code 9
// The text of the largest int32_t. Its ten characters also set the length from which qdctip2 makes
// its range check on reals.
constexpr std::string_view max_int_text = "2147483647";
constexpr std::string_view digit_set = "1234567890";
constexpr std::string_view letter_set =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool is_digit(char c) { return digit_set.find(c) != std::string_view::npos; }
bool is_letter(char c) { return letter_set.find(c) != std::string_view::npos; }
bool is_control(char c) {
  // Plain char may be signed; without the cast a byte such as 0xE9 would be negative and pass the
  // <= 31 test as a control character.
  const auto u = static_cast<unsigned char>(c);
  return u <= 31 || u == 127;
}
// A character of a small set (a loop: the sets hold a few characters, and this runs per
// character of a line).
bool contains(std::string_view set, char c) {
  for (const char s : set)
    if (s == c) return true;
  return false;
}

std::string i0(int64_t v) { return fortran_format::write_int(v, "I0"); }

// ---------------------------------------------------------------------------------
// Free-form (list-directed) reading of the first item of a text: leading blanks and
// HT skipped, a value ends at a blank, HT, comma or slash; "r*c" repeat forms allowed.
// A null item (nothing, a lone comma, a slash, "r*") leaves the target alone. A slash
// inside a word ("3/4") is an error: taking the value before it would silently drop
// what follows.

enum class item_kind { null, value, error };

// The text is a view into the caller's string, so it must not outlive that string. It is empty for
// the null and error kinds.
struct item {
  item_kind kind;
  std::string_view text;  // the constant, without any repeat count
};

item first_item(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == ht)) ++i;
  // A separator in first place means an empty first item: ",5" is null and does not yield 5.
  if (i == s.size() || s[i] == ',' || s[i] == '/') return {item_kind::null, {}};
  size_t e = i;
  while (e < s.size() && s[e] != ' ' && s[e] != ht && s[e] != ',' && s[e] != '/') ++e;
  // A slash ends the value only when the text stops there or a separator follows: "3/" and "3/ 4"
  // both give 3, while "3/4" is an error.
  if (e + 1 < s.size() && s[e] == '/' && s[e + 1] != ' ' && s[e + 1] != ht && s[e + 1] != ',')
    return {item_kind::error, {}};
  std::string_view t = s.substr(i, e - i);
  const size_t star = t.find('*');
  if (star != std::string_view::npos) {
    std::string_view rep = t.substr(0, star);
    // The repeat count must be all digits and not zero: "3*7" goes on with "7", while "*7", "x*7"
    // and "0*7" are errors. A second star, as in "2*3*4", stays in the constant and is refused by
    // the number parsers.
    if (rep.empty() || rep.find_first_not_of("0123456789") != std::string_view::npos ||
        rep.find_first_not_of('0') == std::string_view::npos)
      return {item_kind::error, {}};
    t = t.substr(star + 1);
    if (t.empty()) return {item_kind::null, {}};
  }
  return {item_kind::value, t};
}

// Integer constant: optional sign and digits; nullopt when malformed or beyond 64 bits.
std::optional<int64_t> parse_int64(std::string_view t) {
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  // An empty text or a sign alone has no digits and is malformed.
  if (i == t.size()) return std::nullopt;
  uint64_t mag = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    const uint64_t d = static_cast<uint64_t>(t[i] - '0');
    // Tested before the multiplication, since unsigned arithmetic would wrap silently. With mag
    // 1844674407370955161 a next digit of 5 still fits, as (max - 5) / 10 equals mag; a 6 makes
    // the quotient one smaller and is refused.
    if (mag > (std::numeric_limits<uint64_t>::max() - d) / 10) return std::nullopt;
    mag = mag * 10 + d;
  }
  // The negative side reaches one further: 9223372036854775808 is accepted only with a minus sign.
  const uint64_t limit = neg ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (mag > limit) return std::nullopt;
  // The magnitude 2^63 has no positive int64_t counterpart to negate, so the minimum is returned
  // directly.
  if (neg) return mag == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min()
                                              : -static_cast<int64_t>(mag);
  return static_cast<int64_t>(mag);
}

// Real constant (12, -3.5, 1.5E-3, 2.D0, 1.0+3) rewritten in the C form; nullopt when
// malformed.
std::optional<std::string> real_c_form(std::string_view t) {
  // Builds the rewritten constant as it checks it: "2.D0" becomes "2.e0" and "1.0+3" becomes
  // "1.0e+3".
  std::string out;
  size_t i = 0;
  // A leading plus is kept. std::from_chars does not accept one, so read_real handles such a text
  // through strto*.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) out += t[i++];
  int mant_digits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      ++mant_digits;
      out += c;
    } else if (c == '.' && !point) {
      point = true;
      out += c;
    } else {
      break;
    }
  }
  // At least one digit is needed before or after the point: "5." and ".5" pass, "." and "-.e5" do
  // not.
  if (mant_digits == 0) return std::nullopt;
  if (i == t.size()) return out;
  const char c = t[i];
  // The exponent letter may be missing if a sign takes its place, so the sign is not consumed
  // here; the step after the added 'e' copies it. Any other character makes the constant
  // malformed.
  if (c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q') {
    ++i;
  } else if (c != '+' && c != '-') {
    return std::nullopt;
  }
  out += 'e';
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) out += t[i++];
  // An exponent without digits, as in "1e" or "1e+", is malformed.
  if (i == t.size()) return std::nullopt;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    out += t[i];
  }
  return out;
}

// Reads the first item into `value`. Returns false on a read error; a null item leaves
// `value` as it was. A value beyond the range of T is an error (underflow gives the
// nearest representable value).
template <typename T>
bool read_real(std::string_view s, T& value) {
  // The target is written only on the two success paths, so a failed read leaves it unchanged,
  // just as a null item does.
  const item it = first_item(s);
  if (it.kind == item_kind::null) return true;
  if (it.kind == item_kind::error) return false;
  const auto c = real_c_form(it.text);
  if (!c) return false;
  // Correctly rounded either way; strto* only where the value leaves the range (it gives
  // the nearest representable value on underflow, from_chars none).
  T v;
  const auto fc = std::from_chars(c->data(), c->data() + c->size(), v);
  // Both tests are needed: from_chars also reports success when it has converted only the front
  // part of a text.
  if (fc.ec == std::errc() && fc.ptr == c->data() + c->size()) {
    if (std::isinf(v)) return false;
    value = v;
    return true;
  }
  errno = 0;
  char* end = nullptr;
  if constexpr (std::is_same_v<T, float>) {
    v = std::strtof(c->c_str(), &end);
  } else {
    v = std::strtod(c->c_str(), &end);
  }
  if (end != c->c_str() + c->size()) return false;
  // Overflow comes back from strto* as infinity: "1e50" read into a float ends here as an error,
  // while the same text fits a double.
  if (std::isinf(v)) return false;
  value = v;
  return true;
}

// How a free-form integer read ended.
enum class int_read { ok, null, error };

// Keeps a null item apart from a malformed one; value is written only for ok.
int_read read_int64(std::string_view s, int64_t& value) {
  const item it = first_item(s);
  if (it.kind == item_kind::null) return int_read::null;
  if (it.kind == item_kind::error) return int_read::error;
  const auto v = parse_int64(it.text);
  if (!v) return int_read::error;
  value = *v;
  return int_read::ok;
}

template <typename T>
void qdchtr_any(std::string_view ch, bool& isok, T& value) {
  // A text without a value (a null item) or with a bad one is no number; the value is
  // then left at 2, as a read with that preset leaves it.
  value = 2;
  // The kind is tested first because read_real returns true for a null item as well, which would
  // make an empty text count as a number.
  isok = first_item(ch).kind == item_kind::value && read_real(ch, value);
  if (!isok) value = 2;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Words of a line.

void qdgnw3(std::string_view line, int32_t startp, bool isspch, std::string_view spch,
            bool quotsp, bool& found, int32_t& tstart, int32_t& tend, std::string& errmes) {
  trace_scope trace("QDGNW3", 4);
  found = false;
  const int64_t len = static_cast<int64_t>(line.size());
  // A start below 1 is taken as 1. To get the next word, pass tend + 1 as startp.
  const int64_t from = std::max<int64_t>(startp, 1);
  if (from > len) return;
  // Nothing but blanks is left: found stays false and tstart and tend keep the caller's values. A
  // rest holding only HTs passes this test and ends the same way after the loop.
  if (line.find_first_not_of(' ', static_cast<size_t>(from - 1)) == std::string_view::npos)
    return;
  for (int64_t i = from; i <= len; ++i) {
    const char c = line[static_cast<size_t>(i - 1)];
    // Special characters are tested first, so a double quote listed in spch is a word by itself
    // even when quotsp is set.
    if (isspch && contains(spch, c)) {
      tstart = tend = static_cast<int32_t>(i);
      found = true;
      return;
    }
    if (quotsp && c == '"') {
      // The position i counts from 1, so used as an index it already points at the character after
      // the opening quote.
      const size_t close = (i < len) ? line.find('"', static_cast<size_t>(i)) : std::string_view::npos;
      if (close == std::string_view::npos) {
        // Show the line with a marker under the position just after the quote.
        std::string marker(512, ' ');
        // Index i is the column after the quote; a quote beyond position 511 gets no marker. After
        // the message the routine returns with found still false.
        if (i <= 511) marker[static_cast<size_t>(i)] = '?';
        qd_output::qd_to_out('t', 0, "\\\\n", fixed_field::rtrim(line), "\\\\n", marker);
        qd_output::qd_to_out('t', 0, "\\\\n %% No matching quote for quote in position ", i0(i),
                             ".");
        return;
      }
      tstart = static_cast<int32_t>(i);
      // Turns the index into a position counted from 1, so that the closing quote belongs to the
      // word.
      tend = static_cast<int32_t>(close + 1);
      found = true;
      return;
    }
    if (c != ' ' && c != ht) {
      tstart = static_cast<int32_t>(i);
      found = true;
      int64_t k = i + 1;
      while (k <= len) {
        const char d = line[static_cast<size_t>(k - 1)];
        // In "ab,c d" with "," special, the first word ends here at position 2; later calls give
        // the comma at 3 and "c" at 4. A quote is not tested, so one inside a word does not end
        // it.
        if (d == ' ' || d == ht || (isspch && contains(spch, d))) break;
        ++k;
      }
      tend = static_cast<int32_t>(k - 1);
      return;
    }
  }
  (void)errmes;
}

void qdgnw2(std::string_view line, int32_t startp, bool isspch, std::string_view spch,
            bool& found, int32_t& tstart, int32_t& tend, std::string& errmes) {
  trace_scope trace("QDGNW2");
  // Quoting is switched off, so a double quote outside spch is an ordinary word character and a
  // quoted text falls apart at its blanks.
  qdgnw3(line, startp, isspch, spch, false, found, tstart, tend, errmes);
}

void qdgnwl(std::string_view line, int32_t startp, bool& found, int32_t& tstart,
            int32_t& tend, std::string& errmes) {
  trace_scope trace("QDGNWL");
  // With isspch false the " " passed as spch is not looked at; only blanks and HTs separate words.
  qdgnw2(line, startp, false, " ", found, tstart, tend, errmes);
}

// ---------------------------------------------------------------------------------
// Numbers from text.

void qdctip2(std::string_view chstr, bool& alldigits, bool& okbuttoolarge, std::string& mess,
             int32_t& int_, std::string& errmes) {
  trace_scope trace("QDCTIP2");
  okbuttoolarge = false;
  // Stays -1 unless the conversion succeeds, so both a non-digit and a too large number return -1.
  int_ = -1;
  assign(mess, "");
  // The length is at least 1, so an empty or blank text is read as one blank and fails the digit
  // test. Trailing blanks are ignored, but a leading one is refused.
  const int32_t n = std::max(1, len_trim(chstr));
  for (int32_t k = 1; k <= n; ++k) {
    const char c = k <= static_cast<int32_t>(chstr.size()) ? chstr[static_cast<size_t>(k - 1)] : ' ';
    if (!is_digit(c)) {
      alldigits = false;
      assign(mess, "found " + std::string(1, c) + " which is not a digit");
      return;
    }
  }
  alldigits = true;
  const std::string_view digits = chstr.substr(0, static_cast<size_t>(n));
  bool too_large = false;
  // Fewer than ten digits need no real comparison: 999999999 is below the limit.
  if (digits.size() >= max_int_text.size()) {
    // Long texts are compared as reals first, so that no 64-bit read can overflow.
    bool ok_max = false;
    float max_value = 0;
    std::string local;
    qdchtr(max_int_text, ok_max, max_value, local);
    if (!ok_max) {
      termination::stop(termination::routine{"QDCTIP2"}, "E-Error converting MaxInt to real",
                        termination::error_class::program);
    }
    bool ok_value = false;
    float value = 0;
    qdchtr(digits, ok_value, value, local);
    // This comparison is coarse. As floats, 2147483650 and the limit both become 2147483648, so
    // that text passes here and is caught by the exact 64-bit test below. A text too long even for
    // a float has ok_value false and counts as too large.
    too_large = !ok_value || value > max_value;
  }
  if (!too_large) {
    const auto v = parse_int64(digits);
    if (!v || *v > std::numeric_limits<int32_t>::max()) {
      too_large = true;
    } else {
      int_ = static_cast<int32_t>(*v);
      return;
    }
  }
  // A too large number reports alldigits true together with this flag, which tells it apart from a
  // text with a wrong character.
  okbuttoolarge = true;
  assign(mess, "largest integer allowed is " + std::string(max_int_text));
  (void)errmes;
}

void qdctip(std::string_view chstr, bool& isint, int32_t& int_, std::string& errmes) {
  trace_scope trace("QDCTIP");
  bool alldigits = false, toolarge = false;
  // Sized beforehand because qdctip2 fills the field at its existing length; the message itself is
  // dropped here.
  std::string mess(128, ' ');
  qdctip2(chstr, alldigits, toolarge, mess, int_, errmes);
  isint = alldigits && !toolarge;
  if (!isint) int_ = -1;
}

void qdctai(std::string_view chstr, bool& isint, int32_t& int_, std::string& errmes) {
  trace_scope trace("QDCTAI");
  // One leading minus is accepted and the rest must be digits: "-5" gives -5, while "--5", "- 5"
  // and "+5" are refused.
  if (!chstr.empty() && chstr[0] == '-') {
    if (chstr.size() < 2) {
      isint = false;
      int_ = -1;
      return;
    }
    qdctip(chstr.substr(1), isint, int_, errmes);
    // Cannot overflow, since qdctip returns at most 2147483647. For the same reason "-2147483648"
    // is refused. As "-1" validly gives -1, failure shows only in isint.
    if (isint) int_ = -int_;
    return;
  }
  qdctip(chstr, isint, int_, errmes);
}

void qdcti8p(std::string_view chstr, bool& isinti8, int64_t& inti8, std::string& errmes) {
  trace_scope trace("QDCTI8P");
  isinti8 = false;
  inti8 = 0;
  bool all = false;
  // The digit test comes first because the free-form reader called below would also take signs and
  // repeat forms such as "2*7".
  qdalldg(fixed_field::rtrim(chstr), all, errmes);
  if (!all) return;
  // A value beyond the 64-bit range is not an integer here; the caller's status stays.
  std::string local;
  int64_t v = 0;
  qdchti8(chstr, v, local);
  // qdchti8 reports failure by a status starting with E, so the local string must start empty for
  // this test to work.
  if (!local.empty() && local[0] == 'E') return;
  inti8 = v;
  isinti8 = true;
}

void qdalldg(std::string_view thisstring, bool& arealldigits, std::string& errmes) {
  trace_scope trace("QDALLDG");
  arealldigits = true;
  // Trailing blanks do not count, but a wholly blank or empty text is read as one blank and is not
  // all digits.
  const int32_t n = std::max(1, len_trim(thisstring));
  for (int32_t k = 1; k <= n; ++k) {
    const char c = k <= static_cast<int32_t>(thisstring.size()) ? thisstring[static_cast<size_t>(k - 1)] : ' ';
    bool answer = false;
    qdisdg(c, answer, errmes);
    if (!answer) {
      arealldigits = false;
      return;
    }
  }
}

void qdchti8(std::string_view char1, int64_t& int8, std::string& errmes) {
  int64_t v = 0;
  const int_read r = read_int64(char1, v);
  if (r != int_read::ok || v < 0) {
    // A text without a value, a malformed or out-of-range one, or a negative value.
    if (r == int_read::ok) int8 = v;
    errmes = "E-Character is not a digit";
    peretm("QDCHTI8", errmes);
    return;
  }
  int8 = v;
}

void qdchti(std::string_view char1, int32_t& int1, std::string& errmes) {
  int64_t v = 0;
  const int_read r = read_int64(char1, v);
  if (r == int_read::ok && v > std::numeric_limits<int32_t>::max()) {
    // Never cut to 32 bits: "5000000000" is not 705032704.
    int1 = -1;
    errmes = "E-Integer too large";
    peretm("QDCHTI", errmes);
    return;
  }
  if (r != int_read::ok || v < 0) {
    // A negative value that fits 32 bits is returned along with the error status; anything else
    // gives -1, for example "-3000000000" or an empty text.
    if (r == int_read::ok && v >= std::numeric_limits<int32_t>::min()) int1 = static_cast<int32_t>(v);
    else int1 = -1;
    errmes = "E-Character is not a digit";
    peretm("QDCHTI", errmes);
    return;
  }
  int1 = static_cast<int32_t>(v);
}

void qdchtr(std::string_view ch, bool& isok, float& value, std::string& errmes) {
  qdchtr_any(ch, isok, value);
  (void)errmes;
}

// The range check follows the target type: "1e300" is a number here but not for qdchtr.
void qdchtdbl(std::string_view ch, bool& isok, double& value, std::string& errmes) {
  qdchtr_any(ch, isok, value);
  (void)errmes;
}

void qdpli(std::string_view inputstring, int32_t maxnumvalues, int32_t& numvalues,
           std::span<int32_t> values, bool& doneok, std::string& errmes) {
  trace_scope trace("QDPLI");
  numvalues = 0;
  doneok = false;
  // The list is worked on in a field of 128 characters, so a longer one would be cut and lose
  // items.
  if (len_trim(inputstring) > 128) {
    errmes = "E-TempString is not long enough";
    termination::stop(termination::routine{"QDPLI"}, errmes, termination::error_class::program);
  }
  std::string work(128, ' ');
  assign(work, inputstring);
  const int64_t room = std::min<int64_t>(maxnumvalues, static_cast<int64_t>(values.size()));
  while (true) {
    const size_t comma = work.find(',');
    // In "1,,2" the second pass starts with the comma and returns here with numvalues 1 and doneok
    // false.
    if (comma == 0) return;  // an empty item
    // The last item runs to the last nonblank character. After a trailing comma, as in "1,", it is
    // a single blank, which qdctip refuses.
    std::string_view itemtext = comma == std::string::npos
                                    ? std::string_view(work).substr(0, std::max(1, len_trim(work)))
                                    : std::string_view(work).substr(0, comma);
    ++numvalues;
    // Checked before the entry is indexed, so no write goes past the smaller of maxnumvalues and
    // values.size().
    if (numvalues > room) {
      errmes = "E-MaxNumValues is not large enough";
      termination::stop(termination::routine{"QDPLI"}, errmes, termination::error_class::program);
    }
    bool isint = false;
    qdctip(itemtext, isint, values[static_cast<size_t>(numvalues - 1)], errmes);
    // The count already includes the refused item: "1,x" returns numvalues 2 with the second entry
    // -1, so the values count only when doneok is true.
    if (!isint) return;
    if (comma == std::string::npos) {
      doneok = true;
      return;
    }
    // A separate copy, because the assignment overwrites the field from which the rest is taken.
    std::string rest = work.substr(comma + 1);
    assign(work, rest);
  }
}

int64_t qdpli_bounded(std::string_view inputstring, int64_t maxitems, size_t maxlength, int32_t& numvalues,
                      std::span<int32_t> values, bool& doneok, std::string& errmes) {
  const std::string_view text = fixed_field::rtrim(inputstring);
  // An empty text counts as one item, since it has no comma.
  const int64_t items = std::count(text.begin(), text.end(), ',') + 1;
  numvalues = 0;
  doneok = false;
  // To keep qdpli from stopping, maxitems must not exceed values.size() and maxlength must not
  // exceed 128. On refusal the returned count still lets the caller see that the list had too many
  // items.
  if (items <= maxitems && text.size() <= maxlength)
    qdpli(text, static_cast<int32_t>(values.size()), numvalues, values, doneok, errmes);
  return items;
}

// ---------------------------------------------------------------------------------
// Characters, case and quotes.

void qdisdg(char ch, bool& answer, std::string& errmes) {
  trace_scope trace("QDSIDG", 4);
  answer = is_digit(ch);
  (void)errmes;
}

void qdislt(char ch, bool& answer, std::string& errmes) {
  trace_scope trace("QDSILT");
  answer = is_letter(ch);
  (void)errmes;
}

void wntrcs(std::string& string, std::string_view type, std::string& errmes) {
  // Returns before type is looked at, so an empty string accepts even an invalid type.
  if (string.empty()) return;
  if (type.empty()) {
    errmes = "E - Empty TYPE";
    termination::stop(termination::routine{"WNTRCS"}, errmes, termination::error_class::user);
  }
  const std::string_view t = fixed_field::rtrim(type);
  // Only wholly upper or wholly lower spellings of the word are known; "Upper" ends in the stop
  // below.
  if (t == "UPPER" || t == "upper") {
    for (char& c : string) c = fixed_field::ascii_upper(c);
  } else if (t == "LOWER" || t == "lower") {
    for (char& c : string) c = fixed_field::ascii_lower(c);
  } else {
    errmes = "E - Invalid TYPE of case translation";
    termination::stop(termination::routine{"WNTRCS"}, errmes, termination::error_class::user);
  }
}

void iccheq(std::string_view name1, std::string_view name2, bool& answer, std::string& errmes) {
  answer = false;
  // Lengths must match exactly, trailing blanks included; icceq2 is the form that ignores them.
  if (name1.size() != name2.size()) return;
  for (size_t k = 0; k < name1.size(); ++k) {
    if (name1[k] == name2[k]) continue;
    // Preset to the character already known to differ, so if chcs1 leaves it unchanged the pair
    // counts as unequal.
    char swapped = name1[k];
    chcs1(name1[k], swapped, errmes);
    if (swapped != name2[k]) return;
  }
  answer = true;
}

void icceq2(std::string_view name1, std::string_view name2, bool& answer, std::string& errmes) {
  trace_scope trace("ICCEQ2");
  const int32_t l1 = std::max(1, len_trim(name1));
  const int32_t l2 = std::max(1, len_trim(name2));
  answer = false;
  // Compares trimmed lengths: "ABC  " and "abc" go on to the comparison, "ABC" and "ABCD" do not.
  // An empty and a blank field both have length 1 and compare equal.
  if (l1 != l2) return;
  // A field of length 0 reads as one blank.
  const std::string a = name1.empty() ? std::string(" ") : std::string(name1.substr(0, static_cast<size_t>(l1)));
  const std::string b = name2.empty() ? std::string(" ") : std::string(name2.substr(0, static_cast<size_t>(l2)));
  iccheq(a, b, answer, errmes);
}

void initch(std::string& char_, std::string_view ch, std::string& errmes) {
  if (ch.size() != 1) {
    errmes = "E-LEN(CH) not 1";
    termination::stop(termination::routine{"INITCH"}, errmes, termination::error_class::user);
  }
  // Overwrites the field at its present length; an empty field stays empty.
  std::fill(char_.begin(), char_.end(), ch[0]);
}

void qdrcst(std::string& chstring, std::string_view inchar, std::string_view outchar,
            std::string& errmes) {
  trace_scope trace("QDRCST");
  if (inchar.size() != 1 || outchar.size() != 1) {
    errmes = "E-Expect InChar and OutChar to be single characters";
    termination::stop(termination::routine{"QDRCST"}, errmes, termination::error_class::user);
  }
  // Trailing blanks lie outside the loop: replacing ' ' by '_' turns "a b  " into "a_b  ".
  const int32_t n = len_trim(chstring);
  for (int32_t k = 0; k < n; ++k)
    if (chstring[static_cast<size_t>(k)] == inchar[0]) chstring[static_cast<size_t>(k)] = outchar[0];
}

void qdfplc(std::string_view chstr, std::string_view desch, bool& found, int32_t& pos,
            std::string& errmes) {
  trace_scope trace("QDFPLC");
  found = false;
  pos = 0;
  // An empty text has no last occurrence.
  if (desch.empty()) return;
  size_t from = 0;
  while (from < chstr.size()) {
    const size_t at = chstr.find(desch, from);
    if (at == std::string_view::npos) break;
    found = true;
    pos = static_cast<int32_t>(at + 1);
    // Advances by one character, not by the length of desch, so overlapping matches count: "aa" in
    // "aaa" is found at 1 and then at 2, and pos ends as 2.
    from = at + 1;
  }
  (void)errmes;
}

int32_t nlfnam(std::string_view name, int32_t maxlen, std::string& errmes) {
  (void)maxlen;
  (void)errmes;
  // An empty or blank name has length 1, not 0.
  return std::max(1, len_trim(name));
}

void qdomq(std::string& string, std::string& errmes) {
  trace_scope trace("QDOMQ");
  if (len_trim(string) > 1024) {
    errmes = "E-NEWSTR not long enough";
    termination::stop(termination::routine{"QDOMQ"}, errmes, termination::error_class::program);
  }
  if (string.size() <= 2 || string[0] != '"') return;
  const size_t close = string.find('"', 1);
  // Two quotes with nothing between them are left as they are.
  if (close == std::string::npos || close < 2) return;
  // Only blanks may follow the closing quote; a text such as "a" b, whose quotes cover just a part
  // of it, stays unchanged.
  if (string.find_first_not_of(' ', close + 1) != std::string::npos) return;
  // Copied out first, since string is both source and target. The field keeps its length, so the
  // removed quotes leave more blanks at the end.
  const std::string inner = string.substr(1, close - 1);
  assign(string, inner);
}

void qdadqn(std::string_view inputstring, std::string& outputstring, std::string& errmes) {
  trace_scope trace("QDADQN");
  const size_t n = static_cast<size_t>(std::max(1, len_trim(inputstring)));
  // Never empty, which makes front() and body[n - 1] valid; a blank input comes out as one blank
  // between quotes.
  const std::string_view body = inputstring.empty() ? std::string_view(" ") : inputstring.substr(0, n);
  std::string text;
  // A text that already begins and ends with a quote is copied without a second pair.
  if (body.front() == '"' && body[n - 1] == '"') {
    text = std::string(body);
  } else {
    text.reserve(n + 2);
    text.append(1, '"').append(body).append(1, '"');
  }
  assign(outputstring, text);
  if (outputstring.size() < text.size()) {
    errmes = "E-OutputString too short";
    termination::stop(termination::routine{"QDADQN"}, errmes, termination::error_class::program);
  }
}

void qdrmcc2(std::string_view instr, std::string_view spstr, std::string_view igstr,
             char repchar, bool makeoutputstring, std::string& outstr, bool& anycc,
             int32_t& fstpos, int32_t& numcc, std::string& errmes) {
  trace_scope trace("QDRMCC2");
  anycc = false;
  numcc = 0;
  fstpos = 0;
  if (makeoutputstring) {
    std::fill(outstr.begin(), outstr.end(), ' ');
    // Guards the write by index in the loop below. The field is filled with blanks beforehand, so
    // the part beyond the input's length stays blank.
    if (outstr.size() < instr.size()) {
      errmes = "E-OUTSTR not long enough";
      termination::stop(termination::routine{"QDRMCC2"}, errmes, termination::error_class::program);
    }
  }
  for (size_t k = 0; k < instr.size(); ++k) {
    char c = instr[k];
    // Tested before the control characters, so a control character listed in spstr becomes a blank
    // and is not counted. With HT in spstr, the characters a, HT, b, code 1 give numcc 1 and
    // fstpos 4.
    if (contains(spstr, c)) {
      c = ' ';
    } else if (is_control(c) && !contains(igstr, c)) {
      c = repchar;
      ++numcc;
      if (!anycc) {
        anycc = true;
        fstpos = static_cast<int32_t>(k + 1);
      }
    }
    if (makeoutputstring) outstr[k] = c;
  }
}

void qdrmcc(std::string_view instr, std::string_view spstr, std::string_view igstr,
            std::string& outstr, bool& anycc, int32_t& fstpos, std::string& errmes) {
  trace_scope trace("QDRMCC");
  int32_t numcc = 0;
  // With a blank as repchar, the listed characters and the counted control characters look alike
  // in outstr; only anycc and fstpos tell that the latter occurred.
  qdrmcc2(instr, spstr, igstr, ' ', true, outstr, anycc, fstpos, numcc, errmes);
}

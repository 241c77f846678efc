// The variable-length text value of the runtime (module m_str).
#include "core/m_str.h"

#include <cstdio>
#include <limits>
#include <new>

#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/run_stop.h"
#include "core/unit_io.h"

namespace m_str {

namespace {

// Implements a text value that owns its bytes, together with its conversions, comparisons, hash
// and reference counting. Assignments build the new text in a local string and move it into the
// target only once it is complete, so a failed allocation leaves the target as it was. Equality
// and the hash fold ASCII letter case, while ordering compares raw bytes. Failures are not
// returned: mstr_error_stop or allocation_stop writes a message and throws run_stop. This limit
// keeps a text's length within int32_t, the type in which lengths are handed out.
constexpr size_t max_length = static_cast<size_t>(std::numeric_limits<int32_t>::max());

// The allocation stop of the run time: a buffer that the memory cannot hold.
[[noreturn]] void allocation_stop() {
  // Pending terminal output goes out first, so that it comes before the message on stderr.
  unit_io::terminal_flush();
  std::fputs("Operating system error: Cannot allocate memory\n", stderr);
  std::fputs("Allocation would exceed memory limit\n", stderr);
  std::fflush(stderr);
  throw run_stop(exit_error, "Allocation would exceed memory limit");
}

// Plain char may be signed: without the cast a byte of 128 or more could become a negative index
// into lower_map and would sort before the letters.
unsigned char byte_at(std::string_view v, size_t i) { return static_cast<unsigned char>(v[i]); }

// The fold tables are consulted only where two bytes differ: 'A' and 'a' both map to 97 and match.
// Lengths must agree first, so "ab" and "ab " are different texts.
bool equal_texts(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = byte_at(a, i);
    const unsigned char y = byte_at(b, i);
    if (x != y && lower_map[x] != lower_map[y]) return false;
  }
  return true;
}

// -1, 0, 1: byte order of unsigned bytes, then the shorter first.
int compare_bytes(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = byte_at(a, i);
    const unsigned char y = byte_at(b, i);
    if (x != y) return x < y ? -1 : 1;
  }
  // Reached when the shorter text is a prefix of the other: "ab" against "abc" gives -1. Case
  // counts here, so "B" (66) comes before "a" (97).
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Parses the digits at `pos` into `value`; false when the number exceeds the work field.
constexpr int32_t work_field = 30;

// Leaves pos on the first character that is not a digit. With no digit at pos it returns 0 and pos
// does not move.
int32_t parse_count(std::string_view form, size_t& pos) {
  int64_t value = 0;
  while (pos < form.size() && form[pos] >= '0' && form[pos] <= '9') {
    value = value * 10 + (form[pos] - '0');
    // Holding the value at 31 also keeps a long run of digits from overflowing: "999" goes 9, 99
    // cut to 31, 319 cut to 31. The caller then sees a number above work_field and stops.
    if (value > work_field) value = work_field + 1;  // beyond the field: stop below
    ++pos;
  }
  return static_cast<int32_t>(value);
}

// The 20-character working format of the formatted conversions, without its blanks.
std::string working_format(std::string_view deflt, std::optional<std::string_view> asc_form,
                           std::optional<std::string_view> ucs_form) {
  // When both forms are given, ucs_form wins. The cut to 20 characters comes before the blanks are
  // dropped, so blanks use up part of the 20.
  std::string_view form = deflt;
  if (asc_form) form = asc_form->substr(0, 20);
  if (ucs_form) form = ucs_form->substr(0, 20);
  std::string out;
  for (char c : form)
    if (c != ' ') out += c;
  return out;
}

// The written field (at most 20 characters) without its leading and trailing blanks.
std::string_view finish_field(const std::string& field, std::string_view form) {
  // The length is tested before trimming, so padding counts: a width of 25 stops even for a
  // one-digit number. The view returned points into field and must be used while that string is
  // alive.
  if (field.size() > 20)
    mstr_error_stop("Output field too narrow for format (" + std::string(form) + ")");
  return fixed_field::trim(field);
}

}  // namespace

// Gives the module's routines direct use of a value's fields.
struct str_access {
  // Raises has_buffer_ even when the text is empty and starts the count again at 1, whatever the
  // target held before.
  static void adopt(str& s, std::string&& text) {
    s.ch_vec_ = std::move(text);
    s.has_buffer_ = true;
    s.ref_count = 1;
  }
};

namespace {
// Every byte value maps to itself except the letters first..last, which move by shift.
constexpr std::array<int32_t, 256> case_map(char first, char last, int32_t shift) {
  std::array<int32_t, 256> map{};
  // With 'A', 'Z' and a shift of 32, entry 65 becomes 97 while entry 91 stays 91. The table is
  // computed at compile time, so initialisers in other sources can already use the maps.
  for (int32_t k = 0; k < 256; ++k) map[k] = (k >= first && k <= last) ? k + shift : k;
  return map;
}
}  // namespace

// A-Z fold to a-z; every other byte value maps to itself.
const std::array<int32_t, 256> lower_map = case_map('A', 'Z', 'a' - 'A');
// a-z map to A-Z; every other byte value maps to itself.
const std::array<int32_t, 256> upper_map = case_map('a', 'z', 'A' - 'a');

// ---------------------------------------------------------------------------------------
// Constructors.

str::str(std::string_view line) {
  // The length is checked before anything is copied; too long a text and a failed allocation end
  // in the same stop.
  if (line.size() > max_length) mstr_error_stop("ERROR creating string type for");
  try {
    ch_vec_.assign(line.data(), line.size());
  } catch (const std::bad_alloc&) {
    mstr_error_stop("ERROR creating string type for");
  }
  // Set for an empty line too, which keeps an empty text apart from a value that holds none.
  has_buffer_ = true;
}

str str_from_line_char(std::string_view line) { return str(line); }

// Copies only the characters: the result has a buffer of its own and does not take over the count
// of str1.
str str_from_str(const str& str1) { return str(str1.view()); }

// Builds the digits itself instead of calling fortran_format, and keeps the leading blanks that
// str_from_int8 trims. Here asc_form is looked at first, and ucs_form matters only when it is
// absent. With "I5.3" the value -7 becomes "007", then "-007", then " -007".
str str_from_int(int32_t i, std::optional<std::string_view> asc_form,
                 std::optional<std::string_view> ucs_form) {
  int32_t w = 0;
  int32_t m = 0;
  if (asc_form) {
    const std::string_view form = *asc_form;
    // Blanks are not removed from the form in this routine, so the letter must be its very first
    // character.
    if (form.empty() || (form[0] != 'I' && form[0] != 'i'))
      mstr_error_stop("format needs integer str_from_int");
    size_t pos = 1;
    w = parse_count(form, pos);
    if (pos < form.size()) {
      ++pos;  // the separator before the minimum digit count
      m = parse_count(form, pos);
      if (pos < form.size()) mstr_error_stop("Bad format");
    }
    // A width of 0 means as wide as needed, so m may exceed it: "I0.4" writes 42 as "0042".
    if (w > 0 && m > w) mstr_error_stop("BAD format");
    // The text is built in a work field of 30 characters.
    if (w > work_field || m > work_field)
      mstr_error_stop("format of str_from_int wider than 30 characters");
  } else if (ucs_form) {
    mstr_error_stop("NYI");
  }

  // Widened before the sign is dropped, because 2147483648, the magnitude of the lowest int32_t,
  // does not fit in 32 bits.
  const int64_t value = i;
  std::string digits = std::to_string(value < 0 ? -value : value);
  // Zeros go in before the sign; the other way round, -7 with three digits would come out as
  // "0-7".
  if (static_cast<int32_t>(digits.size()) < m)
    digits.insert(0, static_cast<size_t>(m) - digits.size(), '0');
  if (w > 0 && static_cast<int32_t>(digits.size()) > w) mstr_error_stop("too short for int");
  if (value < 0) digits.insert(0, 1, '-');
  if (w > 0 && static_cast<int32_t>(digits.size()) < w)
    digits.insert(0, static_cast<size_t>(w) - digits.size(), ' ');
  return str(digits);
}

str str_from_int8(int64_t i, std::optional<std::string_view> asc_form,
                  std::optional<std::string_view> ucs_form) {
  const std::string form = working_format("I0", asc_form, ucs_form);
  if (!fortran_format::valid_int_descriptor(form))
    mstr_error_stop("Bad format for integer (" + form + ")");
  // A number too wide for the form comes back as asterisks, "***" for 12345 with "I3", where
  // str_from_int stops. The temporary field lives until str has copied the trimmed view.
  return str(finish_field(fortran_format::write_int(i, form), form));
}

str str_from_re(float r, std::optional<std::string_view> asc_form,
                std::optional<std::string_view> ucs_form) {
  std::string text;
  // The form is parsed on each call; code that writes many numbers with one form can keep a
  // real_form and call append.
  real_form(working_format("1PG15.7E2", asc_form, ucs_form)).append(text, r);
  return str(text);
}

str str_from_re8(double r, std::optional<std::string_view> asc_form,
                 std::optional<std::string_view> ucs_form) {
  std::string text;
  real_form(working_format("1PG15.7E2", asc_form, ucs_form)).append(text, r);
  return str(text);
}

str str_from_bool(bool b) { return str(b ? "True" : "False"); }

// Checks and parses the form once, so that append can use ed_ directly. The check must be the one
// for reals: "I5" is a descriptor that parses, but append_real does not accept its type.
real_form::real_form(std::string_view asc_form) : form_(working_format("1PG15.7E2", asc_form, {})) {
  if (!fortran_format::valid_real_descriptor(form_)) mstr_error_stop("Bad format for real (" + form_ + ")");
  ed_ = *fortran_format::parse_descriptor(form_);
}

// The field is made in a string of its own, short enough to stay off the heap. A 32-bit
// real is written from its shortest decimal form, so that 0.05 gives 5.0000000E-02 and not
// the digits of its binary value's tail.
void real_form::append(std::string& out, float r) const {
  std::string field;
  fortran_format::append_real(field, fortran_format::shortest_decimal_value(r), ed_, 4);
  out += finish_field(field, form_);
}

// Takes the digits from the binary value itself, unlike the 32-bit overload. With a G form the
// scale factor is checked against each value, so std::invalid_argument can come from here although
// the constructor accepted the form.
void real_form::append(std::string& out, double r) const {
  std::string field;
  fortran_format::append_real(field, r, ed_, 8);
  // Added only after the length check, so a stop leaves out unchanged.
  out += finish_field(field, form_);
}

// ---------------------------------------------------------------------------------------
// Assignments.

void str_to_str(str& str1, const str& str2) {
  // Self-assignment keeps the text and only resets the count. From any other source the target
  // ends up with a buffer, even if str2 has none.
  if (&str1 == &str2) {
    str1.ref_count = 1;
    return;
  }
  std::string text;
  try {
    text.assign(str2.view());
  } catch (const std::bad_alloc&) {
    allocation_stop();
  }
  str_access::adopt(str1, std::move(text));
}

void char_to_str(str& str1, std::string_view ch_left) {
  if (ch_left.size() > max_length) mstr_error_stop("ERROR creating string type for");
  // The copy is finished before str1 changes, so ch_left may be a view of str1's own text.
  std::string text;
  try {
    text.assign(ch_left.data(), ch_left.size());
  } catch (const std::bad_alloc&) {
    mstr_error_stop("ERROR creating string type for");
  }
  str1.ch_vec_ = std::move(text);
  str1.has_buffer_ = true;
  str1.ref_count = 1;
}

namespace {
// Works in two passes: the first adds up the sizes and checks the limit, the second copies into
// one reserved buffer. Nothing is put between pieces, so "ab", "" and "c" give "abc", and no
// pieces give an empty text. The target may itself be one of the pieces, since it is replaced
// last.
template <typename Pieces, typename View>
void join_into(str& target, const Pieces& pieces, View view) {
  size_t total = 0;
  for (const auto& p : pieces) {
    total += view(p).size();
    if (total > max_length) mstr_error_stop("ERROR creating string type for");
  }
  std::string text;
  try {
    text.reserve(total);
    for (const auto& p : pieces) text.append(view(p));
  } catch (const std::bad_alloc&) {
    mstr_error_stop("ERROR creating string type for");
  }
  str_access::adopt(target, std::move(text));
}
}  // namespace

void char_vec_to_str(str& str1, std::span<const std::string> ch_left) {
  join_into(str1, ch_left, [](const std::string& s) { return std::string_view(s); });
}

void str_vec_to_str(str& str1, std::span<const str> str2) {
  join_into(str1, str2, [](const str& s) { return s.view(); });
}

// The size of ch_left on entry is the field length and does not change. In a field of 4, "abcdef"
// becomes "abcd" and "ab" becomes "ab  ".
void str_to_char(std::string& ch_left, const str& str1) {
  const std::string_view text = str1.view();
  const size_t n = std::min(ch_left.size(), text.size());
  ch_left.replace(0, n, text.substr(0, n));
  for (size_t k = n; k < ch_left.size(); ++k) ch_left[k] = ' ';
}

// Spreads the text one character to an element, each element keeping its length: "ab" over three
// one-character elements gives "a", "b" and " ". Characters beyond the last element are dropped.
void str_to_char_vec(std::span<std::string> ch_left, const str& str1) {
  const std::string_view text = str1.view();
  for (size_t k = 0; k < ch_left.size(); ++k) {
    std::string& element = ch_left[k];
    element.assign(element.size(), ' ');
    if (k < text.size() && !element.empty()) element[0] = text[k];
  }
}

void str_to_str_vec(std::span<str> str1, const str& str2) {
  // The elements are emptied before str2 is read, so str2 must not be one of them. Only a span of
  // exactly one element then receives the text; a longer one is left without buffers.
  for (str& s : str1) str_destroy(s);
  if (str1.size() == 1) str_to_str(str1[0], str2);
}

void char_to_str_vec(std::span<str> str1, std::string_view ch_left) {
  for (str& s : str1) str_destroy(s);
  if (str1.size() == 1) char_to_str(str1[0], ch_left);
}

// ---------------------------------------------------------------------------------------
// Concatenation.

str concat_str_str(const str& str1, const str& str2) {
  if (!str1.initialised()) mstr_error_stop("first entry on string concatination not initialized");
  if (!str2.initialised()) mstr_error_stop("second entry on string concatination not initialized");
  // Added as size_t, because two long texts can together exceed int32_t.
  const size_t total = static_cast<size_t>(str1.length()) + static_cast<size_t>(str2.length());
  if (total > max_length) mstr_error_stop("Problem allocating str in concatination");
  std::string text;
  try {
    text.reserve(total);
    text.append(str1.view());
    text.append(str2.view());
  } catch (const std::bad_alloc&) {
    mstr_error_stop("Problem allocating str in concatination");
  }
  str result;
  str_access::adopt(result, std::move(text));
  return result;
}

str concat_str_char(const str& str2, std::string_view chars) {
  // The temporary made from chars has a buffer even when chars is empty, so only str2 can cause
  // the stop for an uninitialised entry.
  return concat_str_str(str2, str(chars));
}

str concat_char_str(std::string_view chars, const str& str2) {
  return concat_str_str(str(chars), str2);
}

// ---------------------------------------------------------------------------------------
// Comparison.

bool equals(const str& str1, const str& str2) { return equal_texts(str1.view(), str2.view()); }
bool equals_text(std::string_view a, std::string_view b) { return equal_texts(a, b); }
bool nequals(const str& str1, const str& str2) { return !equals(str1, str2); }
bool equals_str_char(const str& str1, std::string_view ch) { return equal_texts(str1.view(), ch); }
bool equals_char_str(std::string_view ch, const str& str1) { return equal_texts(ch, str1.view()); }
bool nequals_str_char(const str& str1, std::string_view ch) { return !equals_str_char(str1, ch); }
bool nequals_char_str(std::string_view ch, const str& str1) { return !equals_char_str(ch, str1); }

// Ordering and equality do not agree on case: for "A" and "a" both equals and lesser are true. A
// list sorted with lesser therefore cannot be searched by equals as if the two matched.
bool lesser(const str& str1, const str& str2) { return compare_bytes(str1.view(), str2.view()) < 0; }
bool lesser_eq(const str& str1, const str& str2) {
  return compare_bytes(str1.view(), str2.view()) <= 0;
}
bool greater(const str& str1, const str& str2) { return !lesser_eq(str1, str2); }
bool greater_eq(const str& str1, const str& str2) { return !lesser(str1, str2); }

// ---------------------------------------------------------------------------------------
// Lengths and conversion back to text.

int32_t ilen(const str& s) { return s.length(); }

int32_t ilen_trim(const str& s) {
  return fixed_field::len_trim(s.view());
}

int32_t ilen_str_vec(std::span<const str> v) {
  int64_t total = 0;
  for (const str& s : v) total += s.length();
  return static_cast<int32_t>(total);
}

std::string s2c(const str& str1) { return std::string(str1.view()); }

// ---------------------------------------------------------------------------------------
// Trimming and repetition.

str str_trim(const str& str1) {
  std::string text;
  try {
    // Only the end is cut; leading blanks stay.
    text.assign(str1.view().substr(0, static_cast<size_t>(ilen_trim(str1))));
  } catch (const std::bad_alloc&) {
    allocation_stop();
  }
  str result;
  str_access::adopt(result, std::move(text));
  return result;
}

str repeat_str_int(const str& s1, int32_t i1) {
  const std::string_view text = s1.view();
  std::string out;
  // A count of zero or less gives an empty text. The sign has to be tested before the cast below,
  // which would turn a negative count into a huge size.
  if (i1 > 0 && !text.empty()) {
    // A result longer than a value can hold is an allocation the memory limit refuses.
    if (text.size() * static_cast<size_t>(i1) > max_length) allocation_stop();
    try {
      out.reserve(text.size() * static_cast<size_t>(i1));
      for (int32_t k = 0; k < i1; ++k) out.append(text);
    } catch (const std::bad_alloc&) {
      allocation_stop();
    }
  }
  str result;
  str_access::adopt(result, std::move(out));
  return result;
}

str repeat_int_str(int32_t i1, const str& s1) { return repeat_str_int(s1, i1); }

// ---------------------------------------------------------------------------------------
// Hash.

int64_t joaat_hash_str(const str& key) { return joaat_hash_text(key.view()); }

// Jenkins's one-at-a-time hash over the lower-case form of the bytes, so texts that equals treats
// as the same get the same hash. The arithmetic relies on uint32_t wrapping round. The result lies
// between 0 and 4294967295, so it is not negative as an int64_t, but a table index still has to be
// reduced from it.
int64_t joaat_hash_text(std::string_view key) {
  uint32_t h = 0;
  for (const char ch : key) {
    h += static_cast<uint32_t>(lower_map[static_cast<unsigned char>(ch)]);
    h += h << 10;
    h ^= h >> 6;
  }
  if (key.empty()) return 0;
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  return static_cast<int64_t>(h);
}

// ---------------------------------------------------------------------------------------
// Life cycle.

void str_destroy(str& s) {
  // Swapping with a temporary gives the memory back, where clear() could keep the capacity. The
  // count is left alone, so pointers that share the object stay valid and see it emptied.
  std::string().swap(s.ch_vec_);
  s.has_buffer_ = false;
}

// The object must have been made with new, since the last release deletes it. The caller's pointer
// becomes null only then: a count of 2 drops to 1 and the pointer stays set.
void str_release(str*& string) {
  if (string == nullptr) return;
  string->ref_count -= 1;
  if (string->ref_count <= 0) {
    delete string;
    string = nullptr;
  }
}

void str_retain(str*& str1, str* str2) {
  // Without this test, a count of 1 would drop to 0 in the release below, and str2 would point at
  // a deleted object.
  if (str1 == str2) return;  // already shared: the count stays as it is
  str_release(str1);
  if (str2 == nullptr) return;
  str2->ref_count += 1;
  str1 = str2;
}

// ---------------------------------------------------------------------------------------
// Internal stop.

void mstr_error_stop(std::string_view mess) {
  unit_io::terminal_write_line(" ");
  unit_io::terminal_write_line(" %%INTERNAL ERROR FROM m_str%%");
  unit_io::terminal_write_line(" " + std::string(mess));
  unit_io::terminal_write_line(" ");
  unit_io::terminal_write_line(" Backtrace for this error");
  unit_io::terminal_write_line(" ");
  unit_io::terminal_write_line(" Please report this error to the program's maintainers.");
  unit_io::terminal_flush();
  // The message is copied into the exception because mess may view a temporary string of the
  // caller, which is gone once the stack unwinds.
  throw run_stop(exit_error, std::string(mess));
}

}  // namespace m_str

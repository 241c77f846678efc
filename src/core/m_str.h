// The variable-length text value of the runtime (module m_str).
// A str is uninitialised (no buffer, length 0) or initialised (owns exactly `length`
// bytes). Equality and the hash fold only A-Z; ordering is plain unsigned byte order.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fortran_format.h"

namespace m_str {

class str {
 public:
  str() = default;                        // uninitialised
  str(std::string_view line);             // str_from_line_char
  str(const char* line) : str(std::string_view(line)) {}
  str(const str&) = default;              // deep copy
  str& operator=(const str&) = default;
  str(str&&) noexcept = default;
  str& operator=(str&&) noexcept = default;

  bool initialised() const { return has_buffer_; }
  int32_t length() const { return has_buffer_ ? static_cast<int32_t>(ch_vec_.size()) : 0; }
  // The characters (empty for an uninitialised value).
  std::string_view view() const { return ch_vec_; }
  int32_t ref_count = 1;

 private:
  friend void str_destroy(str&);
  friend void char_to_str(str&, std::string_view);
  friend struct str_access;  // the module's own routines adopt prepared buffers
  std::string ch_vec_;
  bool has_buffer_ = false;
};

// Case tables indexed by byte value.
extern const std::array<int32_t, 256> lower_map;
extern const std::array<int32_t, 256> upper_map;

// Constructors.
str str_from_line_char(std::string_view line);
str str_from_str(const str& str1);
str str_from_int(int32_t i, std::optional<std::string_view> asc_form = {},
                 std::optional<std::string_view> ucs_form = {});
str str_from_int8(int64_t i, std::optional<std::string_view> asc_form = {},
                  std::optional<std::string_view> ucs_form = {});
str str_from_re(float r, std::optional<std::string_view> asc_form = {},
                std::optional<std::string_view> ucs_form = {});
str str_from_re8(double r, std::optional<std::string_view> asc_form = {},
                 std::optional<std::string_view> ucs_form = {});
str str_from_bool(bool b);

// A real conversion form prepared once, for writers that put many values of one form into
// a line of their own: append adds to `out` the text str_from_re(r, form) holds for a
// float (str_from_re8's for a double), with no value of its own made on the way.
// A form that is not a real descriptor stops as the conversions do.
class real_form {
 public:
  explicit real_form(std::string_view asc_form);
  void append(std::string& out, float r) const;
  void append(std::string& out, double r) const;

 private:
  std::string form_;
  fortran_format::edit_descriptor ed_;
};

// Assignments.
void str_to_str(str& str1, const str& str2);
void char_to_str(str& str1, std::string_view ch_left);
void char_vec_to_str(str& str1, std::span<const std::string> ch_left);
void str_vec_to_str(str& str1, std::span<const str> str2);
// Fills the fixed-length field ch_left (its current length) with blanks, then copies.
void str_to_char(std::string& ch_left, const str& str1);
// Every element is blanked (its length kept); element k then takes character k of str1
// as its first character.
void str_to_char_vec(std::span<std::string> ch_left, const str& str1);
// Every element is reset to uninitialised; a one-element array then receives a copy.
void str_to_str_vec(std::span<str> str1, const str& str2);
void char_to_str_vec(std::span<str> str1, std::string_view ch_left);

// Concatenation (stops with the module's internal stop on an uninitialised operand).
str concat_str_str(const str& str1, const str& str2);
str concat_str_char(const str& str2, std::string_view chars);
str concat_char_str(std::string_view chars, const str& str2);
inline str operator+(const str& a, const str& b) { return concat_str_str(a, b); }
inline str operator+(const str& a, std::string_view b) { return concat_str_char(a, b); }
inline str operator+(std::string_view a, const str& b) { return concat_char_str(a, b); }
inline str operator+(const str& a, const char* b) { return concat_str_char(a, b); }
inline str operator+(const char* a, const str& b) { return concat_char_str(a, b); }

// Comparison.
bool equals(const str& str1, const str& str2);
bool nequals(const str& str1, const str& str2);
bool equals_str_char(const str& str1, std::string_view ch);
bool equals_char_str(std::string_view ch, const str& str1);
bool nequals_str_char(const str& str1, std::string_view ch);
bool nequals_char_str(std::string_view ch, const str& str1);
bool lesser(const str& str1, const str& str2);
bool lesser_eq(const str& str1, const str& str2);
bool greater(const str& str1, const str& str2);
bool greater_eq(const str& str1, const str& str2);
inline bool operator==(const str& a, const str& b) { return equals(a, b); }
inline bool operator==(const str& a, std::string_view b) { return equals_str_char(a, b); }
inline bool operator==(const str& a, const char* b) { return equals_str_char(a, b); }

// Lengths and conversion back to text.
int32_t ilen(const str& s);
int32_t ilen_trim(const str& s);
int32_t ilen_str_vec(std::span<const str> v);
std::string s2c(const str& str1);

// Trimming and repetition.
str str_trim(const str& str1);
str repeat_str_int(const str& s1, int32_t i1);
str repeat_int_str(int32_t i1, const str& s1);

// Case-blind Jenkins one-at-a-time hash, 0 .. 4294967295.
int64_t joaat_hash_str(const str& key);
int64_t joaat_hash_text(std::string_view key);
// Equal texts, ASCII letter case ignored.
bool equals_text(std::string_view a, std::string_view b);

// Life cycle.
void str_destroy(str& s);

// Values shared through references to heap-allocated values (module-internal use).
// str_retain: releases what str1 refers to, then shares str2 (count + 1). Retaining the
// value str1 already refers to changes nothing.
void str_retain(str*& str1, str* str2);
// Count - 1; the release that takes it from 1 to 0 frees the value and sets string to null.
void str_release(str*& string);

// Internal stop of the module: prints the internal-error block on standard output and
// ends the run with exit code 1 (through run_stop).
[[noreturn]] void mstr_error_stop(std::string_view mess);

}  // namespace m_str

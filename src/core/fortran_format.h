// Fortran-compatible formatted output of single numbers: the one number formatter of the
// program. Edit descriptors: Iw, Iw.m, I0, Fw.d, Ew.d[Ee], Dw.d, ESw.d[Ee], ENw.d[Ee],
// Gw.d[Ee], G0, G0.d, with an optional scale-factor prefix "kP" ("1PG15.7E2"). A value that
// does not fit its width gives w asterisks. Rounding is to nearest on the exact binary
// value (ties to even on exact halves), as the compiler's run time does.
//
// Descriptors are read as in a format: blanks mean nothing, letters may be lower case, and
// one enclosing pair of parentheses is allowed ("(1PG15.7E2   )"). Besides the standard
// forms, Gw.dDe is accepted: G editing whose exponent form uses the letter D.
//
// G editing chooses the fixed-point form by the value rounded to d significant digits
// (0.1 <= N < 10**d), exactly; Gw.0 always takes the exponent form. The scale factor acts
// only in G's exponent form, so its range (-d < k < d+2) is checked there, per value.
// Iw.m with m = 0 writes a zero as blanks; F0.d writes no zero before the point; a zero
// exponent is left out in the minimal-width forms (E0.d, G0); an exponent too wide for
// its digits in a minimal-width field gives one asterisk per sign and digit.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fortran_format {

enum class edit_type : uint8_t { I, F, E, D, ES, EN, G };

// One parsed edit descriptor.
struct edit_descriptor {
  edit_type type = edit_type::G;
  int w = 0;             // field width; 0: as few characters as needed
  int d = -1;            // digits after the point (significant digits for G); -1 absent
  int e = -1;            // exponent digits; -1 absent, 0 as few as needed
  int m = -1;            // minimum digits of Iw.m; -1 absent
  int scale = 0;         // k of the kP prefix
  char exp_letter = 'E'; // 'D' for D editing and Gw.dDe
};

// Parses one descriptor; empty when it is malformed or one the run time refuses (for
// instance a scale factor outside -d < k < d+2 for E and D, or m > w for Iw.m).
std::optional<edit_descriptor> parse_descriptor(std::string_view descriptor);

// kind 4: the value is a 32-bit real (affects only the digits of G0 without d: 9, not 17).
// An invalid descriptor throws std::invalid_argument, as does G editing whose scale factor
// is out of range for a value that takes the exponent form (so do append_real's).
std::string write_real(double value, std::string_view descriptor, int kind = 8);
// A 32-bit real as F12.2, as the run's reports of seconds write it.
inline std::string f12_2(float value) { return write_real(value, "F12.2", 4); }
std::string write_int(int64_t value, std::string_view descriptor);
// True when the descriptor is well formed for the item type.
bool valid_real_descriptor(std::string_view descriptor);
bool valid_int_descriptor(std::string_view descriptor);

// Hot-path forms: append to `out` with a descriptor parsed once. The descriptor must be of
// a real type (F, E, D, ES, EN, G) for append_real and of type I for append_int.
void append_real(std::string& out, double value, const edit_descriptor& ed, int kind = 8);
void append_int(std::string& out, int64_t value, const edit_descriptor& ed);
// append_real through the general digit path alone (the integer path of fixed-point
// fields skipped): the same characters, for checking the one path against the other.
void append_real_by_digits(std::string& out, double value, const edit_descriptor& ed, int kind = 8);

// The double nearest to the shortest decimal text that reads back as `value`: 0.05f gives
// 0.05 rather than 0.0500000007450580597. Formatting it writes a 32-bit real as the decimal
// number it stands for, where formatting the value itself shows its binary digits
// ("1PG15.7E2": 5.0000000E-02 against 5.0000001E-02). NaN and infinities pass unchanged.
double shortest_decimal_value(float value);

}  // namespace fortran_format

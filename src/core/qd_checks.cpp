// The consistency assertions with their error-value decoding, parameter checks, and the
// integer sums and products that stop when they leave the 32-bit range.
#include "core/qd_checks.h"

#include <algorithm>
#include <limits>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/termination.h"

using fixed_field::rtrim;

namespace {

using fixed_field::starts_with_e;

// The misuse path of tstlei and tsteqc: warn, count, and make the status fatal.
void bad_errval(std::string_view rname, std::string_view errval, std::string& errmes) {
  qd_output::qd_to_out('t', 0, " %%WARNING in subroutine '", rname, "'\\\\n  ERRVAL is \\\\b'",
                       rtrim(errval), "'.");
  termination::qdwrn("in", 1);
  // Only the first character is replaced, so the rest of an earlier message survives: "W-Warning
  // in TSTEQC" becomes "E-Warning in TSTEQC".
  if (errmes.empty())
    errmes.assign(1, 'E');
  else
    errmes[0] = 'E';
}

}  // namespace

// The error value is checked before the integers, so a bad one stops the run even when they are
// equal. This is stricter than tstlei and tsteqc, which warn and return.
void tsteqi(int32_t i1, int32_t i2, std::string_view errval, std::string& errmes) {
  if (!starts_with_e(errval)) {
    errmes = "E-invalid third argument in TSTEQI";
    termination::stop(termination::routine{"TSTEQI"}, errmes, termination::error_class::user);
  }
  if (i1 == i2) return;
  qd_output::qd_to_out('t', 0, "\\\\n %% Two unequal integers should have been equal.\\\\n  Their values are ",
                       std::to_string(i1), " and ", std::to_string(i2), ".\\\\n");
  // Has to come before the stop, which is given the decoded text in errmes.
  dcdev(errval, errmes);
  termination::stop(termination::routine{"TSTEQI"}, errmes, termination::error_class::program);
}

// On success errmes is left as it was, so a status set earlier is still there afterwards. With a
// bad error value the integers are not compared at all, and the caller learns of it only through
// errmes.
void tstlei(int32_t i1, int32_t i2, std::string_view errval, std::string& errmes) {
  if (!starts_with_e(errval)) {
    bad_errval("TSTLEI", errval, errmes);
    return;
  }
  if (i1 <= i2) return;
  qd_output::qd_to_out('t', 0, "\\\\n %% One integer with value ", std::to_string(i1),
                       "\\\\b  should not have been greater than ", std::to_string(i2), ".\\\\n");
  dcdev(errval, errmes);
  termination::stop(termination::routine{"TSTLEI"}, errmes, termination::error_class::program);
}

void tsteqc(std::string_view ch1, std::string_view ch2, std::string_view errval,
            std::string& errmes) {
  // Different lengths are worth a warning but do not decide the result; the comparison goes on
  // with blank padding. "AB" and "AB  " therefore count as equal, with a W status in errmes.
  if (ch1.size() != ch2.size()) {
    qd_output::qd_to_out('t', 0, " %%WARNING in subroutine 'TSTEQC'\\\\n  Unequal lengths ",
                         std::to_string(ch1.size()), " and ", std::to_string(ch2.size()), ".");
    termination::qdwrn("in", 1);
    // An error status already present is kept, since a warning must not replace it.
    if (!starts_with_e(errmes)) errmes = "W-Warning in TSTEQC";
  }
  if (!starts_with_e(errval)) {
    bad_errval("TSTEQC", errval, errmes);
    return;
  }
  // Equal when the shorter, padded with blanks, matches the longer.
  const size_t n = std::max(ch1.size(), ch2.size());
  bool same = true;
  for (size_t i = 0; i < n && same; ++i) {
    const char a = i < ch1.size() ? ch1[i] : ' ';
    const char b = i < ch2.size() ? ch2[i] : ' ';
    same = a == b;
  }
  if (same) return;
  qd_output::qd_to_out('t', 0,
                       "\\\\n %% Unequal character variables should have been equal.\\\\n  Their values are \\\\b'",
                       rtrim(ch1), "' and \\\\b'", rtrim(ch2), "'.\\\\n");
  dcdev(errval, errmes);
  termination::stop(termination::routine{"TSTEQC"}, errmes, termination::error_class::program);
}

// The first character is the severity, the next two the type and the rest the position, with their
// blanks kept. "E 1 110" becomes "E--TYPE: 1  POSITION: 110", "E 1" becomes "E- TYPE: 1", and a
// single "E" stays "E". An empty errval leaves errmes unchanged.
void dcdev(std::string_view errval, std::string& errmes) {
  const size_t l = errval.size();
  if (l == 0) return;
  std::string r(1, errval[0]);
  if (l == 2 || l == 3) {
    r += "- TYPE:";
    r += errval.substr(1);
  } else if (l >= 4) {
    r += "--TYPE:";
    r += errval.substr(1, 2);
    r += "  POSITION:";
    r += errval.substr(3);
  }
  errmes = r;
}

// Only prints; ending the run is left to the caller, as incpar does right after it.
void parameter_problem(int32_t testva, int32_t parval, std::string_view parnam) {
  qd_output::qd_to_out('t', 0, "\\\\n (Parameter problem with '", rtrim(parnam), "'.)\\\\n ",
                       "(Current value is ", std::to_string(parval), " but should be at least ",
                       std::to_string(testva), ".)\\\\n");
}

// testva is the smallest value needed and parval the one in force; equal values pass. The message
// goes straight to the stop and errmes is not set.
void incpar(int32_t testva, int32_t parval, std::string_view parnam, std::string& /*errmes*/) {
  if (parval >= testva) return;
  parameter_problem(testva, parval, parnam);
  termination::stop(termination::routine{"INCPAR"}, "E-Parameter value problem",
                    termination::error_class::program);
}

void qdcsca(std::string_view string, int32_t dim, std::string_view dimnam,
            std::span<char> array, int32_t skip, std::string& errmes) {
  static constexpr std::string_view rname = "QDCSCA";
  qd_callinfo::trace_scope trace(rname);
  tstlei(0, skip, "E 1 110", errmes);
  // tstlei leaves errmes alone when skip is valid, so an E status that the caller passed in also
  // ends the routine here, before anything is written.
  if (starts_with_e(errmes)) {
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  // The elements of a char array have length 1 by construction ("E 1 130").
  const int64_t needed = static_cast<int64_t>(skip) + static_cast<int64_t>(string.size());
  // Capped before the cast, since a larger sum could turn negative and then pass as a small
  // requirement.
  incpar(static_cast<int32_t>(std::min<int64_t>(needed, std::numeric_limits<int32_t>::max())),
         dim, dimnam, errmes);
  // The array itself must hold the elements written, whatever dim claims.
  incpar(static_cast<int32_t>(std::min<int64_t>(needed, std::numeric_limits<int32_t>::max())),
         static_cast<int32_t>(std::min<size_t>(array.size(), std::numeric_limits<int32_t>::max())),
         "size of the array", errmes);
  // Elements before skip and after the copied text keep their contents; there is no blank padding.
  for (size_t i = 0; i < string.size(); ++i) array[static_cast<size_t>(skip) + i] = string[i];
}

namespace {
// Stops when a sum or product of integer array elements leaves the 32-bit range.
[[noreturn]] void range_stop(termination::routine r, std::string_view what) {
  qd_output::qd_to_out('t', 0, "\\\\n %% The ", what, " of the integers is too large to be held as a 32-bit integer.");
  termination::stop(r, "E-Integer " + std::string(what) + " out of range",
                    termination::error_class::user);
}
// Takes 64 bits so that the value arrives whole; a check after narrowing could no longer see the
// excess.
bool out_of_range(int64_t v) {
  return v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min();
}
}  // namespace

void inttot(int32_t /*dimarr*/, int32_t n, std::span<const int32_t> intarr, int32_t& total,
            std::string& errmes) {
  // Set before any check, so total is 0 when n is 0 and no sum is formed.
  total = 0;
  // A negative n fails here, while n equal to 0 passes and returns on the next line.
  tstlei(0, n, "E 1 110", errmes);
  if (n <= 0) return;
  // Callers promise n <= dimarr; the span's size is the real bound.
  tstlei(n, static_cast<int32_t>(std::min<size_t>(intarr.size(), std::numeric_limits<int32_t>::max())),
         "E 1 120", errmes);
  // Partial sums may leave the range and come back; only the total must fit.
  int64_t sum = 0;
  // Fewer than 2^31 terms of magnitude at most 2^31 stay below 2^62, so the sum itself cannot
  // overflow. 2000000000 + 2000000000 - 2000000000 is accepted although its first partial sum is
  // out of range.
  for (int32_t i = 0; i < n; ++i) sum += intarr[static_cast<size_t>(i)];
  if (out_of_range(sum)) {
    range_stop(termination::routine{"INTTOT"}, "sum");
  }
  total = static_cast<int32_t>(sum);
}

void intprod(int32_t numint, std::span<const int32_t> intarray, int32_t& intproduct,
             std::string& errmes) {
  static constexpr std::string_view rname = "INTPROD";
  qd_callinfo::trace_scope trace(rname);
  // The product of no factors is 1; unlike in inttot, a negative count is accepted and gives the
  // same result.
  intproduct = 1;
  if (numint <= 0) return;
  tstlei(numint, static_cast<int32_t>(std::min<size_t>(intarray.size(), std::numeric_limits<int32_t>::max())),
         "E 1 110", errmes);
  // A zero factor makes the product 0 whatever the others are; without one the
  // magnitude never shrinks, so it is followed (capped just beyond the range) with the sign.
  const auto factors = intarray.first(static_cast<size_t>(numint));
  // Zeros are looked for before multiplying, so 100000 * 100000 * 0 gives 0 and does not stop on
  // its first partial product.
  for (int32_t f : factors)
    if (f == 0) {
      intproduct = 0;
      return;
    }
  // The cap lies above 2^31, the largest magnitude that can fit, so a capped product is still
  // recognised as out of range. It also bounds each multiplication by 2^32 * 2^31 = 2^63, which an
  // unsigned 64-bit value holds.
  constexpr uint64_t cap = uint64_t{1} << 32;
  uint64_t mag = 1;
  bool negative = false;
  for (int32_t f : factors) {
    // The magnitude is formed after widening, because -2147483648 has no positive counterpart in
    // 32 bits.
    const uint64_t m = f < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(f))
                             : static_cast<uint64_t>(f);
    mag = std::min(mag * m, cap);  // both below 2^32: no 64-bit overflow
    negative = negative != (f < 0);
  }
  // The sign is applied before the range test as the range is not symmetric: a magnitude of
  // 2147483648 fits when negative and stops the run when positive.
  const int64_t prod = negative ? -static_cast<int64_t>(mag) : static_cast<int64_t>(mag);
  if (out_of_range(prod)) {
    range_stop(termination::routine{rname}, "product");
  }
  intproduct = static_cast<int32_t>(prod);
}

void chcs1(char orig, char& final_, std::string& /*errmes*/) {
  static constexpr std::string_view letters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Swaps the case of an ASCII letter. The table holds the small letters at 0 to 25 and the
  // capitals at 26 to 51, so moving by 26 reaches the other case: 'c' at 2 becomes 'C' at 28, and
  // back. Other characters are copied unchanged.
  const size_t k = letters.find(orig);
  if (k == std::string_view::npos)
    final_ = orig;
  else
    final_ = letters[k < 26 ? k + 26 : k - 26];
}

void chcs(std::string_view orig, std::string& final_, std::string& errmes) {
  // final_ is never resized: its length on entry limits the result, and an empty one stays empty.
  // If orig is shorter, the remaining characters of final_ keep their old values.
  const size_t n = std::min(orig.size(), final_.size());
  for (size_t i = 0; i < n; ++i) chcs1(orig[i], final_[i], errmes);
}

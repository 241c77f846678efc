// The tables of integer and text constants by key, and the estimate of allocatable memory by
// a widening-then-halving search over trial sizes.
#include "files/constants.h"

#include <array>
#include <utility>

#include <algorithm>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "files/system_services.h"

// Looks the trimmed key up in the table first, then tries the two keys handled apart, ctrlz and
// dirsep. `value` is written only on a match.
void qdbnf1(std::string_view key, int32_t& value, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDBNF1", 2);
  // The -1 of the last entry is never handed out: the loop below sends that key to by_system, so
  // the entry only makes the name known.
  static constexpr std::array<std::pair<std::string_view, int32_t>, 14> fixed{{
      {"ff", 12}, {"mmrli", 8000}, {"mmrlr", 8000}, {"mmrlch", 30000}, {"mmrdr", 200},
      {"tab", 9}, {"page width", 132}, {"page length", 58}, {"chprl", 4}, {"chpi", 4},
      {"machf", 6}, {"mxrecl", 32000}, {"max read length", 512}, {"case-sensitive file names", -1},
  }};
  const std::string_view k = fixed_field::rtrim(key);
  // The system name is asked for in a seven-character field, which is why "unix" is compared with
  // three trailing blanks. A name that matches neither stops the run.
  auto by_system = [&](int32_t on_windows, int32_t on_unix) {
    std::string os(7, ' ');
    qdwopsys(os, errmes);
    if (os == "windows") {
      value = on_windows;
    } else if (os == "unix   ") {
      value = on_unix;
    } else {
      errmes = "E-Unexpected OpSystem:" + os;
      termination::stop(termination::routine{"QDBNF1"}, errmes, termination::error_class::program);
    }
  };
  for (const auto& [name, v] : fixed) {
    if (k != name) continue;
    if (name == "case-sensitive file names") {
      by_system(0, 1);
    } else {
      value = v;
    }
    return;
  }
  if (k == "ctrlz") {
    value = 26;
    return;
  }
  if (k == "dirsep") {
    // Character codes: 92 is the backslash, 47 the forward slash.
    by_system(92, 47);
    return;
  }
  errmes = "E-Unexpected key";
  termination::stop(termination::routine{"QDBNF1"}, errmes, termination::error_class::program);
}

// `length` is the size of the whole text even when a short `chst` cuts it: "min int" gives 11
// whatever the field can hold.
void qdbnfc(std::string_view key, std::string& chst, int32_t& length, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDBNFC", 4);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> texts{{
      {"npch", "\x01"}, {"max real", "3.39E38"}, {"min real", "-3.39E38"},
      {"max int", "2147483647"}, {"min int", "-2147483647"},
  }};
  const std::string_view k = fixed_field::rtrim(key);
  for (const auto& [name, text] : texts) {
    if (k != name) continue;
    fixed_field::put_result(chst, text);
    length = static_cast<int32_t>(text.size());
    return;
  }
  qd_output::qd_to_out('t', 0, "\\\\n Unexpected KEY '", k, "'.");
  errmes = "E-Unexpected key";
  termination::stop(termination::routine{"QDBNFC"}, errmes, termination::error_class::user);
}

// First brackets the limit between a count that fits and one that does not, then halves the
// bracket. The result is meaningful only if `fits` is monotone: once a count fails, larger ones
// must fail too.
int64_t qdhmem_search(const std::function<bool(int64_t values)>& fits, std::string& errmes) {
  constexpr int64_t int_max = 2147483647;
  int32_t b = 4;
  qdbnf1("chprl", b, errmes);
  // With 4-byte values the first trial is 1048576 / 4 = 262144 values.
  int64_t t = 1048576 / b;
  int64_t maxsucc = 0, minfail = 0;
  bool succeeded = false, failed = false, largest_once = false;
  // Widening: double after successes, halve after failures, until the outcome turns.
  for (;;) {
    if (fits(t)) {
      maxsucc = t;
      if (failed || largest_once) break;
      succeeded = true;
      if (t == int_max) {
        minfail = int_max;  // the next success at the largest size ends the widening
        largest_once = true;
      } else {
        // 1073741823 is the largest count whose double, 2147483646, stays within int_max; anything
        // above it goes straight to int_max.
        t = t <= 1073741823 ? 2 * t : int_max;
      }
    } else {
      minfail = t;
      // Halving ends at 0: when even that fails, both bounds are 0 and the search returns 0.
      if (succeeded || t == 0) break;
      failed = true;
      t = t / 2;
    }
  }
  if (maxsucc > minfail) {
    errmes = "E-MAXSUCC,MINFAIL problem";
    return -1;
  }
  if (maxsucc == minfail) return maxsucc;
  const int64_t mingap = 10485760 / b;
  // One halving is done even when the bracket is already narrower than mingap. With a limit of
  // 300000 values, 262144 fits and 524288 does not; 393216 is then tried and fails, and 262144 is
  // returned.
  do {
    const int64_t mid = maxsucc + (minfail - maxsucc) / 2;
    if (fits(mid)) {
      maxsucc = mid;
    } else {
      minfail = mid;
    }
  } while (minfail - maxsucc > mingap);
  return maxsucc;
}

void qdhmem(std::string_view text, float& rmbyte, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDHMEM");
  int32_t b = 4;
  qdbnf1("chprl", b, errmes);
  qdjobs::memory_status m;
  qdjobs::mem_stat(m);
  // Read once, so that each trial is judged against the same figure and the search cannot
  // contradict itself.
  const uint64_t available = m.available_physical;
  // A trial of t values takes four blocks of t / 4 values (at least one byte each).
  auto fits = [&](int64_t t) {
    // For t = 262144 and 4-byte values a block is 65536 * 4 = 262144 bytes, and the four blocks
    // together need 1 MB.
    const uint64_t block = std::max<uint64_t>(1, static_cast<uint64_t>(t / 4) * static_cast<uint64_t>(b));
    return 4 * block <= available;
  };
  const int64_t maxsucc = qdhmem_search(fits, errmes);
  if (maxsucc < 0) {
    termination::stop(termination::routine{"QDHMEM"}, errmes, termination::error_class::program);
  }
  rmbyte = static_cast<float>(static_cast<double>(maxsucc) * b / 1048576.0);
  std::string field(9, ' ');
  rtoch(rmbyte, 1, field, errmes);
  qd_output::qd_to_out('t', 0, "\\\\n (Are approx ", fixed_field::rtrim(field),
                       " Mb of allocatable memory available\\\\n ", fixed_field::rtrim(text), ".)");
}

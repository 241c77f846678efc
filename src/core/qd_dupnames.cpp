// The shared open-addressing hash table of name positions and the duplicate check built on it
// (names compared over a fixed width, optionally case-blind).
#include "core/qd_dupnames.h"

#include <algorithm>
#include <limits>
#include <new>

#include "core/error_handlers.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/termination.h"

using fixed_field::rtrim;

namespace qddup1 {

// Finds equal names by keeping their positions, not the names, in one hash table. For each name
// qdcda calls qdhashpr, which hashes the comparable form with qdelfhsh and probes until it meets
// an equal name or an empty slot; qdcda then stores the position in that slot. The table and the
// resume point live in qddup1_vars, so only one resumable scan can be under way, and resuming it
// needs the same names and comparison settings. The dupteststrings routines manage a separate list
// that the scan does not read.
qddup1_state qddup1_vars;

namespace {
// The reset callback puts back the whole default state, so the resume point goes together with the
// table.
const state_registry::registrar reg{state_registry::rank::core, "qddup1", [] { qddup1_vars.reset(); }};
}  // namespace

namespace {

constexpr size_t test_name_width = 12;
constexpr int32_t alloc_failed_status = 5014;  // the run time's status of a failed allocation

std::optional<int32_t> already_allocated_status() {
  return compiler_constants_of(build_compiler_code()).alloc_already_allocated;
}

// The name as compared: cut or blank-padded to `width`, upper case with ignorecase.
std::string comparable(std::string_view name, int32_t width, bool ignorecase) {
  std::string r = fixed_field::fit(name, static_cast<size_t>(std::max(width, 0)));
  if (ignorecase)
    for (char& c : r) c = fixed_field::ascii_upper(c);
  return r;
}

// A larger size is cut to the 32-bit maximum instead of turning into a negative count.
int32_t clamp_size(size_t n) {
  return static_cast<int32_t>(std::min<size_t>(n, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void qdelfhsh(std::string_view value, int32_t tablesize, int32_t& hash, std::string& /*errmes*/) {
  // The result 0 is below the first slot, so qdhashpr stops on it at its range check.
  if (tablesize <= 0) {
    hash = 0;
    return;
  }
  const std::string_view v = rtrim(value);
  uint32_t h = 0;
  // Each step shifts in one character; the top four bits are folded into bits 4 to 7 and cleared.
  // "AB" gives 66, then 66 * 16 + 65 = 1121; with 9 slots the result is 1121 mod 9 + 1 = 6.
  for (size_t i = v.size(); i-- > 0;) {
    h = (h << 4) + static_cast<unsigned char>(v[i]);
    const uint32_t g = h & 0xF0000000u;
    if (g != 0) h ^= g >> 24;
    h &= ~g;
  }
  hash = static_cast<int32_t>(h % static_cast<uint32_t>(tablesize)) + 1;
}

void qdhashpr(std::string_view s, std::span<const std::string> theset, int32_t sizset,
              int32_t lenstring, int32_t lenstringstocheck, bool ignorecase,
              std::span<const int32_t> hashtable, int32_t sizhash, int32_t& pos, int32_t& stat,
              int32_t& skips, std::string& errmes) {
  static constexpr std::string_view rname = "QDHashPr";
  auto fail = [&](std::string_view text) {
    termination::stop(termination::routine{rname}, text, termination::error_class::program);
  };
  if (sizset == 0) {
    stat = 0;
    pos = 1;
    return;
  }
  // The hash is taken from the form that is compared, so names equal under the chosen width and
  // case rule start at the same slot.
  const std::string s2 = comparable(s, lenstringstocheck, ignorecase);
  int32_t first = 0;
  qdelfhsh(s2, sizhash, first, errmes);
  // Slots beyond the table given, and names beyond the array given, are out of range.
  const int32_t slots = std::min(sizhash, clamp_size(hashtable.size()));
  const int32_t names = std::min(sizset, clamp_size(theset.size()));
  int32_t inx = first;
  while (true) {
    if (inx < 1 || inx > slots) return fail("E-Inx out of range");
    const int32_t q = hashtable[static_cast<size_t>(inx - 1)];
    // An empty slot proves the name absent, because entries are never taken out singly. Emptying
    // one slot in the middle of a probe run would hide the names behind it.
    if (q == -1) {
      pos = inx;
      stat = 0;
      return;
    }
    if (q < 1 || q > sizhash || q > names) return fail("E-Q out of range");
    std::string_view name = theset[static_cast<size_t>(q - 1)];
    name = name.substr(0, static_cast<size_t>(std::max(lenstring, 0)));
    if (s2 == comparable(name, lenstringstocheck, ignorecase)) {
      pos = q;
      stat = 1;
      return;
    }
    // The probe wraps from the last slot to slot 1: with 9 slots and a start at 8 it visits 8, 9,
    // 1 and so on. Coming back to the start means that no slot was empty or matched.
    inx = inx + 1 > sizhash ? 1 : inx + 1;
    if (inx == first) return fail("E-Hash table full");
    ++skips;
  }
}

void allhst(std::string_view action, int32_t n1, std::string& errmes) {
  static constexpr std::string_view rname = "ALLHST";
  const std::string_view a = rtrim(action);
  if (a != "p" && a != "d") {
    termination::stop(termination::routine{rname}, "E-Unexpected ACTION", termination::error_class::program);
  }
  if (a == "d") {
    if (!qddup1_vars.hashtable_allocated) {
      termination::stop(termination::routine{rname}, errmes, termination::error_class::deallocation, 1);
    }
    qddup1_vars.hashtable.clear();
    qddup1_vars.hashtable.shrink_to_fit();
    qddup1_vars.hashtable_allocated = false;
    // The state says "no table" before the new one is requested, so a failed allocation does not
    // leave a stale length behind.
    qddup1_vars.lenhashtable = 0;
  } else if (qddup1_vars.hashtable_allocated) {
    termination::stop(termination::routine{rname}, errmes, termination::error_class::allocation,
                      already_allocated_status());
  }
  // At least one slot is made, so a table exists even for n1 of 0 or less.
  const int32_t n = std::max(n1, 1);
  try {
    qddup1_vars.hashtable.assign(static_cast<size_t>(n), -1);
  } catch (const std::bad_alloc&) {
    termination::stop(termination::routine{rname}, errmes, termination::error_class::allocation,
                      alloc_failed_status);
  }
  qddup1_vars.hashtable_allocated = true;
  qddup1_vars.lenhashtable = n;
}

// Calling this without a table is harmless. The resume point stays as it was, so an "allcontinue"
// with names left to scan then stops in qdhashpr, since the table length is 0.
void dallhst(std::string& /*errmes*/) {
  qddup1_vars.hashtable.clear();
  qddup1_vars.hashtable.shrink_to_fit();
  qddup1_vars.hashtable_allocated = false;
  qddup1_vars.lenhashtable = 0;
}

void alldup1(std::string_view action, int32_t desval, std::string& errmes) {
  static constexpr std::string_view rname = "ALLDUP1";
  const std::string_view a = rtrim(action);
  if (a != "p" && a != "d") {
    termination::stop(termination::routine{rname}, "E-Unexpected ACTION", termination::error_class::program);
  }
  if (a == "p" && qddup1_vars.dupteststrings_allocated) {
    termination::stop(termination::routine{rname}, errmes, termination::error_class::allocation,
                      already_allocated_status());
  }
  if (a == "d" && !qddup1_vars.dupteststrings_allocated) {
    termination::stop(termination::routine{rname}, errmes, termination::error_class::deallocation, 1);
  }
  // A negative size is taken as 0 entries.
  const size_t n = static_cast<size_t>(std::max(desval, 0));
  try {
    // "d" keeps the entries held so far (as many as fit in the new size).
    std::vector<std::string> grown(n, std::string(test_name_width, ' '));
    if (a == "d") {
      const size_t keep = std::min(n, qddup1_vars.dupteststrings.size());
      std::copy_n(qddup1_vars.dupteststrings.begin(), keep, grown.begin());
    }
    qddup1_vars.dupteststrings = std::move(grown);
  } catch (const std::bad_alloc&) {
    termination::stop(termination::routine{rname}, errmes, termination::error_class::allocation,
                      alloc_failed_status);
  }
  qddup1_vars.dupteststrings_allocated = true;
  qddup1_vars.dimdupteststrings = static_cast<int32_t>(n);
}

void dalldup1(std::string& /*errmes*/) {
  qddup1_vars.dupteststrings.clear();
  qddup1_vars.dupteststrings.shrink_to_fit();
  qddup1_vars.dupteststrings_allocated = false;
  qddup1_vars.dimdupteststrings = 0;
}

void qdedp1(std::string& errmes) {
  dallhst(errmes);
  dalldup1(errmes);
}

}  // namespace qddup1

// For the names A, B, A, C, A "allfirst" reports 1 and 3, the next "allcontinue" reports 1 and 5,
// and one more finds nothing.
void qdcda(std::string_view action, int32_t numstrings, std::span<const std::string> chararray,
           int32_t lenstringstocheck, bool ignorecase, bool& isdup, int32_t& duppos1,
           int32_t& duppos2, std::string& errmes) {
  static constexpr std::string_view rname = "QDCDA ";
  using qddup1::qddup1_vars;
  const std::string_view a = rtrim(action);
  if (a != "first" && a != "allfirst" && a != "allcontinue") {
    errmes = "E-Unexpected Action: " + std::string(action);
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  const std::string_view prev = rtrim(qddup1_vars.previousaction);
  const bool resumed = a == "allcontinue";
  if (resumed && prev != "allfirst" && prev != "allcontinue") {
    errmes = "E-PreviousAction problem";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  // The results are cleared before the scan is entered or skipped, so no names means no duplicate
  // and positions 0.
  isdup = false;
  duppos1 = 0;
  duppos2 = 0;

  // A resumable scan that found no duplicate has entered every name: resuming it finds
  // nothing more (rather than meeting name 1 again).
  const bool nothing_left = resumed && qddup1_vars.previousendpos == 0;
  if (numstrings > 0 && !nothing_left) {
    // The array must really hold numstrings names, since the loops below index it without further
    // checks.
    incpar(numstrings, static_cast<int32_t>(std::min<size_t>(chararray.size(), INT32_MAX)),
           "CHARARRAY", errmes);
    int32_t lenstring = 0;
    // The longest name sets the cut length, so qdhashpr shortens names only to lenstringstocheck.
    for (int32_t k = 0; k < numstrings; ++k)
      lenstring = std::max(lenstring, static_cast<int32_t>(chararray[static_cast<size_t>(k)].size()));
    int32_t skips = 0;
    int32_t start = 1;
    if (resumed) {
      skips = qddup1_vars.previousskips;
      start = qddup1_vars.previousendpos + 1;
    } else {
      // Three slots per name keep probe runs short and leave empty slots to end them; the product
      // is formed in 64 bits so it cannot wrap. A table still held from an earlier scan makes "p"
      // stop, so it must be released first.
      const int64_t slots = 3 * static_cast<int64_t>(numstrings);
      qddup1::allhst("p", static_cast<int32_t>(std::min<int64_t>(slots, INT32_MAX)), errmes);
    }
    for (int32_t k = start; k <= numstrings; ++k) {
      int32_t pos = 0, stat = 0;
      qddup1::qdhashpr(chararray[static_cast<size_t>(k - 1)], chararray, numstrings, lenstring, lenstringstocheck,
                       ignorecase, qddup1_vars.hashtable, qddup1_vars.lenhashtable, pos, stat, skips, errmes);
      if (stat == 1) {
        isdup = true;
        duppos1 = pos;
        duppos2 = k;
        break;
      }
      // Only a name not seen before is entered. The later name of a pair is left out, so a third
      // equal name is again reported against the first.
      qddup1_vars.hashtable[static_cast<size_t>(pos - 1)] = k;
    }
    if (mzdebg::debg[mzdebg::print_hash_probes])
      qd_output::qd_to_out('t', 0, " [QDCDA. SKIPS=", std::to_string(skips), "]");
    if (a == "first") qddup1::dallhst(errmes);
    if (a != "first") {
      // After a duplicate at the last name the saved position equals numstrings; the next resume
      // scans nothing and saves 0, which marks the scan as finished.
      qddup1_vars.previousskips = isdup ? skips : 0;
      qddup1_vars.previousendpos = isdup ? duppos2 : 0;
    }
  } else if (a != "first") {
    qddup1_vars.previousskips = 0;
    qddup1_vars.previousendpos = 0;
  }
  // Stored last and for each accepted action, so an "allcontinue" after "first" is refused.
  qddup1_vars.previousaction = fixed_field::fit(action, 20);
}

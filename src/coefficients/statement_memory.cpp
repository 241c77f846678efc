// The per-statement coefficient memory: allocation before, range test, CVL copy and release
// after each statement group, with the scratch-file copies of minimum-memory runs.
#include "coefficients/statement_memory.h"

#include <algorithm>
#include <new>
#include <vector>

#include "coefficients/coefficient_access.h"
#include "coefficients/range_checks.h"
#include "command_file/kvinc1.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/coefficient_sizes.h"
#include "model_tables/kvinc6.h"
#include "model_tables/psimmod1.h"
#include "model_tables/scratch_files.h"
#include "model_tables/wnmzcom1.h"
#include "coefficients/simulation_services.h"
#include "model_tables/value_writer_services.h"

run_value_files current_value_files() {
  // With no hook registered the result is a default-constructed run_value_files, so callers need
  // no null test of their own.
  return simulation_services.value_files ? simulation_services.value_files() : run_value_files{};
}

namespace coefficient_memory {

// Adds up the list lengths of the statements before ig, so the entries of ig are csrig(skip + 1)
// to csrig(skip + ncsrig(ig)). With lengths 3, 0, 2, statement 3 gets skip 3 and owns entries 4
// and 5.
int32_t list_skip(int32_t ig, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  int32_t skip = 0;
  inttot(static_cast<int32_t>(tables.ncsrig.size()), ig - 1, tables.ncsrig.data(), skip, errmes);
  return skip;
}

namespace {
// Per coefficient: its scratch file holds its current values.
struct scratch_state_t {
  std::vector<bool> current;
  void reset() { current.clear(); }
};
scratch_state_t scratch_state;
const state_registry::registrar reg{state_registry::rank::coefficients, "coefficient_memory",
                                    [] { scratch_state.reset(); }};
}  // namespace

// A number never marked, or below 1, reads as not current, which makes release write the file
// before freeing.
bool scratch_copy_current(int32_t csno) {
  const auto k = static_cast<size_t>(csno);
  return csno >= 1 && k < scratch_state.current.size() && scratch_state.current[k];
}

void mark_scratch_copy(int32_t csno, bool current) {
  if (csno < 1) return;
  const auto k = static_cast<size_t>(csno);
  if (k >= scratch_state.current.size()) scratch_state.current.resize(k + 1, false);
  scratch_state.current[k] = current;
}

// The coefficient whose values statement ig changes, or 0 if none: a formula's left side or the
// first list entry of a read. Negative numbers are raised to 0, so callers need only test for 1 or
// more.
int32_t coefficient_set_by(int32_t ig) {
  const auto& tables = wnmzcom1::tables;
  const std::string_view kind = std::string_view(tables.igtp(ig)).substr(0, 2);
  if (kind == "fm") {
    // The formula table names the left side; the list's first entry may be a code.
    const int32_t fm = tables.igtbn(ig);
    return fm >= 1 && fm <= tables.fmlscn.size() ? std::max(tables.fmlscn(fm), 0) : 0;
  }
  if (kind == "rd" && tables.ncsrig(ig) >= 1) {
    std::string errmes;
    return std::max(tables.csrig(list_skip(ig, errmes) + 1), 0);
  }
  return 0;
}

}  // namespace coefficient_memory

namespace {

using coefficient_memory::list_skip;
using termination::error_class;

bool allocated(int32_t c) {
  const auto& tables = wnmzcom1::tables;
  return c >= 1 && c <= tables.numcs && tables.csisallocated(c);
}

std::string_view kind_of(int32_t ig) { return std::string_view(wnmzcom1::tables.igtp(ig)).substr(0, 2); }

// Allocation, fresh: the scratch file (if any) no longer matches.
void allocate(int32_t c, std::string& errmes) {
  coefficient_access::mzal1c(c, errmes);
  coefficient_memory::mark_scratch_copy(c, false);
}

// Frees c; in minimum-memory mode an allocated coefficient whose scratch file is stale is
// saved first, so that no value is lost.
void release(int32_t c, std::string& errmes) {
  if (!allocated(c)) return;
  if (mzbas1::mzbas1_vars.datamanipminmem && !coefficient_memory::scratch_copy_current(c)) {
    // The write needs the values still in memory, so it precedes mzda1c. Marking the copy current
    // spares a second write if the coefficient is read back and freed unchanged.
    mzrwcsscr("w", c, errmes);
    coefficient_memory::mark_scratch_copy(c, true);
  }
  coefficient_access::mzda1c(c, errmes);
}

// Loop depth at statement ig: loop begins minus loop ends up to and including ig.
int32_t loop_depth(int32_t ig, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  int32_t depth = 0;
  // Recounted from the first statement on each call. For begin, fm, end the depth is 1 at fm and 0
  // at end.
  for (int32_t k = 1; k <= ig; ++k) {
    if (kind_of(k) != "lp") continue;
    const int32_t n = tables.igtbn(k);
    const char type = n >= 1 && n <= mmnloopig ? tables.loopigarray[static_cast<size_t>(n - 1)].beginendtype : ' ';
    if (type == 'b') ++depth;
    else if (type == 'e') --depth;
    else
      stops::stop(stops::routine{"MZChMemAftIG"}, errmes, "E-Expect begin or end", error_class::program);
  }
  if (depth < 0)
    stops::stop(stops::routine{"MZChMemAftIG"}, errmes, "E-Expect LoopDepth non-negative", error_class::program);
  return depth;
}

enum class later_use { none, needed, header_array_write_only };

// Whether a statement after ig that runs in this pass lists c.
later_use needed_later(int32_t ig, int32_t c, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const bool prelim = kvinc1.prelim;
  bool needed = false, by_har_write = false;
  int32_t skip = list_skip(ig + 1, errmes);
  // skip moves in the loop header so that it also advances past statements left by continue;
  // otherwise later lists would be read at the wrong place.
  for (int32_t kig = ig + 1; kig <= tables.numig; skip += tables.ncsrig(kig), ++kig) {
    const std::string_view kind = kind_of(kig);
    bool examined = tables.doig(kig)[0] == 'y';
    if (kind == "st" || kind == "ss") {
      // An st or ss statement not flagged in doig still counts when its igpostsim flag fits the
      // current pass: 'n' in the preliminary pass, 'y' when postsimpass2 is set.
      const char ps = tables.igpostsim(kig)[0];
      examined = examined || (ps == 'n' && prelim) || (ps == 'y' && psimmod1.postsimpass2);
    }
    if (!examined || tables.ncsrig(kig) <= 0) continue;
    for (int32_t k = 1; k <= tables.ncsrig(kig); ++k) {
      if (tables.csrig(skip + k) != c) continue;
      if (kind == "fm") {
        needed = true;
        break;
      }
      if (kind == "rd" || kind == "st") {
        needed = true;
      } else if (kind == "ds" || kind == "wr") {
        if (mzdebg::debg[mzdebg::skip_unallocated_coefficients]) continue;
        const bool har_write = kind == "wr" && [&] {
          const int32_t f = tables.wrfln(tables.igtbn(kig));
          return f >= 1 && f <= tables.flfm.size() && tables.flfm(f)[0] == 'h';
        }();
        (har_write ? by_har_write : needed) = true;
      }
    }
    // An ordinary use settles the answer at once, while after a header-array write the search goes
    // on, since a later statement may still need c.
    if (needed) return later_use::needed;
  }
  return by_har_write ? later_use::header_array_write_only : later_use::none;
}

// Range test and CVL copy of c, which is about to be freed.
void before_free(int32_t c, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  // Only coefficients with a nonzero csvrp are range tested. This happens here because the values
  // leave memory in the release that follows; either flag coming back false stops the run.
  if (tables.csvrp(c) != 0) {
    bool rtsiok = true, contsi = true;
    range_test_step step;
    step.kstepa = step.kmstsl = step.ksinta = 1;
    step.minsil = 0.1f;
    step.udrtst = mzrcw2.udrtst;
    step.inrtst = mzrcw2.inrtst;
    mzpcuv(c, "s", step, rtsiok, contsi, errmes);
    if (!rtsiok || !contsi)
      stops::stop(stops::routine{"MZChMemAftIG"}, errmes, "E-Range test failed", error_class::user);
  }
  const run_value_files files = current_value_files();
  if (files.wrcvl && !kvinc1.prelim) {
    const std::string header(m_str::str_from_int(c, "I4.4").view());
    const std::string lname =
        fixed_field::fit(std::string(fixed_field::trim(tables.csnam(c))) + " " + std::string(tables.cslb(c)), 70);
    if (!value_writer_services.mzwcuvv)
      stops::stop(stops::routine{"MZChMemAftIG"}, errmes, "E-No coefficient value writer", error_class::program);
    value_writer_services.mzwcuvv("cs", c, "har", files.cvlun, header, lname, false, false, errmes);
  }
}

}  // namespace

void mzbpre(std::string& errmes) {
  qd_callinfo::trace_scope trace("MZBPRE");
  (void)errmes;
  auto& tables = wnmzcom1::tables;
  kvinc1.tprcm = 0;
  kvinc1.tpicm = 0;
  // Dimensions in use are set to -1 and the rest to 1: a coefficient with two arguments gets -1,
  // -1, 1, 1, 1, 1, 1.
  for (int32_t c = 1; c <= tables.numcs; ++c)
    for (int j = 1; j <= 7; ++j) tables.csdim(j, c) = j <= tables.csnind(c) ? -1 : 1;
  kvinc6::kvinc6_vars.nssmp = 0;
  for (int32_t s = 1; s <= tables.numss; ++s) tables.ssmpst(s) = 0;
}

void mzchmembefig(int32_t thisigno, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZChMemBefIG");
  const auto& tables = wnmzcom1::tables;
  const bool minmem = mzbas1::mzbas1_vars.datamanipminmem;
  bool allocated_any = false;
  const int32_t c = coefficient_memory::coefficient_set_by(thisigno);
  if (c >= 1 && !allocated(c)) {
    allocate(c, errmes);
    allocated_any = true;
    if (!minmem) {
      mzcsmem(errmes);
      return;
    }
  }
  if (!minmem) return;
  const int32_t skip = list_skip(thisigno, errmes);
  for (int32_t k = 2; k <= tables.ncsrig(thisigno); ++k) {
    const int32_t e = tables.csrig(skip + k);
    // Codes are passed over, and so is a coefficient already in memory: reading its file would
    // replace values that may be newer. This also covers a coefficient listed twice.
    if (e < 1 || allocated(e)) continue;
    // Calls mzal1c directly, since allocate would mark the file stale just before it is read. The
    // storage must exist before the read, and the mark lets release free e later without writing
    // it again.
    coefficient_access::mzal1c(e, errmes);
    mzrwcsscr("r", e, errmes);
    coefficient_memory::mark_scratch_copy(e, true);
    allocated_any = true;
  }
  if (allocated_any) mzcsmem(errmes);
}

void mzchmemaftig(int32_t thisigno, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZChMemAftIG");
  auto& tables = wnmzcom1::tables;
  const auto& mzbas1_vars = mzbas1::mzbas1_vars;
  if (!mzbas1_vars.datamaniplowmem && !mzbas1_vars.datamanipminmem) return;
  tables.igdone(thisigno) = 1;
  // The statement's own coefficient now holds values its scratch file does not.
  coefficient_memory::mark_scratch_copy(coefficient_memory::coefficient_set_by(thisigno), false);
  const std::string_view kind = kind_of(thisigno);
  if (kind != "ds" && kind != "fm" && kind != "st" && kind != "wr") return;
  // Inside a loop an earlier statement may run again and need the values, although needed_later
  // looks only forward, so nothing is freed until the depth is back to 0.
  if (loop_depth(thisigno, errmes) > 0) return;

  const int32_t skip = list_skip(thisigno, errmes);
  const int32_t n = tables.ncsrig(thisigno);
  std::vector<int32_t> seen;  // the work list: each coefficient is considered once
  try {
    seen.reserve(static_cast<size_t>(std::max(n, 0)));
  } catch (const std::bad_alloc&) {
    stops::stop(stops::routine{"MZChMemAftIG"}, errmes, "Allocation would exceed memory limit",
                error_class::allocation);
  }
  const int32_t lhs = kind == "fm" ? coefficient_memory::coefficient_set_by(thisigno) : 0;
  bool freed = false;
  for (int32_t kcs = 1; kcs <= n; ++kcs) {
    int32_t c = tables.csrig(skip + kcs);
    // A formula's first list entry may be a code, so the left side takes its place. With left side
    // 3 and list -1, 5, 8, 5 the loop considers 3, 5 and 8.
    if (kcs == 1 && lhs >= 1) c = lhs;
    // For a formula the first entry below 1 ends the list; for the other kinds such an entry is
    // only skipped.
    if (kind == "fm" && c <= 0) break;
    if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
    seen.push_back(c);
    if (c <= 0) continue;
    if (tables.cssize(c) <= 1 || (tables.csmpdm(c) > 0 && tables.csmpcd(c) > 0)) continue;
    const later_use use = needed_later(thisigno, c, errmes);
    if (use == later_use::needed) continue;
    if (use == later_use::header_array_write_only) return;
    if (!allocated(c)) continue;
    before_free(c, errmes);
    release(c, errmes);
    freed = true;
  }

  // Minimum-memory runs also free coefficients that later statements need: release saves stale
  // ones to their scratch files and mzchmembefig reads them back. Those freed above are no longer
  // allocated, so release returns at once for them.
  if (mzbas1_vars.datamanipminmem && n > 0) {
    for (int32_t k = 1; k <= n; ++k) {
      const int32_t e = k == 1 && lhs >= 1 ? lhs : tables.csrig(skip + k);
      if (e >= 1) release(e, errmes);
    }
    mzcsmem(errmes);
  } else if (freed) {
    mzcsmem(errmes);
  }
}

void mzalanpcv2(bool doalloc, bool doinit, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZALANPCV2");
  const auto& tables = wnmzcom1::tables;
  for (int32_t c = 1; c <= tables.numcs; ++c) {
    if (tables.cspostsim(c) != 'n') continue;
    // Without doalloc every selected coefficient goes to all1kvvec, allocated or not; with it only
    // the missing ones get storage, and doinit plays no part.
    if (!doalloc) wnmzcom1::all1kvvec("p", false, doinit, c, errmes);
    else if (!allocated(c)) allocate(c, errmes);
  }
}

void mzalanpc(std::string& errmes) {
  qd_callinfo::trace_scope trace("MZALANPC");
  mzalanpcv2(true, true, errmes);
}

void mzdaac(std::string& errmes) {
  qd_callinfo::trace_scope trace("MZDAAC");
  const auto& tables = wnmzcom1::tables;
  // Goes straight to mzda1c, so no range test, CVL copy or scratch save takes place and values
  // held only in memory are lost.
  for (int32_t c = 1; c <= tables.numcs; ++c)
    if (allocated(c)) coefficient_access::mzda1c(c, errmes);
}

// Numbers the sets flagged 'n' from 1 in their given order and gives 0 to those flagged 'y': flags
// n, y, n give 1, 0, 2. Both spans must hold at least numst entries, and any other flag stops the
// run.
void mzords(int32_t numst, std::span<const char> stpostsim, std::span<int32_t> ordsetno, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZORDS");
  int32_t next = 0;
  for (int32_t s = 1; s <= numst; ++s) {
    const auto k = static_cast<size_t>(s - 1);
    const char flag = stpostsim[k];
    if (flag == 'y') ordsetno[k] = 0;
    else if (flag == 'n') ordsetno[k] = ++next;
    else
      stops::stop(stops::routine{"MZORDS"}, errmes, "E-Unexpected STPOSTSIM: " + std::string(1, flag),
                  error_class::program);
  }
}

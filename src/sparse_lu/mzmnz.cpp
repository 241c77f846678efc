/*
 * Manages the sizes of the matrix entry arrays eqrow, eqcol and eqcoef in the shared mzmnz_vars,
 * and of their per-thread counterparts. allmnz2 allocates the three without keeping contents,
 * mzsvramnz grows them and mzsvraeqcol shrinks eqcol, both keeping the entries. A growth first
 * tries to hold old and new arrays in memory together; failing that, it writes the old ones to a
 * work file, frees them, tries a falling series of sizes and reads the contents back. The size
 * counts in mzmnz_vars steer later growths, so refresh_sizes has to follow a change of the three
 * arrays. Growth also counts its successes and failures there, and these can make a later call
 * choose compression instead.
 */
#include "sparse_lu/mzmnz.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_arith.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "files/closing.h"
#include "files/constants.h"
#include "files/file_open.h"
#include "files/units.h"
#include "header_array/seq_binary.h"
#include "manref/qdmanref.h"

namespace mzmnz {

using qd_output::qd_to_out;

mzmnz_t mzmnz_vars;

namespace {

const state_registry::registrar reg{state_registry::rank::sparse_lu, "mzmnz", [] { mzmnz_vars.reset(); }};

using model_tables::column;
constexpr int64_t int32_top = 2147483647;

std::string i2s(int64_t v) { return std::to_string(v); }

// The arrays can have different sizes, so the usable lengths are minima. With 100 rows, 120
// coefficients and 90 columns, mmnz48 is 100 and minmmnz is 90.
void refresh_sizes(mzmnz_t& workspace) {
  workspace.mmnz = static_cast<int32_t>(workspace.eqrow.size());
  workspace.mmnz1 = static_cast<int32_t>(workspace.eqcoef.size());
  workspace.mmnz2 = static_cast<int32_t>(workspace.eqcol.size());
  workspace.mmnz48 = std::min(workspace.mmnz, workspace.mmnz1);
  workspace.minmmnz = std::min(workspace.mmnz48, workspace.mmnz2);
}

void fill(column<float>& c, float value) { std::fill(c.data().begin(), c.data().end(), value); }

// The setting is held blank-padded to a fixed width, so it is trimmed before it is compared with
// words such as "fast".
std::string rate_word(const growth_settings& settings) {
  return fixed_field::rtrim_copy(settings.increasemmnzratema48);
}

bool compression_allowed(std::string_view caller, const growth_settings& settings, mzdebg::option debug_option) {
  // Compression is on offer only to the caller ma48ag, and only while it is not yet turned on. The
  // debug option passed in rules it out at one of the two places that ask; an option past the end
  // of debg counts as not set.
  const bool off = debug_option < settings.debg.size() && settings.debg[debug_option];
  return caller == "ma48ag" && !off && settings.compressma48a != "yes";
}

// The parked arrays of one growth: which grow and their sizes before.
struct parking {
  // The old sizes are kept here because they are still needed after the arrays are freed: they
  // give the counts expected on reading back and the sizes to return to when growth fails.
  bool coef = false, row = false, col = false;
  int32_t coefdim = 0, rowdim = 0, coldim = 0;
};

// Allocates every growing array with n entries; on a failure frees what it allocated.
bool allocate_growing(mzmnz_t& workspace, const parking& p, int64_t n) {
  // The arrays named in p must be free before the call. The first failure skips the remaining
  // requests, and then the whole group is released, so the caller finds either all of them
  // allocated or none.
  bool ok = true;
  if (p.coef) ok = workspace.eqcoef.try_allocate(n);
  if (ok && p.row) ok = workspace.eqrow.try_allocate(n);
  if (ok && p.col) ok = workspace.eqcol.try_allocate(n);
  if (!ok) {
    if (p.coef) workspace.eqcoef.release();
    if (p.row) workspace.eqrow.release();
    if (p.col) workspace.eqcol.release();
  }
  return ok;
}

void release_growing(mzmnz_t& workspace, const parking& p) {
  if (p.coef) workspace.eqcoef.release();
  if (p.row) workspace.eqrow.release();
  if (p.col) workspace.eqcol.release();
}

// Allocates every growing array with max(its old size, settled) entries; on a failure
// frees what it allocated.
bool allocate_growing_each(mzmnz_t& workspace, const parking& p, int64_t settled) {
  // The settled size can be smaller than an array was before, and the old contents must still fit.
  // With a minimum of 100, a first try at 120 and a settled size of 110, an array of 115 entries
  // counts as growing and gets 115, not 110.
  const bool ok = (!p.coef || workspace.eqcoef.try_allocate(std::max<int64_t>(p.coefdim, settled))) &&
                  (!p.row || workspace.eqrow.try_allocate(std::max<int64_t>(p.rowdim, settled))) &&
                  (!p.col || workspace.eqcol.try_allocate(std::max<int64_t>(p.coldim, settled)));
  if (!ok) release_growing(workspace, p);
  return ok;
}

// The growth of the first try without parking, where memory holds the old arrays and
// the new ones together (both under the allocation ceiling, the new ones in free memory): the sizes the parked growth reaches when its first try succeeds
// (the probe at tryvalue, then the rate's settled size), the old contents copied to the
// front of the new arrays, the rest of a grown eqcoef filled with grown_fill. False, with
// the arrays as they were, when memory does not hold both.
bool grow_in_memory(mzmnz_t& workspace, const parking& p, int64_t tryvalue, bool last, int64_t settled) {
  // Bytes of the old growing arrays and of the largest new ones (each entry 4 bytes).
  const int64_t arrays = int64_t{p.coef} + int64_t{p.row} + int64_t{p.col};
  const int64_t old_bytes = 4 * ((p.coef ? p.coefdim : 0) + (p.row ? p.rowdim : 0) + (p.col ? p.coldim : 0));
  // An upper estimate: each growing array is charged with the larger of the probe and the settled
  // size, although the two are not held at the same time.
  const int64_t new_bytes = 4 * arrays * std::max(tryvalue, settled);
  const long free_pages = sysconf(_SC_AVPHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
  // When the system gives no figure for free pages or page size, only the allocation ceiling
  // decides. Nothing has been changed yet, so returning false leaves the arrays untouched.
  if (!model_tables::fits(old_bytes + new_bytes, 1) ||
      (free_pages > 0 && page > 0 && new_bytes > int64_t{free_pages} * page))
    return false;
  column<float> coef;
  column<int32_t> row, col;
  // Swapping moves the old arrays into locals and leaves empty ones in the workspace for the new
  // allocation. The old contents thus survive until they are copied or swapped back.
  if (p.coef) std::swap(coef, workspace.eqcoef);
  if (p.row) std::swap(row, workspace.eqrow);
  if (p.col) std::swap(col, workspace.eqcol);
  bool ok = allocate_growing(workspace, p, tryvalue);
  // The larger probe shows that there is room to spare; it is then given up for the smaller
  // settled size. With a single multiplier there is no smaller size to settle on, so the probe
  // itself is kept.
  if (ok && !last) {
    release_growing(workspace, p);
    ok = allocate_growing_each(workspace, p, settled);
  }
  if (!ok) {
    // A failed allocation has already released its new arrays, so the swap puts the old ones back
    // in place of empty ones.
    if (p.coef) std::swap(coef, workspace.eqcoef);
    if (p.row) std::swap(row, workspace.eqrow);
    if (p.col) std::swap(col, workspace.eqcol);
    return false;
  }
  if (p.coef) {
    // The fill covers the whole array and so must come before the copy, which then overwrites the
    // front with the old values. New entries of eqrow and eqcol are not given a value here.
    fill(workspace.eqcoef, grown_fill);
    workspace.eqcoef.keep_rows_from(coef.data(), coef.size());
  }
  if (p.row) workspace.eqrow.keep_rows_from(row.data(), row.size());
  if (p.col) workspace.eqcol.keep_rows_from(col.data(), col.size());
  return true;
}

// The largest integer as the implementation constants give it.
int32_t largest_integer(std::string& errmes) {
  std::string text(20, ' ');
  int32_t length = 0, value = 0;
  bool isint = false;
  qdbnfc("max int", text, length, errmes);
  qdctip(fixed_field::rtrim_copy(text), isint, value, errmes);
  // The constant arrives as text, so it is usable only if it parses as an integer.
  if (!isint)
    stops::stop(stops::routine{"MZSVRAMNZ"}, errmes, "E-Expect integer from max int call",
                stops::error_class::program);
  return value;
}

// The back-off factor of a try that succeeded before the last one (multiplier m):
// (a m + b) / c by rate.
float settle_factor(std::string_view rate, float m) {
  struct rule {
    std::string_view rate;
    float a, b, c;
  };
  // The settled size lies between the minimum and the size that fitted. A multiplier of 1.2 at
  // "medium" gives (1.2 + 1) / 2 = 1.1, 1.3 at "fast" gives (6.5 + 1) / 6 = 1.25, and "veryfast"
  // keeps its multiplier. At m = 1 each rule gives 1.
  static constexpr rule rules[] = {{"medium", 1.0f, 1.0f, 2.0f}, {"fast", 5.0f, 1.0f, 6.0f}, {"veryfast", 1.0f, 0.0f, 1.0f}};
  for (const auto& r : rules)
    if (r.rate == rate) return (r.a * m + r.b) / r.c;
  return 1.0f;
}

// Multipliers of the tries by growth rate (with trymore).
std::vector<float> rate_multipliers(std::string_view rate, std::string& errmes) {
  struct rule {
    std::string_view rate;
    std::array<float, 4> mult;
  };
  // Each row falls and ends in 1, because the callers take the first entry as the largest try and
  // the last as the bare minimum.
  static constexpr rule rules[] = {
      {"medium", {1.2f, 1.1f, 1.05f, 1.0f}},
      {"fast", {1.3f, 1.2f, 1.1f, 1.0f}},
      {"veryfast", {1.5f, 1.35f, 1.15f, 1.0f}},
  };
  if (rate == "slow") return {1.0f};
  for (const auto& r : rules)
    if (r.rate == rate) return {r.mult.begin(), r.mult.end()};
  stops::stop_as_given(stops::routine{"MZSVRAMNZ"}, errmes,
                       "E-Unexpected value of IncreaseMMNZRateMA48: " + std::string(rate),
                       stops::error_class::program);
}

// Lowers the growth rate when the new minimum comes close to the largest integer.
void adjust_rate(int32_t newminvalue, growth_settings& settings, std::string& errmes) {
  const int32_t maxint = largest_integer(errmes);
  // The 2 per cent margin keeps the largest try away from the integer limit, where rounding in
  // single precision could pass it.
  const float maxmult = 0.98f * static_cast<float>(maxint);
  const std::string rate = rate_word(settings);
  const float nmin = static_cast<float>(newminvalue);
  std::string lowered;
  // With 2147483647 as the largest integer, maxmult is about 2.10e9. A minimum of 1.7e9 gives
  // 2.04e9 at 1.2 and 2.21e9 at 1.3, so "fast" drops to "medium"; 1.8e9 gives 2.16e9 at 1.2
  // already, so the rate drops to "slow".
  if (1.2f * nmin > maxmult && rate != "slow") lowered = "slow";
  else if (1.3f * nmin > maxmult && (rate == "fast" || rate == "veryfast")) lowered = "medium";
  if (lowered.empty()) return;
  // The lowered rate is written to the caller's settings and so holds for later growths too.
  settings.increasemmnzratema48 = fixed_field::fit(lowered, 8);
  qd_to_out('t', 0, "\\\\n Are setting INCREASE_MMNZ \\\\n  to \"", lowered, "\" since new minimum value ",
            i2s(newminvalue), " for MMNZ\\\\n   is close to the largest value ", i2s(maxint), " allowed.");
  qdmanref::manreftt("qdd5.5.2.2", "[See section 5.2.2 of QDD-5.]", errmes);
}

// Opens a new work file on a new unit; stops when it cannot.
int32_t open_work_file(std::string_view rname, bool quiet, std::string_view mzmnzworkfile, std::string& errmes) {
  int32_t unit = 0;
  if (quiet) {
    qdsefo(false, errmes);
    qduni2("new", unit, std::string_view("NZWKUN"), errmes);
  } else {
    qdunit("new", unit, errmes);
  }
  bool openok = false;
  opflpn(unit, next_work_file_name(mzmnzworkfile), "new", "unformatted", openok, errmes);
  // Set back before openok is tested, because a stop would not return here to do it.
  if (quiet) qdsefo(true, errmes);
  if (!openok)
    stops::stop(stops::routine{rname}, errmes, "E-Unable to open work file", stops::error_class::user);
  return unit;
}

void close_work_file(int32_t unit, std::string& errmes) {
  clseq(unit, "delete", errmes);
  qdunit("end", unit, errmes);
}

// Reads back one parked array into the front of c; a count other than `expected` stops.
template <class T>
void read_back(int32_t unit, column<T>& c, int32_t expected, std::string_view rname, std::string_view problem,
               std::string& errmes) {
  int32_t total = 0;
  // The element type picks the reader. The array's full size is passed as the capacity, so c may
  // be longer than the parked data, and total reports how many values came in.
  if constexpr (std::is_same_v<T, float>)
    rd1r1(unit, static_cast<int32_t>(c.size()), std::span<float>(c.data()), 1, total, errmes);
  else
    rd1i1(unit, static_cast<int32_t>(c.size()), std::span<int32_t>(c.data()), 1, total, errmes);
  if (total != expected) stops::stop(stops::routine{rname}, errmes, problem, stops::error_class::program);
}

// Allocates the three arrays at exactly these sizes: a probe (`probe`) frees what it got
// and answers false on a failure; otherwise a failure stops.
bool allocate_three(mzmnz_t& workspace, int64_t n1, int64_t n2, int64_t n3, bool probe, std::string& errmes) {
  // A call that is not a probe expects three free arrays; finding one still allocated is treated
  // like a failed allocation.
  if (!probe && (workspace.eqrow.allocated() || workspace.eqcol.allocated() || workspace.eqcoef.allocated()))
    model_tables::allocation_failed("ALLMNZ2", errmes);
  // Mind the order: n1 belongs to eqrow, n2 to eqcoef and n3 to eqcol.
  const bool ok = workspace.eqrow.try_allocate(n1) && workspace.eqcol.try_allocate(n3) && workspace.eqcoef.try_allocate(n2);
  if (ok) return true;
  if (!probe) model_tables::allocation_failed("ALLMNZ2", errmes);
  workspace.eqrow.release();
  workspace.eqcol.release();
  workspace.eqcoef.release();
  return false;
}

// factor x n in single precision truncated towards 0, or nothing when that leaves
// -(2^31 - 1) .. 2^31 - 1. The product's floating-point flags are not the model's.
std::optional<int32_t> scaled_size(float factor, int32_t n) {
  const qd_arith::runtime_fp_scope fp_scope;
  // The product is widened to double before the range test, since 2^31 - 1 has no exact
  // single-precision value. A factor of 1.2 on 2000000000 gives 2.4e9 and so no size.
  const double t = std::trunc(static_cast<double>(static_cast<float>(n) * factor));
  constexpr double top = std::numeric_limits<int32_t>::max();
  if (t < -top || t > top) return std::nullopt;
  return static_cast<int32_t>(t);
}

// The head-room tries of action "e"; a try whose sizes leave 32 bits is passed over; false
// when none worked.
bool allocate_with_headroom(mzmnz_t& workspace, int32_t n1, int32_t n2, int32_t n3, std::string& errmes) {
  static constexpr float factors[] = {1.2f, 1.1f, 1.05f};
  for (int k = 1; k <= 3; ++k) {
    const float factor = factors[k - 1];
    const std::optional<int32_t> t1 = scaled_size(factor, n1), t2 = scaled_size(factor, n2),
                                 t3 = scaled_size(factor, n3);
    // All three sizes must fit in 32 bits, since the arrays are tried as a group; a smaller factor
    // may still pass.
    if (!t1 || !t2 || !t3) continue;
    if (!allocate_three(workspace, *t1, *t2, *t3, true, errmes)) {
      qd_to_out('t', 0, "(ALLMNZ2 - TRY ", i2s(k), " did not work)");
      continue;
    }
    workspace.eqrow.release();
    workspace.eqcol.release();
    workspace.eqcoef.release();
    // Settles halfway between the try and the plain size: for n = 1000 the probe takes 1200
    // entries, which are freed, and about 1100 are then allocated. The probe must be released
    // first, or both would be held at once.
    const float settled = (1.0f + factor) * 0.5f;
    auto size = [&](int32_t n) { return static_cast<int64_t>(settled * static_cast<float>(n)); };
    if (!allocate_three(workspace, size(n1), size(n2), size(n3), true, errmes)) {
      qd_to_out('t', 0, "\\\\n ** Reallocation failed.");
      model_tables::allocation_failed("ALLMNZ2", errmes);
    }
    return true;
  }
  return false;
}

}  // namespace

// Builds the name from the stem, the process id and a running number, so that processes sharing a
// directory do not collide: "work.dat" in process 4242 with number 3 becomes "work-4242-3.dat".
std::string next_work_file_name(std::string_view mzmnzworkfile) {
  namespace fs = std::filesystem;
  const fs::path base(fixed_field::rtrim_copy(mzmnzworkfile));
  fs::path name;
  std::error_code ec;
  do {
    // Raised before each test, so a name found taken is not tried again. The number lives in the
    // shared state and goes on from one work file to the next.
    ++mzmnz_vars.numworkfiles;
    name = base;
    // Only the last path component is replaced, so the file stays in the directory of the
    // configured name. If the existence test itself fails, exists answers false and the loop ends;
    // the open that follows then decides.
    name.replace_filename(base.stem().string() + "-" + std::to_string(::getpid()) + "-" +
                          std::to_string(mzmnz_vars.numworkfiles) + base.extension().string());
  } while (fs::exists(name, ec));
  return name.string();
}

// "p" allocates three free arrays, while "d" and "e" first release arrays that must already exist.
// "e" tries for extra room before it falls back on the exact sizes. The old entries are lost in
// each case; mzsvramnz is the routine that keeps them.
void allmnz2(std::string_view action, int32_t n1, int32_t n2, int32_t n3, std::string& errmes) {
  static constexpr std::string_view rname = "ALLMNZ2";
  qd_callinfo::trace_scope trace(rname);
  auto& workspace = mzmnz_vars;
  if (action != "p" && action != "d" && action != "e") model_tables::unexpected_action(rname, errmes);
  if (action != "p") {
    if (!(workspace.eqrow.allocated() && workspace.eqcol.allocated() && workspace.eqcoef.allocated()))
      model_tables::not_allocated(rname, errmes);
    workspace.eqrow.release();
    workspace.eqcol.release();
    workspace.eqcoef.release();
  }
  // eqrow may not be longer than eqcoef, which makes mmnz48 equal to the length of eqrow after
  // this call.
  if (n1 > n2) stops::stop(stops::routine{rname}, errmes, "E-MMNZ/MMNZ1 problem", stops::error_class::program);
  // The short circuit matters: the exact allocation runs for "p" and "d", and for "e" only when no
  // try with extra room worked, as it demands free arrays.
  if (!(action == "e" && allocate_with_headroom(workspace, n1, n2, n3, errmes))) allocate_three(workspace, n1, n2, n3, false, errmes);
  fill(workspace.eqcoef, fresh_fill);
  refresh_sizes(workspace);
}

// eqcoef and eqcol both get n2 entries.
void allmnz(std::string_view action, int32_t n1, int32_t n2, std::string& errmes) {
  allmnz2(action, n1, n2, n2, errmes);
}

// Grows the arrays to at least newminvalue entries and keeps their contents at the front. On
// return reallocnotdone true means that the sizes are as before and compression was turned on
// instead, so the caller must test it before using the new room. Both the rate and the compression
// choice can be changed in settings.
void mzsvramnz(std::string_view caller, std::string_view dowhich, bool trymore, int32_t newminvalue,
               bool& reallocnotdone, growth_settings& settings, std::string& errmes) {
  static constexpr std::string_view rname = "MZSVRAMNZ";
  qd_callinfo::trace_scope trace(rname);
  auto& workspace = mzmnz_vars;
  reallocnotdone = false;
  // The smallest array limits what the caller can store. "fr" concerns eqrow and eqcoef, while "3"
  // includes eqcol.
  int32_t testval = std::min(workspace.mmnz, workspace.mmnz1);
  if (dowhich == "3") testval = std::min(testval, workspace.mmnz2);
  else if (dowhich != "fr")
    stops::stop_as_given(stops::routine{rname}, errmes, "E-Unexpected DOWHICH: " + std::string(dowhich),
                         stops::error_class::program);
  if (newminvalue <= 0) {
    qd_to_out('t', 0, " NewMinValue=", i2s(newminvalue));
    stops::stop(stops::routine{rname}, errmes, "E-Negative NewMinValue", stops::error_class::program);
  }
  // The caller must ask only when the present size is too small; a request that already fits stops
  // the run.
  if (testval >= newminvalue) {
    qd_to_out('t', 0, " NewMinValue=", i2s(newminvalue), ", TestVal=", i2s(testval));
    stops::stop(stops::routine{rname}, errmes, "E-NewMinValue not bigger than TESTVAL", stops::error_class::program);
  }

  // Compression instead of growth, when growing looks hopeless or has happened often.
  if (compression_allowed(caller, settings, mzdebg::no_compression_before_growth)) {
    // Past experience decides here: more than two failed first or second tries, or more than three
    // growths done. After four growths, for example, the next request from ma48ag turns on
    // compression and returns with the arrays untouched.
    std::string reason;
    if (workspace.numtry1fails + workspace.numtry2fails > 2) reason = "Looks like cannot increase MMNZ etc much more";
    else if (workspace.numnwalnz > 3) reason = "Have increased MMNZ etc a few times before";
    if (!reason.empty()) {
      settings.compressma48a = "yes";
      qd_to_out('t', 0, "\\\\n %%INFORMATION. ", reason, ". So, \\\\n     instead of increasing MMNZ etc,\\\\n ",
                "   are turning on compression within MA48AG and",
                "\\\\n     continuing with the same MMNZ etc values.");
      reallocnotdone = true;
      return;
    }
  }

  // Must run before the multipliers are chosen, as it may lower the rate they are looked up by.
  adjust_rate(newminvalue, settings, errmes);
  std::vector<float> mult = trymore ? rate_multipliers(rate_word(settings), errmes) : std::vector<float>{1.0f};
  // The largest size that a try may reach, capped to 32 bits. It decides below which arrays have
  // to move.
  int64_t maxtryvalue = newminvalue;
  if (mult.size() > 1) {
    maxtryvalue = static_cast<int64_t>(static_cast<float>(newminvalue) * mult.front());
    if (maxtryvalue > int32_top - 1) maxtryvalue = int32_top;
    maxtryvalue = std::max<int64_t>(maxtryvalue, newminvalue);
  }

  parking p;
  // An array already as long as the largest try stays where it is. With a minimum of 100 at
  // "medium" the largest try is 120, so an eqrow of 90 grows and an eqcoef of 130 is neither
  // parked nor copied.
  p.coef = maxtryvalue > workspace.mmnz1;
  p.row = maxtryvalue > workspace.mmnz;
  p.col = dowhich == "3" && maxtryvalue > workspace.mmnz2;
  p.coefdim = workspace.mmnz1;
  p.rowdim = workspace.mmnz;
  p.coldim = workspace.mmnz2;

  // The first try in memory where old and new arrays fit together; else the parked tries.
  const std::string rate = rate_word(settings);
  // The range tests stand before grow_in_memory so that a size beyond 32 bits never reaches it. If
  // it answers false the old arrays are back in place, ready to be parked.
  if (const int64_t first = mult.size() > 1 ? static_cast<int64_t>(static_cast<float>(newminvalue) * mult.front())
                                             : int64_t{newminvalue};
      first <= int32_top && first >= newminvalue &&
      grow_in_memory(workspace, p, first, mult.size() == 1,
                     static_cast<int64_t>(static_cast<float>(newminvalue) * settle_factor(rate, mult.front())))) {
    ++workspace.numnwalnz;
    refresh_sizes(workspace);
    return;
  }

  // Park the growing arrays in the work file and free them.
  const int32_t unit = open_work_file(rname, true, settings.mzmnzworkfile, errmes);
  const int32_t mmrlr = record_length("mmrlr", errmes), mmrli = record_length("mmrli", errmes);
  // The order eqcoef, eqrow, eqcol must match the order of reading back, since the file is read
  // from its start. Everything has to be written before the release below, after which the file
  // holds the only copy.
  if (p.coef) wr1r1(unit, workspace.mmnz1, std::span<const float>(workspace.eqcoef.data()), 1, workspace.mmnz1, mmrlr, errmes);
  if (p.row) wr1i1(unit, workspace.mmnz, std::span<const int32_t>(workspace.eqrow.data()), 1, workspace.mmnz, mmrli, errmes);
  if (p.col) wr1i1(unit, workspace.mmnz2, std::span<const int32_t>(workspace.eqcol.data()), 1, workspace.mmnz2, mmrli, errmes);
  release_growing(workspace, p);

  // The tries, largest first; a failure before the last but one moves on, one at the last
  // but one above the minimum starts again with multipliers between it and 1.
  int64_t minfailvaluesofar = int64_t{2147483648};
  bool tryingothers = false;
  // mult can be replaced inside the loop, so its size is read again on each turn.
  for (size_t k = 1; k <= mult.size(); ++k) {
    const bool last = k == mult.size();
    int64_t tryvalue = newminvalue;
    if (!last) {
      tryvalue = static_cast<int64_t>(static_cast<float>(newminvalue) * mult[k - 1]);
      // A try beyond the integer range is passed over and does not count as a failure.
      if (tryvalue > int32_top) continue;
    }
    if (tryvalue < 1 || tryvalue < newminvalue) {
      qd_to_out('t', 0, "NewMinValue=", i2s(newminvalue), " but TryValue=", i2s(tryvalue), ".");
      stops::stop(stops::routine{rname}, errmes, "E-Bad TryValue", stops::error_class::program);
    }
    if (k == 1 && !tryingothers) minfailvaluesofar = tryvalue + 1;
    // Skips sizes no smaller than one that has failed. The bound is set just above the first try,
    // so it does not block that one, and it is lowered when the tries start again.
    if (tryvalue >= minfailvaluesofar) continue;
    if (allocate_growing(workspace, p, tryvalue)) {
      if (!last) {
        // The probe has shown the room, so it is freed and a smaller size is taken: at "medium" a
        // minimum of 1000 with a successful 1200 settles at about 1100. A failure at this point
        // stops the run.
        release_growing(workspace, p);
        const float r = settle_factor(rate, mult[k - 1]);
        if (!allocate_growing_each(workspace, p, static_cast<int64_t>(static_cast<float>(newminvalue) * r))) {
          qd_to_out('t', 0, "\\\\n ** Reallocation failed.");
          model_tables::allocation_failed(rname, errmes);
        }
      }
      ++workspace.numnwalnz;
      break;
    }
    if (last) {
      // Even the bare minimum did not fit. Without compression as a way out the run stops, and the
      // entries stay in the work file.
      if (!compression_allowed(caller, settings, mzdebg::no_compression_after_failure))
        model_tables::allocation_failed(rname, errmes);
      // Back to the old sizes, so that the parked contents can be read into place again.
      const bool ok = (!p.coef || workspace.eqcoef.try_allocate(p.coefdim)) && (!p.row || workspace.eqrow.try_allocate(p.rowdim)) &&
                      (!p.col || workspace.eqcol.try_allocate(p.coldim));
      if (!ok) model_tables::allocation_failed(rname, errmes);
      settings.compressma48a = "yes";
      qd_to_out('t', 0, "\\\\n %%INFORMATION. Could not increase MMNZ etc because", "     of insufficient memory.\\\\n ",
                "  Instead turning on compression within MA48AG and\\\\n ",
                "     continuing with the same MMNZ etc values.");
      // Leaves the loop and does not return, because the contents must still be restored from the
      // work file below.
      reallocnotdone = true;
      break;
    }
    // The test against the minimum makes the restarts end: the excess shrinks to a third each
    // time, until truncation brings the try down to newminvalue and the loop goes on to its last
    // try.
    if (k + 1 == mult.size() && tryvalue > newminvalue) {
      qd_to_out('t', 0, " [Trying ", i2s(tryvalue), " failed. Trying smaller values.]");
      const float mk = mult[k - 1];
      // Spreads new tries between the failed multiplier and 1. After 1.05 failed they are about
      // 1.033, 1.017 and 1, so a minimum of 1000 is tried at 1033, 1016 and 1000.
      mult = {(2.0f * mk + 1.0f) / 3.0f, (mk + 2.0f) / 3.0f, 1.0f};
      tryingothers = true;
      minfailvaluesofar = tryvalue;
      // The loop's increment makes this 1, the first of the new multipliers. tryingothers keeps
      // that turn from resetting the bound on failed sizes.
      k = 0;
      continue;
    }
    qd_to_out('t', 0, "(MZSVRAMNZ - TRY ", i2s(static_cast<int64_t>(k)), " did not work)");
    // Counts failures by their place in the series. The first two counters feed the compression
    // test at the start of a later call.
    int32_t* counters[] = {&workspace.numtry1fails, &workspace.numtry2fails, &workspace.numtry3fails};
    if (k <= 3) ++*counters[k - 1];
  }

  // Restore the parked values into the front of the new arrays.
  if (p.coef) fill(workspace.eqcoef, grown_fill);
  refresh_sizes(workspace);
  // The file is still positioned behind the last write and must be rewound before it is read.
  // eqcoef was filled beforehand, so the fill value remains only behind the restored entries.
  qdrew(unit, errmes);
  if (p.coef) read_back(unit, workspace.eqcoef, p.coefdim, rname, "E-NHERE1,CoefDimOrig problem", errmes);
  if (p.row) read_back(unit, workspace.eqrow, p.rowdim, rname, "E-NHERE2,RowDimOrig problem", errmes);
  if (p.col) read_back(unit, workspace.eqcol, p.coldim, rname, "E-NHERE3,ColDimOrig problem", errmes);
  close_work_file(unit, errmes);
}

// Cuts eqcol down to its first newvalue entries and leaves eqrow and eqcoef alone. The kept
// entries pass through a work file, so the old and the shorter array are not held in memory
// together.
void mzsvraeqcol(int32_t newvalue, std::string_view mzmnzworkfile, std::string& errmes) {
  static constexpr std::string_view rname = "MZSVRAEQCOL";
  qd_callinfo::trace_scope trace(rname);
  auto& workspace = mzmnz_vars;
  const int32_t dimorig = static_cast<int32_t>(workspace.eqcol.size());
  // Only shrinking is allowed, from the present size down to 0; a larger value would make the
  // write below read past the end of eqcol.
  if (newvalue < 0 || newvalue > dimorig)
    stops::stop(stops::routine{rname}, errmes, "E-NewValue,DimOrig problem", stops::error_class::program);
  const int32_t unit = open_work_file(rname, false, mzmnzworkfile, errmes);
  wr1i1(unit, newvalue, std::span<const int32_t>(workspace.eqcol.data()), 1, newvalue, record_length("mmrli", errmes), errmes);
  workspace.eqcol.release();
  qd_to_out('t', 0, "  [MZSVRAEQCOL. Reallocating MMNZ2 from ", i2s(dimorig), " down to ", i2s(newvalue), ".]");
  if (!workspace.eqcol.try_allocate(newvalue)) model_tables::allocation_failed(rname, errmes);
  refresh_sizes(workspace);
  qdrew(unit, errmes);
  read_back(unit, workspace.eqcol, newvalue, rname, "E-NHERE,NewValue problem", errmes);
  close_work_file(unit, errmes);
}

namespace {

// Turns the 1-based thread number into an index and stops on one outside 1 to max_threads, so the
// callers can index the per-thread arrays without a further test.
size_t thread_slot(std::string_view rname, int32_t threadnum, std::string& errmes) {
  if (threadnum < 1 || threadnum > max_threads)
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected ThreadNum", stops::error_class::program);
  return static_cast<size_t>(threadnum - 1);
}

}  // namespace

// "p" gives one thread three free arrays of newsize entries with none in use. "d" changes the size
// of existing ones and keeps the entries in use, whose number the thread must have left in
// eqnz_th.
void all1eqnzth(std::string_view action, int32_t threadnum, int32_t newsize, std::string& errmes) {
  static constexpr std::string_view rname = "ALL1EQNZTH";
  qd_callinfo::trace_scope trace(rname);
  auto& workspace = mzmnz_vars;
  if (action != "p" && action != "d")
    stops::stop_as_given(stops::routine{rname}, errmes, "E-Unexpected ACTION: " + std::string(action),
                         stops::error_class::program);
  const size_t t = thread_slot(rname, threadnum, errmes);
  auto& row = workspace.eqrow_th[t];
  auto& col = workspace.eqcol_th[t];
  auto& coef = workspace.eqcoef_th[t];
  if (action == "p") {
    if (row.allocated() || col.allocated() || coef.allocated()) model_tables::allocation_failed(rname, errmes);
    if (!(row.try_allocate(newsize) && col.try_allocate(newsize) && coef.try_allocate(newsize)))
      model_tables::allocation_failed(rname, errmes);
    workspace.mmnz_th[t] = newsize;
    workspace.eqnz_th[t] = 0;
    return;
  }
  const int32_t keep = workspace.eqnz_th[t];
  // newsize may be below the present size but not below the number of entries in use, or some of
  // them would be lost.
  if (newsize < keep)
    stops::stop(stops::routine{rname}, errmes, "E-NewSize below the entries in use", stops::error_class::program);
  if (!(row.allocated() && col.allocated() && coef.allocated())) model_tables::not_allocated(rname, errmes);
  const auto n = static_cast<std::ptrdiff_t>(keep);
  // Only the entries in use are copied, so 10 used out of 1000 cost 10 copies per array. The
  // copies must be made before the release and live in memory, not in a work file.
  const std::vector<int32_t> oldrow(row.data().begin(), row.data().begin() + n),
      oldcol(col.data().begin(), col.data().begin() + n);
  const std::vector<float> oldcoef(coef.data().begin(), coef.data().begin() + n);
  row.release();
  col.release();
  coef.release();
  if (!(row.try_allocate(newsize) && col.try_allocate(newsize) && coef.try_allocate(newsize)))
    model_tables::allocation_failed(rname, errmes);
  // eqnz_th is left alone, since the same entries are still in use.
  workspace.mmnz_th[t] = newsize;
  row.keep_rows_from(oldrow, keep);
  col.keep_rows_from(oldcol, keep);
  coef.keep_rows_from(oldcoef, keep);
}

// Thread numbers run from 1 to numthreadsforsm - 1: with 4 threads the arrays of 1, 2 and 3 are
// allocated, and with 1 thread none.
void alleqnzth(int32_t numthreadsforsm, int32_t newsize, std::string& errmes) {
  for (int32_t k = 1; k <= numthreadsforsm - 1; ++k) all1eqnzth("p", k, newsize, errmes);
}

void dall1eqnzth(int32_t threadnum, std::string& errmes) {
  static constexpr std::string_view rname = "DALL1EQNZTH";
  qd_callinfo::trace_scope trace(rname);
  auto& workspace = mzmnz_vars;
  const size_t t = thread_slot(rname, threadnum, errmes);
  // All three arrays must be present, so releasing the same thread twice stops the run.
  if (!(workspace.eqrow_th[t].allocated() && workspace.eqcol_th[t].allocated() && workspace.eqcoef_th[t].allocated()))
    model_tables::not_allocated(rname, errmes);
  workspace.eqrow_th[t].release();
  workspace.eqcol_th[t].release();
  workspace.eqcoef_th[t].release();
  workspace.mmnz_th[t] = 0;
}

// Must be given the same thread count as alleqnzth: a larger one reaches a thread without arrays
// and stops, and a smaller one leaves some allocated.
void dalleqnzth(int32_t numthreadsforsm, std::string& errmes) {
  for (int32_t k = 1; k <= numthreadsforsm - 1; ++k) dall1eqnzth(k, errmes);
}

}  // namespace mzmnz

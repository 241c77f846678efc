// The two byte pools of string-valued coefficients: allocation by action, the pool of each
// coefficient, and one element's offset, read and write checked against the pool.
#include "model_tables/string_pools.h"

#include <algorithm>

#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/kvinc4.h"
#include "model_tables/psimmod2.h"
#include "model_tables/wnmzcom1.h"

namespace {

using termination::error_class;

// One pool with its recorded size and the post-simulation flag of its coefficients.
struct pool_ref {
  // These are references to the pool's own bytes and recorded size, so allocate_pool changes the
  // real pool even though it takes its pool_ref by value.
  model_tables::column<char>& bytes;
  int64_t& dim;
  char postsim;
};

// Only the first character of action counts, and an empty action becomes a blank, which stops as
// unexpected. The cases that break out of the switch share the allocation below it.
void allocate_pool(std::string_view rname, pool_ref p, std::string_view action, int64_t n1, std::string& errmes) {
  const char a = action.empty() ? ' ' : action.front();
  switch (a) {
    case 'p':
      if (p.bytes.allocated()) model_tables::allocation_failed(rname, errmes);
      break;
    case 'd':
      if (!p.bytes.allocated()) model_tables::not_allocated(rname, errmes);
      p.bytes.release();
      break;
    case '?':
      // A pool that is large enough is kept with its contents, and the allocation marks are left
      // alone. With 1000 bytes present, a request for 800 returns here, while 1200 releases the
      // pool and allocates again.
      if (p.bytes.allocated() && p.dim >= n1) return;
      if (p.bytes.allocated()) p.bytes.release();
      break;
    default:
      stops::stop_as_given(stops::routine{rname}, errmes, "E-Unexpected ACTION", error_class::program);
  }
  p.dim = n1;
  // A negative size is allocated as zero bytes.
  if (!p.bytes.try_allocate(std::max<int64_t>(n1, 0))) model_tables::allocation_failed(rname, errmes);
  if (a == 'p') return;
  auto& tables = wnmzcom1::tables;
  // Type and post-simulation flag must both match, so allocating one pool never marks coefficients
  // whose strings live in the other.
  for (int32_t k = 1; k <= tables.numcs; ++k)
    if (tables.cstp(k) == 's' && tables.cspostsim(k) == p.postsim) tables.csisallocated(k) = true;
}

// Any flag other than 'y' selects chcsmem. The reads, the writes and pool_of all choose through
// this function, so they agree on where a coefficient lives.
pool_ref pool_for(int32_t csno) {
  if (wnmzcom1::tables.cspostsim(csno) == 'y') return {psimmod2.chcsmemps, psimmod2.dimchcsmemps, 'y'};
  return {kvinc4.chcsmem, kvinc4.dimchcsmem, 'n'};
}

// Pool position of the first byte of element argarray and the element length; the
// element must lie inside the pool (the "NewTop=" line only for a store into chcsmem).
int64_t element_start(std::string_view rname, int32_t csno, const std::array<int32_t, 7>& argarray, bool storing,
                      int64_t& len, std::string& errmes) {
  int64_t offset = 0;
  // Called before the tables are read below, because it is the step that checks csno and the
  // argument positions.
  psimmod2_pools::getoffset1vchcs(csno, argarray, offset, errmes);
  const auto& tables = wnmzcom1::tables;
  len = tables.cschlen(csno);
  const int64_t first = int64_t{tables.cschwkst(csno)} + offset;
  const pool_ref p = pool_for(csno);
  // Last byte of the element. A block starting at 101 with offset 24 and length 12 gives first 125
  // and top 136.
  const int64_t top = first - 1 + len;
  // Checked against the recorded size and the actual one, so a mismatch between them cannot let an
  // element run past the bytes that exist.
  if (first < 1 || top > p.dim || top > p.bytes.size()) {
    if (storing && p.postsim == 'n')
      qd_output::qd_to_out('t', 0, "NewTop=", std::to_string(top), ", DimCHCSMem=", std::to_string(p.dim));
    stops::stop_as_given(stops::routine{rname}, errmes,
                         p.postsim == 'y' ? "E-DimCHCSMemPS error" : "E-DimCHCSMem error", error_class::program);
  }
  return first;
}

}  // namespace

namespace kvinc4_pools {
void allchcsmem(std::string_view action, int64_t n1, std::string& errmes) {
  qd_callinfo::trace_scope trace("ALLCHCSMEM");
  allocate_pool("ALLCHCSMem", {kvinc4.chcsmem, kvinc4.dimchcsmem, 'n'}, action, n1, errmes);
}
}  // namespace kvinc4_pools

namespace psimmod2_pools {

void allchcsmemps(std::string_view action, int64_t n1, std::string& errmes) {
  qd_callinfo::trace_scope trace("ALLCHCSMEMPS");
  allocate_pool("ALLCHCSMemPS", {psimmod2.chcsmemps, psimmod2.dimchcsmemps, 'y'}, action, n1, errmes);
}

// Counts the elements before this one, first argument fastest, and multiplies by the element
// length. For set sizes 3 and 4, length 12 and element (2, 3), that is (1 + 2 * 3) * 12 = 84. A
// coefficient without arguments gives 0. thisoffset is assigned only after every check has passed.
void getoffset1vchcs(int32_t csno, const std::array<int32_t, 7>& argarray, int64_t& thisoffset,
                     std::string& errmes) {
  static constexpr std::string_view rname = "GetOffset1VCHCS";
  qd_callinfo::trace_scope trace("GETOFFSET1VCHCS");
  const auto& tables = wnmzcom1::tables;
  if (csno < 1 || csno > tables.numcs)
    stops::stop_as_given(stops::routine{rname}, errmes, "E - csno out of range", error_class::program);
  const int32_t nind = tables.csnind(csno);
  // argarray holds seven positions, so a larger count would read beyond it.
  if (nind > 7) stops::stop_as_given(stops::routine{rname}, errmes, "E-NIND/MMCSARG problem", error_class::program);
  // Each position must lie in its set: a position outside would address another
  // element or another coefficient's block.
  int64_t offset = 0, mult = 1;
  for (int32_t i = 1; i <= nind; ++i) {
    const int32_t size = tables.ssz(wnmzcom1::cs_arg_set(csno, i));
    const int32_t a = argarray[static_cast<size_t>(i - 1)];
    if (a < 1 || a > size)
      stops::stop_as_given(
          stops::routine{rname}, errmes,
          "E-Argument " + std::to_string(i) + " position " + std::to_string(a) + " outside 1.." + std::to_string(size),
          error_class::program);
    offset += (int64_t{a} - 1) * mult;
    // After argument i this is the product of the first i set sizes, the stride of the next
    // argument.
    mult *= size;
  }
  if (tables.cstp(csno) != 's')
    stops::stop_as_given(stops::routine{rname}, errmes, "E-Expect string-valued Coeff here", error_class::program);
  thisoffset = offset * tables.cschlen(csno);
}

void get1vchcs(int32_t csno, const std::array<int32_t, 7>& argarray, std::span<char> output,
               int64_t outputstartpos, int64_t& outputendpos, std::string& errmes) {
  static constexpr std::string_view rname = "Get1VCHCS";
  qd_callinfo::trace_scope trace("GET1VCHCS");
  int64_t len = wnmzcom1::tables.cschlen(csno);
  // Last output position, counted from 1: start 5 with length 12 ends at 16, so output must have
  // at least 16 characters. The whole element is copied, including its blank padding.
  const int64_t end = outputstartpos + len - 1;
  if (outputstartpos < 1 || static_cast<int64_t>(output.size()) < end)
    stops::stop_as_given(stops::routine{rname}, errmes, "E-Not room in output array", error_class::program);
  const int64_t first = element_start(rname, csno, argarray, false, len, errmes);
  const auto& pool = pool_for(csno).bytes.data();
  // Both positions count from 1, hence the subtraction of 1 on each side.
  std::copy_n(pool.begin() + (first - 1), len, output.begin() + (outputstartpos - 1));
  outputendpos = end;
}

void put1vchcs(int32_t csno, const std::array<int32_t, 7>& argarray, std::span<const char> input,
               int64_t inputstartpos, int64_t inputstrlength, std::string& errmes) {
  static constexpr std::string_view rname = "Put1VCHCS";
  qd_callinfo::trace_scope trace("PUT1VCHCS");
  int64_t len = 0;
  const int64_t first = element_start(rname, csno, argarray, true, len, errmes);
  // Number of bytes really taken from input. For an element of 12, a length of 20 gives 12, 5
  // gives 5, and a negative length gives 0.
  const int64_t m = std::clamp<int64_t>(inputstrlength, 0, len);
  // With nothing to copy the input position is not examined, so an empty string may come with any
  // start position and simply blanks the element.
  if (m > 0 && (inputstartpos < 1 || inputstartpos - 1 + m > static_cast<int64_t>(input.size())))
    stops::stop_as_given(stops::routine{rname}, errmes, "E-Input string outside its array", error_class::program);
  auto& pool = pool_for(csno).bytes.data();
  const auto dst = pool.begin() + (first - 1);
  if (m > 0) std::copy_n(input.begin() + (inputstartpos - 1), m, dst);
  // Overwrites the rest of the element, so a shorter value leaves no tail of the previous one
  // behind.
  std::fill(dst + m, dst + len, ' ');
}

}  // namespace psimmod2_pools

namespace string_pools {
// The span views the pool itself and is not a copy. Fetch it again after an allocation that
// replaces the pool, since the earlier bytes are then released.
std::span<char> pool_of(int32_t csno) { return pool_for(csno).bytes.data(); }
}  // namespace string_pools

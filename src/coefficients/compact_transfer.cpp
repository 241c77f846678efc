// The one copy loop of mztricss: walks the compact block first index fastest and moves each
// element to or from the full array (real, double, integer or a slice of each string).
#include "coefficients/compact_transfer.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/stops.h"

namespace compact_transfer {

namespace {

// A negative value would become a huge index, so entries taken from the map tables are tested for
// sign before they are converted.
std::size_t z(int64_t i) { return static_cast<std::size_t>(i); }

}  // namespace

void mztricss(std::string_view act, int32_t numdims, const array_kinds& work, const dims15& compact,
              const array_kinds& full, const dims15& fulldims, const dims15& stpos, std::span<const int64_t> ssmp,
              const std::array<int32_t, 15>& nssmap, std::span<const int64_t> ssmpsk, std::span<const int64_t> ssios,
              std::string& errmes) {
  qd_callinfo::trace_scope trace("MZTRICSS");
  if (std::holds_alternative<std::monostate>(full.array))
    stops::stop_as_given(stops::routine{"MZTRICSS"}, errmes, "E-Logicals problem", stops::error_class::program);
  const bool to_full = act == "t";
  int64_t total = 1;
  // All 15 extents enter the product, so dimensions beyond numdims must hold 1. A single 0 makes
  // the block empty.
  for (int32_t k = 0; k < 15; ++k) total *= compact[z(k)];
  const bool usedouble = full.reals() && work.holds<double>();
  // The size is read for the kind that full holds. get returns an empty span when work holds
  // another kind, so a mismatch gives room 0 and stops below as soon as there is anything to copy.
  const std::size_t room = full.holds<int32_t>() ? work.get<int32_t>().size()
                           : full.holds<std::string>() ? work.get<std::string>().size()
                           : usedouble ? work.get<double>().size()
                                       : work.get<float>().size();
  if (total > static_cast<int64_t>(room)) {
    // Characters count in bytes.
    const int64_t unit = full.holds<std::string>() ? std::max(full.lenstringstoreadorwrite, 0) : 1;
    // For strings of 12 characters, 10 elements against room for 8 are reported as 120 and 96.
    const int64_t needed = total * unit, available = static_cast<int64_t>(room) * unit;
    qd_output::qd_to_out('t', 0, "SIZE=", std::to_string(needed), ", RelevantSize=", std::to_string(available));
    if (act == "f" && work.sizename != "?") {
      auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)); };
      incpar(clamp32(needed), clamp32(available), work.sizename, errmes);
    }
    stops::stop_as_given(stops::routine{"MZTRICSS"}, errmes, "E-DSVECT/DSIVECT/DSCVECT problem",
                         stops::error_class::program);
  }
  // The block has to fit from its start: extent 1 at start 7 needs a full extent of at least 7.
  // Unused dimensions pass with 1 in all three arrays.
  for (int32_t k = 0; k < 15; ++k)
    if (fulldims[z(k)] < compact[z(k)] + stpos[z(k)] - 1)
      stops::stop_as_given(stops::routine{"MZTRICSS"}, errmes, "E-BS,DS,DB problem", stops::error_class::program);
  // A start beyond 1 is accepted only where the compact extent is at most 1, which is the case of
  // an argument fixed at one element.
  for (int32_t k = 0; k < 15; ++k)
    if (stpos[z(k)] > 1 && compact[z(k)] > 1)
      stops::stop_as_given(stops::routine{"MZTRICSS"}, errmes, "E-BS,DS problem", stops::error_class::program);
  if (act != "t" && act != "f")
    stops::stop_as_given(stops::routine{"MZTRICSS"}, errmes, "E-ACT problem", stops::error_class::program);
  if (numdims > 9)
    stops::stop_as_given(stops::routine{"MZTRICSS"}, errmes, "E-Not implemented for BigNumDims>9",
                         stops::error_class::program);
  // Placed after the checks, so an empty block with bad arguments still stops.
  if (total <= 0) return;
  // Per argument, the full index of each compact index.
  std::vector<std::vector<int64_t>> full_index(z(std::max(numdims, 0)));
  // Running position in ssmpsk across the arguments. With nssmap 2, 0, -1 the first argument uses
  // entries 0 and 1, the second none and the third entry 2.
  std::size_t chain = 0;
  for (int32_t k = 0; k < numdims; ++k) {
    const int32_t n = nssmap[z(k)];
    const std::size_t first = chain;
    chain += z(std::abs(n));
    if (chain > ssmpsk.size())
      stops::stop_as_given(stops::routine{"MZTRICSS"}, errmes, "E-SSMPSK problem", stops::error_class::program);
    auto& v = full_index[z(k)];
    // The chain is walked once per index of each argument here, which leaves the copy loop a plain
    // lookup for each element.
    v.resize(z(compact[z(k)]));
    for (int64_t i = 1; i <= compact[z(k)]; ++i) {
      int64_t x = i;
      for (std::size_t c = first; c < chain; ++c) {
        if (n > 0) {
          // The offset counts from 0: offset 5 with x = 3 reads ssmp[7]. The value found there is
          // the x of the next map, so the maps must be listed in the order they apply. Subset
          // numbers in the other branch count from 1.
          const int64_t at = ssmpsk[c] + x - 1;
          if (at < 0 || z(at) >= ssmp.size())
            stops::stop_as_given(stops::routine{"MZTRICSS"}, errmes, "E-SSMP problem", stops::error_class::program);
          x = ssmp[z(at)];
        } else {
          const int64_t s = ssmpsk[c];
          if (s < 1 || z(s) > ssios.size())
            stops::stop_as_given(stops::routine{"MZTRICSS"}, errmes, "E-SSIOS problem", stops::error_class::program);
          x += ssios[z(s - 1)];
        }
      }
      // The start is added after the mapping: a mapped index 1 with start 7 becomes 7.
      v[z(i - 1)] = x + stpos[z(k)] - 1;
    }
  }
  std::array<int64_t, 15> idx;
  idx.fill(1);
  for (int64_t n = 0; n < total; ++n) {
    int64_t pos = 0, mult = 1;
    for (int32_t k = 0; k < numdims; ++k) {
      const int64_t f = full_index[z(k)][z(idx[z(k)] - 1)];
      // The earlier checks cover extents and starts only; what the maps and offsets yield is first
      // compared with the full extent here.
      if (f < 1 || f > fulldims[z(k)])
        stops::stop_as_given(stops::routine{"MZTRICSS"}, errmes, "E-BS,DS,DB problem", stops::error_class::program);
      // Zero-based column-major position: with full extents 4 and 3, indices (2, 3) give 1 * 1 + 2
      // * 4 = 9.
      pos += (f - 1) * mult;
      mult *= fulldims[z(k)];
    }
    const std::size_t p = z(pos), w = z(n);
    if (full.holds<std::string>()) {
      std::string& s = full.get<std::string>()[p];
      const std::size_t from = z(full.charstpos - 1), len = z(full.lenstringstoreadorwrite);
      if (to_full) {
        // replace throws when its start lies beyond the end of the string, so a short element is
        // first padded with blanks. Start 6 and length 4 need a size of 10.
        if (s.size() < from + len) s.resize(from + len, ' ');
        s.replace(from, len, work.get<std::string>()[w], 0, len);
      } else {
        // The slot starts as blanks, so characters past the end of the element read as blanks:
        // "ABCD" from offset 2 with length 4 gives "CD" and two blanks.
        std::string slot(len, ' ');
        if (from < s.size()) slot.replace(0, std::min(len, s.size() - from), s, from, std::min(len, s.size() - from));
        work.get<std::string>()[w] = slot;
      }
    } else if (full.holds<int32_t>()) {
      if (to_full) full.get<int32_t>()[p] = work.get<int32_t>()[w];
      else work.get<int32_t>()[w] = full.get<int32_t>()[p];
    } else if (to_full) {
      const double v = usedouble ? work.get<double>()[w] : work.get<float>()[w];
      if (full.holds<float>()) full.get<float>()[p] = static_cast<float>(v);
      else full.get<double>()[p] = usedouble ? work.get<double>()[w] : static_cast<double>(work.get<float>()[w]);
    } else {
      const double v = full.holds<float>() ? full.get<float>()[p] : full.get<double>()[p];
      if (usedouble) work.get<double>()[w] = v;
      else work.get<float>()[w] = static_cast<float>(v);
    }
    // Steps the indices like an odometer: extents 2 and 2 give (1,1), (2,1), (1,2), (2,2). This
    // order must agree with the use of n as the work position.
    for (int32_t k = 0; k < 15; ++k) {
      if (++idx[z(k)] <= compact[z(k)]) break;
      idx[z(k)] = 1;
    }
  }
}

}  // namespace compact_transfer

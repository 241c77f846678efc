// The indexer walk: stepping levels (boxes or position lists), restarting, reference counting,
// the lowest and highest position reached, and the walks through subset maps.
#include "header_array/indexing_types.h"

#include <algorithm>
#include <string>

#include "core/termination.h"

namespace indexing_types {

// At the last element the slower level steps first, then this level goes back and takes its
// ordinary step. For a 2 by 2 box in an array with 3 rows the offsets are 1, 2, 4, 5: at 2 the
// parent adds 3, the reset subtracts 2 and the step adds 1, giving 4. After the final element the
// offset wraps round to the start, so at_end is what tells a walker to stop.
void increment(index_sub& l) {
  if (l.pos > l.dim_size) {
    l.parent->do_increment(*l.parent);
    l.do_reset(l);
  }
  *l.offset += l.increment;
  l.pos += 1;
}

// Works like increment, but the step comes from a table. Entry 0 is zero because the reset already
// lands on the first listed position.
void increment_map(index_sub& l) {
  if (l.pos > l.dim_size) {
    l.parent->do_increment(*l.parent);
    l.do_reset(l);
  }
  *l.offset += l.it_map[static_cast<std::size_t>(l.pos - 1)];
  l.pos += 1;
}

// Leaves the level before its first element in the count, with pos 1, so it is valid just as the
// middle part of a step; the caller must add the step that follows.
void reset(index_sub& l) {
  *l.offset -= l.full_decrement;
  l.pos = 1;
}

// Stands in for the step of a level beyond the slowest one. It needs no parent and leaves the
// offset alone, which ends the chain of carries.
void finalize(index_sub& l) { *l.at_end = true; }

void indexer_init(indexer*& d, std::span<const int32_t> dims, std::span<const int32_t> offset,
                  std::span<const int32_t> ntodo, std::optional<std::span<const mappings>> maps_in,
                  std::optional<std::span<const int32_t>> loop_order_in, std::optional<int32_t> vec_offset) {
  const int32_t n = static_cast<int32_t>(dims.size());
  // A loop order whose length differs from the number of dimensions is ignored and the natural
  // order is used.
  const bool given_order = loop_order_in && loop_order_in->size() == static_cast<std::size_t>(n);
  std::vector<int32_t> order(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    order[static_cast<std::size_t>(i)] = given_order ? (*loop_order_in)[static_cast<std::size_t>(i)] : i + 1;
  }
  auto* x = new indexer();
  // The position and end flag live on the heap so that the raw pointers held by the levels keep
  // pointing at them for the indexer's lifetime.
  x->offset = std::make_unique<int64_t>(1);
  x->at_end = std::make_unique<bool>(false);
  x->ndim = n;
  x->dims.assign(dims.begin(), dims.end());
  // The total is formed in 64 bits so that a product beyond 32 bits cannot wrap.
  int64_t total = 1;
  for (int32_t c : ntodo) total *= c;
  x->nitertot = total;
  x->increments.assign(static_cast<std::size_t>(n), 0);
  // One entry more than the dimensions, for the sentinel. The parent pointers set below point into
  // this vector, so it must not be resized afterwards.
  x->inds.assign(static_cast<std::size_t>(n) + 1, index_sub{});
  for (auto& l : x->inds) {
    l.offset = x->offset.get();
    l.at_end = x->at_end.get();
  }
  index_sub& sentinel = x->inds[static_cast<std::size_t>(n)];
  sentinel.do_increment = finalize;
  int64_t& p = *x->offset;
  p = 1;
  if (n > 0) {
    x->increments[0] = 1;
    for (int32_t k = 1; k < n; ++k) {
      // The stride is the product of the faster extents: dims {3, 4, 5} give 1, 3, 12.
      x->increments[static_cast<std::size_t>(k)] = x->increments[static_cast<std::size_t>(k - 1)] * dims[static_cast<std::size_t>(k - 1)];
    }
    // Parents follow the order of the levels, not of the dimensions, so a given loop order changes
    // which dimension carries into which.
    for (int32_t i = 0; i < n; ++i) x->inds[static_cast<std::size_t>(i)].parent = &x->inds[static_cast<std::size_t>(i + 1)];
    bool memaligned = true;
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t k = order[static_cast<std::size_t>(i - 1)];
      const std::size_t kk = static_cast<std::size_t>(k - 1);
      index_sub& l = x->inds[static_cast<std::size_t>(i - 1)];
      // The walk begins on its first element rather than before it, so the next one to reach is
      // number 2.
      l.pos = 2;
      l.increment = x->increments[kk];
      const std::vector<int64_t>* map = nullptr;
      if (maps_in && kk < maps_in->size() && (*maps_in)[kk].map.has_value()) map = &*(*maps_in)[kk].map;
      if (map != nullptr) {
        const std::size_t m = map->size();
        l.dim_size = static_cast<int64_t>(m);
        l.it_map.assign(m, 0);
        // Turns listed positions into steps between neighbours, which may be negative. The list
        // {2, 5, 3} with stride 1 gives steps 0, 3, -2 and a full decrement of 1, which leads from
        // 3 back to 2.
        for (std::size_t j = 1; j < m; ++j) l.it_map[j] = ((*map)[j] - (*map)[j - 1]) * l.increment;
        if (m > 0) {
          l.full_decrement = ((*map)[m - 1] - (*map)[0]) * l.increment;
          p += ((*map)[0] - 1) * l.increment;
        }
        l.do_increment = increment_map;
        memaligned = false;
      } else {
        memaligned = memaligned && i == k;
        // A level joins the contiguous run while it walks the dimension of its own number over the
        // full extent. Dims {3, 4, 5} with counts {3, 4, 2} give two such levels and runs of 12;
        // the third is then stepped by itself.
        if (memaligned && ntodo[kk] == dims[kk]) {
          x->nmemcontdim += 1;
          x->nmemcontel *= ntodo[kk];
        } else {
          memaligned = false;
        }
        l.dim_size = ntodo[kk];
        // Covers the full count rather than count minus one, since increment adds one more step
        // right after the reset.
        l.full_decrement = static_cast<int64_t>(ntodo[kk]) * l.increment;
        p += static_cast<int64_t>(offset[kk] - 1) * l.increment;
        l.do_increment = increment;
      }
      l.do_reset = reset;
    }
  }
  if (vec_offset) p += *vec_offset - 1;
  x->initial_offset = static_cast<int32_t>(p);
  // A zero count in one dimension makes the walk empty; it is marked finished at once so that a
  // loop testing at_end reads nothing.
  if (x->nitertot == 0) *x->at_end = true;
  d = x;
}

// All levels are contiguous here, so walk_runs visits the array in a single run: {3, 4} gives one
// call with 12 positions. With no dimensions the walk has one position.
void indexer_init_whole(indexer*& d, std::span<const int32_t> dims) {
  const std::vector<int32_t> ones(dims.size(), 1);
  indexer_init(d, dims, ones, dims);
}

// Puts back the state left by indexer_init, so an empty walk stays finished. A null pointer is
// accepted.
void indexer_restart(indexer* d) {
  if (d == nullptr) return;
  *d->offset = d->initial_offset;
  *d->at_end = d->nitertot == 0;
  for (int32_t i = 0; i < d->ndim; ++i) d->inds[static_cast<std::size_t>(i)].pos = 2;
}

// Gives up one reference and nulls the caller's pointer even when other holders remain; the last
// release deletes the walk. The maker's own reference is counted from construction.
void indexer_release(indexer*& d) {
  if (d == nullptr) return;
  d->ref_count -= 1;
  if (d->ref_count <= 0) delete d;
  d = nullptr;
}

// Holders share one walk, position included: a step through one pointer is seen through the other.
// A null d_in leaves d_out null.
void indexer_retain(indexer*& d_out, indexer* d_in) {
  indexer_release(d_out);
  if (d_in != nullptr) {
    d_out = d_in;
    d_in->ref_count += 1;
  }
}

namespace {

// The lowest (or highest) step a level contributes above its dimension's first position.
int64_t level_extreme(const indexer& d, const index_sub& l, int64_t first_step, bool highest) {
  if (l.do_increment == increment_map) {
    // first_step is the step of the map's first entry; the others follow by it_map.
    int64_t cur = first_step, lo = cur, hi = cur;
    // A list can go down as well as up, so the extremes come from the running sum. Steps 0, 3, -2
    // give 0, 3, 1, hence lowest 0 and highest 3.
    for (std::size_t j = 1; j < l.it_map.size(); ++j) {
      cur += l.it_map[j];
      lo = std::min(lo, cur);
      hi = std::max(hi, cur);
    }
    return highest ? hi : lo;
  }
  (void)d;
  return highest ? first_step + (l.dim_size - 1) * l.increment : first_step;
}

int64_t extreme_position(const indexer& d, bool highest) {
  if (d.nitertot == 0) return d.initial_offset;
  // Each level starts at its first position; the walk's start is their sum. Going from
  // the first position to the extreme of a level adds (extreme - first) per level.
  int64_t p = d.initial_offset;
  for (int32_t i = 0; i < d.ndim; ++i) {
    const index_sub& l = d.inds[static_cast<std::size_t>(i)];
    // Levels move independently, so their extremes add up. The 2 by 2 box in 3 rows starting at 1
    // has its highest position at 1 + 1 + 3 = 5.
    p += level_extreme(d, l, 0, highest);
  }
  return p;
}

}  // namespace

int64_t indexer_min_position(const indexer& d) { return extreme_position(d, false); }
int64_t indexer_max_position(const indexer& d) { return extreme_position(d, true); }

// The sign of nssmap selects the treatment of a dimension: positive follows that many subset maps
// and yields a position list, negative adds that many subset offsets to the start, and zero leaves
// the start as given.
void process_mapping(int32_t acdim, std::span<const int32_t> nssmap, std::span<const int32_t> ssdecn,
                     std::span<const int64_t> ssmp, std::span<const int64_t> ssmpst,
                     std::span<const int64_t> ssios, std::span<const int64_t> stposarray,
                     std::span<const int64_t> numtousearray, std::vector<mappings>& mapping,
                     std::vector<int64_t>& offset) {
  const std::size_t n = acdim > 0 ? static_cast<std::size_t>(acdim) : 0;
  offset.assign(n, 0);
  mapping.assign(n, mappings{});
  if (nssmap.size() < n || stposarray.size() < n || numtousearray.size() < n) {
    termination::stop(termination::routine{"process_mapping"}, "Subset map position out of range",
                      termination::error_class::program);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) offset[i] = stposarray[i];
  std::size_t mapstart = 0;
  // The subset number at 1-based place k of ssdecn, checked against every table it indexes.
  auto subset_at = [&](std::size_t k, std::size_t table_size, int64_t& s) {
    if (k < 1 || k > ssdecn.size()) return false;
    s = ssdecn[k - 1];
    return s >= 1 && static_cast<std::size_t>(s) <= table_size;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const int32_t c = nssmap[i];
    // Widened before the sign change, because the lowest 32-bit value has no positive counterpart
    // in 32 bits.
    const std::size_t ac = static_cast<std::size_t>(c < 0 ? -static_cast<int64_t>(c) : c);
    if (c > 0) {
      const int64_t count = std::max<int64_t>(numtousearray[i], 0);
      std::vector<int64_t> m(static_cast<std::size_t>(count));
      for (int64_t j = 1; j <= count; ++j) {
        int64_t q = stposarray[i] + j - 1;
        for (std::size_t t = 1; t <= ac; ++t) {
          int64_t s = 0;
          if (!subset_at(mapstart + t, ssmpst.size(), s)) {
            termination::stop(termination::routine{"process_mapping"}, "Subset map position out of range",
                              termination::error_class::program);
            return;
          }
          // Maps are followed in turn, each result being the place looked up in the next map. With
          // a map starting at 4 and q equal to 2, place 5 of ssmp gives the new q.
          const int64_t at = ssmpst[static_cast<std::size_t>(s - 1)] + q - 1;
          if (at < 1 || static_cast<std::size_t>(at) > ssmp.size()) {
            termination::stop(termination::routine{"process_mapping"}, "Subset map position out of range",
                              termination::error_class::program);
            return;
          }
          q = ssmp[static_cast<std::size_t>(at - 1)];
        }
        m[static_cast<std::size_t>(j - 1)] = q;
      }
      mapping[i].map = std::move(m);
    } else if (c < 0) {
      for (std::size_t t = 1; t <= ac; ++t) {
        int64_t s = 0;
        if (!subset_at(mapstart + t, ssios.size(), s)) {
          termination::stop(termination::routine{"process_mapping"}, "Subset map position out of range",
                            termination::error_class::program);
          return;
        }
        // Offsets accumulate over the listed subsets: a start of 1 with offsets 3 and 2 becomes 6,
        // and the dimension remains a plain box.
        offset[i] += ssios[static_cast<std::size_t>(s - 1)];
      }
    }
    // ssdecn holds the subsets of all dimensions one after another, so the place must move on by
    // this dimension's number before the next is handled.
    mapstart += ac;
  }
}

}  // namespace indexing_types

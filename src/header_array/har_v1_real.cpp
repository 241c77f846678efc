// Old-format RE and RL real arrays: FULL storage in slabs, SPSE storage as positions and
// values; the slab cut shared with the 2I and 2R writers.
#include <algorithm>
#include <limits>
#include <cmath>
#include <string>

#include "core/termination.h"
#include "header_array/har_record_util.h"
#include "header_array/putheaders_v1.h"
#include "header_array/read_write_error_handler.h"

namespace har_data_write_methods {

// Cuts the array at the first dimension whose cumulative size reaches maxwrt: whole lower
// dimensions are kept together, that dimension is split, and each index of the later ones starts a
// new cycle of slabs. For sizes 100, 200, 3 and maxwrt 7996 the cut is in dimension 2, 79 columns
// at a time, so a cycle is 7900, 7900 and 4200 values and nrec is 3 * 3 = 9.
void compute_appropriate_slice(int32_t acdim, std::span<const int64_t> numtousearray, int64_t maxwrt,
                               std::vector<int32_t>& st_end_pos, std::vector<int32_t>& nwrites,
                               int32_t& nrec) {
  const int32_t nd = std::max(acdim, 1);
  // Sizes are asked for with 1-based dimension numbers; a dimension past the end of the span
  // counts as 1.
  auto size_of = [&](int32_t k) -> int64_t {
    return static_cast<size_t>(k - 1) < numtousearray.size() ? numtousearray[static_cast<size_t>(k - 1)] : 1;
  };
  std::vector<int32_t> dim_sizes(static_cast<size_t>(nd) + 1, 1), increments(static_cast<size_t>(nd) + 1, 1);
  int32_t acc = 1;
  for (int32_t k = 1; k <= acdim; ++k) {
    acc = static_cast<int32_t>(static_cast<int64_t>(acc) * size_of(k));
    dim_sizes[static_cast<size_t>(k)] = acc;
    // The increment of a dimension is the distance in elements between two neighbours along it, so
    // for sizes 100, 200, 3 the increments are 1, 100 and 20000.
    increments[static_cast<size_t>(k)] = k == 1 ? 1 : dim_sizes[static_cast<size_t>(k - 1)];
  }
  // When the whole array is smaller than maxwrt no dimension reaches it, and the last one is kept
  // as the one to cut.
  int32_t idim = acdim < 1 ? 1 : acdim;
  for (int32_t k = 1; k <= acdim; ++k) {
    if (dim_sizes[static_cast<size_t>(k)] >= maxwrt) {
      idim = k;
      break;
    }
  }
  const int64_t inc = increments[static_cast<size_t>(idim)];
  const int64_t istep = std::max<int64_t>(maxwrt / inc, 1);
  const int64_t n_idim = size_of(idim);
  // Whole-number division: a float quotient loses the last slab once the extent passes 2^24.
  const int64_t ncyc64 = n_idim > 0 ? (n_idim + istep - 1) / istep : 0;
  int64_t outer = 1;
  for (int32_t k = idim + 1; k <= acdim; ++k) outer *= size_of(k);
  // A later dimension of size 0 would make outer 0, which is the divisor in the limit check that
  // follows.
  if (outer <= 0) outer = 1;
  // Dividing the limit by outer tests the product without forming it, so the int32 narrowing of
  // nrec below cannot overflow.
  if (ncyc64 > 2147483647 / outer) {
    termination::stop(termination::routine{"compute_appropriate_slice"}, "E-Too many records for the array", termination::error_class::program);
  }
  const int32_t ncyc = static_cast<int32_t>(ncyc64);
  nrec = static_cast<int32_t>(ncyc64 * outer);
  nwrites.assign(static_cast<size_t>(nrec), 0);
  // Each slab owns 14 numbers, a start and an end for seven dimensions. The fill with 1 leaves
  // dimensions beyond acdim as 1 to 1, so the loop below need not touch them.
  st_end_pos.assign(static_cast<size_t>(nrec) * 14, 1);
  int64_t c = 0;
  for (int32_t s = 0; s < nrec; ++s) {
    // j is the 1-based place of the slab in its cycle. The last slab of a cycle takes what the
    // full steps leave: with 200 columns in steps of 79 that is 200 - 158 = 42 columns.
    const int32_t j = s % ncyc + 1;
    nwrites[static_cast<size_t>(s)] =
        static_cast<int32_t>((j < ncyc ? istep : n_idim - (ncyc - 1) * istep) * inc);
    // c and e are the zero-based first and last elements of the slab in storage order. With sizes
    // 100, 200, 3 the second slab has c = 7900 and e = 15799, which become 1 to 100, 80 to 158 and
    // 1 to 1.
    const int64_t e = c + nwrites[static_cast<size_t>(s)] - 1;
    for (int32_t k = 1; k <= acdim; ++k) {
      const int64_t ds = dim_sizes[static_cast<size_t>(k)], ik = increments[static_cast<size_t>(k)];
      st_end_pos[static_cast<size_t>(s) * 14 + static_cast<size_t>(2 * k - 2)] =
          static_cast<int32_t>((ds > 0 ? c % ds : 0) / ik + 1);
      st_end_pos[static_cast<size_t>(s) * 14 + static_cast<size_t>(2 * k - 1)] =
          static_cast<int32_t>((ds > 0 ? e % ds : 0) / ik + 1);
    }
    c = e + 1;
  }
}

}  // namespace har_data_write_methods

namespace {

using har_record_util::checked_record;
using har_stream::record_builder;
using indexing_types::indexer;

constexpr int32_t mmrlr = 8000;  // values in one record of real data, 4 of them reserved

// Routine names handed to the error checks and stops: top for steps common to both storages, full
// and sparse for the steps of one of them.
struct v1_names {
  std::string top, full, sparse;
};

// Writes a record straight to the unit at its current position. It serves the leading records,
// which must be out before a record_sink starts gathering the ones that follow.
void put_record(int32_t unit, const record_builder& b, std::string_view caller, int32_t line) {
  read_write_error_handler::check_write(caller, line, har_stream::write_framed(unit, b.payload()));
}

// Sparse storage takes its entries from `gathered` when given, else from a walk of the array.
template <typename M, typename Conv>
void write_v1(int32_t unit, std::span<const M> array, indexer* index, int64_t nnon_zero, bool issparse,
              Conv conv, const v1_names& nm, const data_container_types::nonzero_entries<M>* gathered) {
  if (index == nullptr) return;
  // Comes before the first record is written, since the copy loops below index the array with the
  // walk's positions and do no bounds check of their own.
  har_record_util::require_walk_inside(*index, static_cast<int64_t>(array.size()), nm.top);
  if (!issparse) {
    // Unused dimensions stay 1, so the product is right for any rank up to 7 and the leading
    // record can carry seven sizes every time.
    int64_t sizes[7] = {1, 1, 1, 1, 1, 1, 1};
    for (int32_t k = 0; k < index->ndim && k < 7; ++k) sizes[k] = index->inds[static_cast<size_t>(k)].dim_size;
    int64_t count = 1;
    for (int64_t s : sizes) count *= s;
    // An empty array gets the same three kinds of record as a one-slab array, counting down 3, 2,
    // 1, but its value record holds no values. A size of 0 shows up in the slab record as the
    // range 1 to 0. Returning here also keeps zero sizes out of the slab cut.
    if (count == 0) {
      record_builder d, b, v;
      d.chars("", 4).i32(3).i32(7);
      b.chars("", 4).i32(2);
      for (int64_t s : sizes) {
        d.i32(static_cast<int32_t>(s));
        b.i32(1).i32(static_cast<int32_t>(s));
      }
      v.chars("", 4).i32(1);
      put_record(unit, d, nm.top, 501);
      put_record(unit, b, nm.top, 502);
      put_record(unit, v, nm.top, 503);
      indexing_types::indexer_restart(index);
      return;
    }
    const int64_t m = std::max<int64_t>(1, std::min<int64_t>(mmrlr - 4, count));
    std::vector<int32_t> st, nw;
    int32_t nrec = 0;
    har_data_write_methods::compute_appropriate_slice(index->ndim, sizes, m, st, nw, nrec);
    record_builder d;
    // The count of records to come includes the record that carries it. With 9 slabs this one says
    // 19, the first slab record 18, its value record 17, and the last value record 1.
    d.chars("", 4).i32(2 * nrec + 1).i32(7);
    for (int64_t s : sizes) d.i32(static_cast<int32_t>(s));
    put_record(unit, d, nm.top, 511);
    int32_t to_come = 2 * nrec;
    int64_t total = 0;
    size_t s = 0;
    int64_t left = 0;  // values still to go into the open value record of slab s
    // The slab and value records of every slab, set aside on the file at once.
    har_stream::reserve(unit, int64_t{nrec} * (72 + 16) + 4 * count);
    // Whole records are gathered and written in large chunks; the values go from the array
    // into the gathered records directly.
    har_stream::record_sink sink(unit);
    // Runs and slabs need not line up: one run can fill several slabs and one slab can take
    // several runs, so s and left live outside the callback. A one-dimensional array of 10000
    // values in a single run is split into records of 7996 and 2004.
    indexing_types::walk_runs(*index, [&](int64_t p, int64_t run) {
      const M* a = array.data() + (p - 1);
      for (int64_t k = 0; k < run && s < nw.size();) {
        if (left == 0) {
          // The slab record and the head of its value record: both known before the values.
          sink.begin(64);
          sink.blanks(4);
          sink.i32(to_come);
          for (int q = 0; q < 14; ++q) sink.i32(st[s * 14 + static_cast<size_t>(q)]);
          // The slab record must be ended before the value record begins, as the sink holds one
          // open record at a time. A status of 0 here may just mean that the record is still
          // gathered.
          read_write_error_handler::check_write(nm.full, 521, sink.end());
          left = nw[s];
          sink.begin(8 + 4 * left);
          sink.blanks(4);
          sink.i32(to_come - 1);
        }
        const int64_t take = std::min(run - k, left);
        // Float values are sent from the caller's own array where the byte order allows, so that
        // array must not change until the flush after the walk; other types are converted into the
        // sink's buffer.
        sink.values_as<float>(a + k, static_cast<size_t>(take), conv);
        k += take;
        left -= take;
        if (left == 0) {
          read_write_error_handler::check_write(nm.full, 522, sink.end());
          to_come -= 2;
          total += nw[s];
          ++s;
        }
      }
      return true;
    });
    // Records still gathered reach the file here. Leaving this to the sink's destructor would lose
    // the I/O status, because a destructor cannot return it.
    read_write_error_handler::check_write(nm.full, 522, sink.flush());
    // total grows when a slab is completed, so a walk that ends early, even in the middle of a
    // slab, is caught here.
    if (total != count) termination::stop(termination::routine{nm.full}, "Total output /= WriteSize", termination::error_class::program);
    if (to_come != 0) termination::stop(termination::routine{nm.full}, "Nrec /= 0 at end of write", termination::error_class::program);
  } else {
    // The gathered entries decide the count, whatever nnon_zero the caller passed, so the
    // announced count and the entries written agree.
    if (gathered != nullptr) nnon_zero = static_cast<int64_t>(gathered->ordinal.size());
    // Each entry takes a position and a value, so a record holds at most 8000 / 2 - 4 = 3996
    // entries. The lower bound of 1 keeps the division below defined when there are no entries.
    const int64_t m = std::max<int64_t>(1, std::min<int64_t>(nnon_zero, mmrlr / 2 - 4));
    // Rounds up: 10000 entries need 3 records of 3996, 3996 and 2008. With no entries the formula
    // gives 0, and the lower bound turns that into the one empty record that is still written.
    int64_t nrec = std::max<int64_t>(1, (nnon_zero - 1) / m + 1);
    record_builder h;
    // The payload is 4 + 3 * 4 + 80 = 96 bytes, the exact length read_v1_sparse asks for.
    h.chars("", 4).i32(static_cast<int32_t>(nnon_zero)).i32(4).i32(4).chars("", 80);
    put_record(unit, h, nm.sparse, 531);
    std::vector<int32_t> outpos;
    std::vector<float> outvec;
    int64_t total = 0, e = 0;
    // Each record takes 16 bytes of head and 8 of framing, and each entry 4 bytes of position and
    // 4 of value.
    har_stream::reserve(unit, nrec * 24 + 8 * nnon_zero);
    har_stream::record_sink sink(unit);
    // Turns the pending entries into one record and counts it off. The entries are copied with
    // values, not sent in place, because both vectors are cleared and filled again while the sink
    // may still hold the record.
    auto flush = [&] {
      sink.begin(16 + 8 * static_cast<int64_t>(outpos.size()));
      sink.blanks(4);
      sink.i32(static_cast<int32_t>(nrec));
      sink.i32(static_cast<int32_t>(nnon_zero));
      sink.i32(static_cast<int32_t>(outpos.size()));
      sink.values(outpos.data(), outpos.size());
      sink.values(outvec.data(), outvec.size());
      read_write_error_handler::check_write(nm.sparse, 532, sink.end());
      nrec -= 1;
      total += static_cast<int64_t>(outpos.size());
      outpos.clear();
      outvec.clear();
    };
    // The entry of the non-zero v at walk ordinal at.
    auto put = [&](int64_t at, M v) {
      outpos.push_back(static_cast<int32_t>(at));
      outvec.push_back(conv(v));
      if (static_cast<int64_t>(outpos.size()) == m) flush();
      return true;
    };
    if (gathered != nullptr) {
      // Whole records straight from the gathered entries: their positions go out in place,
      // their values too where the memory type is the file's (else converted into the
      // gathered record).
      while (total < nnon_zero) {
        // The gathered vectors are sent without a copy where possible, so they must stay unchanged
        // until the flush below. With no entries this loop does not run, and the empty record
        // comes from the shared step after it.
        const int64_t n = std::min(m, nnon_zero - total);
        sink.begin(16 + 8 * n);
        sink.blanks(4);
        sink.i32(static_cast<int32_t>(nrec));
        sink.i32(static_cast<int32_t>(nnon_zero));
        sink.i32(static_cast<int32_t>(n));
        sink.values_in_place(gathered->ordinal.data() + total, static_cast<size_t>(n));
        sink.values_as<float>(gathered->value.data() + total, static_cast<size_t>(n), conv);
        read_write_error_handler::check_write(nm.sparse, 532, sink.end());
        nrec -= 1;
        total += n;
      }
    } else {
      indexing_types::walk_runs(*index, [&](int64_t p, int64_t run) {
        const M* a = array.data() + (p - 1);
        // Positions count elements in walk order, not places in the array. e is the number of
        // elements in earlier runs and j the offset in this one, so after 100 elements the first
        // of the next run has position 101.
        har_record_util::for_each_nonzero(a, run, [&](int64_t j) { return put(e + j + 1, a[j]); });
        e += run;
        return true;
      });
    }
    // Writes the last, partly filled record of the walk, or the single empty record when there are
    // no entries. The gathered path with entries has nothing pending here.
    if (!outpos.empty() || nnon_zero == 0) flush();
    read_write_error_handler::check_write(nm.sparse, 532, sink.flush());
    // Without gathered entries nnon_zero is the caller's word and is already in the header record,
    // so a walk that finds another number of non-zeros must stop.
    if (total != nnon_zero) termination::stop(termination::routine{nm.sparse}, "Total output /= WriteSize", termination::error_class::program);
    if (nrec != 0) termination::stop(termination::routine{nm.sparse}, "Nrec /= 0 at end of write", termination::error_class::program);
  }
  indexing_types::indexer_restart(index);
}

// Reads pairs of slab and value records and lays their values down in walk order. The ranges in a
// slab record tell how many values to expect; they are not used to choose where the values go.
template <typename M, typename Conv>
void read_v1_full(int32_t unit, std::span<M> array, indexer& index, Conv conv, const v1_names& nm) {
  checked_record d = har_record_util::read_checked(unit, nm.full, 601, 4);
  // The expected length is the record's own once that is 12 or more, so this sets just a lower
  // bound, enough to read the two counts. The exact length can be asked for when nd is known: 40
  // bytes for seven sizes.
  har_record_util::require_length(d, std::max<int64_t>(static_cast<int64_t>(d.payload.size()), 12), nm.full, 601);
  int32_t nrec = d.i32();
  const int32_t nd = d.i32();
  har_record_util::require_length(d, 12 + 4 * static_cast<int64_t>(std::max(nd, 0)), nm.full, 601);
  har_record_util::require_capacity(nd, 7, nm.full);
  if (nd >= 1) {
    // An array with a size of 0 has no values records (the product itself could overflow).
    bool empty = false;
    // The read stands before the || so that every size is consumed; the other way round it would
    // be skipped after the first 0.
    for (int32_t k = 0; k < nd; ++k) empty = d.i32() == 0 || empty;
    if (empty) return;
  }
  checked_record v;
  // Kept outside the callback because a value record can feed several runs. Both start at 0, so
  // the first element wanted triggers the first read.
  int64_t used = 0, n = 0;
  bool any_read = false;
  indexing_types::walk_runs(index, [&](int64_t p, int64_t run) {
    for (int64_t k = 0; k < run;) {
      if (used == n) {
        checked_record b = har_record_util::read_checked(unit, nm.full, 611, 4);
        har_record_util::require_length(b, 64, nm.full, 611);
        (void)b.i32();
        std::vector<int64_t> extents;
        for (int32_t q = 1; q <= 7; ++q) {
          const int64_t s = b.i32(), e = b.i32();
          if (q <= nd) extents.push_back(e - s + 1);
        }
        v = har_record_util::read_checked(unit, nm.full, 612, 4);
        // The value count is the product of the extents, worked out with the record's own length
        // as bound. A negative result is turned into a demand for length -1, which no payload can
        // have.
        n = har_record_util::bounded_product(extents, v.len);
        if (n < 0) har_record_util::require_length(v, -1, nm.full, 612);
        har_record_util::require_length(v, 8 + 4 * n, nm.full, 612);
        har_record_util::require_capacity(n, 10000, nm.full);
        nrec = v.i32();
        any_read = true;
        used = 0;
        // An empty slab has nothing to place. Going on would take 0 values, leave used equal to n
        // and read another pair.
        if (n == 0) return false;
      }
      // As many values as the run and the record both still hold, in one loop.
      const int64_t take = std::min(run - k, n - used);
      M* out = array.data() + (p - 1 + k);
      // The values start after 4 leading bytes and the 4-byte count of records to come.
      const std::byte* from = v.payload.data() + 8 + used * 4;
      for (int64_t j = 0; j < take; ++j) out[j] = conv(har_record_util::load<float>(from + j * 4));
      used += take;
      k += take;
    }
    return true;
  });
  // The last value record read must have been the one that carries 1. any_read keeps the count
  // from the leading record, which is higher, from being judged when the walk gave no elements.
  if (any_read && nrec != 1) {
    read_write_error_handler::stop_damaged(nm.top, "E-Records of the header left unread");
  }
}

// Merges two rising sequences in one pass, the walk ordinals and the stored positions, holding one
// record in memory at a time. Elements between entries are set to zero, so the array needs no
// clearing beforehand.
template <typename M, typename Conv>
void read_v1_sparse(int32_t unit, std::span<M> array, indexer& index, Conv conv, const v1_names& nm) {
  // Positions must rise strictly across the block and stay within the array, records to
  // come must count down to 1, and every announced entry must be placed: anything else is
  // a damaged file and stops, never giving partly filled data.
  checked_record h = har_record_util::read_checked(unit, nm.sparse, 621, 4);
  har_record_util::require_length(h, 96, nm.sparse, 621);
  const int64_t nnz_declared = h.i32();
  int64_t nnz = nnz_declared;
  // The most entries one record may announce: the declared total, but no more than 5000, which
  // leaves room above the 3996 that write_v1 puts in a record.
  const int64_t capacity = std::min<int64_t>(std::max<int64_t>(nnz, 0), 5000);
  const int64_t total = har_record_util::walk_element_count(index);
  checked_record rec;
  int64_t e = 0, idx = 0, n = 0, taken = 0, last_pos = 0, rtc = 0;
  bool need_read = true, done = false, any_read = false;
  indexing_types::walk_runs(index, [&](int64_t p, int64_t run) {
    M* out = array.data() + (p - 1);
    for (int64_t k = 0; k < run;) {
      // The next element is walk ordinal e + 1.
      if (!done && need_read) {
        rec = har_record_util::read_checked(unit, nm.sparse, 631, 4);
        har_record_util::require_length(rec, std::max<int64_t>(static_cast<int64_t>(rec.payload.size()), 16),
                                        nm.sparse, 631);
        const int64_t this_rtc = rec.i32();
        // The first record has no predecessor to compare with. Its starting count is proved
        // indirectly: falling by one each time, it must arrive at 1 by the final check.
        if (any_read && this_rtc != rtc - 1) {
          read_write_error_handler::stop_damaged(nm.sparse, "E-Records to come do not count down to 1");
        }
        any_read = true;
        rtc = this_rtc;
        nnz = rec.i32();
        n = rec.i32();
        har_record_util::require_length(rec, 16 + 8 * std::max<int64_t>(n, 0), nm.sparse, 631);
        if (n > 0) har_record_util::require_capacity(n, capacity, nm.sparse);
        if (nnz != nnz_declared) {
          read_write_error_handler::stop_damaged(nm.sparse, "E-Sparse entry count differs between records");
        }
        // All positions of a record are checked before one of its values is placed. last_pos
        // carries over from record to record, and starting from 0 it also rejects positions below
        // 1.
        for (int64_t j = 0; j < n; ++j) {
          const int64_t pos = har_record_util::load<int32_t>(rec.payload.data() + 16 + j * 4);
          if (pos <= last_pos || pos > total) {
            read_write_error_handler::stop_damaged(nm.sparse, "E-Sparse entries out of order or out of range");
          }
          last_pos = pos;
        }
        idx = 0;
        need_read = false;
        // A record without entries ends the reading and the rest of the walk becomes zeros. That
        // is right for a block declaring 0 entries; for others the final check stops.
        if (n < 1) done = true;
      }
      // Zeros up to the next entry (the positions rise strictly, so it is not behind), all
      // of the run's rest when none is left.
      int64_t next = std::numeric_limits<int64_t>::max();
      if (!done && idx < n) next = har_record_util::load<int32_t>(rec.payload.data() + 16 + idx * 4);
      if (next <= e) next = std::numeric_limits<int64_t>::max();  // passed: never taken
      // With 4 elements done and the next entry at 9, elements 5 to 8 are zeroed and the value
      // goes to 9. If the run has just 2 elements left, 2 are zeroed and the gap continues in the
      // next run.
      const int64_t zeros = std::min(next - (e + 1), run - k);
      std::fill_n(out + k, zeros, M{});
      k += zeros;
      e += zeros;
      // The run ended before the entry was reached. idx has not moved, so the same entry is looked
      // at again in the next run.
      if (k == run) break;
      // Values follow the whole block of n positions, not each its own position, hence the offset
      // 16 + 4 * n.
      out[k] = conv(har_record_util::load<float>(rec.payload.data() + 16 + n * 4 + idx * 4));
      ++k;
      ++e;
      ++idx;
      ++taken;
      // The next record is not read here but when another element is wanted, so a walk that ends
      // now leaves it on the file for the check below to notice.
      if (idx == n) {
        if (taken >= nnz) done = true;
        else need_read = true;
      }
    }
    return true;
  });
  // Catches entries that were never placed and a block whose count stopped above 1, such as one
  // that breaks off with an empty record.
  if (taken != nnz_declared || rtc != 1) {
    read_write_error_handler::stop_damaged(nm.sparse, "E-Sparse entries left unread");
  }
}

// Takes one conversion per storage form because the integer reader treats the two differently.
template <typename M, typename ConvFull, typename ConvSparse>
void read_v1(int32_t unit, std::span<M> array, indexer* index, bool issparse, ConvFull cf, ConvSparse cs,
             const v1_names& nm) {
  // Returns before any read, so with a null index or an empty walk the unit's position stays where
  // it was.
  if (index == nullptr || har_record_util::walk_element_count(*index) == 0) return;
  har_record_util::require_walk_inside(*index, static_cast<int64_t>(array.size()), nm.top);
  if (issparse) read_v1_sparse(unit, array, *index, cs, nm);
  else read_v1_full(unit, array, *index, cf, nm);
  indexing_types::indexer_restart(index);
}

// For "i_r" this gives write_header_i_r_v1, with _full or _sparse appended after the version; the
// reader names put that word before it.
v1_names writer_names(const std::string& pair) {
  const std::string base = "write_header_" + pair + "_v1";
  return {base, base + "_full", base + "_sparse"};
}
v1_names reader_names(const std::string& pair) {
  return {"read_Header_" + pair + "_v1", "read_header_" + pair + "_full_v1", "read_header_" + pair + "_sparse_v1"};
}

}  // namespace

namespace har_data_write_i_r {
// A float holds whole numbers exactly up to 2^24, so larger ones may be rounded: 16777217 is
// stored as 16777216.
void write_header_i_r_v1(int32_t unitnr, std::span<const int32_t> array, indexer* index, int64_t nnon_zero,
                         bool issparse, const data_container_types::nonzero_entries<int32_t>* gathered) {
  static const v1_names nm = writer_names("i_r");
  write_v1(unitnr, array, index, nnon_zero, issparse, [](int32_t v) { return static_cast<float>(v); }, nm, gathered);
}
}  // namespace har_data_write_i_r

namespace har_data_write_r_r {
// The memory type is the file's here, so FULL values and gathered entries can go out without
// conversion.
void write_header_r_r_v1(int32_t unitnr, std::span<const float> array, indexer* index, int64_t nnon_zero,
                         bool issparse, const data_container_types::nonzero_entries<float>* gathered) {
  static const v1_names nm = writer_names("r_r");
  write_v1(unitnr, array, index, nnon_zero, issparse, [](float v) { return v; }, nm, gathered);
}
void read_header_r_r_v1(int32_t unitnr, std::span<float> array, indexer* index, bool issparse) {
  static const v1_names nm = reader_names("r_r");
  auto same = [](float v) { return v; };
  read_v1(unitnr, array, index, issparse, same, same, nm);
}
}  // namespace har_data_write_r_r

namespace har_data_write_d_r {
// Non-zeros are picked from the double values, before the conversion to single, so nnon_zero has
// to be counted on the doubles as well.
void write_header_d_r_v1(int32_t unitnr, std::span<const double> array, indexer* index, int64_t nnon_zero,
                         bool issparse, const data_container_types::nonzero_entries<double>* gathered) {
  static const v1_names nm = writer_names("d_r");
  write_v1(unitnr, array, index, nnon_zero, issparse, [](double v) { return har_record_util::to_single(v); }, nm, gathered);
}
}  // namespace har_data_write_d_r

namespace har_data_write_r_d {
// Widening is exact but brings back no lost digits: a 0.1 stored in single precision is read as
// about 0.10000000149.
void read_header_r_d_v1(int32_t unitnr, std::span<double> array, indexer* index, bool issparse) {
  static const v1_names nm = reader_names("r_d");
  auto widen = [](float v) { return static_cast<double>(v); };
  read_v1(unitnr, array, index, issparse, widen, widen, nm);
}
}  // namespace har_data_write_r_d

namespace har_data_write_r_i {
void read_header_r_i_v1(int32_t unitnr, std::span<int32_t> array, indexer* index, bool issparse) {
  static const v1_names nm = reader_names("r_i");
  // FULL values are rounded to the nearest integer, SPSE values truncated toward zero.
  const auto nearest = [](float v) { return har_record_util::nearest_int(v); };
  // A stored 2.7 becomes 3 from FULL storage but 2 from SPSE. A sparse entry of 0.4 becomes 0 and
  // still counts as a placed entry.
  const auto truncated = [](float v) { return har_record_util::truncated_int(v); };
  read_v1(unitnr, array, index, issparse, nearest, truncated, nm);
}
}  // namespace har_data_write_r_i

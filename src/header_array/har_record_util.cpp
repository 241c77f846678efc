// Reading a framed record with its checks, the length, capacity and walk-bounds requirements,
// and element counts as products bounded by a limit.
#include "header_array/har_record_util.h"

#include "core/termination.h"
#include "header_array/read_write_error_handler.h"

namespace har_record_util {

// A good read leaves `at` just past the filler, so the first field decoded is the one after it.
checked_record read_checked(int32_t unit, std::string_view caller, int32_t line, size_t filler_len) {
  har_stream::framed_record f = har_stream::read_framed(unit);
  std::string filler;
  // After a failed read the filler stays empty and the status alone is passed on to be judged.
  if (f.ios == 0) {
    const size_t n = std::min(filler_len, f.payload.size());
    filler.assign(reinterpret_cast<const char*>(f.payload.data()), n);
  }
  read_write_error_handler::check_read(caller, line, f.ios, f.len, f.len1, filler);
  checked_record r;
  r.len = f.len;
  r.payload = std::move(f.payload);
  // A record too short for its filler cannot be one of ours.
  if (r.payload.size() < filler_len) {
    // The two lengths passed differ by construction: a 2-byte record with a 4-byte filler is
    // reported as 2 against 4.
    read_write_error_handler::check_read(caller, line, 0, f.len, static_cast<int32_t>(filler_len), "");
  }
  r.at = filler_len;
  return r;
}

void require_length(const checked_record& r, int64_t needed, std::string_view caller, int32_t line) {
  if (needed != static_cast<int64_t>(r.payload.size())) {
    // A need beyond 32 bits, say 5000000000, is shown as -1 rather than a wrapped number.
    const int32_t shown = needed > INT32_MAX || needed < INT32_MIN ? -1 : static_cast<int32_t>(needed);
    read_write_error_handler::check_read(caller, line, 0, r.len, shown == r.len ? -1 : shown, "");
  }
}

void require_capacity(int64_t count, int64_t capacity, std::string_view caller) {
  if (count < 0 || count > capacity) {
    read_write_error_handler::stop_damaged(caller, "E-Record holds more values than the reader takes");
  }
}

void require_walk_inside(const indexing_types::indexer& index, int64_t array_size,
                         std::string_view caller) {
  // A walk that has ended or has no iterations visits nothing, so its extreme positions are not
  // tested.
  if (*index.at_end || index.nitertot == 0) return;
  // Positions count from 1, so array_size itself is still inside.
  if (indexing_types::indexer_min_position(index) < 1 ||
      indexing_types::indexer_max_position(index) > array_size) {
    read_write_error_handler::stop_damaged(caller, "E-Walk reaches beyond the array", termination::error_class::program);
  }
}

int64_t bounded_product(const std::vector<int64_t>& factors, int64_t limit) {
  int64_t n = 1;
  for (int64_t f : factors) {
    if (f < 0) return -1;
    if (f == 0) return 0;
    // Dividing the limit keeps the product from overflowing: with limit 100, factors 30 and 4 fail
    // because 30 > 100 / 4 = 25, while 25 and 4 pass. Zero has returned above, so the divisor is
    // positive.
    if (f > limit || n > limit / f) return -1;
    n *= f;
  }
  return n;
}

int64_t bounded_product(std::initializer_list<int64_t> factors, int64_t limit) {
  // Naming the vector type selects the other overload; a bare braced list would call this one
  // again.
  return bounded_product(std::vector<int64_t>(factors), limit);
}

int64_t walk_element_count(const indexing_types::indexer& index) {
  int64_t n = 1;
  // The product is formed in 64 bits: sizes 100000 and 100000 give 10000000000.
  for (int32_t k = 0; k < index.ndim; ++k) n *= index.inds[static_cast<size_t>(k)].dim_size;
  return n;
}

}  // namespace har_record_util

// Helpers shared by the record readers and writers of this area: reading and checking a
// framed record, decoding its fixed fields, the conversions between element types.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "header_array/data_container_types.h"
#include "header_array/har_stream.h"
#include "header_array/indexing_types.h"

namespace har_record_util {

// A record read whole and checked: the run stops (class 15300) on a read error, an early
// end of file, unequal lengths or a filler that is not blank (filler_len leading bytes).
struct checked_record {
  int32_t len = 0;
  std::vector<std::byte> payload;
  size_t at = 0;  // next byte to decode

  size_t left() const { return payload.size() - at; }
  int32_t i32() { int32_t v = har_stream::get_i32(payload, at); at += 4; return v; }
  int64_t i64() { int64_t v = har_stream::get_i64(payload, at); at += 8; return v; }
  std::string chars(size_t n) {
    std::string s(reinterpret_cast<const char*>(payload.data() + at), n);
    at += n;
    return s;
  }
  const std::byte* here() const { return payload.data() + at; }
};

checked_record read_checked(int32_t unit, std::string_view caller, int32_t line, size_t filler_len);

// Stops the run as a length mismatch when the record does not hold exactly `needed` bytes
// (its fields, as its counts declare them, must fill it).
void require_length(const checked_record& r, int64_t needed, std::string_view caller, int32_t line);
// Stops the run (class 15300) when a count read from the file exceeds what the reader takes.
void require_capacity(int64_t count, int64_t capacity, std::string_view caller);
// Stops the run (class 15300) when the walk would visit a position outside the array.
void require_walk_inside(const indexing_types::indexer& index, int64_t array_size,
                         std::string_view caller);

// The product of counts read from a file, or -1 when a factor is negative or the product
// exceeds `limit` (a record cannot hold more values than it has bytes).
int64_t bounded_product(std::initializer_list<int64_t> factors, int64_t limit);
int64_t bounded_product(const std::vector<int64_t>& factors, int64_t limit);

// Product of the dimension sizes of the walk (0 when it has a dimension of size 0; 1
// for a walk without dimensions).
int64_t walk_element_count(const indexing_types::indexer& index);

template <typename T>
T load(const std::byte* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}

// Conversions between element types.
inline int32_t nearest_int(double v) {
  // Halves away from zero; NaN and values outside the 32-bit range give the smallest integer.
  if (!(v > -2147483648.5 && v < 2147483647.5)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::round(v));
}
inline int32_t truncated_int(double v) {
  // Toward zero; NaN and values outside the 32-bit range give the smallest integer.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
inline float to_single(double v) {
  if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
    // Rounding decides between the largest single value and an infinity.
    const double limit = 3.4028235677973366e38;  // largest single + half its last step
    if (std::fabs(v) < limit) return std::copysign(std::numeric_limits<float>::max(), static_cast<float>(v > 0 ? 1 : -1));
    return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(v > 0 ? 1 : -1));
  }
  return static_cast<float>(v);
}

// The value of v as an element of type To, by the conversions above: integers from reals
// by nearest_int (double through single precision), single from double by to_single.
template <typename To, typename From>
To convert(From v) {
  if constexpr (std::is_same_v<To, From>) {
    return v;
  } else if constexpr (std::is_same_v<To, int32_t> && std::is_same_v<From, double>) {
    return nearest_int(to_single(v));
  } else if constexpr (std::is_same_v<To, int32_t> && std::is_floating_point_v<From>) {
    return nearest_int(v);
  } else if constexpr (std::is_same_v<To, float> && std::is_same_v<From, double>) {
    return to_single(v);
  } else {
    return static_cast<To>(v);
  }
}

namespace detail {
// Elements tested at once when looking for the non-zeros of an array.
constexpr int64_t mask_width = 16;

// Bit j set when a[j] (j < mask_width) is not zero, as `!=` has it.
template <typename M>
uint32_t nonzero_mask(const M* a) {
#if defined(__SSE2__)
  if constexpr (std::is_same_v<M, float>) {
    const __m128 z = _mm_setzero_ps();
    uint32_t m = 0;
    for (int j = 0; j < 4; ++j) m |= static_cast<uint32_t>(_mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(a + 4 * j), z))) << (4 * j);
    return m;
  } else if constexpr (std::is_same_v<M, double>) {
    const __m128d z = _mm_setzero_pd();
    uint32_t m = 0;
    for (int j = 0; j < 8; ++j) m |= static_cast<uint32_t>(_mm_movemask_pd(_mm_cmpneq_pd(_mm_loadu_pd(a + 2 * j), z))) << (2 * j);
    return m;
  } else if constexpr (std::is_integral_v<M> && sizeof(M) == 4) {
    const __m128i z = _mm_setzero_si128();
    uint32_t zeros = 0;
    for (int j = 0; j < 4; ++j) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4 * j));
      zeros |= static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, z)))) << (4 * j);
    }
    return ~zeros & 0xffffu;
  } else if constexpr (std::is_integral_v<M> && sizeof(M) == 8) {
    const __m128i z = _mm_setzero_si128();
    uint32_t zeros = 0;
    for (int j = 0; j < 8; ++j) {
      const __m128i e = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * j)), z);
      // Both halves of a 64-bit element zero.
      const __m128i both = _mm_and_si128(e, _mm_shuffle_epi32(e, _MM_SHUFFLE(2, 3, 0, 1)));
      zeros |= static_cast<uint32_t>(_mm_movemask_pd(_mm_castsi128_pd(both))) << (2 * j);
    }
    return ~zeros & 0xffffu;
  }
#endif
  uint32_t m = 0;
  for (int j = 0; j < mask_width; ++j) m |= static_cast<uint32_t>(a[j] != M{}) << j;
  return m;
}
}  // namespace detail

// Calls f(j) for the elements a[j] of a[0, n) that are not zero, in order (NaN counts as
// not zero, -0 as zero, as `!=` has it); stops and gives false when f does. A group of
// elements is tested at once and its set bits walked, so the zeros between entries cost
// no branch and the scan goes at the speed of reading the array.
template <typename M, typename F>
bool for_each_nonzero(const M* a, int64_t n, F&& f) {
  int64_t k = 0;
  for (; k + detail::mask_width <= n; k += detail::mask_width) {
    for (uint32_t m = detail::nonzero_mask(a + k); m != 0; m &= m - 1) {
      if (!f(k + std::countr_zero(m))) return false;
    }
  }
  for (; k < n; ++k) {
    if (a[k] != M{} && !f(k)) return false;
  }
  return true;
}

}  // namespace har_record_util

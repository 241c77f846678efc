// Block copiers between memory arrays of two element types: a block of the source, each
// dimension restricted to a start and a count or reached through subset maps, packed into
// the target ("nogaps") or written at its own coordinates ("gaps").
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_arith.h"
#include "core/termination.h"
#include "header_array/har_data_write_v3.h"
#include "header_array/har_record_util.h"

namespace {

using indexing_types::indexer;


// Entry k (0-based) of a per-dimension argument; absent entries count as 0.
template <typename T>
T at(std::span<const T> v, int32_t k) {
  // A negative k becomes a very large size_t in the cast, so it also yields T{} and is never read
  // before the start of the span.
  return static_cast<size_t>(k) < v.size() ? v[static_cast<size_t>(k)] : T{};
}

// The result has exactly n entries whatever the length of v: a shorter v is padded with zeros
// through at, and entries beyond n are dropped. n sizes the vector, so it must not be negative;
// copy_block passes acdim clamped to zero.
std::vector<int32_t> narrowed(std::span<const int64_t> v, int32_t n) {
  std::vector<int32_t> out(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) out[static_cast<size_t>(k)] = static_cast<int32_t>(at(v, k));
  return out;
}

// The walk over the caller's array, released when the routine ends, also by a stop.
using walk_hold = indexing_types::indexer_hold;

// Holds only views and plain numbers, so the caller's arrays must outlive the copy. It is filled
// by position, and neighbouring fields share a type, so a changed field order would still compile
// while mixing up arguments; change the initialisers together with it. Positions are 1-based and
// sizes count elements.
struct copy_args {
  int32_t acdim;
  std::string_view copystyle;
  std::span<const int32_t> nssmap, ssdecn;
  std::span<const int64_t> ssmp, ssmpst, ssios, numtousearray, dimarray, stposarray, dimoutarray;
  int64_t sizeoutarray, stposoutarray;
};

// The copy of every member; `put(target, source)` converts one element (1-based positions).
void copy_block(const copy_args& a, int64_t source_size, int64_t target_size, std::string_view name,
                const std::function<void(int64_t, int64_t, int64_t)>& put_run) {
  // Narrowing conversions may raise flags that belong to the model's arithmetic.
  qd_arith::runtime_fp_scope fp_scope;
  // The product runs over the whole span, not just the first acdim entries. A zero count ends the
  // routine here, before the style and the ranges are examined, so an empty copy with an unknown
  // style does not stop.
  int64_t product = 1;
  for (int64_t c : a.numtousearray) product *= c;
  if (product == 0) return;
  const std::string_view style = fixed_field::rtrim(a.copystyle);
  // The trimmed style is compared exactly, so "GAPS" in capitals stops.
  if (style != "gaps" && style != "nogaps") {
    termination::stop(termination::routine{name}, "Invalid Copy Style", termination::error_class::program);
  }
  const bool gaps = style == "gaps";
  // These checks come before any value is narrowed to 32 bits or any walk is built, so starts,
  // counts and extents are already consistent with each other when the walks use them.
  har_data_write_methods::test_copy_input(a.acdim, gaps, a.nssmap, a.stposarray, a.dimarray, a.numtousearray,
                                          a.dimoutarray, a.stposoutarray, a.sizeoutarray);
  // sizeoutarray is the caller's statement, target_size the real length of the span. The checks
  // above used the statement, so they bind the real array only if the statement does not exceed
  // it.
  if (a.sizeoutarray > target_size) {
    termination::stop(termination::routine{name}, "E-Target array smaller than the size given for it", termination::error_class::program);
  }
  const int32_t n = std::max(a.acdim, 0);
  // Leading dimensions that are used whole lie next to each other in the source, so their members
  // can be moved as one run rather than one at a time.
  const int32_t nmemcont =
      har_data_write_methods::determine_mem_cont_dim(n, a.numtousearray, a.dimarray, a.nssmap, a.stposarray);
  // Both vectors are declared before the walk holders and are therefore destroyed after them, so
  // the spans handed to the walks stay valid for as long as the walks exist.
  std::vector<indexing_types::mappings> mapping;
  std::vector<int64_t> offset;
  indexing_types::process_mapping(n, a.nssmap, a.ssdecn, a.ssmp, a.ssmpst, a.ssios, a.stposarray, a.numtousearray,
                                  mapping, offset);
  const std::vector<int32_t> starts = narrowed(offset, n);
  const std::vector<int32_t> counts = narrowed(a.numtousearray, n);
  walk_hold source;
  indexing_types::indexer_init(source.x, narrowed(a.dimarray, n), starts, counts,
                               std::span<const indexing_types::mappings>(mapping));
  indexer* index = source.x;
  // Mapped coordinates are the caller's promise; a walk that leaves the source is refused.
  har_record_util::require_walk_inside(*index, source_size, name);
  // Elements in the first m dimensions of the block. With m = 0 the product is 1, so a block
  // without a contiguous leading dimension is copied element by element.
  auto leading_product = [&](int32_t m) {
    int64_t r = 1;
    for (int32_t k = 0; k < m; ++k) r *= at(a.numtousearray, k);
    return r;
  };
  auto put_checked = [&](int64_t t, int64_t s, int64_t run) {
    // A run covers t to t + run - 1. With a target of 10 elements and a run of 3, t = 8 gives 7 +
    // 3 = 10 and passes, while t = 9 gives 11 and stops before anything of that run is written.
    if (t < 1 || t - 1 + run > target_size) {
      termination::stop(termination::routine{name}, "E-Copy reaches beyond the target array", termination::error_class::program);
    }
    put_run(t, s, run);
  };
  if (!gaps) {
    // Counts {3,2} from extents {3,4}, unmapped and starting at 1, give nmemcont = 1 and runs of
    // 3. The walk then steps at level 2, and the two runs land at t and t + 3. Levels count from
    // 1, so nmemcont + 1 is the first dimension not covered by the run.
    const int64_t run = leading_product(nmemcont);
    int64_t t = a.stposoutarray;
    indexing_types::index_sub& step = index->level(nmemcont + 1);
    while (!*index->at_end) {
      put_checked(t, *index->offset, run);
      t += run;
      step.do_increment(step);
    }
  } else {
    // Counts the leading dimensions that fill the target's extent. With counts {1,3}, source
    // extents {1,3} and target extents {2,3}, the source is contiguous throughout, yet ncont is 0:
    // the elements must go to every second target position, so the runs have length 1.
    int32_t ncont = 0;
    while (ncont < n && at(a.numtousearray, ncont) == at(a.dimoutarray, ncont) && at(a.nssmap, ncont) == 0) ++ncont;
    // A run must be contiguous in both arrays. Counts {2} with source extent {5} and target extent
    // {2} give ncont = 1 from the target alone, but nmemcont = 0 brings it down to 0.
    ncont = std::min(ncont, nmemcont);
    walk_hold target;
    // The target walk takes the same starts, counts and maps as the source walk and differs only
    // in its extents. That is what keeps each member at its own coordinates. Its positions are
    // tested run by run in put_checked.
    indexing_types::indexer_init(target.x, narrowed(a.dimoutarray, n), starts, counts,
                                 std::span<const indexing_types::mappings>(mapping));
    indexer* outindex = target.x;
    const int64_t run = leading_product(ncont);
    indexing_types::index_sub& step = index->level(ncont + 1);
    indexing_types::index_sub& outstep = outindex->level(ncont + 1);
    while (true) {
      // Both end flags are read before either walk is stepped. The walks have equal counts and
      // step at the same level, so they have to finish together; a difference means the pairing of
      // source and target is lost.
      const bool e1 = *index->at_end, e2 = *outindex->at_end;
      if (e1 && e2) break;
      if (e1 != e2) {
        termination::stop(termination::routine{name}, "Only one iterator finshed", termination::error_class::program);
      }
      // Both numbers are 1-based, hence the subtraction: a start of 11 and an offset of 3 give
      // target position 13.
      put_checked(a.stposoutarray - 1 + *outindex->offset, *index->offset, run);
      step.do_increment(step);
      outstep.do_increment(outstep);
    }
  }
}

// Keeps the element types out of copy_block, which sees only lengths and positions. The call
// through std::function happens once per run, and conv is applied in the inner loop without that
// indirection.
template <typename S, typename T, typename Conv>
void copy_typed(const copy_args& a, std::span<const S> array, std::span<T> outarray, std::string_view name,
                Conv conv) {
  copy_block(a, static_cast<int64_t>(array.size()), static_cast<int64_t>(outarray.size()), name,
             [&](int64_t t, int64_t s, int64_t run) {
               for (int64_t k = 0; k < run; ++k) {
                 outarray[static_cast<size_t>(t - 1 + k)] = conv(array[static_cast<size_t>(s - 1 + k)]);
               }
             });
}

}  // namespace

namespace har_data_write_methods {

// Each rule is tested for all dimensions before the next rule, which decides the message when
// several are broken. An absent entry counts as 0, so a mapped dimension without a start stops.
// The stops carry one fixed routine name whichever typed copier is running.
void test_copy_input(int32_t acdim, bool copywithgaps, std::span<const int32_t> nssmap,
                     std::span<const int64_t> stposarray, std::span<const int64_t> dimarray,
                     std::span<const int64_t> numtousearray, std::span<const int64_t> dimoutarray,
                     int64_t stposoutarray, int64_t sizeoutarray) {
  static constexpr std::string_view rname = "copy_Header_r_r";
  const int32_t n = std::max(acdim, 0);
  for (int32_t k = 0; k < n; ++k) {
    if (at(nssmap, k) > 0 && at(stposarray, k) != 1)
      termination::stop(termination::routine{rname}, "no mapping allowed with CStPos/=1",
                        termination::error_class::program);
  }
  for (int32_t k = 0; k < n; ++k) {
    // The last coordinate used may equal the extent: start 3 and count 4 reach 6, which fits an
    // extent of 6, while count 5 reaches 7 and stops.
    if (at(stposarray, k) + at(numtousearray, k) - 1 > at(dimarray, k))
      termination::stop(termination::routine{rname}, "Out of Range input Carray", termination::error_class::program);
  }
  int64_t copyinsize = 1;
  for (int32_t k = 0; k < n; ++k) copyinsize *= at(numtousearray, k);
  if (copywithgaps) {
    for (int32_t k = 0; k < n; ++k) {
      if (at(numtousearray, k) > at(dimoutarray, k))
        termination::stop(termination::routine{rname}, "Out of range COutarray", termination::error_class::program);
    }
    for (int32_t k = 0; k < n; ++k) {
      // A dimension with a count of 1 is exempt, so a single member may be placed in a target
      // dimension longer than that of the source.
      if (at(numtousearray, k) >= 2 && at(dimoutarray, k) > at(dimarray, k)) {
        termination::stop(termination::routine{rname}, "OutArray larger than CInArray in 'gaps'",
                          termination::error_class::program);
      }
    }
  }
  int64_t sizeneeded = copyinsize;
  // With gaps the full target extents must fit, not just the members copied: counts {3,2} need 6
  // elements packed, but 9 when the target extents are {3,3}.
  if (copywithgaps) {
    sizeneeded = 1;
    for (int32_t k = 0; k < n; ++k) sizeneeded *= at(dimoutarray, k);
  }
  if (copyinsize > 0 && stposoutarray + sizeneeded - 1 > sizeoutarray)
    termination::stop(termination::routine{rname}, "OutArray to small for Ccopy", termination::error_class::program);
}

// Only an unbroken leading sequence counts. Counts {3,2,5} against extents {3,4,5} return 1, since
// the partial second dimension separates the pieces and the whole third one cannot join them. A
// span that is too short ends the count instead of supplying zeros.
int32_t determine_mem_cont_dim(int32_t acdim, std::span<const int64_t> numtousearray,
                               std::span<const int64_t> dimarray, std::span<const int32_t> nssmap,
                               std::span<const int64_t> stposarray) {
  int32_t n = 0;
  for (int32_t k = 0; k < acdim; ++k) {
    const auto kk = static_cast<size_t>(k);
    if (kk >= numtousearray.size() || kk >= dimarray.size() || kk >= nssmap.size() || kk >= stposarray.size()) break;
    if (numtousearray[kk] != dimarray[kk] || nssmap[kk] != 0 || stposarray[kk] != 1) break;
    ++n;
  }
  return n;
}

// Applies the mapping and source-range rules of test_copy_input where there is no target array to
// test. Dimensions missing from one of the four spans are left out here, not treated as zero.
void test_write_input(std::span<const int64_t> stposarray, std::span<const int64_t> numtousearray,
                      std::span<const int64_t> dimarray, std::span<const int32_t> nssmap, int32_t acdim) {
  // acdim is clamped before the cast, because a negative value would turn into a huge size_t and
  // no longer limit the loop.
  const size_t n = std::min({static_cast<size_t>(std::max(acdim, 0)), stposarray.size(), numtousearray.size(),
                             dimarray.size(), nssmap.size()});
  for (size_t k = 0; k < n; ++k) {
    if (nssmap[k] > 0 && stposarray[k] != 1) {
      termination::stop(termination::routine{"copy_Header_r_r"}, "no mapping allowed with CStPos/=1", termination::error_class::program);
    }
  }
  for (size_t k = 0; k < n; ++k) {
    if (dimarray[k] < stposarray[k] + numtousearray[k] - 1) {
      termination::stop(termination::routine{"copy_Header_r_r"}, "Out of Range input Carray", termination::error_class::program);
    }
  }
}


}  // namespace har_data_write_methods

// The initialiser of copy_args follows the field order of that struct. CONV is a single macro
// argument, so a conversion containing a comma outside parentheses would be split in two.
#define KOPA_BLOCK_COPIER_DEF(MOD, NAME, SRC, DST, RNAME, CONV)                                             \
  void MOD::NAME(int32_t acdim, std::string_view copystyle, std::span<const int32_t> nssmap,                \
                 std::span<const int32_t> ssdecn, std::span<const int64_t> ssmp,                            \
                 std::span<const int64_t> ssmpst, std::span<const int64_t> ssios,                           \
                 std::span<const int64_t> numtousearray, std::span<const int64_t> dimarray,                 \
                 std::span<const int64_t> stposarray, std::span<const SRC> array,                           \
                 std::span<const int64_t> dimoutarray, int64_t sizeoutarray, int64_t stposoutarray,         \
                 std::span<DST> outarray) {                                                                 \
    const copy_args a{acdim,    copystyle, nssmap,     ssdecn,      ssmp,        ssmpst,      ssios,        \
                      numtousearray, dimarray, stposarray, dimoutarray, sizeoutarray, stposoutarray};       \
    copy_typed(a, array, outarray, RNAME, CONV);                                                            \
  }

// A float holds integers exactly only up to 16777216 in magnitude, so 16777217 arrives as 16777216
// under the default rounding. The double to int32 copier also passes through to_single before
// nearest_int.
KOPA_BLOCK_COPIER_DEF(har_data_write_i_r, copy_header_i_r, int32_t, float, "copy_Header_i_r",
                      [](int32_t v) { return static_cast<float>(v); })
KOPA_BLOCK_COPIER_DEF(har_data_write_i_d, copy_header_i_d, int32_t, double, "copy_Header_i_d",
                      [](int32_t v) { return static_cast<double>(v); })
KOPA_BLOCK_COPIER_DEF(har_data_write_i_i, copy_header_i_i, int32_t, int32_t, "copy_Header_i_i",
                      [](int32_t v) { return v; })
KOPA_BLOCK_COPIER_DEF(har_data_write_r_d, copy_header_r_d, float, double, "copy_Header_r_d",
                      [](float v) { return static_cast<double>(v); })
KOPA_BLOCK_COPIER_DEF(har_data_write_r_r, copy_header_r_r, float, float, "copy_Header_r_r",
                      [](float v) { return v; })
KOPA_BLOCK_COPIER_DEF(har_data_write_d_r, copy_header_d_r, double, float, "copy_Header_d_r",
                      [](double v) { return har_record_util::to_single(v); })
KOPA_BLOCK_COPIER_DEF(har_data_write_d_d, copy_header_d_d, double, double, "copy_Header_d_d",
                      [](double v) { return v; })
KOPA_BLOCK_COPIER_DEF(har_data_write_d_i, copy_header_d_i, double, int32_t, "copy_Header_d_i",
                      [](double v) { return har_record_util::nearest_int(har_record_util::to_single(v)); })
KOPA_BLOCK_COPIER_DEF(har_data_write_r_i, copy_header_r_i, float, int32_t, "copy_Header_r_i",
                      [](float v) { return har_record_util::nearest_int(v); })
KOPA_BLOCK_COPIER_DEF(har_data_write_l_l, copy_header_l_l, logical4, logical4, "copy_Header_l_l",
                      [](logical4 v) { return v; })
KOPA_BLOCK_COPIER_DEF(har_data_write_q_q, copy_header_q_q, int64_t, int64_t, "copy_Header_q_q",
                      [](int64_t v) { return v; })
KOPA_BLOCK_COPIER_DEF(har_data_write_c_c, copy_header_c_c, char, char, "copy_Header_c_c",
                      [](char v) { return v; })
#undef KOPA_BLOCK_COPIER_DEF

void har_data_write_s_c::copy_header_s_s(int32_t acdim, std::string_view copystyle, std::span<const int32_t> nssmap,
                                         std::span<const int32_t> ssdecn, std::span<const int64_t> ssmp,
                                         std::span<const int64_t> ssmpst, std::span<const int64_t> ssios,
                                         std::span<const int64_t> numtousearray, std::span<const int64_t> dimarray,
                                         std::span<const int64_t> stposarray, std::span<const m_str::str> array,
                                         std::span<const int64_t> dimoutarray, int64_t sizeoutarray,
                                         int64_t stposoutarray, std::span<m_str::str> outarray) {
  // The whole target is reset before copy_block runs, so strings outside the block are cleared
  // too, even when a zero count ends the copy at once. The other copiers leave such elements
  // untouched. Source and target must not share strings, or the source would be cleared first.
  for (auto& s : outarray) m_str::char_to_str(s, std::string_view());
  const copy_args a{acdim,    copystyle, nssmap,     ssdecn,      ssmp,        ssmpst,      ssios,
                    numtousearray, dimarray, stposarray, dimoutarray, sizeoutarray, stposoutarray};
  copy_block(a, static_cast<int64_t>(array.size()), static_cast<int64_t>(outarray.size()), "copy_Header_s_c",
             [&](int64_t t, int64_t s, int64_t run) {
               for (int64_t k = 0; k < run; ++k) {
                 m_str::str_to_str(outarray[static_cast<size_t>(t - 1 + k)], array[static_cast<size_t>(s - 1 + k)]);
               }
             });
}

// Checks of the sparse patterns the structural routines take from their callers.
#include "sparse_lu/pattern_arguments.h"

#include <vector>

namespace sparse_pattern {

bool holds(std::span<const int32_t> a, int64_t count) {
  // Element 0 is unused, so 3 entries need a span of 4 elements; a count of 0 passes even with an
  // empty span.
  return count <= 0 || static_cast<int64_t>(a.size()) >= count + 1;
}

namespace {

// The checks both layouts share: the counts and the room for icn.
std::string_view counts_fault(int32_t n, std::span<const int32_t> icn, int32_t licn) {
  if (n < 0) return "E-Order of the pattern below zero";
  if (licn < 0) return "E-Length of the index array below zero";
  if (!holds(icn, licn)) return "E-Index array shorter than its given length";
  return {};
}

}  // namespace

std::string_view back_to_back_lists_fault(int32_t n, std::span<const int32_t> icn, int32_t licn,
                                          std::span<const int32_t> ip) {
  if (auto f = counts_fault(n, icn, licn); !f.empty()) return f;
  // Must precede the read of ip[1], since holds lets an empty ip through when n is 0.
  if (n == 0) return {};
  if (!holds(ip, n)) return "E-List starts shorter than the order";
  if (ip[1] != 1) return "E-First list does not start at 1";
  for (int32_t i = 1; i < n; ++i)
    if (ip[i + 1] < ip[i]) return "E-List starts decrease";
  // A start of licn + 1 is allowed and means an empty last list. With the first start at 1 and no
  // decrease, this bound keeps every read of icn below within 1..licn.
  if (ip[n] > static_cast<int64_t>(licn) + 1) return "E-Last list starts beyond the index array";
  // seen(k) = the last list that held index k, to find an index twice in one list.
  std::vector<int32_t> seen(static_cast<size_t>(n) + 1, 0);
  for (int32_t i = 1; i <= n; ++i) {
    // With n = 2, licn = 3 and starts 1, 3, list 1 covers entries 1..2 and list 2 entry 3.
    const int64_t end = i < n ? ip[i + 1] - 1 : licn;
    for (int64_t p = ip[i]; p <= end; ++p) {
      const int32_t k = icn[p];
      // Has to come before seen[k], which has room only for 0..n.
      if (k < 1 || k > n) return "E-Index out of range in a list";
      // Marks carry the list number, so seen needs no clearing between lists.
      if (seen[k] == i) return "E-Index twice in one list";
      seen[k] = i;
    }
  }
  return {};
}

// Lists that overlap, and an index repeated within a list, are accepted here.
std::string_view placed_lists_fault(int32_t n, std::span<const int32_t> icn, int32_t licn,
                                    std::span<const int32_t> ip, std::span<const int32_t> lenr) {
  if (auto f = counts_fault(n, icn, licn); !f.empty()) return f;
  if (n == 0) return {};
  if (!holds(ip, n) || !holds(lenr, n)) return "E-List starts or lengths shorter than the order";
  for (int32_t i = 1; i <= n; ++i) {
    if (lenr[i] < 0) return "E-List length below zero";
    // The start of an empty list is never examined, so it may hold any value.
    if (lenr[i] == 0) continue;
    if (ip[i] < 1 || static_cast<int64_t>(ip[i]) + lenr[i] - 1 > licn)
      return "E-List lies outside the index array";
    const int64_t end = static_cast<int64_t>(ip[i]) + lenr[i] - 1;
    for (int64_t p = ip[i]; p <= end; ++p)
      if (icn[p] < 1 || icn[p] > n) return "E-Index out of range in a list";
  }
  return {};
}

}  // namespace sparse_pattern

// The block triangular form: Tarjan's strongly connected components in MC13D's form.
#include "sparse_lu/block_triangular.h"

#include <algorithm>
#include <string>

#include "core/stops.h"
#include "sparse_lu/pattern_arguments.h"

void mc13d(int32_t n, std::span<const int32_t> icn, int32_t licn, std::span<const int32_t> ip,
           std::span<const int32_t> lenr, std::span<int32_t> ior, std::span<int32_t> ib, int32_t& num,
           std::span<int32_t> iw) {
  std::string errmes;
  const stops::routine here{"MC13D"};
  if (const auto fault = sparse_pattern::placed_lists_fault(n, icn, licn, ip, lenr); !fault.empty())
    stops::stop(here, errmes, fault, stops::error_class::program);
  if (!sparse_pattern::holds(ior, n) || !sparse_pattern::holds(ib, n) ||
      !sparse_pattern::holds(iw, 3 * static_cast<int64_t>(n)))
    stops::stop(here, errmes, "E-Order or workspace arrays shorter than the order", stops::error_class::program);
  const size_t column = static_cast<size_t>(n);
  mc13e(n, icn, licn, ip, lenr, ior, ib, num, iw, iw.subspan(column), iw.subspan(2 * column));
}

void mc13e(int32_t n, std::span<const int32_t> icn, int32_t /*licn*/, std::span<const int32_t> ip,
           std::span<const int32_t> lenr, std::span<int32_t> arp, std::span<int32_t> ib, int32_t& num,
           std::span<int32_t> lowl, std::span<int32_t> numb, std::span<int32_t> prev) {
  int32_t icnt = 0;  // nodes placed so far
  num = 0;
  const int64_t steps = 2 * static_cast<int64_t>(n) - 1;  // bound of one start node's search
  for (int32_t j = 1; j <= n; ++j) {
    numb[j] = 0;
    arp[j] = lenr[j] - 1;
  }
  for (int32_t isn = 1; isn <= n && icnt < n; ++isn) {
    if (numb[isn] != 0) continue;
    int32_t iv = isn;
    int32_t ist = 1;  // nodes on the stack; the stack runs down from ib(n)
    lowl[iv] = 1;
    numb[iv] = 1;
    ib[n] = iv;
    for (int64_t step = 1; step <= steps; ++step) {
      if (arp[iv] >= 0) {
        // Look along the unsearched edges of iv for a node not yet reached.
        const int32_t i2 = ip[iv] + lenr[iv] - 1;
        int32_t reached = 0;
        for (int32_t ii = i2 - arp[iv]; ii <= i2; ++ii) {
          const int32_t w = icn[ii];
          if (numb[w] == 0) {
            arp[iv] = i2 - ii - 1;
            reached = w;
            break;
          }
          lowl[iv] = std::min(lowl[iv], lowl[w]);
        }
        if (reached != 0) {
          // Put the new node on the stack and go on from it.
          prev[reached] = iv;
          iv = reached;
          ++ist;
          lowl[iv] = ist;
          numb[iv] = ist;
          ib[n + 1 - ist] = iv;
          continue;
        }
        arp[iv] = -1;
      }
      if (lowl[iv] >= numb[iv]) {
        // iv is the root of a block: peel the block off the top of the stack down to iv.
        ++num;
        const int32_t first = icnt + 1;
        int32_t stp = n + 1 - ist;
        for (;; ++stp) {
          const int32_t w = ib[stp];
          lowl[w] = n + 1;
          numb[w] = ++icnt;
          if (w == iv) break;
        }
        ist = n - stp;
        ib[num] = first;
        if (ist == 0) break;  // this start node's search is done
      }
      // Back to the node iv was reached from.
      const int32_t w = iv;
      iv = prev[iv];
      lowl[iv] = std::min(lowl[iv], lowl[w]);
    }
  }
  for (int32_t i = 1; i <= n; ++i) arp[numb[i]] = i;
}

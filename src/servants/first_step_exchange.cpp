// The pivot-reuse state of the master's first step on a servant's job file.
#include "servants/first_step_exchange.h"

#include "core/stops.h"
#include "header_array/classic_reads.h"
#include "solution_files/record_groups.h"

namespace {

// The list: attempt_reuse (0 or 1); the number of blocks, then per block nselect and the
// lengths of ipiv and jpiv followed by their entries; then diag_perm, strong_perm and
// block_starts, each as its length and its entries; nblock_save last.
void put_vector(std::vector<int32_t>& list, const std::vector<int32_t>& v) {
  list.push_back(static_cast<int32_t>(v.size()));
  list.insert(list.end(), v.begin(), v.end());
}

// Reads the list from its front, each take checked against what is left.
struct list_reader {
  const std::vector<int32_t>& list;
  size_t next = 0;
  bool fits = true;
  int32_t take() {
    if (next >= list.size()) {
      fits = false;
      return 0;
    }
    return list[next++];
  }
  std::vector<int32_t> take_vector() {
    const int32_t n = take();
    if (n < 0 || static_cast<size_t>(n) > list.size() - next) {
      fits = false;
      return {};
    }
    std::vector<int32_t> v(list.begin() + static_cast<std::ptrdiff_t>(next),
                           list.begin() + static_cast<std::ptrdiff_t>(next + static_cast<size_t>(n)));
    next += static_cast<size_t>(n);
    return v;
  }
};

}  // namespace

std::vector<int32_t> pivot_state_list(const first_step_pivots& p) {
  std::vector<int32_t> list{p.attempt_reuse ? 1 : 0, static_cast<int32_t>(p.pivs.size())};
  for (const auto& b : p.pivs) {
    list.push_back(b.nselect);
    put_vector(list, b.ipiv);
    put_vector(list, b.jpiv);
  }
  put_vector(list, p.order.diag_perm);
  put_vector(list, p.order.strong_perm);
  put_vector(list, p.order.block_starts);
  list.push_back(p.order.nblock_save);
  return list;
}

first_step_pivots pivot_state_of(const std::vector<int32_t>& list, std::string& errmes) {
  list_reader r{list};
  first_step_pivots p;
  const int32_t reuse = r.take();
  const int32_t nblocks = r.take();
  r.fits = r.fits && (reuse == 0 || reuse == 1) && nblocks >= 0 &&
           static_cast<size_t>(nblocks) <= list.size();
  p.attempt_reuse = reuse == 1;
  for (int32_t b = 0; r.fits && b < nblocks; ++b) {
    pivot_save s;
    s.nselect = r.take();
    s.ipiv = r.take_vector();
    s.jpiv = r.take_vector();
    p.pivs.push_back(std::move(s));
  }
  p.order.diag_perm = r.take_vector();
  p.order.strong_perm = r.take_vector();
  p.order.block_starts = r.take_vector();
  p.order.nblock_save = r.take();
  if (!r.fits || r.next != list.size())
    stops::stop(stops::routine{"MZRJSL"}, errmes, "E-Pivot state on the job file does not fit",
                stops::error_class::user);
  return p;
}

void put_first_step_pivots(int32_t unit, const first_step_pivots& p, std::string& errmes) {
  record_groups::put_ints(unit, "PIVS", pivot_state_list(p), "Pivot state of the first step", errmes);
}

first_step_pivots get_first_step_pivots(int32_t unit, std::string& errmes) {
  int32_t n = 0;
  hahmd1(unit, "PIVS", n, errmes);
  return pivot_state_of(record_groups::get_ints(unit, "PIVS", n, errmes), errmes);
}

// The work vectors of a pass's solves, owned by a test, and the pass_system viewing them.
#pragma once
#include <cstdint>
#include <vector>

#include "core/mzdebg.h"
#include "linear_solve/pass_system.h"

namespace kopa_test {

struct work_vectors {
  std::vector<float> rhs, itrefr, itrefy, itrfar, warnvalues, simrw;
  std::vector<double> itrfdr;
  std::vector<int32_t> iww;

  // Vectors for order n (the largest magnitudes at -1, so that a write shows), viewed by
  // s with the run's debug options and no CPU reports.
  void attach(int32_t n, linear_solve::pass_system& s) {
    const auto un = static_cast<size_t>(n);
    for (auto* v : {&rhs, &itrefr, &itrefy, &itrfar}) v->assign(un, 0.0f);
    warnvalues.assign(un, -1.0f);
    simrw.assign(4 * un, 0.0f);
    itrfdr.assign(un, 0.0);
    iww.assign(9 * un, 0);
    s.rhs = rhs;
    s.itrefr = itrefr;
    s.itrefy = itrefy;
    s.itrfar = itrfar;
    s.itrefaccwarnvalues = warnvalues;
    s.simrw = simrw;
    s.itrfdr = itrfdr;
    s.iww = iww;
    s.rcpu = false;
    s.debg = mzdebg::debg;
  }
};

}  // namespace kopa_test

// A small model in the tables for the coefficient tests: sets of given sizes and
// coefficients declared by name, kind and argument sets.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "command_file/sim_settings.h"
#include "command_file/kvinc1.h"
#include "model_tables/wnmzcom1.h"

namespace kopa_test {

struct coefficient_decl {
  std::string name;
  char tp = 'r';
  std::vector<int32_t> sets;
  int32_t chlen = 0;
  char postsim = 'n';
};

class coefficient_model : public run_state {
 protected:
  // Sets 1..n with these sizes (-1: not determined yet).
  static void sets(std::initializer_list<int32_t> sizes) {
    auto& tables = wnmzcom1::tables;
    tables.numst = tables.mmnst = static_cast<int32_t>(sizes.size());
    tables.ssz.release();
    ASSERT_TRUE(tables.ssz.try_allocate(tables.numst));
    int32_t i = 1;
    for (int32_t s : sizes) tables.ssz(i++) = s;
  }

  // The coefficient table with these rows, its argument-set list filled as the table-file
  // reader fills it.
  static void coefficients(const std::vector<coefficient_decl>& cs) {
    auto& tables = wnmzcom1::tables;
    const int32_t n = static_cast<int32_t>(cs.size());
    wnmzcom1::allcs(std::max(n, 1), "E-allocating coefficients");
    int32_t nargs = 0;
    for (const auto& c : cs) nargs += static_cast<int32_t>(c.sets.size());
    wnmzcom1::allcss(std::max(nargs, 1), "E-allocating argument sets");
    tables.numcs = n;
    int32_t pos = 1;
    for (int32_t i = 1; i <= n; ++i) {
      const auto& c = cs[static_cast<size_t>(i - 1)];
      tables.csnam.set(i, c.name);
      tables.cstp(i) = c.tp;
      tables.csnind(i) = static_cast<int32_t>(c.sets.size());
      tables.cschlen(i) = c.chlen;
      tables.cspostsim(i) = c.postsim;
      tables.csstnp(i) = pos;
      for (int32_t s : c.sets) tables.csstn(pos++) = s;
    }
    tables.ncsstn = pos - 1;
  }
};

}  // namespace kopa_test

// Small model tables built directly in the columns: sets with their sizes, coefficients,
// variables and equation blocks with their argument sets, statements and mappings.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model_tables/wnmzcom1.h"

namespace small_model {

inline void ensure(model_tables::column<int32_t>& c, int64_t n) {
  if (!c.allocated()) {
    ASSERT_TRUE(c.try_allocate(n));
  }
}

// Sets 1..sizes.size() with those sizes.
inline void sets(const std::vector<int32_t>& sizes) {
  auto& tables = wnmzcom1::tables;
  std::string errmes;
  wnmzcom1::allst("p", static_cast<int32_t>(sizes.size()), errmes);
  tables.numst = static_cast<int32_t>(sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) tables.ssz(static_cast<int64_t>(i + 1)) = sizes[i];
}

// The number of arguments of all the rows together.
template <class Row>
int32_t total_args(const std::vector<Row>& rows) {
  int32_t n = 0;
  for (const auto& r : rows) n += static_cast<int32_t>(r.args.size());
  return n;
}

// Each row's argument count and start in the joined list, its arguments appended there;
// returns the length of the joined list.
template <class Row, class Nind, class Stnp, class Stn>
int32_t join_args(const std::vector<Row>& rows, Nind& nind, Stnp& stnp, Stn& stn) {
  int32_t pos = 1;
  for (int32_t i = 1; i <= static_cast<int32_t>(rows.size()); ++i) {
    const auto& args = rows[static_cast<size_t>(i - 1)].args;
    nind(i) = static_cast<int32_t>(args.size());
    stnp(i) = pos;
    for (int32_t s : args) stn(pos++) = s;
  }
  return pos - 1;
}

struct coeff {
  char type = 'r';
  std::vector<int32_t> args;  // set numbers
  char postsim = 'n';
  char updated = 'n';
  char sm = 'n';
  int32_t chlen = 1;
};

inline void coefficients(const std::vector<coeff>& cs) {
  auto& tables = wnmzcom1::tables;
  std::string errmes;
  const auto n = static_cast<int32_t>(cs.size());
  wnmzcom1::allcs(n, errmes);
  wnmzcom1::allcss(std::max(total_args(cs), 1), errmes);
  tables.numcs = n;
  for (int32_t i = 1; i <= n; ++i) {
    const coeff& c = cs[static_cast<size_t>(i - 1)];
    tables.cstp(i) = c.type;
    tables.cspostsim(i) = c.postsim;
    tables.csiufm(i) = c.updated;
    tables.cssmch(i) = c.sm;
    tables.cschlen(i) = c.chlen;
  }
  tables.ncsstn = join_args(cs, tables.csnind, tables.csstnp, tables.csstn);
}

// A variable or an equation block: its status letter and argument sets.
struct block {
  char stat = 'c';
  std::vector<int32_t> args;
};
using var = block;
using equation = block;

// Each block's status letter into the column.
template <class Stat>
void statuses(const std::vector<block>& bs, Stat& stat) {
  for (size_t i = 0; i < bs.size(); ++i) stat.set(static_cast<int64_t>(i + 1), std::string(1, bs[i].stat));
}

inline void variables(const std::vector<var>& vs) {
  auto& tables = wnmzcom1::tables;
  std::string errmes;
  const auto n = static_cast<int32_t>(vs.size());
  wnmzcom1::allvc(std::max(n, 1), errmes);
  ensure(tables.vcstn, std::max(total_args(vs), 1));
  tables.numvc = n;
  statuses(vs, tables.vcstat);
  tables.nvcstn = join_args(vs, tables.vcnind, tables.vcstnp, tables.vcstn);
}

inline void equations(const std::vector<equation>& es) {
  auto& tables = wnmzcom1::tables;
  std::string errmes;
  const auto n = static_cast<int32_t>(es.size());
  wnmzcom1::alleq(std::max(n, 1), errmes);
  wnmzcom1::alleqs(std::max(total_args(es), 1), errmes);
  tables.numeq = n;
  statuses(es, tables.eqstat);
  tables.neqstn = join_args(es, tables.eqnind, tables.eqstnp, tables.eqstn);
}

}  // namespace small_model

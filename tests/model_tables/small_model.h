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
  auto& t = wnmzcom1::tables;
  std::string errmes;
  wnmzcom1::allst("p", static_cast<int32_t>(sizes.size()), errmes);
  t.numst = static_cast<int32_t>(sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) t.ssz(static_cast<int64_t>(i + 1)) = sizes[i];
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
  auto& t = wnmzcom1::tables;
  std::string errmes;
  const auto n = static_cast<int32_t>(cs.size());
  wnmzcom1::allcs(n, errmes);
  int32_t nargs = 0;
  for (const auto& c : cs) nargs += static_cast<int32_t>(c.args.size());
  wnmzcom1::allcss(std::max(nargs, 1), errmes);
  t.numcs = n;
  int32_t pos = 1;
  for (int32_t i = 1; i <= n; ++i) {
    const coeff& c = cs[static_cast<size_t>(i - 1)];
    t.cstp(i) = c.type;
    t.cspostsim(i) = c.postsim;
    t.csiufm(i) = c.updated;
    t.cssmch(i) = c.sm;
    t.cschlen(i) = c.chlen;
    t.csnind(i) = static_cast<int32_t>(c.args.size());
    t.csstnp(i) = pos;
    for (int32_t s : c.args) t.csstn(pos++) = s;
  }
  t.ncsstn = pos - 1;
}

struct var {
  char stat = 'c';
  std::vector<int32_t> args;
};

inline void variables(const std::vector<var>& vs) {
  auto& t = wnmzcom1::tables;
  std::string errmes;
  const auto n = static_cast<int32_t>(vs.size());
  wnmzcom1::allvc(std::max(n, 1), errmes);
  int32_t nargs = 0;
  for (const auto& v : vs) nargs += static_cast<int32_t>(v.args.size());
  ensure(t.vcstn, std::max(nargs, 1));
  t.numvc = n;
  int32_t pos = 1;
  for (int32_t i = 1; i <= n; ++i) {
    const var& v = vs[static_cast<size_t>(i - 1)];
    t.vcstat.set(i, std::string(1, v.stat));
    t.vcnind(i) = static_cast<int32_t>(v.args.size());
    t.vcstnp(i) = pos;
    for (int32_t s : v.args) t.vcstn(pos++) = s;
  }
  t.nvcstn = pos - 1;
}

struct equation {
  char stat = 'c';
  std::vector<int32_t> args;
};

inline void equations(const std::vector<equation>& es) {
  auto& t = wnmzcom1::tables;
  std::string errmes;
  const auto n = static_cast<int32_t>(es.size());
  wnmzcom1::alleq(std::max(n, 1), errmes);
  int32_t nargs = 0;
  for (const auto& e : es) nargs += static_cast<int32_t>(e.args.size());
  wnmzcom1::alleqs(std::max(nargs, 1), errmes);
  t.numeq = n;
  int32_t pos = 1;
  for (int32_t i = 1; i <= n; ++i) {
    const equation& e = es[static_cast<size_t>(i - 1)];
    t.eqstat.set(i, std::string(1, e.stat));
    t.eqnind(i) = static_cast<int32_t>(e.args.size());
    t.eqstnp(i) = pos;
    for (int32_t s : e.args) t.eqstn(pos++) = s;
  }
  t.neqstn = pos - 1;
}

}  // namespace small_model

// Variable, equation, update and submatrix tables: allocators, component positions,
// submatrix numbers and the checks of the condensed-variable and update counts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "command_file/kvinc1.h"
#include "core/fixed_field.h"
#include "model_tables/kvinc1_alloc.h"
#include "model_tables/wnmzcom1.h"

using testing::HasSubstr;

namespace {

class SimulationTables : public kopa_test::run_state {
 protected:
  wnmzcom1_t& tables = wnmzcom1::tables;
  std::string errmes = "E-allocating";

  // Variable v with argument sizes `sizes`, strides as the model report sets them.
  void set_variable(int32_t v, std::initializer_list<int32_t> sizes) {
    tables.vcnind(v) = static_cast<int32_t>(sizes.size());
    int k = 1;
    int64_t mult = 1;
    for (int32_t s : sizes) {
      tables.vcdim(k, v) = s;
      tables.vcmult(k, v) = mult;
      mult *= s;
      ++k;
    }
    for (; k <= 7; ++k) tables.vcdim(k, v) = 1;
  }
};

void expect_stop_in(const kopa_test::outcome& r, const std::string& rname, int exit_code, const std::string& text) {
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, exit_code);
  EXPECT_THAT(r.out, HasSubstr("ROUTINE:" + rname + ")")) << r.out;
  EXPECT_THAT(r.out, HasSubstr(text)) << r.out;
}

TEST_F(SimulationTables, ModelWithoutVariablesGetsCapacityOneTables) {
  // What the main program does for a model without equations or updates.
  wnmzcom1::allvc(1, errmes);
  wnmzcom1::alleq(1, errmes);
  wnmzcom1::alleqs(1, errmes);
  wnmzcom1::allud(1, errmes);
  wnmzcom1::alludcvi(std::max(wnmzcom1::udcvi_total("MAIN", errmes), 1), errmes);
  EXPECT_EQ(tables.mmnvc, 1);
  EXPECT_EQ(tables.vcnind.size(), 2);
  EXPECT_EQ(tables.vcwkst.size(), 2);
  EXPECT_EQ(tables.vcdim.rows(), 1);
  EXPECT_EQ(tables.vcmult.rows(), 1);
  EXPECT_EQ(tables.vcnam.size(), 1);
  EXPECT_FALSE(tables.vclsbn.allocated());  // parser side
  EXPECT_EQ(tables.mmneq, 1);
  EXPECT_EQ(tables.eqnsubmat.size(), 1);
  EXPECT_EQ(tables.deqstn, 1);
  EXPECT_EQ(tables.mmestn, 0);
  EXPECT_EQ(tables.mmnud, 1);
  EXPECT_EQ(tables.dimudcvi, 1);
  EXPECT_EQ(tables.udcvi.size(), 1);
}

TEST_F(SimulationTables, SecondAllocationStopsUnderTheRightName) {
  struct stop_case {
    void (*alloc)(int32_t, std::string&);
    const char* rname;
  };
  const stop_case cases[] = {
      {wnmzcom1::allvc, "WNMZALVC"},  // allvc runs the common part first
      {wnmzcom1::alleq, "ALLEQ"},
      {wnmzcom1::alleqs, "ALLEQS"},
      {wnmzcom1::allud, "ALLUD"},
      {wnmzcom1::alludcvi, "ALLUDCVI"},
  };
  for (const auto& c : cases) {
    c.alloc(2, errmes);
    auto r = kopa_test::run_captured([&] { c.alloc(2, errmes); });
    expect_stop_in(r, c.rname, 1, "allocate something already allocated");
  }
}

// The condensed and kept variables' allocators give every column of their tables the
// capacity, and refuse a second allocation under their own names.
TEST_F(SimulationTables, VariableTablesAllocateEveryColumn) {
  kvinc1_alloc::allcvc(3, errmes);
  EXPECT_EQ(kvinc1.mmncvc, 3);
  for (const int64_t n : {kvinc1.cvcncp.size(), kvinc1.cvcnin.size(), kvinc1.excmp.size(), kvinc1.endcmp.size(),
                          kvinc1.shcomp.size(), kvinc1.oncomp.size(), kvinc1.colbfc.size(), kvinc1.cvcnam.size(),
                          kvinc1.ovname.size(), kvinc1.cvctp.size(), kvinc1.cvclvn.size(), kvinc1.cvcvpqtype.size()})
    EXPECT_EQ(n, 3);
  kvinc1_alloc::allbvc(0, errmes);  // at least one entry
  EXPECT_EQ(kvinc1.mmnbvc, 1);
  for (const int64_t n : {kvinc1.bvcncp.size(), kvinc1.bvcnin.size(), kvinc1.bvcnam.size(), kvinc1.bvctp.size(),
                          kvinc1.vclvc1.size(), kvinc1.sbcomp.size(), kvinc1.bvclvn.size()})
    EXPECT_EQ(n, 1);
  kvinc1.ovname.set(3, "xdom_old");
  EXPECT_EQ(kvinc1.ovname(3), fixed_field::fit("xdom_old", 15));
  using alloc_t = void (*)(int32_t, std::string&);
  for (const auto& [alloc, rname] : {std::pair<alloc_t, const char*>{kvinc1_alloc::allcvc, "ALLCVC"},
                                     std::pair<alloc_t, const char*>{kvinc1_alloc::allbvc, "ALLBVC"}}) {
    const auto r = kopa_test::run_captured([&] { alloc(2, errmes); });
    expect_stop_in(r, rname, 1, "allocate something already allocated");
  }
}

TEST_F(SimulationTables, ReallocatingAllocatorsStartAfresh) {
  wnmzcom1::wnalvc("p", 3, errmes);
  EXPECT_EQ(tables.mmnvc, 3);
  EXPECT_EQ(tables.vcnind.size(), 4);
  EXPECT_EQ(tables.vcsm.size(), 3);
  tables.vcnam.set(1, "x");
  wnmzcom1::wnalvc("d", 2, errmes);
  EXPECT_EQ(tables.mmnvc, 2);
  EXPECT_EQ(tables.vcnam(1), std::string(15, ' '));
  EXPECT_EQ(tables.vcbsor.size(), 2);
  wnmzcom1::wnaleq("p", 4, errmes);
  EXPECT_EQ(tables.mmneq, 4);
  EXPECT_EQ(tables.eqhomotopycsno.size(), 4);
  wnmzcom1::wnalud("anything", 5, errmes);  // any word but "d" allocates
  EXPECT_EQ(tables.mmnud, 5);
  EXPECT_EQ(tables.udlscs.size(), 5);
  state_registry::reset_all();
  kopa_test::set_startup_store();
  auto r = kopa_test::run_captured([&] { wnmzcom1::wnaleq("d", 4, errmes); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 4);  // freeing what was never allocated is an internal error
  EXPECT_THAT(r.out, HasSubstr("deallocate something not allocated"));
}

TEST_F(SimulationTables, EquationArgumentListCapacitiesAreIndependent) {
  wnmzcom1::alleqs(5, errmes);
  EXPECT_EQ(tables.deqstn, 5);
  tables.eqstn(5) = 7;
  // The grower knows only its own capacity (0): "d" copies nothing and discards.
  wnmzcom1::wnaest("d", 8, 8, errmes);
  EXPECT_EQ(tables.mmestn, 8);
  EXPECT_EQ(tables.deqstn, 5);
  EXPECT_EQ(tables.eqstn(5), 0);
  tables.eqstn(2) = 3;
  wnmzcom1::wnaest("d", 10, 10, errmes);
  EXPECT_EQ(tables.eqstn(2), 3);
  auto r = kopa_test::run_captured([&] { wnmzcom1::wnaest("q", 10, 10, errmes); });
  expect_stop_in(r, "WNAEST", 4, "E-Unexpected ACTION");
}

TEST_F(SimulationTables, UpdateListGrowerKeepsRows) {
  wnmzcom1::wnacvu("p", 3, 3, errmes);
  tables.udcvi(3) = 12;
  wnmzcom1::wnacvu("d", 6, 6, errmes);
  EXPECT_EQ(tables.mmncvu, 6);
  EXPECT_EQ(tables.udcvi(3), 12);
  auto r = kopa_test::run_captured([&] { wnmzcom1::wnacvu("pp", 3, 3, errmes); });
  expect_stop_in(r, "WNACVU", 4, "E-Unexpected ACTION");
}

TEST_F(SimulationTables, ComponentPositionFirstArgumentFastest) {
  wnmzcom1::allvc(4, errmes);
  tables.numvc = 4;
  set_variable(1, {});
  set_variable(2, {3, 4});
  set_variable(3, {50000, 50000});  // 2.5e9 components: positions beyond 32 bits
  set_variable(4, {2, 3, 4});
  struct pos_case {
    int32_t v;
    std::array<int32_t, 7> args;
    int64_t expected;
  };
  const pos_case cases[] = {
      {1, {9, 9, 9, 9, 9, 9, 9}, 1},  // no arguments: entries ignored
      {2, {2, 3, 0, 0, 0, 0, 0}, 8},
      {2, {1, 1, 99, 0, 0, 0, 0}, 1},
      {3, {50000, 50000, 0, 0, 0, 0, 0}, 2500000000LL},
      {4, {2, 3, 4, 0, 0, 0, 0}, 24},
      {4, {1, 2, 3, 0, 0, 0, 0}, 1 + 1 * 2 + 2 * 6},
  };
  for (const auto& c : cases) {
    int64_t pos = -1;
    wnmzcom1::vcarrpos(c.v, c.args, pos, errmes);
    EXPECT_EQ(pos, c.expected) << "variable " << c.v;
  }
}

TEST_F(SimulationTables, ComponentPositionRefusesPositionsOutsideTheVariable) {
  wnmzcom1::allvc(2, errmes);
  tables.numvc = 2;
  set_variable(1, {3, 4});
  set_variable(2, {2});
  struct bad_case {
    int32_t v;
    std::array<int32_t, 7> args;
    const char* text;
  };
  const bad_case cases[] = {
      {0, {1, 1, 1, 1, 1, 1, 1}, "E-THISVCNO out of range"},
      {3, {1, 1, 1, 1, 1, 1, 1}, "E-THISVCNO out of range"},
      {1, {4, 1, 0, 0, 0, 0, 0}, "E-Element number out of range"},
      {1, {1, 0, 0, 0, 0, 0, 0}, "E-Element number out of range"},
      {2, {3, 0, 0, 0, 0, 0, 0}, "E-Element number out of range"},
  };
  for (const auto& c : cases) {
    auto r = kopa_test::run_captured([&] {
      int64_t pos = 0;
      wnmzcom1::vcarrpos(c.v, c.args, pos, errmes);
    });
    expect_stop_in(r, "VCARRPOS", 4, c.text);
  }
}

TEST_F(SimulationTables, SubmatrixNumberOfEquationAndVariable) {
  tables.sminfo.try_allocate(3);
  tables.numsm = 3;
  tables.sminfo(1) = {5, 1};  // variable 5 in equation 1
  tables.sminfo(2) = {5, 2};
  tables.sminfo(3) = {6, 2};
  int32_t smno = 0;
  wnmzcom1::findsmno(2, 5, smno, errmes);
  EXPECT_EQ(smno, 2);
  wnmzcom1::findsmno(1, 5, smno, errmes);
  EXPECT_EQ(smno, 1);
  wnmzcom1::findsmno(2, 6, smno, errmes);
  EXPECT_EQ(smno, 3);
  auto r = kopa_test::run_captured([&] { wnmzcom1::findsmno(1, 6, smno, errmes); });
  expect_stop_in(r, "FindSMNo", 4, "E-Did not find SMNO");
  tables.numsm = 2;  // rows beyond the count are not searched
  auto r2 = kopa_test::run_captured([&] { wnmzcom1::findsmno(2, 6, smno, errmes); });
  EXPECT_TRUE(r2.stopped);
}

TEST_F(SimulationTables, UpdateListLengthIsCheckedIn64Bits) {
  wnmzcom1::allud(3, errmes);
  tables.numud = 3;
  tables.udncvi(1) = 2;
  tables.udncvi(2) = 0;
  tables.udncvi(3) = 4;
  EXPECT_EQ(wnmzcom1::udcvi_total("MAIN", errmes), 6);
  tables.udncvi(1) = 2147483647;
  auto big = kopa_test::run_captured([&] { wnmzcom1::udcvi_total("MAIN", errmes); });
  expect_stop_in(big, "MAIN", 1, "E-UDCVI too large");
  tables.udncvi(1) = -1;
  auto neg = kopa_test::run_captured([&] { wnmzcom1::udcvi_total("MAIN", errmes); });
  expect_stop_in(neg, "MAIN", 1, "E-Negative UDNCVI");
}

TEST_F(SimulationTables, CondensedVariableTypesAreCountedBeforeWriting) {
  wnmzcom1::allvc(5, errmes);
  tables.numvc = 5;
  const char* stat[] = {"c", "b", "c", "s", "c"};
  const char* type[] = {"v", "p", "q", "u", "p"};
  for (int v = 1; v <= 5; ++v) {
    tables.vcstat.set(v, stat[v - 1]);
    tables.vcvpqtype.set(v, type[v - 1]);
  }
  kvinc1.numcvc = 3;
  model_tables::alloc_once("ALLCVC", errmes, 3, kvinc1.cvcvpqtype);
  wnmzcom1::derive_cvcvpqtype("MZRXT2", errmes);
  EXPECT_EQ(kvinc1.cvcvpqtype(1), "v");
  EXPECT_EQ(kvinc1.cvcvpqtype(2), "q");
  EXPECT_EQ(kvinc1.cvcvpqtype(3), "p");
  // The statement file promised fewer condensed variables than the table file has:
  // stop before the array (sized from numcvc) is written past its end.
  kvinc1.reset();
  kvinc1.numcvc = 2;
  model_tables::alloc_once("ALLCVC", errmes, 2, kvinc1.cvcvpqtype);
  auto r = kopa_test::run_captured([&] { wnmzcom1::derive_cvcvpqtype("MZRXT2", errmes); });
  expect_stop_in(r, "MZRXT2", 4, "E-KCVC/NUMCVC problem");
  EXPECT_EQ(kvinc1.cvcvpqtype(1), " ");
  // A count that agrees but an array too small is refused as well.
  kvinc1.reset();
  kvinc1.numcvc = 3;
  model_tables::alloc_once("ALLCVC", errmes, 1, kvinc1.cvcvpqtype);
  auto r2 = kopa_test::run_captured([&] { wnmzcom1::derive_cvcvpqtype("MZRXT2", errmes); });
  EXPECT_TRUE(r2.stopped);
}

}  // namespace

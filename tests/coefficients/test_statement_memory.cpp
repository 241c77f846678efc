// Per-statement coefficient memory of data jobs: which coefficients each statement
// allocates and frees in low-memory mode (later use, scalars and mappings, assertions,
// header-array writes, loops, debug option 234), the minimum-memory mode that keeps every
// value through the scratch files, the reset before the preliminary pass and the set
// numbering.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "../model_tables/coefficient_fixture.h"
#include "../support/temp_dir.h"
#include "../support/table_store.h"
#include "coefficients/coefficient_access.h"
#include "coefficients/statement_memory.h"
#include "command_file/kvinc1.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qdbas1.h"
#include "files/files_hooks.h"
#include "files/units.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/header_array_hooks.h"
#include "model_routines/coefficient_pointers.h"
#include "model_tables/coefficient_sizes.h"
#include "model_tables/kvinc6.h"
#include "model_tables/scratch_files.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/coefficient_value_writer.h"
#include "coefficients/simulation_services.h"
#include "model_tables/value_writer_services.h"
#include "coefficients/coefficient_services.h"

using testing::HasSubstr;

namespace {

namespace fs = std::filesystem;
using kopa_test::run_captured;
auto& T() { return wnmzcom1::tables; }

// One statement: kind, number within its kind, coefficient list, runs on this pass.
struct stmt {
  std::string kind;
  int32_t tbn = 0;
  std::vector<int32_t> csr;
  char doig = 'y';
  char loop = ' ';  // 'b' / 'e' for a loop statement
};

void write_scratch(int32_t csno, int32_t unit, std::string_view header, std::string_view longname,
                   std::string& errmes) {
  const auto& v = T().kvsinglevectargetarr(csno).vector.data();
  const auto n = static_cast<int32_t>(v.size());
  putrv(unit, header, std::span<const float>(v), n, 1, n, 1, longname, errmes);
}
void read_scratch(int32_t unit, std::string_view header, int32_t csno, const std::array<int32_t, 7>&, bool,
                  std::string_view, bool, std::string& errmes) {
  auto& v = T().kvsinglevectargetarr(csno).vector.data();
  const auto n = static_cast<int32_t>(v.size());
  int32_t nr = 0, nc = 0;
  std::string lname(70, ' ');
  getrvn(unit, header, std::span<float>(v), n, 1, nr, nc, lname, errmes);
}

// Coefficients A, B, C over a set of 3, a scalar S and a mapping M; the formulas of the
// model set B (formula 1), C (formula 2), and formula 3 is an assertion; file 1 is a
// header-array file.
class StatementMemory : public kopa_test::coefficient_model {
 protected:
  std::string errmes = std::string(70, ' ');
  fs::path temp;

  void SetUp() override {
    coefficient_model::SetUp();
    files_register_hooks();
    header_array_register_hooks();
    value_writer_services.mzwcuvv = &::mzwcuvv;  // the CVL copy of a freed coefficient
    int32_t u = 0;
    qduni2("begin", u, std::string_view(), errmes);
    sets({3, 2});
    coefficients({{"A", 'r', {1}}, {"B", 'r', {1}}, {"C", 'r', {1}}, {"S", 'r', {}}, {"M", 'i', {1}}});
    T().csmpdm(5) = 1;
    T().csmpcd(5) = 2;
    wnmzcom1::allfm(3, errmes);
    T().numfm = 3;
    T().fmlscn(1) = 2;
    T().fmlscn(2) = 3;
    T().fmlscn(3) = 0;
    wnmzcom1::mzalwr(1, errmes);
    wnmzcom1::allfl(1, errmes);
    T().numwr = T().numfl = 1;
    T().wrfln(1) = 1;
    T().flfm.set(1, "h");
    kopa_test::hold_coefficients_in_tables();
    coefficient_services.mzal1c = [](int32_t c, std::string& e) { wnmzcom1::all1kvvec("p", true, false, c, e); };
    coefficient_services.mzda1c = [](int32_t c, std::string&) {
      T().kvsinglevectargetarr(c).vector.release();
      T().kvintvectargetarr(c).vector.release();
      T().csisallocated(c) = false;
    };
    mzbas1::mzbas1_vars.datamaniplowmem = true;
  }
  void TearDown() override {
    coefficient_model::TearDown();
    if (!temp.empty()) kopa_test::remove_test_dir(temp);
  }

  static void statements(const std::vector<stmt>& ss) {
    std::string e;
    const auto n = static_cast<int32_t>(ss.size());
    int32_t total = 0;
    for (const auto& s : ss) total += static_cast<int32_t>(s.csr.size());
    wnmzcom1::allig(n, e);
    wnmzcom1::allrig(std::max(total, 1), e);
    T().numig = n;
    int32_t pos = 0, loops = 0;
    for (int32_t ig = 1; ig <= n; ++ig) {
      const stmt& s = ss[static_cast<size_t>(ig - 1)];
      T().igtp.set(ig, s.kind);
      T().doig.set(ig, std::string(1, s.doig));
      T().igpostsim.set(ig, "n");
      T().igtbn(ig) = s.tbn;
      if (s.kind == "lp") {
        T().igtbn(ig) = ++loops;
        T().loopigarray[static_cast<size_t>(loops - 1)].beginendtype = s.loop;
      }
      T().ncsrig(ig) = static_cast<int32_t>(s.csr.size());
      for (int32_t c : s.csr) T().csrig(++pos) = c;
    }
    T().tcsrig = pos;
  }

  static bool allocated(int32_t c) { return T().csisallocated(c); }
  static std::vector<float>& values(int32_t c) { return T().kvsinglevectargetarr(c).vector.data(); }
  // Which of A, B, C, S, M are allocated, as letters.
  static std::string held() {
    std::string s;
    for (int32_t c = 1; c <= 5; ++c)
      if (allocated(c)) s += "ABCSM"[c - 1];
    return s;
  }
  void allocate(int32_t c) { coefficient_access::mzal1c(c, errmes); }
  // Runs statement ig as the sequence routines do (a READ allocates its coefficient).
  void run(int32_t ig) {
    if (T().igtp(ig) == "fm") mzchmembefig(ig, errmes);
    else if (T().igtp(ig) == "rd" && !allocated(T().csrig(1))) allocate(T().csrig(1));
    mzchmemaftig(ig, errmes);
  }
};

// The model of the first cases: read A; B = f(A, S) whose list starts with a code; C =
// f(B, M); an assertion on C; WRITE C to the header-array file; DISPLAY C.
const std::vector<stmt> basic{{"rd", 1, {1}},          {"fm", 1, {-101, 1, 4}}, {"fm", 2, {3, 2, 5, 2}},
                              {"fm", 3, {-100, 3}},    {"wr", 1, {3}},          {"ds", 1, {3}}};

TEST_F(StatementMemory, EachCoefficientIsFreedAfterTheLastStatementThatNeedsIt) {
  statements(basic);
  allocate(4);
  allocate(5);
  struct step {
    int32_t ig;
    const char* held;
  };
  // The formula's left side comes from the formula table: B is allocated by its formula
  // although the list begins with a code. A scalar and a mapping are never freed; after
  // the assertion nothing is freed; C stays for the WRITE and the DISPLAY.
  const std::vector<step> steps{{1, "ASM"}, {2, "BSM"}, {3, "CSM"}, {4, "CSM"}, {5, "CSM"}, {6, "SM"}};
  for (const step& s : steps) {
    const auto r = run_captured([&] { run(s.ig); });
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(held(), s.held) << "after statement " << s.ig;
    EXPECT_TRUE(T().igdone(s.ig));
  }
}

TEST_F(StatementMemory, WhatKeepsACoefficientAndWhatDoesNot) {
  struct variant {
    const char* what;
    std::function<void()> change;
    int32_t last;       // statements 1..last run
    const char* held;   // allocated after them
  };
  const std::vector<variant> cases{
      // With debug option 234 the later WRITE and DISPLAY do not keep C.
      {"debug 234", [] { mzdebg::debg[mzdebg::skip_unallocated_coefficients] = true; }, 5, "SM"},
      // Only a header-array WRITE needs C later: the call ends, B stays with it.
      {"header-array write only",
       [] {
         T().doig.set(4, "n");
         T().doig.set(6, "n");
       },
       3, "BCSM"},
      // A WRITE to a text file keeps C like any later use; B goes.
      {"text write",
       [] {
         T().flfm.set(1, "t");
         T().doig.set(4, "n");
         T().doig.set(6, "n");
       },
       3, "CSM"},
      // Neither mode on: nothing is freed, nothing is marked done.
      {"all kept", [] { mzbas1::mzbas1_vars.datamaniplowmem = false; }, 6, "ABCSM"},
  };
  for (const variant& v : cases) {
    SCOPED_TRACE(v.what);
    TearDown();
    SetUp();
    statements(basic);
    allocate(4);
    allocate(5);
    v.change();
    const auto r = run_captured([&] {
      for (int32_t ig = 1; ig <= v.last; ++ig) run(ig);
    });
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(held(), v.held);
  }
  EXPECT_FALSE(T().igdone(1));
}

TEST_F(StatementMemory, InsideALoopNothingIsFreedAndBadLoopTablesStop) {
  statements({{"rd", 1, {1}}, {"lp", 0, {}, 'y', 'b'}, {"fm", 1, {2, 1}}, {"lp", 0, {}, 'y', 'e'}, {"fm", 2, {3, 2}}});
  auto r = run_captured([&] {
    for (int32_t ig = 1; ig <= 3; ++ig) run(ig);
  });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(held(), "AB");
  // After the loop's end the next statement frees what it lists; A, read before the
  // loop, was never listed again outside it.
  r = run_captured([&] { run(5); });
  EXPECT_EQ(held(), "A");

  for (const char type : {'x', 'e'}) {
    T().loopigarray[0].beginendtype = type;
    r = run_captured([&] { mzchmemaftig(3, errmes); });
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_THAT(r.text, HasSubstr(type == 'x' ? "E-Expect begin or end" : "E-Expect LoopDepth non-negative"));
  }
}

// Minimum-memory mode: between statements no coefficient stays, and every value survives
// through the scratch files, those set by a READ included.
TEST_F(StatementMemory, MinimumMemoryKeepsEveryValueThroughTheScratchFiles) {
  temp = kopa_test::make_test_dir("statement_memory");
  qdbas1_variables.envvaluetempknown = true;
  qdbas1_variables.envvaluetempasstring = temp.string();
  value_writer_services.mzwcvva = write_scratch;
  value_writer_services.mzrdpcu = read_scratch;
  mzbas1::mzbas1_vars.datamanipminmem = true;
  // Read A; B = 2 A (list begins with a code); C = A + B.
  statements({{"rd", 1, {1}}, {"fm", 1, {-1, 1}}, {"fm", 2, {3, 1, 2}}});
  const auto r = run_captured([&] {
    allocate(1);
    values(1) = {1, 2, 3};
    mzchmemaftig(1, errmes);
    mzchmembefig(2, errmes);
    ASSERT_EQ(held(), "AB");
    for (int i = 0; i < 3; ++i) values(2)[static_cast<size_t>(i)] = 2 * values(1)[static_cast<size_t>(i)];
    mzchmemaftig(2, errmes);
    ASSERT_EQ(held(), "");
    mzchmembefig(3, errmes);
    ASSERT_EQ(held(), "ABC");
    EXPECT_EQ(values(1), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(values(2), (std::vector<float>{2, 4, 6}));
    mzchmemaftig(3, errmes);
  });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(held(), "");
  // One scratch file per coefficient that was held, none for a coefficient never allocated.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(coefficient_scratch::registered_scratch_folder()))
    names.push_back(e.path().filename().string());
  EXPECT_THAT(names, testing::UnorderedElementsAre("A.har", "B.har", "C.har"));
}

TEST_F(StatementMemory, ResetBeforeThePreliminaryPassAndAllAtOnce) {
  statements(basic);
  wnmzcom1::allss("p", 1, errmes);
  T().numss = 1;
  T().ssmpst(1) = 7;
  kvinc1.tprcm = 9;
  kvinc6::kvinc6_vars.nssmp = 4;
  mzbpre(errmes);
  EXPECT_EQ(kvinc1.tprcm, 0);
  EXPECT_EQ(kvinc6::kvinc6_vars.nssmp, 0);
  EXPECT_EQ(T().csdim(1, 1), -1);
  EXPECT_EQ(T().csdim(2, 1), 1);
  EXPECT_EQ(T().csdim(1, 4), 1);
  EXPECT_EQ(T().ssmpst(1), 0);

  T().cspostsim(3) = 'y';
  auto r = run_captured([&] { mzalanpc(errmes); });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(held(), "ABSM");
  r = run_captured([&] { mzdaac(errmes); });
  EXPECT_EQ(held(), "");
}

TEST_F(StatementMemory, SetsAreNumberedWithoutThePostSimulationOnes) {
  std::vector<int32_t> ord(3);
  const std::vector<char> flags{'n', 'y', 'n'};
  mzords(3, flags, ord, errmes);
  EXPECT_EQ(ord, (std::vector<int32_t>{1, 0, 2}));
  const std::vector<char> bad{'n', 'x'};
  const auto r = run_captured([&] { mzords(2, bad, ord, errmes); });
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.text, HasSubstr("E-Unexpected STPOSTSIM: x"));
}

// In a run with a CVL file each coefficient goes there just before it is freed, under its
// number in four digits, except in the preliminary pass.
TEST_F(StatementMemory, FreedCoefficientsGoToTheCvlFileAfterThePreliminaryPass) {
  statements(basic);
  allocate(4);
  allocate(5);
  simulation_services.value_files = [] {
    run_value_files f;
    f.wrcvl = true;
    f.cvlun = 77;
    return f;
  };
  kvinc1.prelim = true;
  auto r = run_captured([&] {
    for (int32_t ig = 1; ig <= 6; ++ig) run(ig);
  });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(held(), "SM");

  TearDown();
  SetUp();
  statements(basic);
  simulation_services.value_files = [] { return run_value_files{.wrcvl = true, .cvlun = 77}; };
  r = run_captured([&] {
    run(1);
    run(2);
  });
  // A, freed after statement 2, is handed to the value writer first (whose labeller finds
  // no set tables in this small model and stops).
  EXPECT_THAT(r.out, HasSubstr("ROUTINE:MZHASECV"));
  EXPECT_TRUE(allocated(1));
}

// A restricted coefficient is range-tested before it is freed; a failure stops the run.
TEST_F(StatementMemory, ACoefficientIsRangeTestedBeforeItIsFreed) {
  statements(basic);
  T().csvrp(1) = 1;
  T().tpcsvr = T().dcsvrs = 3;
  T().csvrst.release();
  ASSERT_TRUE(T().csvrst.try_allocate(3));
  for (int64_t i = 1; i <= 3; ++i) T().csvrst.set(i, std::string(1, "GE0"[i - 1]));
  for (int32_t c = 1; c <= 5; ++c) T().csrangecheckedthisstep(c) = 'n';
  const auto r = run_captured([&] {
    run(1);
    values(1) = {1, -2, 3};
    run(2);
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(fixed_field::rtrim_copy(r.text), "E-Range test failed");
}

}  // namespace

// Element counts and byte sizes of coefficients and variables, their limit tests, the
// memory totals, the records of a coefficient, the storage vector of one coefficient and
// the results-vector starts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coefficient_fixture.h"
#include "core/core_services.h"
#include "model_tables/coefficient_sizes.h"
#include "command_file/mzbas1.h"

using testing::HasSubstr;

namespace {

using kopa_test::coefficient_decl;
using kopa_test::run_captured;
// Returns a reference to the shared tables, so whatever a test writes through it is what the size
// routines read.
auto& T() { return wnmzcom1::tables; }

// Each test describes a small model (set sizes, coefficients, variables), calls a size or storage
// routine on it and compares the count, the table columns or the captured stop. Cases in one test
// share the global tables and the precision switch, so a value set for one case stays in force
// until it is set again.
class CoefficientSizes : public kopa_test::coefficient_model {
 protected:
  // The routines take this text by reference, so it is a modifiable string and not a literal.
  std::string errmes = std::string(70, ' ');

  // Variables with these names, statuses and argument sets.
  struct variable_decl {
    std::string name;
    char stat;
    std::vector<int32_t> sets;
  };
  // Fills the variable columns directly. Rows count from 1 while the vector counts from 0, hence
  // the i - 1 below. The argument sets of all variables lie end to end in one list, so its length
  // is the sum of the argument counts.
  static void variables(const std::vector<variable_decl>& vs) {
    auto& tables = T();
    const int32_t n = static_cast<int32_t>(vs.size());
    tables.numvc = tables.mmnvc = n;
    int32_t nargs = 0;
    for (const auto& v : vs) nargs += static_cast<int32_t>(v.sets.size());
    // Two columns get n + 1 rows, since the results-vector starts need a row for the end position;
    // the argument list has at least one row even when no variable has an argument. A failed
    // ASSERT_TRUE returns from this helper but not from the test that called it.
    ASSERT_TRUE(tables.vcnam.try_allocate(n) && tables.vcstat.try_allocate(n) && tables.vcnind.try_allocate(n + 1) &&
                tables.vcstnp.try_allocate(n) && tables.vcwkst.try_allocate(n + 1) &&
                tables.vcstn.try_allocate(std::max(nargs, 1)));
    int32_t pos = 1;
    for (int32_t i = 1; i <= n; ++i) {
      const auto& v = vs[static_cast<size_t>(i - 1)];
      tables.vcnam.set(i, v.name);
      tables.vcstat.set(i, std::string(1, v.stat));
      tables.vcnind(i) = static_cast<int32_t>(v.sets.size());
      // Holds the place of the variable's first argument in the common list. With argument sets
      // {1, 3} for the first variable, its start is 1 and the next variable's is 3. A variable
      // without arguments gets the place where the next one begins.
      tables.vcstnp(i) = pos;
      for (int32_t s : v.sets) tables.vcstn(pos++) = s;
    }
  }
  int64_t i8(const char* k, int32_t no) {
    // The start value -5 can be no real count, so a routine that leaves its result unset is seen
    // at once.
    int64_t n = -5;
    mzcvsizi8(k, no, n, errmes);
    return n;
  }
  int64_t bytes(const char* k, int32_t no) {
    int64_t n = -5;
    mzcvsizbytes(k, no, n, errmes);
    return n;
  }
};

// The set sizes differ, so a wrong argument set shows in the product: R34 has 3 * 4 = 12 elements,
// S5 has 5 strings of 8 characters = 40, and x runs over sets 1 and 3, 3 * 5 = 15. A coefficient
// without arguments has one element.
TEST_F(CoefficientSizes, ElementsAndBytesByKind) {
  sets({3, 4, 5});
  coefficients({{"R34", 'r', {1, 2}}, {"I34", 'i', {1, 2}}, {"S5", 's', {3}, 8}, {"SCAL", 'r', {}},
                {"STR0", 's', {}, 12}, {"ODD", 'x', {1}}});
  variables({{"x", 'c', {1, 3}}});
  struct row { const char* k; int32_t no; bool dbl; int64_t n, b; };
  // Double precision changes the bytes of real coefficients alone: R34 goes from 12 * 4 = 48 to 12
  // * 8 = 96, while the integer I34 stays at 48 and the variable at 15 * 4 = 60.
  for (const row& r : {row{"cs", 1, false, 12, 48}, row{"cs", 1, true, 12, 96}, row{"cs", 2, true, 12, 48},
                       // A string coefficient's count is in characters; its bytes count each once.
                       row{"cs", 3, false, 40, 40}, row{"cs", 4, false, 1, 4}, row{"cs", 5, true, 12, 12},
                       row{"vc", 1, true, 15, 60}}) {
    SCOPED_TRACE(std::string(r.k) + std::to_string(r.no) + (r.dbl ? " double" : " single"));
    // Set for each row, as the switch is global and would otherwise keep the value of the row
    // before.
    mzbas1::mzbas1_vars.usedoublec = r.dbl;
    EXPECT_EQ(i8(r.k, r.no), r.n);
    EXPECT_EQ(bytes(r.k, r.no), r.b);
  }
  // An unknown kind letter leaves the byte size as it was.
  EXPECT_EQ(bytes("cs", 6), -5);
}

// The model has one coefficient and one variable, so number 0 lies just below the valid range and
// number 2 just above it. Each routine must make these checks itself and report them under its own
// name.
TEST_F(CoefficientSizes, RangeAndKindChecksOfEverySizeRoutine) {
  sets({2});
  coefficients({{"A", 'r', {1}}});
  variables({{"v", 'c', {1}}});
  struct row { const char* k; int32_t no; const char* mes; };
  // Captureless lambdas convert to plain function pointers, which lets three routines with
  // different result types share one table. The name in each pair must be spelled as the routine
  // reports it.
  const std::vector<std::pair<const char*, void (*)(const char*, int32_t)>> routines = {
      {"MZCVSIZI8", [](const char* k, int32_t no) { int64_t n; std::string e; mzcvsizi8(k, no, n, e); }},
      {"MZCVSIZ", [](const char* k, int32_t no) { int32_t n; std::string e; mzcvsiz(k, no, n, e); }},
      {"MZTARSZ2", [](const char* k, int32_t no) { std::string e; mztarsz2(k, no, e); }}};
  for (const auto& [name, call] : routines) {
    for (const row& c : {row{"cs", 0, "E - csno out of range"}, row{"cs", 2, "E - csno out of range"},
                         row{"vc", 2, "E - vcno out of range"}, row{"xx", 1, "E-bad csvctp (cs/vc)"}}) {
      SCOPED_TRACE(std::string(name) + " " + c.k + std::to_string(c.no));
      const auto r = run_captured([&] { call(c.k, c.no); });
      EXPECT_TRUE(r.stopped);
      EXPECT_EQ(r.exit_code, 4);  // internal error
      EXPECT_EQ(r.text, c.mes);
      EXPECT_THAT(r.out, HasSubstr(std::string("ROUTINE:") + name)) << r.out;
    }
  }
}

TEST_F(CoefficientSizes, SetSizeNotYetKnownStops) {
  sets({-1});
  coefficients({{"A", 'r', {1}}});
  // The unary plus turns both lambdas into the same function pointer type; without it the braced
  // list would have two different types and would not compile.
  for (const auto& f : {+[] { int64_t n; std::string e; mzcvsizi8("cs", 1, n, e); },
                        +[] { int32_t n; std::string e; mzcvsiz("cs", 1, n, e); }}) {
    const auto r = run_captured(f);
    EXPECT_EQ(r.text, "E-Set size should not be negative");
  }
}

// 50000 * 50000 is 2500000000, above the 32-bit limit of 2147483647. The 64-bit routine returns
// that count, and the 32-bit one has to stop.
TEST_F(CoefficientSizes, ThirtyTwoBitCountOfALargeCoefficientIsTooLarge) {
  sets({50000, 50000});
  coefficients({{"BIG", 'r', {1, 2}}});
  variables({{"omitted", 'o', {1, 2}}, {"held", 'b', {1, 2}}});
  EXPECT_EQ(i8("cs", 1), 2500000000);
  const auto r = run_captured([&] { int32_t n; mzcvsiz("cs", 1, n, errmes); });
  // Exit code 1 marks a model that is too large, in contrast to the code 4 of the range and kind
  // checks.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.text, "E-One array too large");
  EXPECT_THAT(r.out, HasSubstr("It seems that the array for Coefficient BIG has size")) << r.out;
  EXPECT_THAT(r.out, HasSubstr("larger than 2147483647. At present QUORLAN does not allow such arrays."));
  // The stop is reported from the limit test, not under the name of the routine called here.
  EXPECT_THAT(r.out, HasSubstr("ROUTINE:MZTARSZ"));

  // A variable whose values the program does not hold gets no limit test.
  int32_t n = 0;
  // This variable has the same 50000 by 50000 size as the one tested next; the status letter 'o'
  // against 'b' makes the difference.
  EXPECT_FALSE(run_captured([&] { mzcvsiz("vc", 1, n, errmes); }).stopped);
  const auto v = run_captured([&] { mzcvsiz("vc", 2, n, errmes); });
  EXPECT_THAT(v.out, HasSubstr("Variable held"));
}

// The number of strings, 50000, fits easily. It is the product with the string length, 50000 *
// 50000 characters, that passes the limit, so the length has to be part of the tested count.
TEST_F(CoefficientSizes, StringCharacterCountBeyondThirtyTwoBitsIsTooLarge) {
  sets({50000});
  coefficients({{"TEXT", 's', {1}, 50000}});
  EXPECT_EQ(i8("cs", 1), 2500000000);
  const auto r = run_captured([&] { int32_t n; mzcvsiz("cs", 1, n, errmes); });
  EXPECT_EQ(r.text, "E-One array too large");
}

// Three sets of 2147483647 give about 9.9e27 elements, while a signed 64-bit integer ends near
// 9.2e18. The product must therefore be checked before it is used, or it would come out as a
// plausible wrong number.
TEST_F(CoefficientSizes, CountsBeyondSixtyFourBitsStopInsteadOfWrapping) {
  sets({2147483647, 2147483647, 2147483647});
  coefficients({{"HUGE", 'r', {1, 2, 3}}, {"PAIR", 'r', {1, 2}}});
  const auto r = run_captured([&] { i8("cs", 1); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.text, "E-One array too large");
  EXPECT_THAT(r.out, HasSubstr("Coefficient HUGE"));
  // The element count fits; its bytes in double precision do not.
  mzbas1::mzbas1_vars.usedoublec = true;
  // About 4.6e18 elements still fit in 64 bits, but 8 bytes for each make about 3.7e19. The byte
  // routine thus needs an overflow check of its own after the element count has passed.
  EXPECT_EQ(i8("cs", 2), int64_t{2147483647} * 2147483647);
  EXPECT_EQ(run_captured([&] { bytes("cs", 2); }).text, "E-One array too large");
}

// Calls the limit test directly with lists of dimensions. No dimensions give the empty product 1,
// exactly 2147483647 is still allowed, and a zero dimension gives a valid total of 0.
TEST_F(CoefficientSizes, ThirtyTwoBitLimitTest) {
  struct row { std::vector<int32_t> dims; bool too_large; int32_t total; };
  // 46341 * 46341 is 2147488281, just past the limit, and 65536 * 65536 is exactly 2 to the power
  // 32. A check for a negative product would catch the first and miss the second.
  for (const row& c : {row{{}, false, 1}, row{{2147483647}, false, 2147483647}, row{{7, 0, 9}, false, 0},
                       row{{46341, 46341}, true, 0},   // the 32-bit product turns negative
                       row{{65536, 65536}, true, 0}}) {  // it wraps to 0; the double product is too large
    SCOPED_TRACE(c.dims.size());
    // Starting from -3 shows that the total is written in every row, also when the routine stops:
    // the rows that are too large expect 0. As {7, 0, 9} gives 0 as well, the total alone cannot
    // tell a stop from an empty array.
    int32_t total = -3;
    const auto r = run_captured([&] {
      mztarsz(static_cast<int32_t>(c.dims.size()), c.dims, "Coefficient C", total, errmes);
    });
    EXPECT_EQ(r.stopped, c.too_large);
    EXPECT_EQ(total, c.total);
  }
}

TEST_F(CoefficientSizes, ByteLimitTestOfA32BitBuild) {
  sets({1000, 1000, 500});
  coefficients({{"LARGE", 'r', {1, 2, 3}}, {"SMALL", 'i', {1}}, {"ODD", 'x', {1}}});
  // 64-bit build: nothing is too large.
  EXPECT_FALSE(run_captured([&] { mztarsz2("cs", 1, errmes); }).stopped);
  // Replaces the service that names the compiler, which brings the byte limit into force. SMALL,
  // with 1000 elements of 4 bytes, stays far below it.
  core_services.qdccmp = [](std::string& c, std::string&) { c = "GF32  "; };
  EXPECT_FALSE(run_captured([&] { mztarsz2("cs", 2, errmes); }).stopped);
  mzbas1::mzbas1_vars.usedoublec = true;  // 500,000,000 elements of 8 bytes
  const auto r = run_captured([&] { mztarsz2("cs", 1, errmes); });
  EXPECT_EQ(r.text, "E-One array too large");
  EXPECT_THAT(r.out, HasSubstr("The array for Coefficient LARGE has size 4000000000 bytes. The current"))
      << r.out;
  EXPECT_THAT(r.out, HasSubstr("compiler does not allow arrays larger than 1800000000 bytes."));
  // Under the byte limit an unknown kind letter stops the routine, whereas mzcvsizbytes leaves its
  // result untouched for such a letter.
  EXPECT_EQ(run_captured([&] { mztarsz2("cs", 3, errmes); }).text, "E-Unexpected CSTP: x");
}

// Sizes and allocation flags are set by hand, so no vectors are needed. FREED keeps a size of 100
// with its flag off, which shows that the flag decides what is counted and not the size.
TEST_F(CoefficientSizes, MemoryRecountCountsAllocatedCoefficientsOnly) {
  sets({100, 10});
  coefficients({{"HELD", 'r', {1}}, {"FREED", 'r', {1}}, {"POST", 'i', {2}, 0, 'y'}, {"CHARS", 's', {2}, 6},
                {"NEVER", 'r', {2}}});
  auto& tables = T();
  tables.csisallocated(1) = true, tables.cssize(1) = 100;
  tables.csisallocated(2) = false, tables.cssize(2) = 100;
  tables.csisallocated(3) = true, tables.cssize(3) = 10;
  tables.csisallocated(4) = true, tables.cssize(4) = 60;  // 10 elements of 6 characters
  // The maximum starts far above the present total, so the recount must leave it alone; a maximum
  // rises when the present total exceeds it and never follows it down.
  tables.maxprecsmem = 10000;
  tables.totucmem = 777;
  mzcsmem(errmes);
  // HELD gives 100 * 4 = 400 bytes and CHARS 60 bytes. POST, declared with 'y', goes into the
  // separate post total as 10 * 4 = 40.
  EXPECT_EQ(tables.totprecsmemnow, 400 + 60);
  EXPECT_EQ(tables.totpostcsmemnow, 40);
  EXPECT_EQ(tables.maxprecsmem, 10000);
  EXPECT_EQ(tables.maxpostcsmem, 40);
  EXPECT_EQ(tables.totucmem, 777);  // the updated-value estimate is not this routine's
  mzbas1::mzbas1_vars.usedoublec = true;
  // The size in bytes follows the precision switch at the time of the call: 100 * 8 = 800 for the
  // real coefficient, still 60 for the characters.
  EXPECT_EQ(mzcssizebytes(1), 800);
  EXPECT_EQ(mzcssizebytes(4), 60);
}

// The sizes sit on both sides of each step of 180 elements. The count is one record plus one for
// each 180 elements begun, and at least one of those: 180 gives 2, 181 gives 3, 361 gives 4, and
// an empty coefficient still gives 2.
TEST_F(CoefficientSizes, RecordsOfACoefficient) {
  sets({0, 1, 180, 181, 360, 361});
  coefficients({{"C0", 'r', {1}}, {"C1", 'r', {2}}, {"C180", 'r', {3}}, {"C181", 'r', {4}}, {"C360", 'r', {5}},
                {"C361", 'r', {6}}});
  const std::vector<int64_t> want = {2, 2, 2, 3, 3, 4};
  for (int32_t c = 1; c <= 6; ++c) EXPECT_EQ(mzcsmr(c, errmes), want[static_cast<size_t>(c - 1)]) << c;
}

// Follows all1kvvec through a real, an integer, a string and a scalar coefficient. The two flags
// after the action are DOALLOC and DOINIT.
TEST_F(CoefficientSizes, StorageVectorIsCreatedSizedAndStrided) {
  sets({3, 4, 5});
  coefficients({{"CUBE", 'r', {1, 2, 3}}, {"INTS", 'i', {2}}, {"TEXT", 's', {1}, 8}, {"SCAL", 'r', {}}});
  auto& tables = T();
  mzincf.incflg = true;
  // A value with a fraction tells the real vector, which keeps 2.7, from the integer vector, which
  // cannot.
  mzincf.incfrl = 2.7f;
  wnmzcom1::all1kvvec("p", true, true, 1, errmes);
  EXPECT_TRUE(tables.csisallocated(1));
  EXPECT_EQ(tables.cssize(1), 60);
  ASSERT_EQ(tables.kvsinglevectargetarr(1).vector.size(), 60);
  EXPECT_EQ(tables.kvsinglevectargetarr(1).vector(60), 2.7f);
  const std::vector<int32_t> dim = {3, 4, 5, 1, 1, 1, 1};
  // Each stride is the product of the dimensions before it: 1, then 3, then 3 * 4 = 12. Past the
  // last argument the stride stays at 12 and does not go on to 60, while the unused dimensions are
  // 1.
  const std::vector<int64_t> mult = {1, 3, 12, 12, 12, 12, 12};
  for (int j = 1; j <= 7; ++j) {
    EXPECT_EQ(tables.csdim(j, 1), dim[static_cast<size_t>(j - 1)]) << j;
    EXPECT_EQ(tables.csmult(j, 1), mult[static_cast<size_t>(j - 1)]) << j;
  }

  wnmzcom1::all1kvvec("p", true, true, 2, errmes);
  EXPECT_EQ(tables.kvintvectargetarr(2).vector(4), 2);  // INCFRL truncated toward zero

  // A string coefficient gets its dimensions but no vector, and stays not allocated.
  wnmzcom1::all1kvvec("p", true, true, 3, errmes);
  EXPECT_FALSE(tables.csisallocated(3));
  // The size keeps the -1 that means not yet set, although the dimensions below are filled.
  EXPECT_EQ(tables.cssize(3), -1);
  EXPECT_FALSE(tables.kvcharvectargetarr(3).vector.allocated());
  EXPECT_EQ(tables.csdim(1, 3), 3);
  EXPECT_EQ(tables.csmult(2, 3), 1);

  wnmzcom1::all1kvvec("p", true, false, 4, errmes);
  // Without arguments there is still one element, with every dimension and stride equal to 1.
  EXPECT_EQ(tables.cssize(4), 1);
  EXPECT_EQ(tables.csmult(7, 4), 1);
  EXPECT_EQ(tables.csdim(1, 4), 1);
}

// The precision switch selects which of the two real vectors is created; the other must stay
// unallocated.
TEST_F(CoefficientSizes, StorageVectorInDoublePrecisionAndItsReuse) {
  sets({2});
  coefficients({{"D", 'r', {1}}});
  auto& tables = T();
  mzbas1::mzbas1_vars.usedoublec = true;
  wnmzcom1::all1kvvec("p", true, false, 1, errmes);
  ASSERT_TRUE(tables.kvdoublevectargetarr(1).vector.allocated());
  EXPECT_FALSE(tables.kvsinglevectargetarr(1).vector.allocated());
  // A marker that differs from both the initial value 1.5 and zero, so each later call shows
  // whether it touched the values.
  tables.kvdoublevectargetarr(1).vector(2) = 5.0;

  // "p" for a coefficient already allocated changes nothing, even with DOINIT.
  mzincf.incflg = true;
  // 1.5 is exact in single and in double precision, so the comparison after widening needs no
  // tolerance.
  mzincf.incfrl = 1.5f;
  wnmzcom1::all1kvvec("p", true, true, 1, errmes);
  EXPECT_EQ(tables.kvdoublevectargetarr(1).vector(2), 5.0);
  // Without DOALLOC the values are initialised.
  wnmzcom1::all1kvvec("p", false, true, 1, errmes);
  EXPECT_EQ(tables.kvdoublevectargetarr(1).vector(2), 1.5);
  // "d" with DOALLOC creates the vector afresh at the present size.
  sets({3});
  mzincf.incflg = false;
  wnmzcom1::all1kvvec("d", true, true, 1, errmes);
  EXPECT_EQ(tables.cssize(1), 3);
  // With INCFLG off the new values start at zero, and the earlier 1.5 is not carried over.
  EXPECT_EQ(tables.kvdoublevectargetarr(1).vector(2), 0.0);
}

TEST_F(CoefficientSizes, StorageVectorStops) {
  sets({2, 100000});
  coefficients({{"A", 'r', {1}}, {"WIDE", 'r', {2}}});
  struct row { void (*call)(std::string&); const char* text; int exit_code; };
  // The rows cover an unknown action, "d" for a vector that does not exist, a number past the two
  // coefficients, and an allocation refused by a ceiling set low for the test.
  for (const row& c : {
           row{[](std::string& e) { wnmzcom1::all1kvvec("x", true, false, 1, e); }, "E-Unexpected ACTION: x", 4},
           row{[](std::string& e) { wnmzcom1::all1kvvec("d", false, false, 1, e); },
               "E-Expect ThisCSNO to be allocated", 4},
           row{[](std::string& e) { wnmzcom1::all1kvvec("p", true, false, 3, e); }, "E - csno out of range", 4},
           row{[](std::string& e) {
                 model_tables::set_allocation_ceiling_for_tests(1000);
                 wnmzcom1::all1kvvec("p", true, false, 2, e);
               },
               "E-Unable to allocate", 4}}) {
    SCOPED_TRACE(c.text);
    std::string e = "E-Unable to allocate";
    const auto r = run_captured([&] { c.call(e); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_THAT(r.out, HasSubstr("ALL1KVVEC")) << r.out;
    if (std::string(c.text) != "E-Unable to allocate") {
      EXPECT_EQ(r.text, c.text);
    }
    // The ceiling is global, so it is set back after every row and cannot reach later allocations.
    model_tables::set_allocation_ceiling_for_tests(0);
  }
}

// Variables of status 'c', 'b' and 'B' take room in the results vector; 's' and 'o' take none and
// get start 0. The sizes 4, 3 and 6 give starts 1, 5 and 8, and the extra last row holds 14, one
// past the end.
TEST_F(CoefficientSizes, ResultsVectorStarts) {
  sets({4, 2, 3, 5, 6});
  variables({{"c", 'c', {1}}, {"s", 's', {2}}, {"b", 'b', {3}}, {"o", 'o', {4}}, {"B", 'B', {5}}});
  wnmzcom1::setupvcwkst(errmes);
  const std::vector<int32_t> want = {1, 0, 5, 0, 8, 14};
  for (int32_t v = 1; v <= 6; ++v) EXPECT_EQ(T().vcwkst(v), want[static_cast<size_t>(v - 1)]) << v;
}

TEST_F(CoefficientSizes, ResultsVectorOfNoVariablesAndOneTooLong) {
  variables({});
  wnmzcom1::setupvcwkst(errmes);
  // With no variables the end row is row 1, and it holds 1 for an empty vector.
  EXPECT_EQ(T().vcwkst(1), 1);

  // Clears the first model and restores the start-up state, so that a second one can be built in
  // the same test.
  state_registry::reset_all();
  kopa_test::set_startup_store();
  sets({2000000000});
  // Each variable fits alone, and y could still start at 2000000001, but the end position
  // 4000000001 passes the 32-bit limit. The first start has already been written when the routine
  // stops.
  variables({{"x", 'c', {1}}, {"y", 'b', {1}}});
  const auto r = run_captured([&] { wnmzcom1::setupvcwkst(errmes); });
  EXPECT_EQ(r.text, "E-One array too large");
  EXPECT_EQ(T().vcwkst(1), 1);
}

}  // namespace

// The left-hand-side workspace: its allocations, with and without head-room, its growth in
// the middle of a factorisation (in memory, or through a parking work file when memory
// does not hold old and new arrays together), the shrinking of the column
// array and the per-thread arrays; memory shortage is made with the allocation ceiling.
#include <gmock/gmock.h>

#include <algorithm>
#include <numeric>

#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "lu_fixture.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

using mzmnz::mzmnz_vars;
using kopa_test::count_lines;
using kopa_test::expect_captured_stop;
using kopa_test::run_captured;

class Workspace : public LuTest {
 protected:
  // Gives every entry of the three arrays a value of its own.
  static void number_entries() {
    std::iota(mzmnz_vars.eqrow.data().begin(), mzmnz_vars.eqrow.data().end(), 1);
    std::iota(mzmnz_vars.eqcol.data().begin(), mzmnz_vars.eqcol.data().end(), 100001);
    for (size_t k = 0; k < mzmnz_vars.eqcoef.data().size(); ++k)
      mzmnz_vars.eqcoef.data()[k] = 0.5f + static_cast<float>(k);
  }
  // The entries 1 .. n of each array are those number_entries gave; the rest of eqcoef
  // holds the growth's fill.
  static void expect_numbered(int32_t nrow, int32_t ncoef, int32_t ncol) {
    for (int32_t k = 1; k <= nrow; ++k) ASSERT_EQ(mzmnz_vars.eqrow(k), k) << "eqrow " << k;
    for (int32_t k = 1; k <= ncol; ++k) ASSERT_EQ(mzmnz_vars.eqcol(k), 100000 + k) << "eqcol " << k;
    for (int32_t k = 1; k <= ncoef; ++k)
      ASSERT_EQ(mzmnz_vars.eqcoef(k), 0.5f + static_cast<float>(k - 1)) << "eqcoef " << k;
    for (int64_t k = ncoef + 1; k <= mzmnz_vars.eqcoef.size(); ++k)
      ASSERT_EQ(bits(mzmnz_vars.eqcoef(k)), 0xC2F63EFAu) << "eqcoef " << k;
  }
  // One growth happened, the front of every array kept, no work file left.
  void expect_grown_once(int32_t nrow, int32_t ncoef, int32_t ncol) const {
    expect_numbered(nrow, ncoef, ncol);
    EXPECT_EQ(mzmnz_vars.numnwalnz, 1);
    EXPECT_THAT(files_left(), IsEmpty());
  }
  static void expect_sizes(int32_t mmnz, int32_t mmnz1, int32_t mmnz2) {
    EXPECT_EQ(mzmnz_vars.mmnz, mmnz);
    EXPECT_EQ(mzmnz_vars.mmnz1, mmnz1);
    EXPECT_EQ(mzmnz_vars.mmnz2, mmnz2);
    EXPECT_EQ(mzmnz_vars.eqrow.size(), mmnz);
    EXPECT_EQ(mzmnz_vars.eqcoef.size(), mmnz1);
    EXPECT_EQ(mzmnz_vars.eqcol.size(), mmnz2);
    EXPECT_EQ(mzmnz_vars.mmnz48, std::min(mmnz, mmnz1));
    EXPECT_EQ(mzmnz_vars.minmmnz, std::min({mmnz, mmnz1, mmnz2}));
  }
  bool grow(std::string_view caller, std::string_view dowhich, bool trymore, int32_t newmin) {
    bool notdone = false;
    mzmnz::mzsvramnz(caller, dowhich, trymore, newmin, notdone, growth, errmes);
    return notdone;
  }
  void rate(const char* word) { growth.increasemmnzratema48 = fixed_field::fit(word, 8); }
};

TEST_F(Workspace, AllocationsTakeTheirSizesAndMarkEveryValue) {
  struct step {
    const char* action;
    int32_t n1, n2, n3;
    int32_t mmnz, mmnz1, mmnz2;  // sizes after
  };
  const std::vector<std::vector<step>> cases = {
      {{"p", 1000, 2000, 1500, 1000, 2000, 1500}},
      {{"p", 0, 0, 0, 0, 0, 0}},
      {{"p", 10, 20, 5, 10, 20, 5}, {"d", 30, 30, 40, 30, 30, 40}},
      // Head-room: 1.2 times fits, so the arrays settle at 1.1 times.
      {{"p", 10, 10, 10, 10, 10, 10}, {"e", 1000, 1000, 1000, 1100, 1100, 1100}},
  };
  for (const auto& seq : cases) {
    fresh();
    for (const auto& s : seq) {
      const auto r = run_captured([&] { mzmnz::allmnz2(s.action, s.n1, s.n2, s.n3, errmes); });
      ASSERT_FALSE(r.stopped) << r.out;
      EXPECT_EQ(r.out, "") << s.action;
      expect_sizes(s.mmnz, s.mmnz1, s.mmnz2);
      for (int64_t k = 1; k <= mzmnz_vars.eqcoef.size(); ++k) ASSERT_EQ(bits(mzmnz_vars.eqcoef(k)), 0xC3761F7Du);
    }
  }
  fresh();
  mzmnz::allmnz("p", 7, 9, errmes);
  expect_sizes(7, 9, 9);
}

TEST_F(Workspace, HeadRoomBacksOffAsMemoryRunsShort) {
  struct hcase {
    int64_t ceiling;  // entries
    int32_t n;
    std::vector<int> failed_tries;
    int32_t size;  // -1: the run stops
  };
  const std::vector<hcase> cases = {
      {1150, 1000, {1}, 1050},         // 1.2 fails; 1.1 fits, settles at 1.05
      {1060, 1000, {1, 2}, 1025},      // 1.05 fits, settles at 1.025
      {1000, 1000, {1, 2, 3}, 1000},   // no try fits: the exact sizes
      {999, 1000, {1, 2, 3}, -1},      // not even those: allocation failure, no message of its own
      // 1.2 and 1.1 times overflow the integer range and are passed over in silence.
      {1000, 2000000000, {3}, -1},
  };
  for (const auto& c : cases) {
    fresh();
    mzmnz::allmnz2("p", 1, 1, 1, errmes);
    ceiling(c.ceiling);
    const auto r = run_captured([&] { mzmnz::allmnz2("e", c.n, c.n, c.n, errmes); });
    model_tables::set_allocation_ceiling_for_tests(0);
    for (int k = 1; k <= 3; ++k) {
      const bool failed = std::count(c.failed_tries.begin(), c.failed_tries.end(), k) > 0;
      EXPECT_EQ(count_lines(r, " (ALLMNZ2 - TRY " + std::to_string(k) + " did not work)"), failed ? 1 : 0)
          << c.ceiling << " " << c.n << "\n" << r.out;
    }
    EXPECT_EQ(r.stopped, c.size < 0) << r.out;
    EXPECT_THAT(r.out, Not(HasSubstr("Reallocation failed")));
    if (c.size < 0) {
      EXPECT_THAT(r.out, HasSubstr("(ERROR RETURN FROM ROUTINE:ALLMNZ2)"));
      EXPECT_EQ(r.exit_code, 1);
    } else {
      expect_sizes(c.size, c.size, c.size);
    }
  }
}

TEST_F(Workspace, AllocationArgumentsThatStop) {
  struct scase {
    std::vector<const char*> before;  // "p" allocations first
    const char* action;
    int32_t n1, n2;
    const char* text;
    int exit_code;
  };
  const std::vector<scase> cases = {
      {{}, "p", 20, 10, "E-MMNZ/MMNZ1 problem", 4},
      {{"p"}, "d", 20, 10, "E-MMNZ/MMNZ1 problem", 4},
      {{"p"}, "e", 20, 10, "E-MMNZ/MMNZ1 problem", 4},
      {{}, "x", 1, 1, "E-Unexpected ACTION", 4},
      {{}, "e", 1, 1, "", 1},       // nothing to free: deallocation failure
      {{}, "d", 1, 1, "", 1},
      {{"p"}, "p", 1, 1, "", 1},    // allocated twice: allocation failure
  };
  for (const auto& c : cases) {
    fresh();
    for (const char* b : c.before) mzmnz::allmnz2(b, 1, 1, 1, errmes);
    const auto r = expect_captured_stop([&] { mzmnz::allmnz2(c.action, c.n1, c.n2, c.n2, errmes); });
    EXPECT_EQ(r.exit_code, c.exit_code) << c.action << r.out;
    EXPECT_THAT(r.out, HasSubstr("(ERROR RETURN FROM ROUTINE:ALLMNZ2)"));
    if (*c.text) {
      EXPECT_THAT(r.text, HasSubstr(c.text));
    }
  }
}

// A growth keeps the front of every grown array, fills the rest of the values with the
// growth's mark and leaves no work file behind.
TEST_F(Workspace, GrowthByRateKeepsTheContents) {
  struct gcase {
    const char* rate;
    bool trymore;
    const char* dowhich;
    int32_t newmin;
    int32_t rows, coefs, cols;  // sizes after
  };
  // Sizes as computed: the single-precision product of the minimum and the back-off factor.
  auto times = [](float f) { return static_cast<int32_t>(1000000.0f * f); };
  const int32_t fast = times((5.0f * 1.3f + 1.0f) / 6.0f), medium = times((1.2f + 1.0f) * 0.5f);
  const std::vector<gcase> cases = {
      {"veryfast", true, "3", 1000000, 1500000, 1500000, 1500000},  // first try fits: no back-off
      {"fast", true, "3", 1000000, fast, fast, fast},
      {"medium", true, "3", 1000000, medium, medium, medium},
      {"slow", true, "3", 1000000, 1000000, 1000000, 1000000},
      {"veryfast", false, "3", 1000000, 1000000, 1000000, 1000000},
      {"veryfast", true, "fr", 1000000, 1500000, 1500000, 500},  // eqcol keeps its size
  };
  for (const auto& c : cases) {
    fresh();
    rate(c.rate);
    mzmnz::allmnz2("p", 400, 600, 500, errmes);
    number_entries();
    const auto r = run_captured([&] { EXPECT_FALSE(grow("ma48bg", c.dowhich, c.trymore, c.newmin)); });
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(r.out, "") << c.rate;
    expect_sizes(c.rows, c.coefs, c.cols);
    expect_grown_once(400, 600, 500);
  }
}

// Growing many times over keeps every value written before each growth.
TEST_F(Workspace, RepeatedGrowthKeepsEveryValue) {
  rate("medium");
  mzmnz::allmnz2("p", 100, 100, 100, errmes);
  number_entries();
  for (int32_t k = 1; k <= 5; ++k) {
    const int32_t old = mzmnz_vars.minmmnz;
    grow("ma48bg", "3", true, old + 50);
    expect_numbered(old, old, old);
    number_entries();
    EXPECT_EQ(mzmnz_vars.numnwalnz, k);
  }
  EXPECT_GT(mzmnz_vars.minmmnz, 300);
  EXPECT_THAT(files_left(), IsEmpty());
}

// Short of memory, the tries step down; a failure at the last but one starts again with
// multipliers between it and 1.
TEST_F(Workspace, GrowthTriesSmallerSizesWhenMemoryRunsShort) {
  rate("veryfast");
  mzmnz::allmnz2("p", 500, 500, 500, errmes);
  number_entries();
  ceiling(1300);  // 1500 and 1350 fail; 1150 fits
  auto r = run_captured([&] { grow("ma48bg", "3", true, 1000); });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_THAT(r.lines, ElementsAre(" (MZSVRAMNZ - TRY 1 did not work)", " (MZSVRAMNZ - TRY 2 did not work)"));
  expect_sizes(1150, 1150, 1150);
  expect_grown_once(500, 500, 500);
  EXPECT_EQ(mzmnz_vars.numtry1fails, 1);
  EXPECT_EQ(mzmnz_vars.numtry2fails, 1);

  fresh();
  mzmnz::allmnz2("p", 500, 500, 500, errmes);
  number_entries();
  ceiling(1120);  // 1150 fails too: start again below it
  r = run_captured([&] { grow("ma48bg", "3", true, 1000); });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(r.lines.size(), 3u) << r.out;
  EXPECT_THAT(r.out, HasSubstr(" [Trying 1150 failed. Trying smaller values.]"));
  EXPECT_GE(mzmnz_vars.minmmnz, 1000);
  EXPECT_LE(mzmnz_vars.minmmnz, 1120);
  expect_grown_once(500, 500, 500);
}

// Close to the largest integer the rate drops to "slow" for the rest of the run; a growth
// that finds no memory stops the run, and the stop deletes the work file.
TEST_F(Workspace, GrowthNearTheIntegerLimitAndFailedGrowth) {
  rate("veryfast");
  mzmnz::allmnz2("p", 50, 50, 50, errmes);
  ceiling(1000);
  const auto r = expect_captured_stop([&] { grow("ma48bg", "3", true, 1800000000); });
  EXPECT_THAT(r.out, HasSubstr("Are setting INCREASE_MMNZ"));
  EXPECT_THAT(r.out, HasSubstr("to \"slow\" since new minimum value 1800000000 for MMNZ"));
  EXPECT_THAT(r.out, HasSubstr("is close to the largest value 2147483647 allowed."));
  EXPECT_THAT(r.out, Not(HasSubstr("did not work")));  // a single try at exactly the minimum
  EXPECT_THAT(r.out, HasSubstr("(ERROR RETURN FROM ROUTINE:MZSVRAMNZ)"));
  EXPECT_EQ(growth.increasemmnzratema48, "slow    ");
  EXPECT_THAT(files_left(), IsEmpty());
}

// The analysis may turn on compression instead of growing.
TEST_F(Workspace, CompressionInsteadOfGrowth) {
  struct ccase {
    const char* caller;
    int32_t try1fails, try2fails, grown;
    int debug;          // debug option set, 0 none
    int64_t ceiling;    // entries, 0 none
    bool compressed;
    const char* reason;
  };
  const std::vector<ccase> cases = {
      {"ma48ag", 2, 1, 0, 0, 0, true, "Looks like cannot increase MMNZ etc much more"},
      {"ma48ag", 0, 0, 4, 0, 0, true, "Have increased MMNZ etc a few times before"},
      {"ma48ag", 2, 1, 0, mzdebg::no_compression_before_growth, 0, false, ""},
      {"ma48bg", 2, 1, 0, 0, 0, false, ""},
      {"ma48ag", 0, 0, 0, 0, 150, true, "Could not increase MMNZ etc because"},  // no memory at all
  };
  for (const auto& c : cases) {
    fresh();
    if (c.debug) mzdebg::debg[static_cast<size_t>(c.debug)] = true;
    mzmnz::allmnz2("p", 100, 100, 100, errmes);
    number_entries();
    mzmnz_vars.numtry1fails = c.try1fails;
    mzmnz_vars.numtry2fails = c.try2fails;
    mzmnz_vars.numnwalnz = c.grown;
    if (c.ceiling) ceiling(c.ceiling);
    bool notdone = false;
    const auto r = run_captured([&] { notdone = grow(c.caller, "3", true, 200); });
    model_tables::set_allocation_ceiling_for_tests(0);
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(notdone, c.compressed) << c.caller << " " << c.reason;
    EXPECT_EQ(growth.compressma48a, c.compressed ? "yes" : "no ");
    if (c.compressed) {
      EXPECT_THAT(r.out, HasSubstr(c.reason));
      EXPECT_THAT(r.out, HasSubstr("continuing with the same MMNZ etc values."));
      expect_sizes(100, 100, 100);
      EXPECT_EQ(mzmnz_vars.numnwalnz, c.grown);
      // Once compression is on it is not offered again: the next growth grows.
      mzmnz::mzsvramnz(c.caller, "3", true, 200, notdone, growth, errmes);
      EXPECT_FALSE(notdone);
    }
    expect_numbered(100, 100, 100);
    EXPECT_GE(mzmnz_vars.minmmnz, 200);
    EXPECT_THAT(files_left(), IsEmpty());
  }
}

TEST_F(Workspace, GrowthArgumentsThatStop) {
  struct scase {
    const char* dowhich;
    int32_t newmin;
    const char* printed;
    const char* text;
  };
  const std::vector<scase> cases = {
      {"2", 200, "", "E-Unexpected DOWHICH: 2"},
      {"3", 0, "  NewMinValue=0", "E-Negative NewMinValue"},
      {"3", 50, "  NewMinValue=50, TestVal=50", "E-NewMinValue not bigger than TESTVAL"},
      // "fr" compares with eqrow and eqcoef only (eqcol is smaller).
      {"fr", 100, "  NewMinValue=100, TestVal=100", "E-NewMinValue not bigger than TESTVAL"},
  };
  for (const auto& c : cases) {
    fresh();
    mzmnz::allmnz2("p", 100, 100, 50, errmes);
    const auto r = expect_captured_stop([&] { grow("ma48bg", c.dowhich, true, c.newmin); });
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_THAT(r.text, HasSubstr(c.text));
    if (*c.printed) {
      EXPECT_EQ(r.lines.at(0), c.printed);
    }
  }
}

// Where memory holds the old and the new arrays together the growth needs no work file
// (one that cannot be made does not matter); where it does not, the old arrays are parked
// in the work file, and one that cannot be made stops the run.
TEST_F(Workspace, GrowthParksOnlyWhenMemoryIsShort) {
  struct pcase {
    int64_t ceiling;  // entries, 0 none
    bool stops;
  };
  // Old arrays 3 x 400 entries, new ones 3 x 1500: 5700 entries together.
  for (const pcase& c : {pcase{0, false}, pcase{5699, true}}) {
    fresh();
    rate("veryfast");
    growth.mzmnzworkfile = (dir_ / "no such folder" / "qdxxx.w5k").string();
    mzmnz::allmnz2("p", 400, 400, 400, errmes);
    number_entries();
    if (c.ceiling) ceiling(c.ceiling);
    const auto r = run_captured([&] { grow("ma48bg", "3", true, 1000); });
    model_tables::set_allocation_ceiling_for_tests(0);
    ASSERT_EQ(r.stopped, c.stops) << c.ceiling << "\n" << r.out;
    if (c.stops) {
      EXPECT_THAT(r.text, HasSubstr("Unable to open work file")) << r.out;
      continue;
    }
    EXPECT_EQ(r.out, "");
    expect_sizes(1500, 1500, 1500);
    expect_grown_once(400, 400, 400);
  }
}

// The work file's name is the configured one made unique: a file of that name (another
// run's, say) is neither taken over nor removed.
TEST_F(Workspace, WorkFileNameIsUnique) {
  const auto foreign = dir_ / "qdxxx.w5k";
  kopa_test::write_file(foreign, "another run's parked values");
  mzmnz::allmnz2("p", 100, 100, 100, errmes);
  number_entries();
  ceiling(500);  // old and new arrays do not fit together: the growth parks them
  const auto r = run_captured([&] { grow("ma48bg", "3", true, 200); });
  ASSERT_FALSE(r.stopped) << r.out;
  expect_numbered(100, 100, 100);
  EXPECT_EQ(kopa_test::read_file(foreign), "another run's parked values");
  EXPECT_THAT(files_left(), ElementsAre("qdxxx.w5k"));
  const std::string a = mzmnz::next_work_file_name(growth.mzmnzworkfile),
                    b = mzmnz::next_work_file_name(growth.mzmnzworkfile);
  EXPECT_NE(a, b);
  EXPECT_THAT(a, HasSubstr("qdxxx-" + std::to_string(::getpid()) + "-"));
  EXPECT_THAT(a, testing::EndsWith(".w5k"));
}

TEST_F(Workspace, ShrinkingTheColumnArray) {
  mzmnz::allmnz2("p", 100, 100, 300, errmes);
  number_entries();
  const auto r = run_captured([&] { mzmnz::mzsvraeqcol(120, growth.mzmnzworkfile, errmes); });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_THAT(r.lines, ElementsAre("   [MZSVRAEQCOL. Reallocating MMNZ2 from 300 down to 120.]"));
  expect_sizes(100, 100, 120);
  expect_numbered(100, 100, 120);
  EXPECT_THAT(files_left(), IsEmpty());
  const auto s = expect_captured_stop([&] { mzmnz::mzsvraeqcol(121, growth.mzmnzworkfile, errmes); });
  EXPECT_THAT(s.text, HasSubstr("E-NewValue,DimOrig problem"));
  EXPECT_EQ(s.exit_code, 4);
}

TEST_F(Workspace, PerThreadArrays) {
  mzmnz::alleqnzth(3, 10, errmes);
  EXPECT_THAT(mzmnz_vars.mmnz_th, ElementsAre(10, 10, 0, 0));
  EXPECT_TRUE(mzmnz_vars.eqrow_th[1].allocated());
  EXPECT_FALSE(mzmnz_vars.eqrow_th[2].allocated());
  // "d" keeps the entries in use.
  for (int32_t k = 1; k <= 4; ++k) {
    mzmnz_vars.eqrow_th[0](k) = k;
    mzmnz_vars.eqcol_th[0](k) = 10 * k;
    mzmnz_vars.eqcoef_th[0](k) = 0.25f * static_cast<float>(k);
  }
  mzmnz_vars.eqnz_th[0] = 4;
  mzmnz::all1eqnzth("d", 1, 25, errmes);
  EXPECT_EQ(mzmnz_vars.mmnz_th[0], 25);
  EXPECT_EQ(mzmnz_vars.eqcoef_th[0].size(), 25);
  for (int32_t k = 1; k <= 4; ++k) {
    EXPECT_EQ(mzmnz_vars.eqrow_th[0](k), k);
    EXPECT_EQ(mzmnz_vars.eqcol_th[0](k), 10 * k);
    EXPECT_EQ(mzmnz_vars.eqcoef_th[0](k), 0.25f * static_cast<float>(k));
  }
  mzmnz::dalleqnzth(3, errmes);
  EXPECT_THAT(mzmnz_vars.mmnz_th, ElementsAre(0, 0, 0, 0));
  EXPECT_FALSE(mzmnz_vars.eqrow_th[0].allocated());

  struct scase {
    std::function<void()> call;
    const char* text;
    int exit_code;
  };
  std::string e;
  const std::vector<scase> cases = {
      {[&] { mzmnz::all1eqnzth("p", 5, 10, e); }, "E-Unexpected ThreadNum", 4},
      {[&] { mzmnz::dall1eqnzth(5, e); }, "E-Unexpected ThreadNum", 4},
      {[&] { mzmnz::all1eqnzth("q", 1, 10, e); }, "E-Unexpected ACTION: q", 4},
      {[&] { mzmnz::dall1eqnzth(1, e); }, "", 1},  // not allocated
      {[&] { mzmnz::all1eqnzth("d", 1, 10, e); }, "", 1},
  };
  for (const auto& c : cases) {
    fresh();
    const auto r = expect_captured_stop(c.call);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.text;
    if (*c.text) {
      EXPECT_THAT(r.text, HasSubstr(c.text));
    }
  }
}

}  // namespace

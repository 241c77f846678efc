// kopa's large formulas and assertions, whose loops are shared out among threads: on sets
// big enough for a team, one thread and four leave the same values, division counts, first
// failing operation, assertion reports and arithmetic checks, each the serial loops' own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <atomic>
#include <bit>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "command_file/mzbas1.h"
#include "core/run_stop.h"
#include "formula_fixture.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using kopa_test::active;
using namespace kopa_formulas;

// COM 24, MAR 3, DST, ORG, PPR and REG 64 (REG in DST in reverse order): TRADMAR has
// 589,824 elements, SOURCESHR 196,608 and SUPPMAR 786,432, enough for a team of threads.
constexpr std::array<int32_t, 15> large_sizes{24, 3, 2, 2, 64, 64, 64, 1, 1, 2, 3, 4, 64, 1, 1};
std::vector<std::vector<int64_t>> large_maps() {
  std::vector<int64_t> reg_dst, reg_org;
  for (int64_t q = 1; q <= 64; ++q) reg_dst.push_back(65 - q), reg_org.push_back(q);
  return {{2, 3, 4}, {1}, {1, 3}, {2}, reg_dst, reg_org, reg_org, {1}, {2}, {1}};
}

// What a run of a routine leaves: its stop and printed report, the context of the first
// failing operation, the assertion's reports and the bits of the coefficient it computes.
struct result {
  bool stopped = false;
  int exit_code = 0;
  std::string status, out;
  int32_t errordivno = 0, errorpowerno = 0;
  std::vector<active> indices;
  uint32_t value1 = 0, value2 = 0;
  std::vector<std::vector<int32_t>> failing_positions;
  int32_t failed_calls = 0;
  std::vector<uint32_t> values;
  bool operator==(const result&) const = default;
};

struct thread_case {
  const char* what;
  std::function<void(kopa_test::FormulaTest&)> inputs;
  void (*routine)(std::string&);
  int32_t computed;  // the coefficient whose values are compared (0: none)
  std::function<void(const result&)> expect;
};

class FormulaThreads : public kopa_test::FormulaTest {
 protected:
  void TearDown() override {
    omp_set_num_threads(threads_before);
    kopa_test::FormulaTest::TearDown();
  }
  // A case from a fresh start (a stop before closed the auxiliary files the reports read).
  result run_with(const thread_case& w, int threads) {
    kopa_test::FormulaTest::TearDown();
    kopa_test::FormulaTest::SetUp();
    sizes(large_sizes);
    maps(large_maps());
    mzbas1::mzbas1_vars.numheadassertfailwritten = 9999;
    w.inputs(*this);
    omp_set_num_threads(threads);
    const kopa_test::outcome r = run(w.routine);
    const auto& aritherror_vars = aritherror::aritherror_vars;
    // The report without its clock line.
    std::string out;
    for (const std::string& line : r.lines)
      if (line.find("Total elapsed time") == std::string::npos) out += line + "\n";
    result got{r.stopped, r.exit_code, fixed_field::rtrim_copy(errmes), out, aritherror_vars.errordivno,
               aritherror_vars.errorpowerno, kopa_test::active_indices_recorded(),
               std::bit_cast<uint32_t>(aritherror_vars.errorrval1),
               std::bit_cast<uint32_t>(aritherror_vars.errorrval2), {}, kopa_test::assertion_failed_calls, {}};
    for (const auto& c : kopa_test::assertion_calls) got.failing_positions.push_back(c.args);
    if (w.computed != 0)
      for (float x : kopa_c1::array(w.computed).values) got.values.push_back(std::bit_cast<uint32_t>(x));
    return got;
  }
  const int threads_before = omp_get_max_threads();
};

// c00013 TRADMAR(c,s,m,r,d) zero for every r: its total over origins is 0.
void no_margins_from_any_origin(kopa_test::FormulaTest& t, int64_t c, int64_t s, int64_t m, int64_t d) {
  for (int64_t r = 1; r <= 64; ++r) t.at(13, {c, s, m, r, d}) = 0;
}

// The run stops at a nonzero over zero, the first division of the routine, at these indices
// with this numerator.
std::function<void(const result&)> nonzero_over_zero_at(std::vector<active> indices, float numerator) {
  return [=](const result& r) {
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.status, "E-Unexpected division of nonzero by zero");
    EXPECT_EQ(r.errordivno, 1);
    EXPECT_EQ(r.indices, indices);
    EXPECT_EQ(std::bit_cast<float>(r.value1), numerator);
  };
}

const std::vector<thread_case> thread_cases{
    {"TEMTOTCSMD at line 419: nonzero over zero in two pieces, the one first in loop order recorded",
     [](auto& t) {
       t.with(3, 6), t.with(13, 1), t.with(29, 0);
       no_margins_from_any_origin(t, 5, 2, 1, 50);
       no_margins_from_any_origin(t, 3, 1, 2, 30);
     },
     s00068, 29,
     nonzero_over_zero_at({{"c", 1, 3}, {"s", 10, 1}, {"m", 2, 2}, {"d", 5, 30}}, 6)},
    {"TEMTOTMRD at line 474: zero over zero counted in every piece",
     [](auto& t) {
       kvinc1.echo1 = true;
       kvinc1.zdzval = 0.5f;
       t.with(12, 0), t.with(33, 0), t.with(30, 7);
     },
     s00084, 30,
     [](const result& r) {
       EXPECT_FALSE(r.stopped) << r.out;
       EXPECT_THAT(r.out, HasSubstr("(Number of ZERO DIVIDED BY ZERO operations was 12288.)"));
       EXPECT_EQ(std::bit_cast<float>(r.values.back()), 0.5f);
     }},
    {"SOURCESHR at line 155: a power failing in a later piece than the first, a division in a later one still",
     [](auto& t) {
       t.with(6, 4), t.with(24, 2), t.with(25, 2), t.with(26, 9);
       t.at(25, {7, 2}) = 0.5f;
       t.at(24, {5, 40}) = -2;  // negative to the power 0.5 at c 7, s 2
       t.at(24, {3, 60}) = 0;   // zero denominator
     },
     s00020, 26,
     [](const result& r) {
       EXPECT_TRUE(r.stopped);
       EXPECT_EQ(r.status, "E-Negative raised to non-integer power");
       EXPECT_EQ(r.errorpowerno, 2);
       EXPECT_EQ(r.errordivno, 0);
       EXPECT_THAT(r.indices,
                   ElementsAre(active{"c", 1, 7}, active{"s", 10, 2}, active{"r", 6, 5}, active{"d", 5, 40}));
       EXPECT_EQ(std::bit_cast<float>(r.value1), -2);
       EXPECT_EQ(std::bit_cast<float>(r.value2), 0.5f);
     }},
    {"Check TRADMAR = 0 where TRADE=0: failing positions in two later pieces, reported in quantifier order",
     [](auto& t) {
       t.with(11, 1), t.with(13, 0);
       t.at(11, {2, 1, 3, 45}) = 0, t.at(13, {2, 1, 2, 3, 45}) = 7, t.at(13, {2, 1, 1, 3, 45}) = 5;
       t.at(11, {4, 2, 60, 50}) = 0, t.at(13, {4, 2, 3, 60, 50}) = kopa_test::nan_value;
       t.at(13, {1, 1, 1, 1, 1}) = 9;  // TRADE not 0 there: holds
     },
     s00060, 0,
     [](const result& r) {
       EXPECT_FALSE(r.stopped) << r.out;
       EXPECT_THAT(r.failing_positions,
                   ElementsAre(ElementsAre(2, 1, 3, 45, 1), ElementsAre(2, 1, 3, 45, 2), ElementsAre(4, 2, 60, 50, 3)));
       EXPECT_EQ(r.failed_calls, 1);
     }},
    {"SOURCESHR at line 155: each element its own numerator over DISTANCE to the power DISTEXP",
     [](auto& t) {
       t.with(6, 4), t.with(24, 1), t.with(25, 1), t.with(26, 9);
       for (int64_t d = 1; d <= 64; ++d)
         for (int64_t r = 1; r <= 64; ++r) t.at(24, {r, d}) = 1.0f + static_cast<float>((r + 3 * d) % 7) / 4;
       for (int64_t s = 1; s <= 2; ++s)
         for (int64_t c = 1; c <= 24; ++c) t.at(25, {c, s}) = 0.5f + static_cast<float>((c + s) % 3) / 8;
       t.at(6, {2, 1, 5}) = 3;
     },
     s00020, 26,
     [](const result& r) {
       EXPECT_FALSE(r.stopped) << r.out;
       for (const auto& [c, s, o, d] : std::vector<std::array<int64_t, 4>>{{1, 1, 1, 1}, {2, 1, 5, 9}, {24, 2, 64, 64}}) {
         const double b = 1.0f + static_cast<float>((o + 3 * d) % 7) / 4;
         const double e = 0.5f + static_cast<float>((c + s) % 3) / 8;
         const double num = std::pow(c == 2 && s == 1 && o == 5 ? 3.0 : 4.0, 0.5);
         const size_t k = static_cast<size_t>((c - 1) + 24 * ((s - 1) + 2 * ((o - 1) + 64 * (d - 1))));
         EXPECT_EQ(r.values[k], std::bit_cast<uint32_t>(static_cast<float>(num / std::pow(b, e)))) << c << s << o << d;
       }
     }},
    {"SOURCESHR at line 186: zero over zero among nonzero denominators, counted and given ZDZVAL",
     [](auto& t) {
       kvinc1.echo1 = true;
       kvinc1.zdzval = 0.25f;
       t.with(26, 3), t.with(27, 2);
       t.at(27, {5, 1, 10}) = 0;
       for (int64_t r = 1; r <= 64; ++r) t.at(26, {5, 1, r, 10}) = 0;
       t.at(27, {7, 2, 50}) = 0;
       for (int64_t r = 1; r <= 64; ++r) t.at(26, {7, 2, r, 50}) = 0;
       t.at(27, {6, 1, 10}) = 3;
     },
     s00028, 26,
     [](const result& r) {
       EXPECT_FALSE(r.stopped) << r.out;
       EXPECT_THAT(r.out, HasSubstr("(Number of ZERO DIVIDED BY ZERO operations was 128.)"));
       const auto at = [&](int64_t c, int64_t s, int64_t o, int64_t d) {
         return std::bit_cast<float>(r.values[static_cast<size_t>((c - 1) + 24 * ((s - 1) + 2 * ((o - 1) + 64 * (d - 1))))]);
       };
       EXPECT_EQ(at(5, 1, 1, 10), 0.25f);
       EXPECT_EQ(at(7, 2, 64, 50), 0.25f);
       EXPECT_EQ(at(4, 1, 1, 10), 1.5f);
       EXPECT_EQ(at(6, 1, 3, 10), 1.0f);
       EXPECT_EQ(at(1, 1, 1, 1), 1.5f);
     }},
    {"SOURCESHR at line 166: nonzero over zero in a run of nonzero denominators, the first in loop order recorded",
     [](auto& t) {
       t.with(22, 1), t.with(26, 3), t.with(27, 2);
       t.at(27, {7, 2, 10}) = 0;
       t.at(27, {9, 1, 10}) = 0;
       t.at(27, {2, 1, 40}) = 0;
     },
     // REG in DST runs in reverse: DST 10 is REG 55's own destination, which the loops skip;
     // the first origin is REG 1's.
     s00024, 26, nonzero_over_zero_at({{"c", 1, 9}, {"s", 10, 1}, {"r", 13, 1}, {"d", 5, 10}}, 3)},
    {"TRADMAR at line 285: zero over zero in runs among nonzero denominators, a negative zero too, counted and given ZDZVAL",
     [](auto& t) {
       kvinc1.echo1 = true;
       kvinc1.zdzval = 0.5f;
       t.with(13, 2), t.with(3, 3), t.with(29, 4);
       t.at(29, {5, 1, 2, 40}) = 0, t.at(3, {5, 1, 2, 40}) = 0;
       t.at(29, {6, 2, 1, 10}) = 0, t.at(3, {6, 2, 1, 10}) = -0.0f;
     },
     s00042, 13,
     [](const result& r) {
       EXPECT_FALSE(r.stopped) << r.out;
       EXPECT_THAT(r.out, HasSubstr("(Number of ZERO DIVIDED BY ZERO operations was 128.)"));
       const auto at = [&](int64_t c, int64_t s, int64_t m, int64_t o, int64_t d) {
         return std::bit_cast<float>(
             r.values[static_cast<size_t>((c - 1) + 24 * ((s - 1) + 2 * ((m - 1) + 3 * ((o - 1) + 64 * (d - 1)))))]);
       };
       EXPECT_EQ(at(5, 1, 2, 1, 40), 0.5f);
       EXPECT_EQ(at(5, 1, 2, 64, 40), 0.5f);
       EXPECT_EQ(at(6, 2, 1, 33, 10), 0.5f);
       EXPECT_EQ(at(4, 1, 2, 1, 40), 1.5f);
       EXPECT_EQ(at(6, 1, 2, 33, 10), 1.5f);
     }},
    {"TRADMAR at line 285: nonzero over zero after zero over zero in its run, in a later piece than the first",
     [](auto& t) {
       t.with(13, 2), t.with(3, 3), t.with(29, 4);
       t.at(29, {3, 1, 1, 20}) = 0, t.at(3, {3, 1, 1, 20}) = 0;
       t.at(29, {7, 1, 1, 20}) = 0;
       t.at(29, {1, 2, 3, 50}) = 0;
     },
     s00042, 13, nonzero_over_zero_at({{"c", 1, 7}, {"s", 10, 1}, {"m", 2, 1}, {"r", 6, 1}, {"d", 5, 20}}, 6)},
    {"TRADMAR at line 277: a negative DISTANCE in a later piece fails at its pair's first element, a zero one gives 0",
     [](auto& t) {
       t.with(13, 3), t.with(24, 4);
       t.at(24, {7, 50}) = -1, t.at(24, {9, 60}) = -2;
       t.at(24, {3, 30}) = 0;
     },
     s00040, 13,
     [](const result& r) {
       EXPECT_TRUE(r.stopped);
       EXPECT_EQ(r.status, "E-Negative raised to non-integer power");
       EXPECT_EQ(r.errorpowerno, 1);
       EXPECT_THAT(r.indices, ElementsAre(active{"c", 1, 1}, active{"s", 10, 1}, active{"m", 15, 1},
                                          active{"r", 6, 7}, active{"d", 5, 50}));
       EXPECT_EQ(std::bit_cast<float>(r.value1), -1);
       EXPECT_EQ(std::bit_cast<float>(r.value2), 0.5f);
       const auto at = [&](int64_t c, int64_t s, int64_t m, int64_t o, int64_t d) {
         return std::bit_cast<float>(
             r.values[static_cast<size_t>((c - 1) + 24 * ((s - 1) + 2 * ((m - 1) + 3 * ((o - 1) + 64 * (d - 1)))))]);
       };
       EXPECT_EQ(at(24, 2, 2, 3, 30), 0.0f);  // DISTMAR's margin is MAR 2
       EXPECT_EQ(at(1, 1, 2, 7, 50), 3.0f);
       EXPECT_EQ(at(24, 2, 2, 64, 64), 6.0f);
       EXPECT_EQ(at(1, 1, 1, 3, 30), 3.0f);
     }},
    {"TRADMAR_CS at line 290: each total over commodities, then sources, in their order",
     [](auto& t) { t.coded(13), t.with(33, 0); },
     s00043, 33,
     [](const result& r) {
       EXPECT_FALSE(r.stopped) << r.out;
       ASSERT_EQ(r.values.size(), size_t{3 * 64 * 64});
       size_t k = 0, wrong = 0;
       for (int64_t d = 1; d <= 64; ++d)
         for (int64_t o = 1; o <= 64; ++o)
           for (int64_t m = 1; m <= 3; ++m, ++k) {
             double sums = 0.0;
             for (int64_t s = 1; s <= 2; ++s) {
               double sumc = 0.0;
               for (int64_t c = 1; c <= 24; ++c)
                 sumc += static_cast<double>(static_cast<float>(c + 10 * s + 100 * m + 1000 * o + 10000 * d));
               sums += sumc;
             }
             wrong += r.values[k] != std::bit_cast<uint32_t>(static_cast<float>(sums)) ? 1 : 0;
           }
       EXPECT_EQ(wrong, 0u);
     }},
    {"TRADMAR at line 285: an overflow in a worker's piece is found by the check after the statement",
     [](auto& t) {
       t.with(13, 1), t.with(3, 1), t.with(29, 1);
       t.at(13, {1, 1, 1, 1, 60}) = 3e38f, t.at(3, {1, 1, 1, 60}) = 10;
     },
     s00042, 13,
     [](const result& r) {
       EXPECT_TRUE(r.stopped);
       EXPECT_EQ(r.status, "E-Arithmetic problem - arithmetic overflow");
     }},
};

class SharedLoops : public FormulaThreads, public testing::WithParamInterface<size_t> {};

TEST_P(SharedLoops, OneThreadAndFourAlike) {
  const thread_case& w = thread_cases[GetParam()];
  SCOPED_TRACE(w.what);
  const result one = run_with(w, 1);
  w.expect(one);
  const result four = run_with(w, 4);
  EXPECT_TRUE(one == four);
  EXPECT_EQ(one.out, four.out);
  EXPECT_EQ(one.indices, four.indices);
  EXPECT_EQ(one.failing_positions, four.failing_positions);
}
INSTANTIATE_TEST_SUITE_P(Cases, SharedLoops, testing::Range<size_t>(0, thread_cases.size()));

// A team's pieces, each taken by the first thread free: every piece runs once, team after
// team, the first exception in piece order is the one raised, the floating-point flags
// raised on helpers are raised on the calling thread, and a team inside a piece stays on
// the piece's thread.
TEST_F(FormulaThreads, EveryPieceOfATeamRunsOnceAndItsFailuresAreRaisedInPieceOrder) {
  const std::thread::id caller = std::this_thread::get_id();
  for (int team = 0; team < 200; ++team) {
    std::vector<std::atomic<int>> runs(16);
    std::atomic<int> on_helpers{0};
    std::feclearexcept(FE_ALL_EXCEPT);
    try {
      model_frame::in_team(4, 16, [&](int k) {
        ++runs[static_cast<size_t>(k)];
        if (std::this_thread::get_id() != caller) {
          ++on_helpers;
          std::feraiseexcept(FE_OVERFLOW);
        }
        if (team % 50 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (team % 10 == 0) {
          // A team inside a piece runs on the piece's thread, its pieces in order.
          std::vector<int> inner;
          const std::thread::id here = std::this_thread::get_id();
          model_frame::in_team(4, 3, [&](int i) {
            EXPECT_EQ(std::this_thread::get_id(), here);
            inner.push_back(i);
          });
          EXPECT_THAT(inner, ElementsAre(0, 1, 2));
        }
        if (team % 2 == 1 && (k == 5 || k == 11)) throw std::runtime_error(std::to_string(k));
      });
      EXPECT_EQ(team % 2, 0);
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(team % 2, 1);
      EXPECT_STREQ(e.what(), "5");
    }
    for (const std::atomic<int>& n : runs) EXPECT_EQ(n.load(), 1) << "team " << team;
    if (on_helpers > 0) {
      EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0) << "team " << team;
    }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

// A failure in a piece, of whatever kind and on whichever thread, is raised after the team
// as the first in piece order, every piece having run once, with one thread, two and four.
TEST_F(FormulaThreads, TheFirstFailureInPieceOrderIsRaisedWhateverItsKind) {
  struct out_of_memory : std::bad_alloc {
    explicit out_of_memory(int k) : piece(k) {}
    int piece;
  };
  struct failure_kind {
    const char* what;
    void (*raise)(int piece);
    int (*piece_of)(const std::exception_ptr& e);  // the piece that raised e (-1: another kind)
  };
  const std::vector<failure_kind> kinds{
      {"allocation", [](int k) { throw out_of_memory(k); },
       [](const std::exception_ptr& e) {
         try {
           std::rethrow_exception(e);
         } catch (const out_of_memory& x) {
           return x.piece;
         } catch (...) {
         }
         return -1;
       }},
      {"stop", [](int k) { throw run_stop(exit_error, std::to_string(k)); },
       [](const std::exception_ptr& e) {
         try {
           std::rethrow_exception(e);
         } catch (const run_stop& x) {
           return x.exit_code == exit_error ? std::stoi(x.text) : -1;
         } catch (...) {
         }
         return -1;
       }},
  };
  const std::vector<std::set<int>> failing{{3, 9}, {0}, {15}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
  for (const failure_kind& kind : kinds)
    for (const std::set<int>& pieces : failing)
      for (const int threads : {1, 2, 4})
        for (int team = 0; team < 20; ++team) {
          SCOPED_TRACE(std::string(kind.what) + " from piece " + std::to_string(*pieces.begin()) + ", " +
                       std::to_string(threads) + " threads, team " + std::to_string(team));
          omp_set_num_threads(threads);
          std::vector<std::atomic<int>> runs(16);
          std::exception_ptr raised;
          try {
            model_frame::in_team(threads, 16, [&](int k) {
              ++runs[static_cast<size_t>(k)];
              if (team % 5 == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
              if (pieces.count(k) != 0) kind.raise(k);
            });
          } catch (...) {
            raised = std::current_exception();
          }
          ASSERT_TRUE(raised);
          EXPECT_EQ(kind.piece_of(raised), *pieces.begin());
          for (const std::atomic<int>& n : runs) EXPECT_EQ(n.load(), 1);
        }
}

// With one thread to run on, a team runs its pieces in order on the calling thread and
// makes no helper.
TEST_F(FormulaThreads, WithOneThreadATeamMakesNoHelper) {
  const auto threads_now = [] {
    size_t n = 0;
    for (const auto& t : std::filesystem::directory_iterator("/proc/self/task")) n += t.is_directory() ? 1 : 0;
    return n;
  };
  kopa_test::FormulaTest::TearDown();  // the crew stopped with the rest of the run's state
  kopa_test::FormulaTest::SetUp();
  omp_set_num_threads(1);
  const size_t before = threads_now();
  std::vector<int> order;
  for (int team = 0; team < 3; ++team) model_frame::in_team(1, 4, [&](int k) { order.push_back(k); });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}));
  EXPECT_EQ(threads_now(), before);
}

// An assertion that divides and fails in a later piece: that piece's divisions are counted
// once, as the serial loops count them, whatever the number of threads.
TEST_F(FormulaThreads, AnAssertionFailingInAPieceCountsItsDivisionsOnce) {
  const auto run_on = [&](int threads) {
    omp_set_num_threads(threads);
    std::string msg;
    const model_frame::routine_id id{.nn = 1, .ig = 1, .line = 1, .k = model_frame::kind::assertion,
                                     .name = "DIVIDES", .divides = true};
    model_frame::frame f(id, msg);
    model_frame::share_out(f, 64, 65536, [](auto& t, int64_t lo, int64_t hi) {
      for (int64_t p = lo; p <= hi; ++p) {
        const model_frame::active_indices at{{"r", 1, p}};
        (void)t.divide_zdz(0.0, 0.0, [&] { return at; });
        if (p == 50) t.assertion_fails(at);
      }
    });
    return std::pair{f.nzdz, f.assok};
  };
  const auto one = run_on(1);
  EXPECT_EQ(one, std::pair(int32_t{64}, false));
  EXPECT_EQ(run_on(4), one);
}

}  // namespace

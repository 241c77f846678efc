// Reading coefficient values from header-array files: slices, subsets, post-simulation
// subsets, allocation on read, the refusals, and the check-on-read of the labels stored
// with the header under its settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "reads_writes/check_on_read.h"
#include "reads_writes/header_labels.h"
#include "../support/value_fixture.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using kopa_test::open_har;
using kopa_test::store_of_test;
using kopa_test::ValueTest;

class CoefficientReads : public ValueTest {
 protected:
  // W(COM) = 1 2 3 as header "WCOM", with labels ("har") or without ("han").
  void write_w(std::string_view to = "har") { ASSERT_FALSE(write_har("w.har", {request(W, to, unit, "WCOM")}).stopped); }
  // The lines of the output without the terminal's leading blank.
  static std::vector<std::string> lines(const kopa_test::outcome& o) {
    std::vector<std::string> v;
    for (const auto& l : o.lines) v.push_back(l.empty() ? l : l.substr(1));
    return v;
  }
};

// A READ fixing an argument fills only that slice; reading an unallocated coefficient
// allocates it first; a read over a subset places values through the subset's map.
TEST_F(CoefficientReads, SlicesSubsetsAndAllocation) {
  fill_reals(W);
  write_w();
  ASSERT_FALSE(wnmzcom1::tables.csisallocated(V));
  auto r = read_har("w.har", "WCOM", V, {COM, REG}, {0, 2});
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_THAT(store_of_test.reals[V], ElementsAre(0, 0, 0, 1, 2, 3));

  fill_reals(V);
  auto sub = request(V, "har", unit, "VSUB");
  restrict_to(sub, {SUB, REG}, {0, 0});
  ASSERT_FALSE(write_har("sub.har", {sub}).stopped);
  store_of_test.reals[V].assign(6, 0.0f);
  r = read_har("sub.har", "VSUB", V, {SUB, REG});
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_THAT(store_of_test.reals[V], ElementsAre(1, 0, 3, 4, 0, 6));
}

// A subset declared in the post-simulation part relates the sets only in a
// post-simulation read.
TEST_F(CoefficientReads, PostSimulationSubsets) {
  fill_reals(W);
  auto w = request(W, "har", unit, "WPS");
  restrict_to(w, {PSUB}, {0});
  ASSERT_FALSE(write_har("ps.har", {w}).stopped);
  store_of_test.reals[W].assign(3, 0.0f);
  auto r = read_har("ps.har", "WPS", W, {PSUB}, {}, "wfnn", false);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(fixed_field::rtrim(errmes), "E-Expect subset");
  r = read_har("ps.har", "WPS", W, {PSUB}, {}, "wfnn", true);
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_THAT(store_of_test.reals[W], ElementsAre(0, 2, 0));
}

TEST_F(CoefficientReads, Refusals) {
  fill_reals(W);
  write_w();
  struct row {
    const char* name;
    char filetype;
    const char* actp;
    int32_t c;
    std::array<int32_t, 7> sets;
    const char* header;
    const char* text;
    const char* line;
    int exit_code;
  };
  // The user error first: an internal error before it would set exit code 4 for the rest.
  const std::vector<row> rows = {
      {"absent header", 'h', "cs", W, {COM}, "NONE", "E-HEADER NOT FOUND", " There is no header \"NONE\" on the file.",
       1},
      {"file type", 'x', "cs", W, {COM}, "WCOM", "E-Unexpected FileType: x", "", 4},
      {"value kind", 'h', "zz", W, {COM}, "WCOM", "E-Unexpected ACTP: zz", "", 4},
      {"eight arguments", 'h', "cs", BIG, {COM, COM, COM, COM, COM, COM, COM}, "WCOM", "E-MMCSARG too small",
       " (Current value is 7 but should be at least 8.)", 4},
      {"two-step subset", 'h', "cs", W, {TOP}, "WCOM", "E-Expect subset",
       "RDArgSetNo set is \"TOP\" 4, CS set is \"COM\" 1", 4},
      {"map outside the set", 'h', "cs", W, {ODD}, "WCOM", "E-Subset position out of range",
       "   outside 1 to 3 (argument 1).", 4},
  };
  for (const row& w : rows) {
    open_har(unit, file("w.har"));
    std::string txoo;
    const auto o = kopa_test::expect_captured_stop(
        [&] { mzrdpcu(unit, w.filetype, w.header, w.actp, w.c, w.sets, {}, false, "wfnn", false, txoo, errmes); });
    kopa_test::close_har(unit);
    EXPECT_THAT(lines(o), testing::Contains("(" + std::string(w.text) + ")")) << w.name << o.out;
    EXPECT_EQ(o.exit_code, w.exit_code) << w.name;
    if (*w.line) {
      EXPECT_THAT(lines(o), testing::Contains(w.line)) << w.name << o.out;
    }
  }
}

// Check-on-read: what is compared under each setting, and the texts of warnings and of
// fatal discrepancies line by line.
TEST_F(CoefficientReads, ElementNamesDifferFatalByDefault) {
  fill_reals(W);
  write_w();
  wnmzcom1::tables.stel.set(2, "cx");
  const auto o = read_har("w.har", "WCOM", W, {COM});
  ASSERT_TRUE(o.stopped);
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(fixed_field::rtrim(errmes), "E:Check-on-read fatal error");
  const auto l = lines(o);
  const auto at = std::find(l.begin(), l.end(), "%% Element number 2 in set at argument 1 on file");
  ASSERT_NE(at, l.end()) << o.out;
  EXPECT_THAT(std::vector<std::string>(at, at + 5),
              ElementsAre("%% Element number 2 in set at argument 1 on file", "  is 'c2' but expected 'cx'.",
                          "(Set is 'COM'.)", "(Element information mismatch reading from header 'WCOM')",
                          " You can turn off check-on-read."));
  EXPECT_THAT(o.out, HasSubstr("[TopicID:qdd3.4.4]"));
}

TEST_F(CoefficientReads, SettingsDecideWhatIsReported) {
  fill_reals(W);
  fill_reals(V);
  auto sub = request(V, "har", unit, "VSUB");
  restrict_to(sub, {SUB, REG}, {0, 1});  // labels SUB and "north":REG, 2 values
  ASSERT_FALSE(write_har("l.har", {request(W, "har", unit, "WCOM"), sub}).stopped);
  struct row {
    const char* name;
    const char* header;
    int32_t c;
    std::array<int32_t, 7> sets, elements;
    const char* chstel;
    std::vector<std::string> expected;  // the lines from the first report on; none: silent
    bool fatal;
  };
  const std::vector<row> rows = {
      {"set differs, warning", "VSUB", P, {LATE}, {}, "wfnn",
       {"(%%WARNING. Set info mismatch reading from header 'VSUB')"}, false},
      {"set differs, fatal", "VSUB", P, {LATE}, {}, "ffnn",
       {"%% Set at argument 1 on file is 'SUB' but expected 'LATE'.",
        "(Set information mismatch reading from header 'VSUB')", " You can turn off check-on-read."},
       true},
      {"set differs, fatal as 'y'", "VSUB", P, {LATE}, {}, "ynnn",
       {"%% Set at argument 1 on file is 'SUB' but expected 'LATE'."}, true},
      {"nothing compared", "VSUB", P, {LATE}, {}, "nnnn", {}, false},
      {"fixed element left out", "WCOM", V, {COM, REG}, {0, 2}, "ffnn", {}, false},
      {"count, exact and fatal", "WCOM", V, {COM, REG}, {0, 2}, "fnny",
       {"%% Number of arguments on file is 1, expected 2.",
        "(Number of arguments information mismatch reading from header 'WCOM')"},
       true},
      {"count, exact and warned", "WCOM", V, {COM, REG}, {0, 2}, "wnny",
       {"(%%WARNING. Number of arguments info mismatch reading from header 'WCOM')"}, false},
      {"coefficient name", "WCOM", V, {COM, REG}, {0, 2}, "nnfn",
       {"%% Coefficient name on file is 'W' but expected 'V'.",
        "(Coefficient information mismatch reading from header 'WCOM')"},
       true},
      {"two discrepancies, one warning", "VSUB", P, {LATE}, {}, "wwwn",
       {"(%%WARNING. Set info mismatch reading from header 'VSUB')"}, false},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    fill_reals(P);
    const auto o = read_har("l.har", w.header, w.c, w.sets, w.elements, w.chstel);
    EXPECT_EQ(o.stopped, w.fatal) << o.out;
    const auto l = lines(o);
    if (w.expected.empty()) {
      EXPECT_THAT(o.out, testing::Not(HasSubstr("mismatch"))) << o.out;
      continue;
    }
    const auto at = std::find(l.begin(), l.end(), w.expected[0]);
    ASSERT_NE(at, l.end()) << o.out;
    EXPECT_EQ(std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(w.expected.size())), w.expected);
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.find("mismatch") != s.npos; }), 1);
    if (!w.fatal) {
      EXPECT_EQ(fixed_field::rtrim(errmes), "W-Check-on-read warning");
      // The values read are kept: V(c1,north) = 1 and V(c3,north) = 3 at y2 and y3.
      if (w.c == P) {
        EXPECT_THAT(store_of_test.reals[P], ElementsAre(1, 2, 1, 3));
      }
    }
  }
}

// A header written without labels is never reported; set names that differ only in case
// agree.
TEST_F(CoefficientReads, UnlabelledHeadersAndLetterCase) {
  fill_reals(W);
  write_w("han");
  wnmzcom1::tables.stel.set(2, "cx");
  auto o = read_har("w.har", "WCOM", W, {COM}, {}, "fffy");
  EXPECT_FALSE(o.stopped) << o.out;
  wnmzcom1::tables.stel.set(2, "c2");
  write_w("har");
  wnmzcom1::tables.stel.set(2, "C2");
  wnmzcom1::tables.stnam.set(COM, "com");
  o = read_har("w.har", "WCOM", W, {COM}, {}, "fffy");
  EXPECT_FALSE(o.stopped) << o.out;
}

// A header whose labels hold fewer element names than the model's set has: the names it
// lacks count as different, and nothing beyond its list is read.
TEST_F(CoefficientReads, ElementComparisonBoundedByTheNamesOnFile) {
  qdbas1_procedures::tphasetandeltinfo info;
  mzhasecv("cs", W, false, {}, {}, info, errmes);
  info.numstringsinstel = 2;
  info.totalsizestel = 2 * info.lenstringsinstel;
  info.stel->resize(static_cast<size_t>(info.totalsizestel));
  info.stel->shrink_to_fit();
  const qdbas1_procedures::tphabasicinfo basic;
  bool ok = true;
  const auto o = kopa_test::expect_captured_stop(
      [&] { mzcse("wfnn", "WCOM", W, {COM}, {}, {3}, info, basic, ok, errmes); });
  const auto l = lines(o);
  const auto at = std::find(l.begin(), l.end(), "%% Element number 3 in set at argument 1 on file");
  ASSERT_NE(at, l.end()) << o.out;
  EXPECT_EQ(*(at + 1), "  is '' but expected 'c3'.");
  // Under warnings, one warning and the values kept.
  const auto w = kopa_test::run_captured([&] { mzcse("wwnn", "WCOM", W, {COM}, {}, {3}, info, basic, ok, errmes); });
  EXPECT_FALSE(w.stopped);
  EXPECT_FALSE(ok);
  EXPECT_THAT(lines(w), testing::Contains("(%%WARNING. Element info mismatch reading from header 'WCOM')"));
}

}  // namespace

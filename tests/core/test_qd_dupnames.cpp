/*
 * Checks duplicate detection over a list of names: the hash function, the table filled from it, a
 * scan that halts at a duplicate and can be resumed, and look-ups in the finished table. Scans go
 * through the check helper, while the table itself sits in the shared qddup1_vars, which the tests
 * read to see whether it was kept or released. An "allfirst" scan has to come before "allcontinue"
 * or a look-up in its table, and dallhst frees what that scan leaves behind. Name positions count
 * from 1. Expected stops run inside run_captured, which yields an exit code and output lines to
 * compare.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/mzdebg.h"
#include "core/qd_dupnames.h"
#include "core_fixtures.h"

using testing::HasSubstr;

using kopa_test::line_index;
using kopa_test::outcome;
using kopa_test::run_captured;
using qddup1::qddup1_vars;

namespace {

class DupNames : public core_test::stop_fixture {
 protected:
  // Holds the earlier (p1) and later (p2) position of a duplicate pair. The -1 start values differ
  // from the 0 expected when nothing is found, so a position that was never set shows up.
  struct scan {
    bool isdup = false;
    int32_t p1 = -1, p2 = -1;
  };
  static scan check(const char* action, const std::vector<std::string>& names, int32_t len = 12,
                    bool ignorecase = false) {
    scan s;
    // The error text is dropped here; tests of failing calls look at the captured output instead.
    std::string e;
    qdcda(action, static_cast<int32_t>(names.size()), names, len, ignorecase, s.isdup, s.p1,
          s.p2, e);
    return s;
  }
};

TEST_F(DupNames, ElfHashValues) {
  struct row {
    const char* value;
    int32_t tablesize, hash;
  };
  constexpr int32_t big = std::numeric_limits<int32_t>::max();
  // The last character weighs most and 1 is added after the modulo. "AB" gives 66*16 + 65 = 1121,
  // so 1122 in the big table and 1121 mod 7 + 1 = 2 in a table of 7. Trailing blanks do not count,
  // and an empty name hashes to 1.
  const row rows[] = {
      {"AB", 7, 2},      {"BA", 7, 1},       {"ABC", 7, 4},    {"AB   ", 7, 2},
      {"", 7, 1},        {"    ", 13, 1},    {"AB", big, 1122}, {"BA", big, 1107},
      {"ABC", big, 18274}, {"A", 1, 1},
  };
  for (const row& c : rows) {
    int32_t h = -1;
    std::string e;
    qddup1::qdelfhsh(c.value, c.tablesize, h, e);
    EXPECT_EQ(h, c.hash) << "'" << c.value << "' " << c.tablesize;
  }
  // Long names fold their high bits: the hash stays below 2^28, bytes above 127 included.
  for (const char* v : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7"}) {
    int32_t h = 0;
    std::string e;
    qddup1::qdelfhsh(v, big, h, e);
    // Adding 1 shifts the range 0..2^28-1 to 1..2^28, which is why the upper bound is inclusive.
    EXPECT_GE(h, 1);
    EXPECT_LE(h, 1 << 28);
  }
}

TEST_F(DupNames, OnePassCheck) {
  // No names: nothing scanned, no table.
  scan s = check("first", {});
  EXPECT_FALSE(s.isdup);
  EXPECT_EQ(s.p1, 0);
  EXPECT_EQ(s.p2, 0);
  EXPECT_EQ(qddup1_vars.lenhashtable, 0);

  const std::vector<std::string> names = {"Abc", "x", "y", "z", "ABC"};
  // "Abc" and "ABC" differ as long as case counts; with ignorecase they become the pair 1 and 5.
  s = check("first", names);
  EXPECT_FALSE(s.isdup);
  EXPECT_EQ(s.p1, 0);
  EXPECT_EQ(qddup1_vars.lenhashtable, 0);  // released again
  s = check("first", names, 12, true);
  EXPECT_TRUE(s.isdup);
  EXPECT_EQ(s.p1, 1);
  EXPECT_EQ(s.p2, 5);

  // Only the first lenstringstocheck characters count; trailing blanks never do.
  s = check("first", {"alpha1", "beta", "alpha2"}, 5);
  EXPECT_TRUE(s.isdup);
  EXPECT_EQ(s.p1, 1);
  EXPECT_EQ(s.p2, 3);
  s = check("first", {"ab  ", "cd", "ab"});
  EXPECT_TRUE(s.isdup);
  EXPECT_EQ(s.p1, 1);
  EXPECT_EQ(s.p2, 3);
}

TEST_F(DupNames, ResumableScan) {
  const std::vector<std::string> names = {"a", "b", "c", "d", "b", "e", "a", "f"};
  scan s = check("allfirst", names);
  EXPECT_TRUE(s.isdup);
  EXPECT_EQ(s.p1, 2);
  EXPECT_EQ(s.p2, 5);
  // Unlike "first", "allfirst" keeps its table (24 slots for these eight names), because the
  // resumed scan still needs the names entered so far.
  EXPECT_EQ(qddup1_vars.lenhashtable, 24);
  s = check("allcontinue", names);  // from name 6 on
  EXPECT_TRUE(s.isdup);
  EXPECT_EQ(s.p1, 1);
  EXPECT_EQ(s.p2, 7);
  // Just "f" at position 8 is left, so the scan runs to the end and resets previousendpos to 0.
  s = check("allcontinue", names);
  EXPECT_FALSE(s.isdup);
  EXPECT_EQ(qddup1_vars.previousendpos, 0);
  // A finished scan has nothing more to report.
  s = check("allcontinue", names);
  EXPECT_FALSE(s.isdup);
  std::string e;
  qddup1::dallhst(e);
  EXPECT_EQ(qddup1_vars.lenhashtable, 0);
}

TEST_F(DupNames, LookUpAfterAScanWithoutDuplicates) {
  const std::vector<std::string> names = {"apple", "pear", "plum", "fig"};
  scan s = check("allfirst", names);
  ASSERT_FALSE(s.isdup);
  // The table left by "allfirst" must find the names at their own positions, even with trailing
  // blanks added.
  for (int32_t k = 1; k <= 4; ++k) {
    int32_t pos = 0, stat = -1, skips = 0;
    std::string e;
    qddup1::qdhashpr(names[static_cast<size_t>(k - 1)] + "   ", names, 4, 12, 12, false,
                     qddup1_vars.hashtable, qddup1_vars.lenhashtable, pos, stat, skips, e);
    EXPECT_EQ(stat, 1);
    EXPECT_EQ(pos, k);
  }
  int32_t pos = 0, stat = -1, skips = 0;
  std::string e;
  qddup1::qdhashpr("cherry", names, 4, 12, 12, false, qddup1_vars.hashtable,
                   qddup1_vars.lenhashtable, pos, stat, skips, e);
  // The meaning of pos depends on stat: with 1 it is a position in names, with 0 it is the 1-based
  // slot where the probe met an empty entry, marked -1.
  EXPECT_EQ(stat, 0);
  ASSERT_GE(pos, 1);
  EXPECT_EQ(qddup1_vars.hashtable[static_cast<size_t>(pos - 1)], -1);

  // An empty set: no look-up, skips untouched.
  skips = 9;
  // With a count and table length of 0 there is no slot to hash to, so the call must return before
  // probing.
  qddup1::qdhashpr("x", names, 0, 12, 12, false, qddup1_vars.hashtable, 0, pos, stat, skips, e);
  EXPECT_EQ(stat, 0);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(skips, 9);
  qddup1::dallhst(e);
}

TEST_F(DupNames, ManyNamesAndTheProbeCount) {
  std::vector<std::string> names;
  for (int i = 0; i < 2000; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "E%05d", i);
    names.push_back(buf);
  }
  // Repeats the name made for i = 1234, which is at position 1235; the copy becomes number 2001.
  names.push_back("E01234");
  mzdebg::debg[mzdebg::print_hash_probes] = true;
  scan s;
  outcome r = run_captured([&] { s = check("first", names); });
  EXPECT_TRUE(s.isdup);
  EXPECT_EQ(s.p1, 1235);
  EXPECT_EQ(s.p2, 2001);
  ASSERT_EQ(r.lines.size(), 1u) << r.out;
  // Matches just the start of the line, so a change in the number of skips does not break the
  // test.
  EXPECT_EQ(r.lines[0].rfind("  [QDCDA. SKIPS=", 0), 0u) << r.out;
}

TEST_F(DupNames, MisuseStops) {
  outcome r = run_captured([] { check("bogus", {"a"}); });
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, " (ERROR RETURN FROM ROUTINE:QDCDA )"), 0) << r.out;
  EXPECT_GE(line_index(r, " (E-Unexpected Action: bogus)"), 0) << r.out;

  // Restores the fixture's starting state after the stop. A "first" scan cannot be continued, even
  // though it ended normally.
  SetUp();
  check("first", {"a", "b"});
  r = run_captured([] { check("allcontinue", {"a", "b"}); });
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, " (E-PreviousAction problem)"), 0) << r.out;

  // A slot that names a position outside the array, and a table with no empty slot.
  const std::vector<std::string> names = {"a", "b"};
  // Whichever slot "zz" hashes to, it holds 5, beyond the two names. In the full table both
  // entries are valid but neither matches, so probing finds no end.
  const std::vector<int32_t> bad = {5, 5, 5};
  const std::vector<int32_t> full = {1, 2};
  struct row {
    const std::vector<int32_t>* table;
    const char* text;
  };
  for (const row& c : {row{&bad, " (E-Q out of range)"}, row{&full, " (E-Hash table full)"}}) {
    SetUp();
    r = run_captured([&] {
      int32_t pos = 0, stat = 0, skips = 0;
      std::string e;
      qddup1::qdhashpr("zz", names, 2, 12, 12, false, *c.table,
                       static_cast<int32_t>(c.table->size()), pos, stat, skips, e);
    });
    EXPECT_EQ(r.exit_code, exit_internal);
    EXPECT_GE(line_index(r, " (ERROR RETURN FROM ROUTINE:QDHashPr)"), 0) << r.out;
    EXPECT_GE(line_index(r, c.text), 0) << r.out;
  }
}

TEST_F(DupNames, TableAndTestNameAllocation) {
  std::string e;
  qddup1::allhst("p", 0, e);
  EXPECT_EQ(qddup1_vars.lenhashtable, 1);
  EXPECT_EQ(qddup1_vars.hashtable, std::vector<int32_t>{-1});
  qddup1_vars.hashtable[0] = 1;
  // "d" replaces the table and fills it with -1; the 1 stored just before must not survive.
  qddup1::allhst("d", 4, e);
  EXPECT_EQ(qddup1_vars.hashtable, std::vector<int32_t>(4, -1));

  outcome r = run_captured([&] { qddup1::allhst("p", 3, e); });  // already there
  EXPECT_EQ(r.exit_code, exit_error);
  EXPECT_THAT(r.out, HasSubstr("%% Trying to allocate something already allocated."))
      << r.out;

  SetUp();
  r = run_captured([&] { qddup1::allhst("d", 3, e); });  // nothing to release
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, " (E-Trying to deallocate something not allocated)"), 0) << r.out;
  SetUp();
  r = run_captured([&] { qddup1::allhst("x", 3, e); });
  EXPECT_GE(line_index(r, " (E-Unexpected ACTION)"), 0) << r.out;

  SetUp();
  qddup1::alldup1("p", 2, e);
  // In contrast to allhst, growing with "d" here keeps the old entries and fills the new ones with
  // 12 blanks.
  qddup1_vars.dupteststrings[1] = "KEPT        ";
  qddup1::alldup1("d", 5, e);
  EXPECT_EQ(qddup1_vars.dimdupteststrings, 5);
  ASSERT_EQ(qddup1_vars.dupteststrings.size(), 5u);
  EXPECT_EQ(qddup1_vars.dupteststrings[1], "KEPT        ");
  EXPECT_EQ(qddup1_vars.dupteststrings[4], std::string(12, ' '));
  qddup1::allhst("p", 3, e);
  // Frees both the table and the test names, and may be called again when neither exists.
  qddup1::qdedp1(e);
  EXPECT_EQ(qddup1_vars.lenhashtable, 0);
  EXPECT_FALSE(qddup1_vars.dupteststrings_allocated);
  qddup1::qdedp1(e);  // nothing left: no error
  r = run_captured([&] { qddup1::alldup1("d", 3, e); });
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, " (E-Trying to deallocate something not allocated)"), 0) << r.out;
}

}  // namespace

// Switching the shared read unit between logical files, and the checks of actual names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../support/set_statement_fixture.h"
#include "core/unit_io.h"
#include "header_array/classic_reads.h"
#include "logical_files/file_switching.h"

using testing::HasSubstr;

namespace {

// Fixture with three old files, of which only ONE and TWO have actual names. The tables are
// indexed by version and then file, so afs(1, 2) is the state of the original version of file 2.
class FileSwitching : public kopa_test::SetStatementTest {
 protected:
  // The base set-up runs first, since data_file and prepare build on it. Two paths are passed for
  // three files, which leaves the name of THREE blank for the tests that need it so or fill it in
  // themselves.
  void SetUp() override {
    SetStatementTest::SetUp();
    auxwriter::model_builder b;
    b.file("ONE", "old");
    b.file("TWO", "old");
    b.file("THREE", "old");
    b.fixed_set("S", "", {{"s1", ""}});
    const auto one = data_file("one.har", {{"AAAA", {"x"}}});
    const auto two = data_file("two.har", {{"BBBB", {"y"}}});
    const auto p = prepare(b.take(), {one, two});
    ASSERT_FALSE(p.stopped) << p.text << p.out;
  }
  // Checks the name, then puts the original version of the file on the read unit as a header file.
  // mzcofl closes whatever file lfnord says is there and records the new one in it.
  void switch_to(int32_t file) {
    auto& tables = wnmzcom1::tables;
    mzcfn(tables.mmnfl, tables.afn, file, 1, errmes);
    mzcofl(tables.afn(1, file), mzrun1.rdun, mzrun1.lfnord, ' ', 'r', 'h', file, 1, tables.mmnfl, tables.afs, 0,
           errmes);
  }
};

TEST_F(FileSwitching, TheReadUnitMovesFromOneFileToAnother) {
  const auto r = kopa_test::run_captured([&] {
    switch_to(1);
    switch_to(2);
  });
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  const auto& tables = wnmzcom1::tables;
  EXPECT_EQ(mzrun1.lfnord, 2);
  EXPECT_EQ(tables.afs(1, 1), "k");
  EXPECT_EQ(tables.afs(1, 2), "r");
  int32_t n = 0;
  // BBBB is in two.har alone, so finding it shows that the unit itself has moved and not just the
  // table entries.
  hahmd1(mzrun1.rdun, "BBBB", n, errmes);
  EXPECT_EQ(n, 1);
}

TEST_F(FileSwitching, NamesAndNumbersAreChecked) {
  const struct {
    int32_t file, version;
    // File 0 and version 10 are out of range, while file 3 is a valid number with a blank name.
    // The messages give the file first and then the version, the reverse of the table's index
    // order.
    std::string text, line;
  } cases[] = {{0, 1, "E-ARG1 problem", "MZFCN. ARG1=0, ARG2=1"},
               {1, 10, "E-ARG2 problem", "MZFCN. ARG1=1, ARG2=10"},
               {3, 1, "E-AFN problem", "[AFN(3,1) is blank.]"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = kopa_test::expect_captured_stop([&] {
      auto& tables = wnmzcom1::tables;
      mzcfn(tables.mmnfl, tables.afn, c.file, c.version, errmes);
    });
    EXPECT_THAT(r.text, HasSubstr(c.text));
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_THAT(r.out, HasSubstr(c.line)) << r.out;
  }
  const auto form = kopa_test::expect_captured_stop([&] {
    auto& tables = wnmzcom1::tables;
    // File 1 has a good name, so the form is the only thing left to refuse.
    mzcofl(tables.afn(1, 1), mzrun1.rdun, mzrun1.lfnord, ' ', 'r', 'x', 1, 1, tables.mmnfl, tables.afs, 0, errmes);
  });
  EXPECT_THAT(form.text, HasSubstr("E-Unexpected form: x"));
}

// A file that does not open stops the run and is not recorded as open; the file it
// replaced on the unit is closed and kept.
TEST_F(FileSwitching, AFileThatDoesNotOpenStopsWithTheUnitFree) {
  auto& tables = wnmzcom1::tables;
  tables.afn(1, 3) = fixed_field::fit((dir / "missing.har").string(), 512);
  const auto r = kopa_test::expect_captured_stop([&] {
    switch_to(1);
    // Called directly, without the name check, so that the failure comes from the open. File 1 has
    // already been taken off the unit by then.
    mzcofl(tables.afn(1, 3), mzrun1.rdun, mzrun1.lfnord, ' ', 'r', 'h', 3, 1, tables.mmnfl, tables.afs, 0, errmes);
  });
  EXPECT_EQ(r.text, "E-New file not opened");
  EXPECT_EQ(r.exit_code, 1);
  // Zero means no file on the unit, so a later switch does not try to close one.
  EXPECT_EQ(mzrun1.lfnord, 0);
  EXPECT_EQ(tables.afs(1, 1), "k");
  EXPECT_EQ(tables.afs(1, 3), " ");
}

// A file opened for writing is positioned at its end: a second switch to it appends, and
// what it held before stays.
TEST_F(FileSwitching, WritesAppendAfterASwitch) {
  auto& tables = wnmzcom1::tables;
  const auto out = dir / "out.txt";
  {
    std::ofstream(out) << "first\n";
  }
  tables.afn(1, 3) = fixed_field::fit(out.string(), 512);
  // The test keeps its own record of the file on the unit, starting at 0 for none.
  int32_t lfnowr = 0;
  const auto r = kopa_test::run_captured([&] {
    mzcofl(tables.afn(1, 3), mzrun1.rdun, lfnowr, ' ', 'w', 't', 3, 1, tables.mmnfl, tables.afs, 0, errmes);
    unit_io::write_line(mzrun1.rdun, "second");
    // The character after lfnowr is the form of the file leaving the unit: blank at first, then
    // 't' for out.txt and 'h' for one.har. Nothing is written to one.har; it is there to push
    // out.txt off the unit.
    mzcofl(tables.afn(1, 1), mzrun1.rdun, lfnowr, 't', 'w', 'h', 1, 1, tables.mmnfl, tables.afs, 0, errmes);
    mzcofl(tables.afn(1, 3), mzrun1.rdun, lfnowr, 'h', 'w', 't', 3, 1, tables.mmnfl, tables.afs, 0, errmes);
    unit_io::write_line(mzrun1.rdun, "third");
    // Closed before the file is read back, so that the last line has reached it.
    clseq(mzrun1.rdun, "keep", errmes);
  });
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  std::ifstream in(out);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "first\nsecond\nthird\n");
}

// An intermediate version taken off a unit is disposable; the other versions are kept.
TEST(ClosedState, IntermediateVersionsAreDisposable) {
  // Versions 3 to 7 are disposable, and 1, 2, 8 and 9 are kept, whether the unit was reading or
  // writing.
  for (int v = 1; v <= 9; ++v) {
    const char want = v >= 3 && v <= 7 ? 'd' : 'k';
    EXPECT_EQ(closed_state('r', v), want) << v;
    EXPECT_EQ(closed_state('w', v), want) << v;
  }
}

}  // namespace

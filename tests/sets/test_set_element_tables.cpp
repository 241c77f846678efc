// The fixed set elements at start-up: table file -> EL2 work file -> element tables, the
// kept element codes and the reduced element statuses; on synthetic models and on kopa's
// own tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_file/kvinc1.h"
#include "core/termination.h"
#include "../support/set_model_fixture.h"
#include "sets/set_element_tables.h"

using testing::HasSubstr;
using testing::Not;

namespace {

using kopa_test::trimmed;
namespace fs = std::filesystem;

// Loads a model, runs the start-up steps that bring its fixed elements into the tables, and
// compares the tables with the model. The work file sits in the middle: mzrfe fills it and passes
// its unit on through el2un, mztem reads it into stel and longstel and the file is gone
// afterwards. The tables in wnmzcom1 and the counters in kvinc1 are global, so a test that wants
// unusual codes, sizes or switches sets them between load and the steps.
class SetElementTables : public kopa_test::SetModelTest {
 protected:
  // A model with fixed sets around a read set: SRC (2), COM (read, bound 10), REG (3).
  static auxwriter::model three_sets() {
    // SRC and REG list 2 + 3 = 5 elements, and the read set between them must take no position.
    // "Westernregio" is exactly 12 characters, so it fills the name field with no blank left over.
    auxwriter::model_builder b;
    b.file("IN", "old");
    b.fixed_set("SRC", "Sources", {{"dom", "Domestic"}, {"imp", ""}});
    b.read_set("COM", "Commodities", 10, "IN", "COM");
    b.fixed_set("REG", "Regions", {{"North", "Northern region"}, {"South", "South"}, {"Westernregio", ""}});
    return b.take();
  }

  // The start-up steps of the fixed elements, in the main program's order.
  kopa_test::outcome load_elements() {
    return kopa_test::run_captured([&] {
      // mzrfe sets this unit and mztem needs it, so the two calls cannot change places.
      int32_t el2un = 0;
      set_elements::mzrfe(mz_auxiliary_units.axtun, el2un, errmes);
      set_elements::mztem(el2un, errmes);
      // The codes must be copied before mzmels runs: it turns them into "k", and the "f" or "r"
      // they held could no longer be told from stelst.
      set_elements::copy_stelstorig();
      set_elements::mzmels(errmes);
    });
  }

  // Every fixed set of the model has its elements at its address, in order.
  void expect_fixed_elements() {
    const auto& tables = wnmzcom1::tables;
    int32_t stored = 0;
    for (int32_t i = 1; i <= static_cast<int32_t>(m.sets.size()); ++i) {
      const auto& s = m.sets[static_cast<size_t>(i - 1)];
      SCOPED_TRACE("set " + s.name);
      EXPECT_EQ(tables.stelstorig(i), s.fixed ? "f" : "r");
      EXPECT_EQ(tables.stelst(i), "k");
      if (!s.fixed) continue;
      // A hard stop, because the address is used as a table index below and 0 stands for a set
      // without a block.
      ASSERT_GT(tables.stadd(i), 0);
      for (size_t e = 0; e < s.elements.size(); ++e) {
        // Addresses count from 1 and name the first element's position: REG at 3 has its elements
        // at 3, 4 and 5.
        const int64_t p = tables.stadd(i) + static_cast<int64_t>(e);
        EXPECT_EQ(tables.stel(p), fixed_field::fit(s.elements[e].first, 12));
        // An element listed without a long name keeps a blank one here; start-up does not put the
        // short name in its place.
        EXPECT_EQ(trimmed(tables.longstel(p)), s.elements[e].second) << "element " << s.elements[e].first;
      }
      stored += static_cast<int32_t>(s.elements.size());
    }
    EXPECT_EQ(kvinc1.tpstel, stored);
    // With nothing stored the tables still hold one entry, hence the lower limit of 1.
    EXPECT_EQ(tables.mmel, std::max(stored, 1));
  }
};

TEST_F(SetElementTables, FixedElementsLandAtTheirAddressesAndTheWorkFileGoes) {
  const auto r = load(three_sets());
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  const auto s = load_elements();
  ASSERT_FALSE(s.stopped) << s.text << s.out;
  expect_fixed_elements();
  const auto& tables = wnmzcom1::tables;
  EXPECT_EQ(tables.stadd(1), 1);
  EXPECT_EQ(tables.stadd(2), 0);
  EXPECT_EQ(tables.stadd(3), 3);
  EXPECT_EQ(tables.stel(5), "Westernregio");
  EXPECT_TRUE(files_with_suffix(".el2").empty());
  // The opening of the work file is not echoed.
  EXPECT_THAT(s.out, Not(HasSubstr(".el2"))) << s.out;
}

TEST_F(SetElementTables, WorkFileHoldsOneRecordOfShortAndLongNamePerPosition) {
  ASSERT_FALSE(load(three_sets()).stopped);
  int32_t el2un = 0;
  std::vector<char> bytes;
  const auto r = kopa_test::run_captured([&] {
    set_elements::mzrfe(mz_auxiliary_units.axtun, el2un, errmes);
    // The file is read below through a second stream, which would miss records still held in the
    // unit's buffer.
    unit_io::flush(el2un);
    const auto files = files_with_suffix(".el2");
    ASSERT_EQ(files.size(), 1u);
    std::ifstream in(files[0], std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    set_elements::mztem(el2un, errmes);
  });
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  // Five elements of 12 + 40 characters give 260 bytes, so nothing but the records is in the file:
  // no length marks and no line ends.
  ASSERT_EQ(bytes.size(), 5u * 52u);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.substr(0, 52), fixed_field::fit("dom", 12) + fixed_field::fit("Domestic", 40));
  // Record 3, at bytes 104 to 155, is REG's first element: it follows SRC's two directly, with no
  // gap for COM.
  EXPECT_EQ(text.substr(2 * 52, 52), fixed_field::fit("North", 12) + fixed_field::fit("Northern region", 40));
  EXPECT_TRUE(files_with_suffix(".el2").empty());
}

TEST_F(SetElementTables, ModelWithoutListedElementsKeepsOneBlankEntry) {
  auxwriter::model_builder b;
  b.file("IN", "old");
  b.read_set("COM", "Commodities", 10, "IN", "COM");
  ASSERT_FALSE(load(b.take()).stopped);
  const auto s = load_elements();
  ASSERT_FALSE(s.stopped) << s.text << s.out;
  const auto& tables = wnmzcom1::tables;
  EXPECT_EQ(kvinc1.tpstel, 0);
  EXPECT_EQ(tables.mmel, 1);
  EXPECT_EQ(tables.stel(1), std::string(12, ' '));
  EXPECT_EQ(tables.longstel(1), std::string(40, ' '));
  EXPECT_TRUE(files_with_suffix(".el2").empty());
}

TEST_F(SetElementTables, WithoutPreliminaryPassOnlyFixedBlocksAreRead) {
  ASSERT_FALSE(load(three_sets()).stopped);
  // Turned off between the load and the start-up steps; the tables must come out just as they do
  // with the pass on.
  kvinc1.dopre = false;
  const auto s = load_elements();
  ASSERT_FALSE(s.stopped) << s.text << s.out;
  expect_fixed_elements();
  EXPECT_TRUE(files_with_suffix(".el2").empty());
}

TEST_F(SetElementTables, AFileOfAnotherRunNeverFailsTheOpenAndIsLeftAlone) {
  ASSERT_FALSE(load(three_sets()).stopped);
  for (const char* name : {"kopa.el2", "qdxx1.el2"}) std::ofstream(dir / name) << "another run";
  const auto s = load_elements();
  ASSERT_FALSE(s.stopped) << s.text << s.out;
  expect_fixed_elements();
  // Two files left means both foreign ones survived and the run's own is gone. The content check
  // that follows rules out a file that was overwritten under its old name.
  EXPECT_EQ(files_with_suffix(".el2").size(), 2u);
  EXPECT_EQ(kopa_test::read_file(dir / "kopa.el2"), "another run");
}

TEST_F(SetElementTables, AStopBeforeTheElementsAreLoadedRemovesTheWorkFile) {
  ASSERT_FALSE(load(three_sets()).stopped);
  const auto r = kopa_test::expect_captured_stop([&] {
    int32_t el2un = 0;
    set_elements::mzrfe(mz_auxiliary_units.axtun, el2un, errmes);
    // Shows that the file did exist; without this the check after the stop would also pass if
    // nothing had been written.
    ASSERT_EQ(files_with_suffix(".el2").size(), 1u);
    // The stop falls before mztem, so the file has to be removed by the stop itself.
    termination::stop(termination::routine{"TEST"}, "E-Stopped between the steps", termination::error_class::user);
  });
  EXPECT_TRUE(files_with_suffix(".el2").empty());
}

TEST_F(SetElementTables, ABlockBeyondTheStoredElementsStops) {
  ASSERT_FALSE(load(three_sets()).stopped);
  // As many elements as stored, but REG's block runs one past them.
  wnmzcom1::tables.stszub(1) = 1;
  // The sizes still add up to 1 + 4 = 5, so a check of the total alone would find nothing wrong.
  // REG starts at 3, and 3 + 4 - 1 = 6 lies past the fifth element.
  wnmzcom1::tables.stszub(3) = 4;
  const auto r = kopa_test::expect_captured_stop([&] {
    int32_t el2un = 0;
    set_elements::mzrfe(mz_auxiliary_units.axtun, el2un, errmes);
  });
  EXPECT_THAT(r.text, HasSubstr("E-Elements of a set beyond those stored")) << r.text;
  EXPECT_THAT(r.out, HasSubstr("Set 'REG' has elements 3 to 6 but the table file stores 5.")) << r.out;
  EXPECT_TRUE(files_with_suffix(".el2").empty());
}

TEST_F(SetElementTables, OnlyUndeterminedElementsStayUndetermined) {
  const std::string codes = "ufri=EFRp";
  auto& tables = wnmzcom1::tables;
  // No model is loaded: the set table is sized by hand, one row per code, so that codes no single
  // model would bring together can be tried at once.
  wnmzcom1::allst("p", static_cast<int32_t>(codes.size()), errmes);
  tables.numst = static_cast<int32_t>(codes.size());
  for (size_t i = 0; i < codes.size(); ++i) tables.stelst(static_cast<int64_t>(i + 1)) = std::string(1, codes[i]);
  set_elements::copy_stelstorig();
  set_elements::mzmels(errmes);
  for (size_t i = 0; i < codes.size(); ++i) {
    const auto row = static_cast<int64_t>(i + 1);
    EXPECT_EQ(tables.stelstorig(row), std::string(1, codes[i]));
    // Case counts and so does the exact letter: row 1 with "u" stays, while the other eight, among
    // them "E", "F" and "R", become "k".
    EXPECT_EQ(tables.stelst(row), codes[i] == 'u' ? "u" : "k") << "code " << codes[i];
  }
}

TEST_F(SetElementTables, KopasFixedElementsAreThoseOfItsDescription) {
  const auto r = load(auxwriter::load_model(kopa_test::kopa_description()));
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  const auto s = load_elements();
  ASSERT_FALSE(s.stopped) << s.text << s.out;
  // The expected names come from the description just loaded, so a change to kopa's sets needs no
  // change here.
  expect_fixed_elements();
  EXPECT_TRUE(files_with_suffix(".el2").empty());
}

}  // namespace

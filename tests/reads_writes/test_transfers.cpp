// TRANSFER statements between real header-array files: one named header, all unread or
// all unwritten headers, to a new file and to the updated version of the original.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "files/units.h"
#include "header_array/classic_writes.h"
#include "reads_writes/transfer_statements.h"
#include "../support/writers_fixture.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using kopa_test::outcome;
using kopa_test::run_captured;

class Transfers : public kopa_test::WritersTest {
 protected:
  // IN holds identity headers, the header AAAA that C1 is read from (the READ names it
  // in lower case), headers from which a set and a subset take their elements, the
  // header WWWW that the model writes to OUT, BBBB named by the first TRANSFER and CCCC
  // that nothing names.
  void SetUp() override {
    WritersTest::SetUp();
    auto& tables = wnmzcom1::tables;
    in = dir / "in.har";
    out = dir / "out.har";
    auxwriter::write_har_file(in, [](int32_t u) {
      for (const char* h : {"XXCR", "AAAA", "BBBB", "SETH", "CCCC", "xxid", "SUBH", "WWWW"}) put(u, h, {h, "v"});
    });
    new_out();
    tables.rdhd.set(1, "aaaa");
    tables.stelfn(set("COD")) = 1;
    tables.stelhd.set(set("COD"), "SETH");
    tables.ssenfn(1) = 1;
    tables.ssenhd.set(1, "subh");
    tables.afn(1, 1) = fixed_field::fit(in.string(), 512);
    tables.afn(1, 2) = fixed_field::fit(out.string(), 512);
    // The shared units, handed out by the unit table as the opening of the files does.
    std::string e;
    qdunit("new", mzrun1.rdun, e);
    qdunit("new", mzrun1.wrun, e);
    mzrun1.fstpas = mzrun1.dowr = true;
    kvinc1.echo1 = true;
    for (size_t i = 0; i < m.statements.size(); ++i)
      if (m.statements[i].kind == "tr") trig.push_back(static_cast<int32_t>(i) + 1);
  }
  void TearDown() override {
    kopa_test::close_har(mzrun1.rdun);
    kopa_test::close_har(mzrun1.wrun);
    WritersTest::TearDown();
  }
  static void put(int32_t u, const std::string& h, const std::vector<std::string>& v) {
    std::vector<std::string> a;
    for (const auto& s : v) a.push_back(fixed_field::fit(s, 12));
    std::string e;
    putcv(u, h, a, static_cast<int32_t>(a.size()), 1, static_cast<int32_t>(a.size()), 12, "values", e);
  }
  // A new OUT as the opening of the data files leaves it: its identity header only.
  void new_out() {
    auxwriter::write_har_file(out, [](int32_t u) { put(u, "XXCR", {"created"}); });
  }
  // TRANSFER k of the model (1: BBBB, 2: all unread), with the header, destination and
  // "if header exists" flag of the table changed when given.
  outcome transfer(int32_t k, bool doud = false) {
    return run_captured([&] { mztrhd("mz", trig.at(static_cast<size_t>(k - 1)), doud, errmes); });
  }
  std::vector<std::string> out_headers() {
    kopa_test::close_har(mzrun1.wrun);
    mzrun1.lfnowr = 0;
    return headers_of(out);
  }

  std::filesystem::path in, out;
  std::vector<int32_t> trig;
};

TEST_F(Transfers, NamedHeaderToANewFile) {
  const auto r = transfer(1);
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_THAT(r.out, HasSubstr(" Transferring \"BBBB\" from file 'IN' to file 'OUT'"));
  // The new file stays open for the writes that follow, positioned at its end.
  EXPECT_EQ(mzrun1.lfnowr, 2);
  EXPECT_EQ(mzrun1.lffowr, 'h');
  EXPECT_EQ(wnmzcom1::tables.afs(1, 2), "w");
  EXPECT_EQ(mzrun1.lfnord, 1);
  EXPECT_THAT(out_headers(), ElementsAre("XXCR", "BBBB"));
  EXPECT_THAT(strings_of(out, "BBBB"), ElementsAre("BBBB", "v"));
  EXPECT_TRUE(layout_ok(out));
}

TEST_F(Transfers, AllUnreadAndAllUnwritten) {
  auto& tables = wnmzcom1::tables;
  // Unread: not the identity headers, the headers read by READs, sets and subsets, the
  // header the model writes to OUT, nor BBBB that another TRANSFER sends there.
  auto r = transfer(2);
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_THAT(r.out, HasSubstr(" Transferring unread from file 'IN' to file 'OUT'"));
  EXPECT_THAT(out_headers(), ElementsAre("XXCR", "CCCC"));
  EXPECT_TRUE(layout_ok(out));
  // Unwritten: what is read goes too.
  new_out();
  tables.trhd.set(2, " % w");
  r = transfer(2);
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_THAT(r.out, HasSubstr(" Transferring unwritten from file 'IN' to file 'OUT'"));
  EXPECT_THAT(out_headers(), ElementsAre("XXCR", "AAAA", "SETH", "CCCC", "SUBH"));
  EXPECT_THAT(strings_of(out, "SUBH"), ElementsAre("SUBH", "v"));
  EXPECT_TRUE(layout_ok(out));
  // Nothing left to transfer: the file is still closed and opened again.
  new_out();
  for (int32_t k = 1; k <= tables.numwr; ++k) tables.wrfln(k) = 2;
  tables.wrhd.set(2, "CCCC");
  tables.trhd.set(2, " % r");
  r = transfer(2);
  ASSERT_FALSE(r.stopped) << r.text;
  EXPECT_EQ(mzrun1.lfnowr, 2);
  EXPECT_THAT(out_headers(), ElementsAre("XXCR"));
}

TEST_F(Transfers, WhenNothingIsDone) {
  auto& tables = wnmzcom1::tables;
  // An absent header with "if header exists": reported, nothing copied.
  tables.trhd.set(1, "ZZZZ");
  tables.trifheaderexists.set(1, "y");
  auto r = transfer(1);
  ASSERT_FALSE(r.stopped) << r.text;
  EXPECT_THAT(r.out, HasSubstr("[Header \"ZZZZ\" does not exist. Nothing to transfer.]"));
  EXPECT_EQ(mzrun1.lfnowr, 2);
  EXPECT_THAT(out_headers(), ElementsAre("XXCR"));
  // Later passes, and runs without writes, do nothing and say nothing.
  tables.trhd.set(1, "BBBB");
  for (auto* flag : {&mzrun1.fstpas, &mzrun1.dowr}) {
    *flag = false;
    r = transfer(1);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.out, "");
    *flag = true;
  }
  cplog1.cpdoap = true;
  EXPECT_EQ(transfer(1).out, "");
  EXPECT_THAT(out_headers(), ElementsAre("XXCR"));
}

TEST_F(Transfers, ToTheUpdatedVersion) {
  auto& tables = wnmzcom1::tables;
  const auto upd = dir / "in.upd";
  auxwriter::write_har_file(upd, [](int32_t u) { put(u, "XXCR", {"created"}); });
  tables.afn(2, 1) = fixed_field::fit(upd.string(), 512);
  tables.trfln2(2) = -1;
  // Without updated data in this pass nothing happens.
  EXPECT_EQ(transfer(2, false).out, "");
  auto r = transfer(2, true);
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_THAT(r.out, HasSubstr(" Transferring unread from file 'IN' to updated file"));
  // Appended after what the file held; the model's writes to other files, and TRANSFERs
  // to them, do not count.
  EXPECT_THAT(headers_of(upd), ElementsAre("XXCR", "BBBB", "CCCC", "WWWW"));
  EXPECT_EQ(tables.flntru(1), 3);
  EXPECT_TRUE(layout_ok(upd));
  // The updated file is closed again; the original stays open for reading.
  EXPECT_EQ(mzrun1.lfnord, 1);
}

TEST_F(Transfers, AnUpdatedVersionThatCannotBeOpenedStops) {
  auto& tables = wnmzcom1::tables;
  tables.afn(2, 1) = fixed_field::fit((dir / "missing.upd").string(), 512);
  tables.trfln2(2) = -1;
  const auto r = transfer(2, true);
  ASSERT_TRUE(r.stopped) << r.out;
  EXPECT_THAT(r.text, HasSubstr("E-Updated version of file 'IN' not opened"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.upd"));
}

TEST_F(Transfers, RefusedStatementsStop) {
  auto& tables = wnmzcom1::tables;
  struct case_t {
    std::function<void()> change;
    std::string text;
  };
  const std::vector<case_t> cases = {
      {[&] { tables.trfln1(1) = 0; }, "E-FLN1 problem"},
      {[&] { tables.trfln2(1) = -2; }, "E-FLN2 problem"},
      {[&] { tables.fltyp.set(2, "old"); }, "E-FLTYP(FLN2) problem"},
      {[&] { tables.fltyp.set(1, "new"); }, "E-FLTYP(FLN1) problem"},
      {[&] { tables.flfm.set(1, "t"); }, "E-FLFM(FLN1) problem"},
      {[&] { tables.trhd.set(1, "    "); }, "E-TRHEAD is blank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TearDown();
    SetUp();
    c.change();
    const auto r = transfer(1);
    EXPECT_THAT(r.text, HasSubstr(c.text));
    EXPECT_EQ(r.exit_code, 4);
  }
  const auto r = run_captured([&] { mztrhd("mz", 1, false, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-Expect transfer here"));
}

}  // namespace

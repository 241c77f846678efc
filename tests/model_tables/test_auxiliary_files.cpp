// The auxiliary statement file: its split at the loops, its header records, and the
// naming and opening of both auxiliary files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "command_file/qdcm.h"
#include "core/fixed_field.h"
#include "core/core_services.h"
#include "core/unit_io.h"
#include "files/build_identity.h"
#include "files/closing.h"
#include "files/files_hooks.h"
#include "files/units.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/header_array_hooks.h"
#include "model_tables/auxiliary_files.h"
#include "model_tables/mslave.h"
#include "model_tables/wnmzcom1.h"

using testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

// Builds one record of the statement file.
struct rec {
  // Only the payload is kept here. The length words before and after a record come from the record
  // layer when write_record runs, so sizes compared in the tests are payload sizes.
  std::vector<std::byte> b;
  // Adds the characters alone, with no terminator or length, and returns the record itself so that
  // calls chain in field order.
  rec& text(std::string_view s) {
    for (char c : s) b.push_back(static_cast<std::byte>(c));
    return *this;
  }
  // Lays the integer down low byte first whatever the host does; 412 becomes 9c 01 00 00. The
  // shifts work on the unsigned copy so that a negative number also gives its plain bit pattern.
  rec& i4(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::byte>((u >> (8 * k)) & 0xff));
    return *this;
  }
};
// A marker record is the bare four-letter name. The data records, in contrast, open with four
// blanks, which is what tells the two apart.
rec marker(std::string_view name) { return rec().text(name); }
// A statement record has 11 bytes: four blanks, two letters of kind, the four-byte statement
// number and one qualifier, which is b or e on a loop's begin or end and blank by default.
rec statement(std::string_view kind, int32_t igno, char q = ' ') { return rec().text("    ").text(kind).i4(igno).text(std::string(1, q)); }

// Writes records through the record layer.
void write_records(const fs::path& p, const std::vector<rec>& recs) {
  // Replacing lets one test write the same path again, as the header cases do with m.axs. A failed
  // ASSERT leaves only this helper, so the calling test would go on with an incomplete file.
  unit_io::open_options o;
  o.status = "replace";
  o.form = "unformatted";
  std::string msg;
  ASSERT_EQ(unit_io::open(40, p.string(), o, msg), 0) << msg;
  for (const auto& r : recs) ASSERT_EQ(unit_io::write_record(40, r.b), 0);
  // Unit 40 has to be free again before the next call, and the code under test opens the file by
  // name on a unit of its own.
  unit_io::close(40, false);
}

// Reads back every record of a unit open for reading.
std::vector<std::vector<std::byte>> read_all(int32_t unit) {
  // Reading starts wherever the unit stands, without a rewind. Any status other than ok ends the
  // loop, so a read error looks like the end of the file and shows only as missing records in the
  // comparison.
  std::vector<std::vector<std::byte>> out;
  std::vector<std::byte> r;
  while (unit_io::read_record(unit, r) == unit_io::iostat_ok) out.push_back(r);
  return out;
}

// The header records of a statement file; version and the last count (NUMCP) chosen.
std::vector<rec> header_records(int32_t version, int32_t numcp) {
  // The order is fixed because tests edit the list by index: 0 and 1 are the version group, 2 to 7
  // the BENF group, 8 and 9 the KVEN group, 10 to 15 the BPNF group, with the counts at 12 and the
  // date last. Inserting a record means adjusting those tests.
  std::vector<rec> h;
  h.push_back(marker("XSVN"));
  h.push_back(rec().text("    ").i4(version));
  h.push_back(marker("BENF"));
  h.push_back(rec().text("    ").i4(1).i4(2).i4(3).i4(4));
  h.push_back(rec().text("    ").i4(235).i4(412).i4(0));
  h.push_back(rec().text("    ").i4(17));
  h.push_back(rec().text("    ").i4(84));
  h.push_back(rec().text("    ").i4(5).i4(6));
  h.push_back(marker("KVEN"));
  rec kv = rec().text("    ");
  // The nine limits run from 101 to 109, all different, so a field filled from the wrong position
  // is noticed: mxkvrs must be 101 and mxkvstr 109.
  for (int k = 1; k <= 9; ++k) kv.i4(100 + k);
  h.push_back(kv);
  h.push_back(marker("BPNF"));
  rec flags = rec().text("    ");
  for (int k = 1; k <= 17; ++k) flags.i4(k % 3 == 0 ? 1 : 0);  // every third flag true
  h.push_back(flags);
  rec counts = rec().text("    ");
  // Count k holds 10 times k, so a value tells its own position: numcs is 10, numds as the ninth
  // is 90, numtr as the fourteenth is 140. The fifteenth is the caller's numcp.
  for (int k = 1; k <= 14; ++k) counts.i4(10 * k);
  counts.i4(numcp);
  h.push_back(counts);
  h.push_back(rec().text("    ").i4(1).i4(2).i4(3).i4(4).i4(5));
  // Texts are blank-padded to their full width, 512 here and 40 for the date, since the records
  // have a fixed length.
  h.push_back(rec().text("    ").text(fixed_field::fit("kopa.inf", 512)));
  h.push_back(rec().text("    ").text(fixed_field::fit("11:12:13 on 14-Dec-2026", 40)));
  return h;
}

// Gives each test its own directory with a separate tmp inside it. The statement files are written
// to dir and the split puts its loop files in tmp, so counting the entries of tmp counts loop
// files alone.
class AuxiliaryFiles : public kopa_test::run_state {
 protected:
  void SetUp() override {
    run_state::SetUp();
    // Registration follows the base set-up, the same order that is needed wherever a test starts
    // its state afresh: reset first, then hooks and tool-chain code.
    register_services();
    dir = kopa_test::make_test_dir("model_tables");
    tmp = dir / "tmp";
    fs::create_directories(tmp);
    // The temporary directory counts as known only with this flag; the string beside it is
    // blank-padded to 512 characters.
    qdbas1_variables.envvaluetempknown = true;
    qdbas1_variables.envvaluetempasstring = fixed_field::fit(tmp.string(), 512);
  }
  void TearDown() override {
    run_state::TearDown();
    kopa_test::remove_test_dir(dir);
  }
  // The file layer's services and this build's tool-chain code (opening checks it).
  static void register_services() {
    files_register_hooks();
    header_array_register_hooks();
    std::string errmes;
    qdscmp(errmes);
  }
  // Obtains a unit number without opening anything; the tests pass it to the code that does the
  // opening.
  int32_t new_unit() {
    int32_t u = 0;
    std::string e;
    qdunit("new", u, e);
    return u;
  }
  // Counts the directory's direct entries by walking from the first to the end iterator;
  // subdirectories are not entered.
  size_t files_in_tmp() { return static_cast<size_t>(std::distance(fs::directory_iterator(tmp), fs::directory_iterator())); }
  fs::path dir, tmp;
};

// The list of units is 1-based and its first entry is the statement file's own unit, so a file
// without loops still gives a list of one. The split leaves that unit closed, and the file must be
// opened again to be read.
TEST_F(AuxiliaryFiles, WithoutLoopsOnlyTheStatementFileRemains) {
  const fs::path p = dir / "m.axs";
  write_records(p, {marker("BCBC"), statement("st", 1), statement("rd", 2)});
  const int32_t axsun = new_unit();
  axs_splitting::split_axs_loops(axsun, p.string());
  ASSERT_EQ(qd_list_int::list_int_size(axs_splitting::unit_list), 1);
  EXPECT_EQ(qd_list_int::list_int_get(axs_splitting::unit_list, 1), axsun);
  EXPECT_FALSE(unit_io::is_open(axsun));
  EXPECT_TRUE(fs::exists(p));
  EXPECT_EQ(files_in_tmp(), 0u);
}

// An inner loop's begin goes both to the enclosing loop's file and to its own, its end to its own
// only. Here statement 4 is in both files, 6 only in the inner one, and the outer file goes on
// with 7. Statement 9 stands after both loops and is in neither.
TEST_F(AuxiliaryFiles, NestedLoopsSplitIntoOneFilePerLoop) {
  const fs::path p = dir / "m.axs";
  rec big;  // far longer than any fixed copy buffer
  big.text(std::string(100000, 'x'));
  // Has a loop record's length and its b qualifier, so a split that looked at those without
  // checking the kind would open a third loop file.
  rec other_eleven = statement("zz", 99, 'b');  // 11 bytes but no loop statement
  write_records(p, {marker("BCBC"), statement("st", 1), statement("lp", 2, 'b'), statement("fm", 3),
                    statement("lp", 4, 'b'), big, other_eleven, statement("lp", 6, 'e'), statement("wr", 7),
                    statement("lp", 8, 'e'), statement("ds", 9)});
  // The split copies from the statement file and must not shorten or extend it, hence the size
  // taken before and compared after.
  const auto before = fs::file_size(p);
  const int32_t axsun = new_unit();
  axs_splitting::split_axs_loops(axsun, p.string());
  EXPECT_EQ(fs::file_size(p), before);
  ASSERT_EQ(qd_list_int::list_int_size(axs_splitting::unit_list), 3);
  EXPECT_EQ(files_in_tmp(), 2u);
  // Entries after the first follow the order in which the loops begin: the outer loop is 2, the
  // inner one 3.
  const int32_t outer = qd_list_int::list_int_get(axs_splitting::unit_list, 2);
  const int32_t inner = qd_list_int::list_int_get(axs_splitting::unit_list, 3);
  // The loop units are read without opening or rewinding them, so this also checks that the split
  // leaves them open at their first record.
  EXPECT_EQ(read_all(outer), (std::vector<std::vector<std::byte>>{statement("lp", 2, 'b').b, statement("fm", 3).b,
                                                                   statement("lp", 4, 'b').b, statement("wr", 7).b,
                                                                   statement("lp", 8, 'e').b}));
  EXPECT_EQ(read_all(inner), (std::vector<std::vector<std::byte>>{statement("lp", 4, 'b').b, big.b, other_eleven.b,
                                                                   statement("lp", 6, 'e').b}));

  // The loop table's entries point to the files: a begin to its own, an end to the enclosing one.
  auto& tables = wnmzcom1::tables;
  // The table lists begins and ends in statement order: outer begin, inner begin, inner end, outer
  // end. Assigning works like a stack, so the first end returns to the outer file and the second
  // to the statement file's unit.
  const char types[] = {'b', 'b', 'e', 'e'};
  for (int i = 0; i < 4; ++i) tables.loopigarray[static_cast<size_t>(i)].beginendtype = types[i];
  tables.numloopig = 4;
  axs_splitting::assign_loop_axs_files(4);
  EXPECT_EQ(tables.loopigarray[0].switch_axsun, outer);
  EXPECT_EQ(tables.loopigarray[1].switch_axsun, inner);
  EXPECT_EQ(tables.loopigarray[2].switch_axsun, outer);
  EXPECT_EQ(tables.loopigarray[3].switch_axsun, axsun);

  // Loop files go when closed.
  std::string e;
  // Even a close that asks to keep the file removes it, because loop files are temporary.
  clfile(outer, "keep", e);
  clfile(inner, "keep", e);
  EXPECT_EQ(files_in_tmp(), 0u);
}

// A stop in the middle of a run must clear the loop files too, while the statement file itself
// stays.
TEST_F(AuxiliaryFiles, LoopFilesAreRemovedWhenTheRunStops) {
  const fs::path p = dir / "m.axs";
  write_records(p, {statement("lp", 1, 'b'), statement("fm", 2), statement("lp", 3, 'e')});
  const int32_t axsun = new_unit();
  axs_splitting::split_axs_loops(axsun, p.string());
  EXPECT_EQ(files_in_tmp(), 1u);
  // A loop table with an end too few.
  auto& tables = wnmzcom1::tables;
  // One begin without its end leaves the stack of loops unfinished, which is an internal error
  // with exit code 4.
  tables.loopigarray[0].beginendtype = 'b';
  tables.numloopig = 1;
  // The capture turns the stop into an outcome with its output and exit code, so the checks on the
  // files can run afterwards.
  auto r = kopa_test::run_captured([] { axs_splitting::assign_loop_axs_files(1); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.out, HasSubstr("Stack not done")) << r.out;
  EXPECT_EQ(files_in_tmp(), 0u);
  EXPECT_TRUE(fs::exists(p));
}

TEST_F(AuxiliaryFiles, ATrailingLengthUnlikeTheLeadingOneStopsAndLeavesNoFiles) {
  const fs::path p = dir / "m.axs";
  // The loop begin comes before the damaged record so that a loop file already exists when the
  // read fails; otherwise the check for an empty tmp would prove nothing.
  write_records(p, {statement("lp", 1, 'b'), statement("fm", 2)});
  {  // one more record whose trailing length word is wrong
    // Written past the record layer, which would put matching lengths around the data. Appending
    // keeps the two good records in front.
    std::ofstream f(p, std::ios::binary | std::ios::app);
    // The leading length says 3, three letters follow, and the trailing length says 4.
    const unsigned char bad[] = {3, 0, 0, 0, 'a', 'b', 'c', 4, 0, 0, 0};
    f.write(reinterpret_cast<const char*>(bad), sizeof bad);
  }
  const int32_t axsun = new_unit();
  auto r = kopa_test::run_captured([&] { axs_splitting::split_axs_loops(axsun, p.string()); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr("(IOSTAT value is 17.)")) << r.out;
  EXPECT_THAT(r.out, HasSubstr("ERROR RETURN FROM ROUTINE:SPLIT_AXS_LOOPS"));
  EXPECT_EQ(files_in_tmp(), 0u);
  EXPECT_TRUE(fs::exists(p));
}

TEST_F(AuxiliaryFiles, AMissingStatementFileStopsTheSplit) {
  const int32_t axsun = new_unit();
  // The split takes the full name with its extension and repeats it in the message, so the whole
  // path can be checked.
  const std::string name = (dir / "none.axs").string();
  auto r = kopa_test::run_captured([&] { axs_splitting::split_axs_loops(axsun, name); });
  EXPECT_TRUE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr("E-Unable to open essential file " + name)) << r.out;
}

// For tests of mzraxs, which takes a unit already open at its first record and does not open the
// file itself.
class HeaderRecords : public AuxiliaryFiles {
 protected:
  int32_t open_axs(const std::vector<rec>& recs) {
    const fs::path p = dir / "m.axs";
    write_records(p, recs);
    const int32_t u = new_unit();
    unit_io::open_options o;
    o.status = "old";
    o.form = "unformatted";
    std::string msg;
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_EQ(unit_io::open(u, p.string(), o, msg), 0) << msg;
    return u;
  }
};

TEST_F(HeaderRecords, CountsFlagsAndTextsAreReadBack) {
  // Groups in any order, statements between them.
  auto recs = header_records(62, 0);
  // Puts records 8 to 15 first, then a statement, then 0 to 7, so the version group comes last but
  // one. The reader has to look for each marker instead of relying on position.
  std::vector<rec> shuffled(recs.begin() + 8, recs.end());
  shuffled.push_back(statement("st", 1));
  shuffled.insert(shuffled.end(), recs.begin(), recs.begin() + 8);
  const int32_t u = open_axs(shuffled);
  axs_header_t h;
  // Starts as true so that the false expected below can only come from mzraxs, which clears it
  // when numcp is 0.
  bool pgdocp = true;
  std::string errmes;
  mzraxs(u, 62, h, pgdocp, errmes);
  EXPECT_EQ(h.vnofl, 62);
  EXPECT_EQ((std::vector<int32_t>{h.numcvc, h.xcvcsn, h.numbvc, h.xbvcsn}), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(h.numig, 235);
  EXPECT_EQ(h.tcsrig, 412);
  EXPECT_EQ(h.numin, 17);
  EXPECT_EQ(h.numfm, 84);
  EXPECT_EQ(h.topvcoccinfo, 6);
  EXPECT_EQ(h.mxkvrs, 101);
  EXPECT_EQ(h.mxkvstr, 109);
  EXPECT_FALSE(h.pgdods);
  EXPECT_TRUE(h.pgdoud);
  EXPECT_FALSE(h.pgdowr);  // flags 3, 6, 9, 12 and 15 are true
  EXPECT_TRUE(h.ndewk);
  EXPECT_TRUE(h.oldtx);
  EXPECT_FALSE(h.allexs);
  EXPECT_EQ(h.numcs, 10);
  EXPECT_EQ(h.numds, 90);
  EXPECT_EQ(h.ncsstn, 120);
  EXPECT_EQ(h.numtr, 140);
  EXPECT_EQ(h.neqstp, 5);
  EXPECT_EQ(fixed_field::rtrim(h.inffil), "kopa.inf");
  EXPECT_EQ(fixed_field::rtrim(h.datexs), "11:12:13 on 14-Dec-2026");
  EXPECT_FALSE(pgdocp);  // no complementarities
  // These fields repeat values read above under a second name: the ninth count, the number of
  // statements, the thirteenth count and the pgdowr flag.
  EXPECT_EQ(h.numdso, 90);
  EXPECT_EQ(h.numigo, 235);
  EXPECT_EQ(h.naspg, h.numas);
  EXPECT_EQ(h.dowro, h.pgdowr);
}

TEST_F(HeaderRecords, ComplementaritiesLeaveTheCallersFlag) {
  const int32_t u = open_axs(header_records(62, 2));
  axs_header_t h;
  // Both starting values are tried, because a reader that set the flag to a constant would pass
  // with one of them. The count of 2 is what separates this from the case where the flag is
  // cleared.
  for (bool start : {true, false}) {
    bool pgdocp = start;
    std::string errmes;
    // The previous pass has read through the header, so the second needs the unit back at its
    // start.
    unit_io::rewind(u);
    mzraxs(u, 62, h, pgdocp, errmes);
    EXPECT_EQ(pgdocp, start);
  }
}

TEST_F(HeaderRecords, AnotherVersionStops) {
  const int32_t u = open_axs(header_records(61, 0));
  axs_header_t h;
  bool pgdocp = true;
  std::string errmes;
  auto r = kopa_test::run_captured([&] { mzraxs(u, 62, h, pgdocp, errmes); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  // The positions of the five message parts are compared below, so their order is checked and not
  // just their presence.
  const auto a = r.out.find(" [RQVNO=62 but version number on AXS/KVS file is 61.]");
  const auto b = r.out.find("%% This AXS/KVS file must have been written by a different version of MERIX.");
  const auto c = r.out.find("It is not compatible with the program you are running.");
  const auto d = r.out.find("You need to rerun the current version of MERIX first.");
  const auto e = r.out.find("E-Incompatible Auxiliary files");
  ASSERT_NE(a, std::string::npos) << r.out;
  // A part that is not found has the position npos, the largest value, and so breaks the
  // comparison with the part after it. The last part has none after it and needs its own test.
  EXPECT_TRUE(a < b && b < c && c < d && d < e && e != std::string::npos) << r.out;
}

TEST_F(HeaderRecords, MissingOrShortHeaderRecordsStop) {
  struct tc {
    const char* what;
    std::vector<rec> recs;
    const char* expected;
  };
  auto no_version = header_records(62, 0);
  // Without the version group the file is reported as incompatible, not as lacking a header.
  no_version.erase(no_version.begin(), no_version.begin() + 2);
  auto no_kven = header_records(62, 0);
  no_kven.erase(no_kven.begin() + 8, no_kven.begin() + 10);
  auto short_counts = header_records(62, 0);
  // Leaves 8 bytes where the fifteen counts need 64, so the read itself fails.
  short_counts[12] = rec().text("    ").i4(1);
  auto ends_early = header_records(62, 0);
  ends_early.pop_back();
  for (auto& c : std::vector<tc>{{"no version", no_version, "Incompatible Auxiliary files"},
                                 {"no KVEN", no_kven, "unable to find header 'KVEN'"},
                                 {"short record", short_counts, "ERROR RETURN FROM ROUTINE:MZRAXS"},
                                 {"end of file", ends_early, "ERROR RETURN FROM ROUTINE:MZRAXS"}}) {
    // A stop leaves its state behind, so each case begins anew. The hooks have to be registered
    // again after the reset.
    state_registry::reset_all();
    kopa_test::set_startup_store();
    register_services();
    const int32_t u = open_axs(c.recs);
    axs_header_t h;
    bool pgdocp = true;
    std::string errmes = "E-reading the statement file";
    auto r = kopa_test::run_captured([&] { mzraxs(u, 62, h, pgdocp, errmes); });
    EXPECT_TRUE(r.stopped) << c.what;
    EXPECT_THAT(r.out, HasSubstr(c.expected)) << c.what << "\n" << r.out;
  }
}

// Tests mzoaxf, which finds the names, opens both files, splits the statement file and prints the
// date from the table file.
class OpeningAuxiliaryFiles : public AuxiliaryFiles {
 protected:
  // name.axs with one loop, and name.axt holding the creation date.
  void write_pair(const fs::path& stem) {
    // The stem has no extension; both are added here, just as mzoaxf adds them to the names it
    // settles on.
    auto recs = header_records(62, 0);
    recs.push_back(marker("BCBC"));
    recs.push_back(statement("lp", 1, 'b'));
    recs.push_back(statement("lp", 2, 'e'));
    write_records(stem.string() + ".axs", recs);
    unit_io::open_options o;
    o.status = "replace";
    o.form = "unformatted";
    // The table file is a header-array file, written as a byte stream from position 1 instead of
    // through the record layer.
    o.access = "stream";
    std::string msg;
    ASSERT_EQ(unit_io::open(41, stem.string() + ".axt", o, msg), 0) << msg;
    har_stream::set_pos(41, 1);
    har_files::ensure_har_file_index(41);
    std::vector<std::string> date{fixed_field::fit("10:00:00 on 01-Dec-2026", 40)};
    std::string errmes;
    putcv(41, "DTXT", date, 1, 1, 1, 40, "date", errmes);
    unit_io::close(41, false);
  }
  struct opened {
    // Names are fixed at 512 characters and all blank means that none was given. A test that fills
    // them in beforehand gets those names used.
    std::string axsfil = std::string(512, ' '), axtfil = std::string(512, ' ');
    int32_t axsun = 0, axtun = 0;
    bool axsop = false, axtop = false;
  };
  // The results come back through f even when the run stops; iscmdf tells mzoaxf whether there is
  // a command file to take the names from.
  kopa_test::outcome open_them(opened& f, bool iscmdf) {
    return kopa_test::run_captured([&] {
      std::string errmes;
      mzoaxf("mz", f.axsfil, f.axtfil, f.axsun, f.axtun, f.axsop, f.axtop, iscmdf, errmes);
    });
  }
};

TEST_F(OpeningAuxiliaryFiles, AProgramFindsTheFilesUnderItsOwnName) {
  write_pair(dir / "KOPA");
  qdbas1_variables.programfullpathnameknown = true;
  // The extension of the program's path is dropped, so KOPA.EXE leads to KOPA.axs and KOPA.axt.
  // The names handed back carry no extension.
  qdbas1_variables.programfullpathname = fixed_field::fit((dir / "KOPA.EXE").string(), 512);
  opened f;
  auto r = open_them(f, false);
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(fixed_field::rtrim(f.axsfil), (dir / "KOPA").string());
  EXPECT_EQ(f.axtfil, f.axsfil);
  EXPECT_TRUE(f.axsop && f.axtop);
  EXPECT_TRUE(unit_io::is_open(f.axsun) && unit_io::is_open(f.axtun));
  const auto s = r.out.find("Auxiliary Statement File\n  ---------------------");
  const auto t = r.out.find("Auxiliary Table File\n  -----------------");
  const auto d = r.out.find("Auxiliary Table File was created by MERIX 10:00:00 on 01-Dec-2026");
  EXPECT_TRUE(s != std::string::npos && s < t && t < d && d != std::string::npos) << r.out;
  // The loop went to its own file; the statement file is read again from its start.
  EXPECT_EQ(qd_list_int::list_int_size(axs_splitting::unit_list), 2);
  EXPECT_EQ(files_in_tmp(), 1u);
  axs_header_t h;
  bool pgdocp = true;
  std::string errmes;
  mzraxs(f.axsun, 62, h, pgdocp, errmes);
  EXPECT_EQ(h.numig, 235);
}

TEST_F(OpeningAuxiliaryFiles, TheCommandFileNamesThemUnlessTheRunIsAServant) {
  // "Auxiliary files = <name> ;" in the store.
  std::string errmes;
  const std::string stmt = "auxiliary files = " + (dir / "viacmf").string() + " ;";
  // The store is allocated before its fields are filled. Statement 1 is then described by its
  // first and last character in cmch, both counted from 1 and inclusive, so its end equals the
  // length of the text.
  qdcm::qdalcm('p', 1, static_cast<int32_t>(stmt.size()), errmes);
  qdcm::state.cmch = stmt;
  qdcm::state.cmst[1] = 1;
  qdcm::state.cmen[1] = static_cast<int32_t>(stmt.size());
  qdcm::state.ncm = 1;
  write_pair(dir / "viacmf");
  opened f;
  auto r = open_them(f, true);
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(fixed_field::rtrim(f.axsfil), (dir / "viacmf").string());

  // A servant takes its master's names.
  kopa_test::fresh_run();
  register_services();
  qdbas1_variables.envvaluetempknown = true;
  qdbas1_variables.envvaluetempasstring = fixed_field::fit(tmp.string(), 512);
  // With this hook answering true, the names come from mslave even though the call still says
  // there is a command file.
  core_services.isslave = [] { return true; };
  // No files of this name exist, so the open fails on purpose and the message shows which name was
  // tried.
  mslave::thisslavexsfile = fixed_field::fit((dir / "servant").string(), 512);
  mslave::thisslavextfile = fixed_field::fit((dir / "servant").string(), 512);
  opened g;
  auto s = open_them(g, true);
  EXPECT_TRUE(s.stopped);
  EXPECT_THAT(s.out, HasSubstr("%% Unable to open Auxiliary Statement file: " + (dir / "servant").string() + ".axs"))
      << s.out;
  // The servant names are cleared explicitly so that they do not reach later tests.
  mslave::reset_auxiliary_names_for_tests();
}

TEST_F(OpeningAuxiliaryFiles, AMissingTableFileStopsAfterTheStatementFileIsSplit) {
  write_pair(dir / "m");
  fs::remove(dir / "m.axt");
  opened f;
  fixed_field::assign(f.axsfil, (dir / "m").string());
  fixed_field::assign(f.axtfil, (dir / "m").string());
  auto r = open_them(f, false);
  EXPECT_TRUE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr("%% Unable to open Auxiliary Table file: " + (dir / "m").string() + ".axt"))
      << r.out;
  EXPECT_THAT(r.out, HasSubstr("E-Unable to open Auxiliary Table file"));
  EXPECT_EQ(files_in_tmp(), 0u);  // the loop file went with the stop
}

}  // namespace

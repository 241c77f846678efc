// The READ, WRITE and DISPLAY executor: which statements run in which pass, the echo
// lines, which routine receives a statement and with what, the switching of the shared
// read and write units, GAMS writes end to end, and the failures. The routines that move
// values are watched through the executor's record of callees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/mzdebg.h"
#include "header_array/classic_writes.h"
#include "model_tables/psimmod1.h"
#include "../support/rw_statement_fixture.h"
#include "reads_writes/read_write_executor.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using kopa_test::line_index;
using kopa_test::run_captured;
using strings = std::vector<std::string>;
namespace rwe = read_write_executor;

std::string trim(std::string_view s) { return std::string(fixed_field::rtrim(s)); }

// COM (agri, manu), REG (north, south); C1(COM,REG) real with a label, N3(COM,REG,COM) and
// N2(COM,REG) integer. Logical files IN (header array, read), OUT (text), HOUT (header
// array) and G (GAMS), all bound to files in the test folder.
class Executor : public kopa_test::RwStatementTest {
 protected:
  // The model is built first, then its tables are adjusted for these tests, and the files are
  // created and bound before a statement runs. The shared read and write units are real ones,
  // since the executor opens and closes files on them itself. What moves values is replaced by
  // recorders at the end.
  void SetUp() override {
    RwStatementTest::SetUp();
    auxwriter::model_builder b;
    in = b.file("IN", "old");
    out = b.file("OUT", "new");
    hout = b.file("HOUT", "new");
    gms = b.file("G", "new");
    com = b.fixed_set("COM", "commodities", {{"agri", ""}, {"manu", ""}});
    reg = b.fixed_set("REG", "regions", {{"north", ""}, {"south", ""}});
    sub = b.fixed_set("SUB", "", {{"manu", ""}});
    b.subset("SUB", "COM");
    c1 = b.coefficient("C1", "my label", {"COM", "REG"});
    n3 = b.integer_coefficient("N3", "", {"COM", "REG", "COM"});
    n2 = b.integer_coefficient("N2", "", {"COM", "REG"});
    map = b.mapping("MAP", "", "COM", "REG");
    // The builder numbers statements separately for READ, WRITE and DISPLAY, so rd_c1, wr_out and
    // ds_c1 are all 1. The executor takes the number of a statement's group instead, which the
    // tests get from group_of with the kind and this number.
    rd_c1 = b.read("C1", "IN", "C001");           // READ 1
    wr_out = b.write("C1", "OUT", "TXT1");             // WRITE 1
    wr_hout = b.write("C1", "HOUT", "C1HD");       // WRITE 2
    ds_c1 = b.display("C1");                       // DISPLAY 1
    wr_g = b.write("C1", "G", "GMS1");               // WRITE 3
    wr_n3 = b.write("N3", "HOUT", "N3HD");         // WRITE 4
    wr_n2 = b.write("N2", "HOUT", "N2HD");         // WRITE 5
    wr_n3t = b.write("N3", "OUT", "TXT2");             // WRITE 6
    wr_n2g = b.write("N2", "G", "GMS2");             // WRITE 7
    rd_map = b.read("MAP", "IN", "MAPH");            // READ 2
    build_model(b);
    place_only_subset_map({2});  // SUB is element 2 of COM
    auto& tables = wnmzcom1::tables;
    tables.flfm(out) = "t";
    tables.flfm(gms) = "g";
    tables.fltoo(out) = "col";
    tables.flspsp(out) = ";";
    tables.rdinit(rd_c1) = "y";  // read in the preliminary pass and the first calculation
    // The file holds MAPH and nothing else. C001 is left out on purpose: the recorder accepts a
    // read of it, and the test of a header that may be absent relies on it not being there. The
    // names are in the order "south", "NORTH" to give the positions 2 and 1 and to try a
    // difference in letter case.
    auxwriter::write_har_file(dir / "in.har", [](int32_t u) {
      std::string e;
      const strings names{fixed_field::fit("south", 12), fixed_field::fit("NORTH", 12)};
      putcv(u, "MAPH", names, 2, 1, 2, 12, "mapping", e);
    });
    auxwriter::write_har_file(dir / "hout.har", [](int32_t) {});
    // The output files must exist before a write: the executor stops with "E-New file not opened"
    // when out.txt has been removed.
    kopa_test::write_file(dir / "out.txt", "");
    kopa_test::write_file(dir / "g.gms", "");
    bind(in, "in.har");
    bind(out, "out.txt");
    bind(hout, "hout.har");
    bind(gms, "g.gms");
    for (int32_t ig = 1; ig <= tables.numig; ++ig) tables.doig(ig) = "y";
    qduni2("new", mzrun1.rdun, std::string_view("RDUN"), errmes);
    qduni2("new", mzrun1.wrun, std::string_view("WRUN"), errmes);
    // A number unlike the two shared units, so that a display can be told from a write by the unit
    // the value mover receives.
    mzrun1.dspun = 77;
    mzrun1.dowr = true;
    ordinary_pass();
    watch();
  }
  // A non-zero lfnowr or lfnord means that a file is still open on the shared unit. A test that
  // closes the unit itself, or whose run stopped and so closed the files, has to set the number to
  // 0, or the unit would be closed a second time here.
  void TearDown() override {
    if (mzrun1.lfnowr != 0) clseq(mzrun1.wrun, "keep", errmes);
    if (mzrun1.lfnord != 0) clseq(mzrun1.rdun, "keep", errmes);
    RwStatementTest::TearDown();
  }

  // The table holds file names blank-filled to 512 characters.
  void bind(int32_t f, const std::string& file) {
    wnmzcom1::tables.afn(1, f) = fixed_field::fit((dir / file).string(), 512);
  }
  // The pass of the first step of the first calculation, echoed.
  static void ordinary_pass() {
    // These three functions are static so that the table of cases can hold them as plain
    // functions. The other two start from this one, which sets the same flags again whatever pass
    // ran before.
    kvinc1.prelim = false;
    kvinc1.echo1 = true;
    mzrun1.calc1 = mzrun1.fstpas = true;
    mzrun1.kstep = mzrun1.ksint = mzrun1.ksinta = 1;
  }
  static void preliminary_pass() {
    ordinary_pass();
    kvinc1.prelim = true;
    mzrun1.kstep = 0;
  }
  // Only the step number moves on to 2. The subinterval counters stay at 1, while calc1 and fstpas
  // say that the first calculation and the first pass are over.
  static void second_step() {
    ordinary_pass();
    mzrun1.calc1 = mzrun1.fstpas = false;
    mzrun1.kstep = 2;
  }

  // Every callee records its call in `calls`; the value mover keeps its request, and
  // fills caller arrays from the coefficient's storage.
  void watch() {
    // The recorders hold a pointer to this test object, so they have to be installed anew for each
    // test, as SetUp does.
    auto& callees = rwe::callees;
    callees.mzrdpcu = [this](int32_t unit, char filetype, std::string_view header, std::string_view, int32_t csno,
                       const std::array<int32_t, 7>&, const std::array<int32_t, 7>&, bool, std::string_view chstel,
                       bool, std::string& txoo, std::string&) {
      calls.push_back("mzrdpcu " + std::to_string(unit) + " " + filetype + " " + std::string(header) + " " +
                      std::to_string(csno) + " " + std::string(chstel));
      // Stands for the order that a real read reports back. The executor keeps its first letter,
      // "s", in rdtxor.
      txoo = "sso";
    };
    callees.mzwcvva = [this](const value_mover::move_request& r, std::string&) {
      calls.push_back("mzwcvva " + std::string(r.writeto));
      // The braces fill struct move by position, so this list and the members of the struct must
      // keep the same order.
      moves.push_back({std::string(r.writeto), std::string(r.txoo), std::string(r.datsep), std::string(r.headin),
                       r.thiswrun, r.writereal, r.writetextarrayheading, r.argsetno, r.argeltno});
      names.push_back(std::string(r.speclname));
      // A GAMS write asks for the values in an array of its own and then writes them out, so a
      // recorder that left the array alone would give wrong output. The whole coefficient is
      // copied, which needs an array at least as long as its storage. Integers are converted on
      // the way, and only when reals were asked for.
      if (!r.outarray.empty()) {
        const auto& v = wnmzcom1::tables.kvsinglevectargetarr(r.csvcno).vector;
        if (v.allocated()) std::copy(v.data().begin(), v.data().end(), r.outarray.begin());
        const auto& iv = wnmzcom1::tables.kvintvectargetarr(r.csvcno).vector;
        if (iv.allocated() && r.writereal) std::copy(iv.data().begin(), iv.data().end(), r.outarray.begin());
      }
    };
    // The brackets make an empty long name visible in the recorded text, as in "TXT1 []".
    callees.mzwse = [this](char form, int32_t unit, int32_t set, std::string_view header, std::string_view lname,
                     std::string&) {
      calls.push_back(std::string("mzwse ") + form + " " + std::to_string(unit) + " " + std::to_string(set) + " " +
                      std::string(header) + " [" + trim(lname) + "]");
    };
    callees.mzwase = [this](char, int32_t, bool, bool, std::string&) { calls.push_back("mzwase"); };
    callees.mzwmap = [this](const mapping_write&, std::string&) { calls.push_back("mzwmap"); };
    callees.mzwrtbl = [this](int32_t igno, int32_t wrno, int32_t, std::string&) {
      calls.push_back("mzwrtbl " + std::to_string(igno) + " " + std::to_string(wrno));
    };
    callees.mzhwct2 = [this](int32_t, std::string_view, char, int32_t, const std::array<int32_t, 15>&, std::string_view,
                       std::string_view, const std::array<int32_t, 15>&, const std::array<int32_t, 15>&,
                       std::string&) { calls.push_back("mzhwct2"); };
    callees.mzutca = [this](int32_t csno, bool, std::span<const int32_t>, std::span<const int32_t>, bool, int32_t,
                      std::string&) { calls.push_back("mzutca " + std::to_string(csno)); };
    // Recorded as "release" with the group's number. Tests use it to see that memory is given back
    // after a statement, and that nothing is released when the statement was brought forward or
    // did not run.
    callees.mzchmemaftig = [this](int32_t igno, std::string&) { calls.push_back("release " + std::to_string(igno)); };
  }

  // The argument selects more than the group: -ig asks for updated values and numig + ig runs the
  // statement as brought forward. The records are emptied first, so they describe this run alone.
  kopa_test::outcome run(int32_t ig) {
    calls.clear();
    moves.clear();
    names.clear();
    return run_captured([&] { mzdorwd(ig, errmes); });
  }

  int32_t in = 0, out = 0, hout = 0, gms = 0, com = 0, reg = 0, sub = 0, c1 = 0, n3 = 0, n2 = 0, map = 0, rd_map = 0;
  int32_t rd_c1 = 0, wr_out = 0, wr_hout = 0, ds_c1 = 0, wr_g = 0, wr_n3 = 0, wr_n2 = 0, wr_n3t = 0, wr_n2g = 0;
  // What the value mover received, its texts copied.
  struct move {
    std::string writeto, txoo, datsep, headin;
    int32_t thiswrun = 0;
    bool writereal = false, writetextarrayheading = false;
    std::array<int32_t, 15> argsetno{}, argeltno{};
  };
  strings calls, names;
  std::vector<move> moves;
};

TEST_F(Executor, EachStatementRunsInThePassesItsFlagsSelect) {
  auto& tables = wnmzcom1::tables;
  const int32_t read = group_of("rd", rd_c1), display = group_of("ds", ds_c1);
  const int32_t to_text = group_of("wr", wr_out), to_har = group_of("wr", wr_hout);
  // The writes and displays need an allocated coefficient. Without it a case expected to run would
  // stop.
  allocate<float>(c1, {1, 2, 3, 4});
  tables.rdfln(rd_c1) = -1;  // reads from the terminal: no file needed
  const auto terminal_write = [&] { tables.wrfln(wr_out) = -1; };
  const auto no_doig = [&] { tables.doig(read) = "n"; };
  const auto rdinit_n = [&] { tables.rdinit(rd_c1) = "n"; };
  // Each case sets the pass first and then changes the tables. Whether the statement ran is judged
  // twice: a callee was recorded, and something was echoed. A statement that is passed over must
  // leave neither.
  const struct {
    const char* what;
    std::function<void()> pass;
    std::function<void()> tables;
    int32_t group;
    bool runs;
  } cases[] = {
      {"read in the preliminary pass", preliminary_pass, [] {}, read, true},
      {"read with doig n", preliminary_pass, no_doig, read, false},
      {"read with rdinit n", preliminary_pass, rdinit_n, read, false},
      {"read in the first step", ordinary_pass, [] {}, read, true},
      {"read in the second step", second_step, [] {}, read, false},
      {"terminal write in the preliminary pass", preliminary_pass, terminal_write, to_text, true},
      {"file write in the preliminary pass", preliminary_pass, [] {}, to_text, false},
      {"display in the preliminary pass", preliminary_pass, [] {}, display, false},
      {"file write in the first step", ordinary_pass, [] {}, to_text, true},
      {"display in the first step", ordinary_pass, [] {}, display, true},
      {"header-array write in the second step", second_step, [] {}, to_har, false},
      {"text write in the second step", second_step, [] {}, to_text, false},
      {"terminal write in the second step", second_step, terminal_write, to_text, true},
      {"write in post-simulation pass 1", [] { ordinary_pass(), psimmod1.postsimpass1 = true; }, [] {}, to_text, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.pass();
    c.tables();
    const auto r = run(c.group);
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    EXPECT_EQ(!calls.empty(), c.runs) << r.out;
    EXPECT_EQ(!r.out.empty(), c.runs) << r.out;
    // Back to the model's own tables.
    tables.doig(read) = "y";
    tables.rdinit(rd_c1) = "y";
    tables.wrfln(wr_out) = out;
    psimmod1.postsimpass1 = false;
    // The write unit is shared, so a file left open by one case would change how the next one
    // starts.
    if (mzrun1.lfnowr != 0) clseq(mzrun1.wrun, "keep", errmes);
    mzrun1.lfnowr = 0;
  }
}

TEST_F(Executor, ReadsAreEchoedAndHandedOverWithTheirFile) {
  auto r = run(group_of("rd", rd_c1));
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_EQ(r.lines.back(), " Reading C1(COM,REG)");
  // The letters "wfnn" are the check-on-read settings, in the order sets, element names,
  // coefficient name and number of arguments: a different set gives a warning, a different element
  // name is fatal, and the other two are not compared.
  EXPECT_THAT(calls, ElementsAre("mzrdpcu " + std::to_string(mzrun1.rdun) + " h C001 " + std::to_string(c1) + " wfnn",
                                 "release " + std::to_string(group_of("rd", rd_c1))));
  EXPECT_EQ(wnmzcom1::tables.rdtxor(rd_c1), "s");
  // The number of the file stays recorded after the statement, because the shared unit is left
  // open on it for further reads.
  EXPECT_EQ(mzrun1.lfnord, in);
  EXPECT_EQ(wnmzcom1::tables.afs(1, in), "r");

  // A later subinterval reads nothing: updated values become current.
  mzrun1.fstpas = false;
  // Marks C1 as holding updated values. The echo then gives the bare name in quotes, and the
  // recorded call is the one that turns updated values into current ones, with no release after
  // it.
  wnmzcom1::tables.csiufm(c1) = 'y';
  r = run(group_of("rd", rd_c1));
  EXPECT_THAT(r.lines, ElementsAre(" Reading \"C1\""));
  EXPECT_THAT(calls, ElementsAre("mzutca " + std::to_string(c1)));

  // A header that may be absent and is absent.
  mzrun1.fstpas = true;
  wnmzcom1::tables.rdifheaderexists(rd_c1) = "y";
  // The statement is still echoed, followed by a note, but neither the reader nor the release is
  // called.
  r = run(group_of("rd", rd_c1));
  EXPECT_THAT(r.lines, ElementsAre(" Reading C1(COM,REG)", "   [Header \"C001\" does not exist so nothing read.]"));
  EXPECT_TRUE(calls.empty());
}

TEST_F(Executor, MappingReadsGoToTheMappingReader) {
  auto& tables = wnmzcom1::tables;
  tables.rdtp(rd_map) = "e";
  tables.rdinit(rd_map) = "y";
  // Zeros are no positions in REG, so the values found afterwards must come from the file: "south"
  // is element 2 and "NORTH" matches "north", element 1.
  allocate<int32_t>(map, {0, 0});
  const auto r = run(group_of("rd", rd_map));
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  const int echo = line_index(r, " Reading MAP(COM)");
  ASSERT_GE(echo, 0) << r.out;
  // The search starts at the echo, which proves the order of the two lines as well as their
  // presence.
  EXPECT_GT(line_index(r, "  Reading the values of set mapping 'MAP'", echo), echo) << r.out;
  EXPECT_THAT(tables.kvintvectargetarr(map).vector.data(), ElementsAre(2, 1));
  EXPECT_EQ(tables.rdtxor(rd_map), " ");
  EXPECT_TRUE(calls.empty());  // the reader keeps what later statements need
}

TEST_F(Executor, WritesAndDisplaysGoToTheValueMoverWithTheirTarget) {
  auto& tables = wnmzcom1::tables;
  allocate<float>(c1, {1, 2, 3, 4});
  allocate<int32_t>(n3, std::vector<int32_t>(8, 1));
  allocate<int32_t>(n2, std::vector<int32_t>(4, 1));
  // A negative argument fixes one element, and wrseteltisin says which set it belongs to. The
  // value mover gets the two apart: the sets are COM and REG and the element numbers 0 and 2, with
  // 0 for an argument that ranges over its set.
  tables.wrarg(2, wr_out) = -2;  // REG at "south"
  tables.wrseteltisin(2, wr_out) = reg;
  const int32_t to_text = group_of("wr", wr_out);
  auto r = run(to_text);
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_EQ(r.lines.back(), " Writing C1(COM,\"south\")");
  EXPECT_THAT(calls, ElementsAre("mzwcvva txt", "release " + std::to_string(to_text)));
  const auto& m = moves.at(0);
  EXPECT_EQ(m.thiswrun, mzrun1.wrun);
  EXPECT_EQ(m.txoo, "col");
  EXPECT_EQ(m.datsep, ";");
  EXPECT_TRUE(m.writetextarrayheading);
  EXPECT_THAT(std::vector<int32_t>(m.argsetno.begin(), m.argsetno.begin() + 3), ElementsAre(com, reg, 0));
  EXPECT_THAT(std::vector<int32_t>(m.argeltno.begin(), m.argeltno.begin() + 3), ElementsAre(0, 2, 0));
  EXPECT_EQ(mzrun1.lfnowr, out);
  EXPECT_EQ(tables.afs(1, out), "w");
  EXPECT_EQ(mzrun1.lffowr, 't');

  // The file stays open for the next write to it: gone from the folder, it is still written.
  std::filesystem::remove(dir / "out.txt");
  // If the executor opened the file again, this run would stop because out.txt is gone. It goes
  // through since lfnowr already names this file.
  r = run(group_of("wr", wr_n3t));
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_FALSE(moves.at(0).writereal);  // text files receive integers

  // Brought forward: no release afterwards.
  r = run(tables.numig + to_text);
  EXPECT_THAT(calls, ElementsAre("mzwcvva txt"));

  // Integers go to header-array files as integers up to two arguments and as reals from three. N2
  // with two arguments and N3 with three lie on either side of that limit.
  const struct {
    const char* what;
    int32_t group;
    std::string target;
    bool writereal;
  } cases[] = {{"display", group_of("ds", ds_c1), "dsp", false},
               {"integer of 3 arguments to a header-array file", group_of("wr", wr_n3), "har", true},
               {"integer of 2 arguments to a header-array file", group_of("wr", wr_n2), "har", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    r = run(c.group);
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].writeto, c.target);
    EXPECT_EQ(moves[0].writereal, c.writereal);
  }
  // The last case above was a header-array write, which uses the shared write unit. The display
  // that follows has to go to unit 77.
  EXPECT_EQ(moves[0].thiswrun, mzrun1.wrun);
  r = run(group_of("ds", ds_c1));
  EXPECT_EQ(moves.at(0).thiswrun, 77);
  EXPECT_THAT(r.lines, ElementsAre(" Displaying C1(COM,REG)"));
}

TEST_F(Executor, HeaderArrayWritesTakeTheirLongNameByRule) {
  auto& tables = wnmzcom1::tables;
  allocate<float>(c1, {1, 2, 3, 4});
  const int32_t g = group_of("wr", wr_hout);
  tables.rdlnm(rd_c1) = "long name of the read";
  // The cases build on one another: each takes away the source used before it, so that the next
  // one in line shows. The order is the statement's own name, the READ's, the label and at last
  // the coefficient's name, and the rows must not be moved.
  const struct {
    const char* what;
    std::function<void()> tables;
    std::string expected;
  } cases[] = {
      {"the statement's own", [&] { tables.wrln(wr_hout) = "given"; }, "given"},
      {"a blank one asked for", [&] { tables.wrln(wr_hout) = " % Blank long name %"; }, "%none%"},
      {"the earlier READ's", [&] { tables.wrln(wr_hout) = ""; }, "long name of the read"},
      {"the label", [&] { tables.rdlnm(rd_c1) = ""; }, "my label"},
      {"the name", [&] { tables.cslb(c1) = ""; }, "C1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.tables();
    const auto r = run(g);
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(trim(names[0]), c.expected);
    EXPECT_EQ(moves[0].headin, "C1HD");
  }
}

TEST_F(Executor, SetWritesGetTheirCommentLinesAndLongName) {
  auto& tables = wnmzcom1::tables;
  tables.wrtp(wr_out) = "s";
  // A set write keeps its set in the same table as a coefficient, with the sign reversed.
  tables.wrcsn(wr_out) = -com;
  auto r = run(group_of("wr", wr_out));
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_EQ(r.lines.back(), " Writing elements of set \"COM\"");
  EXPECT_THAT(calls, ElementsAre("mzwse t " + std::to_string(mzrun1.wrun) + " " + std::to_string(com) + " TXT1 []"));
  // Closing the unit puts the text into the file before it is read. The 0 then tells the executor
  // that no file is open on the unit.
  clseq(mzrun1.wrun, "keep", errmes);
  mzrun1.lfnowr = 0;
  EXPECT_THAT(kopa_test::read_lines(dir / "out.txt"),
              ElementsAre("", "! Elements of the set 'COM'", "! -------------------------", " "));

  tables.wrtp(wr_hout) = "s";
  // With no long name in the statement, one is formed from the word Set, the set's name and its
  // description, here "Set REG regions".
  tables.wrcsn(wr_hout) = -reg;
  tables.wrln(wr_hout) = "";
  r = run(group_of("wr", wr_hout));
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_THAT(calls, ElementsAre("mzwse h " + std::to_string(mzrun1.wrun) + " " + std::to_string(reg) +
                                 " C1HD [Set REG regions]"));

  // Updated values of a set write are refused without a stop.
  errmes.assign(70, ' ');
  r = run(-group_of("wr", wr_hout));
  EXPECT_FALSE(r.stopped);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(trim(errmes), "E-Should just write coeff if WriteUpdatedValues is true");

  // All sets go to header-array files only.
  tables.wrtp(wr_out) = "S";
  r = run(group_of("wr", wr_out));
  EXPECT_THAT(r.text, HasSubstr("E-Expect write of all sets to go to HA file"));
  mzrun1.lfnowr = 0;  // the stop closed the files
  tables.wrtp(wr_hout) = "S";
  r = run(group_of("wr", wr_hout));
  EXPECT_THAT(calls, ElementsAre("mzwase"));
}

TEST_F(Executor, GamsWritesCopyTheCoefficientAsReals) {
  allocate<float>(c1, {1.5f, 1.5f, 1.5f, 0.0f});
  // The 2 at position 2 is (manu,north), the one non-zero element, so both writes of N2 give a
  // single data line.
  allocate<int32_t>(n2, {0, 2, 0, 0});
  auto r = run(group_of("wr", wr_g));
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  r = run(group_of("wr", wr_n2g));
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_THAT(r.out, HasSubstr(" [Writing integer coefficient \"N2\" as reals.]"));
  // GAMS output takes integers as reals even with two arguments, unlike a write to a header-array
  // file.
  EXPECT_EQ(moves.at(0).writeto, "arr-nogaps");
  EXPECT_TRUE(moves.at(0).writereal);
  // The file is closed between the writes and opened again by the next one, which adds its
  // statement at the end: all three are found in the file below.
  clseq(mzrun1.wrun, "keep", errmes);
  mzrun1.lfnowr = 0;
  // Over a subset: the subset's elements with their own values.
  wnmzcom1::tables.wrarg(1, wr_n2g) = sub;
  r = run(group_of("wr", wr_n2g));
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  clseq(mzrun1.wrun, "keep", errmes);
  mzrun1.lfnowr = 0;
  EXPECT_THAT(kopa_test::read_lines(dir / "g.gms"),
              ElementsAre("", "PARAMETER C1( COM, REG)   /", " ", "\"agri\".\"north\"    0.150000000000E+01",
                          "\"manu\".\"north\"    0.150000000000E+01", "\"agri\".\"south\"    0.150000000000E+01", "",
                          "/;", "", "PARAMETER N2( COM, REG)   /", " ", "\"manu\".\"north\"    0.200000000000E+01", "",
                          "/;", "", "PARAMETER N2( SUB, REG)   /", " ", "\"manu\".\"north\"    0.200000000000E+01", "",
                          "/;"));
}

TEST_F(Executor, TablesAndColumnOrderWrites) {
  auto& tables = wnmzcom1::tables;
  allocate<float>(c1, {1, 2, 3, 4});
  tables.wrtabletype(wr_out) = "S";
  const int32_t g = group_of("wr", wr_out);
  auto r = run(g);
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_EQ(r.lines.back(), " Write(TABLE) beginning \"C1(COM,REG)\"");
  EXPECT_THAT(calls, ElementsAre("mzwrtbl " + std::to_string(g) + " " + std::to_string(wr_out), "release " + std::to_string(g)));

  // Debug option that sends the table to another writer. It is switched off straight after the run
  // and before the assertions, because a failed ASSERT would leave the test with the option still
  // on.
  mzdebg::debg[mzdebg::column_order_table_writer] = true;
  r = run(g);
  mzdebg::debg[mzdebg::column_order_table_writer] = false;
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_THAT(calls, ElementsAre("mzhwct2"));
  clseq(mzrun1.wrun, "keep", errmes);
  mzrun1.lfnowr = 0;
  // Both table writers are recorders that write nothing, so the lines found here were written by
  // the executor's own column-order output.
  EXPECT_THAT(kopa_test::read_lines(dir / "out.txt"),
              ElementsAre("", " 2  2  real col_order coefficient C1 ;", " ", "    1.0000000    !    (\"agri\",\"north\")",
                          "    2.0000000    !    (\"manu\",\"north\")", "    3.0000000    !    (\"agri\",\"south\")",
                          "    4.0000000    !    (\"manu\",\"south\")"));
}

TEST_F(Executor, StatementsThatCannotRunStop) {
  auto& tables = wnmzcom1::tables;
  // C1 is never allocated in this test, yet only the second case stops for that reason, so the
  // executor has to make the checks of the other cases before it looks at the storage. The row
  // that removes out.txt must stay behind those that write to it, since the file is not put back.
  const struct {
    const char* what;
    std::function<void()> tables;
    int32_t group;
    std::string text, line;
  } cases[] = {
      {"updated values of a read", [] {}, -group_of("rd", rd_c1), "E-Expect write when IGNOPassedIn < 0", ""},
      {"unallocated coefficient", [] {}, group_of("wr", wr_out), "E-Coefficient to be written/displayed is not allocated",
       ""},
      {"low-memory job, not brought forward", [] { mzbas1::mzbas1_vars.datamaniplowmem = true; }, group_of("wr", wr_out),
       "E-Expect this to have been done (brought forward)",
       "MZDORWD. DataManipLowMem. Write/display of \"C1\" should have been brought forward."},
      {"update mode", [&] { tables.updmod = true; }, group_of("wr", wr_out), "E-UPDMOD should be false here", ""},
      {"a file that does not open", [&] { std::filesystem::remove(dir / "out.txt"); }, group_of("wr", wr_out),
       "E-New file not opened", ""},
      {"more than 7 arguments", [&] { tables.csnind(c1) = 8; }, group_of("ds", ds_c1),
       "E-C1 has 8 arguments; statements handle at most 7", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.tables();
    const auto r = run(c.group);
    EXPECT_TRUE(r.stopped);
    EXPECT_THAT(r.text, HasSubstr(c.text));
    if (!c.line.empty()) {
      EXPECT_THAT(r.out, HasSubstr(c.line));
    }
    mzbas1::mzbas1_vars.datamaniplowmem = false;
    tables.updmod = false;
    // The cases share one set of tables, so what a row changed is undone before the next row runs.
    tables.csnind(c1) = 2;
    mzrun1.lfnowr = 0;  // the stop closed the files
  }
  // Done already in a low-memory job, or skipped under debug option 234: passed over.
  mzbas1::mzbas1_vars.datamaniplowmem = true;
  // A non-zero igdone says that the group has run already. C1 is still not allocated, so a display
  // that was not passed over would stop here.
  tables.igdone(group_of("ds", ds_c1)) = 1;
  EXPECT_FALSE(run(group_of("ds", ds_c1)).stopped);
  EXPECT_TRUE(calls.empty());
  mzbas1::mzbas1_vars.datamaniplowmem = false;
  mzdebg::debg[mzdebg::skip_unallocated_coefficients] = true;
  EXPECT_FALSE(run(group_of("ds", ds_c1)).stopped);
  mzdebg::debg[mzdebg::skip_unallocated_coefficients] = false;
  EXPECT_TRUE(calls.empty());
}

TEST_F(Executor, TerminalDataAreKeptUnderTheReadsNumber) {
  auto& tables = wnmzcom1::tables;
  preliminary_pass();
  tables.rdfln(rd_c1) = -1;
  // Stands for the unit on which data typed at the terminal are kept. The value mover must receive
  // it in place of the shared write unit.
  kvinc1.rdtun = 66;
  auto r = run(group_of("rd", rd_c1));
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].writeto, "har");
  EXPECT_EQ(moves[0].thiswrun, 66);
  // The header is the number of the READ with leading zeros, so READ 1 gives "0001". Four digits
  // end at 9999, which is why the READ numbered 10000 below is refused.
  EXPECT_EQ(moves[0].headin, "0001");
  EXPECT_EQ(names[0], "Read number 0001 from terminal");

  // A READ numbered beyond the 4-digit headers stops before anything is read.
  const int32_t g = group_of("rd", rd_c1);
  // Makes room for 10000 READs without building a model of that size. The group is then pointed at
  // statement 10000, and the entries the executor needs for it are filled by hand.
  wnmzcom1::wnmzalrd("d", 10000, errmes);
  tables.rdtxor.release();
  ASSERT_TRUE(tables.rdtxor.try_allocate(10000));
  tables.igtbn(g) = 10000;
  tables.rdcsn(10000) = c1;
  tables.rdfln(10000) = -1;
  tables.rdinit(10000) = "y";
  tables.rdarg(1, 10000) = com;
  tables.rdarg(2, 10000) = reg;
  r = run(g);
  EXPECT_TRUE(r.stopped);
  EXPECT_THAT(r.text, HasSubstr("E-READ number 10000 above 9999"));
  EXPECT_TRUE(calls.empty());
}

TEST_F(Executor, DebugOption242FramesExecutedStatementsOnly) {
  mzdebg::debg[mzdebg::frame_read_write_display] = true;
  auto r = run(group_of("ds", ds_c1));
  EXPECT_TRUE(r.stopped);  // not allocated: the frame opened, the stop ended it
  ASSERT_GE(r.lines.size(), 1u);
  EXPECT_THAT(r.lines[0], HasSubstr(" [Starting read/write/display at "));
  allocate<float>(c1, {1, 2, 3, 4});
  r = run(group_of("ds", ds_c1));
  // Exactly three lines: the frame encloses the echo and nothing else is printed.
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_THAT(r.lines[0], HasSubstr(" [Starting read/write/display at "));
  EXPECT_EQ(r.lines[1], " Displaying C1(COM,REG)");
  EXPECT_THAT(r.lines[2], HasSubstr(" [Ended read/write/display at "));
  // A display does not run in the preliminary pass, so no frame may appear for it either.
  preliminary_pass();
  EXPECT_TRUE(run(group_of("ds", ds_c1)).out.empty());
  mzdebg::debg[mzdebg::frame_read_write_display] = false;
}

}  // namespace

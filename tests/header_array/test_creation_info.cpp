// Creation information, history and version headers written on new files and read back
// when files are opened.
#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "core/qdrcon.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "har_fixture.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/creation_info.h"
#include "header_array/har_files.h"
#include "header_array/header_array_hooks.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// Each test opens its files through the file layer, so the hooks registered in SetUp must be in
// place before the first open.
class Creation : public HarTest {
 protected:
  void SetUp() override {
    HarTest::SetUp();
    header_array_register_hooks();
  }
  // Takes a fresh unit for each file. A failed open is recorded as a test failure but still
  // returns the unit, so the test goes on with it.
  int32_t open(const std::string& name, const char* status, const char* kind) {
    int32_t u = 0;
    qdunit("new", u, errmes);
    bool ok = false;
    opflpn(u, path(name), status, kind, ok, errmes);
    EXPECT_TRUE(ok) << errmes;
    return u;
  }
  void close(int32_t u) {
    std::string st;
    clseq(u, "keep", st);
  }
};

TEST_F(Creation, HeaderArrayFileCarriesItsIdentity) {
  qdseha("on", errmes);
  const int32_t u = open("c.har", "new", "header");
  har_files::ensure_har_file_index(u);
  // Both texts are exactly 60 characters (11 + 49 for the second), the length wrhist accepts. The
  // padding also lets the text read back compare equal without trimming.
  const std::vector<std::string> hist{std::string(60, 'h'), "second line" + std::string(49, ' ')};
  const std::string echo = capture([&] {
    wrcref(u, "KOPA test program", "Header", errmes);
    wrhist(u, 2, hist, 2, errmes);
    qdwpri(u, errmes);
  });
  // The identity headers must be written without a "(Written" line, yet the report switch must be
  // on once the writers return, so that later user headers are still reported.
  EXPECT_THAT(echo, Not(HasSubstr("(Written"))) << echo;
  EXPECT_TRUE(classic_writes::putcv_write_log_report);
  for (const char* h : {"XXCR", "XXCD", "XXCP", "XXHS", "XXPR"}) EXPECT_TRUE(har_files::file_has_header(u, h)) << h;
  close(u);

  const int32_t r = open("c.har", "old", "header");
  std::string o = capture([&] { rcrepw(r, "header", true, 0, errmes); });
  EXPECT_THAT(o, HasSubstr("!  This file was created at ")) << o;
  EXPECT_THAT(o, HasSubstr("KOPA test program"));
  EXPECT_THAT(o, HasSubstr("which accesses some of the routines in the QUORLAN software release"));
  EXPECT_THAT(o, HasSubstr("[The program which created this file was compiled with "));
  std::vector<std::string> back(2, std::string(60, ' '));
  std::string lname;
  int32_t ns = 0, chl = 0;
  getcvn(r, "XXHS", back, 2, 1, ns, chl, lname, errmes);
  EXPECT_EQ(ns, 2);
  EXPECT_EQ(back[1], hist[1]);
  // Compares just the 33 characters of the text, so blanks that pad the long name do not matter.
  EXPECT_EQ(lname.substr(0, 33), "HISTORY OF THIS HEADER ARRAY FILE");
  std::vector<int32_t> pri(2);
  int32_t nr = 0, nc = 0;
  getivn(r, "XXPR", pri, 2, 1, nr, nc, lname, errmes);
  EXPECT_EQ(nr, 2);
  // Compared with the value the running program holds, not with a fixed number, so the test holds
  // whatever that value is.
  EXPECT_EQ(pri[1], qdrun.QDRCNI[14]);
}

TEST_F(Creation, FileWithoutInformationStaysUsable) {
  const int32_t u = open("n.har", "new", "header");
  har_files::ensure_har_file_index(u);
  const std::vector<std::string> s{"abc"};
  putcv(u, "ABCD", s, 1, 1, 1, 3, "Some strings", errmes);
  close(u);
  const int32_t r = open("n.har", "old", "header");
  // The kind word is in capitals here and in small letters above: both must be accepted. Missing
  // information gives a message, not a stop.
  const std::string o = capture([&] { rcrepw(r, "HEADER", true, 0, errmes); });
  EXPECT_THAT(o, HasSubstr("(There is no CREATION information on this file.)"));
  EXPECT_TRUE(har_files::file_has_header(r, "ABCD"));
}

TEST_F(Creation, SequentialFilesAreLeftAfterTheInformation) {
  // Formatted: written, then read with the next line following.
  int32_t u = open("f.txt", "new", "formatted");
  // The creation lines come first and the data follows. rcrepw must use up just its own lines, or
  // the read below would not give "data line".
  wrcref(u, "PROG", "formatted", errmes);
  unit_io::write_line(u, "data line");
  close(u);
  int32_t r = open("f.txt", "old", "formatted");
  rcrepw(r, "formatted", false, 0, errmes);
  std::string line;
  unit_io::read_line(r, line);
  EXPECT_EQ(line, "data line");
  // A formatted file without CREI is rewound.
  put(path("g.txt"), "first\nsecond\n");
  r = open("g.txt", "old", "formatted");
  // Moves past "first" on purpose: if rcrepw merely left the position alone, the next read would
  // give "second".
  unit_io::read_line(r, line);
  rcrepw(r, "formatted", false, 0, errmes);
  unit_io::read_line(r, line);
  EXPECT_EQ(line, "first");

  // Unformatted: the older record with two texts prints an empty time.
  using namespace har_bytes;
  put(path("old.bin"), rec("CREI") + rec("    " + pad("OLD PROGRAM", 70) + pad("<release>", 70)) + rec("next"));
  r = open("old.bin", "old", "unformatted");
  const std::string o = capture([&] { rcrepw(r, "unformatted", true, 0, errmes); });
  // The two blanks before "by" are where the time would stand: this record has no text for it.
  EXPECT_THAT(o, HasSubstr("This file was created  by the program")) << o;
  EXPECT_THAT(o, HasSubstr("OLD PROGRAM"));
  std::vector<std::byte> next;
  unit_io::read_record(r, next);
  // The 4 bytes are "next", so rcrepw took both creation records and stopped in front of the
  // third.
  EXPECT_EQ(next.size(), 4u);
  // Written and read back with all three texts.
  u = open("new.bin", "new", "unformatted");
  wrcref(u, "PROG", "unformatted", errmes);
  close(u);
  // Two records, each with 8 bytes of length marks: the first holds the 4 of "CREI", the second 4
  // blanks and three texts of 70, 210 in all. That makes 12 + 222 = 234 bytes.
  EXPECT_EQ(get(path("new.bin")).size(), 8u + 4 + 8 + 4 + 210);
  // A second record cut short is a reading error, found as the file is opened.
  put(path("bad.bin"), rec("CREI") + rec("    short"));
  const std::string e = expect_stop([&] { open("bad.bin", "old", "unformatted"); }, 1);
  EXPECT_THAT(e, HasSubstr("**ERROR reading Creation Information from this file."));
  EXPECT_THAT(e, HasSubstr("(FILE TYPE IS 'unformatted'.)"));
}

TEST_F(Creation, KindWordsAndHistoryLength) {
  // The blank after "header" counts: the word then matches no kind. Unit 0 is not opened in this
  // test, so the stops must come from checking the arguments.
  std::string o = expect_stop([&] { wrcref(0, "P", "header ", errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-UNEXPECTED FILE TYPE"));
  o = expect_stop([&] { rcrepw(0, "print", false, 0, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-Print file creation read error"));
  o = expect_stop([&] { rcrepw(0, "text", false, 0, errmes); }, 1);
  EXPECT_THAT(o, HasSubstr("E-UNEXPECTED FILE TYPE text"));
  // One text of 80 characters, where the first test wrote 60: a wrong length must stop the run,
  // not be cut to fit.
  const std::vector<std::string> wide(1, std::string(80, ' '));
  o = expect_stop([&] { wrhist(0, 1, wide, 1, errmes); }, 1);
  EXPECT_THAT(o, HasSubstr("E-UNEXPECTED LENGTH OF HISTORY RECORDS"));
}

}  // namespace

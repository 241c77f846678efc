/*
 * Checks how a file's form, "ha" or "4b", is stored in XXWT, found again and refused when damaged.
 * Most input files are built byte by byte, so position, value and record lengths can be set
 * freely. Some tests hand qdflwt a bare stream, others index the file first, and one goes through
 * opflpn and clseq with the hooks registered. Files on units closed by unit_io::close need their
 * index removed by hand, while clseq drops it as part of closing.
 */
#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "har_fixture.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "header_array/file_form.h"
#include "header_array/header_array_hooks.h"
#include "header_array/har_files.h"
#include "header_array/read_header_methods.h"

using testing::HasSubstr;

using namespace har_bytes;

namespace {

// form_of reads files made by make, or put there directly, without building an index, so qdflwt
// has to search the records itself.
class FileForm : public HarTest {
 protected:
  // A stream file of header-array name records (each followed by a "1C" main record and
  // one string record) with XXWT holding `form` at place `at` (0: none).
  void make(const std::string& name, int at, const std::string& form, int count = 6) {
    std::string b;
    for (int k = 1; k <= count; ++k) {
      // Names fill four characters, as in "H1  ". With `at` 0 no k matches, so no XXWT is written.
      const std::string h = k == at ? "XXWT" : "H" + std::to_string(k) + "  ";
      const std::string value = k == at ? form : "zz";
      b += rec(h.substr(0, 4));
      // The record is 4 + 6 + 70 + 12 = 92 bytes long. Its sizes give the number of strings first
      // and then their length, 2 for "ha".
      b += rec("    1CFULL" + pad("long", 70) + i32(2) + i32(1) + i32(static_cast<int32_t>(value.size())));
      b += rec("    " + i32(1) + i32(1) + i32(1) + value);
    }
    put(path(name), b);
  }
  std::string form_of(const std::string& name) {
    open_stream(70, name, false);
    std::string form(2, ' ');
    qdflwt("rd", 70, form, errmes);
    unit_io::close(70, false);
    return form;
  }
};

}  // namespace

// XXWT in seventh place is not found although the file holds it, and the answer is then "4b", the
// same as for a file without XXWT or an empty one.
TEST_F(FileForm, FindsXXWTAmongTheFirstSixHeaders) {
  make("fourth.har", 4, "ha");
  EXPECT_EQ(form_of("fourth.har"), "ha");
  make("seventh.har", 7, "ha", 8);
  EXPECT_EQ(form_of("seventh.har"), "4b");
  make("none.har", 0, "ha");
  EXPECT_EQ(form_of("none.har"), "4b");
  put(path("empty.har"), "");
  EXPECT_EQ(form_of("empty.har"), "4b");
  // A damaged file-form header is the user's error, naming the file.
  make("upper.har", 2, "HA");
  std::string o = expect_stop([&] { form_of("upper.har"); }, 1);
  EXPECT_THAT(o, HasSubstr("upper.har\" is damaged: its header \"XXWT\" (how the file is written) holds \"HA\""));
  EXPECT_THAT(o, HasSubstr("E-Unexpected WriteType:HA"));
  // "4b" is what a file without XXWT gives, but a header-array header that says so contradicts
  // itself and is refused.
  make("fourb.har", 2, "4b");
  o = expect_stop([&] { form_of("fourb.har"); }, 1);
  EXPECT_THAT(o, HasSubstr("fourb.har\" is damaged: its header \"XXWT\" says \"4b\""));
  EXPECT_THAT(o, HasSubstr("E-Header XXWT damaged"));
  // The length mark promises 92 bytes, the size of a sound "1C" record, but 6 follow.
  put(path("bad.har"), rec("XXWT") + i32(92) + "    1C");
  o = expect_stop([&] { form_of("bad.har"); }, 1);
  EXPECT_THAT(o, HasSubstr("bad.har\" is damaged: a record's length runs past the end of the file."));
  EXPECT_THAT(o, HasSubstr("Mismatch in records length"));
}

TEST_F(FileForm, WrittenFormHeadersReadBack) {
  new_har(71, "new.har");
  std::string form = "ha";
  const std::string echo = capture([&] { qdflwt("wr", 71, form, errmes); });
  EXPECT_EQ(echo, "");
  int32_t nb = 0;
  qdflnb("wr", 71, nb, errmes);
  unit_io::close(71, false);
  har_files::remove_har_file_index(71);

  open_stream(72, "new.har", false);
  read_header_methods::create_har_file_index(72);
  std::string got(2, ' ');
  qdflwt("rd", 72, got, errmes);
  EXPECT_EQ(got, "ha");
  // Starts at -1 so that the 0 expected below can come only from the read.
  int32_t blanks = -1;
  qdflnb("rd", 72, blanks, errmes);
  EXPECT_EQ(blanks, 0);
  unit_io::close(72, false);
  har_files::remove_har_file_index(72);

  // Without the header that qdflnb writes, the answer is 4. This also shows that the 0 above was
  // really read from the file.
  make("plain.har", 0, "ha");
  open_stream(73, "plain.har", false);
  read_header_methods::create_har_file_index(73);
  qdflnb("rd", 73, blanks, errmes);
  EXPECT_EQ(blanks, 4);
  // A wrong action word is a mistake in the call, so it stops with code 4, where damaged files
  // stop with code 1.
  std::string o = expect_stop([&] { qdflnb("xx", 73, blanks, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-Unexpected ACTION:xx"));
  o = expect_stop([&] { qdflwt("rw", 73, got, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-Unexpected ACTION:rw"));
}

TEST_F(FileForm, SequentialBinaryFormAndDetection) {
  unit_io::open_options so;
  so.status = "replace";
  so.form = "unformatted";
  std::string msg;
  ASSERT_EQ(unit_io::open(74, path("seq.bin"), so, msg), 0) << msg;
  std::string form = "4b";
  qdflwt("wr", 74, form, errmes);
  std::string got(2, ' ');
  // Reads straight after writing on the same unit with no rewind in between, so qdflwt has to find
  // the start of the file itself.
  qdflwt("rd", 74, got, errmes);
  EXPECT_EQ(got, "4b");
  unit_io::close(74, false);
  // The same file read as a stream, as opening an existing binary file does.
  EXPECT_EQ(form_of("seq.bin"), "4b");

  // A header-array file on a unit of the unit table gets its mark.
  int32_t u = 0;
  qdunit("new", u, errmes);
  make("mark.har", 1, "ha");
  open_stream(u, "mark.har", false);
  // Opening the stream does not set the mark. setishaifmaybe sets it after finding the file to be
  // a header-array file.
  EXPECT_FALSE(qdbas1_procedures::getqdishafile(u));
  setishaifmaybe(u, path("mark.har"), errmes);
  EXPECT_TRUE(qdbas1_procedures::getqdishafile(u));
}

TEST_F(FileForm, OpeningAndClosingThroughTheFileLayer) {
  // Must come before opflpn: the test builds no index itself, yet looks headers up right after
  // opening.
  header_array_register_hooks();
  make("opened.har", 3, "ha");
  int32_t u = 0;
  qdunit("new", u, errmes);
  bool ok = false;
  opflpn(u, path("opened.har"), "old", "header", ok, errmes);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(har_files::file_has_header(u, "XXWT"));
  // H6 is the last header in the file, so the index must reach the end, beyond the XXWT in third
  // place. It is stored as "H6  " and found without the blanks.
  EXPECT_TRUE(har_files::file_has_header(u, "H6"));
  clseq(u, "keep", errmes);
  EXPECT_EQ(har_files::index, nullptr);

  // An existing binary file opened as unformatted is recognised by its XXWT.
  int32_t v = 0;
  qdunit("new", v, errmes);
  opflpn(v, path("opened.har"), "old", "unformatted", ok, errmes);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(qdbas1_procedures::getqdishafile(v));
  EXPECT_TRUE(har_files::file_has_header(v, "H1"));
  clseq(v, "keep", errmes);
}

TEST_F(FileForm, VersionThreeFormHeaderIsRead) {
  // XXWT as a version-3 header (as written when every header is version 3).
  std::string b = rec("XXWT") + rec("    V4Ver4" + pad("This record only distinguishes V1 and V3 headers", 70) + i32(0));
  // Here the string length 4 comes before the number of strings 1, the reverse of the "1C" record
  // in make.
  b += rec("    HNAM") + rec(std::string(8, ' ') + "ctFULL" + pad("HeaderName", 10) + i32(2) + i32(4) + i32(1));
  b += rec(std::string(8, ' ') + i32(0));
  // The one data record repeats the string length, 4, before the text. The DATA part below has the
  // same layout with length 2 and "ha", and that is the value to be returned, not the name held in
  // HNAM.
  b += rec(std::string(8, ' ') + i64(1) + i64(1) + i64(1) + i32(4) + "XXWT");
  b += rec("    DATA") + rec(std::string(8, ' ') + "ctFULL" + pad("DATA", 10) + i32(2) + i32(2) + i32(1));
  b += rec(std::string(8, ' ') + i32(0));
  b += rec(std::string(8, ' ') + i64(1) + i64(1) + i64(1) + i32(2) + "ha");
  b += rec("    END ");
  put(path("v3.har"), b);
  EXPECT_EQ(form_of("v3.har"), "ha");
}

// Model identity, time-and-date texts and the element-name count of Equations files, on
// header-array, 4b and text files.
#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "core/qdrcon.h"
#include "har_fixture.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"
#include "header_array/model_identity.h"
#include "header_array/read_header_methods.h"
#include "header_array/seq_binary.h"

using testing::HasSubstr;

namespace {

constexpr int32_t out = 60;
constexpr int32_t in = 61;
constexpr int32_t seq = 62;

// Header-array tests write on one unit and read on another through reopen. The 4b and text tests
// use a single sequential unit for both, so the 4b ones rewind it between writing and reading.
class ModelIdentity : public HarTest {
 protected:
  void reopen(const char* name) {
    unit_io::close(out, false);
    har_files::remove_har_file_index(out);
    open_stream(in, name, false);
    read_header_methods::create_har_file_index(in);
  }
  // A failed ASSERT leaves this helper but not the test that called it, so later steps would still
  // run on a unit that is not open.
  void open_seq(const char* name, bool fresh, const char* form = "unformatted") {
    unit_io::open_options o;
    o.status = fresh ? "replace" : "old";
    o.form = form;
    std::string msg;
    ASSERT_EQ(unit_io::open(seq, path(name), o, msg), 0) << msg;
  }
};

TEST_F(ModelIdentity, BothFormsRoundTrip) {
  new_har(out, "m.har");
  // Seventy characters go in and 60 come back; the 80-character variable read into is filled up
  // with 20 blanks.
  const std::string longname(70, 'n');
  wmodel(out, "ha", longname, 12, "ident-1", errmes);
  // The form "xx" is neither of the two known here, and the count of headers further down confirms
  // that the file still holds just one.
  wmodel(out, "xx", "none", 1, "none", errmes);  // nothing written
  reopen("m.har");
  std::string model(80, ' '), modeli(20, ' ');
  int32_t v = 0;
  rmodel(in, true, "ha", model, v, modeli, errmes);
  EXPECT_EQ(model, std::string(60, 'n') + std::string(20, ' '));
  EXPECT_EQ(v, 12);
  EXPECT_EQ(modeli, "ident-1             ");
  std::vector<m_str::str> names;
  har_files::get_headers_on_file(in, names);
  EXPECT_EQ(names.size(), 1u);

  open_seq("m.4b", true);
  wmodel(seq, "4b", "KOPA    ", 7, "ID", errmes);
  unit_io::rewind(seq);
  // These are sized exactly as the texts written, 8 and 2 characters.
  std::string m(8, ' '), id(2, ' ');
  rmodel(seq, true, "4b", m, v, id, errmes);
  EXPECT_EQ(m, "KOPA    ");
  EXPECT_EQ(v, 7);
  EXPECT_EQ(id, "ID");

  const std::string o = capture([&] { tmodel(0, "KOPA  ", 7, "ID", errmes); });
  EXPECT_THAT(o, HasSubstr("THE UNDERLYING MODEL IS 'KOPA'.")) << o;
  EXPECT_THAT(o, HasSubstr("VERSION NUMBER IS 7"));
  EXPECT_THAT(o, HasSubstr("IDENTIFIER IS"));
}

TEST_F(ModelIdentity, BadVersionTextStops) {
  new_har(out, "b.har");
  // The header is put together by hand because wmodel takes the version as a number and could not
  // write "12a". Each of the three strings is 60 characters wide, with the version in the second.
  const std::vector<std::string> s{std::string(60, 'm'), "12a" + std::string(57, ' '), std::string(60, 'i')};
  putcv(out, "MODL", s, 3, 1, 3, 60, "Model", errmes);
  reopen("b.har");
  std::string model(10, ' '), modeli(10, ' ');
  int32_t v = 0;
  const std::string o = expect_stop([&] { rmodel(in, true, "ha", model, v, modeli, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-Problem getting model version number"));
}

TEST_F(ModelIdentity, TimeAndDateTexts) {
  qdseha("on", errmes);
  new_har(out, "t.har");
  // The text has 26 characters and 14 blanks, 40 in all. The same text without its blanks is
  // refused further down.
  const std::string when = "at 10:11:12 on 01-JAN-2026" + std::string(14, ' ');
  std::string echo = capture([&] { wrtmdt(out, "unformatted", when, "XXTD", "Time and date", errmes); });
  EXPECT_EQ(echo, "");
  // The same write is echoed under TMDT and was silent under XXTD, so the header's name decides
  // whether a line is printed.
  echo = capture([&] { wrtmdt(out, "unformatted", when, "TMDT", "Time and date", errmes); });
  EXPECT_NE(echo, "");
  std::string o = expect_stop([&] { wrtmdt(out, "unformatted", when.substr(0, 26), "TMDT", "x", errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-Unexpected TMDATE length"));
  reopen("t.har");
  bool found = false;
  std::string back(40, ' '), lname(20, ' ');
  rdtmdt(in, "unformatted", "XXTD", found, back, lname, errmes);
  EXPECT_TRUE(found);
  EXPECT_EQ(back, when);
  EXPECT_EQ(lname, "Time and date       ");
  rdtmdt(in, "unformatted", "NONE", found, back, lname, errmes);
  EXPECT_FALSE(found);
  EXPECT_EQ(back, "??" + std::string(38, ' '));

  // A text file whose header line occurs twice: the text after the first.
  open_seq("t.txt", true, "formatted");
  wrtmdt(seq, "formatted", when, "XXTD", "", errmes);
  const std::string later = "later" + std::string(35, ' ');
  wrtmdt(seq, "formatted", later, "XXTD", "", errmes);
  // The unit stands after the second text at this point and the test does not rewind it, yet the
  // first text must be found.
  rdtmdt(seq, "formatted", "XXTD", found, back, lname, errmes);
  EXPECT_TRUE(found);
  EXPECT_EQ(back, when);
  o = expect_stop([&] { rdtmdt(seq, "text", "XXTD", found, back, lname, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-Unexpected FILTYP"));
}

TEST_F(ModelIdentity, ElementNamesOfEquationsFiles) {
  open_seq("e.4b", true);
  const std::string n = "ELST";
  // The name goes out as a record of its own, ahead of the list, so that the search on the 4b file
  // has something to find.
  unit_io::write_record(seq, std::as_bytes(std::span<const char>(n.data(), n.size())));
  const std::vector<std::string> st{"k", "u", "k"};
  std::string e;
  wr1c1b(seq, 3, st, 1, 3, 30000, "    ", e);
  unit_io::rewind(seq);
  const std::vector<int32_t> ssz{3, 5, -1};
  std::vector<char> stelst(5, ' ');
  bool av = false;
  // Starting from -7 makes sure that the 3 checked below was set by the call.
  int32_t size = -7;
  qdhmel(seq, "4b", 5, 3, ssz, av, stelst, size, errmes);
  EXPECT_TRUE(av);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(stelst[1], 'u');
  unit_io::rewind(seq);
  // The list holds three entries and the call announces two, which must stop the run instead of
  // reading part of it.
  const std::string o = expect_stop([&] { qdhmel(seq, "4b", 5, 2, ssz, av, stelst, size, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-NUMST problem"));

  // STEL present: the number of names it holds.
  new_har(out, "e.har");
  const std::vector<std::string> names{"aa", "bb", "cc", "dd"};
  putcv(out, "STEL", names, 4, 1, 4, 2, "Set elements", errmes);
  // The count is now 4, the number of names in STEL, although ssz is the same as before. The file
  // is read on the unit that wrote it, without a reopen.
  qdhmel(out, "ha", 5, 3, ssz, av, stelst, size, errmes);
  EXPECT_TRUE(av);
  EXPECT_EQ(size, 4);
}

}  // namespace

// Unformatted record formats F and L: the length segments byte for byte, reading,
// testing and converting files, and files that are damaged or only look like format L.
#include <cerrno>
#include <cstdlib>
#include <gmock/gmock.h>
#include <vector>

#include "files/build_identity.h"
#include "files_fixture.h"
#include "files/record_conversion.h"
#include "core/fixed_field.h"
#include "files/file_services.h"

using testing::HasSubstr;
using testing::Not;

namespace fs = std::filesystem;

namespace {

std::string le32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  return s;
}
std::string f_record(const std::string& data) {
  return le32(static_cast<int32_t>(data.size())) + data + le32(static_cast<int32_t>(data.size()));
}
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}
std::string filler(std::size_t n, char seed) {
  std::string s(n, ' ');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i % 7);
  return s;
}

class RecordConversion : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    qdscmp(errmes);
    record_conversion_register_hooks();
    const char* t = std::getenv("TEMP");
    had_temp = t != nullptr;
    if (had_temp) saved_temp = t;
    setenv("TEMP", dir.c_str(), 1);
  }
  void TearDown() override {
    file_services.qdlahtbf = nullptr;
    file_services.qdcvbf = nullptr;
    // TEMP also names the system's temporary folder: restore it before the folder goes.
    if (had_temp)
      setenv("TEMP", saved_temp.c_str(), 1);
    else
      unsetenv("TEMP");
    FilesTest::TearDown();
  }
  bool had_temp = false;
  std::string saved_temp;
  struct outcome {
    bool doneok = false;
    bool result = false;
    std::string printed;
  };
  outcome tclf(const std::string& rd, const std::string& rdname, const std::string& wr = " ",
               const std::string& wrname = " ", bool silent = true) {
    outcome o;
    o.printed = capture([&] { qdtclf(rd, rdname, wr, wrname, silent, o.doneok, o.result, errmes); });
    return o;
  }
  // Files in the TEMP folder left by conversions.
  std::vector<std::string> temp_copies() const {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".tmg") r.push_back(e.path().string());
    return r;
  }
};

// The worked framings: records of 4, 63 and 16,383 bytes in format L.
TEST_F(RecordConversion, FormatLSegmentsByteForByte) {
  const std::string r4 = "abcd";
  const std::string r63 = filler(63, 'a');
  const std::string r16383 = filler(16383, 'A');
  struct Case {
    std::string data;
    std::string lead;
    std::string trail;
  };
  const std::vector<Case> cases = {
      {r4, bytes({16}), bytes({20})},
      {r63, bytes({252}), bytes({1, 1})},
      {r16383, bytes({253, 255}), bytes({1, 0, 6})},
  };
  for (const auto& c : cases) {
    const std::string f = path("f.bin");
    const std::string l = path("l.bin");
    put(f, f_record(c.data));
    const auto o = tclf("fuj", f, "lah", l);
    EXPECT_TRUE(o.doneok);
    EXPECT_TRUE(o.result);
    EXPECT_EQ(get(l), bytes({253}) + c.lead + c.data + c.trail) << c.data.size();
    // And back: the same format-F file.
    const std::string f2 = path("f2.bin");
    const auto back = tclf("lah", l, "fuj", f2);
    EXPECT_TRUE(back.result);
    EXPECT_EQ(get(f2), get(f));
  }

  // wr_lse and get_rl on their own: the trailing segment is written last byte first.
  int32_t u = new_unit();
  std::string msg;
  unit_io::open_options o;
  o.form = "unformatted";
  o.access = "stream";
  o.status = "new";
  ASSERT_EQ(unit_io::open(u, path("seg.bin"), o, msg), 0) << msg;
  int64_t pos = 1;
  int32_t n = -1;
  wr_lse(u, "s", 16383, pos, n, errmes);
  EXPECT_EQ(n, 1);
  wr_lse(u, "e", 16385, pos, n, errmes);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(pos, 6);
  pos = 1;
  int32_t rlen = 0;
  int32_t rl_size = 0;
  bool eof = true;
  get_rl(u, true, pos, rlen, rl_size, eof, errmes);
  EXPECT_FALSE(eof);
  EXPECT_EQ(rlen, 16383);
  EXPECT_EQ(rl_size, 1);
  pos = 6;
  get_rl(u, true, pos, rlen, rl_size, eof, errmes);
  EXPECT_TRUE(eof);
  EXPECT_EQ(rlen, -1);
  EXPECT_EQ(rl_size, -1);
  unit_io::close(u, false);
  EXPECT_EQ(get(path("seg.bin")), bytes({253, 255, 1, 0, 6}));
  EXPECT_EQ(registered(), "");  // qdtclf leaves nothing registered
}

TEST_F(RecordConversion, EmptyFilesAndQuickTests) {
  const std::string empty = path("empty.bin");
  put(empty, "");
  for (const char* type : {"lah", "fuj"}) {
    const auto o = tclf(type, empty, " ", " ", false);
    EXPECT_TRUE(o.doneok);
    EXPECT_FALSE(o.result);
    EXPECT_EQ(o.printed, " \n  This is an emtpy file.\n  \n") << type;
  }
  const std::string one = path("one.bin");
  put(one, bytes({63}));  // not empty: a format-F file cut inside its first length
  const auto o1 = tclf("fuj", one, " ", " ", false);
  EXPECT_FALSE(o1.result);
  EXPECT_THAT(o1.printed, Not(HasSubstr("emtpy")));

  struct Case {
    const char* what;
    const char* type;
    std::string content;
    bool result;
  };
  const std::vector<Case> cases = {
      {"F, first record of 4 bytes", "fuq", f_record("abcd") + f_record("xyz"), true},
      {"F, first record of 8 bytes", "fuq", f_record("abcdefgh"), false},
      {"F, 4-byte length but the file ends", "fuq", le32(4) + "ab", false},
      {"L, first record of 4 bytes", "laq", bytes({253, 16}) + "abcd" + bytes({20}), true},
      {"L, first record of 5 bytes", "laq", bytes({253, 20}) + "abcde" + bytes({24}), false},
      {"L, 4-byte length but the file ends", "laq", bytes({253, 16}) + "ab", false},
      {"L test of an F file", "laq", f_record("abcd"), false},
  };
  for (const auto& c : cases) {
    const std::string p = path("q.bin");
    put(p, c.content);
    const auto o = tclf(c.type, p);
    EXPECT_TRUE(o.doneok) << c.what;
    EXPECT_EQ(o.result, c.result) << c.what;
    EXPECT_EQ(get(p), c.content) << c.what;  // a test never changes the file
  }
  const auto missing = tclf("laq", path("missing.bin"), " ", " ", false);
  EXPECT_TRUE(missing.doneok);
  EXPECT_FALSE(missing.result);
  EXPECT_THAT(missing.printed, HasSubstr("Unable to open old file"));
}

TEST_F(RecordConversion, ConvertsAFormatLFileForOpening) {
  const std::string l = path("old.har");
  put(l, bytes({253, 16}) + "abcd" + bytes({20}) + bytes({0}) + bytes({4}) + bytes({8}) + "xy" + bytes({12}));
  int32_t omess = 0;
  qdlahtbf(l, omess, errmes);
  EXPECT_EQ(omess, 22);

  bool isconv = false;
  std::string convnm;
  const std::string out = capture([&] { qdcvbf(l, isconv, convnm, errmes); });
  EXPECT_TRUE(isconv);
  EXPECT_EQ(fs::path(convnm).parent_path(), dir);
  EXPECT_EQ(fs::path(convnm).extension(), ".tmg");
  EXPECT_EQ(get(convnm), f_record("abcd") + f_record("") + f_record("xy"));
  // One bracketed line, broken softly before the second name when long.
  std::string joined = out;
  for (std::size_t at; (at = joined.find("\n ")) != std::string::npos && at + 1 < joined.size() - 1;)
    joined.erase(at, 2);
  EXPECT_EQ(joined, " [Converted the file in record format L \"" + l + "\" to the file in record format F \"" +
                        convnm + "\".]\n");
  // Readable record by record.
  std::string msg;
  unit_io::open_options o;
  o.form = "unformatted";
  o.status = "old";
  ASSERT_EQ(unit_io::open(60, convnm, o, msg), 0) << msg;
  std::vector<std::byte> rec;
  std::vector<std::size_t> sizes;
  while (unit_io::read_record(60, rec) == 0) sizes.push_back(rec.size());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 0, 2}));
  unit_io::close(60, true);

  // Silent conversion ('y'), and no conversion at all ('n').
  qdsclf(true, false, errmes);
  convnm.clear();
  EXPECT_EQ(capture([&] { qdcvbf(l, isconv, convnm, errmes); }), "");
  EXPECT_TRUE(isconv);
  fs::remove(convnm);
  qdsclf(false, false, errmes);
  convnm.clear();
  qdcvbf(l, isconv, convnm, errmes);
  EXPECT_FALSE(isconv);
  EXPECT_EQ(convnm, l);
  qdstlf(false, errmes);
  omess = 0;
  qdlahtbf(l, omess, errmes);
  EXPECT_EQ(omess, 0);
}

TEST_F(RecordConversion, FilesInTheOwnFormatAreOpenedAsTheyAreAndDamagedFormatLFilesStop) {
  // A 4,349-byte first record of a format-F file starts with the bytes 253, 16: it looks
  // like a format-L file whose first record is 4 bytes long.
  std::string data = filler(4349, 'k');
  data[2] = 'q';  // where format L would want its trailing segment 20
  const std::string lookalike = path("lookalike.bin");
  put(lookalike, f_record(data));
  ASSERT_EQ(get(lookalike).substr(0, 2), bytes({253, 16}));

  struct Case {
    const char* what;
    std::string content;
  };
  const std::vector<Case> cases = {
      {"own format", f_record("abcd") + f_record("efgh")},
      {"format L, first record not 4 bytes", bytes({253, 20}) + "abcde" + bytes({24})},
      {"looks like format L", f_record(data)},
  };
  for (const auto& c : cases) {
    const std::string p = path("in.bin");
    put(p, c.content);
    bool isconv = true;
    std::string convnm(600, ' ');
    const std::string out = capture([&] { qdcvbf(p, isconv, convnm, errmes); });
    EXPECT_FALSE(isconv) << c.what;
    EXPECT_EQ(fixed_field::rtrim(convnm), p) << c.what;
    EXPECT_EQ(convnm.size(), 600u);
    EXPECT_EQ(out, "") << c.what;
    EXPECT_TRUE(temp_copies().empty()) << c.what;  // a failed copy is not left behind
    EXPECT_EQ(errmes, "") << c.what;
    EXPECT_EQ(get(p), c.content) << c.what;
  }
  // A format-L file whose first record is 4 bytes long but whose later records cannot be
  // converted: 30 tries, each leaving no copy, then "ThisTry=31" and the stop, as a damaged
  // file of the user's; the file itself is untouched.
  const std::vector<Case> damaged = {
      {"format L, second trailing segment damaged",
       bytes({253, 16}) + "abcd" + bytes({20}) + bytes({8}) + "xy" + bytes({13})},
      {"format L, second length past the end", bytes({253, 16}) + "abcd" + bytes({20}) + bytes({0xff, 0xff}) + "xy"},
      {"format L, cut inside a length segment", bytes({253, 16}) + "abcd" + bytes({20}) + bytes({3})},
  };
  for (const auto& c : damaged) {
    const std::string p = path("in.bin");
    put(p, c.content);
    bool isconv = true;
    std::string convnm(600, ' ');
    const kopa_test::outcome o = kopa_test::expect_captured_stop([&] { qdcvbf(p, isconv, convnm, errmes); });
    qdsstp(false);
    EXPECT_EQ(o.exit_code, 1) << c.what;
    EXPECT_EQ(o.text, "E-Could not do file conversion") << c.what;
    EXPECT_THAT(o.out, HasSubstr("ThisTry=31")) << c.what << o.out;
    EXPECT_FALSE(isconv) << c.what;
    EXPECT_TRUE(temp_copies().empty()) << c.what;
    EXPECT_EQ(get(p), c.content) << c.what;
    errmes.clear();
  }
  // The damaged file with a full read: no stop, the copy deleted, the reason printed.
  const std::string p = path("damaged.bin");
  put(p, bytes({253, 16}) + "abcd" + bytes({20}) + bytes({0xff, 0xff}) + "xy");
  const auto o = tclf("lah", p, "fuj", path("copy.bin"), false);
  EXPECT_TRUE(o.doneok);
  EXPECT_FALSE(o.result);
  EXPECT_EQ(o.printed, " \n  This file is not in record format L.\n  \n");
  EXPECT_FALSE(fs::exists(path("copy.bin")));
  const auto f = tclf("fuj", p, " ", " ", false);  // nor in format F
  EXPECT_FALSE(f.result);
  EXPECT_EQ(f.printed, " \n  This file is not in record format F.\n  \n");
}

// Through the openings: the sequential opening refuses a format-L file, the central
// opening converts it and opens the copy, which goes when the unit is closed.
TEST_F(RecordConversion, OpeningsTestAndConvert) {
  const std::string l = path("old.bin");
  put(l, bytes({253, 16}) + "abcd" + bytes({20}) + bytes({8}) + "xy" + bytes({12}));
  int32_t u = new_unit();
  int32_t acrecl = 0;
  bool ok = true;
  capture([&] { opseq(u, l, "old", "stream", 0, acrecl, ok, errmes); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(oseq.omess, 22);

  qdsclf(true, false, errmes);
  ok = false;
  capture([&] { opsfpn(u, l, "old", "unformatted", 0, acrecl, ok, errmes); });
  ASSERT_TRUE(ok) << errmes;
  EXPECT_EQ(qdcvnm.convch, 'y');
  const std::string copy(fixed_field::rtrim(qdcvnm.convnm));
  EXPECT_EQ(unit_io::name_of(u), fs::weakly_canonical(copy).string());
  std::vector<std::byte> rec;
  ASSERT_EQ(unit_io::read_record(u, rec), 0);
  EXPECT_EQ(rec.size(), 4u);
  ASSERT_EQ(unit_io::read_record(u, rec), 0);
  EXPECT_EQ(rec.size(), 2u);
  errmes.clear();
  clfile(u, "keep", errmes);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(fs::exists(l));
}

// A copy whose last bytes cannot be written (found when it is closed) stops the run as a
// failed write naming the copy and the reason; no copy is left that looks complete.
TEST_F(RecordConversion, ACopyThatLosesItsLastBytesIsAFailedWrite) {
  put(path("f.bin"), f_record(filler(5000, 'a')));
  unit_io::faults.full_file = "l.bin";
  unit_io::faults.behind_errno = ENOSPC;
  bool d = false;
  bool r = false;
  const std::string out = expect_stop([&] { qdtclf("fuj", path("f.bin"), "lah", path("l.bin"), true, d, r, errmes); });
  EXPECT_THAT(out, HasSubstr("%% Error writing file \"" + fs::weakly_canonical(path("l.bin")).string() + "\":"));
  EXPECT_THAT(out, HasSubstr("No space left on device."));
  EXPECT_THAT(out, HasSubstr("(E-WRITE ERROR)"));
  EXPECT_FALSE(d);
  EXPECT_FALSE(r);
  EXPECT_FALSE(fs::exists(path("l.bin")));
}

TEST_F(RecordConversion, WrongWordsStop) {
  put(path("a.bin"), f_record("abcd"));
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  bool d = false;
  bool r = false;
  int32_t n = 0;
  int64_t pos = 1;
  std::string shortname = "abc";
  bool isconv = false;
  const std::vector<Case> cases = {
      {[&] { qdtclf("LAH", path("a.bin"), " ", " ", true, d, r, errmes); }, "E-Unexpected RDFLTP"},
      {[&] { qdtclf("lah", path("a.bin"), "fuq", path("b.bin"), true, d, r, errmes); }, "E-Unexpected WRFLTP"},
      {[&] { wr_lse(51, "x", 4, pos, n, errmes); }, "E-Unexpected ACTION"},
      {[&] { qdcvbf(path("a.bin"), isconv, shortname, errmes); }, "E-CONVNM not long enough"},
  };
  for (const auto& c : cases) {
    errmes.clear();
    const std::string out = expect_stop(c.call);
    EXPECT_THAT(out, HasSubstr(c.message)) << c.message << "\n" << out;
  }
}

}  // namespace

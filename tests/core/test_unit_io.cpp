#include "core/unit_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <limits>
#include <span>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/state_registry.h"
#include "core/unit_writer.h"
#include "../support/thread_signals.h"

namespace fs = std::filesystem;

namespace {

class UnitIo : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("kopa_unit_io_" + std::to_string(::getpid()) + "_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    state_registry::reset_all();  // closes the units before their files go
    fs::remove_all(dir);
  }
  std::string path(const std::string& n) const { return (dir / n).string(); }
  static void put(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string get(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static unit_io::open_options opt(const std::string& status, const std::string& action = "readwrite",
                                   const std::string& position = "asis") {
    unit_io::open_options o;
    o.status = status;
    o.action = action;
    o.position = position;
    return o;
  }
  static unit_io::open_options ufmt(const std::string& access, int32_t recl = 0,
                                    const std::string& status = "new", const std::string& action = "readwrite") {
    unit_io::open_options o;
    o.form = "unformatted";
    o.access = access;
    o.recl = recl;
    o.status = status;
    o.action = action;
    return o;
  }
  static std::string le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
    return s;
  }
  static std::span<const std::byte> bytes(std::string_view s) {
    return {reinterpret_cast<const std::byte*>(s.data()), s.size()};
  }
  static std::string text(std::span<const std::byte> b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
  }
  static std::vector<std::string> read_all(int32_t unit, int& last_status) {
    std::vector<std::string> lines;
    std::string line;
    while ((last_status = unit_io::read_line(unit, line)) == unit_io::iostat_ok) lines.push_back(line);
    return lines;
  }
};

TEST_F(UnitIo, WriteThenReadBackLines) {
  std::string msg;
  const std::string p = path("a.txt");
  ASSERT_EQ(unit_io::open(51, p, opt("new"), msg), 0) << msg;
  EXPECT_EQ(unit_io::write_line(51, "first"), 0);
  EXPECT_EQ(unit_io::write_line(51, ""), 0);
  EXPECT_EQ(unit_io::write_line(51, "  third  "), 0);
  ASSERT_EQ(unit_io::close(51, false), 0);
  EXPECT_EQ(get(p), "first\n\n  third  \n");

  ASSERT_EQ(unit_io::open(52, p, opt("old", "read"), msg), 0) << msg;
  int st = 0;
  EXPECT_EQ(read_all(52, st), (std::vector<std::string>{"first", "", "  third  "}));
  EXPECT_EQ(st, unit_io::iostat_end);
  std::string line = "x";
  EXPECT_EQ(unit_io::read_line(52, line), unit_io::iostat_end);  // stays at end
  EXPECT_EQ(line, "");
}

TEST_F(UnitIo, ReadingLineEnds) {
  struct Case { std::string bytes; std::vector<std::string> lines; };
  const std::vector<Case> cases = {
      {"", {}},
      {"\n", {""}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"no end", {"no end"}},
      {"x\ny", {"x", "y"}},
      {"a\r\r\n", {"a\r"}},  // only one carriage return before the line end is dropped
      {std::string("n\0l\n", 4), {std::string("n\0l", 3)}},
  };
  for (const auto& c : cases) {
    const std::string p = path("e.txt");
    put(p, c.bytes);
    std::string msg;
    ASSERT_EQ(unit_io::open(60, p, opt("old", "read"), msg), 0) << msg;
    int st = 0;
    EXPECT_EQ(read_all(60, st), c.lines) << "input: " << c.bytes;
    EXPECT_EQ(st, unit_io::iostat_end);
    unit_io::close(60, false);
  }
}

TEST_F(UnitIo, LongLinesCrossBufferBoundaries) {
  const std::string p = path("long.txt");
  std::string a(200000, 'a'), b(70000, 'b');
  put(p, a + "\n" + b + "\r\n" + "c");
  std::string msg;
  ASSERT_EQ(unit_io::open(61, p, opt("old", "read"), msg), 0);
  int st = 0;
  EXPECT_EQ(read_all(61, st), (std::vector<std::string>{a, b, "c"}));
}

TEST_F(UnitIo, StatusRules) {
  const std::string existing = path("there.txt");
  const std::string missing = path("missing.txt");
  put(existing, "old content\n");
  struct Case { std::string name; std::string status; std::string action; int expect; };
  const std::vector<Case> cases = {
      {existing, "old", "readwrite", 0},
      {missing, "old", "readwrite", unit_io::iostat_not_found},
      {existing, "new", "readwrite", unit_io::iostat_exists},
      {missing, "unknown", "read", unit_io::iostat_not_found},
      {dir.string(), "old", "read", unit_io::iostat_is_folder},
      {"", "unknown", "readwrite", unit_io::iostat_bad_option},
      {existing, "sometimes", "readwrite", unit_io::iostat_bad_option},
      {existing, "OLD ", "READ", 0},  // case and trailing blanks do not matter
      {path("nofolder/x.txt"), "new", "readwrite", unit_io::iostat_open_failed},
  };
  for (const auto& c : cases) {
    std::string msg;
    int st = unit_io::open(70, c.name, opt(c.status, c.action), msg);
    EXPECT_EQ(st, c.expect) << c.name << " " << c.status << " " << msg;
    if (st != 0) {
      EXPECT_FALSE(msg.empty());
      EXPECT_FALSE(unit_io::is_open(70));
    }
    unit_io::close(70, false);
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(get(existing), "old content\n");
}

TEST_F(UnitIo, ReplaceUnknownAndScratch) {
  std::string msg;
  const std::string p = path("r.txt");
  put(p, "one\ntwo\n");
  ASSERT_EQ(unit_io::open(51, p, opt("replace"), msg), 0);
  unit_io::close(51, false);
  EXPECT_EQ(get(p), "");

  const std::string u = path("u.txt");
  ASSERT_EQ(unit_io::open(51, u, opt("unknown"), msg), 0);  // created
  EXPECT_TRUE(fs::exists(u));
  unit_io::close(51, false);

  ASSERT_EQ(unit_io::open(52, "", opt("scratch"), msg), 0) << msg;
  const std::string scratch = unit_io::name_of(52);
  EXPECT_TRUE(fs::exists(scratch));
  EXPECT_EQ(unit_io::write_line(52, "tmp"), 0);
  EXPECT_EQ(unit_io::rewind(52), 0);
  std::string line;
  EXPECT_EQ(unit_io::read_line(52, line), 0);
  EXPECT_EQ(line, "tmp");
  EXPECT_EQ(unit_io::close(52, false), 0);  // a scratch file goes even when kept
  EXPECT_FALSE(fs::exists(scratch));
}

TEST_F(UnitIo, PositionsAndTruncationOnWrite) {
  std::string msg;
  const std::string p = path("pos.txt");
  put(p, "one\ntwo\nthree\n");
  // Append adds after the end.
  ASSERT_EQ(unit_io::open(51, p, opt("old", "write", "append"), msg), 0);
  EXPECT_EQ(unit_io::write_line(51, "four"), 0);
  unit_io::close(51, false);
  EXPECT_EQ(get(p), "one\ntwo\nthree\nfour\n");

  // A write after reading one record makes the written record the last one.
  ASSERT_EQ(unit_io::open(51, p, opt("old", "readwrite", "rewind"), msg), 0);
  std::string line;
  ASSERT_EQ(unit_io::read_line(51, line), 0);
  EXPECT_EQ(unit_io::write_line(51, "TWO"), 0);
  EXPECT_EQ(unit_io::read_line(51, line), unit_io::iostat_end);
  EXPECT_EQ(unit_io::rewind(51), 0);
  int st = 0;
  EXPECT_EQ(read_all(51, st), (std::vector<std::string>{"one", "TWO"}));
  unit_io::close(51, false);
  EXPECT_EQ(get(p), "one\nTWO\n");

  // Opening asis and writing at once replaces the whole content.
  ASSERT_EQ(unit_io::open(51, p, opt("old", "write"), msg), 0);
  EXPECT_EQ(unit_io::write_line(51, "x"), 0);
  unit_io::close(51, false);
  EXPECT_EQ(get(p), "x\n");
}

TEST_F(UnitIo, ActionsAndUnconnectedUnits) {
  std::string msg, line;
  const std::string p = path("act.txt");
  put(p, "l\n");
  ASSERT_EQ(unit_io::open(51, p, opt("old", "read"), msg), 0);
  EXPECT_EQ(unit_io::write_line(51, "no"), unit_io::iostat_write_not_allowed);
  unit_io::close(51, false);
  ASSERT_EQ(unit_io::open(51, p, opt("old", "write"), msg), 0);
  EXPECT_EQ(unit_io::read_line(51, line), unit_io::iostat_read_not_allowed);
  unit_io::close(51, false);
  EXPECT_EQ(get(p), "l\n");

  EXPECT_EQ(unit_io::write_line(99, "x"), unit_io::iostat_not_open);
  EXPECT_EQ(unit_io::read_line(99, line), unit_io::iostat_not_open);
  EXPECT_EQ(unit_io::rewind(99), unit_io::iostat_not_open);
  EXPECT_EQ(unit_io::flush(99), unit_io::iostat_not_open);
  EXPECT_EQ(unit_io::close(99, true), unit_io::iostat_ok);
  EXPECT_FALSE(unit_io::iostat_text(unit_io::iostat_not_open).empty());
}

TEST_F(UnitIo, FormAndAccessChecks) {
  std::string msg;
  unit_io::open_options o;
  o.form = "formatted";
  o.access = "stream";
  EXPECT_EQ(unit_io::open(51, path("b.bin"), o, msg), unit_io::iostat_unsupported);
  o.access = "direct";  // no record length
  EXPECT_EQ(unit_io::open(51, path("b.bin"), o, msg), unit_io::iostat_bad_option);
  EXPECT_FALSE(fs::exists(path("b.bin")));
  EXPECT_FALSE(unit_io::is_open(51));

  // Each transfer belongs to one form and access kind.
  ASSERT_EQ(unit_io::open(51, path("u.bin"), ufmt("sequential"), msg), 0) << msg;
  ASSERT_EQ(unit_io::open(52, path("f.txt"), opt("new"), msg), 0) << msg;
  ASSERT_EQ(unit_io::open(53, path("d.bin"), ufmt("direct", 4), msg), 0) << msg;
  ASSERT_EQ(unit_io::open(54, path("s.bin"), ufmt("stream"), msg), 0) << msg;
  std::string line;
  std::vector<std::byte> rec;
  std::array<std::byte, 4> four{};
  EXPECT_EQ(unit_io::write_line(51, "x"), unit_io::iostat_wrong_form);
  EXPECT_EQ(unit_io::read_line(51, line), unit_io::iostat_wrong_form);
  EXPECT_EQ(unit_io::write_record(52, bytes("x")), unit_io::iostat_wrong_form);
  EXPECT_EQ(unit_io::read_record(53, rec), unit_io::iostat_wrong_access);
  EXPECT_EQ(unit_io::write_direct(54, 1, four), unit_io::iostat_wrong_access);
  EXPECT_EQ(unit_io::read_stream(51, 1, four), unit_io::iostat_wrong_access);
  EXPECT_EQ(unit_io::backspace(53), unit_io::iostat_wrong_access);
  EXPECT_EQ(unit_io::position_end(54), unit_io::iostat_wrong_access);
  EXPECT_EQ(unit_io::read_record(99, rec), unit_io::iostat_not_open);
  // The texts the I/O status report knows.
  EXPECT_EQ(unit_io::iostat_text(unit_io::iostat_past_end), "Tried to read past end-of-file record");
  EXPECT_EQ(unit_io::iostat_text(unit_io::iostat_short_record),
            "Attempted to read more data than exists in a record");
  EXPECT_EQ(unit_io::iostat_text(unit_io::iostat_wrong_form),
            "Tried formatted or unf read from opposite file type");
  EXPECT_EQ(unit_io::iostat_text(unit_io::iostat_end), "end-of-file condition occurred");
}

// The files in data/framing_* were written by gfortran (tools/oracle/record_framing.f90).
TEST_F(UnitIo, GfortranFramingIsReadAndWrittenByteForByte) {
  const fs::path data = KOPA_TEST_DATA;
  std::string msg;
  std::string long_text;
  for (int i = 1; i <= 300; ++i) long_text += static_cast<char>('A' + i % 26);
  std::string ints;
  for (int v : {1, 2, 3}) ints += le32(v);
  const std::string one_and_half("\0\0\0\0\0\0\xf8\x3f", 8);
  const std::vector<std::string> records = {ints, "", "hello", one_and_half, long_text};

  ASSERT_EQ(unit_io::open(51, (data / "framing_seq.bin").string(), ufmt("sequential", 0, "old", "read"), msg), 0)
      << msg;
  std::vector<std::byte> rec;
  for (const auto& want : records) {
    ASSERT_EQ(unit_io::read_record(51, rec), 0);
    EXPECT_EQ(text(rec), want);
  }
  EXPECT_EQ(unit_io::read_record(51, rec), unit_io::iostat_end);
  ASSERT_EQ(unit_io::open(52, path("seq.bin"), ufmt("sequential", 0, "new"), msg), 0) << msg;
  for (const auto& r : records) EXPECT_EQ(unit_io::write_record(52, bytes(r)), 0);
  unit_io::close(52, false);
  EXPECT_EQ(get(path("seq.bin")), get((data / "framing_seq.bin").string()));

  ASSERT_EQ(unit_io::open(53, (data / "framing_direct.bin").string(), ufmt("direct", 12, "old", "read"), msg), 0)
      << msg;
  std::array<std::byte, 12> r12{};
  ASSERT_EQ(unit_io::read_direct(53, 1, r12), 0);
  EXPECT_EQ(text(r12), le32(10) + le32(20) + le32(30));
  ASSERT_EQ(unit_io::read_direct(53, 2, r12), 0);  // never written: zero bytes
  EXPECT_EQ(text(r12), std::string(12, '\0'));
  std::array<std::byte, 4> r4{};
  ASSERT_EQ(unit_io::read_direct(53, 3, r4), 0);  // the first bytes of a record
  EXPECT_EQ(text(r4), le32(7));
  EXPECT_EQ(unit_io::read_direct(53, 4, r4), unit_io::iostat_past_end);
  ASSERT_EQ(unit_io::open(54, path("direct.bin"), ufmt("direct", 12, "new"), msg), 0) << msg;
  EXPECT_EQ(unit_io::write_direct(54, 3, bytes(le32(7))), 0);  // gap of record 1 and 2 first
  EXPECT_EQ(unit_io::write_direct(54, 1, bytes(le32(10) + le32(20) + le32(30))), 0);
  unit_io::close(54, false);
  EXPECT_EQ(get(path("direct.bin")), get((data / "framing_direct.bin").string()));

  unit_io::open_options fd = ufmt("direct", 6, "new");
  fd.form = "formatted";
  ASSERT_EQ(unit_io::open(55, path("direct.txt"), fd, msg), 0) << msg;
  EXPECT_EQ(unit_io::write_direct(55, 2, bytes("xyz123")), 0);
  EXPECT_EQ(unit_io::write_direct(55, 1, bytes("ab")), 0);
  std::array<std::byte, 6> r6{};
  ASSERT_EQ(unit_io::read_direct(55, 1, r6), 0);
  EXPECT_EQ(text(r6), "ab    ");
  unit_io::close(55, false);
  EXPECT_EQ(get(path("direct.txt")), get((data / "framing_direct.txt").string()));

  ASSERT_EQ(unit_io::open(56, (data / "framing_stream.bin").string(), ufmt("stream", 0, "old", "read"), msg), 0)
      << msg;
  std::array<std::byte, 2> r2{};
  ASSERT_EQ(unit_io::read_stream(56, 9, r2), 0);
  EXPECT_EQ(text(r2), "AB");
  ASSERT_EQ(unit_io::read_stream(56, 1, r2), 0);
  EXPECT_EQ(text(r2), std::string("\x02\x01", 2));
  EXPECT_EQ(unit_io::read_stream(56, 10, r2), unit_io::iostat_end);  // one byte short
  EXPECT_EQ(unit_io::read_stream(56, 0, r2), unit_io::iostat_bad_position);
  ASSERT_EQ(unit_io::open(57, path("stream.bin"), ufmt("stream", 0, "new"), msg), 0) << msg;
  EXPECT_EQ(unit_io::write_stream(57, 1, bytes(le32(258))), 0);
  EXPECT_EQ(unit_io::write_stream(57, 9, bytes("AB")), 0);
  EXPECT_EQ(unit_io::write_stream(57, 3, bytes("z")), 0);
  unit_io::close(57, false);
  EXPECT_EQ(get(path("stream.bin")), get((data / "framing_stream.bin").string()));
}

// Gathered writes and scattered reads mix with the buffered ones: each sees what the
// other wrote, across more pieces than one system call takes.
TEST_F(UnitIo, GatheredWritesAndScatteredReadsMeetBufferedTransfers) {
  std::string msg;
  ASSERT_EQ(unit_io::open(60, path("g.bin"), ufmt("stream", 0, "new"), msg), 0) << msg;
  EXPECT_EQ(unit_io::write_stream(60, 1, bytes("head")), 0);  // still in the stdio buffer
  // Room set aside past the end changes neither the size nor the bytes of the file (checked
  // at the end).
  unit_io::reserve_stream(60, 5, int64_t{8} << 20);
  EXPECT_EQ(unit_io::inquire(60).size, 4);
  std::string expected = "head";
  std::vector<std::string> parts;
  for (int k = 0; k < 3000; ++k) parts.push_back(k % 7 == 0 ? "" : std::to_string(k));
  std::vector<std::span<const std::byte>> pieces;
  for (const auto& s : parts) {
    pieces.push_back(bytes(s));
    expected += s;
  }
  ASSERT_EQ(unit_io::write_stream_gather(60, 5, pieces), 0);
  EXPECT_EQ(unit_io::write_stream(60, static_cast<int64_t>(expected.size()) + 1, bytes("tail")), 0);
  expected += "tail";
  EXPECT_EQ(unit_io::inquire(60).size, static_cast<int64_t>(expected.size()));

  std::array<std::byte, 4> first{};
  ASSERT_EQ(unit_io::read_stream(60, 1, first), 0);  // fills the stdio read buffer
  std::string back(expected.size() - 2, '?');
  std::vector<std::span<std::byte>> into;
  for (size_t at = 0; at < back.size(); at += 3) {
    into.push_back({reinterpret_cast<std::byte*>(back.data()) + at, std::min<size_t>(3, back.size() - at)});
  }
  ASSERT_EQ(unit_io::read_stream_scatter(60, 3, into), 0);
  EXPECT_EQ(back, expected.substr(2));
  EXPECT_EQ(unit_io::write_stream_gather(60, 3, std::vector<std::span<const std::byte>>{bytes("AD")}), 0);
  ASSERT_EQ(unit_io::read_stream(60, 1, first), 0);  // the buffered read sees the gathered write
  EXPECT_EQ(text(first), "heAD");
  // One byte short: nothing read.
  std::string two(2, '-');
  const std::vector<std::span<std::byte>> short_read{{reinterpret_cast<std::byte*>(two.data()), 2}};
  EXPECT_EQ(unit_io::read_stream_scatter(60, static_cast<int64_t>(expected.size()), short_read), unit_io::iostat_end);
  EXPECT_EQ(two, "--");
  EXPECT_EQ(unit_io::read_stream_scatter(60, 0, short_read), unit_io::iostat_bad_position);
  unit_io::close(60, false);
  EXPECT_EQ(get(path("g.bin")), "heAD" + expected.substr(4));

  ASSERT_EQ(unit_io::open(61, path("g.bin"), ufmt("stream", 0, "old", "read"), msg), 0) << msg;
  EXPECT_EQ(unit_io::write_stream_gather(61, 1, std::vector<std::span<const std::byte>>{bytes("x")}),
            unit_io::iostat_write_not_allowed);
  EXPECT_EQ(unit_io::read_stream_scatter(62, 1, short_read), unit_io::iostat_not_open);
  unit_io::reserve_stream(61, 1, int64_t{8} << 20);  // a unit open for reading: nothing
  unit_io::reserve_stream(62, 1, int64_t{8} << 20);  // no unit: nothing
  unit_io::close(61, false);
  EXPECT_EQ(get(path("g.bin")), "heAD" + expected.substr(4));
}

TEST_F(UnitIo, DamagedRecordsGiveAnErrorAndKeepThePosition) {
  const std::string good = le32(2) + "ok" + le32(2);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"length past the end", le32(2) + "ok" + le32(2) + le32(100) + "abcd" + le32(100)},
      {"huge length", le32(2) + "ok" + le32(2) + le32(0x7fffffff) + "abcd"},
      {"negative length", le32(2) + "ok" + le32(2) + le32(-8) + "abcdefgh" + le32(-8)},
      {"trailing length differs", le32(2) + "ok" + le32(2) + le32(3) + "abc" + le32(4)},
      {"cut inside a length", le32(2) + "ok" + le32(2) + std::string("\x03\0", 2)},
      {"cut after the data", le32(2) + "ok" + le32(2) + le32(3) + "abc"},
  };
  std::string msg;
  for (const auto& c : cases) {
    const std::string p = path("damaged.bin");
    put(p, c.bytes);
    ASSERT_EQ(unit_io::open(51, p, ufmt("sequential", 0, "old", "read"), msg), 0) << msg;
    std::vector<std::byte> rec;
    ASSERT_EQ(unit_io::read_record(51, rec), 0) << c.what;
    EXPECT_EQ(text(rec), "ok");
    EXPECT_EQ(unit_io::read_record(51, rec), unit_io::iostat_corrupt_record) << c.what;
    EXPECT_TRUE(rec.empty());
    EXPECT_EQ(unit_io::read_record(51, rec), unit_io::iostat_corrupt_record) << c.what;
    // The unit stays usable: back over the good record and read it again.
    EXPECT_EQ(unit_io::backspace(51), 0) << c.what;
    ASSERT_EQ(unit_io::read_record(51, rec), 0) << c.what;
    EXPECT_EQ(text(rec), "ok");
    unit_io::close(51, false);
  }
  // Backspace over a damaged trailing length is refused as well.
  const std::string p = path("back.bin");
  put(p, le32(3) + "abc" + le32(9));
  ASSERT_EQ(unit_io::open(51, p, ufmt("sequential", 0, "old"), msg), 0) << msg;
  EXPECT_EQ(unit_io::position_end(51), 0);
  EXPECT_EQ(unit_io::backspace(51), unit_io::iostat_corrupt_record);
}

TEST_F(UnitIo, SequentialPositioningOfBothForms) {
  std::string msg;
  const std::string p = path("pos.bin");
  ASSERT_EQ(unit_io::open(51, p, ufmt("sequential", 0, "new"), msg), 0) << msg;
  for (const char* r : {"one", "two", "three"}) ASSERT_EQ(unit_io::write_record(51, bytes(r)), 0);
  std::vector<std::byte> rec;
  EXPECT_EQ(unit_io::read_record(51, rec), unit_io::iostat_end);  // a write ends the file
  EXPECT_EQ(unit_io::backspace(51), 0);                           // takes back the end only
  EXPECT_EQ(unit_io::backspace(51), 0);                           // before "three"
  ASSERT_EQ(unit_io::read_record(51, rec), 0);
  EXPECT_EQ(text(rec), "three");
  EXPECT_EQ(unit_io::backspace(51), 0);
  EXPECT_EQ(unit_io::backspace(51), 0);
  EXPECT_EQ(unit_io::write_record(51, bytes("TWO")), 0);  // replaces "two" and cuts "three"
  EXPECT_EQ(unit_io::rewind(51), 0);
  std::vector<std::string> seen;
  int st;
  while ((st = unit_io::read_record(51, rec)) == 0) seen.push_back(text(rec));
  EXPECT_EQ(st, unit_io::iostat_end);
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "TWO"}));
  EXPECT_EQ(unit_io::rewind(51), 0);
  EXPECT_EQ(unit_io::backspace(51), 0);  // at the start: nothing to do
  EXPECT_EQ(unit_io::position_end(51), 0);
  EXPECT_EQ(unit_io::write_record(51, bytes("four")), 0);
  unit_io::close(51, false);
  EXPECT_EQ(get(p), le32(3) + "one" + le32(3) + le32(3) + "TWO" + le32(3) + le32(4) + "four" + le32(4));

  const std::string t = path("pos.txt");
  put(t, "a\nbb\nccc");
  ASSERT_EQ(unit_io::open(52, t, opt("old"), msg), 0) << msg;
  std::string line;
  ASSERT_EQ(unit_io::read_line(52, line), 0);
  ASSERT_EQ(unit_io::read_line(52, line), 0);
  EXPECT_EQ(unit_io::backspace(52), 0);
  ASSERT_EQ(unit_io::read_line(52, line), 0);
  EXPECT_EQ(line, "bb");
  ASSERT_EQ(unit_io::read_line(52, line), 0);
  EXPECT_EQ(line, "ccc");
  EXPECT_EQ(unit_io::read_line(52, line), unit_io::iostat_end);
  EXPECT_EQ(unit_io::backspace(52), 0);
  EXPECT_EQ(unit_io::backspace(52), 0);  // before "ccc", a last line without line end
  ASSERT_EQ(unit_io::read_line(52, line), 0);
  EXPECT_EQ(line, "ccc");
  EXPECT_EQ(unit_io::position_end(52), 0);
  EXPECT_EQ(unit_io::write_line(52, "dddd"), 0);
  EXPECT_EQ(unit_io::backspace(52), 0);  // back over the record just written
  ASSERT_EQ(unit_io::read_line(52, line), 0);
  EXPECT_EQ(line, "dddd");
  unit_io::close(52, false);
  EXPECT_EQ(get(t), "a\nbb\nccc\ndddd\n");  // the last line got its line end
}

TEST_F(UnitIo, DirectAndStreamLimits) {
  std::string msg;
  ASSERT_EQ(unit_io::open(51, path("d.bin"), ufmt("direct", 4, "new"), msg), 0) << msg;
  std::array<std::byte, 5> five{};
  std::array<std::byte, 4> four{};
  EXPECT_EQ(unit_io::write_direct(51, 1, five), unit_io::iostat_record_too_long);
  EXPECT_EQ(unit_io::write_direct(51, 0, four), unit_io::iostat_bad_position);
  EXPECT_EQ(unit_io::write_direct(51, std::numeric_limits<int64_t>::max(), four), unit_io::iostat_bad_position);
  EXPECT_EQ(unit_io::read_direct(51, 1, four), unit_io::iostat_past_end);
  EXPECT_EQ(unit_io::write_direct(51, 1, four), 0);
  EXPECT_EQ(unit_io::read_direct(51, 1, five), unit_io::iostat_short_record);
  EXPECT_EQ(unit_io::write_stream(51, 1, four), unit_io::iostat_wrong_access);

#ifndef _WIN32
  // Positions beyond 4 GiB (a sparse file: only the written bytes take room).
  const int64_t far = (int64_t{1} << 32) + 7;
  ASSERT_EQ(unit_io::open(52, path("big.bin"), ufmt("stream", 0, "new"), msg), 0) << msg;
  ASSERT_EQ(unit_io::write_stream(52, far, bytes("end")), 0);
  std::array<std::byte, 3> three{};
  ASSERT_EQ(unit_io::read_stream(52, far, three), 0);
  EXPECT_EQ(text(three), "end");
  EXPECT_EQ(unit_io::inquire(52).size, far + 2);
  ASSERT_EQ(unit_io::read_stream(52, far - 3, three), 0);
  EXPECT_EQ(text(three), std::string(3, '\0'));
  unit_io::close(52, true);
#endif
}

TEST_F(UnitIo, InquireByUnitAndByName) {
  std::string msg;
  const std::string p = path("inq.bin");
  ASSERT_EQ(unit_io::open(60, p, ufmt("direct", 28, "new"), msg), 0) << msg;
  ASSERT_EQ(unit_io::write_direct(60, 2, bytes("x")), 0);
  const auto q = unit_io::inquire(60);
  EXPECT_TRUE(q.open);
  EXPECT_EQ(q.name, fs::weakly_canonical(p).string());
  EXPECT_EQ(q.form, "unformatted");
  EXPECT_EQ(q.access, "direct");
  EXPECT_EQ(q.recl, 28);
  EXPECT_EQ(q.size, 56);
  EXPECT_FALSE(unit_io::inquire(61).open);
  const auto n = unit_io::inquire(std::string_view(p + "  "));
  EXPECT_TRUE(n.exists);
  EXPECT_TRUE(n.open);
  EXPECT_EQ(n.unit, 60);
  unit_io::close(60, true);
  const auto gone = unit_io::inquire(std::string_view(p));
  EXPECT_FALSE(gone.exists);
  EXPECT_FALSE(gone.open);
  EXPECT_EQ(gone.unit, 0);
  EXPECT_FALSE(unit_io::inquire(std::string_view(dir.string())).exists);  // a folder is no file
}

TEST_F(UnitIo, InquireCloseDeleteAndFlush) {
  std::string msg;
  const std::string p = path("q.txt");
  ASSERT_EQ(unit_io::open(51, p, opt("new"), msg), 0);
  EXPECT_TRUE(unit_io::is_open(51));
  EXPECT_EQ(unit_io::name_of(51), fs::weakly_canonical(p).string());
  EXPECT_TRUE(fs::path(unit_io::name_of(51)).is_absolute());
  // Another spelling of the same file finds the unit.
  EXPECT_EQ(unit_io::unit_of((dir / "." / "q.txt").string()), 51);
  EXPECT_EQ(unit_io::unit_of(path("other.txt")), 0);
  // The same file cannot be opened on a second unit.
  EXPECT_EQ(unit_io::open(52, p, opt("old"), msg), unit_io::iostat_in_use);

  EXPECT_EQ(unit_io::write_line(51, "flushed"), 0);
  EXPECT_EQ(unit_io::flush(51), 0);
  EXPECT_EQ(get(p), "flushed\n");

  EXPECT_EQ(unit_io::close(51, true), 0);
  EXPECT_FALSE(fs::exists(p));
  EXPECT_FALSE(unit_io::is_open(51));
  EXPECT_EQ(unit_io::name_of(51), "");
}

TEST_F(UnitIo, ReopeningAUnitClosesTheFirstFile) {
  std::string msg;
  ASSERT_EQ(unit_io::open(51, path("1.txt"), opt("new"), msg), 0);
  unit_io::write_line(51, "one");
  ASSERT_EQ(unit_io::open(51, path("2.txt"), opt("new"), msg), 0);
  EXPECT_EQ(get(path("1.txt")), "one\n");
  EXPECT_EQ(unit_io::unit_of(path("1.txt")), 0);
  EXPECT_EQ(unit_io::unit_of(path("2.txt")), 51);
  unit_io::close_all();
  EXPECT_FALSE(unit_io::is_open(51));
  EXPECT_TRUE(fs::exists(path("2.txt")));
}

// Writes behind the run, pieces of every kind and size: lines, records and gathered bytes
// beyond one piece, writes back into bytes still queued, a reservation among them. Each
// operation that is not a write sees what was written before it, and so does a reader of
// the file by name once the writes are settled.
TEST_F(UnitIo, WritesBehindTheRunKeepTheirOrderAndPositions) {
  std::string msg;
  const std::string lp = path("lines.txt");
  ASSERT_EQ(unit_io::open(51, lp, opt("new"), msg), 0) << msg;
  std::vector<std::string> lines;
  std::string expected;
  for (int k = 0; k < 60000; ++k) {
    lines.push_back("line " + std::to_string(k) + std::string(static_cast<size_t>(k % 53), '.'));
    expected += lines.back() + "\n";
    ASSERT_EQ(unit_io::write_line(51, lines.back()), 0);
  }
  ASSERT_GT(expected.size(), size_t{2} << 20);  // more than two pieces
  EXPECT_EQ(unit_io::inquire(51).size, static_cast<int64_t>(expected.size()));
  EXPECT_EQ(unit_io::write_line(51, "after the inquiry"), 0);
  lines.push_back("after the inquiry");
  expected += lines.back() + "\n";
  unit_io::settle_writes();
  EXPECT_EQ(get(lp), expected);  // by name, the unit still open
  ASSERT_EQ(unit_io::rewind(51), 0);
  int st = 0;
  EXPECT_EQ(read_all(51, st), lines);
  EXPECT_EQ(st, unit_io::iostat_end);

  // Stream: a gathered write of several pieces' bytes, bytes written back into it while it
  // is still queued, a reservation and a write after the end.
  ASSERT_EQ(unit_io::open(60, path("s.bin"), ufmt("stream"), msg), 0) << msg;
  std::string stream(size_t{5} << 20, '\0');
  for (size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<char>('a' + i % 23);
  std::vector<std::span<const std::byte>> pieces;
  for (size_t at = 0; at < stream.size(); at += 70001) pieces.push_back(bytes(std::string_view(stream).substr(at, 70001)));
  ASSERT_EQ(unit_io::write_stream_gather(60, 1, pieces), 0);
  ASSERT_EQ(unit_io::write_stream(60, 3'000'001, bytes("OVERWRITTEN")), 0);
  stream.replace(3'000'000, 11, "OVERWRITTEN");
  unit_io::reserve_stream(60, static_cast<int64_t>(stream.size()) + 1, int64_t{4} << 20);
  ASSERT_EQ(unit_io::write_stream(60, static_cast<int64_t>(stream.size()) + 1, bytes("end")), 0);
  stream += "end";
  EXPECT_EQ(unit_io::inquire(60).size, static_cast<int64_t>(stream.size()));
  std::array<std::byte, 11> back{};
  ASSERT_EQ(unit_io::read_stream(60, 3'000'001, back), 0);
  EXPECT_EQ(text(back), "OVERWRITTEN");
  EXPECT_EQ(unit_io::write_stream(60, 1, bytes("HEAD")), 0);
  stream.replace(0, 4, "HEAD");
  ASSERT_EQ(unit_io::close(60, false), 0);
  EXPECT_EQ(get(path("s.bin")), stream);

  // Unformatted sequential records larger than a piece among small ones, read back.
  ASSERT_EQ(unit_io::open(61, path("r.bin"), ufmt("sequential"), msg), 0) << msg;
  const std::vector<std::string> records = {"small", std::string((size_t{5} << 19) + 3, 'R'), "", "tail"};
  for (const auto& rec : records) ASSERT_EQ(unit_io::write_record(61, bytes(rec)), 0);
  EXPECT_EQ(unit_io::backspace(61), 0);
  EXPECT_EQ(unit_io::write_record(61, bytes("TAIL")), 0);
  ASSERT_EQ(unit_io::rewind(61), 0);
  std::vector<std::byte> data;
  for (size_t k = 0; k < records.size(); ++k) {
    ASSERT_EQ(unit_io::read_record(61, data), 0) << k;
    EXPECT_EQ(text(data), k + 1 == records.size() ? "TAIL" : records[k]) << k;
  }
  EXPECT_EQ(unit_io::read_record(61, data), unit_io::iostat_end);
}

// The buffers of the writes behind the run, as the memory report counts them: the most the
// units gathering at once held, and one piece in the writer; none before any write behind
// and again none after the state registry's reset.
TEST_F(UnitIo, BuffersOfTheWritesBehindAreCountedAtTheirMost) {
  EXPECT_EQ(unit_io::behind_buffer_bytes(), 0);
  const auto piece = static_cast<int64_t>(unit_writer::piece_size);
  std::string msg;
  ASSERT_EQ(unit_io::open(51, path("a.txt"), opt("new"), msg), 0) << msg;
  ASSERT_EQ(unit_io::open(52, path("b.txt"), opt("new"), msg), 0) << msg;
  ASSERT_EQ(unit_io::write_line(51, "one"), 0);
  EXPECT_EQ(unit_io::behind_buffer_bytes(), 2 * piece);
  ASSERT_EQ(unit_io::write_line(52, "two"), 0);
  EXPECT_EQ(unit_io::behind_buffer_bytes(), 3 * piece);
  // A unit closed gives its buffer back; the most stays, and a third file alone adds none.
  ASSERT_EQ(unit_io::close(51, false), 0);
  ASSERT_EQ(unit_io::close(52, false), 0);
  ASSERT_EQ(unit_io::open(53, path("c.txt"), opt("new"), msg), 0) << msg;
  ASSERT_EQ(unit_io::write_line(53, std::string(size_t{3} << 20, 'x')), 0);
  EXPECT_EQ(unit_io::behind_buffer_bytes(), 3 * piece);
  ASSERT_EQ(unit_io::close(53, false), 0);
  state_registry::reset_all();
  EXPECT_EQ(unit_io::behind_buffer_bytes(), 0);
}

// A write that fails behind the run is a failed write with the system's reason at the
// unit's next status, whatever that operation is, and at every one after it, its close
// included; another unit is not touched by it.
TEST_F(UnitIo, AWriteThatFailsBehindFailsTheUnitsNextStatusAndItsClose) {
  const std::string line(200, 'x');
  const struct {
    const char* operation;
    int lines;  // written first (2 MiB and more: a piece handed over before the operation)
    std::function<int(int32_t)> call;
  } cases[] = {
      {"flush", 12000, [](int32_t u) { return unit_io::flush(u); }},
      {"rewind", 12000, [](int32_t u) { return unit_io::rewind(u); }},
      {"backspace", 12000, [](int32_t u) { return unit_io::backspace(u); }},
      {"position at the end", 12000, [](int32_t u) { return unit_io::position_end(u); }},
      {"read", 12000, [](int32_t u) { std::string l; return unit_io::read_line(u, l); }},
      {"close", 12000, [](int32_t u) { return unit_io::close(u, false); }},
      {"close after one line", 1, [](int32_t u) { return unit_io::close(u, false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    state_registry::reset_all();
    unit_io::faults.behind_errno = ENOSPC;
    unit_io::faults.full_file = "full.txt";
    std::string msg;
    ASSERT_EQ(unit_io::open(51, path("full.txt"), opt("replace"), msg), 0) << msg;
    ASSERT_EQ(unit_io::open(52, path("fine.txt"), opt("replace"), msg), 0) << msg;
    for (int k = 0; k < c.lines; ++k) {
      unit_io::write_line(51, line);  // the failure may show here already, once it is found
      ASSERT_EQ(unit_io::write_line(52, line), 0);
    }
    EXPECT_EQ(c.call(51), unit_io::iostat_write_failed);
    EXPECT_EQ(unit_io::last_failure(), fs::weakly_canonical(path("full.txt")).string() + ": No space left on device");
    EXPECT_EQ(unit_io::last_errno(), ENOSPC);
    EXPECT_EQ(unit_io::last_failure_file(), fs::weakly_canonical(path("full.txt")).string());
    if (unit_io::is_open(51)) {
      EXPECT_EQ(unit_io::write_line(51, line), unit_io::iostat_write_failed);
      EXPECT_EQ(unit_io::close(51, false), unit_io::iostat_write_failed);
    }
    EXPECT_FALSE(unit_io::is_open(51));
    EXPECT_EQ(unit_io::close(52, false), 0);
    EXPECT_EQ(fs::file_size(path("fine.txt")), static_cast<uintmax_t>(c.lines) * (line.size() + 1));
  }
}

// A file replaced by a unit that writes it has its old bytes cut off behind the run: to the
// run the file is empty from the open on, whatever the unit does first, and the file holds
// exactly the new bytes at the end, also when the run stops with the unit still open.
TEST_F(UnitIo, AReplacedFileLongerThanItsNewBytesEndsAsThem) {
  const std::string old(size_t{3} << 20, 'O');  // longer than anything written here
  std::string many;
  for (int k = 0; k < 30000; ++k) many += "line " + std::to_string(k) + std::string(static_cast<size_t>(k % 61), '.') + "\n";
  const struct {
    const char* what;
    unit_io::open_options options;
    std::function<void(int32_t)> run;  // expectations inside
    std::string bytes;                 // the file at the end
    bool stop = false;                 // the units closed by the state registry's reset
  } cases[] = {
      {"lines", opt("replace", "write"), [](int32_t u) {
         EXPECT_EQ(unit_io::write_line(u, "one"), 0);
         EXPECT_EQ(unit_io::write_line(u, "two"), 0);
       }, "one\ntwo\n"},
      {"lines past a piece, their size asked on the way", opt("replace"), [&](int32_t u) {
         for (size_t at = 0, nl; (nl = many.find('\n', at)) != std::string::npos; at = nl + 1)
           ASSERT_EQ(unit_io::write_line(u, std::string_view(many).substr(at, nl - at)), 0);
         EXPECT_EQ(unit_io::inquire(u).size, static_cast<int64_t>(many.size()));
       }, many},
      {"nothing", opt("replace"), [](int32_t u) { EXPECT_EQ(unit_io::inquire(u).size, 0); }, ""},
      {"a read first", opt("replace"), [](int32_t u) {
         std::string line;
         EXPECT_EQ(unit_io::read_line(u, line), unit_io::iostat_end);
         EXPECT_EQ(unit_io::write_line(u, "after"), 0);
         EXPECT_EQ(unit_io::rewind(u), 0);
         EXPECT_EQ(unit_io::read_line(u, line), 0);
         EXPECT_EQ(line, "after");
         EXPECT_EQ(unit_io::read_line(u, line), unit_io::iostat_end);
       }, "after\n"},
      {"written in place", opt("replace"), [](int32_t u) {
         unit_io::write_in_place(u);
         EXPECT_EQ(unit_io::write_line(u, "in place"), 0);
       }, "in place\n"},
      {"records", ufmt("sequential", 0, "replace"), [](int32_t u) {
         EXPECT_EQ(unit_io::write_record(u, bytes("rec")), 0);
         EXPECT_EQ(unit_io::backspace(u), 0);
         std::vector<std::byte> data;
         EXPECT_EQ(unit_io::read_record(u, data), 0);
         EXPECT_EQ(text(data), "rec");
         EXPECT_EQ(unit_io::read_record(u, data), unit_io::iostat_end);
       }, le32(3) + "rec" + le32(3)},
      {"stream", ufmt("stream", 0, "replace"), [](int32_t u) {
         std::array<std::byte, 1> one{};
         EXPECT_EQ(unit_io::read_stream(u, 1, one), unit_io::iostat_end);
         EXPECT_EQ(unit_io::write_stream(u, 3, bytes("cd")), 0);
         EXPECT_EQ(unit_io::inquire(u).size, 4);
       }, std::string("\0\0cd", 4)},
      {"direct", ufmt("direct", 4, "replace"), [](int32_t u) {
         std::array<std::byte, 4> rec{};
         EXPECT_EQ(unit_io::read_direct(u, 1, rec), unit_io::iostat_past_end);
         EXPECT_EQ(unit_io::write_direct(u, 1, bytes("ab")), 0);
         EXPECT_EQ(unit_io::inquire(u).size, 4);
       }, std::string("ab\0\0", 4)},
      {"lines, then a stop", opt("replace"), [](int32_t u) { EXPECT_EQ(unit_io::write_line(u, "left"), 0); },
       "left\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string p = path("replaced.txt");
    put(p, old);
    std::string msg;
    ASSERT_EQ(unit_io::open(51, p, c.options, msg), 0) << msg;
    c.run(51);
    if (c.stop) state_registry::reset_all();
    else EXPECT_EQ(unit_io::close(51, false), 0);
    const std::string now = get(p);
    ASSERT_EQ(now.size(), c.bytes.size());
    EXPECT_EQ(now, c.bytes);
  }
}

// Cutting a replaced file's old bytes off, when it fails behind the run, is a failed write
// with the system's reason at the unit's next status and at its close, and a lost write of
// the run; the file keeps none of the new bytes. Another unit is not touched by it.
TEST_F(UnitIo, ACutThatFailsBehindIsAFailedWriteOfTheUnit) {
  const std::string p = path("cut.txt");
  put(p, "old bytes\n");
  put(path("fine.txt"), "old bytes of another\n");
  unit_io::faults.cut_errno = EIO;
  unit_io::faults.full_file = "cut.txt";
  std::string msg;
  ASSERT_EQ(unit_io::open(51, p, opt("replace"), msg), 0) << msg;
  ASSERT_EQ(unit_io::open(52, path("fine.txt"), opt("replace"), msg), 0) << msg;
  unit_io::write_line(51, "new");  // the failure may show here already, once it is found
  ASSERT_EQ(unit_io::write_line(52, "new"), 0);
  EXPECT_EQ(unit_io::flush(51), unit_io::iostat_write_failed);
  const std::string name = fs::weakly_canonical(p).string();
  EXPECT_EQ(unit_io::last_failure(), name + ": Input/output error");
  EXPECT_EQ(unit_io::last_errno(), EIO);
  EXPECT_EQ(unit_io::write_line(51, "more"), unit_io::iostat_write_failed);
  EXPECT_EQ(unit_io::close(51, false), unit_io::iostat_write_failed);
  EXPECT_EQ(unit_io::lost_write(), name + ": Input/output error");
  EXPECT_EQ(unit_io::close(52, false), 0);
  EXPECT_EQ(get(path("fine.txt")), "new\n");
  EXPECT_EQ(get(p).find("new"), std::string::npos);
}

// The files the process's descriptors have open whose names begin with `prefix` (a file
// deleted since shows with " (deleted)" after its name).
std::vector<std::string> files_open_under(const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = fs::read_symlink(e.path(), ec).string();
    if (!ec && target.compare(0, prefix.size(), prefix) == 0) names.push_back(target);
  }
  return names;
}

// The number of the process's open descriptors.
std::size_t open_descriptors() {
  const fs::directory_iterator fds("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(fs::begin(fds), fs::end(fds)));
}

// A file deleted at its close has lost its name when the close returns, however the unit
// came to it, and its last descriptor goes once the writer thread has let it go (it is
// gone when the units are closed). A replaced file deleted and made anew, as an opener
// that tries the file first does, holds exactly its new bytes; a delete whose unit's
// write failed behind still fails.
TEST_F(UnitIo, AFileDeletedAtItsCloseIsGoneAndItsLastDescriptorGoesBehindTheRun) {
  if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc";
  const std::string old(size_t{3} << 20, 'O');
  std::string many;
  for (int k = 0; k < 3000; ++k) many += "new line " + std::to_string(k) + "\n";
  const struct {
    const char* what;
    unit_io::open_options options;
    std::function<void(int32_t)> write;
    int close_status = unit_io::iostat_ok;
  } cases[] = {
      {"a replaced file with a trial line", opt("replace"), [](int32_t u) { EXPECT_EQ(unit_io::write_line(u, "trial"), 0); }},
      {"a replaced file with records past a piece", ufmt("sequential", 0, "replace"), [&](int32_t u) {
         EXPECT_EQ(unit_io::write_record(u, bytes(old)), 0);
       }},
      {"an old file read", opt("old", "read"), [](int32_t u) {
         std::string line;
         EXPECT_EQ(unit_io::read_line(u, line), 0);
       }},
      {"a direct file", ufmt("direct", 8, "old"), [](int32_t u) { EXPECT_EQ(unit_io::write_direct(u, 2, bytes("rec")), 0); }},
      {"a scratch file", opt("scratch"), [](int32_t u) { EXPECT_EQ(unit_io::write_line(u, "tmp"), 0); }},
      {"a file whose write failed behind", opt("replace"), [&](int32_t u) {
         unit_io::faults.behind_errno = ENOSPC;
         unit_io::faults.full_file = "deleted.txt";
         unit_io::write_line(u, many);
       }, unit_io::iostat_write_failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state_registry::reset_all();
    const std::string p = path("deleted.txt");
    put(p, old);
    std::string msg;
    ASSERT_EQ(unit_io::open(51, p, c.options, msg), 0) << msg;
    const std::string name = unit_io::name_of(51);
    c.write(51);
    EXPECT_EQ(unit_io::close(51, true), c.close_status);
    EXPECT_FALSE(fs::exists(name));
    unit_io::faults.reset();
    // Made anew under the same name while the old file may still be let go.
    ASSERT_EQ(unit_io::open(52, p, opt("replace"), msg), 0) << msg;
    for (size_t at = 0, nl; (nl = many.find('\n', at)) != std::string::npos; at = nl + 1)
      ASSERT_EQ(unit_io::write_line(52, std::string_view(many).substr(at, nl - at)), 0);
    ASSERT_EQ(unit_io::close(52, false), 0);
    EXPECT_EQ(get(p), many);
    unit_io::close_all();
    EXPECT_EQ(files_open_under(name), std::vector<std::string>{});
    EXPECT_EQ(files_open_under(dir.string()), std::vector<std::string>{});
  }
}

// A deleted file's bytes stay for whatever still shows them: another name of the file (a
// hard link), whatever the unit wrote, and a reader that had the old file open before a unit
// read it and deleted it.
TEST_F(UnitIo, TheBytesOfADeletedFileStayForItsOtherNamesAndReaders) {
  const std::string p = path("gone.txt");
  const struct {
    const char* what;
    bool hard_link;
    unit_io::open_options options;
    bool write;
    std::string seen;  // by the other name or the reader once the units are closed
  } cases[] = {
      {"another name of a replaced file", true, opt("replace"), true, "new\n"},
      {"another name of an old file", true, opt("old"), false, "old bytes\n"},
      {"a reader of an old file", false, opt("old"), false, "old bytes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put(p, "old bytes\n");
    const std::string other = path("other.txt");
    fs::remove(other);
    if (c.hard_link) fs::create_hard_link(p, other);
    std::ifstream reader(p, std::ios::binary);
    std::string msg;
    ASSERT_EQ(unit_io::open(51, p, c.options, msg), 0) << msg;
    if (c.write) {
      ASSERT_EQ(unit_io::write_line(51, "new"), 0);
    }
    ASSERT_EQ(unit_io::close(51, true), 0);
    EXPECT_FALSE(fs::exists(p));
    unit_io::close_all();
    if (c.hard_link) {
      EXPECT_EQ(get(other), c.seen);
    } else {
      std::ostringstream seen;
      seen << reader.rdbuf();
      EXPECT_EQ(seen.str(), c.seen);
    }
  }
}

// Files deleted one after another while their releases are slow (a slow disk) keep only a
// few descriptors waiting to be let go, however many there are.
TEST_F(UnitIo, ManyDeletedFilesDoNotPileUpDescriptors) {
  if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc";
  constexpr int files = 48;
  for (int k = 0; k < files; ++k) put(path("d" + std::to_string(k)), "old\n");
  const std::size_t before = open_descriptors();
  unit_io::faults.slow_write_us = 2000;
  std::size_t most = 0;
  for (int k = 0; k < files; ++k) {
    std::string msg;
    ASSERT_EQ(unit_io::open(51, path("d" + std::to_string(k)), k % 2 ? opt("old", "read") : opt("replace"), msg), 0)
        << msg;
    ASSERT_EQ(unit_io::close(51, true), 0);
    most = std::max(most, open_descriptors());
  }
  EXPECT_LE(most, before + unit_writer::release_bound);
  unit_io::close_all();
  EXPECT_EQ(files_open_under(dir.string()), std::vector<std::string>{});
  for (int k = 0; k < files; ++k) EXPECT_FALSE(fs::exists(path("d" + std::to_string(k))));
}

// The room of a deleted file comes back once the releaser has let it go: a write behind
// the run that finds the disk full meanwhile waits for the releases and is written whole.
TEST_F(UnitIo, AWriteThatFindsTheDiskFullWaitsForTheRoomOfDeletedFiles) {
  put(path("gone.dat"), std::string(1 << 16, 'x'));
  std::string msg;
  ASSERT_EQ(unit_io::open(51, path("gone.dat"), opt("old", "read"), msg), 0) << msg;
  unit_io::faults.slow_write_us = 300000;  // the release is slow: the room comes back late
  ASSERT_EQ(unit_io::close(51, true), 0);
  unit_io::faults.slow_write_us = 0;
  unit_io::faults.full_while_releasing = true;
  ASSERT_EQ(unit_io::open(52, path("new.txt"), opt("replace"), msg), 0) << msg;
  ASSERT_EQ(unit_io::write_line(52, "written once the room is back"), 0);
  EXPECT_EQ(unit_io::close(52, false), 0);
  EXPECT_EQ(get(path("new.txt")), "written once the room is back\n");
  EXPECT_FALSE(fs::exists(path("gone.dat")));
}

// A unit is found by any name of its file: a symbolic link to it or to a folder on the
// way, a name through "..", a relative one. A name whose meaning changes after a first look
// (a link pointed elsewhere, a file created, a unit opened on it) is found by what it means
// at the time; a hard link is another name, not the unit's.
TEST_F(UnitIo, UnitsAreFoundByWhatANameMeansAtTheTime) {
  std::string msg;
  fs::create_directories(dir / "sub");
  put(path("real.txt"), "");
  put(path("other.txt"), "");
  ASSERT_EQ(unit_io::open(51, path("real.txt"), opt("old"), msg), 0) << msg;
  fs::create_symlink(dir / "real.txt", dir / "link.txt");
  fs::create_directory_symlink(dir, dir / "sub" / "up");
  fs::create_hard_link(dir / "real.txt", dir / "hard.txt");
  const fs::path was = fs::current_path();
  fs::current_path(dir / "sub");
  const struct {
    std::string name;
    int32_t unit;
  } names[] = {
      {path("real.txt"), 51}, {path("link.txt"), 51}, {path("sub/up/real.txt"), 51}, {path("sub/../real.txt"), 51},
      {"../real.txt", 51},    {"up/link.txt  ", 51},  {path("hard.txt"), 0},         {path("other.txt"), 0},
      {path("none.txt"), 0},  {path("sub/"), 0},      {path("sub/.."), 0},
  };
  for (const auto& n : names) EXPECT_EQ(unit_io::unit_of(n.name), n.unit) << n.name;
  fs::current_path(was);

  fs::remove(dir / "link.txt");
  fs::create_symlink(dir / "other.txt", dir / "link.txt");
  EXPECT_EQ(unit_io::unit_of(path("link.txt")), 0);
  ASSERT_EQ(unit_io::open(52, path("link.txt"), opt("old"), msg), 0) << msg;
  EXPECT_EQ(unit_io::name_of(52), fs::canonical(dir / "other.txt").string());
  EXPECT_EQ(unit_io::unit_of(path("other.txt")), 52);
  EXPECT_EQ(unit_io::open(53, path("other.txt"), opt("old"), msg), unit_io::iostat_in_use);

  EXPECT_FALSE(unit_io::inquire(path("later.txt")).exists);
  EXPECT_EQ(unit_io::unit_of(path("later.txt")), 0);
  ASSERT_EQ(unit_io::open(54, path("later.txt"), opt("new"), msg), 0) << msg;
  const unit_io::name_inquiry q = unit_io::inquire(path("later.txt"));
  EXPECT_TRUE(q.exists);
  EXPECT_EQ(q.unit, 54);
  EXPECT_EQ(unit_io::unit_of(path("sub/up/later.txt")), 54);
}

// The writer and releaser threads take none of the run's signals, and they end with the
// units (the state registry's reset), to start again at the next write behind or deletion.
TEST_F(UnitIo, TheWriterThreadBlocksTheRunsSignalsAndEndsWithTheUnits) {
  if (!fs::exists("/proc/self/task")) GTEST_SKIP() << "no /proc";
  for (const char* thread : {unit_writer::thread_name, unit_writer::releaser_name}) {
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(std::string(thread) + " " + std::to_string(round));
      EXPECT_FALSE(test_support::blocked_signals_of(thread).has_value());
      std::string msg;
      ASSERT_EQ(unit_io::open(51, path("w.txt"), opt("replace"), msg), 0) << msg;
      ASSERT_EQ(unit_io::write_line(51, "one line"), 0);
      ASSERT_EQ(unit_io::flush(51), 0);  // hands it over
      put(path("gone.txt"), "");
      ASSERT_EQ(unit_io::open(52, path("gone.txt"), opt("old"), msg), 0) << msg;
      ASSERT_EQ(unit_io::close(52, true), 0);  // hands its last descriptor over
      const auto mask = test_support::blocked_signals_of(thread);
      ASSERT_TRUE(mask.has_value());
      EXPECT_TRUE(test_support::holds_the_runs_signals(*mask));
      state_registry::reset_all();
      EXPECT_FALSE(test_support::blocked_signals_of(thread).has_value());
      EXPECT_EQ(get(path("w.txt")), "one line\n");
    }
  }
}

TEST(UnitIoTerminal, WritesLinesToStandardOutput) {
  unit_io::terminal_flush();
  testing::internal::CaptureStdout();
  unit_io::terminal_write_line(" hello");
  unit_io::terminal_write_line("");
  unit_io::terminal_flush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " hello\n\n");
}

}  // namespace

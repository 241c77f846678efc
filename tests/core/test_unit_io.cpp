#include "core/unit_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class UnitIo : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("kopa_unit_io_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    unit_io::close_all();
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

TEST_F(UnitIo, NotYetSupportedFormsAreRefused) {
  std::string msg;
  unit_io::open_options o;
  o.form = "unformatted";
  EXPECT_EQ(unit_io::open(51, path("b.bin"), o, msg), unit_io::iostat_unsupported);
  o.form = "formatted";
  o.access = "direct";
  EXPECT_EQ(unit_io::open(51, path("b.bin"), o, msg), unit_io::iostat_unsupported);
  EXPECT_FALSE(fs::exists(path("b.bin")));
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

TEST(UnitIoTerminal, WritesLinesToStandardOutput) {
  unit_io::terminal_flush();
  testing::internal::CaptureStdout();
  unit_io::terminal_write_line(" hello");
  unit_io::terminal_write_line("");
  unit_io::terminal_flush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " hello\n\n");
}

}  // namespace

// The EXS action file: its record layout on disk and its reading by the passes.
#include <string>
#include <utility>
#include <vector>

#include "parser/exs_file.h"
#include "parser_fixture.h"

namespace {

// Writes action records to a real file, then checks both the bytes on disk and what read_actions
// hands to its callback. SetUp connects a new unformatted file to the unit in exsun, and writing,
// reading and closing all go through that unit. The expected bytes are built by hand in record,
// while read_back gathers the callbacks as pairs. The later tests make the reader stop on a list
// without its end record, an unknown kind and a cut record.
class ExsFileTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    qduni2("new", exsun, std::string_view("EXSUN "), errmes);
    bool ok = false;
    opflpn(exsun, "actions.exs", "new", "unformatted", ok, errmes);
    ASSERT_TRUE(ok);
    exsop = true;
  }
  std::vector<std::pair<std::string, int32_t>> read_back() {
    std::vector<std::pair<std::string, int32_t>> got;
    exs_file::read_actions(
        exsun, [&](std::string_view actp, int32_t igno) { got.emplace_back(std::string(actp), igno); }, errmes);
    return got;
  }
  int32_t exsun = 0;
  bool exsop = false;
};

// One record as it stands on disk.
std::string record(const std::string& actp, int32_t igno) {
  // The marker 0x0a counts 10 bytes of data: four blanks, the two letters of actp and four bytes
  // of igno. With a 4-byte marker on either side that makes 18.
  std::string r = std::string("\x0a\0\0\0", 4) + "    " + actp;
  // The lowest byte goes first, so 300 (0x12C) becomes 2C 01 00 00.
  for (int k = 0; k < 4; ++k) r.push_back(static_cast<char>((static_cast<uint32_t>(igno) >> (8 * k)) & 0xFF));
  return r + std::string("\x0a\0\0\0", 4);
}

}  // namespace

TEST_F(ExsFileTest, RecordsAreEighteenBytesAndReadBackInOrder) {
  const std::vector<std::pair<std::string, int32_t>> actions = {{"st", 7}, {"ss", 8}, {"ss", 300}, {"wr", 9}};
  for (const auto& [actp, igno] : actions) exs_file::write_action(exsun, actp, igno, errmes);
  // The "dn" record ends the list and is not passed to the callback, which is why read_back must
  // equal actions without it.
  exs_file::write_action(exsun, "dn", 0, errmes);
  unit_io::flush(exsun);
  std::string expected;
  for (const auto& [actp, igno] : actions) expected += record(actp, igno);
  expected += record("dn", 0);
  EXPECT_EQ(kopa_test::read_file(dir_ / "actions.exs"), expected);
  // Every pass reads the list from its start.
  EXPECT_EQ(read_back(), actions);
  EXPECT_EQ(read_back(), actions);
  exs_file::close_exs(exsun, exsop, errmes);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "actions.exs"));
}

TEST_F(ExsFileTest, ListWithoutEndRecordStopsAtEndOfFile) {
  exs_file::write_action(exsun, "tr", 3, errmes);
  int calls = 0;
  const auto r = kopa_test::expect_captured_stop(
      [&] { exs_file::read_actions(exsun, [&](std::string_view, int32_t) { ++calls; }, errmes); });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_GE(kopa_test::line_index(r, "   **STOP since end of file reached during"), 0) << r.out;
}

TEST_F(ExsFileTest, UnknownKindStops) {
  exs_file::write_action(exsun, "zz", 1, errmes);
  const auto r = kopa_test::expect_captured_stop([&] { read_back(); });
  EXPECT_EQ(r.exit_code, 4);
  std::string text = "E-Unexpected ThisACTP on extra (EXS) file: zz";
  EXPECT_EQ(r.text, text);
  // The caller's errmes holds the same text padded with blanks to 70 characters.
  text.resize(70, ' ');
  EXPECT_EQ(errmes, text);
}

TEST_F(ExsFileTest, DamagedRecordStops) {
  unit_io::close(exsun, false);
  // Twelve bytes end halfway through igno, although the leading marker still announces 10 bytes of
  // data.
  kopa_test::write_file(dir_ / "actions.exs", record("st", 1).substr(0, 12));
  unit_io::open_options old;
  old.status = "old";
  old.form = "unformatted";
  std::string iomsg;
  ASSERT_EQ(unit_io::open(exsun, "actions.exs", old, iomsg), unit_io::iostat_ok);
  const auto r = kopa_test::expect_captured_stop([&] { read_back(); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_GE(kopa_test::line_index(r, "   **STOP since error during read from unit number " + std::to_string(exsun) + "."), 0)
      << r.out;
}

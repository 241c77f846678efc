// A new header-array file closed and opened again to append: what its opening and its close
// learnt (its headers' names and its index) serves the next close's duplicate check and the
// reopening, and only while the file is untouched. A file opened to be read takes the index
// of its last walk again while it is untouched.
#include <chrono>
#include <filesystem>
#include <gmock/gmock.h>
#include <string>
#include <thread>
#include <vector>

#include "core/qdrcon.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "har_fixture.h"
#include "header_array/closed_files.h"
#include "header_array/har_files.h"
#include "header_array/header_array_hooks.h"
#include "header_array/read_header_methods.h"
#include "header_array/read_write_error_handler.h"

using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

// The ways a file changes between two openings, both keeping its size: `to` takes what
// `from` holds.
struct change {
  const char* what;
  void (*apply)(const fs::path& from, const fs::path& to);
};
const change changes[] = {
    {"replaced by another file", [](const fs::path& from, const fs::path& to) { fs::rename(from, to); }},
    {"rewritten in place, its time set back",
     [](const fs::path& from, const fs::path& to) {
       const auto when = fs::last_write_time(to);
       kopa_test::write_file(to.string(), kopa_test::read_file(from.string()));
       fs::last_write_time(to, when - std::chrono::hours(1));
     }},
};

class ReopenedFiles : public HarTest {
 protected:
  void SetUp() override {
    HarTest::SetUp();
    header_array_register_hooks();
    std::string fat("w"), occ("n");
    int32_t u = 0;
    qddphs("s", fat, occ, u, errmes);  // duplicates are warned of
    errmes.clear();
  }
  // Opens the file on a fresh unit as the program does: "new" or "wro" (to append).
  int32_t open(const char* name, const char* status) {
    int32_t u = 0;
    qdunit("new", u, errmes);
    bool ok = false;
    opflpn(u, path(name), status, "header", ok, errmes);
    EXPECT_TRUE(ok) << errmes;
    if (std::string_view(status) == "wro") {
      bool end = false;
      endseq(u, "header", end, errmes);
      EXPECT_TRUE(end);
    }
    return u;
  }
  void write(int32_t u, const char* name, std::vector<float> v) { write_reals(u, name, v); }
  // A source file with header QQQQ, open for reading on unit `src`.
  void source() {
    const int32_t u = open("src.har", "new");
    write(u, "QQQQ", {5.0f, 6.0f});
    close(u);
    qdunit("new", src, errmes);
    bool ok = false;
    opflpn(src, path("src.har"), "old", "header", ok, errmes);
    ASSERT_TRUE(ok) << errmes;
  }
  int32_t src = 0;
  // Closes the new file; returns the duplicate check's output.
  std::string close(int32_t u) {
    const std::string o = capture([&] { clnwhf(u, "keep", errmes); });
    qdunit("end", u, errmes);
    return o;
  }
  // The values of every header of the file, read through a fresh index.
  std::vector<std::vector<float>> read_all(const char* name, const std::vector<const char*>& headers) {
    constexpr int32_t in = 61;
    open_stream(in, name, false);
    read_header_methods::create_har_file_index(in);
    std::vector<std::vector<float>> got;
    for (const char* h : headers) got.push_back(read_reals(in, h, 2));
    unit_io::close(in, false);
    har_files::remove_har_file_index(in);
    return got;
  }
  static std::string line(int pos, const char* name) {
    return "       " + std::to_string(pos) + std::string(18, ' ') + name + "\n";
  }
};

// Reopened straight after its close, a file that only had headers copied in keeps its
// index: the headers on it are found, a header written after them lands at the end, and
// the next close's check sees the headers from before the reopening as well as the one
// appended.
TEST_F(ReopenedFiles, AFileReopenedToAppendKeepsItsHeadersAndItsCheckSeesThemAll) {
  source();
  int32_t u = open("r.har", "new");
  write(u, "ABCD", {1.0f, 2.0f});
  write(u, "XYZ1", {3.0f, 4.0f});
  EXPECT_EQ(close(u), "");

  u = open("r.har", "wro");
  read_header_methods::transfer_header("QQQQ", src, u);
  EXPECT_EQ(close(u), "");

  u = open("r.har", "wro");
  EXPECT_TRUE(har_files::file_has_header(u, "ABCD"));
  EXPECT_TRUE(har_files::file_has_header(u, "QQQQ"));
  EXPECT_FALSE(har_files::file_has_header(u, "ZZZZ"));
  write(u, "abcd", {7.0f, 8.0f});
  const std::string o = close(u);
  EXPECT_EQ(errmes, "W-Duplicate headers");
  EXPECT_THAT(o, HasSubstr(line(1, "ABCD"))) << o;
  EXPECT_THAT(o, HasSubstr(line(4, "abcd"))) << o;
  EXPECT_THAT(o, Not(HasSubstr(line(2, "XYZ1"))));
  errmes.clear();

  // Both spellings read the later header.
  const std::vector<std::vector<float>> want{{7.0f, 8.0f}, {3.0f, 4.0f}, {5.0f, 6.0f}, {7.0f, 8.0f}};
  EXPECT_EQ(read_all("r.har", {"ABCD", "XYZ1", "QQQQ", "abcd"}), want);
}

// What a close kept serves the reopening of that file also when other files were opened
// and closed in between: the name its messages give comes from the names it kept.
TEST_F(ReopenedFiles, AFileReopenedAfterOthersStillTakesWhatItsCloseKept) {
  int32_t u = open("r.har", "new");
  write(u, "ABCD", {1.0f, 2.0f});
  EXPECT_EQ(close(u), "");
  u = open("other.har", "new");
  write(u, "QQQQ", {3.0f, 4.0f});
  EXPECT_EQ(close(u), "");
  ASSERT_EQ(closed_files::record.closed.count(path("r.har")), 1u);
  closed_files::record.closed.at(path("r.har")).headers.names.back().replace(0, 4, "KEPT");

  u = open("r.har", "wro");
  EXPECT_EQ(read_write_error_handler::current_headname(), "\"KEPT\"");
  EXPECT_TRUE(har_files::file_has_header(u, "ABCD"));
  EXPECT_EQ(closed_files::record.closed.count(path("r.har")), 0u);
  write(u, "XYZ1", {5.0f, 6.0f});
  close(u);
  const std::vector<std::vector<float>> want{{1.0f, 2.0f}, {5.0f, 6.0f}};
  EXPECT_EQ(read_all("r.har", {"ABCD", "XYZ1"}), want);
}

// Duplicates already on a file (its close warned of them) are reported again at the close
// that follows its reopening, with their positions, from the names read when it was opened.
TEST_F(ReopenedFiles, DuplicatesOnTheFileBeforeItsReopeningAreReportedAgain) {
  int32_t u = open("d.har", "new");
  write(u, "ABCD", {1.0f, 2.0f});
  write(u, "abcd", {3.0f, 4.0f});
  EXPECT_THAT(close(u), HasSubstr(line(2, "abcd")));
  errmes.clear();

  u = open("d.har", "wro");
  write(u, "XYZ1", {5.0f, 6.0f});
  write(u, "xyz1", {7.0f, 8.0f});
  const std::string o = close(u);
  for (const std::string& l : {line(1, "ABCD"), line(2, "abcd"), line(3, "XYZ1"), line(4, "xyz1")})
    EXPECT_THAT(o, HasSubstr(l)) << o;
  EXPECT_EQ(errmes, "W-Duplicate headers");
}

// A file replaced or rewritten between its close and its reopening is walked again: its
// index and its check are those of what the file now holds.
TEST_F(ReopenedFiles, AFileChangedSinceItsCloseIsReadAgain) {
  for (const change& c : changes) {
    SCOPED_TRACE(c.what);
    int32_t u = open("other.har", "new");  // the same size as r.har, other headers
    write(u, "QQQQ", {1.0f, 2.0f});
    write(u, "XYZ1", {3.0f, 4.0f});
    close(u);
    u = open("r.har", "new");
    write(u, "ABCD", {5.0f, 6.0f});
    write(u, "XYZ1", {7.0f, 8.0f});
    close(u);
    close(open("r.har", "wro"));  // closed with nothing but what was read from it
    ASSERT_EQ(fs::file_size(path("r.har")), fs::file_size(path("other.har")));

    c.apply(path("other.har"), path("r.har"));
    u = open("r.har", "wro");
    EXPECT_TRUE(har_files::file_has_header(u, "QQQQ"));
    EXPECT_FALSE(har_files::file_has_header(u, "ABCD"));
    write(u, "qqqq", {9.0f, 9.5f});
    const std::string o = close(u);
    EXPECT_THAT(o, HasSubstr(line(1, "QQQQ"))) << o;
    EXPECT_THAT(o, HasSubstr(line(3, "qqqq"))) << o;
    errmes.clear();
    // Both spellings read the later header.
    const std::vector<std::vector<float>> want{{9.0f, 9.5f}, {3.0f, 4.0f}, {9.0f, 9.5f}};
    EXPECT_EQ(read_all("r.har", {"QQQQ", "XYZ1", "qqqq"}), want);
    fs::remove(path("r.har"));
    fs::remove(path("other.har"));
  }
}

// A file opened to be read again, untouched, takes the index its last walk made: the same
// headers at the same places and the same values. Changed in between (rewritten with its
// time set back, or replaced), it is walked again and shows what it now holds. A file
// changed within the clock's last tick is not kept, as a change within the same tick would
// not show in its times.
TEST_F(ReopenedFiles, AFileReadAgainTakesItsLastIndexOnlyWhileUntouched) {
  const auto make = [&](const char* name, const char* first, const char* second, float v) {
    const int32_t u = open(name, "new");
    write(u, first, {v, v + 1});
    write(u, second, {v + 2, v + 3});
    close(u);
  };
  // The headers in index order, each with its position and values, read on a unit opened
  // to be read.
  const auto read_back = [&] {
    int32_t u = 0;
    qdunit("new", u, errmes);
    bool ok = false;
    opflpn(u, path("in.har"), "old", "header", ok, errmes);
    EXPECT_TRUE(ok) << errmes;
    std::vector<m_str::str> names;
    har_files::get_headers_on_file(u, names);
    std::string o = std::string(read_write_error_handler::current_headname()) + ":";
    for (const m_str::str& n : names) {
      int64_t pos = 0;
      har_files::file_has_header(u, n.view(), std::nullopt, &pos);
      o += " " + std::string(n.view()) + "@" + std::to_string(pos);
      for (float v : read_reals(u, std::string(n.view()).c_str(), 2)) o += " " + std::to_string(v);
    }
    clseq(u, "keep", errmes);
    qdunit("end", u, errmes);
    return o;
  };
  const auto kept = [&] { return closed_files::record.read_files.count(path("in.har")) == 1; };
  const auto past_tick = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };

  make("in.har", "ABCD", "XYZ1", 1.0f);
  const std::string fresh = read_back();
  EXPECT_FALSE(kept()) << "changed within the last tick";
  past_tick();
  EXPECT_EQ(read_back(), fresh);
  ASSERT_TRUE(kept());
  // The kept walk serves the next opening: the name its messages give comes from it.
  closed_files::record.read_files.at(path("in.har")).last_name = "KEPT";
  EXPECT_EQ(read_back(), "\"KEPT\"" + fresh.substr(fresh.find(':')));

  float v = 10.0f;
  for (const change& c : changes) {
    SCOPED_TRACE(c.what);
    past_tick();
    read_back();
    ASSERT_TRUE(kept());
    make("other.har", "QQQQ", "ABCD", v);  // the same size, other headers and values
    ASSERT_EQ(fs::file_size(path("in.har")), fs::file_size(path("other.har")));
    c.apply(path("other.har"), path("in.har"));
    const std::string now = read_back();
    EXPECT_THAT(now, HasSubstr("QQQQ@1 " + std::to_string(v) + " " + std::to_string(v + 1))) << now;
    EXPECT_THAT(now, Not(HasSubstr("XYZ1"))) << now;
    past_tick();
    EXPECT_EQ(read_back(), now);
    fs::remove(path("other.har"));
    v += 10.0f;
  }
}

// A walk is kept only when a later write would show in the file's times: past the clock's
// tick of both times, and, where the times have no fraction of a second (a file system
// that keeps whole seconds or two), some seconds past them.
TEST(ReopenedFileTimes, AWalkIsKeptOnlyWhenALaterWriteWouldShow) {
  const auto seen = [](timespec m, timespec c) {
    struct stat st {};
    st.st_mtim = m;
    st.st_ctim = c;
    return st;
  };
  const struct {
    const char* what;
    timespec now, mtime, ctime;
    bool settled;
  } cases[] = {
      {"fine times, both behind the clock", {100, 500}, {100, 400}, {100, 499}, true},
      {"fine times, changed in the clock's tick", {100, 500}, {100, 400}, {100, 500}, false},
      {"fine times, written in the tick", {100, 500}, {100, 500}, {100, 400}, false},
      {"whole seconds, the same second", {100, 900000000}, {100, 0}, {100, 0}, false},
      {"whole seconds, two seconds behind", {102, 0}, {100, 0}, {100, 0}, false},
      {"whole seconds, three seconds behind", {103, 0}, {100, 0}, {100, 0}, true},
      {"whole seconds, changed later than written", {103, 0}, {99, 0}, {101, 0}, false},
      {"a fraction in one of them only", {100, 500}, {100, 0}, {100, 400}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(closed_files::times_settled(c.now, seen(c.mtime, c.ctime)), c.settled) << c.what;
}

}  // namespace

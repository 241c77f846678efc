// The index walk takes the headers it can from the bytes in place: on sound and damaged
// files alike, it must end as the walk that reads every header record by record ends: the
// same headers at the same places, the same descriptions on first use, the same stop
// with the same messages.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "description_text.h"
#include "har_fixture.h"
#include "header_array/create_header_methods.h"
#include "header_array/har_data_write.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/read_header_methods.h"
#include "header_array/read_write_error_handler.h"

using namespace har_bytes;

namespace {

constexpr int32_t unit = 80;

std::string blanks(std::size_t n) { return std::string(n, ' '); }
std::string meta(char type, const std::string& role, std::vector<int32_t> ints, const char* storage = "FULL") {
  std::string b = blanks(8) + type + "t" + storage + pad(role, 10) + i32(static_cast<int32_t>(ints.size()));
  for (int32_t v : ints) b += i32(v);
  return rec(b);
}
std::string no_friends() { return rec(blanks(8) + i32(0)); }
std::string one_string(const std::string& s) {
  return rec(blanks(8) + i64(1) + i64(1) + i64(1) + i32(static_cast<int32_t>(s.size())) + s);
}

// A version-3 header with a full name, a long name and a DATA block of two records; a
// junk record after it, before the next header.
std::string hand_made_v3() {
  std::string b = rec(std::string("X") + char(128) + char(128) + char(129)) +
                  rec("    V4Ver4" + pad("Only tells V1 and V3 apart", 70) + i32(0));
  b += rec("    hnam") + meta('c', "HeaderName", {9, 1}) + no_friends() + one_string("Two_Parts");
  b += rec("    0001") + meta('c', "LongName", {5, 1}) + no_friends() + one_string("Parts");
  b += rec("    DATA") + meta('r', "DATA", {4}) + no_friends();
  b += rec(blanks(8) + i64(2) + i64(4) + i64(1) + f32(1.0f) + f32(2.0f));
  b += rec(blanks(8) + i64(1) + i64(4) + i64(3) + f32(3.0f) + f32(4.0f));
  b += rec("    END ") + rec(blanks(12));
  return b;
}

// An old-format header that labels its two arguments by known sets, the second set's
// element names in two records (the longest records of the header), and two data records.
std::string hand_made_labelled() {
  std::string b = rec("RELB") + rec("    REFULL" + pad("Labelled by hand", 70) + i32(7) + i32(2) + i32(6) + i32(1) +
                                    i32(1) + i32(1) + i32(1) + i32(1));
  b += rec(blanks(4) + i32(2) + i32(1) + i32(2) + pad("FLOW", 12) + i32(1) + pad("COM", 12) + pad("REG", 12) + "kk" +
           i32(0) + i32(0) + i32(0));
  b += rec(blanks(4) + i32(1) + i32(2) + i32(2) + pad("c1", 12) + pad("c2", 12));
  std::string names;
  for (const char* r : {"r1", "r2", "r3", "r4", "r5"}) names += pad(r, 12);
  b += rec(blanks(4) + i32(2) + i32(6) + i32(5) + names);
  b += rec(blanks(4) + i32(1) + i32(6) + i32(1) + pad("r6", 12));
  for (int32_t part = 0; part < 2; ++part) {
    std::string data = blanks(4) + i32(2 - part) + i32(12) + i32(6) + i32(1) + i32(2) + i32(1 + 3 * part) + i32(3 + 3 * part);
    for (int k = 0; k < 6; ++k) data += f32(static_cast<float>(k));
    b += rec(data);
  }
  return b;
}

class IndexWalk : public HarTest {
 protected:
  // Writes headers of every kind through the program's writer: old-format and version-3
  // headers, names equal but for letter case, a long name, a sparse array.
  std::string written(bool v3) {
    qdbas1_variables.writehav3char = v3 ? 'a' : ' ';
    new_har(unit, "w.har");
    std::vector<float> r{1.5f, 2.5f, 3.5f, 4.5f};
    std::vector<float> sparse(60, 0.0f);
    sparse[7] = 2.0f;
    std::vector<int32_t> ints{1, 2, 3, 4, 5, 6};
    std::vector<m_str::str> strs{m_str::str("alpha"), m_str::str("be"), m_str::str("gamma")};
    auto put_header = [&](const char* name, char type, data_container_types::data_args a) {
      create_header_methods::set_header_data_obj(unit, name, type, std::nullopt, a);
      har_data_write::write_header_to_file(unit, name);
    };
    data_container_types::data_args a;
    a.rdat = std::span<float>(r);
    a.data_dim = std::vector<int32_t>{2, 2};
    put_header("ABCD", 'r', a);
    put_header("abcd", 'r', a);
    put_header("LONGER_NAME", 'r', a);
    m_str::str sub;
    create_header_methods::set_header_data_obj(unit, "LNAM", 'r', std::nullopt, a);
    create_header_methods::set_header_lname_via_hname(unit, "LNAM", "A long name of the header", sub);
    har_data_write::write_header_to_file(unit, "LNAM");
    data_container_types::data_args s;
    s.rdat = std::span<float>(sparse);
    s.data_dim = std::vector<int32_t>{60};
    put_header("SPRS", 'r', s);
    data_container_types::data_args i;
    i.idat = std::span<int32_t>(ints);
    i.data_dim = std::vector<int32_t>{2, 3};
    put_header("INTS", 'i', i);
    data_container_types::data_args c;
    c.strdat = std::span<m_str::str>(strs);
    c.data_dim = std::vector<int32_t>{3};
    put_header("STRS", 'c', c);
    // Headers that label their arguments: two sets, a set and an element of another, and
    // one set named for two arguments.
    std::vector<float> values(2600, 0.5f);
    auto labelled = [&](const char* name, const std::vector<std::string>& sets, const std::vector<char>& status,
                        const std::string& elements, const std::vector<int32_t>& addr,
                        const std::vector<int32_t>& dims, const std::vector<int32_t>& nums,
                        const std::vector<int32_t>& shape) {
      data_container_types::data_args l;
      int32_t n = 1;
      for (int32_t d : shape) n *= d;
      l.rdat = std::span<float>(values.data(), static_cast<size_t>(n));
      l.data_dim = shape;
      create_header_methods::set_header_data_obj(unit, name, 'r', std::nullopt, l);
      create_header_methods::set_header_sname_via_hname(unit, name, "FLOW", sub);
      create_header_methods::add_header_friend(unit, name, m_str::str("DATA"), sub);
      create_header_methods::set_header_setel_info_via_hname(unit, name, sets, status, elements, 4, addr, dims, nums,
                                                            sub);
      create_header_methods::add_header_friend(unit, name, m_str::str("DATA"), sub);
      har_data_write::write_header_to_file(unit, name);
    };
    labelled("LKK", {"COM", "REG"}, {'k', 'k'}, "com1com2reg1reg2reg3", {1, 3}, {2, 3}, {0, 0}, {2, 3});
    labelled("LKE", {"COM", "REG"}, {'k', 'e'}, "com1com2reg1reg2reg3", {1, 4}, {2, 1}, {0, 2}, {2, 1});
    labelled("LRR", {"REG", "REG"}, {'k', 'k'}, "reg1reg2reg3", {1, 1}, {3, 3}, {0, 0}, {3, 3});
    unit_io::close(unit, false);
    har_files::remove_har_file_index(unit);
    har_stream::forget(unit);
    qdbas1_variables.writehav3char = ' ';
    return get(path("w.har"));
  }

  // What a stop printed, without the line of the elapsed time.
  static std::string stop_text(const attempt_result& r) {
    std::string o = "stop " + std::to_string(r.code) + ":";
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("elapsed time") == std::string::npos) o += line + "\n";
    }
    return o;
  }

  // How indexing `bytes` ends: the headers in index order with their places and, asked for
  // one by one, their descriptions; or the stop and what it printed.
  std::string outcome(const std::string& bytes, bool in_place) {
    put(path("t.har"), bytes);
    read_header_methods::set_index_in_place(in_place);
    read_write_error_handler::set_error_info(unit, "NONE");
    std::string o;
    const attempt_result opened = attempt([&] {
      open_stream(unit, "t.har", false);
      read_header_methods::create_har_file_index(unit);
    });
    if (opened.stopped) {
      o = stop_text(opened);
    } else {
      o = opened.out + "at " + std::to_string(har_stream::current_pos(unit)) + " naming " +
          read_write_error_handler::current_headname() + "\n";
      std::vector<m_str::str> names;
      har_files::get_headers_on_file(unit, names);
      for (const m_str::str& name : names) {
        int64_t pos = 0;
        har_files::file_has_header(unit, name.view(), std::nullopt, &pos);
        o += std::string(name.view()) + " at " + std::to_string(pos) + "\n";
      }
      for (const m_str::str& name : names) {
        const attempt_result described = attempt([&] {
          const header_index_types::header_index& h = har_files::get_header_index(unit, name.view(), false);
          o += har_test::description_of(h) + " end " + std::to_string(h.data_end) + "\n";
        });
        if (described.stopped) {
          o += stop_text(described);
          break;
        }
      }
    }
    unit_io::close(unit, false);
    har_files::remove_har_file_index(unit);
    har_stream::forget(unit);
    read_header_methods::set_index_in_place(true);
    return o;
  }

  // Both walks on the file as it is, with bytes changed and the file cut: bytes of the
  // records' lengths and first fields (where the walks look), chosen by a fixed draw;
  // gives the number of files on which the index was built.
  int expect_same_on_damage(const std::string& sound, int draws = 150) {
    int indexed = 0;
    auto same = [&](const std::string& bytes, const std::string& what) {
      const std::string record_walk = outcome(bytes, false);
      EXPECT_EQ(outcome(bytes, true), record_walk) << what;
      if (record_walk.rfind("stop", 0) != 0) ++indexed;
      return !::testing::Test::HasFailure();
    };
    if (!same(sound, "sound")) return indexed;
    // The places worth changing: each record's leading length, up to 40 bytes of its
    // payload and its trailing length.
    std::vector<std::size_t> places;
    for (std::size_t at = 0; at + 4 <= sound.size();) {
      const int32_t len = get_i32(sound, at);
      if (len < 0 || at + 8 + static_cast<std::size_t>(len) > sound.size()) break;
      for (std::size_t k = 0; k < 4 + std::min<std::size_t>(static_cast<std::size_t>(len), 40); ++k) places.push_back(at + k);
      for (std::size_t k = 0; k < 4; ++k) places.push_back(at + 4 + static_cast<std::size_t>(len) + k);
      at += 8 + static_cast<std::size_t>(len);
    }
    std::mt19937 draw(20261217);
    for (int n = 0; n < draws && !places.empty(); ++n) {
      const std::size_t at = places[draw() % places.size()];
      std::string b = sound;
      switch (draw() % 4) {
        case 0: b[at] = static_cast<char>(b[at] ^ 0x01); break;
        case 1: b[at] = static_cast<char>(0xFF); break;
        case 2: b[at] = static_cast<char>(b[at] ^ 0x40); break;
        default: b.resize(at); break;
      }
      if (!same(b, "change " + std::to_string(n) + " at byte " + std::to_string(at))) return indexed;
    }
    return indexed;
  }
};

}  // namespace

TEST_F(IndexWalk, WrittenFilesAndTheirDamagesEndAsTheRecordWalkEnds) {
  for (const bool v3 : {false, true}) {
    SCOPED_TRACE(v3 ? "version 3" : "old format");
    const std::string sound = written(v3);
    // The sound file is indexed whole; abcd, written after ABCD, is ABCD's one entry.
    const std::string o = outcome(sound, true);
    EXPECT_THAT(o, testing::HasSubstr("\nABCD at "));
    EXPECT_THAT(o, testing::Not(testing::HasSubstr("\nABCD at 1\n")));
    EXPECT_THAT(o, testing::Not(testing::HasSubstr("\nabcd at ")));
    EXPECT_THAT(o, testing::HasSubstr("\nLONGER_NAME at "));
    EXPECT_EQ(o.find("stop"), std::string::npos) << o;
    EXPECT_GT(expect_same_on_damage(sound), 20);
  }
}

TEST_F(IndexWalk, HandMadeAndRepeatedHeadersEndAsTheRecordWalkEnds) {
  const std::string v3 = hand_made_v3();
  const std::string o = outcome(v3 + v3, true);
  // A header repeated under the same name keeps the first one's place in the listing and
  // takes the later one's position.
  EXPECT_THAT(o, testing::HasSubstr("Two_Parts at " + std::to_string(v3.size() + 1) + "\n"));
  EXPECT_GT(expect_same_on_damage(v3 + v3), 20);
  // Stray bytes after the last header end the walk.
  expect_same_on_damage(v3 + "\x01\x02");
  // A header labelled by known sets is indexed whole and described on first use.
  const std::string labelled = hand_made_labelled();
  const std::string l = outcome(labelled + v3, true);
  EXPECT_THAT(l, testing::HasSubstr("\nRELB at 1\n"));
  EXPECT_EQ(l.find("stop"), std::string::npos) << l;
  EXPECT_GT(expect_same_on_damage(labelled + v3), 20);
}

TEST_F(IndexWalk, FuzzCorpusFilesEndAsTheRecordWalkEnds) {
  const std::filesystem::path corpus = std::filesystem::path(KOPA_TEST_DATA) / "../../../fuzz/corpus/header_array";
  for (const char* name : {"v1_small.har", "v3_small.har"}) {
    SCOPED_TRACE(name);
    EXPECT_GT(expect_same_on_damage(get((corpus / name).string()), 300), 20);
  }
}

// Sequential binary ("4b") record sequences and work-file sequences, written and read
// through real files.
#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "../support/har_units.h"
#include "har_fixture.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/seq_binary.h"

using testing::HasSubstr;

namespace {

// Writes arrays as runs of unformatted records through unit 70, then reads, skips or measures them
// again and checks both the values and the raw bytes on disk. A long array is split over several
// records that count down to 1, and a four-character name record may stand before it so that a
// search can find it. The tests depend on the file position: a read, skip or search leaves the
// unit where the next call starts, so the order of the calls is part of what is tested. Other
// cases build damaged records by hand, use files without the fill text, or put headers between the
// groups.
constexpr int32_t u = 70;

class SeqBinary : public HarTest {
 protected:
  // A fresh open uses status "replace", so the test starts with an empty file; otherwise "old"
  // keeps what an earlier open wrote. The method returns void because ASSERT_EQ can only be used
  // in a function that does.
  void open_seq(const char* name, bool fresh) {
    unit_io::open_options o;
    o.status = fresh ? "replace" : "old";
    o.form = "unformatted";
    std::string msg;
    ASSERT_EQ(unit_io::open(u, path(name), o, msg), 0) << msg;
  }
  // The record holds just the characters of n, with no terminator or padding, so a four-character
  // name takes 4 + 8 = 12 bytes on disk.
  void name_record(const std::string& n) {
    ASSERT_EQ(unit_io::write_record(u, std::as_bytes(std::span<const char>(n.data(), n.size()))), 0);
  }
  // Payload lengths of the records of the file.
  std::vector<int32_t> lengths(const char* name) {
    // Flushes first, because the bytes are read from the file itself and not through the unit. A
    // record is its payload between two 4-byte copies of the length, so a 4-byte name record at 0
    // puts the next one at 12. An empty payload still takes 8 bytes, which is why the loop runs
    // while 8 remain.
    unit_io::flush(u);
    const std::string b = get(path(name));
    std::vector<int32_t> out;
    for (size_t at = 0; at + 8 <= b.size();) {
      const int32_t l = har_bytes::get_i32(b, at);
      out.push_back(l);
      at += 8 + static_cast<size_t>(l);
    }
    return out;
  }
  // Four blanks, as the fill text takes the first 4 of the 16 bytes that stand before a record's
  // values; three integers take the other 12.
  std::string fill = "    ";
  std::string tfill = "    ";
};

TEST_F(SeqBinary, RecordCapacityAndRoundTrip) {
  open_seq("a.4b", true);
  std::vector<int32_t> ints(7997);
  for (size_t k = 0; k < ints.size(); ++k) ints[k] = static_cast<int32_t>(k) - 5;
  name_record("INTS");
  // A limit of 8000 leaves room for 8000 - 4 = 7996 values, so this array just fits and the next,
  // one value longer, needs a second record for its last value.
  wr1i1b(u, 7997, ints, 1, 7996, 8000, fill, errmes);  // one record
  wr1i1b(u, 7997, ints, 1, 7997, 8000, fill, errmes);  // two records
  std::vector<std::string> strs(2500, std::string(12, ' '));
  for (size_t k = 0; k < strs.size(); ++k) strs[k].replace(0, std::to_string(k).size(), std::to_string(k));
  name_record("STRS");
  wr1c1b(u, 2500, strs, 1, 2500, 30000, fill, errmes);
  std::vector<float> none;
  wr1r1b(u, 0, none, 1, 0, 8000, fill, errmes);
  const std::vector<int32_t> l = lengths("a.4b");
  // Two name records, one record for the first array, two each for the second array and the
  // strings, and one for the empty array: 2 + 1 + 2 + 2 + 1 = 8.
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[1], 16 + 4 * 7996);
  EXPECT_EQ(l[2], 16 + 4 * 7996);
  EXPECT_EQ(l[3], 16 + 4);
  EXPECT_EQ(l[5], 16 + 12 * 2499);  // 29996 div 12 strings to a record
  EXPECT_EQ(l[6], 16 + 12);
  EXPECT_EQ(l[7], 16);  // an empty array: fill, 1, 0, 0
  const std::string b = get(path("a.4b"));
  // The name record takes 8 + 4 bytes and the first array 8 + l[1]; the last 4 step over the
  // leading length of record 3.
  const size_t second = 8 + 4 + 8 + static_cast<size_t>(l[1]) + 4;  // payload of record 3
  EXPECT_EQ(har_bytes::get_i32(b, second + 4), 2);                   // records to come
  EXPECT_EQ(har_bytes::get_i32(b, second + 8), 7997);                // total

  // Back: find the items by name (from behind, going round once) and read them.
  std::string temp(4, ' ');
  bool found = false;
  // The unit stands at the end of the file after the writes, so the search has to go round to the
  // start to meet the name. It stops just behind the name record, ready for the array.
  psfils(u, "STRS", temp, found, errmes);
  ASSERT_TRUE(found);
  std::vector<std::string> sback(2600, std::string(12, '#'));
  int32_t total = 0;
  // Element numbers count from 1, so starting at 2 fills sback[1] to sback[2500] and leaves
  // sback[0] with its marks.
  r1c1bd(u, 2600, "MMS", sback, 2, total, fill, tfill, errmes);
  EXPECT_EQ(total, 2500);
  EXPECT_EQ(sback[0], std::string(12, '#'));
  EXPECT_EQ(sback[1], strs[0]);
  EXPECT_EQ(sback[2500], strs[2499]);
  std::vector<float> rback(3, 9.0f);
  // No search is needed, since the string read stopped right before the empty array. Its total of
  // 0 leaves rback as it was.
  r1r1bd(u, 3, "MMR", rback, 1, total, fill, tfill, errmes);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(rback[0], 9.0f);
  posfil(u, "INTS", temp, errmes);
  int32_t nd = 0;
  rhmd1v2(u, true, true, nd, errmes);  // leaves the unit at the array
  EXPECT_EQ(nd, 7996);
  std::vector<int32_t> iback(8000, 0);
  rd1i1b(u, 8000, iback, 1, total, fill, tfill, errmes);
  EXPECT_EQ(total, 7996);
  rhmd1(u, true, nd, errmes);  // skips the two-record array
  EXPECT_EQ(nd, 7997);
  psfils(u, "STRS", temp, found, errmes);  // the next record is the name
  EXPECT_TRUE(found);
  // Passes over both records of the string array, so that the read after it meets the empty array
  // again.
  skarb(u, 1, fill, tfill, errmes);
  r1r1bd(u, 3, "MMR", rback, 1, total, fill, tfill, errmes);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(iback[7995], ints[7995]);

  // Absent names: psfils leaves the file rewound, posfil stops.
  psfils(u, "NONE", temp, found, errmes);
  EXPECT_FALSE(found);
  // A first record of 4 bytes is the name "INTS", which shows that the failed search ended at the
  // start of the file.
  std::vector<std::byte> first;
  ASSERT_EQ(unit_io::read_record(u, first), 0);
  EXPECT_EQ(first.size(), 4u);
  const std::string o = expect_stop([&] { posfil(u, "NONE", temp, errmes); }, 1);
  EXPECT_THAT(o, HasSubstr("unable to find header 'NONE'."));
  EXPECT_THAT(o, HasSubstr("E-Header \"NONE\" not found"));
}

TEST_F(SeqBinary, ReadersStopBeforeOverrunningTheArray) {
  open_seq("b.4b", true);
  std::vector<int32_t> ints{1, 2, 3, 4, 5};
  wr1i1b(u, 5, ints, 1, 5, 8000, fill, errmes);
  wr1i1b(u, 5, ints, 1, 5, 8000, "FILL", errmes);
  unit_io::rewind(u);
  std::vector<int32_t> small(4, -7);
  int32_t total = 0;
  // Five values are on file for an array of four: the first four are stored before the stop, and
  // the fifth is not written.
  std::string o = expect_stop([&] { r1i1bd(u, 4, "MMSMALL", small, 1, total, fill, tfill, errmes); });
  EXPECT_THAT(o, HasSubstr("MMSMALL"));
  EXPECT_EQ(small, (std::vector<int32_t>{1, 2, 3, 4}));  // nothing beyond the array
  unit_io::rewind(u);
  o = expect_stop([&] { rd1i1b(u, 4, small, 1, total, fill, tfill, errmes); });
  EXPECT_THAT(o, HasSubstr("240"));
  // The second array has another fill text.
  std::vector<int32_t> big(10);
  std::string t(4, ' ');
  // There is no rewind before this call: the stopped read above has already used up the first
  // array's record, so this one meets the record that starts with "FILL".
  o = expect_stop([&] { r1i1bd(u, 10, "MM", big, 1, total, fill, tfill, errmes); });
  EXPECT_THAT(o, HasSubstr("225"));
  // The refused read moved past the record, so one step back lets skarb meet the same fill text.
  unit_io::backspace(u);
  o = expect_stop([&] { skarb(u, 1, fill, t, errmes); });
  EXPECT_THAT(o, HasSubstr("Header Corrupted: Non blank at start:FILL"));
  // Writer checks: a record limit without room for one value.
  o = expect_stop([&] { wr1i1b(u, 5, ints, 1, 5, 4, fill, errmes); });
  EXPECT_THAT(o, HasSubstr("150"));
  // Five values from element 3 would end at element 7 of an array of 5.
  o = expect_stop([&] { wr1i1b(u, 5, ints, 3, 5, 8000, fill, errmes); });
  EXPECT_THAT(o, HasSubstr("140"));
}

// Records whose counts a damaged file made: totals out of the 32-bit index range are
// refused as the file's fault, before any sum of them is made.
TEST_F(SeqBinary, DamagedTotalsAreRefusedNamingTheFile) {
  // The three integers behind the fill text, in file order: the countdown of records, the total of
  // the whole array and the number of values in this record.
  struct record { int32_t k, t, n; };
  struct damaged { const char* what; int32_t arrst; std::vector<record> recs; const char* says; int code; };
  // Each case breaks one rule and keeps the others where it can. Starting at element 2 with a
  // total of 2147483646 gives 2147483648, one more than a 32-bit integer holds. In the adding-up
  // case 2 + 2 = 4 values would fit the array of 4 but pass the total of 3. In the countdown case
  // 1 + 2 agrees with the total, so only the step from 3 to 1 is wrong.
  const std::vector<damaged> cases = {
      {"largest total", 1, {{1, 2147483647, 0}}, "E-Damaged record sequence", 1},
      {"total passing the index range from element 2", 2, {{1, 2147483646, 0}}, "E-Damaged record sequence", 1},
      {"total beyond the array", 1, {{1, 9, 0}}, "MMR", 4},
      {"records adding up to more than the total", 1, {{2, 3, 2}, {1, 3, 2}}, "260", 4},
      {"a count below 0", 1, {{1, 3, -1}}, "E--TYPE: 1  POSITION: 210", 4},
      {"a count above the total", 1, {{1, 1, 2}}, "E--TYPE: 1  POSITION: 220", 4},
      {"records that do not count down", 1, {{3, 3, 1}, {1, 3, 2}}, "E--TYPE: 2  POSITION: 230", 4},
      {"records with different totals", 1, {{2, 3, 1}, {1, 2, 2}}, "E--TYPE: 4  POSITION: 250", 4},
  };
  for (const damaged& c : cases) {
    SCOPED_TRACE(c.what);
    open_seq("d.4b", true);
    for (const record& r : c.recs) {
      std::string p = fill;
      for (const int32_t v : {r.k, r.t, r.n}) p.append(reinterpret_cast<const char*>(&v), 4);
      // A count of -1 turned into size_t would ask for a huge string, so such a record gets no
      // data at all.
      p.append(static_cast<size_t>(std::max(r.n, 0)) * 4, '\0');
      ASSERT_EQ(unit_io::write_record(u, std::as_bytes(std::span<const char>(p.data(), p.size()))), 0);
    }
    unit_io::rewind(u);
    std::vector<float> back(4, 0.0f);
    int32_t total = 0;
    const std::string o = expect_stop([&] { r1r1bd(u, 4, "MMR", back, c.arrst, total, fill, tfill, errmes); }, c.code);
    EXPECT_THAT(o, HasSubstr(c.says));
    // Code 1 marks the totals out of index range, and only for these is the file's name expected
    // in the message.
    if (c.code == 1) {
      EXPECT_THAT(o, HasSubstr("d.4b"));
    }
    unit_io::close(u, false);
  }
}

TEST_F(SeqBinary, StreamUnitsSkipAndMeasure) {
  open_seq("c.4b", true);
  std::vector<std::string> strs{"abcdef", "ghijkl", "mnopqr"};
  wr1c1b(u, 3, strs, 1, 3, 16, fill, errmes);  // (16-4) div 6: two strings a record
  std::vector<int32_t> ints{4, 5};
  wr1i1b(u, 2, ints, 1, 2, 8000, fill, errmes);
  unit_io::close(u, false);
  open_stream(u, "c.4b", false);
  int32_t nd = 0;
  rhmd1v2(u, true, true, nd, errmes);
  EXPECT_EQ(nd, 3);
  // Stream positions count from 1, so the unit is back at the first byte although the total has
  // been read.
  EXPECT_EQ(har_stream::current_pos(u), 1);
  std::vector<std::string> back(3, std::string(8, '.'));
  int32_t total = 0;
  xmrcbd(u, 3, "MM", back, 1, 6, total, fill, tfill, errmes);
  EXPECT_EQ(total, 3);
  // Six characters are read into elements of eight, and the last two keep their old content
  // instead of being blanked.
  EXPECT_EQ(back[2], "mnopqr..");
  har_stream::set_pos(u, 1);
  skarb(u, 1, fill, tfill, errmes);
  rhmd1(u, true, nd, errmes);
  EXPECT_EQ(nd, 2);
  // One past the last byte: skarb skipped the two string records and rhmd1 the integer array, so
  // nothing is left to read.
  EXPECT_EQ(har_stream::current_pos(u), har_stream::file_size(u) + 1);
  har_stream::set_pos(u, 1);
  std::vector<std::string> narrow(3, std::string(3, ' '));
  const std::string o = expect_stop([&] { xmrcbd(u, 3, "MM", narrow, 1, 6, total, fill, tfill, errmes); });
  EXPECT_THAT(o, HasSubstr("E-ATTEMPT TO READ TOO MANY CHARACTERS"));
}

TEST_F(SeqBinary, RhmdAnswersByNameOnFourByteFiles) {
  open_seq("d.4b", true);
  name_record("ABCD");
  std::vector<float> v{1, 2, 3};
  wr1r1b(u, 3, v, 1, 3, 8000, fill, errmes);
  bool found = false;
  int32_t nd = 0;
  // The search starts at the end of the file, where the write left the unit, and must still find
  // the name at the start.
  rhmdv2(u, "4b", "ABCD", true, found, nd, errmes);
  EXPECT_TRUE(found);
  EXPECT_EQ(nd, 3);
  // With the flag false an absent name is an answer, found false and nd -1; with true, as in the
  // next call, it stops the run.
  rhmdv2(u, "4b", "WXYZ", false, found, nd, errmes);
  EXPECT_FALSE(found);
  EXPECT_EQ(nd, -1);
  std::string o = expect_stop([&] { rhmdv2(u, "4b", "WXYZ", true, found, nd, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("Header \"WXYZ\" not found."));
  o = expect_stop([&] { rhmdv2(u, "zz", "WXYZ", true, found, nd, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-Unexpected ReadStyle:zz"));
}

TEST_F(SeqBinary, WorkFileSequences) {
  open_seq("w.bin", true);
  std::vector<float> r(7998);
  for (size_t k = 0; k < r.size(); ++k) r[k] = static_cast<float>(k) * 0.5f;
  // Work files have no fill text, so 12 bytes stand before the values and the limit takes off 3,
  // not 4: 8000 - 3 = 7997 values fill one record and 7998 need two.
  wr1r1(u, 7998, r, 1, 7997, 8000, errmes);
  wr1r1(u, 7998, r, 1, 7998, 8000, errmes);
  std::vector<std::string> s(29998, "x");
  wr1c1(u, 29998, s, 1, 29998, 30000, errmes);
  std::vector<int32_t> none;
  wr1i1(u, 0, none, 1, 0, 8000, errmes);
  const std::vector<int32_t> l = lengths("w.bin");
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[0], 12 + 4 * 7997);
  EXPECT_EQ(l[2], 12 + 4);
  EXPECT_EQ(l[3], 12 + 29997);
  EXPECT_EQ(l[5], 12);
  unit_io::rewind(u);
  std::vector<float> back(8000, -1.0f);
  int32_t total = 0;
  rd1r1(u, 8000, back, 1, total, errmes);
  EXPECT_EQ(total, 7997);
  rd1r1(u, 8000, back, 2, total, errmes);
  EXPECT_EQ(total, 7998);
  // The first read left 0.5 here; 0.0 shows that the second one put its first value at element 2.
  EXPECT_EQ(back[1], 0.0f);
  EXPECT_EQ(back[7998], r[7997]);
  std::vector<std::string> sback(30000, "?");
  rd1c1(u, 30000, sback, 1, total, errmes);
  EXPECT_EQ(total, 29998);
  std::vector<int32_t> iback(1, 3);
  rd1i1(u, 1, iback, 1, total, errmes);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(iback[0], 3);
  unit_io::rewind(u);
  std::vector<float> small(10, 0.0f);
  const std::string o = expect_stop([&] { rd1r1(u, 10, small, 1, total, errmes); });
  EXPECT_THAT(o, HasSubstr("240"));
}

// Headers written on a file of unformatted sequential records among its record groups (the
// older sequential binary form of the Solution file) are the records a header-array file
// holds: the same bytes as the headers written on a new header-array file, each record
// whole, also one of more than one record's data.
TEST_F(SeqBinary, HeadersOnSequentialRecordsHaveTheBytesOfAHeaderArrayFile) {
  // Both files get their headers from this one function, so any difference in the bytes comes from
  // the kind of unit and not from the data.
  const auto write_headers = [&](int32_t unit) {
    std::vector<float> reals(20000);
    for (size_t k = 0; k < reals.size(); ++k) reals[k] = 0.25f * static_cast<float>(k);
    const std::vector<std::string> names{"first ", "second"};
    putcv(unit, "XXPG", names, 2, 1, 2, 6, "Program which created this file", errmes);
    putrv(unit, "REAL", reals, 20000, 1, 20000, 1, "Many reals", errmes);
    const std::vector<int32_t> one{1};
    putiv(unit, "XXVN", one, 1, 1, 1, 1, "Version number", errmes);
  };
  constexpr int32_t ha = 71;
  kopa_test::open_har(ha, path("h.har"), true);
  write_headers(ha);
  kopa_test::close_har(ha);
  open_seq("s.4b", true);
  // open_seq opens the unit for plain records only; the header-array index is added before the
  // first header is written on it.
  har_files::ensure_har_file_index(u);
  name_record("GRP1");
  const std::vector<int32_t> ints{4, 5, 6};
  wr1i1b(u, 3, ints, 1, 3, 8000, fill, errmes);
  write_headers(u);
  name_record("GRP2");
  wr1i1b(u, 3, ints, 1, 3, 8000, fill, errmes);
  kopa_test::close_har(u);
  const std::string h = get(path("h.har")), s = get(path("s.4b"));
  // The group records: a name record of 4 bytes and one sequence record of 3 values.
  const size_t group = (8 + 4) + (8 + 16 + 12);
  // A group takes 12 + 36 = 48 bytes. One stands before the headers and one behind them, so the
  // headers must start at byte 48 and run for the whole length of h.
  ASSERT_EQ(s.size(), h.size() + 2 * group);
  EXPECT_EQ(s.substr(group, h.size()), h);
  // Read back in order: the first group, then the headers' name records among the others.
  open_seq("s.4b", false);
  std::string tmp(4, ' ');
  // The search starts at the first record and has to pass the first group and all the headers'
  // records before it meets this name.
  posfil(u, "GRP2", tmp, errmes);
  std::vector<int32_t> back(3, 0);
  int32_t total = 0;
  r1i1bd(u, 3, "BACK", back, 1, total, fill, tfill, errmes);
  EXPECT_EQ(back, ints);
  unit_io::close(u, false);
}

}  // namespace

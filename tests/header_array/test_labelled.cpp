// Labelled coefficient headers written by putv3haess and read back with their labelling
// by the labelled version-3 reads.
#include <gmock/gmock.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/qdrcon.h"
#include "header_array/create_header_methods.h"
#include "har_fixture.h"
#include "header_array/har_files.h"
#include "header_array/labelled_v3.h"
#include "header_array/putheaders.h"
#include "header_array/read_header_methods.h"

using testing::HasSubstr;

namespace {

constexpr int32_t out = 60;
constexpr int32_t in = 61;

// Opens l.har for writing on one unit and prepares labels for a 2x3 coefficient. A test writes its
// headers, calls reopen, and reads them back on the other unit.
class Labelled : public HarTest {
 protected:
  void SetUp() override {
    HarTest::SetUp();
    new_har(out, "l.har");
    hsei.coeffdimknown = true;
    hsei.coeffdim = 2;
    hsei.setinfoknown = true;
    hsei.csname = "PRICE" + std::string(35, ' ');
    hsei.setnames[0] = "COM" + std::string(37, ' ');
    hsei.setnames[1] = "REG" + std::string(37, ' ');
    hsei.argstatus[0] = 'k';
    hsei.argstatus[1] = 'k';
    hsei.argelad[0] = 1;
    hsei.argelad[1] = 3;
    // Five names of four characters, 20 in all. The first set's names start at name 1 and the
    // second's at name 3, which is what argelad says; changing this string means changing those
    // starts and the three sizes below.
    const std::string names = "c1  c2  r1  r2  r3  ";
    hsei.stel.emplace(names.begin(), names.end());
    hsei.lenstringsinstel = 4;
    hsei.numstringsinstel = 5;
    hsei.totalsizestel = 20;
  }
  // The old unit's index is dropped with the unit, and the new unit needs its own index before a
  // header can be found by name. Writes to the file must be finished before this call.
  void reopen() {
    unit_io::close(out, false);
    har_files::remove_har_file_index(out);
    open_stream(in, "l.har", false);
    read_header_methods::create_har_file_index(in);
  }
  // The request views v rather than holding a copy, so v must outlive the write. Tests start from
  // this valid request and alter single fields.
  putheaders::putv3haess_args reals(const char* header, std::vector<float>& v) {
    putheaders::putv3haess_args a;
    a.unitnr = out;
    a.header = header;
    a.numdims = 2;
    a.dimarray = putheaders::dims_of({2, 3});
    a.stposarray = putheaders::dims_of({1, 1});
    a.hmtowritearray = putheaders::dims_of({2, 3});
    a.from = std::span<const float>(v);
    a.lname = "Prices by commodity and region";
    return a;
  }
  // Asks for the whole 2x3 header, placed from the first element of v. A test that reads into a
  // larger array changes dimarray and stposarray and keeps the counts.
  getv3_args target(const char* header, std::vector<float>& v) {
    getv3_args g;
    g.readunit = in;
    g.header = header;
    g.dimarray = putheaders::dims_of({2, 3, 1});
    g.target = std::span<float>(v);
    g.stposarray = putheaders::dims_of({1, 1});
    g.hmtoreadarray = putheaders::dims_of({2, 3});
    return g;
  }
  qdbas1_procedures::tphasetandeltinfo hsei;
};

TEST_F(Labelled, CoefficientWithLabelsRoundTrip) {
  qdseha("on", errmes);
  std::vector<float> v{1, 2, 3, 4, 5, 6};
  putheaders::putv3haess_args a = reals("PRCE", v);
  a.writse = true;
  a.hsei = &hsei;
  a.report = true;
  const std::string echo = capture([&] { putv3haenossnc(a, errmes); });
  EXPECT_EQ(echo, " (Written real array, size 2x3, header \"PRCE\".)\n");
  // A block of a bigger array: rows 2..3 of a 4 x 3 array.
  std::vector<float> big(12);
  // Each value equals its own 1-based position, so the values read back show which elements were
  // taken. Rows 2 to 3 of the 4-row columns are 2, 3, then 6, 7, then 10, 11.
  for (size_t k = 0; k < big.size(); ++k) big[k] = static_cast<float>(k + 1);
  putheaders::putv3haess_args b = reals("BLCK", big);
  // The counts stay 2x3 from reals; the array around the block and its start are what change.
  b.dimarray = putheaders::dims_of({4, 3});
  b.stposarray = putheaders::dims_of({2, 1});
  b.report = false;
  putv3haenossnc(b, errmes);
  reopen();

  std::vector<float> back(6, 0.0f);
  // The length given here is kept: the 30 characters of the long name come back padded with blanks
  // to 40.
  std::string lname(40, ' ');
  int32_t nd = 0;
  qdbas1_procedures::tphasetandeltinfo se;
  qdbas1_procedures::tphabasicinfo basic;
  const std::string recho = capture([&] {
    getv3_args g = target("PRCE", back);
    g.report = true;
    getv3hace(g, lname, nd, se, basic, errmes);
  });
  EXPECT_EQ(back, v);
  EXPECT_EQ(recho, " (Read real array, size 2x3, header \"PRCE\".)\n");
  EXPECT_EQ(nd, 2);
  EXPECT_EQ(lname, "Prices by commodity and region          ");
  EXPECT_TRUE(se.setinfoknown);
  EXPECT_EQ(se.coeffdim, 2);
  EXPECT_EQ(se.csname.substr(0, 6), "PRICE ");
  EXPECT_EQ(se.setnames[1].substr(0, 4), "REG ");
  EXPECT_EQ(se.numstringsinstel, 5);
  EXPECT_EQ(basic.numdims, 2);
  EXPECT_EQ(basic.totalarraysizei8, 6);
  EXPECT_TRUE(basic.knownumsetandelt);

  // The older arrays.
  std::vector<std::string> rdstnm(3, std::string(12, ' ')), stel(5, std::string(12, ' ')),
      argel(3, std::string(12, '#'));
  std::vector<int32_t> stno(3), elno(3), rdelad(3);
  std::vector<char> rdelst(3, ' ');
  // The lists are seen through this struct, not copied into it, so the results are checked in the
  // vectors themselves after the call.
  old_labelling o{false, 0, std::string(12, ' '), false, rdstnm, stno, rdelst, elno, rdelad, stel, argel};
  convhaseteltinfotooldbits(basic, se, 3, o, true, 5, "MMEL", errmes);
  EXPECT_TRUE(o.acdmkn);
  EXPECT_EQ(o.acdim, 2);
  EXPECT_EQ(o.csname, "PRICE       ");
  EXPECT_EQ(rdstnm[0], "COM         ");
  EXPECT_EQ(rdelad[1], 3);
  // The third entry lies past the coefficient's two dimensions and is still numbered.
  EXPECT_EQ(stno[2], 3);
  EXPECT_EQ(stel[4], "r3          ");
  // The entry was filled with '#' beforehand, so blanks here prove that the call cleared it.
  EXPECT_EQ(argel[0], std::string(12, ' '));
  // Five names do not fit four slots, and the call must stop with code 4 rather than cut the list.
  std::vector<std::string> few(4, std::string(12, ' '));
  old_labelling o2{false, 0, std::string(12, ' '), false, {}, {}, {}, {}, {}, few, {}};
  const std::string s = expect_stop([&] { convhaseteltinfotooldbits(basic, se, 0, o2, true, 4, "MMEL", errmes); }, 4);
  EXPECT_THAT(s, HasSubstr("BadSize"));

  // The block written from the bigger array.
  std::fill(back.begin(), back.end(), 0.0f);
  // se still holds the labels of PRCE from the read before. BLCK was written without labels, so
  // the read has to reset setinfoknown for the check below to pass.
  getv3hace(target("BLCK", back), lname, nd, se, basic, errmes);
  EXPECT_EQ(back, (std::vector<float>{2, 3, 6, 7, 10, 11}));
  EXPECT_FALSE(se.setinfoknown);

  // A read into a bigger array from its second row on: the walk places the values.
  std::vector<float> wide(12, 0.0f);
  // The values 1 to 6 land at positions 2, 3, 6, 7, 10 and 11 of the 4x3 array; the zeros in rows
  // 1 and 4 show that nothing else was touched.
  getv3_args g = target("PRCE", wide);
  g.dimarray = putheaders::dims_of({4, 3});
  g.stposarray = putheaders::dims_of({2, 1});
  getv3hace(g, lname, nd, se, basic, errmes);
  EXPECT_EQ(wide, (std::vector<float>{0, 1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0}));
}

TEST_F(Labelled, StringsAndDoubles) {
  // Strings of 20 characters in memory, 12 written.
  std::string mem;
  // The strings lie end to end without separators, so each one must be padded to exactly 20
  // characters for the next to start where lenstringsinmemory puts it.
  for (const char* s : {"first string is long", "second", "third"}) {
    std::string t(s);
    t.resize(20, ' ');
    mem += t;
  }
  putheaders::putv3haess_args a;
  a.unitnr = out;
  a.header = "STRS";
  a.numdims = 1;
  a.dimarray = putheaders::dims_of({3});
  a.stposarray = putheaders::dims_of({1});
  a.hmtowritearray = putheaders::dims_of({3});
  a.from = std::span<const char>(mem.data(), mem.size());
  a.lenstringsinmemory = 20;
  // The first string fills its 20 characters and is cut to "first string", which is exactly 12;
  // the shorter two keep their trailing blanks.
  a.lenstringstowrite = 12;
  a.lname = "Strings";
  putv3haenossnc(a, errmes);
  std::vector<double> dv{0.1, 0.2, 0.3};
  putheaders::putv3haess_args d;
  d.unitnr = out;
  d.header = "DBLS";
  d.numdims = 1;
  d.dimarray = putheaders::dims_of({3});
  d.stposarray = putheaders::dims_of({1});
  d.hmtowritearray = putheaders::dims_of({3});
  d.from = std::span<const double>(dv);
  putv3haenossnc(d, errmes);
  // A write's own choice of version 3 headers holds for it alone, not for the run.
  const char run_choice = create_header_methods::run_v3_choice();
  // The copy still views dv, so both headers get the same three values and differ in name and
  // version choice alone.
  putheaders::putv3haess_args own = d;
  own.header = "DBLA";
  own.v3choice = 'a';
  putv3haenossnc(own, errmes);
  EXPECT_EQ(create_header_methods::run_v3_choice(), run_choice);
  reopen();

  // There is room for ten strings of 12 and the header holds three, so the '#' at index 36 proves
  // that the read stopped after the third.
  std::vector<char> chars(10 * 12, '#');
  std::string lname;
  const labelled_v3::dim_array dims = labelled_v3::dims_of({3}), st = labelled_v3::dims_of({1}), hm = labelled_v3::dims_of({3});
  getv3cvc(in, "STRS", dims, 10, 1, 12, 1, 12, st, hm, false, lname, errmes, chars);
  EXPECT_EQ(std::string(chars.begin(), chars.begin() + 36), "first stringsecond      third       ");
  EXPECT_EQ(chars[36], '#');
  // 0.2 has no exact binary form, and its nearest single and double differ. Comparing with 0.2f
  // widened to double therefore tells which precision the file held.
  std::vector<double> back(3, 0.0);
  getv3dvc(in, "DBLS", dims, back, 1, st, hm, false, lname, errmes);
  EXPECT_EQ(back[1], static_cast<double>(0.2f));  // stored as single reals unless version 3 is always asked for
  getv3dvc(in, "DBLA", dims, back, 1, st, hm, false, lname, errmes);
  EXPECT_EQ(back[1], 0.2);
}

// Each row spoils a valid request in one way and names the exact message expected. After that come
// copy mode, a repeated header, and reads with a missing target, a missing header and a target
// that is too small.
TEST_F(Labelled, ArgumentFaultsStop) {
  std::vector<float> v{1, 2, 3, 4, 5, 6};
  std::vector<double> dv(6);
  std::vector<int32_t> iv(6);
  const std::string chars(12, 'a');
  // A copy of good labels with the dimension count alone changed, so the mismatch with the
  // two-dimensional request is the sole reason to stop.
  qdbas1_procedures::tphasetandeltinfo wrong = hsei;
  wrong.coeffdim = 3;
  struct row {
    std::function<void(putheaders::putv3haess_args&)> set;
    const char* text;
  };
  // Reals are refused at 15 dimensions but strings already at 14, which is why both numbers appear
  // with the same message.
  const std::vector<row> rows{
      {[](auto& a) { a.from = std::monostate{}; }, "E-Multiple From arguments:"},
      {[&](auto& a) { a.from = std::span<const char>(); a.copyto = putheaders::copy_target{std::span<double>(dv)}; },
       "E-String copy NYI"},
      {[&](auto& a) { a.from = std::span<const double>(dv); a.copyto = putheaders::copy_target{std::span<int32_t>(iv)}; },
       "E-no double to int or char"},
      {[](auto& a) { a.numdims = 15; a.dimarray.fill(1); a.stposarray.fill(1); a.hmtowritearray.fill(1); },
       "E-Too many dimensions for a header write"},
      {[&](auto& a) { a.numdims = 14; a.dimarray.fill(1); a.stposarray.fill(1); a.hmtowritearray.fill(1);
                      a.from = std::span<const char>(chars);
                      a.lenstringsinmemory = 1; a.lenstringstowrite = 1; },
       "E-Too many dimensions for a header write"},
      {[&](auto& a) { a.numdims = 1; a.dimarray = putheaders::dims_of({3}); a.stposarray = putheaders::dims_of({1});
                      a.hmtowritearray = putheaders::dims_of({3});
                      // Twelve characters hold three strings of 4, so the memory itself is large
                      // enough; the fault is asking for 5 characters out of 4.
                      a.from = std::span<const char>(chars); a.lenstringsinmemory = 4; a.lenstringstowrite = 5; },
       "E-Strings of length 5 written but only 4 characters held"},
      {[&](auto& a) { a.writse = true; a.hsei = &wrong; }, "E-The coefficient has 2 dimensions but its labels describe 3"},
  };
  for (const row& r : rows) {
    // The request is built afresh for every row, so a change made by one row cannot reach the
    // next.
    putheaders::putv3haess_args a = reals("FALT", v);
    r.set(a);
    std::string text;
    expect_stop([&] {
      // The message is taken from the exception on its way out, and the rethrow lets expect_stop
      // see the stop and check its code.
      try {
        putheaders::putv3haess(a, errmes);
      } catch (const run_stop& st) {
        text = st.text;
        throw;
      }
    }, 4);
    EXPECT_EQ(text, r.text);
  }
  // Copy mode: integers to single reals, no header made.
  std::vector<float> outv(6, 0.0f);
  putheaders::putv3haess_args c = reals("COPY", v);
  iv = {1, 2, 3, 4, 5, 6};
  c.from = std::span<const int32_t>(iv);
  c.copyto = putheaders::copy_target{std::span<float>(outv)};
  c.copystyle = "nogaps";
  c.report = true;
  // Although report is set, a copy must print nothing, since no header was written.
  EXPECT_EQ(capture([&] { putheaders::putv3haess(c, errmes); }), "");
  EXPECT_EQ(outv, v);
  EXPECT_FALSE(har_files::file_has_header(out, "COPY"));

  // A second write of the same header is no internal error: the file holds the name twice
  // and closing the file applies the duplicate-header policy.
  putheaders::putv3haess_args w = reals("ONCE", v);
  putheaders::putv3haess(w, errmes);
  std::vector<float> v2{6, 5, 4, 3, 2, 1};
  putheaders::putv3haess_args w2 = reals("ONCE", v2);
  EXPECT_NO_THROW(putheaders::putv3haess(w2, errmes));
  std::string o;

  reopen();
  std::vector<float> back(6);
  std::string lname;
  int32_t nd = 0;
  qdbas1_procedures::tphasetandeltinfo se;
  qdbas1_procedures::tphabasicinfo basic;
  getv3_args g = target("ONCE", back);
  // An empty variant means no target was chosen, which stops with code 4 as a faulty request. The
  // missing header further down stops with code 1 instead.
  g.target = std::monostate{};
  o = expect_stop([&] { getv3hacessd(g, lname, nd, se, basic, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-Problem with ReadInto logicals"));
  o = expect_stop([&] { getv3hace(target("NONE", back), lname, nd, se, basic, errmes); }, 1);
  EXPECT_THAT(o, HasSubstr("There is no header \"NONE\" on the file."));
  // A target too small for the walk is refused before anything is read.
  std::vector<float> small(4, 0.0f);
  o = expect_stop([&] { getv3hace(target("ONCE", small), lname, nd, se, basic, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-Selected positions outside the target array"));
}

// A labelled read that stops on a damaged data record releases its walk over the target
// (LeakSanitizer reports it when the test program ends otherwise).
TEST_F(Labelled, AReadThatStopsReleasesItsWalk) {
  std::vector<float> v{1, 2, 3, 4, 5, 6};
  putheaders::putv3haess_args w = reals("ONCE", v);
  putheaders::putv3haess(w, errmes);
  // The file is closed and its index dropped before the bytes are changed, so the later opening
  // works from the file as damaged.
  unit_io::close(out, false);
  har_files::remove_har_file_index(out);
  {
    // A field of the data record before its six values, which the index passes over.
    std::fstream f(path("l.har"), std::ios::in | std::ios::out | std::ios::binary);
    // The six single reals take 24 bytes, so a byte 36 from the end lies ahead of them.
    // Overwriting one byte keeps the file's size; another header written after ONCE would move the
    // place that is hit.
    f.seekp(-36, std::ios::end);
    f.put('\x7f');
  }
  // The stream above has gone out of scope by now, so the changed byte is in the file before it is
  // opened again.
  open_stream(in, "l.har", false);
  read_header_methods::create_har_file_index(in);
  std::vector<float> back(6);
  std::string lname;
  int32_t nd = 0;
  qdbas1_procedures::tphasetandeltinfo se;
  qdbas1_procedures::tphabasicinfo basic;
  // The indexing has passed over the damage, so it is this read that stops, after its walk over
  // back was set up.
  const std::string o = expect_stop([&] { getv3hace(target("ONCE", back), lname, nd, se, basic, errmes); }, 1);
  EXPECT_THAT(o, HasSubstr("ONCE"));
}

TEST_F(Labelled, WholeHeaderIntoVectors) {
  std::vector<float> v{1, 2, 3, 4, 5, 6};
  putheaders::putv3haess_args a = reals("PRCE", v);
  a.writse = true;
  a.hsei = &hsei;
  putv3haenossnc(a, errmes);
  reopen();
  // The expected shape always has 15 entries, and the dimensions the header lacks must be 1. Here
  // that gives 2x3 and six values.
  std::array<int32_t, 15> exp;
  exp.fill(1);
  exp[0] = 2;
  exp[1] = 3;
  std::vector<double> d(8, 0.0);
  grdivce_targets t;
  t.vector = std::span<double>(d);
  // The start is 1-based: six values from position 3 fill 3 to 8, the end of d, and the first two
  // elements stay 0.
  t.vectorstartpos = 3;
  std::string lname;
  grdvc(in, "PRCE", t, exp, false, lname, errmes);
  EXPECT_EQ(d, (std::vector<double>{0, 0, 1, 2, 3, 4, 5, 6}));

  std::vector<int32_t> iv(6);
  grdivce_targets ti;
  // The header holds reals, so this read also converts them to integers on the way in.
  ti.vector = std::span<int32_t>(iv);
  std::vector<std::string> rdstnm(15, std::string(12, ' ')), stel(5, std::string(12, ' ')),
      argel(15, std::string(40, ' '));
  std::vector<int32_t> stno(15), elno(15), rdelad(15);
  std::vector<char> rdelst(15, ' ');
  old_labelling o{false, 0, std::string(12, ' '), false, rdstnm, stno, rdelst, elno, rdelad, stel, argel};
  qdbas1_procedures::tphabasicinfo basic;
  qdbas1_procedures::tphasetandeltinfo se;
  grdivce(in, "PRCE", ti, exp, false, lname, basic, se, true, o, 5, "MMEL", errmes);
  EXPECT_EQ(iv, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(o.acdim, 2);
  EXPECT_EQ(stel[2], "r1          ");
  // With the vector gone no target is left, and the read must stop rather than pick one.
  ti.vector = std::monostate{};
  const std::string msg =
      expect_stop([&] { grdivce(in, "PRCE", ti, exp, false, lname, basic, se, true, o, 5, "MMEL", errmes); }, 4);
  EXPECT_THAT(msg, HasSubstr("E-Expect exactly one of ReadIntoSingle/Double/IntVec to be true"));
}

// The first call makes room for 3 names of 4 characters, 12 in all. The second finds 30 characters
// already there and must leave both the list and its recorded size alone, since shrinking would
// lose space a caller had set aside.
TEST_F(Labelled, ElementListGrowsOnlyWhenNeeded) {
  qdbas1_procedures::tphabasicinfo basic;
  basic.maxlenseteltname = 4;
  basic.numseteltherei8 = 3;
  qdbas1_procedures::tphasetandeltinfo se;
  allocstelv3(basic, se, errmes);
  ASSERT_TRUE(se.stel.has_value());
  EXPECT_EQ(se.stel->size(), 12u);
  EXPECT_EQ(se.totalsizestel, 12);
  se.stel->assign(30, 'x');
  se.totalsizestel = 30;
  allocstelv3(basic, se, errmes);
  EXPECT_EQ(se.stel->size(), 30u);
  EXPECT_EQ(se.totalsizestel, 30);
}

}  // namespace

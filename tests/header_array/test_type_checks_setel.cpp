/*
 * Checks the predicates that classify array type codes, the wording given to those codes and the
 * comparison of expected with found data types, then the record that names a coefficient with its
 * sets and elements. Text results go into strings the caller has already sized, whose length acts
 * as a fixed field width, so they are prefilled with '?' to show that the padding is really
 * written. Calls that must end the run go through expect_stop with exit code 4, and the message is
 * then searched for the offending character.
 */
#include <gmock/gmock.h>
#include <string>

#include "har_fixture.h"
#include "header_array/data_type_checks.h"
#include "header_array/set_element_info.h"

using testing::HasSubstr;

using namespace qdbas1_procedures;

namespace {
// An all-blank string gives npos, which wraps to 0 when 1 is added, so the result is empty.
std::string files_trim(const std::string& s) { return s.substr(0, s.find_last_not_of(" ") + 1); }
}  // namespace

using TypeChecks = HarTest;

TEST_F(TypeChecks, PredicatesClassifyCodes) {
  struct row {
    const char* code;
    bool ch, in, dbl, rs, real, se, d7, d2, v3;
  };
  // Case matters: "RE " and "re" are both real with set and element information, one 7-dimensional
  // and one version 3, while the mixed "Re" satisfies no predicate.
  const row rows[] = {
      {"1C", 1, 0, 0, 0, 0, 0, 0, 0, 0}, {"2I", 0, 1, 0, 0, 0, 0, 0, 1, 0},
      {"2R", 0, 0, 0, 1, 1, 0, 0, 1, 0}, {"RE ", 0, 0, 0, 1, 1, 1, 1, 0, 0},
      {"RL", 0, 0, 0, 1, 1, 0, 1, 0, 0}, {"DE", 0, 0, 1, 0, 1, 1, 1, 0, 0},
      {"il", 0, 1, 0, 0, 0, 0, 0, 0, 1}, {"ie", 0, 1, 0, 0, 0, 1, 0, 0, 1},
      {"ce", 1, 0, 0, 0, 0, 1, 0, 0, 1}, {"re", 0, 0, 0, 1, 1, 1, 0, 0, 1},
      {"Re", 0, 0, 0, 0, 0, 0, 0, 0, 0}, {"dl", 0, 0, 1, 0, 1, 0, 0, 0, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(datatpischar(r.code), r.ch);
    EXPECT_EQ(datatpisint(r.code), r.in);
    EXPECT_EQ(datatpisdouble(r.code), r.dbl);
    EXPECT_EQ(datatpisrealsingle(r.code), r.rs);
    EXPECT_EQ(datatpisreal(r.code), r.real);
    EXPECT_EQ(datatphasseteltinfo(r.code), r.se);
    EXPECT_EQ(datatpis7dim(r.code), r.d7);
    EXPECT_EQ(datatpis2dim(r.code), r.d2);
    EXPECT_EQ(datatpisv3(r.code), r.v3);
  }
}

TEST_F(TypeChecks, DescribesCodesIntoFixedFields) {
  std::string d(20, '?');
  int32_t len = 0;
  descdatatype("2R", d, len);
  EXPECT_EQ(d, "real (single)       ");
  EXPECT_EQ(len, 13);
  // The text is cut to the string's own size: 8 characters keep "real (si" of the 13.
  std::string s(8, '?');
  descdatatype("2R", s, len);
  EXPECT_EQ(s, "real (si");
  descdatatype("ce", d, len);
  EXPECT_EQ(d.substr(0, 13), "string-valued");
  // An unknown code must leave both the text and the length as the caller had them.
  std::string x = "keep";
  len = 99;
  descdatatype("XY", x, len);
  EXPECT_EQ(x, "keep");
  EXPECT_EQ(len, 99);
}

TEST_F(TypeChecks, ExpectedAgainstFoundType) {
  bool ok = false;
  // With false as first argument, differing types still give ok and print nothing; with true the
  // same pair clears ok and prints the mismatch.
  std::string out = capture([&] { qdcdt2(false, 'r', 'd', ok, errmes); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, "");
  out = capture([&] { qdcdt2(true, 'r', 'd', ok, errmes); });
  EXPECT_FALSE(ok);
  EXPECT_THAT(out, HasSubstr("Expected real data but found double precision data on the file."));
  qdcdt2(true, 'i', 'i', ok, errmes);
  EXPECT_TRUE(ok);
  // 'd' is accepted as the type found above, but as the expected type it stops the run.
  out = expect_stop([&] { qdcdt('d', 'd', ok, errmes); }, 4);
  EXPECT_THAT(out, HasSubstr("E-Unexpected EXTP: d"));
  errmes.clear();
  out = expect_stop([&] { qdcdt2(true, 'i', 'x', ok, errmes); }, 4);
  EXPECT_THAT(out, HasSubstr("E-Unexpected NEWTP: x"));
}

using SetElInfo = HarTest;

namespace {
tphasetandeltinfo price() {
  tphasetandeltinfo s;
  s.coeffdimknown = s.setinfoknown = true;
  s.coeffdim = 2;
  s.csname = "PRICE";
  s.csname.resize(40, ' ');
  s.setnames[0] = "COM";
  s.setnames[1] = "REG";
  // Status 'k' prints the set name alone and 'e' a quoted element before its set. Element names
  // are taken in order of the 'e' arguments, so argeltnames[0] belongs to argument 2 and the text
  // is PRICE(COM,"r1":REG).
  s.argstatus[0] = 'k';
  s.argstatus[1] = 'e';
  s.argeltnames[0] = "r1";
  return s;
}
}  // namespace

TEST_F(SetElInfo, ComposesCoefficientWithArguments) {
  std::string t(40, '?');
  workoutcoeffplusargsasstring(price(), t, errmes);
  EXPECT_EQ(files_trim(t), "PRICE(COM,\"r1\":REG)");
  auto u = price();
  u.coeffdim = 1;
  u.argstatus[0] = 'u';
  u.setnames[0] = "NUM";
  u.csname = "COEF";
  workoutcoeffplusargsasstring(u, t, errmes);
  EXPECT_EQ(files_trim(t), "COEF(NUM)");
  u.coeffdim = 0;
  workoutcoeffplusargsasstring(u, t, errmes);
  EXPECT_EQ(files_trim(t), "COEF");
  // A name that fills all 40 characters leaves no room, so the arguments are dropped.
  auto full = price();
  full.csname = std::string(40, 'A');
  workoutcoeffplusargsasstring(full, t, errmes);
  EXPECT_EQ(t, std::string(40, 'A'));
  auto blank = price();
  blank.setinfoknown = false;
  workoutcoeffplusargsasstring(blank, t, errmes);
  EXPECT_EQ(t, std::string(40, ' '));
  auto noname = price();
  noname.csname = std::string(40, ' ');
  workoutcoeffplusargsasstring(noname, t, errmes);
  EXPECT_EQ(t.substr(0, 5), " (COM");
  auto bad = price();
  bad.argstatus[1] = 'x';
  std::string out = expect_stop([&] { workoutcoeffplusargsasstring(bad, t, errmes); }, 4);
  EXPECT_THAT(out, HasSubstr("E-Unexpected ArgStatus: x"));
}

TEST_F(SetElInfo, ResetCopyAndSizeTests) {
  auto s = price();
  s.stel = std::vector<char>(24, 'x');
  // The reset sets the counts to -1 but takes totalsizestel from the list still held, here 24
  // characters.
  inithasetandeltinfo(s, errmes);
  EXPECT_EQ(s.coeffdim, -1);
  EXPECT_EQ(s.numsetargwitheltshere, -1);
  EXPECT_EQ(s.numargwhichareelements, -1);
  EXPECT_EQ(s.numstringsinstel, -1);
  EXPECT_EQ(s.totalsizestel, 24);  // the list stays allocated
  std::string t(20, '?');
  workoutcoeffplusargsasstring(s, t, errmes);
  EXPECT_EQ(t, std::string(20, ' '));

  auto src = price();
  src.stel = std::vector<char>{'a', 'b', 'c', 'd'};
  src.totalsizestel = 4;
  src.numstringsinstel = 2;
  src.lenstringsinstel = 2;
  tphasetandeltinfo dst;
  dst.stel = std::vector<char>{'z'};
  // Without the list, dst keeps its own one-character stel and a matching total size, while the
  // string count still comes from src.
  copyhasetandeltinfo(src, false, dst, errmes);
  EXPECT_EQ(*dst.stel, std::vector<char>{'z'});
  EXPECT_EQ(dst.totalsizestel, 1);
  EXPECT_EQ(dst.numstringsinstel, 2);
  copyhasetandeltinfo(src, true, dst, errmes);
  EXPECT_EQ(*dst.stel, (std::vector<char>{'a', 'b', 'c', 'd'}));
  EXPECT_EQ(dst.totalsizestel, 4);
  EXPECT_EQ(dst.csname, src.csname);

  tphasetandeltinfo big;
  // 2147483647 is the largest 32-bit integer and still fits; one more does not.
  big.totalsizestel = 2147483647;
  EXPECT_FALSE(haeltsizebiggerthani4(big, errmes));
  big.totalsizestel = 2147483648LL;
  EXPECT_TRUE(haeltsizebiggerthani4(big, errmes));
  tphabasicinfo b;
  b.numdims = 2;
  // One oversized dimension is enough, whatever the total says.
  b.sizearrayi8[1] = 3000000000LL;
  EXPECT_TRUE(hasizebiggerthani4(b, errmes));
  b.sizearrayi8[1] = 3;
  b.totalarraysizei8 = 6;
  EXPECT_FALSE(hasizebiggerthani4(b, errmes));
}

TEST_F(SetElInfo, DumpPrintsEveryArgumentAndElement) {
  auto s = price();
  s.stel = std::vector<char>{'c', '1', 'c', '2'};
  // Two strings of length 2 cut the four characters into "c1" and "c2", numbered from 1 in the
  // dump.
  s.numstringsinstel = 2;
  s.lenstringsinstel = 2;
  std::string out = capture([&] { dumphaseteltinfo("Check", s, errmes); });
  EXPECT_THAT(out, HasSubstr("Check:"));
  EXPECT_THAT(out, HasSubstr("ThisHASetAndEltInfo%CoeffDimKnownTrue"));
  EXPECT_THAT(out, HasSubstr("SetNames(2)=\"REG\""));
  EXPECT_THAT(out, HasSubstr("ArgStatus(2)=\"e\""));
  EXPECT_THAT(out, HasSubstr("ArgELAD(1)=0 [I4]"));
  EXPECT_THAT(out, HasSubstr("STEL(2)=\"c2\""));
  EXPECT_THAT(out, HasSubstr("End of: Check"));
}

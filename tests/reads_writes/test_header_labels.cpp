// The set-and-element labels of a written array: statuses, element addresses and the
// packed element names, whole sets, fixed elements, undetermined sets and no arguments.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "reads_writes/header_labels.h"
#include "../support/value_fixture.h"

namespace {

using kopa_test::ValueTest;
using qdbas1_procedures::tphasetandeltinfo;

class HeaderLabels : public ValueTest {
 protected:
  tphasetandeltinfo labels(std::string_view kind, int32_t c, bool usearginfo, std::array<int32_t, 15> sets = {},
                           std::array<int32_t, 15> elements = {}) {
    tphasetandeltinfo info;
    mzhasecv(kind, c, usearginfo, sets, elements, info, errmes);
    return info;
  }
  static std::string names(const tphasetandeltinfo& info) {
    return info.stel ? std::string(info.stel->begin(), info.stel->end()) : "<none>";
  }
};

TEST_F(HeaderLabels, WholeSetsFixedElementsAndScalars) {
  struct row {
    int32_t c;
    bool usearginfo;
    std::array<int32_t, 15> sets, elements;
    std::string statuses;  // first n statuses
    std::vector<int64_t> elad;
    int64_t strings;
    int32_t len;
    std::string stel;
    std::string text;
  };
  const std::vector<row> rows = {
      // Two whole sets of 3 and 2 names: 5 strings of the longest name's length (5).
      {V, false, {}, {}, "kk", {1, 4}, 5, 5, "c1   c2   c3   northsouth", "V(COM,REG)"},
      // Without usearginfo the elements are ignored.
      {V, false, {}, {0, 2}, "kk", {1, 4}, 5, 5, "c1   c2   c3   northsouth", "V(COM,REG)"},
      // The second argument fixed at "south": one string for it.
      {V, true, {COM, REG}, {0, 2}, "ke", {1, 4}, 4, 5, "c1   c2   c3   south", "V(COM,\"south\":REG)"},
      // A subset ranged over labels with its own names.
      {V, true, {SUB, REG}, {0, 0}, "kk", {1, 3}, 4, 5, "c1   c3   northsouth", "V(SUB,REG)"},
      // No arguments: no strings, a list of one blank.
      {S, false, {}, {}, "", {}, 0, 1, " ", "S"},
  };
  for (const row& w : rows) {
    const tphasetandeltinfo info = labels("cs", w.c, w.usearginfo, w.sets, w.elements);
    SCOPED_TRACE(w.text);
    EXPECT_TRUE(info.coeffdimknown && info.setinfoknown);
    const auto n = static_cast<int32_t>(w.statuses.size());
    EXPECT_EQ(info.coeffdim, n);
    for (int32_t k = 0; k < 15; ++k)
      EXPECT_EQ(info.argstatus[static_cast<size_t>(k)], k < n ? w.statuses[static_cast<size_t>(k)] : 'u');
    for (size_t k = 0; k < w.elad.size(); ++k) EXPECT_EQ(info.argelad[k], w.elad[k]);
    EXPECT_EQ(info.numstringsinstel, w.strings);
    EXPECT_EQ(info.lenstringsinstel, w.len);
    EXPECT_EQ(info.totalsizestel, std::max<int64_t>(w.strings * w.len, 1));
    EXPECT_EQ(names(info), w.stel);
    EXPECT_EQ(fixed_field::rtrim(info.coeffplusargsasstring), w.text);
  }
  const tphasetandeltinfo fixed = labels("cs", V, true, {COM, REG}, {0, 2});
  EXPECT_EQ(fixed.argelno[1], 2);
  EXPECT_EQ(fixed_field::rtrim(fixed.argeltnames[0]), "south");
  EXPECT_EQ(fixed.numargwhichareelements, 1);
  EXPECT_EQ(fixed.numsetargwitheltshere, 1);
}

// A set whose elements are undetermined gets 'u' and no names, even with an element given.
TEST_F(HeaderLabels, UndeterminedSetsGetNoNames) {
  wnmzcom1::tables.stelst(REG) = "u";
  const tphasetandeltinfo info = labels("cs", V, true, {COM, REG}, {0, 2});
  EXPECT_EQ(info.argstatus[0], 'k');
  EXPECT_EQ(info.argstatus[1], 'u');
  EXPECT_EQ(info.argelad[1], 0);
  EXPECT_EQ(info.argelno[1], 0);
  EXPECT_EQ(names(info), "c1c2c3");
}

TEST_F(HeaderLabels, Refusals) {
  struct row {
    const char* kind;
    int32_t no;
    const char* text;
  };
  for (const row& w : {row{"xx", 1, "E-bad csvctp (cs/vc): xx"}, row{"cs", 0, "E - csno out of range"},
                       row{"cs", 8, "E - csno out of range"}, row{"vc", 1, "E - vcno out of range"}}) {
    const auto o = kopa_test::expect_captured_stop([&] { labels(w.kind, w.no, false); });
    EXPECT_EQ(fixed_field::rtrim(errmes), w.text);
    EXPECT_EQ(o.exit_code, 4);
  }
}

}  // namespace

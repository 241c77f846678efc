// Set mappings written by WRITE statements: whole, at one element or over a subset, as
// names or numbers, to text and header-array files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "reads_writes/set_and_table_writes.h"
#include "../support/writers_fixture.h"
#include "coefficients/text_data_services.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

using kopa_test::outcome;
using kopa_test::values_of_test;
using strings = std::vector<std::string>;

class MappingWrites : public kopa_test::WritersTest {
 protected:
  void SetUp() override {
    WritersTest::SetUp();
    // The values are positions in COD, where 1 is "abc" and 2 is "xyz": d1 and d3 map to "xyz" and
    // d2 maps to "abc".
    values_of_test.ints[coefficient("MAP")] = {2, 1, 2};
    wnmzcom1::tables.flfm.set(1, "h");
  }
  // The WRITE of MAP over set `over` (0: element `elt` of the domain) to a text unit
  // (flno 0) or the header-array file OUT.
  mapping_write request(char wrmapc, const std::string& over, int32_t elt = 0, bool har = false) {
    // An empty `over` asks for one element: writearg becomes 0 and elt gives the position in DOM.
    // Otherwise writearg and argsetno both hold the set written over, while fullargsetno stays at
    // DOM, against which a subset is checked.
    mapping_write w;
    w.flno = har ? 2 : 0;
    w.thisheader = "MAPH";
    w.wrmapc = wrmapc;
    w.csno = coefficient("MAP");
    w.writearg = over.empty() ? 0 : set(over);
    w.fullargsetno[0] = set("DOM");
    w.argsetno[0] = over.empty() ? set("DOM") : set(over);
    w.argeltno[0] = elt;
    // Lets the writer form the long name itself. With false it takes longnamefromtabfile instead.
    w.fndlnm = true;
    w.numsstouse = wnmzcom1::tables.numss;
    return w;
  }
  // The unit is known only once text_lines has opened the file, so it is put into this function's
  // own copy of the request inside the callback. A caller interested in a stop or in the messages
  // passes `r`.
  std::vector<std::string> text(mapping_write w, outcome* r = nullptr) {
    return text_lines(
        [&](int32_t u) {
          w.actun = u;
          mzwmap(w, errmes);
        },
        r);
  }
  // The same file name serves each call, so a test has to read the returned file before it writes
  // the next one.
  std::filesystem::path har(mapping_write w, outcome* r = nullptr) {
    return har_written(
        "map.har",
        [&](int32_t u) {
          w.actun = u;
          mzwmap(w, errmes);
        },
        r);
  }
  // The dashes underline the title up to " - ", less the leading " !". For " ! Values of MAP(DOM)
  // - ..." the separator is at index 21, which gives 19 dashes. The title must contain " - ", or
  // the count would be a huge number.
  static strings comments(const std::string& title) {
    return {"", " !", title, " !" + std::string(title.find(" - ") - 2, '-'), " !"};
  }
};

TEST_F(MappingWrites, WholeMappingAsText) {
  const int32_t map = coefficient("MAP");
  for (const char type : {'c', 'i'}) {
    SCOPED_TRACE(type);
    const strings lines = text(request(type, "DOM"));
    // The comment lines, then exactly what the text mapping writer writes.
    const strings expected_comments = comments(" ! Values of MAP(DOM) - an array of size 3");
    // Guards the iterator arithmetic below, which needs at least five lines.
    ASSERT_GT(lines.size(), expected_comments.size());
    EXPECT_EQ(strings(lines.begin(), lines.begin() + 5), expected_comments);
    // Calling the text mapping writer directly gives the reference, so this test does not repeat
    // that writer's layout.
    const strings mapping = text_lines([&](int32_t u) {
      text_data_services.wrmptx(type, u, "MAP", values_of_test.ints[map], 0, set("DOM"), set("COD"), errmes);
    });
    EXPECT_EQ(strings(lines.begin() + 5, lines.end()), mapping);
    EXPECT_THAT(mapping.at(0), HasSubstr("3 "));
    EXPECT_THAT(mapping.at(1), HasSubstr("Mapping MAP from DOM(3) to COD(2)"));
  }
}

TEST_F(MappingWrites, PartsOfTheMappingAsText) {
  // One element: a count of 1 and its image.
  EXPECT_THAT(text(request('c', "", 3)),
              ElementsAreArray(strings{"", " !", " ! Values of MAP(\"d3\") - an array of size 1",
                                       " !" + std::string(20, '-'), " !", "1 strings length 12 ;", "xyz"}));
  // d2 maps to position 1. A part of the mapping has no line describing MAP after its count,
  // unlike the whole mapping.
  EXPECT_THAT(text(request('i', "", 2)),
              ElementsAreArray(strings{"", " !", " ! Values of MAP(\"d2\") - an array of size 1",
                                       " !" + std::string(20, '-'), " !", "1 integer ;", "1"}));
  // A subset of the domain: the images of its elements in its own order.
  strings expected = comments(" ! Values of MAP(DSUB) - an array of size 2");
  for (const char* l : {"2 strings length 12 ;", "abc", "xyz"}) expected.emplace_back(l);
  EXPECT_THAT(text(request('c', "DSUB")), ElementsAreArray(expected));
  // Drops the count and the two names, leaving the five comment lines to be used again for the
  // numbers.
  expected.resize(5);
  for (const char* l : {"2 integer ;", "1", "2"}) expected.emplace_back(l);
  EXPECT_THAT(text(request('i', "DSUB")), ElementsAreArray(expected));
}

TEST_F(MappingWrites, HeadersOfNamesAndNumbers) {
  std::string lname;
  auto p = har(request('c', "DOM", 0, true));
  EXPECT_THAT(strings_of(p, "MAPH", &lname), ElementsAre("xyz", "abc", "xyz"));
  EXPECT_EQ(lname, "Mapping MAP from DOM(3) to COD(2)");
  EXPECT_TRUE(layout_ok(p));
  // A long name given by the statement replaces the formed one.
  auto w = request('c', "DSUB", 0, true);
  w.fndlnm = false;
  w.longnamefromtabfile = "Images of the subset";
  p = har(w);
  EXPECT_THAT(strings_of(p, "MAPH", &lname), ElementsAre("abc", "xyz"));
  EXPECT_EQ(lname, "Images of the subset");
  // Numbers: the whole mapping, one element, a subset.
  const auto ints_of = [&](const std::filesystem::path& f, int32_t n) {
    kopa_test::open_har(read_unit, f);
    // The -1 is no position in COD, so an entry the read did not fill would show up in the
    // comparison.
    std::vector<int32_t> v(static_cast<size_t>(n), -1);
    std::string ln(70, ' '), e;
    getimc(read_unit, "MAPH", v, n, 1, n, 1, ln, e);
    kopa_test::close_har(read_unit);
    return v;
  };
  p = har(request('i', "DOM", 0, true));
  EXPECT_THAT(ints_of(p, 3), ElementsAre(2, 1, 2));
  EXPECT_TRUE(layout_ok(p));
  EXPECT_THAT(ints_of(har(request('i', "", 2, true)), 1), ElementsAre(1));
  EXPECT_THAT(ints_of(har(request('i', "DSUB", 0, true)), 2), ElementsAre(1, 2));
  EXPECT_THAT(strings_of(har(request('c', "", 1, true)), "MAPH"), ElementsAre("xyz"));
}

TEST_F(MappingWrites, ValuesOutsideTheCodomainAreReported) {
  // COD has two elements, so 7 and 0 name none. Both are reported, the write goes on, and the
  // number itself stands where the name would have been.
  values_of_test.ints[coefficient("MAP")] = {2, 7, 0};
  outcome r;
  const auto p = har(request('c', "DOM", 0, true), &r);
  ASSERT_FALSE(r.stopped) << r.text;
  EXPECT_THAT(r.out, HasSubstr("%% Set mapping 'MAP': the value 7 of element 'd2' is not in the required range 1 to 2."));
  EXPECT_THAT(r.out, HasSubstr("the value 0 of element 'd3'"));
  EXPECT_THAT(strings_of(p, "MAPH"), ElementsAre("xyz", "7", "0"));
  // DSUB contains d2, so a write over the subset to a text file makes the same report.
  const strings lines = text(request('c', "DSUB"), &r);
  EXPECT_THAT(lines, testing::Contains("7"));
  EXPECT_THAT(r.out, HasSubstr("the value 7 of element 'd2'"));
}

TEST_F(MappingWrites, RefusedRequestsStop) {
  outcome r;
  // The line printed with the refusal gives set numbers rather than names: COM is set 1 and DOM is
  // set 4.
  auto w = request('c', "COM");  // COM is not a subset of the domain
  text(w, &r);
  EXPECT_THAT(r.out, HasSubstr("ArgSetNo(1)=1, FullArgSetNo(1)=4"));
  EXPECT_THAT(r.text, HasSubstr("E-Not a subset"));
  w = request('c', "DOM", 0, true);
  w.thisheader = "LONGER";
  har(w, &r);
  EXPECT_THAT(r.text, HasSubstr("E-Cannot write header longer than 4 here"));
  w = request('c', "DOM");
  // The rest of the request is valid for MAP, so the refusal comes from C1 not having exactly one
  // argument.
  w.csno = coefficient("C1");
  text(w, &r);
  EXPECT_THAT(r.text, HasSubstr("E-Expect NIND=1 when writing set mapping"));
  EXPECT_EQ(r.exit_code, 4);
}

}  // namespace

// Component pointer lists written to files and read back in both forms, the complement
// of a list, and what the reader makes of lists that break the rules.
#include <gmock/gmock.h>

#include <algorithm>

#include "core/unit_io.h"
#include "header_array/classic_reads.h"
#include "solution_files/pointer_list_files.h"
#include "solution_files/record_groups.h"
#include "../support/solution_tables.h"

using testing::HasSubstr;

namespace {

using pointer_list_files::opptr;
using pointer_list_files::rptrd;
using pointer_list_files::wrptr;

// Four variables of sizes 6, 1, 3 and 4.
const std::vector<int32_t> sizes{6, 1, 3, 4};

struct list_case {
  const char* name;
  std::vector<int32_t> numcom, list;
};

class PointerListFiles : public kopa_test::SolutionTables {
 protected:
  struct read_back {
    std::vector<int32_t> numcom, list;
    int32_t totlis = -1;
  };
  // Writes `header` on a new file (a header-array file when ha) in form `type`.
  void write_list(const std::string& file, bool ha, std::string_view type, std::string_view header,
                  const std::vector<int32_t>& numcom, const std::vector<int32_t>& list) {
    const int32_t w = create(file, ha);
    wrptr(w, header, type, "Exogenous components", static_cast<int32_t>(numcom.size()),
          static_cast<int32_t>(numcom.size()), numcom, static_cast<int32_t>(list.size()), 20,
          list.empty() ? std::vector<int32_t>{0} : list, e);
    close(w);
  }
  read_back read_list(const std::string& file, bool ha, std::string_view header, bool knowtype = true,
                      std::string_view type = "ha") {
    const int32_t r = open_old(file, ha);
    read_back got;
    got.numcom.assign(sizes.size(), -1);
    got.list.assign(20, -1);
    rptrd(r, header, knowtype, type, static_cast<int32_t>(sizes.size()), sizes, got.numcom, got.totlis, 20, "MMLIST",
          got.list, e);
    got.list.resize(static_cast<size_t>(std::max(got.totlis, 0)));
    close(r);
    return got;
  }
};

// Lists written in either form come back as written, the empty joined list included.
TEST_F(PointerListFiles, ListsReadBackAsWrittenInBothForms) {
  const std::vector<list_case> cases{
      {"partly chosen", {2, 1, 0, 3}, {2, 5, 1, 2, 4}},
      {"no joined list", {6, 0, 3, 0}, {}},
  };
  for (const auto& c : cases) {
    for (const bool ha : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (ha ? " ha" : " 4b"));
      const std::string file = std::string(ha ? "ha_" : "4b_") + (c.list.empty() ? "empty" : "part") + ".sl4";
      write_list(file, ha, ha ? "ha" : "4b", "OREX", c.numcom, c.list);
      if (ha) expect_har_layout(file);
      // The form is taken from the file's XXWT header too.
      for (const bool knowtype : {true, false}) {
        const auto got = read_list(file, ha, "OREX", knowtype, ha ? "ha" : "4b");
        EXPECT_EQ(got.numcom, c.numcom);
        EXPECT_EQ(got.totlis, static_cast<int32_t>(c.list.size()));
        EXPECT_EQ(got.list, c.list);
      }
      if (ha) {
        const int32_t r = open_old(file);
        EXPECT_TRUE(har_files::file_has_header(r, "OREL"));
        std::vector<int32_t> v(20);
        int32_t nr = -1, nc = -1;
        std::string lname(70, ' ');
        if (!c.list.empty()) {
          getivn(r, "OREL", v, 20, 1, nr, nc, lname, e);
          EXPECT_EQ(kopa_test::trim(lname), "LIST for Exogenous components");
        }
        close(r);
      }
    }
  }
}

// On a file open for sequential access the "4b" form is used whatever type is given.
TEST_F(PointerListFiles, SequentialFileAlwaysHoldsTheOlderForm) {
  const std::vector<int32_t> numcom{2, 1, 0, 3}, list{2, 5, 1, 2, 4};
  write_list("seq.sl4", false, "ha", "SHCK", numcom, list);
  // The older form's name record is there to be found.
  const int32_t r = open_old("seq.sl4", false);
  EXPECT_TRUE(record_groups::find_group(r, "SHCK", e));
  close(r);
  for (const std::string_view type : {"ha", "zz"}) {
    const auto got = read_list("seq.sl4", false, "SHCK", true, type);
    EXPECT_EQ(got.numcom, numcom);
    EXPECT_EQ(got.list, list);
  }
}

TEST_F(PointerListFiles, WriterRefusals) {
  const std::vector<int32_t> numcom{2, 1, 0, 3}, list{2, 5, 1, 2, 4};
  struct refusal {
    const char* header;
    const char* type;
    const char* text;
  };
  for (const refusal& c :
       {refusal{"ORXL", "ha", "E-Headers must not agree"}, refusal{"OREX", "xx", "E-Unexpected WriteType:xx"}}) {
    SCOPED_TRACE(c.text);
    const int32_t w = create("refused.sl4");
    const auto r =
        kopa_test::expect_captured_stop([&] { wrptr(w, c.header, c.type, "x", 4, 4, numcom, 5, 20, list, e); });
    EXPECT_THAT(r.text, HasSubstr(c.text));
    EXPECT_EQ(r.exit_code, 4);
    unit_io::close_all();
  }
}

// Entries 5 3 of one variable: one warning naming J= 1, N3= 5 and N4= 3; the list is kept.
TEST_F(PointerListFiles, ComponentsOutOfOrderAreWarnedAboutAndKept) {
  const std::vector<int32_t> numcom{2, 1, 0, 0}, list{5, 3};
  write_list("order.sl4", true, "ha", "ORND", numcom, list);
  read_back got;
  const auto r = kopa_test::run_captured([&] { got = read_list("order.sl4", true, "ORND"); });
  EXPECT_FALSE(r.stopped) << r.text;
  EXPECT_THAT(r.out, HasSubstr("%%WARNING IN RPTRD"));
  EXPECT_THAT(r.out, HasSubstr("variable number  1 are not in strictly increasing order."));
  EXPECT_THAT(r.out, HasSubstr("When J= 1 N3= 5 and N4= 3"));
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '%'), 2);  // one warning only
  EXPECT_EQ(e.substr(0, 36), "W-Components not in increasing order");
  EXPECT_EQ(got.list, list);
}

// A list on file that breaks the rules is a damaged file: the user's error naming it.
TEST_F(PointerListFiles, DamagedListsStopTheReader) {
  const std::vector<list_case> cases{
      {" N3 < 1 ", {2, 1, 0, 0}, {0, 3}},
      {" N1 < N3  ", {2, 1, 0, 0}, {3, 7}},
      {"  VECTLE(I) < NUMCOM(I) ", {2, 2, 0, 0}, {1, 3}},
      {" NUMCOM(I) < 0", {-1, 1, 0, 0}, {}},
      {" TOTLIS /= NLISTU ", {2, 1, 0, 0}, {1, 3, 4}},
      {"E 4 230", {2, 1, 2, 0}, {1, 3, 2}},
  };
  for (const auto& c : cases) {
    for (const bool ha : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (ha ? " ha" : " 4b"));
      write_list("bad.sl4", ha, ha ? "ha" : "4b", "OREX", c.numcom, c.list);
      const auto r = kopa_test::expect_captured_stop([&] { read_list("bad.sl4", ha, "OREX"); });
      EXPECT_THAT(r.text, HasSubstr(fixed_field::trim(c.name)));
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_THAT(r.out, HasSubstr("bad.sl4"));
      unit_io::close_all();
    }
  }
}

// A file holding counts of another number of variables.
TEST_F(PointerListFiles, CountsOfAnotherModelStopTheReader) {
  for (const bool ha : {true, false}) {
    SCOPED_TRACE(ha ? "ha" : "4b");
    write_list("other.sl4", ha, ha ? "ha" : "4b", "OREX", {1, 1, 1}, {});
    const auto r = kopa_test::expect_captured_stop([&] { read_list("other.sl4", ha, "OREX"); });
    EXPECT_EQ(r.exit_code, 1) << r.text;
    unit_io::close_all();
  }
}

TEST_F(PointerListFiles, Complement) {
  struct comp_case {
    const char* name;
    std::vector<int32_t> maxnum, orignu, origli, finaln, finall;
  };
  const std::vector<comp_case> cases{
      {"some of size 5", {5}, {2}, {2, 4}, {3}, {1, 3, 5}},
      {"whole, none and part", {5, 3, 4}, {5, 0, 1}, {3}, {0, 3, 3}, {1, 2, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto n = static_cast<int32_t>(c.maxnum.size());
    std::vector<int32_t> finaln(c.maxnum.size(), -1), finall(10, -1), work(5);
    int32_t totinf = -1;
    opptr(n, c.maxnum, c.orignu, static_cast<int32_t>(c.origli.size()), c.origli, 10, 5, finaln, totinf, finall, work,
          e);
    EXPECT_EQ(finaln, c.finaln);
    finall.resize(static_cast<size_t>(totinf));
    EXPECT_EQ(finall, c.finall);
  }
  // Entries that repeat a component, or leave the variable, fail the count check.
  for (const std::vector<int32_t>& bad : {std::vector<int32_t>{2, 2}, std::vector<int32_t>{2, 9}}) {
    std::vector<int32_t> finaln(1), finall(10), work(5);
    int32_t totinf = 0;
    const auto r = kopa_test::expect_captured_stop([&] {
      opptr(1, std::vector<int32_t>{5}, std::vector<int32_t>{2}, 2, bad, 10, 5, finaln, totinf, finall, work, e);
    });
    EXPECT_THAT(r.text, HasSubstr("E-addition check failed"));
  }
}

}  // namespace

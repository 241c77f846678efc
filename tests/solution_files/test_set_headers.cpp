// The Solution file's set headers written in both forms and read back; the known sets'
// element names (none for a set whose elements are unknown); the addresses rebuilt when a
// file has no ELAD; files the readers refuse.
#include <gmock/gmock.h>

#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "solution_files/set_headers.h"
#include "../support/solution_tables.h"

using testing::HasSubstr;

namespace {

using kopa_test::trim;

class SetHeaders : public kopa_test::SolutionTables {
 protected:
  // The model's set tables as the set-header writers take them.
  struct set_columns {
    std::vector<std::string> stnam, stlb, stel;
    std::vector<int32_t> ssz, szub, adds;
    std::vector<char> status, types;
  };
  static set_columns model_sets() {
    const auto& tables = wnmzcom1::tables;
    set_columns c;
    for (int32_t s = 1; s <= tables.numst; ++s) {
      c.stnam.push_back(tables.stnam(s));
      c.stlb.push_back(tables.stlb(s));
      c.ssz.push_back(tables.ssz(s));
      c.szub.push_back(tables.stszub(s));
      c.adds.push_back(tables.stadd(s));
      c.status.push_back(tables.stelst(s)[0]);
      c.types.push_back(tables.sttp(s)[0]);
    }
    for (int64_t k = 1; k <= tables.stel.size(); ++k) c.stel.push_back(tables.stel(k));
    return c;
  }

  // The model's set headers on `unit`, as the Solution-file writer gives them.
  void write_sets(int32_t unit, std::string_view form, bool elad = true) {
    const auto [stnam, stlb, stel, ssz, szub, adds, status, types] = model_sets();
    set_headers::wrsts(unit, form, stnam, ssz, stlb, e);
    set_headers::wrstel(unit, form, ssz, szub, status, stel, elad, adds, e);
    const std::vector<int32_t> ssls{1, 3}, ssbs{1, 3}, ssio{0, 0}, ssms{1, 2}, ssmp{1, 1, 3};
    set_headers::wrssmp(unit, form, {ssls, ssbs, ssio, ssms, ssmp}, types, e);
  }
};

// Both forms give back the names, sizes, labels, statuses, addresses and the 5 element
// names of the two known sets (REG at 1, IND at 3).
TEST_F(SetHeaders, BothFormsReadBackWhatWasWritten) {
  fill_sets();
  for (const bool ha : {true, false}) {
    SCOPED_TRACE(ha ? "ha" : "4b");
    const std::string name = ha ? "sets.sl4" : "sets4b.sl4";
    const int32_t w = create(name, ha);
    write_sets(w, ha ? "ha" : "4b");
    close(w);
    if (ha) expect_har_layout(name);
    const int32_t r = open_old(name, ha);
    const auto names = set_headers::rdsts(r, true, ha ? "ha" : "4b", 10, "MMNST", e);
    ASSERT_TRUE(names.avail);
    ASSERT_EQ(names.numst, 3);
    EXPECT_EQ(trim(names.stnam[2]), "IND");
    EXPECT_EQ(names.stsz, (std::vector<int32_t>{2, 4, 3}));
    EXPECT_EQ(trim(names.stlb[1]), "Set COM");
    const auto el = set_headers::rdste2(r, true, ha ? "ha" : "4b", 10, "MMNST", names.stsz, 20, "MMEL", e);
    ASSERT_TRUE(el.avail);
    EXPECT_TRUE(el.eladfound);
    EXPECT_EQ(el.stelst, (std::vector<char>{'k', 'u', 'k'}));
    EXPECT_EQ(el.elad, (std::vector<int32_t>{1, 0, 3}));
    ASSERT_EQ(el.sizestel, 5);
    EXPECT_EQ(trim(el.stel[0]), "north");
    EXPECT_EQ(trim(el.stel[4]), "mill");
    close(r);
  }
}

// The post-simulation filter: REG and its subset are post-simulation ones; COM and IND are
// written as sets 1 and 2, IND's names from the start and its subset renumbered. Without a
// post-simulation set the filter writes everything; flags other than 'y' and 'n' stop.
TEST_F(SetHeaders, PostSimulationSetsAreLeftOutAndTheRestRenumbered) {
  fill_sets();
  const auto [stnam, stlb, stel, ssz, szub, adds, status, types] = model_sets();
  const std::vector<int32_t> ssls{1, 3}, ssbs{1, 3}, ssio{0, 0}, ssms{1, 2}, ssmp{1, 1, 3};
  const std::vector<char> stpostsim{'y', 'n', 'n'}, sspostsim{'y', 'n'};
  const set_headers::postsim_filter filter{stpostsim, sspostsim};
  const int32_t w = create("ord.sl4", true);
  set_headers::wrsts(w, "ha", stnam, ssz, stlb, filter, e);
  set_headers::wrstel(w, "ha", ssz, szub, status, stel, true, adds, filter, e);
  set_headers::wrssmp(w, "ha", {ssls, ssbs, ssio, ssms, ssmp}, types, filter, e);
  close(w);
  expect_har_layout("ord.sl4");
  const int32_t r = open_old("ord.sl4", true);
  const auto names = set_headers::rdsts(r, true, "ha", 10, "MMNST", e);
  ASSERT_EQ(names.numst, 2);
  EXPECT_EQ(trim(names.stnam[0]), "COM");
  EXPECT_EQ(trim(names.stlb[1]), "Set IND");
  EXPECT_EQ(names.stsz, (std::vector<int32_t>{4, 3}));
  const auto el = set_headers::rdste2(r, true, "ha", 10, "MMNST", names.stsz, 20, "MMEL", e);
  EXPECT_EQ(el.stelst, (std::vector<char>{'u', 'k'}));
  EXPECT_EQ(el.elad, (std::vector<int32_t>{1, 1}));  // 1 plus the names of the known sets before
  ASSERT_EQ(el.sizestel, 3);
  EXPECT_EQ(trim(el.stel[0]), "farm");
  EXPECT_EQ(trim(el.stel[2]), "mill");
  const auto ints = [&](std::string_view header) {
    std::vector<int32_t> v(1, -1);
    std::string lname(70, ' ');
    getimc(r, header, v, 1, 1, 1, 1, lname, e);
    return v;
  };
  EXPECT_EQ(ints("SSLS"), std::vector<int32_t>{2});
  EXPECT_EQ(ints("SSBS"), std::vector<int32_t>{2});
  EXPECT_EQ(ints("SSMS"), std::vector<int32_t>{2});
  close(r);

  // No post-simulation set: everything, as without the filter.
  const std::vector<char> none{'n', 'n', 'n'}, none_ss{'n', 'n'};
  const int32_t w2 = create("all.sl4", true);
  set_headers::wrsts(w2, "ha", stnam, ssz, stlb, {none, none_ss}, e);
  close(w2);
  const int32_t r2 = open_old("all.sl4", true);
  EXPECT_EQ(set_headers::rdsts(r2, true, "ha", 10, "MMNST", e).numst, 3);
  close(r2);

  const std::vector<char> bad{'n', 'x', 'n'}, short_flags{'n'};
  const struct {
    std::vector<char> st, ss;
    const char* text;
  } stops[] = {{bad, none_ss, "E-Unexpected STPostsim value:x"},
               {short_flags, none_ss, "E-DimSTPostsim error"},
               {none, std::vector<char>{'n', 'q'}, "E-Unexpected SSPostsim value:q"}};
  for (const auto& c : stops) {
    SCOPED_TRACE(c.text);
    const auto o = kopa_test::expect_captured_stop(
        [&] { set_headers::wrssmp(0, "ha", {ssls, ssbs, ssio, ssms, ssmp}, types, {c.st, c.ss}, e); });
    EXPECT_EQ(trim(o.text), c.text);
  }
}

// IND placed after two names of no set in the element table: both forms give back its own
// names, not the ones that follow REG's.
TEST_F(SetHeaders, KnownSetAfterAGapKeepsItsNames) {
  fill_sets();
  auto& tables = wnmzcom1::tables;
  tables.stadd(3) = 5;
  const std::vector<std::string> elements{"north", "south", "old1", "old2", "farm", "mine", "mill"};
  for (size_t k = 0; k < elements.size(); ++k) tables.stel.set(static_cast<int64_t>(k) + 1, elements[k]);
  for (const bool ha : {true, false}) {
    SCOPED_TRACE(ha ? "ha" : "4b");
    const std::string name = ha ? "gap.sl4" : "gap4b.sl4";
    const int32_t w = create(name, ha);
    write_sets(w, ha ? "ha" : "4b");
    close(w);
    const int32_t r = open_old(name, ha);
    // Without ELAD on the "4b" reader's way, the groups E001 and E003 are what it reads.
    const auto out = kopa_test::run_captured([&] {
      const auto el = set_headers::rdste2(r, true, ha ? "ha" : "4b", 10, "MMNST", std::vector<int32_t>{2, 4, 3}, 20,
                                          "MMEL", e);
      ASSERT_TRUE(el.avail);
      ASSERT_GE(el.stel.size(), 7u);
      EXPECT_EQ(trim(el.stel[4]), "farm");
      EXPECT_EQ(trim(el.stel[6]), "mill");
    });
    EXPECT_FALSE(out.stopped) << out.text;
    close(r);
    if (!ha) {
      // The group E003 itself holds farm, mine, mill.
      const std::string bytes = kopa_test::read_file(dir_ / name);
      const size_t at = bytes.find("E003");
      ASSERT_NE(at, std::string::npos);
      const std::string group = bytes.substr(at, 80);  // its name record and its one record of names
      EXPECT_NE(group.find("farm"), std::string::npos);
      EXPECT_NE(group.find("mill"), std::string::npos);
      EXPECT_EQ(group.find("old1"), std::string::npos);
    }
  }
}

// In the "4b" form each known set has its group E001, E003 of its own names; set 2 none.
TEST_F(SetHeaders, OlderFormHasOneElementGroupPerKnownSet) {
  fill_sets();
  const int32_t w = create("groups.sl4", false);
  write_sets(w, "4b");
  close(w);
  const std::string bytes = kopa_test::read_file(dir_ / "groups.sl4");
  EXPECT_NE(bytes.find("E001"), std::string::npos);
  EXPECT_NE(bytes.find("E003"), std::string::npos);
  EXPECT_EQ(bytes.find("E002"), std::string::npos);
  EXPECT_NE(bytes.find("STSZ"), std::string::npos);
  EXPECT_NE(bytes.find("SSI1"), std::string::npos);
}

// Without ELAD the addresses are rebuilt from the sizes of the known sets in order, the
// unknown set getting 0.
TEST_F(SetHeaders, AddressesRebuiltWithoutElad) {
  fill_sets();
  const int32_t w = create("noelad.sl4");
  write_sets(w, "ha", false);
  close(w);
  const int32_t r = open_old("noelad.sl4");
  const std::vector<int32_t> sizes{2, 4, 3};
  const auto el = set_headers::rdste2(r, false, "", 10, "MMNST", sizes, 20, "MMEL", e);
  EXPECT_FALSE(el.eladfound);
  EXPECT_EQ(el.elad, (std::vector<int32_t>{1, 0, 3}));
  close(r);
}

// Files and calls the set routines refuse, each with its message.
TEST_F(SetHeaders, RefusedInputsStopWithTheirMessage) {
  fill_sets();
  struct refused {
    const char* what;
    std::function<void()> call;
    const char* text;
  };
  const std::vector<int32_t> sizes{2, 4, 3};
  const std::vector<refused> cases{
      {"set names of 10 characters",
       [&] {
         const int32_t w = create("short.sl4");
         const std::vector<std::string> names{"REG       ", "COM       ", "IND       "};
         putcv(w, "STNM", names, 3, 1, 3, 10, "names", e);
         close(w);
         const int32_t r = open_old("short.sl4");
         set_headers::rdsts(r, true, "ha", 10, "MMNST", e);
       },
       "E-NCRead/LLST problem"},
      {"fewer element names than the known sets hold",
       [&] {
         const int32_t w = create("few.sl4");
         const std::vector<std::string> st{"k", "u", "k"};
         const std::vector<std::string> el{std::string(12, 'a')};
         putcv(w, "ELST", st, 3, 1, 3, 1, "status", e);
         putcv(w, "STEL", el, 1, 1, 1, 12, "names", e);
         close(w);
         const int32_t r = open_old("few.sl4");
         set_headers::rdste2(r, true, "ha", 10, "MMNST", sizes, 20, "MMEL", e);
       },
       "E-NEltExpect too large"},
      {"a known set numbered 1000 in the 4b form",
       [&] {
         const int32_t w = create("many.sl4", false);
         std::vector<int32_t> sz(1000, 0), ub(1000, 0), ad(1000, 0);
         std::vector<char> st(1000, 'u');
         st[999] = 'k';
         const std::vector<std::string> el{std::string(12, ' ')};
         set_headers::wrstel(w, "4b", sz, ub, st, el, true, ad, e);
       },
       "E - too many sets"},
      {"a form that is neither", [&] { set_headers::wrsts(0, "xx", {}, {}, {}, e); }, "E-Unexpected WriteType:xx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = kopa_test::expect_captured_stop(c.call);
    EXPECT_THAT(r.text, HasSubstr(c.text));
  }
}

// rdneqsl counts the set and variable information of an Equations file.
TEST_F(SetHeaders, EquationsFileSetSizes) {
  fill_sets();
  const int32_t w = create("model.eq4");
  const std::vector<std::string> vars{"p_x            ", "q              "};
  const std::vector<int32_t> ncp{6, 1};
  putcv(w, "VARS", vars, 2, 1, 2, 15, "vars", e);
  putiv(w, "VNCP", ncp, 2, 1, 2, 1, "ncp", e);
  write_sets(w, "ha");
  close(w);
  const int32_t r = open_old("model.eq4");
  const auto s = set_headers::rdneqsl(r, true, "ha", e);
  EXPECT_EQ(s.nvar, 2);
  EXPECT_EQ(s.maxncp, 6);
  EXPECT_TRUE(s.stav);
  EXPECT_EQ(s.numst, 3);
  EXPECT_TRUE(s.stelav);
  EXPECT_EQ(s.numstel, 5);
  EXPECT_FALSE(s.vcalav);
  EXPECT_TRUE(s.ssinav);
  EXPECT_EQ(s.numss, 2);
  EXPECT_EQ(s.nssmp, 3);
  close(r);
}

}  // namespace

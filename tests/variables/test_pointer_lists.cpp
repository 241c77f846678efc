// Component pointer lists and their status strings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "variables/pointer_lists.h"

#include "../support/run_state.h"
#include "../support/stops.h"

namespace {

using namespace pointer_lists;

// Checks the two forms of a component set against each other: ssltc turns counts and a pointer
// list into a status string, and ssctl turns the string back into a list. The list names
// components of partly chosen variables alone; a count of zero or of the full size says everything
// by itself. ssltc2 can overlay the chosen marks on existing text, while eqptr, zroptr and mcptr
// copy, clear and reduce such sets. Inconsistent counts, positions or capacities must end in a
// stop.
class PointerLists : public kopa_test::run_state {
 protected:
  std::string errmes;
  // Sizes of five variables; the fourth has no components.
  std::vector<int32_t> sizes{3, 1, 4, 0, 2};
  // The sum of the sizes, 3 + 1 + 4 + 0 + 2, and so the length of a status string.
  int32_t ncol = 10;
};

TEST_F(PointerLists, ListAndStatusStringConvertBothWays) {
  struct row {
    const char* name;
    std::vector<int32_t> counts, list;
    std::string chars;
  };
  // In the row with counts 0, 0, 2, 0, 1 the list 1, 4, 2 splits into 1, 4 for the third variable
  // and 2 for the fifth. After four n for the first two variables this gives ynny and ny.
  const std::vector<row> rows = {
      {"everything", {3, 1, 4, 0, 2}, {}, "yyyyyyyyyy"},
      {"nothing", {0, 0, 0, 0, 0}, {}, "nnnnnnnnnn"},
      {"whole or nothing", {3, 0, 4, 0, 0}, {}, "yyynyyyynn"},
      {"first and last of one variable", {0, 0, 2, 0, 1}, {1, 4, 2}, "nnnnynnyny"},
      {"parts of two", {2, 1, 1, 0, 0}, {1, 3, 2}, "ynyynynnnn"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Twelve characters for ten statuses starting at position 2: the dots at both ends show that
    // nothing outside the range is written.
    std::string chlst(12, '.');
    std::vector<int32_t> list = r.list;
    // The call declares a list capacity of 20, so the vector must really have that many entries.
    list.resize(20);
    ssltc('y', 'n', r.counts, list, sizes, ncol, 5, 20, 12, 2, chlst, errmes);
    EXPECT_EQ(chlst, "." + r.chars + ".");
    std::vector<int32_t> back(20, -1);
    int32_t tslist = -1;
    ssctl('y', 12, 2, chlst, 5, sizes, 5, 0, r.counts, 20, "MMLIST", 0, back, tslist, errmes);
    // Asserted first, because a wrong tslist would make the range on the next line invalid.
    ASSERT_EQ(tslist, static_cast<int32_t>(r.list.size()));
    EXPECT_EQ(std::vector<int32_t>(back.begin(), back.begin() + tslist), r.list);
  }
}

TEST_F(PointerLists, JustSpecialKeepsTheOtherCharacters) {
  std::string chlst = "abcdefghij";
  const std::vector<int32_t> counts{1, 1, 0, 0, 2}, list{2};
  // With the first argument true, unchosen positions keep their text. List entry 2 marks b, the
  // whole second variable marks d, and the whole fifth marks i and j; the 'n' is not written.
  ssltc2(true, 'Y', 'n', counts, list, sizes, ncol, 5, 1, 10, 1, chlst, errmes);
  EXPECT_EQ(chlst, "aYcYefghYY");
}

TEST_F(PointerLists, ReadBackSkipsAndAppends) {
  const std::string chlst = "nyynyyyyny";
  // The variables read nyy, n, yyyy, nothing and ny. Partly chosen are the first, giving 2, 3, and
  // the fifth, giving 2.
  const std::vector<int32_t> counts{9, 2, 0, 4, 0, 1};  // first entry skipped
  std::vector<int32_t> slist{7, 7, 0, 0, 0, 0};
  int32_t tslist = 0;
  ssctl('y', 10, 1, chlst, 5, sizes, 6, 1, counts, 6, "MMLIST", 2, slist, tslist, errmes);
  // tslist counts the three entries added, not the two 7s that the offset 2 leaves in place.
  EXPECT_EQ(tslist, 3);
  EXPECT_EQ(slist, (std::vector<int32_t>{7, 7, 2, 3, 2, 0}));
}

TEST_F(PointerLists, FailuresStop) {
  struct row {
    const char* name;
    std::function<void()> call;
    const char* text;
    int code;
  };
  std::vector<int32_t> slist(3);
  int32_t tslist = 0;
  std::string chlst(10, 'n');
  const std::vector<row> rows = {
      {"count mismatch", [&] {
         // The string marks all 4 components of the third variable, but its count says 3.
         ssctl('y', 10, 1, "yyyyyyyyyy", 5, sizes, 5, 0, std::vector<int32_t>{3, 1, 3, 0, 2}, 3, "MMLIST", 0, slist,
               tslist, errmes);
       }, "E-Count mismatch", 4},
      {"list capacity", [&] {
         // The string needs 2 + 2 + 1 = 5 entries, and a capacity of 3 with one place skipped
         // leaves room for 2.
         ssctl('y', 10, 1, "ynynynynyn", 5, sizes, 5, 0, std::vector<int32_t>{2, 0, 2, 0, 1}, 3, "MMLIST", 1, slist,
               tslist, errmes);
       }, "E-Parameter value problem", 4},
      {"string past its declared length", [&] {
         // Ten characters from position 2 would end at 11, past the declared length 10.
         ssltc('y', 'n', std::vector<int32_t>{0, 0, 0, 0, 0}, {}, sizes, ncol, 5, 0, 10, 2, chlst, errmes);
       }, "E--TYPE: 1  POSITION: 110", 4},
      {"status string read past its declared length", [&] {
         ssctl('y', 10, 2, "nnnnnnnnnn", 5, sizes, 5, 0, std::vector<int32_t>{0, 0, 0, 0, 0}, 3, "MMLIST", 0,
               slist, tslist, errmes);
       }, "E--TYPE: 1  POSITION: 110", 4},
      {"listed component beyond its variable", [&] {
         // The first variable has 3 components, so 4 would mark a character belonging to the next
         // one.
         ssltc('y', 'n', std::vector<int32_t>{1, 0, 0, 0, 0}, std::vector<int32_t>{4}, sizes, ncol, 5, 1, 10, 1,
               chlst, errmes);
       }, "E-Component number out of range", 4},
      {"count above the size", [&] {
         // The second variable has size 1, so a count of 2 cannot be valid.
         ssltc('y', 'n', std::vector<int32_t>{0, 2, 0, 0, 0}, std::vector<int32_t>{1, 2}, sizes, ncol, 5, 2, 10, 1,
               chlst, errmes);
       }, "E-Count out of range", 4},
      {"copy beyond the capacity", [&] {
         std::vector<int32_t> a(5), b(5), la(2), lb(2);
         int32_t t = 0;
         // Three entries are to be copied into a list with room for two.
         eqptr(5, a, 2, 3, la, b, t, lb, errmes);
       }, "E--TYPE: 1  POSITION: 110", 4},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto out = kopa_test::expect_captured_stop(r.call);
    EXPECT_EQ(out.exit_code, r.code);
    EXPECT_NE(out.text.find(r.text), std::string::npos) << out.text;
    // Reset after each stop, so the next row does not start from what the interrupted call left.
    state_registry::reset_all();
    kopa_test::set_startup_store();
  }
}

TEST_F(PointerLists, CopyClearAndMacros) {
  const std::vector<int32_t> oldnum{2, 1, 4, 0, 1}, oldlis{1, 3, 2};
  std::vector<int32_t> newnum(5, -1), newlis(4, -1);
  int32_t tot = -1;
  eqptr(5, oldnum, 4, 3, oldlis, newnum, tot, newlis, errmes);
  EXPECT_EQ(newnum, oldnum);
  EXPECT_EQ(tot, 3);
  // Three entries are copied and the fourth place keeps its -1, although the capacity is 4.
  EXPECT_EQ(newlis, (std::vector<int32_t>{1, 3, 2, -1}));

  zroptr(5, newnum, tot, errmes);
  EXPECT_EQ(newnum, (std::vector<int32_t>(5, 0)));
  EXPECT_EQ(tot, 0);

  // Variable 2 is a chosen macro; variable 5 (size 2, one chosen) is not a macro; an
  // unchosen macro stays unchosen.
  const std::vector<int32_t> sizes2{3, 1, 4, 1, 2}, old2{2, 1, 4, 0, 1};
  int32_t navmac = -1;
  mcptr(5, sizes2, old2, newnum, tot, navmac, errmes);
  // Being a macro depends on the size and not on the count: the first variable with 2 of 3 and the
  // third with 4 of 4 both drop out.
  EXPECT_EQ(newnum, (std::vector<int32_t>{0, 1, 0, 0, 0}));
  EXPECT_EQ(navmac, 1);
  // A chosen macro is a whole variable, so the result needs no list entries.
  EXPECT_EQ(tot, 0);
}

}  // namespace

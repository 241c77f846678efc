// Component numbers and labels, size texts, set-and-element labels and long element names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../model_tables/small_model.h"
#include "../support/run_state.h"
#include "../support/stops.h"
#include "coefficients/set_labels.h"
#include "command_file/kvinc1.h"
#include "core/fixed_field.h"
#include "model_tables/wnmzcom1.h"

using testing::HasSubstr;

namespace {

using namespace set_labels;

// The wrappers below share one pattern: a blank text field of a chosen width and a length of -1 go
// to the routine, and the first l characters come back for comparison. The width is a parameter so
// that a test can set the exact point where a text stops fitting.
class SetLabels : public kopa_test::run_state {
 protected:
  // COM (3 known elements), REG (2 known), YRS (4, size only).
  void SetUp() override {
    run_state::SetUp();
    auto& tables = wnmzcom1::tables;
    // Storage for the three sets has to exist before the columns are filled, and likewise the five
    // element names further down before stel is set.
    wnmzcom1::allst("p", 3, errmes);
    tables.numst = 3;
    const std::vector<std::string> names = {"COM", "REG", "YRS"}, status = {"k", "k", "u"};
    // Element e of set i is name stadd(i) + e - 1 of the one shared list, so "south", element 2 of
    // REG, is name 4 + 2 - 1 = 5. The sizes of COM and REG must add up to the five names stored
    // below. YRS has no names, hence its address 0.
    const std::vector<int32_t> sizes = {3, 2, 4}, addresses = {1, 4, 0};
    for (int32_t i = 1; i <= 3; ++i) {
      tables.stnam.set(i, names[static_cast<size_t>(i - 1)]);
      tables.stelst(i) = status[static_cast<size_t>(i - 1)];
      tables.ssz(i) = sizes[static_cast<size_t>(i - 1)];
      tables.stadd(i) = addresses[static_cast<size_t>(i - 1)];
    }
    kvinc3::allel("p", 5, errmes);
    const std::vector<std::string> elements = {"food", "mfg", "svc", "north", "south"};
    for (int32_t p = 1; p <= 5; ++p) tables.stel.set(p, elements[static_cast<size_t>(p - 1)]);
    wnmzcom1::setupeladi8(errmes);
  }

  std::string label(std::vector<int32_t> arg, std::vector<int32_t> sets, std::string_view sep = ",",
                    bool quotes = false, size_t width = 40) {
    const auto& tables = wnmzcom1::tables;
    std::string chr(width, ' ');
    int32_t l = -1;
    // The expected texts rest on the routine taking positions within each set, not places in the
    // shared name list; the status and address columns lead from one to the other.
    qdatc2(static_cast<int32_t>(arg.size()), arg, sets, tables.stelst, tables.stadd, tables.stel, sep, quotes, chr, l,
           errmes);
    // The routine must write into the field as given: a text that was resized would still yield
    // the right first l characters, so the width is checked separately.
    EXPECT_EQ(chr.size(), width);
    return chr.substr(0, static_cast<size_t>(l));
  }
  // The number of dimensions is passed by reference because the routine writes back the count it
  // used, which the callers check.
  std::string sizes(int32_t& acdim, std::vector<int32_t> d, size_t width = 30) {
    std::string chr(width, ' ');
    int32_t l = -1;
    qdcxsz3(acdim, d, chr, l, errmes);
    return chr.substr(0, static_cast<size_t>(l));
  }
  // Each pair of stn and eln describes one argument: a set number and either an element position,
  // 0 for the whole set, or -1 for a loop index.
  std::string ses(std::vector<int32_t> stn, std::vector<int32_t> eln, std::string_view sep = ",", size_t width = 40) {
    std::string sech(width, ' ');
    int32_t l = -1;
    qdses3(static_cast<int32_t>(stn.size()), sep, stn, eln, sech, l, errmes);
    return sech.substr(0, static_cast<size_t>(l));
  }
  std::string errmes = std::string(70, ' ');
};

TEST_F(SetLabels, ComponentNumbersRunFirstArgumentFastest) {
  const std::array<int32_t, 2> sz = {3, 2};
  const struct {
    int32_t cmpno;
    std::array<int32_t, 2> args;
  } cases[] = {{1, {1, 1}}, {2, {2, 1}}, {4, {1, 2}}, {6, {3, 2}}};
  // With sizes 3 and 2 the number is 1 + (a1 - 1) + 3 * (a2 - 1). Component 4 is thus (1,2), since
  // 3 = 0 + 3 * 1, and component 6 is (3,2), since 5 = 2 + 3 * 1.
  for (const auto& c : cases) {
    std::array<int32_t, 2> arg{};
    qdcnta(c.cmpno, 2, sz, arg, errmes);
    EXPECT_EQ(arg, c.args) << "component " << c.cmpno;
  }
  std::array<int32_t, 2> arg{};
  // Component 7 is one past the 3 * 2 = 6 that exist. The quotient (7 - 1) / 3 = 2 printed as N1
  // already equals the last set's size, while valid quotients are 0 and 1.
  auto r = kopa_test::expect_captured_stop([&] { qdcnta(7, 2, sz, arg, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-CMPNO too big"));
  EXPECT_THAT(r.out, HasSubstr("CMPNO=7, NARG=2, N1=2.000000, SETSZ(NARG)=2.000000")) << r.out;
  r = kopa_test::expect_captured_stop([&] { qdcnta(0, 2, sz, arg, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-Argument out of range"));
  const std::array<int32_t, 2> empty_first = {0, 2};
  // An empty first set makes the divisor for the second argument 0, so the routine has to stop
  // before dividing.
  r = kopa_test::expect_captured_stop([&] { qdcnta(1, 2, empty_first, arg, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-Cannot divide by DIV here"));
  std::array<int32_t, 8> many{};
  // The sizes here are all zero too, so the expected text also shows that the argument count is
  // tested before the divisor.
  r = kopa_test::expect_captured_stop([&] { qdcnta(1, 8, many, many, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-NARG too big"));
}

TEST_F(SetLabels, ComponentLabelsNameKnownElementsAndNumberTheRest) {
  // A label without arguments is the bare "1", and a single argument gets no parentheses; they
  // appear from two arguments on.
  EXPECT_EQ(label({}, {}), "1");
  EXPECT_EQ(label({2}, {1}), "mfg");
  EXPECT_EQ(label({3}, {3}), "3");
  EXPECT_EQ(label({3, 2}, {1, 2}), "(svc,south)");
  EXPECT_EQ(label({3, 2}, {1, 2}, ", "), "(svc, south)");
  // Quotes go round names only: YRS has no element names, so its 4 stays a plain number even with
  // quotes asked for.
  EXPECT_EQ(label({1, 4}, {2, 3}, ",", true), "(\"north\",4)");
  // "(svc,south" fills ten characters: no room for the ")".
  auto r = kopa_test::expect_captured_stop([&] { label({3, 2}, {1, 2}, ",", false, 10); });
  EXPECT_THAT(r.text, HasSubstr("E-CHAR too short"));
  // An element name is never written past the end either.
  r = kopa_test::expect_captured_stop([&] { label({3, 2}, {1, 2}, ",", false, 7); });
  EXPECT_THAT(r.text, HasSubstr("E-CHAR too short"));
}

// Named labels of a table's items: xdom(COM,REG), pw(COM), etot, yv(YRS) and a name of 23
// characters with one argument.
TEST_F(SetLabels, NamedLabelsOfTableItems) {
  const auto& tables = wnmzcom1::tables;
  model_tables::text_column names(25);
  model_tables::column<int32_t> nind, sets;
  ASSERT_TRUE(names.try_allocate(5) && nind.try_allocate(5) && sets.try_allocate(5));
  const std::vector<std::string> n = {"xdom", "pw", "etot", "yv", "averyveryverylongname_x"};
  // The set numbers of all items are joined in one list, and an item's own sets begin after the
  // counts of the items before it: xdom has entries 1 and 2, pw entry 3, yv entry 4 and the last
  // item entry 5. As etot has no arguments it takes no entry, so a wrong count would shift the
  // sets of the items after it.
  const std::vector<int32_t> counts = {2, 1, 0, 1, 1}, joined = {1, 2, 1, 3, 2};
  for (int32_t v = 1; v <= 5; ++v) {
    names.set(v, n[static_cast<size_t>(v - 1)]);
    nind(v) = counts[static_cast<size_t>(v - 1)];
    sets(v) = joined[static_cast<size_t>(v - 1)];
  }
  const auto named = [&](int32_t vcno, int32_t cmpno, size_t width = 40) {
    std::string chr(width, ' ');
    int32_t l = -1;
    qdcta2(vcno, cmpno, 5, names, nind, sets, tables.ssz, tables.stelst, tables.stadd, tables.stel, ",", true, chr, l,
           errmes);
    EXPECT_EQ(chr.size(), width);
    return chr.substr(0, static_cast<size_t>(l));
  };
  const struct {
    int32_t vcno, cmpno;
    // Component 5 of the 3 x 2 item is (2,2), since 4 = 1 + 3 * 1, giving "mfg" and "south". The
    // 23-character name is cut to 20 characters before its argument is added.
    const char* label;
  } cases[] = {{1, 5, "xdom(\"mfg\",\"south\")"}, {1, 1, "xdom(\"food\",\"north\")"}, {2, 3, "pw(\"svc\")"},
               {3, 1, "etot"}, {4, 4, "yv(4)"}, {5, 2, "averyveryverylongnam(\"south\")"}};
  for (const auto& c : cases) EXPECT_EQ(named(c.vcno, c.cmpno), c.label) << c.vcno << " " << c.cmpno;
  const struct {
    int32_t vcno, cmpno;
    size_t width;
    const char* status;
  } stops[] = {{0, 1, 40, "E-VCNO out of range"},
               {6, 1, 40, "E-VCNO out of range"},
               {1, 7, 40, "E-CMPNO too big"},
               {2, 1, 8, "E-CHAR too short"}};
  // The item number must lie in 1 to 5, so both neighbours of that range are tried. The last case
  // needs 10 characters for pw("food") and has 8.
  for (const auto& c : stops) {
    const auto r = kopa_test::expect_captured_stop([&] { named(c.vcno, c.cmpno, c.width); });
    EXPECT_THAT(r.text, HasSubstr(c.status)) << c.vcno << " " << c.cmpno;
  }
}

TEST_F(SetLabels, GivenNamesStandForArgumentsOfStatusE) {
  const auto& tables = wnmzcom1::tables;
  // Status "e" marks a set whose element names are supplied by the caller. YRS is switched to it
  // for this test.
  wnmzcom1::tables.stelst(3) = "e";
  const std::vector<std::string> given = {"first", "second"};
  const std::vector<int32_t> pos = {1, 2, 3}, sets = {3, 1, 3};
  std::string chr(40, ' ');
  int32_t l = 0;
  qdatc3i4(3, pos, true, sets, tables.stelst, tables.stadd, 12, tables.stel, ",", false, true, given, chr, l, errmes);
  // The given names are used up in the order of the status "e" arguments, not by position:
  // argument 3 asks for position 3 but receives "second", the next name in the list.
  EXPECT_EQ(chr.substr(0, static_cast<size_t>(l)), "(first,mfg,second)");
  const std::vector<int64_t> pos8 = {1, 2, 3};
  qdatc3i8(3, pos8, false, sets, tables.stelst, tables.eladi8, 12, tables.stel, ",", false, true, given, chr, l,
           errmes);
  // With the flag after the positions false, arguments appear as numbers and neither the stored
  // nor the given names are used. This form takes 64-bit positions and reads eladi8 in place of
  // stadd.
  EXPECT_EQ(chr.substr(0, static_cast<size_t>(l)), "(1,2,3)");
  // Only the flag before the given names differs from the first call; when it is false, a set of
  // status "e" stops the run.
  auto r = kopa_test::expect_captured_stop([&] {
    qdatc3i4(3, pos, true, sets, tables.stelst, tables.stadd, 12, tables.stel, ",", false, false, given, chr, l,
             errmes);
  });
  EXPECT_THAT(r.text, HasSubstr("E-STELST=\"e\" not allowed here"));
  r = kopa_test::expect_captured_stop([&] {
    qdatc3i4(3, pos, true, sets, tables.stelst, tables.stadd, 41, tables.stel, ",", false, true, given, chr, l, errmes);
  });
  EXPECT_THAT(r.text, HasSubstr("E-ELTNAM is too short"));
}

TEST_F(SetLabels, SetNameLabels) {
  const auto& tables = wnmzcom1::tables;
  // The 9 is no set number in this model. The third argument of qdagst says where in the list to
  // begin, and starting at 2 must pass over the 9.
  const std::vector<int32_t> sets = {9, 2, 1};
  std::string chr(20, ' ');
  int32_t l = -1;
  qdagst(2, sets, 2, tables.stnam, ";x", chr, l, errmes);
  // Only the first character of the separator is used, so the "x" is dropped.
  EXPECT_EQ(chr.substr(0, static_cast<size_t>(l)), "(REG;COM)");
  qdagst(1, sets, 3, tables.stnam, "", chr, l, errmes);
  // A single set name is still put in parentheses, unlike the single element of a component label.
  EXPECT_EQ(chr.substr(0, static_cast<size_t>(l)), "(COM)");
  qdagst(0, sets, 1, tables.stnam, ",", chr, l, errmes);
  EXPECT_EQ(l, 0);
}

TEST_F(SetLabels, SizeTexts) {
  const struct {
    int32_t acdim;
    std::vector<int32_t> d;
    std::string text;
    int32_t acdim_after;
  } cases[] = {
      {3, {3, 12, 5}, "3x12x5", 3}, {-1, {4, 1, 7, 1, 1}, "4x1x7", 3}, {-1, {1, 1, 1}, "1", 1},
      {-1, {0, 1}, "0", 1},         {0, {5}, "1", 1},
  };
  // A count of -1 asks the routine to find it by dropping trailing sizes of 1: {4,1,7,1,1} becomes
  // "4x1x7" with count 3, the inner 1 being kept. At least one size remains, so {1,1,1} gives "1",
  // and a count of 0 comes back as 1.
  for (const auto& c : cases) {
    int32_t acdim = c.acdim;
    EXPECT_EQ(sizes(acdim, c.d), c.text);
    EXPECT_EQ(acdim, c.acdim_after) << c.text;
  }
  int32_t two = 2;
  EXPECT_EQ(sizes(two, {10, 20}, 5), "10x20");
  // "10x200" needs 6 characters, one more than the field that "10x20" fills exactly.
  EXPECT_TRUE(kopa_test::expect_captured_stop([&] { sizes(two, {10, 200}, 5); }).stopped);
  EXPECT_TRUE(kopa_test::expect_captured_stop([&] { sizes(two, {10, 20}, 3); }).stopped);  // no room for "20"
  int32_t beyond = 4;
  EXPECT_THAT(kopa_test::expect_captured_stop([&] { sizes(beyond, {1, 2}); }).text, HasSubstr("E-ACDIM beyond the sizes given"));

  std::string chr(10, ' ');
  int32_t l = 0;
  const std::array<int32_t, 7> d = {4, 1, 7, 1, 1, 1, 1};
  // qdcxsz does not accept -1; the search for the count is left to qdcxsz2, which can write its
  // result back into the caller's variable.
  auto r = kopa_test::expect_captured_stop([&] { qdcxsz(-1, d, chr, l, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-ACDIM is out of range"));
  qdcxsz(2, d, chr, l, errmes);
  EXPECT_EQ(chr.substr(0, static_cast<size_t>(l)), "4x1");
  int32_t acdim = -1;
  qdcxsz2(acdim, d, chr, l, errmes);
  EXPECT_EQ(chr.substr(0, static_cast<size_t>(l)), "4x1x7");
  r = kopa_test::expect_captured_stop([&] { qdcxsz(8, d, chr, l, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-Cannot handle ACDIM>7. Use QDCXSZ3 instead?"));
  std::array<int64_t, 15> wide{};
  wide.fill(1);
  // This size exceeds the 32-bit maximum of 2147483647, so it prints correctly only if it stays
  // 64-bit all the way to the text.
  wide[0] = 3000000000;
  wide[1] = 2;
  acdim = -1;
  std::string wchr(20, ' ');
  qdcxsz2i8(acdim, wide, wchr, l, errmes);
  EXPECT_EQ(wchr.substr(0, static_cast<size_t>(l)), "3000000000x2");
}

TEST_F(SetLabels, SetAndElementLabels) {
  EXPECT_EQ(ses({2, 1, 3}, {0, 2, 5}), "(REG,\"mfg\",5)");
  // Loop indices are numbered among themselves: the whole set REG between them takes no number, so
  // the last argument is %2 and not %3.
  EXPECT_EQ(ses({1, 2, 3}, {-1, 0, -1}), "(%1,REG,%2)");
  EXPECT_EQ(ses({1, 1, 2}, {-1, -1, 1}, ""), "(%1 %2 \"north\")");
  EXPECT_EQ(ses({2}, {2}), "(\"south\")");
  std::string sech(5, 'x');
  int32_t l = -1;
  // Without arguments the field is blanked, which the "x" filling makes visible, and the length is
  // 1 rather than 0.
  qdses3(0, ",", {}, {}, sech, l, errmes);
  EXPECT_EQ(sech, "     ");
  EXPECT_EQ(l, 1);
  const std::vector<int64_t> eln8 = {3, 0};
  const std::vector<int32_t> stn = {1, 2};
  std::string wide(20, ' ');
  qdses3i8(2, ",", stn, eln8, wide, l, errmes);
  EXPECT_EQ(wide.substr(0, static_cast<size_t>(l)), "(\"svc\",REG)");
  // "(REG,"mfg")" is 11 characters.
  auto r = kopa_test::expect_captured_stop([&] { ses({2, 1}, {0, 2}, ",", 10); });
  EXPECT_THAT(r.text, HasSubstr("E-SECH too small"));
  EXPECT_EQ(ses({2, 1}, {0, 2}, ",", 11), "(REG,\"mfg\")");
  std::array<int32_t, 7> s7{}, e7{};
  r = kopa_test::expect_captured_stop([&] { qdses2(8, ",", s7, e7, wide, l, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-Cannot handle ACTDIM>7. Use QDSES3 instead?"));
  s7[0] = 2;
  qdses2(1, ",", s7, e7, wide, l, errmes);
  EXPECT_EQ(wide.substr(0, static_cast<size_t>(l)), "(REG)");
}

TEST_F(SetLabels, LongElementNames) {
  const struct {
    std::string text, short_name, long_name;
  } cases[] = {
      {"abc:::Apples", "abc", "Apples"},
      {"abc:::", "abc", ""},
      {"abc::Apples", "abc", "abc:Apples"},
      {"AGR::Farming", "AGR", "AGR:Farming"},
      {"thirteenchars", "thirteenchar", "thirteenchars"},
  };
  // Three colons separate a short name from an independent long name, which may be blank. With
  // two, the long name is the short one, a single colon and the rest. Without colons the whole
  // text is the long name and its first 12 characters are the short one. Three colons must be
  // recognised first, as they contain two.
  for (const auto& c : cases) {
    std::string s, l;
    kvhlngelt(c.text, s, l);
    EXPECT_EQ(s, fixed_field::fit(c.short_name, 12)) << c.text;
    EXPECT_EQ(l, fixed_field::fit(c.long_name, 40)) << c.text;
  }
}

}  // namespace

namespace {

// The named labels of coefficients and of the three variable tables, by component number,
// by element numbers, and of the argument sets.
TEST_F(SetLabels, NamedLabelsOfCoefficientsAndVariables) {
  // Coefficient 1 DEMAND(COM,REG), 2 SCALE; variables 1 xdom(COM,REG) condensed, 2 gone
  // (omitted), 3 pw(YRS) backsolved; condensed variable 1 xdom.
  small_model::coefficients({{.args = {1, 2}}, {.args = {}}});
  // The omitted variable in the middle makes the numberings differ: pw is variable 3 of the full
  // table ("va") but number 2 among those kept ("vb").
  small_model::variables({{.stat = 'c', .args = {1, 2}}, {.stat = 'o', .args = {1}}, {.stat = 'b', .args = {3}}});
  auto& tables = wnmzcom1::tables;
  tables.csnam.set(1, "DEMAND");
  tables.csnam.set(2, "SCALE");
  for (const auto& [v, n] : {std::pair{1, "xdom"}, {2, "gone"}, {3, "pw"}}) tables.vcnam.set(v, n);
  // The condensed table has its own names, argument counts and joined set list, so it is filled by
  // hand to match xdom(COM,REG); cvcsn needs two entries for the one variable.
  ASSERT_TRUE(kvinc1.cvcnam.try_allocate(1) && kvinc1.cvcnin.try_allocate(1) && kvinc1.cvcsn.try_allocate(2));
  kvinc1.cvcnam.set(1, "xdom");
  kvinc1.cvcnin(1) = 2;
  kvinc1.cvcsn(1) = 1;
  kvinc1.cvcsn(2) = 2;
  const auto named = [&](std::string_view type, int32_t no, bool use, int32_t cmpno, std::array<int32_t, 7> args,
                         std::string_view sep = ",", bool quotes = true, size_t width = 128) {
    std::string chr(width, ' ');
    int32_t l = -1;
    // When use is true the label comes from cmpno, with 0 standing for the names of the argument
    // sets; when it is false cmpno is ignored and the element numbers in args are used.
    mzcvac(type, no, use, cmpno, args, sep, quotes, chr, l, errmes);
    EXPECT_EQ(chr.size(), width);
    return chr.substr(0, static_cast<size_t>(l));
  };
  EXPECT_EQ(named("cs", 1, false, 0, {3, 2}), "DEMAND(\"svc\",\"south\")");
  EXPECT_EQ(named("cs", 1, true, 4, {}, ", ", false), "DEMAND(food, south)");
  EXPECT_EQ(named("cs", 1, true, 0, {}), "DEMAND(COM,REG)");
  EXPECT_EQ(named("cs", 2, true, 1, {}), "SCALE");
  EXPECT_EQ(named("va", 3, true, 4, {}), "pw(4)");
  EXPECT_EQ(named("va", 3, true, 0, {}), "pw(YRS)");
  EXPECT_EQ(named("vb", 2, true, 2, {}, ",", false), "pw(2)");  // the second kept variable
  EXPECT_EQ(named("vb", 1, true, 6, {}, ",", false), "xdom(svc,south)");
  EXPECT_EQ(named("vc", 1, true, 2, {}), "xdom(\"mfg\",\"north\")");
  // A field that is too narrow cuts this label without a stop, here to 9 characters, whereas
  // qdcta2 stops in that situation.
  EXPECT_EQ(named("cs", 1, false, 0, {1, 1}, ",", true, 9), "DEMAND(\"f");  // cut to the text

  const struct {
    std::string_view type;
    int32_t no, cmpno;
    const char* status;
  } stops[] = {{"xx", 1, 1, "E-Unexpected CSVCTP:xx"},
               {"cs", 1, -1, "E-Unexpected Cmpno"},
               {"cs", 1, 7, "E-CMPNO out of range"},
               {"vb", 3, 1, "E-CSVCNO out of range"}};
  for (const auto& c : stops) {
    SCOPED_TRACE(c.status);
    const auto r = kopa_test::expect_captured_stop([&] { named(c.type, c.no, true, c.cmpno, {}); });
    EXPECT_EQ(fixed_field::rtrim(r.text), c.status);
    // Component 7 lies beyond the 3 * 2 = 6 values of DEMAND; for this stop the output must also
    // name the coefficient and its size.
    if (c.cmpno == 7) {
      EXPECT_THAT(r.out, HasSubstr("ThisName=DEMAND, cmpno=7, ThisSize=6\n"));
      EXPECT_THAT(r.out, HasSubstr("CSVCNO=1, CSVCTP=cs\n"));
    }
  }
}

}  // namespace

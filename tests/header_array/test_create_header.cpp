/*
 * Checks how headers are described in the index in memory, before anything is written. A test
 * first describes data at a header and then adds names, set structures and friends, which become
 * subheaders numbered 0001, 0002 and so on in the order they are made. The tests then look at
 * those subheaders and at the version the header has been given. Several rules depend on
 * writehav3char, a global that some tests change midway. Wrong calls are expected to stop with
 * exit code 4.
 */
#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "core/qdbas1.h"
#include "har_fixture.h"
#include "header_array/create_header_methods.h"
#include "header_array/har_files.h"
#include "header_array/qd_header_interface.h"

using testing::HasSubstr;

using namespace create_header_methods;
using header_index_types::header_index;
using header_info_types::header_info;

namespace {

constexpr int32_t unit = 60;

// Gives each test an index for the unit. The descriptions need no more than that, so no header
// data are written here.
class Describe : public HarTest {
 protected:
  void SetUp() override {
    HarTest::SetUp();
    har_files::ensure_har_file_index(unit);
  }
  // A member and not a local, because the description keeps a span over it after describe_reals
  // has returned. Its 12 elements cover the largest shapes used, 3 by 4 and 2 by 2 by 3.
  std::vector<float> reals = std::vector<float>(12, 1.0f);

  void describe_reals(const char* name, std::vector<int32_t> dims) {
    data_container_types::data_args a;
    a.rdat = std::span<float>(reals);
    a.data_dim = std::move(dims);
    set_header_data_obj(unit, name, 'r', std::nullopt, a);
  }
  // The last argument false asks for a header that is already there; the test of a missing parent
  // passes true to make an empty one.
  header_index* header(const char* name) { return &har_files::get_header_index(unit, name, false); }
  int32_t version(const char* name) { return header(name)->headerversion; }
  // The subheader and its facts.
  struct sub {
    std::string role;
    char type = ' ';
    std::vector<std::string> strings;
    std::vector<int32_t> dims;
    std::vector<std::string> friends;
    int32_t first_int = 0;
  };
  // Copies the facts out of the index. A subheader that does not exist gives an empty role, which
  // the tests use to show that one is gone.
  sub subheader(const char* hname, const std::string& name) {
    const header_info* hi = header(hname)->hinfo_dict.get(name);
    sub s;
    if (hi == nullptr) return s;
    s.role = std::string(hi->role.view());
    s.type = hi->data_type;
    // Numeric data have a size as well, so the string pointer is tested before the loop uses that
    // size.
    for (int64_t k = 0; hi->in_data.str_dat != nullptr && k < hi->in_data.dat_size; ++k) {
      s.strings.emplace_back(hi->in_data.str_dat[k].view());
    }
    s.dims = hi->in_data.data_dim.value_or(std::vector<int32_t>{});
    // The friends list counts from 1, unlike the arrays above.
    for (int32_t k = 1; k <= qd_list_str::list_str_size(hi->friends_list); ++k) {
      s.friends.emplace_back(qd_list_str::list_str_get(hi->friends_list, k).view());
    }
    if (hi->in_data.i_dat != nullptr) s.first_int = hi->in_data.i_dat[0];
    return s;
  }
  // Labels a header: set names with statuses, element list of 3-character names.
  m_str::str label(const char* hname, std::vector<std::string> sets, std::string status, const std::string& elements,
                   std::vector<int32_t> addr, std::vector<int32_t> dims, std::vector<int32_t> nums) {
    m_str::str s;
    // The 3 is the width of each name in the element text. Addresses are positions in that text
    // counted in names from 1, and 0 stands for a set given without names.
    set_header_setel_info_via_hname(unit, hname, sets, std::span<const char>(status.data(), status.size()), elements, 3,
                                    addr, dims, nums, s);
    return s;
  }
};

}  // namespace

TEST_F(Describe, HeaderNamesAndVersionRules) {
  // Five letters are more than an old-format name holds, so this header gets version 3, while AB
  // with the same data gets version 1. Trailing blanks in a name do not count.
  describe_reals("ABCDE", {3, 4});
  EXPECT_EQ(version("ABCDE"), 3);
  EXPECT_EQ(subheader("ABCDE", "HNAM").strings, std::vector<std::string>{"ABCDE"});
  EXPECT_EQ(subheader("ABCDE", "HNAM").role, "HeaderName");
  describe_reals("AB  ", {3, 4});
  EXPECT_EQ(version("AB"), 1);
  EXPECT_EQ(subheader("AB", "HNAM").strings, std::vector<std::string>{"AB"});
  EXPECT_EQ(subheader("AB", "DATA").role, "DATA");
  EXPECT_EQ(subheader("AB", "DATA").type, 'r');

  std::vector<double> d(4, 1.0);
  data_container_types::data_args a;
  a.ddat = std::span<double>(d);
  a.data_dim = std::vector<int32_t>{4};
  // Under the old-format setting the double array is described as real, which keeps it in version
  // 1. The role is cut to 10 characters, so the last letter is lost.
  set_header_data_obj(unit, "DBL", 'd', std::string_view("coefficient"), a);
  EXPECT_EQ(subheader("DBL", "DATA").type, 'r');
  EXPECT_EQ(version("DBL"), 1);
  EXPECT_EQ(subheader("DBL", "DATA").role, "coefficien");
  qdbas1_variables.writehav3char = 'a';
  set_header_data_obj(unit, "DBLA", 'd', std::nullopt, a);
  EXPECT_EQ(subheader("DBLA", "DATA").type, 'd');
  EXPECT_EQ(version("DBLA"), 3);
  // Set back because the version 1 expected for INT2 below depends on it.
  qdbas1_variables.writehav3char = 'y';

  std::vector<int32_t> ints(8, 1);
  data_container_types::data_args ia;
  ia.idat = std::span<int32_t>(ints);
  // The same 8 integers need version 3 as a 2 by 2 by 2 array but fit version 1 as 2 by 4. Logical
  // data get version 3 even with one dimension.
  ia.data_dim = std::vector<int32_t>{2, 2, 2};
  set_header_data_obj(unit, "INT3", 'i', std::nullopt, ia);
  EXPECT_EQ(version("INT3"), 3);
  ia.data_dim = std::vector<int32_t>{2, 4};
  set_header_data_obj(unit, "INT2", 'i', std::nullopt, ia);
  EXPECT_EQ(version("INT2"), 1);
  std::vector<logical4> l(2, 1);
  data_container_types::data_args la;
  la.ldat = std::span<logical4>(l);
  la.data_dim = std::vector<int32_t>{2};
  set_header_data_obj(unit, "LOG", 'l', std::nullopt, la);
  EXPECT_EQ(version("LOG"), 3);

  // AB was described above with blanks after its name; it is the same header, so a second set of
  // data is refused.
  std::string out = expect_stop([&] { describe_reals("AB", {3, 4}); }, 4);
  EXPECT_THAT(out, HasSubstr("DATA already present at Header \"AB\"")) << out;
}

TEST_F(Describe, LongAndSymbolicNames) {
  describe_reals("AB", {3, 4});
  const std::string longname(100, 'L');
  m_str::str s;
  set_header_lname_via_hname(unit, "AB", longname, s);
  EXPECT_EQ(s.view(), "0001");
  // In version 1 the 100 letters are cut to 70 and the version is not raised to save them. The
  // version 3 header below keeps all 100 and drops only the trailing blanks.
  EXPECT_EQ(subheader("AB", "0001").strings, std::vector<std::string>{std::string(70, 'L')});
  EXPECT_EQ(subheader("AB", "0001").role, "LongName");
  EXPECT_EQ(version("AB"), 1);
  set_header_sname_via_hname(unit, "AB", "PRICE" + std::string(35, ' '), s);
  // The symbolic name is cut from 40 characters to 12, and the blanks within those 12 stay.
  EXPECT_EQ(subheader("AB", "0002").strings, std::vector<std::string>{"PRICE       "});
  add_header_friend(unit, "AB", m_str::str("DATA"), m_str::str("0001"));
  add_header_friend(unit, "AB", m_str::str("DATA"), m_str::str("0002"));
  EXPECT_EQ(subheader("AB", "DATA").friends, (std::vector<std::string>{"0001", "0002"}));

  qdbas1_variables.writehav3char = 'a';
  describe_reals("CD", {3, 4});
  set_header_lname_via_hname(unit, "CD", longname + "   ", s);
  EXPECT_EQ(subheader("CD", "0001").strings, std::vector<std::string>{longname});
  EXPECT_EQ(version("CD"), 3);

  std::string out = expect_stop([&] { set_header_lname_via_hindex(nullptr, "x", s); }, 4);
  EXPECT_THAT(out, HasSubstr("hindex not associated"));
  out = expect_stop([&] { add_header_friend(unit, "AB", m_str::str("DATA"), m_str::str("0009")); }, 4);
  EXPECT_THAT(out, HasSubstr("Friend 0009 not in header AB"));
}

TEST_F(Describe, FriendOfMissingParentStops) {
  // The header exists but has no DATA. The friend is missing as well, so the message shows that
  // the parent is tested first.
  har_files::get_header_index(unit, "EMPT", true);
  std::string out = expect_stop([&] { add_header_friend(unit, "EMPT", m_str::str("DATA"), m_str::str("0001")); }, 4);
  EXPECT_THAT(out, HasSubstr("Parent DATA not in header EMPT"));
}

TEST_F(Describe, SetsSharedBetweenArguments) {
  describe_reals("AB", {3, 3});
  // Elements: r1 r2 r3 (positions 1..3), c1 c2 (4..5).
  const std::string el = "r1 r2 r3 c1 c2 ";
  // Both arguments are the set REG with all three elements, starting at position 1. The structure
  // is a 2 by 2 table of set name and subheader, and both rows point to the one element list,
  // 0002.
  m_str::str s = label("AB", {"REG", "REG"}, "kk", el, {1, 1}, {3, 3}, {0, 0});
  EXPECT_EQ(s.view(), "0001");
  const auto st = subheader("AB", "0001");
  EXPECT_EQ(st.role, "SetElStruc");
  EXPECT_EQ(st.strings, (std::vector<std::string>{"REG", "0002", "REG", "0002"}));
  EXPECT_EQ(st.dims, (std::vector<int32_t>{2, 2}));
  EXPECT_EQ(subheader("AB", "0002").strings, (std::vector<std::string>{"r1", "r2", "r3"}));
  EXPECT_EQ(subheader("AB", "0002").role, "ElementSet");
  // A leading part of the same set is accepted.
  s = label("AB", {"REG", "REG"}, "kk", el, {1, 1}, {3, 2}, {0, 0});
  // The second argument covers only r1 and r2, the start of the stored list, so no new list is
  // made.
  EXPECT_EQ(subheader("AB", s.view().data()).strings[1], "0002");
  // Other elements for the same set stop the run.
  std::string out = expect_stop([&] { label("AB", {"REG", "REG"}, "kk", el, {1, 4}, {3, 2}, {0, 0}); }, 4);
  // Position 4 would make REG begin with c1, which contradicts the stored r1.
  EXPECT_THAT(out, HasSubstr("Elements in set do not match"));
}

TEST_F(Describe, SubheadersNumberedInOrderMade) {
  describe_reals("AB", {3, 2});
  // Status u gives REG by its size only, while k gives COM its names. The structure takes its
  // number before the sets it refers to, hence 0001 and then 0002 and 0003.
  m_str::str s = label("AB", {"REG", "COM"}, "uk", "c1 c2 ", {0, 1}, {3, 2}, {0, 0});
  EXPECT_EQ(s.view(), "0001");
  EXPECT_EQ(subheader("AB", "0002").role, "IntegerSet");
  EXPECT_EQ(subheader("AB", "0002").type, 'v');
  EXPECT_EQ(subheader("AB", "0003").role, "ElementSet");
  EXPECT_EQ(subheader("AB", "0001").strings, (std::vector<std::string>{"REG", "0002", "COM", "0003"}));
  // The same labelling again: the first structure is returned and the new one is gone.
  s = label("AB", {"REG", "COM"}, "uk", "c1 c2 ", {0, 1}, {3, 2}, {0, 0});
  EXPECT_EQ(s.view(), "0001");
  // The second structure was compared with the first and dropped, so neither the subheader nor an
  // entry in the list of structures remains.
  EXPECT_EQ(subheader("AB", "0004").role, "");
  EXPECT_EQ(qd_list_str::list_str_size(header("AB")->sestructs), 1);
  // No arguments: a structure of sizes (2, 0).
  s = label("AB", {}, "", "", {}, {}, {});
  EXPECT_EQ(subheader("AB", s.view().data()).dims, (std::vector<int32_t>{2, 0}));
  // An element of a set described by its size only.
  std::string out = expect_stop([&] { label("AB", {"REG", "REG"}, "ue", "r1 ", {0, 1}, {3, 1}, {0, 1}); }, 4);
  // REG was described without names, so an element named r1 has nothing to belong to.
  EXPECT_THAT(out, HasSubstr("Can not have element of IntegerSet"));
}

// A set structure that holds no list is an internal fault: it stops through the error stop
// with the internal class (exit 4), not a bare halt.
TEST_F(Describe, SetStructureWithoutListStopsWithClass) {
  describe_reals("AB", {3, 2});
  label("AB", {"REG", "COM"}, "uk", "c1 c2 ", {0, 1}, {3, 2}, {0, 0});
  header_info_types::header_info* st = header("AB")->hinfo_dict.get("0001");
  ASSERT_NE(st, nullptr);
  // Empties the stored structure but leaves it in the index. The same labelling then has to
  // compare itself with it and finds no list there.
  data_container_types::data_container_destroy(st->in_data);
  const std::string out =
      expect_stop([&] { label("AB", {"REG", "COM"}, "uk", "c1 c2 ", {0, 1}, {3, 2}, {0, 0}); }, 4);
  EXPECT_THAT(out, HasSubstr("E-BASD")) << out;
}

TEST_F(Describe, ElementArguments) {
  describe_reals("AB", {3, 1});
  // The element argument r2 is at position 4 of the text and is number 2 in REG. That number goes
  // into 0003 and the name into 0004, which has 0003 as its friend; the structure refers to 0004.
  m_str::str s = label("AB", {"COM", "REG"}, "ke", "c1 c2 c3 r2 ", {1, 4}, {3, 1}, {0, 2});
  EXPECT_EQ(subheader("AB", "0003").role, "ElAddress");
  EXPECT_EQ(subheader("AB", "0003").first_int, 2);
  EXPECT_EQ(subheader("AB", "0004").role, "ElementInd");
  EXPECT_EQ(subheader("AB", "0004").strings, std::vector<std::string>{"r2"});
  EXPECT_EQ(subheader("AB", "0004").friends, std::vector<std::string>{"0003"});
  EXPECT_EQ(subheader("AB", "0001").strings, (std::vector<std::string>{"COM", "0002", "REG", "0004"}));
  // With an element argument a second labelling makes its own structure.
  m_str::str s2 = label("AB", {"COM", "REG"}, "ke", "c1 c2 c3 r2 ", {1, 4}, {3, 1}, {0, 2});
  EXPECT_NE(s2.view(), s.view());
  std::string out = expect_stop([&] { label("AB", {"COM"}, "x", "c1 ", {1}, {1}, {0}); }, 4);
  EXPECT_THAT(out, HasSubstr("Unknown Argument status x"));
  // Two elements are asked for from a text that holds one; the next call fails in the same way,
  // with a position of 5.
  out = expect_stop([&] { label("AB", {"COM"}, "k", "c1 ", {1}, {2}, {0}); }, 4);
  EXPECT_THAT(out, HasSubstr("Bad Dim for elements"));
  out = expect_stop([&] { label("AB", {"COM"}, "e", "c1 ", {5}, {1}, {5}); }, 4);
  EXPECT_THAT(out, HasSubstr("Bad Dim for elements"));
}

TEST_F(Describe, MetaDescriptionSharesASetsNames) {
  describe_reals("AB", {2, 2, 3});
  const std::vector<std::string> sets{"COM", "COM", "REG"};
  const std::vector<int32_t> addr{1, 1, 3}, dims{2, 2, 3}, nums{0, 0, 0};
  m_str::str s;
  set_header_setel_info_via_hname(unit, "AB", sets, std::vector<char>{'k', 'k', 'k'}, "c1c2r1r2r3", 2, addr, dims,
                                  nums, s);
  // Makes the set structure a friend of DATA, so that the description compiled from DATA can lead
  // to it.
  add_header_friend(unit, "AB", m_str::str("DATA"), s);
  qd_header_interface::har_meta_type meta;
  qd_header_interface::compile_har_meta_data(unit, m_str::str("AB"), m_str::str("DATA"), meta);
  ASSERT_TRUE(meta.startinstel.has_value());
  EXPECT_EQ(*meta.startinstel, (std::vector<int32_t>{1, 1, 3}));
  // Five names and not seven: the two COM arguments share c1 and c2, which is why both start at 1
  // and REG at 3.
  EXPECT_EQ(qd_list_str::list_str_size(meta.stel), 5);
  EXPECT_EQ(std::string(meta.argstatus->begin(), meta.argstatus->end()), "kkk");
  qdbas1_procedures::tphabasicinfo basic;
  qd_header_interface::meta_to_basic(meta, basic);
  EXPECT_EQ(basic.numdims, 3);
  // The total is the product of the sizes, 2 x 2 x 3.
  EXPECT_EQ(basic.totalarraysizei8, 12);
  EXPECT_TRUE(basic.knownumsetandelt);
  EXPECT_EQ(basic.datatype, "  ");  // version 1: the type word is known once written
  qd_header_interface::destroy_meta(meta);
}

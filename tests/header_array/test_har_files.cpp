#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "har_fixture.h"
#include "header_array/har_files.h"

using testing::HasSubstr;

using namespace har_files;
using header_index_types::header_index;

using HarFiles = HarTest;

TEST_F(HarFiles, RegistersLooksUpAndListsHeaders) {
  ensure_har_file_index(60);
  EXPECT_FALSE(file_has_header(60, "ABCD"));
  header_index* h = &get_header_index(60, "Abcd  ", true);
  EXPECT_EQ(h->header_name.view(), "Abcd");
  EXPECT_EQ(h->pos, 0);
  h->pos = 77;
  EXPECT_EQ(get_header_index(60, "Abcd", true).pos, 77);  // found again, not made again
  EXPECT_EQ(get_header_index(60, "ABCD", false).pos, 77);  // a query finds it without regard to case
  for (const char* name : {"B", "C"}) get_header_index(60, name, true);
  EXPECT_EQ(get_header_index(60, "PRICES", true).header_name.view(),
            std::string("X") + char(128) + char(128) + char(131));
  int64_t pos = -5;
  EXPECT_TRUE(file_has_header(60, "abcd", std::nullopt, &pos));
  EXPECT_EQ(pos, 77);
  EXPECT_FALSE(file_has_header(60, "ABCD", std::string_view("DATA"), &pos));
  EXPECT_EQ(pos, 0);
  EXPECT_FALSE(file_has_header(60, "NONE", std::nullopt, &pos));
  EXPECT_EQ(pos, 0);
  std::vector<m_str::str> names;
  get_headers_on_file(60, names);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0].view(), "Abcd");
  EXPECT_EQ(names[3].view(), "PRICES");
  EXPECT_EQ(coded_header_name(12345), std::string("X") + char(129) + char(151) + char(173));
}

TEST_F(HarFiles, NamesEqualButForCaseAreOneHeader) {
  // A header asked for under another spelling is the existing entry, not a second one.
  ensure_har_file_index(60);
  get_header_index(60, "ABCD", true).pos = 1;
  get_header_index(60, "XYZ1", true).pos = 5;
  header_index& again = get_header_index(60, "abcd", true);
  EXPECT_EQ(again.pos, 1);
  again.pos = 2;
  std::vector<m_str::str> names;
  get_headers_on_file(60, names);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].view(), "ABCD");
  EXPECT_EQ(names[1].view(), "XYZ1");
  for (const char* query : {"ABCD", "abcd", "Abcd"}) {
    int64_t pos = 0;
    EXPECT_TRUE(file_has_header(60, query, std::nullopt, &pos)) << query;
    EXPECT_EQ(pos, 2) << query;
  }
  // A header entered under another spelling replaces the entry in place, which keeps its
  // first spelling and its place in the order.
  auto later = std::make_unique<header_index>();
  later->header_name = m_str::str("aBcD");
  later->pos = 9;
  add_header_to_har_file(60, std::move(later));
  get_headers_on_file(60, names);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].view(), "ABCD");
  int64_t pos = 0;
  file_has_header(60, "abcd", std::nullopt, &pos);
  EXPECT_EQ(pos, 9);
  EXPECT_EQ(get_header_index(60, "ABCD", false).header_name.view(), "aBcD");
}

TEST_F(HarFiles, LookupFoldsOnlyTheLettersAToZ) {
  // Long names (past one and two blocks of eight bytes), entered by the walk and one by one:
  // a query in other letter case finds them; bytes that differ from a letter by the case
  // bit only ('@' and '`', '[' and '{', accented bytes) are different names.
  const std::string accented_upper = "PRIX\xC9L", accented_lower = "PRIX\xE9L";
  const struct {
    const char* entered;
    const char* same;
    const char* other;
  } names[] = {
      {"Regional_Output", "REGIONAL_OUTPUT", "Regional_Outpu"},
      {"exports@by[region]", "EXPORTS@BY[REGION]", "exports`by{region}"},
      {"ZaZ_a_long_name_past_16", "zAz_A_LONG_NAME_PAST_16", "ZaZ_a_long_name_past_17"},
      {accented_upper.c_str(), "prix\xC9l", accented_lower.c_str()},
  };
  unit_index found;
  for (const auto& n : names) found.append_place(n.entered, {10, 3, 8, 0});
  install_har_file_index(60, std::move(found));
  ensure_har_file_index(61);
  for (const auto& n : names) get_header_index(61, n.entered, true).pos = 20;
  for (int32_t unit : {60, 61}) {
    for (const auto& n : names) {
      EXPECT_TRUE(file_has_header(unit, n.entered)) << n.entered;
      EXPECT_TRUE(file_has_header(unit, n.same)) << n.same;
      EXPECT_FALSE(file_has_header(unit, n.other)) << n.other;
    }
  }
}

TEST_F(HarFiles, IndexesComeAndGoWithTheirUnits) {
  ensure_har_file_index(60);
  ensure_har_file_index(61);
  get_header_index(60, "A", true);
  ensure_har_file_index(60);  // a fresh, empty index
  std::vector<m_str::str> names;
  get_headers_on_file(60, names);
  EXPECT_TRUE(names.empty());
  remove_har_file_index(60);
  EXPECT_NE(har_files::index, nullptr);
  remove_har_file_index(61);
  EXPECT_EQ(har_files::index, nullptr);
  remove_har_file_index(61);  // nothing to do
  ensure_har_file_index(62);
  EXPECT_NE(har_files::index, nullptr);
}

TEST_F(HarFiles, MissingUnitsAndHeadersStop) {
  std::string out = expect_stop([] { file_has_header(70, "A"); }, 4);
  EXPECT_THAT(out, HasSubstr("File not in index"));
  out = expect_stop([] { get_header_index(70, "A", true); }, 4);
  EXPECT_THAT(out, HasSubstr("Unit not in Index"));
  ensure_har_file_index(70);
  out = expect_stop([] { get_header_index(70, "ZZZ ", false); }, 1);
  EXPECT_THAT(out, HasSubstr("Header ZZZ not on file"));
  out = expect_stop([] { add_header_to_har_file(70, nullptr); }, 4);
  EXPECT_THAT(out, HasSubstr("Problem hindex not associated"));
  get_header_index(70, "A", true);
  out = expect_stop([] { get_subheader_info(70, "A"); }, 4);
  EXPECT_THAT(out, HasSubstr("Subheader does not exist"));
}

TEST_F(HarFiles, HeadersAppendedInFileOrderSettleAsIfEnteredOneByOne) {
  // A file's walk appends its headers by place, or whole; a name seen before (in any
  // letter case) takes the earlier entry's place in the listing with the later header's
  // position and record.
  unit_index found;
  auto whole = [](int64_t pos) {
    auto h = std::make_unique<header_index>();
    h->header_name = m_str::str("FULL");
    h->pos = pos;
    return h;
  };
  found.append_place("ABCD", {1, 3, 40, 90});
  found.append("FULL", whole(100));
  found.append_place("abcd", {200, 1, 8, 0});
  found.append_place("FULL", {300, 3, 16, 350});
  found.append("ABCD", whole(400));
  found.append_place("LAST", {500, 1, 4, 0});
  install_har_file_index(60, std::move(found));
  std::vector<m_str::str> names;
  get_headers_on_file(60, names);
  const std::vector<std::string> listed{"ABCD", "FULL", "LAST"};
  ASSERT_EQ(names.size(), listed.size());
  for (std::size_t k = 0; k < listed.size(); ++k) EXPECT_EQ(names[k].view(), listed[k]);
  const struct {
    const char* query;
    int64_t pos;
  } cases[] = {{"ABCD", 400}, {"abcd", 400}, {"Abcd", 400}, {"FULL", 300}, {"last", 500}};
  for (const auto& c : cases) {
    int64_t pos = 0;
    EXPECT_TRUE(file_has_header(60, c.query, std::nullopt, &pos)) << c.query;
    EXPECT_EQ(pos, c.pos) << c.query;
  }
  // A header held by its place gets a record that is not yet described, with its place.
  header_index_types::header_index* h = har_files::index->at(60)->get("FULL");
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(h->described);
  EXPECT_EQ(h->headerversion, 3);
  EXPECT_EQ(h->max_rec_len, 16);
  EXPECT_EQ(h->data_end, 350);
  EXPECT_EQ(h->header_name.view(), "FULL");
}

// The in-memory model of the header index: walks, data containers, header and subheader
// records and their dictionaries.
#include <cmath>
#include <gmock/gmock.h>
#include <limits>

#include "core/qdbas1.h"
#include "har_test_support.h"
#include "header_array/header_index_types.h"

using testing::HasSubstr;
using testing::Not;

namespace {

using namespace indexing_types;
using data_container_types::data_args;
using data_container_types::data_container;
using har_test::expect_stop;

class container : public har_test::har_fixture {};

TEST_F(container, sparsity_counts_by_element_type) {
  float r[] = {0.0f, 1.5f, 0.0f, std::numeric_limits<float>::quiet_NaN(), -0.0f};
  data_container dc;
  data_args a;
  a.rdat = std::span<float>(r);
  a.data_dim = std::vector<int32_t>{5};
  data_container_types::set_data(dc, a);
  data_container_types::compute_data_sparsity(dc);
  EXPECT_EQ(dc.thisdata, 'r');
  EXPECT_EQ(dc.nnon_zero, 2);
  EXPECT_FLOAT_EQ(dc.sparsity, 0.6f);
  data_container_types::data_container_destroy(dc);
  EXPECT_EQ(r[1], 1.5f);  // not owned: untouched

  char c[] = {'a', 'b', ' ', ' ', ' ', ' '};
  data_container cc;
  data_args ca;
  ca.cdat = std::span<char>(c);
  ca.data_dim = std::vector<int32_t>{2};
  ca.c_len = 3;
  data_container_types::set_data(cc, ca);
  data_container_types::compute_data_sparsity(cc);
  EXPECT_EQ(cc.nnon_zero, 1);
  EXPECT_FLOAT_EQ(cc.sparsity, 0.5f);
  EXPECT_EQ(cc.c_len, 3);
  data_container_types::data_container_destroy(cc);

  m_str::str s[] = {m_str::str(""), m_str::str("x"), m_str::str("   ")};
  data_container sc;
  data_args sa;
  sa.strdat = std::span<m_str::str>(s);
  sa.data_dim = std::vector<int32_t>{3};
  data_container_types::set_data(sc, sa);
  data_container_types::compute_data_sparsity(sc);
  EXPECT_EQ(sc.nnon_zero, 2);
  EXPECT_EQ(sc.c_len, 3);
  data_container_types::data_container_destroy(sc);

  int32_t iv[] = {7};
  data_container ic;
  data_args ia;
  ia.idat = std::span<int32_t>(iv);
  ia.data_dim = std::vector<int32_t>{};
  data_container_types::set_data(ic, ia);
  data_container_types::compute_data_sparsity(ic);
  EXPECT_FLOAT_EQ(ic.sparsity, 0.0f);
  data_container_types::data_container_destroy(ic);

  data_container vc;
  data_args va;
  va.data_dim = std::vector<int32_t>{3, 0};
  data_container_types::set_data(vc, va);
  EXPECT_EQ(vc.thisdata, 'v');
  data_container_types::compute_data_sparsity(vc);
  EXPECT_FLOAT_EQ(vc.sparsity, 0.0f);
  data_container_types::data_container_destroy(vc);
}

TEST_F(container, index_shapes_and_refusals) {
  indexer* ix = nullptr;
  const int32_t dims[] = {4, 2, 3};
  indexer_init_whole(ix, dims);
  std::vector<char> chars(24, 'z');
  data_container dc;
  data_args a;
  a.cdat = std::span<char>(chars);
  a.index = ix;
  data_container_types::set_data(dc, a);
  EXPECT_EQ(dc.c_len, 4);
  EXPECT_EQ(*dc.data_dim, (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(ix->ref_count, 2);
  data_container_types::data_container_destroy(dc);
  EXPECT_EQ(ix->ref_count, 1);

  struct refusal {
    std::function<void()> call;
    std::string text;
  };
  float r[2] = {1, 2};
  std::vector<refusal> cases = {
      {[&] { data_container x; data_args b; b.cdat = std::span<char>(chars); b.data_dim = std::vector<int32_t>{2};
             data_container_types::set_data(x, b); },
       "Character data needs character length as additional input"},
      {[&] { data_container x; data_args b; b.rdat = std::span<float>(r); b.index = ix; b.data_dim = std::vector<int32_t>{2};
             data_container_types::set_data(x, b); },
       "index and data_dim mutally exclusive"},
      {[&] { data_container x; data_args b; b.rdat = std::span<float>(r); data_container_types::set_data(x, b); },
       "Need either index or data_dim"},
  };
  for (auto& c : cases) {
    run_stop st = expect_stop([&] { har_test::captured(c.call); });
    EXPECT_THAT(st.text, HasSubstr(c.text)) << st.text;
    core_test::fresh_run::TearDown();
    core_test::fresh_run::SetUp();
  }
  indexer_release(ix);
}

TEST_F(container, owned_copy_is_independent) {
  double d[] = {0.0, 2.0, 3.0};
  data_container src, dst;
  data_args a;
  a.ddat = std::span<double>(d);
  a.data_dim = std::vector<int32_t>{3};
  data_container_types::set_data(src, a);
  data_container_types::copy_data_if_possible(src, dst);
  ASSERT_EQ(dst.thisdata, 'd');
  EXPECT_TRUE(dst.should_release);
  d[1] = 9.0;
  EXPECT_EQ(dst.d_dat[1], 2.0);
  EXPECT_EQ(dst.nnon_zero, 2);
  data_container_types::data_container_destroy(dst);
  data_container_types::data_container_destroy(src);
}

// Ownership is the new data's own: after an owned array, a borrowed one is never deleted.
TEST_F(container, ownership_is_reset_on_each_set_data) {
  data_container dc;
  data_args own;
  own.rdat = std::span<float>(new float[2]{1, 2}, 2);
  own.data_dim = std::vector<int32_t>{2};
  own.should_release = true;
  data_container_types::set_data(dc, own);
  EXPECT_TRUE(dc.should_release);
  std::vector<float> borrowed{3, 4};
  data_args b;
  b.rdat = std::span<float>(borrowed);
  b.data_dim = std::vector<int32_t>{2};
  data_container_types::set_data(dc, b);  // lets the owned array go
  EXPECT_FALSE(dc.should_release);
  data_container_types::data_container_destroy(dc);  // must leave `borrowed` alone
  EXPECT_EQ(borrowed, (std::vector<float>{3, 4}));
}

using header_info_types::header_info;
using namespace m_dict_str_header_info;
using namespace m_dict_str_header_index;

class records : public har_test::har_fixture {};

TEST_F(records, set_header_data_dimension_match_and_sparsity) {
  header_info* h = nullptr;
  header_info_types::info_args ia;
  ia.onfile_dim = std::vector<int32_t>{3, 1, 4};
  header_info_types::set_header_info(h, ia);
  std::vector<float> v(12, 0.0f);
  v[0] = 1;
  data_args a;
  a.rdat = std::span<float>(v);
  a.data_dim = std::vector<int32_t>{3, 4};
  header_info_types::set_header_data(h, true, a);
  EXPECT_EQ(*h->onfile_dim, (std::vector<int32_t>{3, 1, 4}));
  EXPECT_TRUE(h->issparse);
  header_info_types::header_info_release(h);

  // 4 zeros of 10 stays full; 6 of 10 is sparse; never sparse when switched off.
  struct row { int zeros; bool allowed; bool sparse; };
  for (row r : {row{4, true, false}, row{6, true, true}, row{6, false, false}}) {
    qdbas1_variables.writesparseha = r.allowed;
    std::vector<float> w(10, 1.0f);
    for (int k = 0; k < r.zeros; ++k) w[static_cast<size_t>(k)] = 0.0f;
    header_info* x = nullptr;
    header_info_types::header_info_init(x);
    data_args b;
    b.rdat = std::span<float>(w);
    b.data_dim = std::vector<int32_t>{10};
    header_info_types::set_header_data(x, true, b);
    EXPECT_EQ(x->issparse, r.sparse) << r.zeros;
    EXPECT_EQ(*x->onfile_dim, (std::vector<int32_t>{10}));
    header_info_types::header_info_release(x);
  }

  header_info* m = nullptr;
  ia.onfile_dim = std::vector<int32_t>{12};
  header_info_types::set_header_info(m, ia);
  std::string out;
  run_stop st = expect_stop([&] {
    out = har_test::captured([&] { header_info_types::set_header_data(m, true, a); });
  });
  EXPECT_THAT(st.text, HasSubstr("Mismatch between on file dimensions and coefficient dimensions"));
  EXPECT_EQ(st.exit_code, 1);
  header_info_types::header_info_release(m);
}

TEST_F(records, generic_subheaders_friends_and_counts) {
  header_index_types::header_index* hx = nullptr;
  header_index_types::header_index_init(hx);
  header_info* h = nullptr;
  m_str::str name;
  for (const char* want : {"0001", "0002", "0003"}) {
    header_index_types::add_generic_subheader(hx, h, name);
    EXPECT_EQ(std::string(name.view()), want);
    EXPECT_EQ(h->ref_count, 2);
  }
  EXPECT_EQ(hx->nsubhead, 3);
  h->role = m_str::str("ElAddress");
  qd_list_str::list_str friends = qd_list_str::create_list_str();
  qd_list_str::list_str_append(friends, m_str::str("0001"));
  qd_list_str::list_str_append(friends, m_str::str("0003"));
  header_info* f = nullptr;
  m_str::str fname;
  header_index_types::get_header_friend_by_role(hx, friends, "eladdress", f, fname);
  EXPECT_EQ(f, h);
  EXPECT_EQ(std::string(fname.view()), "0003");
  header_info_types::header_info_release(f);
  qd_list_str::list_str_clear(friends);
  header_index_types::get_header_friend_by_role(hx, friends, "ElAddress", f, fname);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(fname.length(), 0);
  header_info_types::header_info_release(h);
  EXPECT_EQ(h, nullptr);
  header_index_types::header_index_release(hx);
}

TEST_F(records, dictionary_order_replacement_doubling_and_counts) {
  dict_str_header_info* d = nullptr;
  dict_str_header_info_init(d, 14, "HinfoDict");
  header_info *a = nullptr, *b = nullptr;
  header_info_types::header_info_init(a);
  header_info_types::header_info_init(b);
  dict_str_header_info_set(d, m_str::str("HNAM"), a);
  dict_str_header_info_set(d, m_str::str("hnam"), b);
  EXPECT_EQ(dict_str_header_info_size(d), 1);
  EXPECT_EQ(a->ref_count, 1);
  EXPECT_EQ(b->ref_count, 2);
  header_info* got = a;
  a->ref_count += 1;  // got holds a count of a
  dict_str_header_info_get(d, m_str::str("none"), got);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(a->ref_count, 1);
  auto items = dict_str_header_info_items(d);
  EXPECT_EQ(b->ref_count, 3);
  dict_str_header_info_items_release(items);
  EXPECT_EQ(b->ref_count, 2);
  for (int k = 2; k <= 10; ++k) dict_str_header_info_set(d, m_str::str("K" + std::to_string(k)), a);
  EXPECT_EQ(d->hash_entries.size(), 14u);
  dict_str_header_info_set(d, m_str::str("K11"), a);
  EXPECT_EQ(d->hash_entries.size(), 28u);
  EXPECT_EQ(dict_str_header_info_size(d), 11);
  dict_str_header_info_release(d);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(a->ref_count, 1);
  EXPECT_EQ(b->ref_count, 1);
  header_info_types::header_info_release(a);
  header_info_types::header_info_release(b);

  dict_str_header_index* o = nullptr;
  dict_str_header_index_init(o, 20, "HINDEX", true);
  header_index_types::header_index* hx = nullptr;
  header_index_types::header_index_init(hx);
  for (const char* k : {"A", "B", "C", "b"}) dict_str_header_index_set(o, m_str::str(k), hx);
  auto names = [&] {
    std::string s;
    for (auto& k : dict_str_header_index_keys(o)) s += std::string(k.view());
    return s;
  };
  EXPECT_EQ(names(), "ABC");
  dict_str_header_index_del(o, m_str::str("B"));
  EXPECT_EQ(names(), "AC");
  dict_str_header_index_del(o, m_str::str("A"));
  dict_str_header_index_del(o, m_str::str("C"));
  EXPECT_EQ(names(), "");
  EXPECT_EQ(hx->ref_count, 1);
  dict_str_header_index* second = nullptr;
  dict_str_header_index_retain(second, o);
  dict_str_header_index_release(o);
  EXPECT_NE(o, nullptr);
  dict_str_header_index_release(second);
  header_index_types::header_index_release(hx);
}

TEST_F(records, unordered_dictionary_gives_a_bucket_newest_first) {
  dict_str_header_info* d = nullptr;
  dict_str_header_info_init(d, 1, "one bucket");
  header_info* a = nullptr;
  header_info_types::header_info_init(a);
  dict_str_header_info_set(d, m_str::str("X"), a);
  dict_str_header_info_set(d, m_str::str("Y"), a);
  auto k = dict_str_header_info_keys(d);
  ASSERT_EQ(k.size(), 2u);
  EXPECT_EQ(std::string(k[0].view()), "Y");
  dict_str_header_info_release(d);
  header_info_types::header_info_release(a);
}

}  // namespace

namespace {

class record_checks : public har_test::har_fixture {};

TEST_F(record_checks, read_and_write_checks_in_their_order) {
  // Sound records pass silently.
  std::string out = har_test::captured([] {
    read_write_error_handler::check_read("r", 1, 0, 8, 8, "    ");
    read_write_error_handler::check_read("r", 1, 0, 8, 8, "");
    read_write_error_handler::check_write("w", 1, -1);
    read_write_error_handler::check_write("w", 1, 0);
  });
  EXPECT_EQ(out, "");

  open_stream(65, "ctx.har", true);
  read_write_error_handler::set_error_info(65, "AB  ");
  EXPECT_EQ(read_write_error_handler::current_headname(), "\"AB\"");
  EXPECT_EQ(read_write_error_handler::current_filename(), "\"" + path("ctx.har") + "\"");

  struct row {
    int32_t ios, len, len1;
    std::string blanks, text;
  };
  const std::vector<row> rows = {
      {5, 8, 9, "x", "E-Error in read"},
      {-1, 8, 9, "x", "E-End of file during read"},
      {0, 8, 9, "x", "E-Record length mismatch"},
      {0, 8, 8, std::string("  \0 ", 4), "E-Nonblank at start of record"},
      {0, 8, 8, "\t   ", "E-Nonblank at start of record"},
  };
  for (const row& r : rows) {
    auto [st, text] = har_test::stop_and_output(
        [&] { read_write_error_handler::check_read("parse_main_header", 131, r.ios, r.len, r.len1, r.blanks); });
    EXPECT_THAT(st.text, HasSubstr(r.text)) << st.text;
    EXPECT_EQ(st.exit_code, 4);
    EXPECT_THAT(text, HasSubstr("This happened in routine parse_main_header at line 131")) << text;
    core_test::fresh_run::TearDown();
    core_test::fresh_run::SetUp();
  }
  auto [st, text] = har_test::stop_and_output([] { read_write_error_handler::check_write("write_header_2R", 187, 10); });
  EXPECT_THAT(st.text, HasSubstr("E-Error in write"));
  EXPECT_THAT(text, HasSubstr("         This happened in routine write_header_2R at line 187")) << text;
  EXPECT_THAT(text, Not(HasSubstr("Encountered error while reading")));
}

}  // namespace

// The in-memory model of the header index: walks, data containers, header and subheader
// records and their dictionaries.
#include <cmath>
#include <cstring>
#include <functional>
#include <gmock/gmock.h>
#include <limits>

#include "core/qdbas1.h"
#include "har_test_support.h"
#include "header_array/header_index_types.h"

using testing::HasSubstr;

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

// Chooses the storage of v along the walk ix (sparse allowed for data 40% zeros or more)
// and checks the choice, the count when sparse, and the entries gathered: the walk
// ordinals `at` of the non-zeros and their values `val`, bit for bit.
void expect_storage_choice(std::span<float> v, indexer* ix, bool sparse, bool gathered, const std::vector<int64_t>& at,
                           const std::vector<float>& val) {
  data_container dc;
  data_args a;
  a.rdat = v;
  a.index = ix;
  data_container_types::set_data(dc, a);
  data_container_types::gathered_nonzeros g;
  EXPECT_EQ(data_container_types::choose_sparse_storage(dc, true, 0.4f, &g), sparse);
  if (sparse) {
    EXPECT_EQ(dc.nnon_zero, static_cast<int64_t>(at.size()));
  }
  const auto* got = std::get_if<data_container_types::nonzero_entries<float>>(&g);
  EXPECT_EQ(got != nullptr, gathered);
  EXPECT_EQ(std::holds_alternative<std::monostate>(g), !gathered);
  if (got != nullptr) {
    EXPECT_EQ(std::vector<int64_t>(got->ordinal.begin(), got->ordinal.end()), at);
    EXPECT_EQ(got->value.size(), val.size());
    if (got->value.size() == val.size()) {
      EXPECT_EQ(std::memcmp(got->value.data(), val.data(), val.size() * sizeof(float)), 0);
    }
  }
  data_container_types::data_container_destroy(dc);
}

// The count that chooses sparse storage gathers the non-zeros (walk ordinal and value,
// NaN listed, -0 left out) when they look likely to fit: the entries an element walk finds,
// over many count blocks and along a walk that skips part of each column. None come back
// when the data prove dense, or when they would not fit; the count stays exact then.
TEST_F(container, storage_choice_gathers_the_nonzeros_that_fit) {
  constexpr int32_t rows = 600, cols = 500;  // 300,000 elements: several count blocks
  struct row {
    const char* what;
    std::function<bool(int32_t)> nonzero;  // by memory position
    bool sparse;
    bool gathered;
  };
  const std::vector<row> table = {
      {"1 in 100", [](int32_t k) { return k % 100 == 3; }, true, true},
      {"3 in 10: past the limit", [](int32_t k) { return k % 10 < 3; }, true, false},
      {"7 in 10: dense", [](int32_t k) { return k % 10 < 7; }, false, false},
      {"the first 7%: looks too many at once", [](int32_t k) { return k < 21'000; }, true, false},
      {"every other one of the last 20,000", [](int32_t k) { return k >= 280'000 && k % 2 == 0; }, true, true},
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const row& r : table) {
    SCOPED_TRACE(r.what);
    std::vector<float> v(static_cast<size_t>(rows) * cols);
    for (int32_t k = 0; k < rows * cols; ++k) {
      const bool nz = r.nonzero(k);
      v[static_cast<size_t>(k)] = nz ? (k % 7 == 0 ? nan : 0.5f * static_cast<float>(k) + 1.0f) : (k % 5 == 0 ? -0.0f : 0.0f);
    }
    // The whole array, and rows 101 to 500 of each column.
    struct shape {
      std::vector<int32_t> offset, ntodo;
    };
    for (const shape& sh : {shape{{1, 1}, {rows, cols}}, shape{{101, 1}, {400, cols}}}) {
      indexer* ix = nullptr;
      indexer_init(ix, std::vector<int32_t>{rows, cols}, sh.offset, sh.ntodo);
      std::vector<int64_t> at;
      std::vector<float> val;
      int64_t e = 0;
      for (int32_t j = 0; j < sh.ntodo[1]; ++j) {
        for (int32_t i = sh.offset[0] - 1; i < sh.offset[0] - 1 + sh.ntodo[0]; ++i) {
          ++e;
          const float x = v[static_cast<size_t>(i + rows * j)];
          if (x != 0.0f) {
            at.push_back(e);
            val.push_back(x);
          }
        }
      }
      expect_storage_choice(v, ix, r.sparse, r.gathered, at, val);
      // The walk is handed back at its start.
      EXPECT_EQ(*ix->offset, sh.offset[0]);
      indexer_release(ix);
    }
  }
}

// Along a long walk (many blocks and a rest) the non-zeros are gathered while they fit; the
// count, the choice and the entries gathered stay exact and in the order of the walk.
TEST_F(container, storage_choice_walks_long_stretches_exactly) {
  constexpr int64_t n = (int64_t{9} << 20) + 1'003;  // nine stretches and a rest
  struct row {
    const char* what;
    std::function<bool(int64_t)> nonzero;
    bool sparse;
    bool gathered;
  };
  const std::vector<row> table = {
      {"1 in 100", [](int64_t k) { return k % 100 == 7; }, true, true},
      {"3 in 10: past the limit", [](int64_t k) { return k % 10 < 3; }, true, false},
      {"7 in 10: dense", [](int64_t k) { return k % 10 < 7; }, false, false},
      {"the first 3% then none", [](int64_t k) { return k < n * 3 / 100; }, true, false},
      {"every other one of the last 1%", [](int64_t k) { return k >= n * 99 / 100 && k % 2 == 0; }, true, true},
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> v(static_cast<size_t>(n));
  for (const row& r : table) {
    SCOPED_TRACE(r.what);
    std::vector<int64_t> at;
    std::vector<float> val;
    for (int64_t k = 0; k < n; ++k) {
      const bool nz = r.nonzero(k);
      v[static_cast<size_t>(k)] = nz ? (k % 7 == 0 ? nan : 0.25f * static_cast<float>(k % 1000) + 1.0f)
                                     : (k % 5 == 0 ? -0.0f : 0.0f);
      if (nz) {
        at.push_back(k + 1);
        val.push_back(v[static_cast<size_t>(k)]);
      }
    }
    indexer* ix = nullptr;
    const int32_t dims[] = {static_cast<int32_t>(n)};
    indexer_init_whole(ix, dims);
    expect_storage_choice(v, ix, r.sparse, r.gathered, at, val);
    indexer_release(ix);
  }
}

// The storage flips where the zeros pass the limit: 60% of the elements non-zero is full
// storage, one fewer is sparse with the exact count, wherever the non-zeros lie along the
// walk (all in its first blocks, all at its end, spread evenly over it).
TEST_F(container, storage_flips_at_the_limit) {
  constexpr int64_t n = 200'000;
  constexpr int64_t full_from = 120'000;  // non-zeros from which storage is full
  struct placement {
    const char* what;
    std::function<bool(int64_t k, int64_t m)> nonzero;  // element k of m non-zeros
  };
  const std::vector<placement> placements = {
      {"in front", [](int64_t k, int64_t m) { return k < m; }},
      {"at the end", [](int64_t k, int64_t m) { return k >= n - m; }},
      {"spread", [](int64_t k, int64_t m) { return (k + 1) * m / n > k * m / n; }},
  };
  std::vector<float> v(static_cast<size_t>(n));
  for (const placement& p : placements) {
    for (const int64_t m : {full_from, full_from - 1}) {
      SCOPED_TRACE(std::string(p.what) + ", " + std::to_string(m) + " non-zeros");
      std::vector<int64_t> at;
      std::vector<float> val;
      for (int64_t k = 0; k < n; ++k) {
        const bool nz = p.nonzero(k, m);
        v[static_cast<size_t>(k)] = nz ? 1.0f + static_cast<float>(k % 13) : 0.0f;
        if (nz) {
          at.push_back(k + 1);
          val.push_back(v[static_cast<size_t>(k)]);
        }
      }
      ASSERT_EQ(static_cast<int64_t>(at.size()), m);
      indexer* ix = nullptr;
      const int32_t dims[] = {static_cast<int32_t>(n)};
      indexer_init_whole(ix, dims);
      // Too many to gather: only the count comes back.
      expect_storage_choice(v, ix, m < full_from, false, at, val);
      indexer_release(ix);
    }
  }
}

// The gathered entries' room is kept from one count to the next: arrays of other element
// types and sizes counted in turn (small after large, large after small, dense between, and
// more non-zeros late in the walk than its first block foretold) each give exactly their own
// non-zeros, nothing left from an earlier one.
TEST_F(container, gathered_room_serves_arrays_of_other_types_and_sizes_in_turn) {
  struct turn {
    const char* what;
    char type;  // r d i q
    int32_t n;
    std::function<bool(int32_t)> nonzero;
    bool sparse;
  };
  const std::vector<turn> turns = {
      {"large reals", 'r', 600'000, [](int32_t k) { return k % 50 == 3; }, true},
      {"few reals after them", 'r', 3'000, [](int32_t k) { return k % 7 == 0; }, true},
      {"doubles", 'd', 400'000, [](int32_t k) { return k % 40 == 1; }, true},
      {"integers", 'i', 200'000, [](int32_t k) { return k % 30 == 2; }, true},
      {"long integers", 'q', 100'000, [](int32_t k) { return k % 20 == 9; }, true},
      {"dense reals", 'r', 300'000, [](int32_t k) { return k % 10 < 8; }, false},
      {"reals denser past the first block", 'r', 1'000'000,
       [](int32_t k) { return k < 65'536 ? k % 100 == 0 : k % 8 == 0; }, true},
      {"few reals again", 'r', 5'000, [](int32_t k) { return k % 9 == 4; }, true},
  };
  const auto check = [](const turn& t, auto zero) {
    using M = decltype(zero);
    std::vector<M> v(static_cast<size_t>(t.n), M{});
    std::vector<int64_t> at;
    std::vector<M> val;
    for (int32_t k = 0; k < t.n; ++k) {
      if (!t.nonzero(k)) continue;
      v[static_cast<size_t>(k)] = static_cast<M>(k % 1000 + 1) * static_cast<M>(3) - static_cast<M>(1);
      at.push_back(k + 1);
      val.push_back(v[static_cast<size_t>(k)]);
    }
    const har_test::chosen_storage<M> chosen(v, {t.n});
    EXPECT_EQ(chosen.sparse, t.sparse);
    if (!t.sparse) {
      EXPECT_EQ(chosen.entries(), nullptr);
      return;
    }
    EXPECT_EQ(chosen.dc.nnon_zero, static_cast<int64_t>(at.size()));
    ASSERT_NE(chosen.entries(), nullptr);
    EXPECT_EQ(std::vector<int64_t>(chosen.entries()->ordinal.begin(), chosen.entries()->ordinal.end()), at);
    EXPECT_EQ(chosen.entries()->value, val);
  };
  for (const turn& t : turns) {
    SCOPED_TRACE(t.what);
    switch (t.type) {
      case 'r': check(t, 0.0f); break;
      case 'd': check(t, 0.0); break;
      case 'i': check(t, int32_t{0}); break;
      default: check(t, int64_t{0}); break;
    }
  }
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
  EXPECT_TRUE(dst.owned);
  d[1] = 9.0;
  EXPECT_EQ(dst.d_dat[1], 2.0);
  EXPECT_EQ(dst.nnon_zero, 2);
  data_container_types::data_container_destroy(dst);
  data_container_types::data_container_destroy(src);
}

// The two character views see the same characters, as strings and as one vector, and
// refuse a view beyond them.
TEST_F(container, character_views_share_the_characters) {
  std::string block = "ab cdeXYZ";
  const auto strings = data_container_types::char_vec_to_chlen_pointer(block, 3, 3);
  EXPECT_EQ(strings, (std::vector<std::string_view>{"ab ", "cde", "XYZ"}));
  const std::span<char> chars = data_container_types::char_array_to_pointer(block, 4, 2);
  ASSERT_EQ(chars.size(), 8u);
  chars[0] = 'q';
  EXPECT_EQ(strings[0], "qb ");
  EXPECT_TRUE(data_container_types::char_vec_to_chlen_pointer(block, 5, 0).empty());
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { data_container_types::char_vec_to_chlen_pointer(block, 5, 2); },
           [&] { data_container_types::char_array_to_pointer(block, -1, 2); }}) {
    run_stop st = expect_stop([&] { har_test::captured(call); });
    EXPECT_THAT(st.text, HasSubstr("Character view beyond its data")) << st.text;
    core_test::fresh_run::TearDown();
    core_test::fresh_run::SetUp();
  }
}

// Ownership is the new data's own: after an owned array, a borrowed one is never deleted.
TEST_F(container, ownership_is_reset_on_each_set_data) {
  data_container dc;
  data_args own;
  own.rdat = data_container_types::owned_array<float>(2, own.owner);
  own.data_dim = std::vector<int32_t>{2};
  data_container_types::set_data(dc, own);
  EXPECT_TRUE(dc.owned);
  std::vector<float> borrowed{3, 4};
  data_args b;
  b.rdat = std::span<float>(borrowed);
  b.data_dim = std::vector<int32_t>{2};
  data_container_types::set_data(dc, b);  // lets the owned array go
  EXPECT_FALSE(dc.owned);
  data_container_types::data_container_destroy(dc);  // must leave `borrowed` alone
  EXPECT_EQ(borrowed, (std::vector<float>{3, 4}));
}

using header_info_types::header_info;
using m_dict_str_header_info::dict_str_header_info;
using m_dict_str_header_index::dict_str_header_index;

class records : public har_test::har_fixture {};

TEST_F(records, set_header_data_dimension_match_and_sparsity) {
  header_info h;
  header_info_types::info_args ia;
  ia.onfile_dim = std::vector<int32_t>{3, 1, 4};
  header_info_types::set_header_info(h, ia);
  std::vector<float> v(12, 0.0f);
  v[0] = 1;
  data_args a;
  a.rdat = std::span<float>(v);
  a.data_dim = std::vector<int32_t>{3, 4};
  header_info_types::set_header_data(&h, true, a);
  EXPECT_EQ(*h.onfile_dim, (std::vector<int32_t>{3, 1, 4}));
  // The storage of numbers is chosen at the write, from the values held then.
  EXPECT_TRUE(h.storage_at_write);
  header_info_types::choose_storage_for_write(h);
  EXPECT_TRUE(h.issparse);
  EXPECT_EQ(h.in_data.nnon_zero, 1);

  // 4 zeros of 10 stays full; 6 of 10 is sparse; never sparse when switched off.
  struct row { int zeros; bool allowed; bool sparse; };
  for (row r : {row{4, true, false}, row{6, true, true}, row{6, false, false}}) {
    qdbas1_variables.writesparseha = r.allowed;
    std::vector<float> w(10, 1.0f);
    for (int k = 0; k < r.zeros; ++k) w[static_cast<size_t>(k)] = 0.0f;
    header_info x;
    data_args b;
    b.rdat = std::span<float>(w);
    b.data_dim = std::vector<int32_t>{10};
    header_info_types::set_header_data(&x, true, b);
    header_info_types::choose_storage_for_write(x);
    EXPECT_EQ(x.issparse, r.sparse) << r.zeros;
    EXPECT_EQ(*x.onfile_dim, (std::vector<int32_t>{10}));
  }

  header_info m;
  ia.onfile_dim = std::vector<int32_t>{12};
  header_info_types::set_header_info(m, ia);
  std::string out;
  run_stop st = expect_stop([&] {
    out = har_test::captured([&] { header_info_types::set_header_data(&m, true, a); });
  });
  EXPECT_THAT(st.text, HasSubstr("Mismatch between on file dimensions and coefficient dimensions"));
  EXPECT_EQ(st.exit_code, 1);
}

TEST_F(records, generic_subheaders_friends_and_counts) {
  header_index_types::header_index hx;
  header_info* h = nullptr;
  m_str::str name;
  for (const char* want : {"0001", "0002", "0003"}) {
    h = &header_index_types::add_generic_subheader(hx, name);
    EXPECT_EQ(std::string(name.view()), want);
    EXPECT_EQ(hx.hinfo_dict.get(want), h);
  }
  EXPECT_EQ(hx.nsubhead, 3);
  h->role = m_str::str("ElAddress");
  qd_list_str::list_str friends = qd_list_str::create_list_str();
  qd_list_str::list_str_append(friends, m_str::str("0001"));
  qd_list_str::list_str_append(friends, m_str::str("0003"));
  m_str::str fname;
  EXPECT_EQ(header_index_types::get_header_friend_by_role(hx, friends, "eladdress", fname), h);
  EXPECT_EQ(std::string(fname.view()), "0003");
  qd_list_str::list_str_clear(friends);
  EXPECT_EQ(header_index_types::get_header_friend_by_role(hx, friends, "ElAddress", fname), nullptr);
  EXPECT_EQ(fname.length(), 0);
}

std::string listing(const dict_str_header_info& d) {
  std::string s;
  for (const auto& k : d.keys()) s += std::string(k.view()) + " ";
  return s;
}

// A header's subheaders are written in the order their dictionary lists them; these
// orders are those of the files the program has always written (a table of 14 buckets,
// doubling above load 0.666, newest first within a bucket).
TEST_F(records, unordered_dictionary_lists_as_files_are_written) {
  struct row { int32_t volume; std::vector<std::string> steps; std::string want; };
  const std::vector<row> rows = {
      {14, {"HNAM", "DATA", "0001", "0002", "0003"}, "0002 HNAM 0001 DATA 0003 "},
      {14, {"HNAM", "DATA", "0001", "0002", "0003", "0004", "0005", "0006", "0007", "0008", "0009", "0010", "0011",
            "0012"},
       "HNAM 0002 DATA 0008 0003 0006 0005 0007 0012 0011 0004 0001 0009 0010 "},
      {1, {"X", "Y"}, "Y X "},
      // A removal ("-") and a replacement under another spelling keep the others' places.
      {14, {"HNAM", "DATA", "0001", "0002", "0003", "0004", "0005", "0006", "0007", "0008", "-0003", "0009",
            "0010", "0011", "0012", "0013", "hnam"},
       "HNAM 0002 0013 DATA 0008 0006 0005 0007 0012 0011 0004 0001 0009 0010 "},
  };
  for (const row& r : rows) {
    dict_str_header_info d(r.volume);
    for (const std::string& k : r.steps) {
      if (k[0] == '-') {
        d.del(std::string_view(k).substr(1));
      } else {
        d.set(k, std::make_unique<header_info>());
      }
    }
    EXPECT_EQ(listing(d), r.want);
  }
}

TEST_F(records, dictionaries_replace_in_place_and_keep_case_variants) {
  // Case-blind keys: a second spelling replaces the value, keeping the first spelling.
  dict_str_header_info d(14);
  header_info& a = d.set("HNAM", std::make_unique<header_info>());
  a.role = m_str::str("first");
  d.set("hnam", std::make_unique<header_info>()).role = m_str::str("second");
  EXPECT_EQ(d.size(), 1);
  EXPECT_EQ(listing(d), "HNAM ");
  EXPECT_EQ(std::string(d.get("Hnam")->role.view()), "second");
  EXPECT_EQ(d.get("none"), nullptr);
  EXPECT_FALSE(d.haskey("HNAM "));
  d.del("hNaM");
  EXPECT_EQ(d.size(), 0);

  // A file's headers: insertion order; names equal but for case kept apart, a query
  // preferring the exact spelling, else the variant entered last.
  dict_str_header_index o(20, true, true);
  for (const char* k : {"A", "B", "C", "b"}) o.set(k, std::make_unique<header_index_types::header_index>());
  auto names = [&] {
    std::string s;
    for (auto& k : o.keys()) s += std::string(k.view());
    return s;
  };
  EXPECT_EQ(names(), "ABCb");
  EXPECT_NE(o.get("B"), o.get("b"));
  header_index_types::header_index* newest = o.get("b");
  o.set("bb", std::make_unique<header_index_types::header_index>());
  EXPECT_EQ(o.get_exact("b"), newest);
  EXPECT_EQ(o.get_exact("a"), nullptr);
  EXPECT_EQ(o.get("a"), o.get("A"));
  o.set("a", std::make_unique<header_index_types::header_index>());
  EXPECT_EQ(o.get("a"), o.get_exact("a"));
  EXPECT_NE(o.get("A"), o.get("a"));
  EXPECT_EQ(names(), "ABCbbba");
  // Replacing an exact spelling keeps its place.
  o.set("B", std::make_unique<header_index_types::header_index>());
  EXPECT_EQ(names(), "ABCbbba");
  o.del("B");
  EXPECT_EQ(names(), "ACbbba");
  o.del("b");
  o.del("A");
  o.del("C");
  EXPECT_EQ(names(), "bba");
  o.clear();
  EXPECT_EQ(o.size(), 0);
}

}  // namespace

// The header reader: indexing whole files of both layouts, on-demand reads of a
// subheader's data, copying a header between files, and damaged or foreign files.
#include <gmock/gmock.h>

#include "description_text.h"
#include "har_test_support.h"
#include "header_array/create_header_methods.h"
#include "header_array/har_files.h"
#include "header_array/header_index_types.h"
#include "header_array/putheaders_v1.h"
#include "header_array/read_header_methods.h"

using testing::HasSubstr;

namespace {

using har_stream::record_builder;
using header_index_types::header_index;
using header_info_types::header_info;

// The second unit serves as the destination file in the copying test; the other tests work on the
// first alone.
constexpr int32_t unit = 63;
constexpr int32_t unit2 = 64;

// Writers of description records at the unit's current position.
void rec(int32_t u, const record_builder& b) { ASSERT_EQ(har_stream::write_framed(u, b.payload()), 0); }
// The name goes into a field of four characters, so a longer name cannot be given here; a
// version-3 header carries its long name in an HNAM subheader instead.
void name_record(int32_t u, std::string_view name) {
  record_builder b;
  b.chars(name, 4);
  rec(u, b);
}
// The dimension count is taken from dims, so the two agree in records made here. For {3, 2} the
// payload is 4 + 2 + 4 + 70 + 4 + 8 = 92 bytes. A test that wants a false count has to build its
// record by hand, as the "lying main record" row does.
void main_record(int32_t u, std::string_view type, std::string_view storage, std::string_view lname,
                 std::vector<int32_t> dims) {
  record_builder b;
  b.chars("", 4).chars(type, 2).chars(storage, 4).chars(lname, 70).i32(static_cast<int32_t>(dims.size()));
  for (int32_t d : dims) b.i32(d);
  rec(u, b);
}
// Describes one subheader of a version-3 header in three records, in this order: its name, its
// type and dimensions, then the names of its friends. The friends record is written even when the
// list is empty, with a count of 0. The caller must write the subheader's data records straight
// after.
void subheader(int32_t u, std::string_view name, char type, std::string_view role, std::vector<int32_t> dims,
               std::vector<std::string> friends = {}) {
  record_builder n, m, f;
  n.chars("", 4).chars(name, 4);
  rec(u, n);
  m.chars("", 8).chars(std::string(1, type)).chars("t").chars("FULL").chars(role, 10).i32(static_cast<int32_t>(dims.size()));
  for (int32_t d : dims) m.i32(d);
  rec(u, m);
  f.chars("", 8).i32(static_cast<int32_t>(friends.size()));
  for (const auto& x : friends) f.chars(x, 4);
  rec(u, f);
}
// All the strings go into one record, each preceded by its own length, so they may differ in
// length. nrec counts the data records still to come, this one included.
void v3_string_data(int32_t u, int64_t nrec, std::vector<std::string> strings) {
  record_builder b;
  b.chars("", 8).i64(nrec).i64(static_cast<int64_t>(strings.size())).i64(1);
  for (const auto& s : strings) b.i32(static_cast<int32_t>(s.size())).chars(s);
  rec(u, b);
}
// nrec counts down to 1 over the records of one subheader, and first is the position, counted from
// 1, of this record's first value. Four values split as three and one are written with nrec 2,
// first 1 and then nrec 1, first 4.
void v3_real_data(int32_t u, int64_t nrec, int64_t first, std::vector<float> v) {
  record_builder b;
  b.chars("", 8).i64(nrec).i64(static_cast<int64_t>(v.size())).i64(first);
  for (float x : v) b.f32(x);
  rec(u, b);
}
// Closes a version-3 header, after its last subheader.
void end_record(int32_t u) {
  record_builder b;
  b.chars("", 4).chars("END ");
  rec(u, b);
}

class header_reader : public har_test::har_fixture {
 protected:
  // The names are copied into strings because the views refer to the local vector, which is gone
  // on return.
  std::vector<std::string> headers_of(int32_t u) {
    std::vector<m_str::str> names;
    har_files::get_headers_on_file(u, names);
    std::vector<std::string> out;
    for (const auto& n : names) out.emplace_back(n.view());
    return out;
  }
  // Gives the index's own record and not a copy, so a test can change what a later read will see.
  // Asking for a subheader that the header lacks stops the run.
  header_info* info(int32_t u, std::string_view header, std::string_view sub = "DATA") {
    return &har_files::get_subheader_info(u, header, sub);
  }
  // Writes the sample file: a 2R header, an RE header with set and element labelling, a
  // 1C header and a version-3 header with a long name.
  void write_sample(int32_t u, const std::string& file) {
    open_stream(u, file, true);
    // 2R: 3 x 2 single reals.
    name_record(u, "AB12");
    main_record(u, "2R", "FULL", "a two-dimensional real", {3, 2});
    std::vector<float> r2 = {1, 2, 3, 4, 5, 6};
    {
      header_info h_rec;
      header_info* h = &h_rec;
      data_container_types::data_args a;
      // The record refers to r2 and takes no copy, so the vector must live until the write below
      // is done.
      a.rdat = std::span<float>(r2);
      a.data_dim = std::vector<int32_t>{3, 2};
      header_info_types::set_header_data(h, true, a);
      int64_t mrl = 0;
      putheaders_v1::write_header_2r(u, h, mrl);
    }
    // RE: COEF(COM, "north":REG, COM) with 3 commodities, sparse.
    name_record(u, "REHD");
    // An RE main record carries seven dimensions whatever the number of arguments; those past the
    // third are filled with 1. Any other count is refused when the file is indexed.
    main_record(u, "RE", "SPSE", "a labelled real", {3, 1, 3, 1, 1, 1, 1});
    {
      record_builder b;
      // After the coefficient name come one set name, one status letter and one integer for each
      // argument, then the count of named elements and their names. Here that is three of each and
      // the one name "north"; the header in the KU01 test has two of each and a count of 0.
      b.chars("", 4).i32(1).logical(true).i32(3).chars("COEF", 12).logical(true);
      for (const char* s : {"COM", "REG", "COM"}) b.chars(s, 12);
      b.chars("kek").i32(0).i32(2).i32(0).i32(1).chars("north", 12);
      rec(u, b);
      // COM stands on two arguments, but its elements are written once.
      std::vector<m_str::str> com = {m_str::str("food"), m_str::str("mfg"), m_str::str("svc")};
      header_info h_rec;
      header_info* h = &h_rec;
      data_container_types::data_args a;
      a.strdat = std::span<m_str::str>(com);
      a.data_dim = std::vector<int32_t>{3};
      header_info_types::set_header_data(h, true, a);
      putheaders_v1::write_header_1c_s(u, h, 12);
      // The two non-zeros are at offsets 2 and 6 of the nine values. Their number is passed to the
      // write below, together with the sparse flag that goes with SPSE in the main record, so the
      // three must be changed together.
      std::vector<float> v = {0, 0, 7, 0, 0, 0, 8, 0, 0};
      indexing_types::indexer* ix = nullptr;
      const int32_t d[] = {3, 1, 3};
      indexing_types::indexer_init_whole(ix, d);
      har_data_write_r_r::write_header_r_r_v1(u, v, ix, 2, true);
      // Gives back the reference taken when the walk was set up.
      indexing_types::indexer_release(ix);
    }
    // 1C: 2 strings of 8 characters.
    name_record(u, "NAMS");
    // The second dimension is the length of the strings, so it must equal the width of 8 given to
    // the write below.
    main_record(u, "1C", "FULL", "names", {2, 8});
    {
      std::vector<m_str::str> s = {m_str::str("alpha"), m_str::str("be ta")};
      header_info h_rec;
      header_info* h = &h_rec;
      data_container_types::data_args a;
      a.strdat = std::span<m_str::str>(s);
      a.data_dim = std::vector<int32_t>{2};
      header_info_types::set_header_data(h, true, a);
      putheaders_v1::write_header_1c_s(u, h, 8);
    }
    // Version 3 under a long name: 0001 (long name), DATA (2 x 2 reals in two records), HNAM.
    name_record(u, "X001");
    // A V4 main record has no dimensions of its own; the subheaders carry them.
    main_record(u, "V4", "Ver4", "", {});
    // The first dimension is the length of the text: 18 characters here, and 9 for LONGERNAM
    // below.
    subheader(u, "0001", 'c', "LongName", {18, 1});
    v3_string_data(u, 1, {"a version-3 header"});
    subheader(u, "DATA", 'r', "DATA", {2, 2}, {"0001"});
    v3_real_data(u, 2, 1, {1.5f, 2.5f, 3.5f});
    v3_real_data(u, 1, 4, {4.5f});
    // The name to list the header under comes after the data, so indexing has to get past DATA
    // before it knows that X001 is called LONGERNAM.
    subheader(u, "HNAM", 'c', "HeaderName", {9, 1});
    v3_string_data(u, 1, {"LONGERNAM"});
    end_record(u);
    unit_io::flush(u);
    // Indexing starts from the unit's position, which the writing has left at the end; positions
    // count from 1.
    har_stream::set_pos(u, 1);
  }
};

TEST_F(header_reader, indexes_both_layouts_and_reads_on_demand) {
  write_sample(unit, "sample.har");
  read_header_methods::create_har_file_index(unit);
  EXPECT_EQ(headers_of(unit), (std::vector<std::string>{"AB12", "REHD", "NAMS", "LONGERNAM"}));

  header_info* d = info(unit, "REHD");
  EXPECT_EQ(d->data_type, 'r');
  EXPECT_EQ(d->onfile_dtype, "RE");
  EXPECT_TRUE(d->issparse);
  // The three arguments' dimensions remain, without the four ones that filled up the main record;
  // the middle 1, for the single element "north", is kept.
  EXPECT_EQ(*d->onfile_dim, (std::vector<int32_t>{3, 1, 3}));
  EXPECT_EQ(qd_list_str::list_str_size(d->friends_list), 3);  // long name, coefficient name, labelling

  d = info(unit, "NAMS");
  EXPECT_EQ(d->data_type, 'c');
  EXPECT_EQ(d->onfile_clen, 8);
  EXPECT_EQ(*d->onfile_dim, (std::vector<int32_t>{2}));

  d = info(unit, "LONGERNAM", "0001");
  // Unlike DATA, the long name's text is already in memory once the file is indexed.
  ASSERT_EQ(d->in_data.thisdata, 's');
  EXPECT_EQ(std::string(d->in_data.str_dat[0].view()), "a version-3 header");
  d = info(unit, "LONGERNAM");
  EXPECT_EQ(d->in_data.thisdata, ' ');  // DATA is read on demand only
  EXPECT_GT(d->data_pos, 0);

  // On-demand reads into the callers' arrays, twice for the same subheader.
  std::vector<float> ab(6);
  data_container_types::data_args a;
  a.rdat = std::span<float>(ab);
  a.data_dim = std::vector<int32_t>{3, 2};
  // Registering ties the caller's array to the header, and the read then fills it, so it has to
  // come first. The second read below needs no new registration.
  create_header_methods::register_header_data_obj(unit, "AB12", {}, a);
  read_header_methods::read_header_data(unit, "AB12");
  EXPECT_EQ(ab, (std::vector<float>{1, 2, 3, 4, 5, 6}));
  // Cleared so that values left by the first read cannot pass for those of the second, which also
  // asks in another letter case.
  ab.assign(6, 0.0f);
  read_header_methods::read_header_data(unit, "ab12");
  EXPECT_EQ(ab[5], 6.0f);

  // Filled with -1 so that the zeros expected below must come from the read: sparse storage holds
  // just the two non-zeros. The read also turns single reals into doubles, and accepts 3 x 3 for
  // the 3 x 1 x 3 on file.
  std::vector<double> re(9, -1.0);
  data_container_types::data_args b;
  b.ddat = std::span<double>(re);
  b.data_dim = std::vector<int32_t>{3, 3};
  create_header_methods::register_header_data_obj(unit, "REHD", {}, b);
  read_header_methods::read_header_data(unit, "REHD");
  EXPECT_EQ(re, (std::vector<double>{0, 0, 7, 0, 0, 0, 8, 0, 0}));

  std::vector<m_str::str> names(2);
  data_container_types::data_args c;
  c.strdat = std::span<m_str::str>(names);
  c.data_dim = std::vector<int32_t>{2};
  create_header_methods::register_header_data_obj(unit, "NAMS", {}, c);
  read_header_methods::read_header_data(unit, "NAMS");
  EXPECT_EQ(std::string(names[1].view()), "be ta");

  std::vector<float> v3(4);
  data_container_types::data_args e;
  e.rdat = std::span<float>(v3);
  e.data_dim = std::vector<int32_t>{2, 2};
  create_header_methods::register_header_data_obj(unit, "LONGERNAM", {}, e);
  read_header_methods::read_header_data(unit, "LONGERNAM");
  // The values come from two records, the last one placed by its first position of 4.
  EXPECT_EQ(v3, (std::vector<float>{1.5f, 2.5f, 3.5f, 4.5f}));

  // The element names of the known set are in the labelling subheaders.
  const header_index* hx = &har_files::get_header_index(unit, "REHD", false);
  EXPECT_EQ(hx->headerversion, 1);
  // One entry, although COM labels two of the arguments.
  EXPECT_EQ(qd_list_str::list_str_size(hx->sestructs), 1);
  EXPECT_GE(hx->max_rec_len, 48);
}

TEST_F(header_reader, headers_indexed_at_opening_are_described_as_a_full_read_describes_them) {
  write_sample(unit, "sample.har");
  unit_io::close(unit, false);
  open_stream(unit, "sample.har", false);
  read_header_methods::create_har_file_index(unit);
  // The count is checked as well, since a comparison over no headers would prove nothing.
  EXPECT_EQ(har_test::expect_described_as_full_walk(unit), 4u);
}

TEST_F(header_reader, empty_files_have_no_headers) {
  // No bytes, and one byte, which is too short to hold a record: both give an empty index and no
  // stop.
  for (const auto& content : {std::vector<std::byte>{}, std::vector<std::byte>{std::byte{7}}}) {
    write_file("empty.har", content);
    open_stream(unit, "empty.har", false);
    read_header_methods::create_har_file_index(unit);
    EXPECT_TRUE(headers_of(unit).empty());
    unit_io::close(unit, false);
  }
}

TEST_F(header_reader, same_name_twice_keeps_the_later_header_in_any_letter_case) {
  // ABCD, OTHR, abcd, OTHR holding 1, 2, 3, 4: the second OTHR replaces the first in the
  // index, and abcd replaces ABCD (one key, in its first spelling).
  open_stream(unit, "twice.har", true);
  const char* names[] = {"ABCD", "OTHR", "abcd", "OTHR"};
  for (int32_t k = 0; k < 4; ++k) {
    name_record(unit, names[k]);
    main_record(unit, "2I", "FULL", names[k], {1, 1});
    record_builder b;
    // The last integer is the header's single value, k + 1. The seven before it describe the block
    // of the array held in this record, and are all 1 for a 1 x 1 header.
    b.chars("", 4).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1).i32(k + 1);
    rec(unit, b);
  }
  har_stream::set_pos(unit, 1);
  read_header_methods::create_har_file_index(unit);
  EXPECT_EQ(headers_of(unit), (std::vector<std::string>{"ABCD", "OTHR"}));
  // abcd was written third, so every spelling of it gives 3, even Abcd, which is not on the file;
  // the second OTHR was written fourth.
  const std::pair<const char*, int32_t> cases[] = {{"ABCD", 3}, {"abcd", 3}, {"OTHR", 4}, {"Abcd", 3}};
  for (const auto& [name, value] : cases) {
    std::vector<int32_t> v(1);
    data_container_types::data_args a;
    a.idat = std::span<int32_t>(v);
    a.data_dim = std::vector<int32_t>{1, 1};
    create_header_methods::register_header_data_obj(unit, name, {}, a);
    read_header_methods::read_header_data(unit, name);
    EXPECT_EQ(v[0], value) << name;
  }
}

TEST_F(header_reader, copies_a_header_to_another_file_and_indexes_it) {
  write_sample(unit, "in.har");
  read_header_methods::create_har_file_index(unit);
  open_stream(unit2, "out.har", true);
  // The new file is still empty, but it needs an index before the copying, as lookups on a unit
  // without one stop the run.
  read_header_methods::create_har_file_index(unit2);
  read_header_methods::transfer_header("REHD", unit, unit2);
  read_header_methods::transfer_header("LONGERNAM", unit, unit2);  // the last header of the file
  // The copying itself has entered both headers in the destination's index; unit2 is not indexed
  // again.
  EXPECT_EQ(headers_of(unit2), (std::vector<std::string>{"REHD", "LONGERNAM"}));
  EXPECT_TRUE(har_files::file_has_header(unit2, "rehd"));

  std::vector<float> re(9);
  data_container_types::data_args b;
  b.rdat = std::span<float>(re);
  b.data_dim = std::vector<int32_t>{3, 1, 3};
  create_header_methods::register_header_data_obj(unit2, "REHD", {}, b);
  read_header_methods::read_header_data(unit2, "REHD");
  EXPECT_EQ(re[6], 8.0f);

  std::string out;
  run_stop st = har_test::expect_stop([&] {
    out = har_test::captured([&] { read_header_methods::transfer_header("REHD", unit, unit2); });
  });
  EXPECT_THAT(st.text, HasSubstr("Header already on Outfile upon transfer")) << st.text;
}

// Files that are not header-array files, or are damaged, stop with a clear message.
TEST_F(header_reader, foreign_and_damaged_files) {
  struct row {
    std::string what;
    std::function<void()> make;  // writes bad.har through the unit
    std::string text;
    std::string line;  // an output line expected, or empty
    int exit_code;
  };
  // Makes a file that ends after its main record, so the stop must come from that record and not
  // from any data. The type is captured by value, because the returned function runs later, in the
  // loop below.
  auto main_only = [this](std::string type) {
    return [this, type] {
      name_record(unit, "HEAD");
      main_record(unit, type, "FULL", "", {2, 2});
    };
  };
  const std::vector<row> rows = {
      {"text file", [this] {
         record_builder b;
         b.chars("This is a text file, not a header-array file.\n");
         // Written as bare bytes without a record frame, so the reader meets letters where a
         // record length belongs.
         ASSERT_EQ(har_stream::write_bytes(unit, 0, b.payload()), 0);
       }, "Not a header array file or corrupted file ", "", 1},
      {"newer version", main_only("V5"), "This program is too old to deal with files header Type V5",
       "A more recent version of this program is required to read files containing version 5 Headers.", 1},
      {"unknown type", main_only("VX"), "Unknown Header Type VX", "", 1},
      {"earlier attempt", main_only("DE"), "Found previous attempted version DE", "", 1},
      {"wrong dimension count", main_only("RE"), "Number of dimensions on Header /= 7", "", 1},
      {"truncated data", [this] {
         name_record(unit, "HEAD");
         main_record(unit, "2I", "FULL", "", {2, 2});
         record_builder b;
         b.chars("", 4).i32(1).i32(2).i32(2).i32(1).i32(2).i32(1).i32(2).i32(1).i32(2).i32(3).i32(4);
         std::vector<std::byte> bytes = har_test::framed(b);
         // The record is framed whole and then loses its last ten bytes, so the length at its
         // front promises more than the file holds.
         bytes.resize(bytes.size() - 10);
         ASSERT_EQ(har_stream::write_bytes(unit, 0, bytes), 0);
       }, "E-End of file during read", "", 1},
      {"lying main record", [this] {
         name_record(unit, "HEAD");
         record_builder b;
         // Claims a million dimensions and holds none. The record's own frame is right, so the
         // count has to be checked against the record length.
         b.chars("", 4).chars("2R").chars("FULL").chars("", 70).i32(1000000);
         rec(unit, b);
       }, "E-Record length mismatch", "", 1},
      {"records to come 3 2 2", [this] {
         name_record(unit, "HEAD");
         main_record(unit, "V4", "Ver4", "", {});
         subheader(unit, "DATA", 'r', "DATA", {3});
         // The counts of records to come should run 3, 2, 1. The positions 1, 2, 3 are right,
         // which leaves the third count as the one thing wrong.
         v3_real_data(unit, 3, 1, {1});
         v3_real_data(unit, 2, 2, {2});
         v3_real_data(unit, 2, 3, {3});
         end_record(unit);
       }, "nrec problem", "", 1},
      {"negative data record length", [this] {
         name_record(unit, "HEAD");
         main_record(unit, "2I", "FULL", "", {1, 1});
         record_builder b;
         // The first integer stands where the record's front length belongs, so the bytes are
         // written without a frame.
         b.i32(-40).i32(0).i32(0);
         ASSERT_EQ(har_stream::write_bytes(unit, 0, b.payload()), 0);
       }, "E-Record length mismatch", "", 1},
      {"bad argument status", [this] {
         name_record(unit, "HEAD");
         main_record(unit, "RE", "FULL", "", {2, 1, 1, 1, 1, 1, 1});
         record_builder b;
         // The status letter x is the fault here; the dimension count of seven is correct, so that
         // the reader gets as far as the labelling record.
         b.chars("", 4).i32(0).logical(true).i32(1).chars("C", 12).logical(true).chars("S", 12).chars("x").i32(0).i32(0);
         rec(unit, b);
       }, "Bad ArgStatus", "", 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    open_stream(unit, "bad.har", true);
    r.make();
    unit_io::flush(unit);
    har_stream::set_pos(unit, 1);
    auto [st, out] = har_test::stop_and_output([&] { read_header_methods::create_har_file_index(unit); });
    // Trailing blanks of the expected text are dropped before comparing: the position of the last
    // non-blank plus one is the length kept.
    EXPECT_THAT(st.text, HasSubstr(r.text.substr(0, r.text.find_last_not_of(' ') + 1))) << st.text;
    EXPECT_EQ(st.exit_code, r.exit_code);
    if (!r.line.empty()) {
      EXPECT_THAT(out, HasSubstr(r.line)) << "[" << out << "]";
    }
    unit_io::close(unit, false);
    // The stop leaves run state behind, so each row begins a fresh run with no index. The unit is
    // closed first, as the next row creates bad.har again on the same unit.
    core_test::fresh_run::TearDown();
    core_test::fresh_run::SetUp();
    har_files::reset_for_tests();
  }
}

TEST_F(header_reader, a_set_known_once_and_unknown_once_is_reported_and_indexing_goes_on) {
  open_stream(unit, "ku.har", true);
  name_record(unit, "KU01");
  main_record(unit, "RE", "FULL", "", {2, 2, 1, 1, 1, 1, 1});
  record_builder b;
  b.chars("", 4).i32(1).logical(true).i32(2).chars("C", 12).logical(true);
  // The same set stands on both arguments, known (k) on the first and unknown (u) on the second.
  // Its two element names are written once, after this record.
  b.chars("SET", 12).chars("SET", 12).chars("ku").i32(0).i32(0).i32(0);
  rec(unit, b);
  std::vector<m_str::str> el = {m_str::str("a"), m_str::str("b")};
  header_info h_rec;
  header_info* h = &h_rec;
  data_container_types::data_args a;
  a.strdat = std::span<m_str::str>(el);
  a.data_dim = std::vector<int32_t>{2};
  header_info_types::set_header_data(h, true, a);
  putheaders_v1::write_header_1c_s(unit, h, 12);
  std::vector<float> v = {1, 2, 3, 4};
  indexing_types::indexer* ix = nullptr;
  const int32_t d[] = {2, 2};
  indexing_types::indexer_init_whole(ix, d);
  har_data_write_r_r::write_header_r_r_v1(unit, v, ix, 4, false);
  indexing_types::indexer_release(ix);
  har_stream::set_pos(unit, 1);
  // There is no expected stop around this call: the inconsistency is printed, and the header is
  // still indexed with its full dimensions.
  const std::string out = har_test::captured([&] { read_header_methods::create_har_file_index(unit); });
  EXPECT_THAT(out, HasSubstr(" Set 'SET' on File was defined multiple times but elements status is inconsistent")) << out;
  EXPECT_THAT(out, HasSubstr(" Program will continue but you might want to investigate Header 'KU01'."));
  EXPECT_EQ(headers_of(unit), (std::vector<std::string>{"KU01"}));
  EXPECT_EQ(*info(unit, "KU01")->onfile_dim, (std::vector<int32_t>{2, 2}));
}

TEST_F(header_reader, data_positions_must_be_on_file) {
  write_sample(unit, "s.har");
  read_header_methods::create_har_file_index(unit);
  // Damages the index entry and leaves the file intact, so the stop must come from the check on
  // the position when the data are read.
  info(unit, "AB12")->data_pos = -1;
  std::string out;
  run_stop st = har_test::expect_stop([&] {
    out = har_test::captured([&] { read_header_methods::read_header_data(unit, "AB12"); });
  });
  EXPECT_THAT(st.text, HasSubstr("POS <0")) << st.text;
}

}  // namespace

// Block copiers: packed and in-place copies of blocks, through subset maps and
// intertemporal shifts, the input checks, conversions and the string copier.
#include <cmath>
#include <gmock/gmock.h>
#include <limits>

#include "har_test_support.h"
#include "header_array/har_data_write_v3.h"

using testing::HasSubstr;

namespace {

using i64v = std::vector<int64_t>;
using i32v = std::vector<int32_t>;

class block_copiers : public har_test::har_fixture {};

// A block description; the subset tables default to empty.
struct block {
  // With no dimensions the block is a single value.
  int32_t acdim = 0;
  // For each dimension, nssmap gives 0 for no subset, a positive count of maps to chain, or -1 for
  // an intertemporal shift. ssdecn lists the numbers of the subsets used.
  i32v nssmap, ssdecn;
  // ssmp holds the maps end to end; ssmpst gives the 1-based start of each subset's map in it and
  // ssios its shift, both looked up by subset number. stpos and num select the block, and dim and
  // dimout are the source and target extents.
  i64v ssmp, ssmpst, ssios, num, dim, stpos, dimout;
};

// Each value equals its own 1-based position, so an expected result reads directly as the list of
// source positions copied.
std::vector<float> ramp(size_t n) {
  std::vector<float> v(n);
  for (size_t k = 0; k < n; ++k) v[k] = static_cast<float>(k + 1);
  return v;
}

// sizeout is passed apart from dst, so a test can claim a target size that differs from the real
// one.
void copy_rr(const block& b, std::string_view style, const std::vector<float>& src, int64_t sizeout, int64_t stposout,
             std::vector<float>& dst) {
  har_data_write_r_r::copy_header_r_r(b.acdim, style, b.nssmap, b.ssdecn, b.ssmp, b.ssmpst, b.ssios, b.num, b.dim,
                                      b.stpos, src, b.dimout, sizeout, stposout, dst);
}

TEST_F(block_copiers, packed_and_in_place_blocks) {
  const std::vector<float> src = ramp(12);
  block b;
  b.acdim = 2;
  b.nssmap = {0, 0};
  b.dim = {4, 3};
  b.stpos = {2, 1};
  b.num = {2, 3};
  b.dimout = {4, 3};
  std::vector<float> packed(10, 0.0f);
  copy_rr(b, "nogaps", src, 10, 5, packed);
  // The first dimension varies fastest. Rows 2 and 3 of the three columns are positions 2, 3, 6,
  // 7, 10 and 11, written without holes from target position 5.
  EXPECT_EQ(packed, (std::vector<float>{0, 0, 0, 0, 2, 3, 6, 7, 10, 11}));
  std::vector<float> gaps(12, -1.0f);
  // Trailing blanks in the style are accepted. With gaps, values keep their source coordinates and
  // the target elements between them are left untouched, hence the remaining -1.
  copy_rr(b, "gaps  ", src, 12, 1, gaps);
  EXPECT_EQ(gaps, (std::vector<float>{-1, 2, 3, -1, -1, 6, 7, -1, -1, 10, 11, -1}));
  // Every dimension used whole: one run, the whole source in order.
  block w;
  w.acdim = 2;
  w.nssmap = {0, 0};
  w.dim = w.num = w.dimout = {4, 3};
  w.stpos = {1, 1};
  std::vector<float> all(12, 0.0f);
  copy_rr(w, "nogaps", src, 12, 1, all);
  EXPECT_EQ(all, src);
  // A single value.
  block s;
  std::vector<float> one(3, 0.0f);
  // Source position 1 goes to target position 2, the start given by stposout.
  copy_rr(s, "gaps", src, 3, 2, one);
  EXPECT_EQ(one, (std::vector<float>{0, 1, 0}));
  // A count of 1 in a dimension whose target extent is larger passes the checks.
  block c1;
  c1.acdim = 2;
  c1.nssmap = {0, 0};
  c1.dim = {4, 3};
  c1.stpos = {1, 2};
  c1.num = {4, 1};
  c1.dimout = {4, 5};
  std::vector<float> wide(20, 0.0f);
  copy_rr(c1, "gaps", src, 20, 1, wide);
  // Column 2 of the source holds 5 to 8. It lands in column 2 of the target, at indexes 4 to 7,
  // since both arrays have columns of four.
  EXPECT_EQ(wide[4], 5.0f);
  EXPECT_EQ(wide[7], 8.0f);
}

TEST_F(block_copiers, subset_maps_and_intertemporal_shifts) {
  const std::vector<float> src = ramp(4);
  block m;
  m.acdim = 1;
  m.nssmap = {1};
  m.ssdecn = {2};
  m.ssmp = {3, 1, 4};
  // Only subset 2 is named in ssdecn, so the 99 standing for subset 1 must never be used as a
  // start. Subset 2 begins at entry 1 of ssmp and maps 1, 2, 3 to 3, 1, 4.
  m.ssmpst = {99, 1};
  m.ssios = {0, 0};
  m.stpos = {1};
  m.num = {3};
  m.dim = {4};
  m.dimout = {4};
  std::vector<float> packed(3, 0.0f);
  copy_rr(m, "nogaps", src, 3, 1, packed);
  EXPECT_EQ(packed, (std::vector<float>{3, 1, 4}));
  std::vector<float> placed(4, 0.0f);
  copy_rr(m, "gaps", src, 4, 1, placed);
  // With gaps a value lands at its mapped source position, not at its place in the subset;
  // position 2 is not in the map and keeps its 0.
  EXPECT_EQ(placed, (std::vector<float>{1, 0, 3, 4}));
  // A chain of two maps applies its first subset first: 1 -> 2 -> 1 and 2 -> 1 -> 3.
  block chain = m;
  chain.nssmap = {2};
  chain.ssdecn = {1, 2};
  chain.ssmp = {2, 1, 3, 1, 4};
  // Subset 1 owns entries 1 and 2 of ssmp, the map 2, 1; subset 2 starts at entry 3 with the map
  // 3, 1, 4.
  chain.ssmpst = {1, 3};
  chain.num = {2};
  std::vector<float> two(2, 0.0f);
  copy_rr(chain, "nogaps", src, 2, 1, two);
  EXPECT_EQ(two, (std::vector<float>{1, 3}));
  // An intertemporal subset shifts the start; it may start beyond 1.
  block shift;
  shift.acdim = 1;
  shift.nssmap = {-1};
  shift.ssdecn = {1};
  shift.ssmpst = {1};
  shift.ssios = {2};
  shift.stpos = {1};
  shift.num = {2};
  shift.dim = {4};
  std::vector<float> shifted(2, 0.0f);
  copy_rr(shift, "nogaps", src, 2, 1, shifted);
  // Start 1 plus shift 2 gives source position 3, so two values are 3 and 4. No target extents are
  // given, and the packed copy works without them.
  EXPECT_EQ(shifted, (std::vector<float>{3, 4}));
  // A start of 2 is allowed with a shift, though it is refused with a map: 2 + 2 reaches position
  // 4, the last one.
  shift.stpos = {2};
  shift.num = {1};
  copy_rr(shift, "nogaps", src, 2, 1, shifted);
  EXPECT_EQ(shifted[0], 4.0f);
}

// The coordinates checked are the mapped ones: a map or a shift that leads past the source
// stops before anything is copied, though the unmapped block lies inside it.
TEST_F(block_copiers, mapped_positions_are_checked) {
  const std::vector<float> src = ramp(4);
  block m;
  m.acdim = 1;
  m.nssmap = {1};
  m.ssdecn = {2};
  m.ssmp = {3, 9, 4};  // position 9 of a 4-element source
  m.ssmpst = {99, 1};
  m.ssios = {0, 0};
  m.stpos = {1};
  m.num = {3};
  m.dim = {4};
  m.dimout = {4};
  block shift;
  shift.acdim = 1;
  shift.nssmap = {-1};
  shift.ssdecn = {1};
  shift.ssmpst = {1};
  shift.ssios = {2};  // start 1 + 2: three values reach position 5
  shift.stpos = {1};
  shift.num = {3};
  shift.dim = {4};
  for (const block* b : {&m, &shift}) {
    std::vector<float> out(3, -1.0f);
    auto [st, text] = har_test::stop_and_output([&] { copy_rr(*b, "nogaps", src, 3, 1, out); });
    EXPECT_EQ(st.exit_code, 4) << text;
    // In both blocks the first position is valid, 3, and a later one is not. Checking while
    // copying would already have replaced the first -1.
    EXPECT_EQ(out, std::vector<float>(3, -1.0f));
  }
}

TEST_F(block_copiers, empty_blocks_and_input_checks) {
  const std::vector<float> src = ramp(12);
  block b;
  b.acdim = 2;
  b.nssmap = {0, 0};
  b.dim = {4, 3};
  b.stpos = {2, 1};
  b.num = {2, 0};
  b.dimout = {4, 3};
  std::vector<float> dst(12, -1.0f);
  // The upper-case style here and the unknown one below would stop a block that holds values; the
  // empty block returns before the style is looked at.
  copy_rr(b, "GAPS", src, 12, 1, dst);  // empty: no test at all
  b.num = {2, 3, 0};                    // a zero beyond acdim empties the block too
  copy_rr(b, "bad", src, 12, 1, dst);
  EXPECT_EQ(dst, std::vector<float>(12, -1.0f));
  // From here the block is valid again, so each row below spoils one thing.
  b.num = {2, 3};
  struct row {
    const char* what;
    std::function<void(block&)> change;
    const char* style;
    int64_t sizeout;
    const char* message;
    const char* rname;
  };
  // The limits are missed narrowly: 11 elements against 4 x 3 = 12, and a start of 4 with two
  // values reaching 5 in an extent of 4. In the last row 15 = 5 x 3, so the size is sufficient and
  // the stop comes from the extent 5 against 4.
  const std::vector<row> rows = {
      {"case of the style", [](block&) {}, "GAPS", 12, "Invalid Copy Style", "copy_Header_r_r"},
      {"target one short", [](block&) {}, "gaps", 11, "OutArray to small for Ccopy", "copy_Header_r_r"},
      {"beyond the source", [](block& x) { x.stpos = {4, 1}; }, "nogaps", 12, "Out of Range input Carray", ""},
      {"mapped from 2", [](block& x) { x.nssmap = {1, 0}; }, "nogaps", 12, "no mapping allowed with CStPos/=1", ""},
      {"count above target", [](block& x) { x.dimout = {1, 3}; }, "gaps", 12, "Out of range COutarray", ""},
      {"target larger", [](block& x) { x.dimout = {5, 3}; }, "gaps", 15, "OutArray larger than CInArray in 'gaps'", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    block x = b;
    // These tables make a valid identity map for the row that turns mapping on, so that it stops
    // because of its start of 2 and not because of a bad map.
    x.ssdecn = {1};
    x.ssmp = {1, 2, 3, 4};
    x.ssmpst = {1};
    x.ssios = {0};
    r.change(x);
    std::vector<float> out(static_cast<size_t>(r.sizeout), 0.0f);
    auto [st, text] = har_test::stop_and_output([&] { copy_rr(x, r.style, src, r.sizeout, 1, out); });
    EXPECT_EQ(st.exit_code, 4);
    EXPECT_THAT(text, HasSubstr(r.message)) << text;
    EXPECT_THAT(text, HasSubstr("copy_Header_r_r")) << text;
  }
  // The check's own name whatever the member; the style check names the member.
  std::vector<double> d(12);
  auto [st, text] = har_test::stop_and_output([&] {
    har_data_write_i_d::copy_header_i_d(2, "Gaps", b.nssmap, {}, {}, {}, {}, b.num, b.dim, b.stpos,
                                        std::vector<int32_t>(12, 1), b.dimout, 12, 1, d);
  });
  EXPECT_THAT(text, HasSubstr("copy_Header_i_d")) << text;
  // Stepping beyond the target array given is refused, whatever sizeoutarray claims.
  std::vector<float> small(3);
  // The claimed size of 12 would hold the six values, but the array has room for three; it must
  // come back unchanged.
  auto [st2, text2] = har_test::stop_and_output([&] { copy_rr(b, "nogaps", src, 12, 1, small); });
  EXPECT_EQ(st2.exit_code, 4);
  EXPECT_EQ(small, std::vector<float>(3, 0.0f));
}

TEST_F(block_copiers, conversions_and_strings) {
  block w;
  w.acdim = 1;
  w.nssmap = {0};
  w.dim = w.num = w.dimout = {4};
  w.stpos = {1};
  const std::vector<double> d = {1e300, 2.4999999999, -2.5, std::numeric_limits<double>::quiet_NaN()};
  std::vector<float> f(4);
  har_data_write_d_r::copy_header_d_r(1, "nogaps", w.nssmap, {}, {}, {}, {}, w.num, w.dim, w.stpos, d, w.dimout, 4, 1,
                                      f);
  // A double too large for single precision becomes infinity and does not stop the run.
  EXPECT_TRUE(std::isinf(f[0]) && f[0] > 0);
  EXPECT_EQ(f[1], 2.5f);
  std::vector<int32_t> i(4);
  har_data_write_d_i::copy_header_d_i(1, "nogaps", w.nssmap, {}, {}, {}, {}, w.num, w.dim, w.stpos, d, w.dimout, 4, 1,
                                      i);
  // The value just below 2.5 gives 3, as it does when narrowed to single precision, where it is
  // exactly 2.5, and then rounded half away from zero; rounding the double directly would give 2.
  // Values that do not fit, and NaN, give the smallest integer.
  EXPECT_EQ(i, (std::vector<int32_t>{std::numeric_limits<int32_t>::min(), 3, -3, std::numeric_limits<int32_t>::min()}));
  const std::vector<int32_t> big = {16777217, -1, 0, 5};
  har_data_write_i_r::copy_header_i_r(1, "gaps", w.nssmap, {}, {}, {}, {}, w.num, w.dim, w.stpos, big, w.dimout, 4, 1,
                                      f);
  // 16777217 is 2^24 + 1, which single precision cannot hold, so it becomes the neighbour
  // 16777216.
  EXPECT_EQ(f[0], 16777216.0f);

  std::vector<m_str::str> s = {m_str::str("a"), m_str::str("bb"), m_str::str("ccc"), m_str::str("d")};
  std::vector<m_str::str> t(4, m_str::str("old"));
  block sb = w;
  sb.stpos = {2};
  sb.num = {2};
  har_data_write_s_c::copy_header_s_s(1, "gaps", sb.nssmap, {}, {}, {}, {}, sb.num, sb.dim, sb.stpos, s, sb.dimout, 4, 1,
                                      t);
  // Unlike the copier of reals, this one empties the target elements outside the block, so the old
  // text is gone from both ends.
  EXPECT_EQ(t[0].length(), 0);
  EXPECT_EQ(t[1].view(), "bb");
  EXPECT_EQ(t[2].view(), "ccc");
  EXPECT_EQ(t[3].length(), 0);
  s[1] = m_str::str("changed");
  EXPECT_EQ(t[1].view(), "bb");  // an independent copy
  // An empty block copies nothing, yet the target strings are still emptied.
  sb.num = {0};
  std::vector<m_str::str> u(2, m_str::str("keep?"));
  har_data_write_s_c::copy_header_s_s(1, "gaps", sb.nssmap, {}, {}, {}, {}, sb.num, sb.dim, sb.stpos, s, sb.dimout, 2, 1,
                                      u);
  EXPECT_EQ(u[0].length() + u[1].length(), 0);
  std::string chars = "abcdefgh", cout(4, '.');
  block cb;
  cb.acdim = 2;
  cb.nssmap = {0, 0};
  cb.dim = {4, 2};
  cb.num = {2, 2};
  cb.stpos = {1, 1};
  har_data_write_c_c::copy_header_c_c(2, "nogaps", cb.nssmap, {}, {}, {}, {}, cb.num, cb.dim, cb.stpos,
                                      std::span<const char>(chars.data(), 8), {}, 4, 1, std::span<char>(cout.data(), 4));
  // Seen as two columns, abcd and efgh, the block takes the first two characters of each and packs
  // them.
  EXPECT_EQ(cout, "abef");
}

}  // namespace

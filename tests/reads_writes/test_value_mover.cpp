// The value mover end to end: headers written with their labels and read back by the
// coefficient reader, text arrays through the text-data engine, the terminal, copies into
// caller arrays, restrictions to subsets and elements, and the refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "command_file/run_settings.h"
#include "core/mzdebg.h"
#include "model_tables/scratch_files.h"
#include "reads_writes/coefficient_value_writer.h"
#include "statements/wncnsi.h"
#include "../support/value_fixture.h"
#include "model_tables/value_writer_services.h"
#include "statements/statements_hooks.h"
#include "reads_writes/reads_writes_hooks.h"
#include "coefficients/coefficient_services.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using kopa_test::ValueTest;
using kopa_test::open_har;
using kopa_test::store_of_test;

class ValueMover : public ValueTest {};

// V(COM,REG) as "har" and "han", each read back into a fresh coefficient; the file passes
// the independent layout check, the labels name the coefficient and its sets.
TEST_F(ValueMover, HeadersWrittenAndReadBack) {
  fill_reals(V);
  auto har = request(V, "har", unit, "VVAL");
  har.speclname = "Values by commodity and region";
  auto han = request(V, "han", unit, "VNOL");
  const auto w = write_har("v.har", {har, han});
  ASSERT_FALSE(w.stopped) << w.out;
  EXPECT_TRUE(layout_sound("v.har"));

  const auto labels = labels_of("v.har", "VVAL", {3, 2});
  EXPECT_TRUE(labels.coeffdimknown);
  EXPECT_EQ(fixed_field::rtrim(labels.csname), "V");
  EXPECT_EQ(fixed_field::rtrim(labels.setnames[0]), "COM");
  EXPECT_EQ(fixed_field::rtrim(labels.setnames[1]), "REG");
  EXPECT_FALSE(labels_of("v.har", "VNOL", {3, 2}).coeffdimknown);

  for (const char* h : {"VVAL", "VNOL"}) {
    store_of_test.reals[V].assign(6, 0.0f);
    const auto r = read_har("v.har", h, V, {COM, REG});
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_THAT(store_of_test.reals[V], ElementsAre(1, 2, 3, 4, 5, 6)) << h;
  }
}

// Restricted writes carry only the selected block: a subset through its map, an element
// fixed, an intertemporal subset through its offset; reading the block back over the same
// restriction fills exactly those positions.
TEST_F(ValueMover, RestrictedBlocksGoAndComeBack) {
  fill_reals(V);
  fill_reals(P);
  auto sub = request(V, "har", unit, "VSUB");
  restrict_to(sub, {SUB, REG}, {0, 2});
  auto late = request(P, "har", unit, "PLAT");
  restrict_to(late, {LATE}, {0});
  ASSERT_FALSE(write_har("r.har", {sub, late}).stopped);
  EXPECT_TRUE(layout_sound("r.har"));

  store_of_test.reals[V].assign(6, -1.0f);
  store_of_test.reals[P].assign(4, -1.0f);
  ASSERT_FALSE(read_har("r.har", "VSUB", V, {SUB, REG}, {0, 2}).stopped);
  // (c1,south) = 4 and (c3,south) = 6; the rest untouched.
  EXPECT_THAT(store_of_test.reals[V], ElementsAre(-1, -1, -1, 4, -1, 6));
  ASSERT_FALSE(read_har("r.har", "PLAT", P, {LATE}).stopped);
  EXPECT_THAT(store_of_test.reals[P], ElementsAre(-1, -1, 3, 4));
  const auto labels = labels_of("r.har", "VSUB", {2});
  EXPECT_EQ(fixed_field::rtrim(labels.setnames[0]), "SUB");
  EXPECT_EQ(labels.argstatus[1], 'e');
  EXPECT_EQ(labels.argelno[1], 2);
}

// A scalar and a string coefficient as headers, read back.
TEST_F(ValueMover, ScalarsAndStrings) {
  fill_reals(S);
  coefficient_services.mzal1c(T, errmes);
  const std::string text = "apple bananacherry";
  std::copy(text.begin(), text.end(), store_of_test.chars[T].begin());
  ASSERT_FALSE(write_har("s.har", {request(S, "har", unit, "SCAL"), request(T, "har", unit, "TEXT")}).stopped);
  EXPECT_TRUE(layout_sound("s.har"));
  store_of_test.reals[S] = {0.0f};
  store_of_test.chars[T].assign(18, '.');
  ASSERT_FALSE(read_har("s.har", "SCAL", S, {}).stopped);
  EXPECT_THAT(store_of_test.reals[S], ElementsAre(1));
  ASSERT_FALSE(read_har("s.har", "TEXT", T, {COM}).stopped);
  EXPECT_EQ(std::string(store_of_test.chars[T].begin(), store_of_test.chars[T].end()), text);
}

// Text arrays through the text-data engine: the file written by "txt" is read back by the
// coefficient reader, which returns the file's order word; "ter" writes the same array to
// the terminal; a DISPLAY of a string coefficient becomes a text array.
TEST_F(ValueMover, TextTargets) {
  fill_reals(V);
  std::string iomsg;
  unit_io::open_options o;
  o.status = "replace";
  ASSERT_EQ(unit_io::open(unit, file("v.txt").string(), o, iomsg), 0) << iomsg;
  const auto w = kopa_test::run_captured([&] { value_mover::mzwcvva(request(V, "txt"), errmes); });
  unit_io::close(unit, false);
  ASSERT_FALSE(w.stopped) << w.out;
  const auto lines = kopa_test::read_lines(file("v.txt"));
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(kopa_test::read_file(file("v.txt")), HasSubstr("3 2  real row_order;"));

  store_of_test.reals[V].assign(6, 0.0f);
  o.status = "old";
  o.action = "read";
  ASSERT_EQ(unit_io::open(unit, file("v.txt").string(), o, iomsg), 0) << iomsg;
  std::string txoo = "   ";
  const auto r = kopa_test::run_captured(
      [&] { mzrdpcu(unit, 't', "", "cs", V, {COM, REG}, {}, false, "wfnn", false, txoo, errmes); });
  unit_io::close(unit, false);
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_THAT(store_of_test.reals[V], ElementsAre(1, 2, 3, 4, 5, 6));
  EXPECT_EQ(txoo, "row");

  const auto t = kopa_test::run_captured([&] { value_mover::mzwcvva(request(V, "ter", 99), errmes); });
  ASSERT_FALSE(t.stopped) << t.out;
  EXPECT_THAT(t.out, HasSubstr("3 2  real row_order;"));

  coefficient_services.mzal1c(T, errmes);
  const std::string text = "apple bananacherry";
  std::copy(text.begin(), text.end(), store_of_test.chars[T].begin());
  o = unit_io::open_options{};
  o.status = "replace";
  ASSERT_EQ(unit_io::open(unit, file("t.txt").string(), o, iomsg), 0) << iomsg;
  const auto d = kopa_test::run_captured([&] { value_mover::mzwcvva(request(T, "dsp"), errmes); });
  unit_io::close(unit, false);
  ASSERT_FALSE(d.stopped) << d.out;
  EXPECT_THAT(kopa_test::read_lines(file("t.txt")), testing::IsSupersetOf({" 3  strings length 6 ;", "apple   !  c1", "banana  !  c2", "cherry  !  c3"}));
}

// A text array restricted to a subset and an intertemporal subset goes out through the
// subset maps and comes back into the same positions.
TEST_F(ValueMover, RestrictedTextArrays) {
  fill_reals(V);
  fill_reals(P);
  auto sub = request(V, "txt");
  restrict_to(sub, {SUB, REG}, {0, 0});
  auto late = request(P, "txt");
  restrict_to(late, {LATE}, {0});
  std::string iomsg;
  unit_io::open_options o;
  o.status = "replace";
  ASSERT_EQ(unit_io::open(unit, file("r.txt").string(), o, iomsg), 0) << iomsg;
  const auto w = kopa_test::run_captured([&] {
    value_mover::mzwcvva(sub, errmes);
    value_mover::mzwcvva(late, errmes);
  });
  unit_io::close(unit, false);
  ASSERT_FALSE(w.stopped) << w.out;
  store_of_test.reals[V].assign(6, -1.0f);
  store_of_test.reals[P].assign(4, -1.0f);
  o.status = "old";
  o.action = "read";
  ASSERT_EQ(unit_io::open(unit, file("r.txt").string(), o, iomsg), 0) << iomsg;
  std::string txoo;
  const auto r = kopa_test::run_captured([&] {
    mzrdpcu(unit, 't', "", "cs", V, {SUB, REG}, {}, false, "wfnn", false, txoo, errmes);
    mzrdpcu(unit, 't', "", "cs", P, {LATE}, {}, false, "wfnn", false, txoo, errmes);
  });
  unit_io::close(unit, false);
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_THAT(store_of_test.reals[V], ElementsAre(1, -1, 3, 4, -1, 6));
  EXPECT_THAT(store_of_test.reals[P], ElementsAre(-1, -1, 3, 4));
}

// Comment lines ahead of a text array name the array with its sets and elements; the
// array that follows is read back.
TEST_F(ValueMover, CommentLinesAheadOfTextArrays) {
  fill_reals(V);
  auto r = request(V, "txt");
  restrict_to(r, {SUB, REG}, {0, 1});
  r.writetextarrayheading = true;
  std::string iomsg;
  unit_io::open_options o;
  o.status = "replace";
  ASSERT_EQ(unit_io::open(unit, file("c.txt").string(), o, iomsg), 0) << iomsg;
  const auto w = kopa_test::run_captured([&] { value_mover::mzwcvva(r, errmes); });
  unit_io::close(unit, false);
  ASSERT_FALSE(w.stopped) << w.out;
  const std::string text = kopa_test::read_file(file("c.txt"));
  EXPECT_THAT(text, HasSubstr("V(SUB,\"north\")")) << text;
  store_of_test.reals[V].assign(6, 0.0f);
  o.status = "old";
  o.action = "read";
  ASSERT_EQ(unit_io::open(unit, file("c.txt").string(), o, iomsg), 0) << iomsg;
  std::string txoo;
  const auto b = kopa_test::run_captured(
      [&] { mzrdpcu(unit, 't', "", "cs", V, {SUB, REG}, {0, 1}, false, "wfnn", false, txoo, errmes); });
  unit_io::close(unit, false);
  ASSERT_FALSE(b.stopped) << b.out;
  EXPECT_THAT(store_of_test.reals[V], ElementsAre(1, 0, 3, 0, 0, 0));
}

// Copies into caller arrays: "arr-gaps" keeps each value's place in the whole array,
// "arr-nogaps" packs the selected block; integers go into an integer array, or into a
// real one only when asked.
TEST_F(ValueMover, CallerArrays) {
  fill_reals(V);
  std::vector<float> out(6, 0.0f);
  auto gaps = request(V, "arr-gaps");
  restrict_to(gaps, {SUB, REG}, {0, 0});
  gaps.outarray = out;
  value_mover::mzwcvva(gaps, errmes);
  EXPECT_THAT(out, ElementsAre(1, 0, 3, 4, 0, 6));

  std::vector<double> packed(4, 0.0);
  auto nogaps = request(V, "arr-nogaps");
  restrict_to(nogaps, {SUB, REG}, {0, 0});
  nogaps.copytooutarraydbl = true;
  nogaps.outarraydbl = packed;
  value_mover::mzwcvva(nogaps, errmes);
  EXPECT_THAT(packed, ElementsAre(1, 3, 4, 6));

  coefficient_services.mzal1c(N, errmes);
  store_of_test.ints[N] = {7, 8, 9};
  std::vector<int32_t> ints(3, 0);
  auto toint = request(N, "arr-gaps");
  toint.copytooutintarray = true;
  toint.outintarray = ints;
  value_mover::mzwcvva(toint, errmes);
  EXPECT_THAT(ints, ElementsAre(7, 8, 9));

  std::vector<float> reals(3, 0.0f);
  auto toreal = request(N, "arr-gaps");
  toreal.outarray = reals;
  const auto refused = kopa_test::expect_captured_stop([&] { value_mover::mzwcvva(toreal, errmes); });
  EXPECT_EQ(fixed_field::rtrim(errmes), "E-Cannot copy to out array in integer case here");
  toreal.writereal = true;
  value_mover::mzwcvva(toreal, errmes);
  EXPECT_THAT(reals, ElementsAre(7, 8, 9));
}

// The double and the integer caller arrays together are refused before anything is copied.
TEST_F(ValueMover, OneCallerArrayKindAtATime) {
  fill_reals(V);
  std::vector<double> dbl(6, 0.0);
  std::vector<int32_t> ints(6, 0);
  auto both = request(V, "arr-gaps");
  both.copytooutarraydbl = true;
  both.outarraydbl = dbl;
  both.copytooutintarray = true;
  both.outintarray = ints;
  const auto o = kopa_test::expect_captured_stop([&] { value_mover::mzwcvva(both, errmes); });
  EXPECT_EQ(o.text, "E-Multiple Copy arguments: di");
  EXPECT_EQ(o.exit_code, 4);
  EXPECT_THAT(dbl, ElementsAre(0, 0, 0, 0, 0, 0));
}

// The scratch-file hooks of the model tables, registered by the statements area: a whole
// coefficient written with its labels and read back.
TEST_F(ValueMover, ScratchFileHooks) {
  reads_writes_register_hooks();
  statements_register_hooks();
  ASSERT_NE(value_writer_services.mzwcvva, nullptr);
  ASSERT_NE(value_writer_services.mzrdpcu, nullptr);
  fill_reals(V);
  open_har(unit, file("scratch.har"), true);
  value_writer_services.mzwcvva(V, unit, "1", "V", errmes);
  kopa_test::close_har(unit);
  EXPECT_TRUE(layout_sound("scratch.har"));
  store_of_test.reals[V].assign(6, 0.0f);
  open_har(unit, file("scratch.har"));
  const auto r = kopa_test::run_captured(
      [&] { value_writer_services.mzrdpcu(unit, "1", V, {COM, REG}, false, "wfnn", false, errmes); });
  kopa_test::close_har(unit);
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_THAT(store_of_test.reals[V], ElementsAre(1, 2, 3, 4, 5, 6));
}

// Refusals of the mover and of its whole-array front end, with their routine and class.
TEST_F(ValueMover, Refusals) {
  fill_reals(V);
  struct row {
    const char* name;
    std::function<void()> call;
    const char* text;
    int exit_code;
  };
  auto two_step = request(V, "txt");
  restrict_to(two_step, {TOP, REG}, {0, 0});
  auto nogaps = request(V, "arr-nogaps");
  auto bad_set = request(V, "txt");
  restrict_to(bad_set, {0, REG}, {0, 0});
  auto bad_element = request(V, "txt");
  restrict_to(bad_element, {COM, REG}, {0, 3});
  auto dbl_to_file = request(V, "har");
  dbl_to_file.copytooutarraydbl = true;
  auto updated = request(V, "har");
  updated.writeupdatedvalues = true;
  // The user error first: an internal error before it would set exit code 4 for the rest.
  const std::vector<row> rows = {
      {"unknown target", [&] { value_mover::mzwcvva(request(V, "xls"), errmes); }, "E-Invalid WriteTo value:xls", 1},
      {"two-step subset", [&] { value_mover::mzwcvva(two_step, errmes); }, "E-Not a subset", 4},
      {"nogaps without restriction", [&] { value_mover::mzwcvva(nogaps, errmes); },
       "E-Expect UseArgInfo true in arr-nogaps case", 4},
      {"set below 1", [&] { value_mover::mzwcvva(bad_set, errmes); }, "E-Invalid input ArgSetNo information", 4},
      {"element beyond the set", [&] { value_mover::mzwcvva(bad_element, errmes); },
       "E-Element position out of range", 4},
      {"copy flag to a file", [&] { value_mover::mzwcvva(dbl_to_file, errmes); },
       "E-Unexpected LocalWriteTo for copying to DBL: har", 4},
      {"updated without formula", [&] { value_mover::mzwcvva(updated, errmes); },
       "E-Write for updated without formula", 4},
      {"coefficient out of range", [&] { value_mover::mzwcvva(request(9, "txt"), errmes); },
       "E - csno out of range", 4},
      {"front end target", [&] { mzwcuvv("cs", V, "arr-gaps", unit, "", "", false, false, errmes); },
       "E-Invalid WriteTo value for MZWCUVV: arr-gaps", 4},
      {"front end source", [&] { mzwcuvv("xx", V, "har", unit, "", "", false, false, errmes); },
       "E-Unexpected CSVCTP: xx", 4},
  };
  for (const row& w : rows) {
    const auto o = kopa_test::expect_captured_stop(w.call);
    EXPECT_EQ(fixed_field::rtrim(errmes), w.text) << w.name;
    EXPECT_EQ(o.exit_code, w.exit_code) << w.name << o.out;
  }
}

// The restriction accepts only a subset declared directly of the argument's set: TOP lies
// in SUB, which lies in COM, and is refused with the sets named.
TEST_F(ValueMover, TwoStepSubsetNamedInTheRefusal) {
  fill_reals(W);
  auto r = request(W, "txt");
  restrict_to(r, {TOP}, {0});
  const auto o = kopa_test::expect_captured_stop([&] { value_mover::mzwcvva(r, errmes); });
  EXPECT_THAT(o.out, HasSubstr("LocalArgSetNo(i)=4, FullArgSetNo(i)=1"));
  EXPECT_THAT(o.out, HasSubstr("(ERROR RETURN FROM ROUTINE:parse_subsets)"));
}

// Subset positions outside the argument's set, and arrays of more than 7 arguments, stop
// before anything is written.
TEST_F(ValueMover, PositionsAndArgumentCountBounded) {
  fill_reals(W);
  auto odd = request(W, "har", unit, "WODD");
  restrict_to(odd, {ODD}, {0});
  const auto o = write_har("odd.har", {odd});
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(fixed_field::rtrim(errmes), "E-Subset position out of range");
  EXPECT_THAT(o.out, HasSubstr("Element 2 of subset \"ODD\" is placed at position 5 of set \"COM\","));

  const auto big = kopa_test::expect_captured_stop([&] { value_mover::mzwcvva(request(BIG, "txt"), errmes); });
  EXPECT_EQ(fixed_field::rtrim(errmes), "E-MMCSARG too small");
  EXPECT_THAT(big.out, HasSubstr("(Parameter problem with 'MMCSARG'.)"));
  EXPECT_THAT(big.out, HasSubstr("(Current value is 7 but should be at least 8.)"));
}

// A double-precision model writes and reads the double twin of a real coefficient.
TEST_F(ValueMover, DoublePrecisionTwin) {
  mzbas1::mzbas1_vars.usedoublec = true;
  coefficient_services.mzal1c(W, errmes);
  store_of_test.doubles[W] = {0.125, 0.5, 3.0};
  ASSERT_FALSE(write_har("d.har", {request(W, "har", unit, "WDBL")}).stopped);
  EXPECT_TRUE(layout_sound("d.har"));
  store_of_test.doubles[W].assign(3, 0.0);
  ASSERT_FALSE(read_har("d.har", "WDBL", W, {COM}).stopped);
  EXPECT_THAT(store_of_test.doubles[W], ElementsAre(0.125, 0.5, 3.0));
  EXPECT_TRUE(store_of_test.reals[W].empty());
}

// Run option NEL, and debug option 233, leave the element-label comments out of text
// arrays; 233 also writes "har" without its labels.
TEST_F(ValueMover, ElementLabelsSwitchedOff) {
  fill_reals(W);
  const auto text = [&] {
    return kopa_test::run_captured([&] { value_mover::mzwcvva(request(W, "ter"), errmes); }).out;
  };
  EXPECT_THAT(text(), HasSubstr("!   c1              c2"));
  mzrun1.neltx = true;
  EXPECT_THAT(text(), testing::Not(HasSubstr("!   c1              c2")));
  mzrun1.neltx = false;
  mzdebg::debg[mzdebg::no_element_labels] = true;
  EXPECT_THAT(text(), testing::Not(HasSubstr("!   c1              c2")));
  EXPECT_FALSE(mzrun1.neltx);
  ASSERT_FALSE(write_har("nolabels.har", {request(W, "har", unit, "WCOM")}).stopped);
  EXPECT_FALSE(labels_of("nolabels.har", "WCOM", {3}).coeffdimknown);
}

// A variable: its values through the model's hook, the default long name made of its name
// and label between '#'; a variable substituted out is refused before any output.
TEST_F(ValueMover, Variables) {
  auto& tables = wnmzcom1::tables;
  small_model::variables({{.stat = 'c', .args = {COM}}, {.stat = 's', .args = {COM}}});
  tables.vcnam.set(1, "xgdp");
  tables.vcnam.set(2, "xsub");
  tables.vclb.set(1, "Real GDP");
  tables.vcdim(1, 1) = tables.vcdim(1, 2) = 3;
  static std::vector<float> values;
  values = {4, 5, 6};
  coefficient_services.mzvtp = [](int32_t, coefficient_views& v, std::string&) { v = {}; v.cvrp = values; };
  auto r = request(1, "har", unit, "XGDP");
  r.csvctp = "vc";
  ASSERT_FALSE(write_har("x.har", {r}).stopped);
  const auto x = read_back("x.har", "XGDP", {3});
  EXPECT_THAT(x.values, ElementsAre(4, 5, 6));
  EXPECT_EQ(fixed_field::rtrim(x.lname), "xgdp #Real GDP#");
  EXPECT_EQ(fixed_field::rtrim(x.labels.csname), "xgdp");

  r.csvcno = 2;
  const auto o = kopa_test::expect_captured_stop([&] { value_mover::mzwcvva(r, errmes); });
  EXPECT_THAT(o.out, HasSubstr(" Variable xsub number 2 has been subbed out or omitted"));
  EXPECT_EQ(fixed_field::rtrim(errmes), "E-Cannot write subbed out variable");
}

}  // namespace

// What kopa's formulas compute, on the small sets and subset maps of the fixture, against
// values worked out by hand. Coefficients "coded" hold i1 + 10 i2 + 100 i3 + ... of their
// element positions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "formula_fixture.h"

using testing::ElementsAre;

namespace {

using kopa_test::active;
using kopa_test::nan_value;
using namespace kopa_formulas;

// Adds nothing to the fixture. It is the named type that the table's input functions take by
// reference, so one function can set up whichever test object runs the case.
class FormulaRoutines : public kopa_test::FormulaTest {};

// Each case: inputs, the routine, elements with the values worked out by hand.
struct expected_value {
  int32_t csno;
  // Positions count from 1, first index varying fastest, one for each dimension of the
  // coefficient.
  std::vector<int64_t> pos;
  // Compared for exact equality, so it has to be the single-precision result itself. A NaN can't
  // be expected here, since it equals nothing, not even itself.
  float value;
};
struct formula_case {
  const char* what;
  // Fills the coefficients the routine reads, and usually presets the one it computes to a value
  // the formula would not give. An element that is skipped then still shows the preset.
  std::function<void(FormulaRoutines&)> inputs;
  void (*routine)(std::string&);
  // Only the elements listed are checked. Many cases list one the formula must leave alone beside
  // those it computes.
  std::vector<expected_value> expected;
};

// Finds an element by number and positions, so the table can hold coefficients of any rank. With
// extents 3, 2, 2 the positions {3, 2, 1} give 2 + 1 * 3 + 0 * 6 = 5, the sixth value stored.
float& element(int32_t csno, const std::vector<int64_t>& pos) {
  auto& a = kopa_c1::array(csno);
  // mult is the distance between neighbours in dimension j: 1 for the first, then the product of
  // the extents before it.
  int64_t off = 0, mult = 1;
  for (size_t j = 0; j < pos.size(); ++j) {
    off += (pos[j] - 1) * mult;
    // pos may not have more entries than the array has extents. With fewer, the dimensions left
    // out count as position 1.
    mult *= a.extents[j];
  }
  // at() throws for an offset outside the whole array, but a single position beyond its own extent
  // can still land on another element, so the table's positions must each be in range.
  return a.values.at(static_cast<size_t>(off));
}

TEST_F(FormulaRoutines, ComputeTheFormulasOfTheModel) {
  // Sums over coded inputs can be checked by hand. MARDEMAND at {2, 1} adds 3 COM by 2 SRC
  // elements: 2 * 6 from COM, 3 * 30 from SRC, 6 * 200 and 6 * 1000 from the fixed positions, 7302
  // in all. The region cases rest on the fixture's maps: one region is ORG 1 and DST 1, the other
  // ORG 3 and DST 2, and ORG 2 belongs to neither. That is why elements at ORG 2 keep their preset
  // in the cases that go by the regions' ORG positions.
  const std::vector<formula_case> cases{
      {"DEFREGSHR: 1 over the 3 origins", [](auto& t) { t.with(1, 0); }, s00001, {{1, {1}, 1.0f / 3.0f}}},
      {"COSTS: both uses over SRC and COM at IND's USER position, plus FACTORS over FAC",
       [](auto& t) { t.coded(4), t.with(7, 1), t.coded(9), t.with(14, 0); }, s00002,
       {{14, {2, 2}, 14816}, {14, {1, 1}, 7212}}},
      {"MAKE_C: MAKE summed over COM", [](auto& t) { t.coded(10), t.with(15, 0); }, s00003,
       {{15, {2, 1}, 3 * (2 * 10 + 100) + 6}}},
      {"DIFFIND in single precision: 1e8 - 1 - 1e8 is 0", [](auto& t) { t.with(8, 1), t.with(14, 1e8f), t.with(15, 1e8f), t.with(16, 7); },
       s00004, {{16, {1, 1}, 0}, {16, {2, 2}, 0}}},
      {"MARDEMAND: MARGINS over SRC and COM", [](auto& t) { t.coded(3), t.with(18, 0); }, s00005,
       {{18, {2, 1}, 7302}}},
      {"ALLDEMAND copies DEMAND", [](auto& t) { t.coded(2), t.with(5, 0); }, s00006, {{5, {3, 2, 1}, 123}}},
      {"ALLDEMAND adds MARDEMAND at the margins' COM positions, domestic only",
       [](auto& t) { t.with(5, 1), t.coded(18); }, s00007,
       {{5, {3, 1, 2}, 23}, {5, {2, 1, 1}, 12}, {5, {1, 1, 1}, 1}, {5, {2, 2, 1}, 1}}},
      {"MAKE_I cleared", [](auto& t) { t.with(19, 5); }, s00008, {{19, {3, 3}, 0}}},
      {"MAKE_I at the regions' ORG positions from MAKE at their DST positions",
       [](auto& t) { t.coded(10), t.with(19, 7); }, s00009, {{19, {2, 3}, 434}, {19, {3, 1}, 236}, {19, {1, 2}, 7}}},
      {"ALLSUPPLY cleared", [](auto& t) { t.with(6, 5); }, s00010, {{6, {3, 2, 3}, 0}}},
      {"ALLSUPPLY domestic from MAKE_I", [](auto& t) { t.with(6, 5), t.coded(19); }, s00011,
       {{6, {2, 1, 3}, 32}, {6, {2, 2, 3}, 5}}},
      {"ALLSUPPLY imported from IMPORTS", [](auto& t) { t.with(6, 5), t.coded(17); }, s00012,
       {{6, {2, 2, 3}, 32}, {6, {2, 1, 3}, 5}}},
      {"DIFFCOM: supply at ORG position less demand at DST position",
       [](auto& t) { t.coded(5), t.coded(6), t.with(23, 7); }, s00013, {{23, {2, 1, 1}, 100}, {23, {3, 2, 2}, 0}}},
      {"SUPPRATIO only where ALLDEMAND is positive",
       [](auto& t) {
         // The ratio is 1 / 3 where demand stays 3. The preset -1 can't come from these inputs, so
         // it marks elements not assigned.
         t.with(5, 3), t.with(6, 1), t.with(20, -1);
         // Zero, negative and NaN demand all fail the test for positive, so these three elements
         // keep -1. A condition turned round to skip demand <= 0 would let the NaN through.
         t.at(5, {1, 1, 2}) = 0, t.at(5, {2, 1, 2}) = -1, t.at(5, {3, 1, 2}) = nan_value;
       },
       s00015,
       {{20, {1, 1, 2}, -1}, {20, {2, 1, 2}, -1}, {20, {3, 1, 2}, -1}, {20, {1, 2, 2}, 1.0f / 3.0f},
        {20, {3, 2, 1}, 1.0f / 3.0f}}},
      {"OWNSHARE above 1 capped; 1 and smaller kept",
       [](auto& t) { t.with(21, 0.5f), t.at(21, {1, 1, 1}) = 1.5f, t.at(21, {2, 1, 1}) = 1; }, s00017,
       {{21, {1, 1, 1}, 1}, {21, {2, 1, 1}, 1}, {21, {3, 1, 1}, 0.5f}}},
      {"OWNSHARE times 1 - 0.2^DISTEXP",
       [](auto& t) { t.with(21, 3), t.with(25, 2), t.at(25, {1, 1}) = 0; }, s00018,
       {{21, {1, 1, 2}, 0}, {21, {2, 1, 2}, 2.88f}}},
      {"OTHSHARE is 1 - OWNSHARE", [](auto& t) { t.with(21, 0.25f), t.with(22, 0); }, s00019, {{22, {3, 2, 2}, 0.75f}}},
      {"SOURCESHR from supply^0.5 and distance^exponent, a negative distance by whole powers",
       [](auto& t) {
         // The plain elements give 4^0.5 / 2^2 = 0.5. The 9 must be overwritten everywhere that is
         // checked.
         t.with(6, 4), t.with(24, 2), t.with(25, 2), t.with(26, 9);
         // Zero supply gives 0. The distance -2 has whole exponents only: squared it gives 4 and
         // again 0.5, while to the power -1 it gives -0.5 and so 2 / -0.5 = -4.
         t.at(6, {1, 1, 1}) = 0, t.at(24, {2, 2}) = -2, t.at(25, {2, 1}) = -1;
       },
       s00020,
       {{26, {2, 2, 2, 1}, 0.5f}, {26, {1, 1, 1, 2}, 0}, {26, {3, 2, 2, 2}, 0.5f}, {26, {2, 1, 2, 2}, -4}}},
      {"SOURCESHR at the regions' own ORG and DST positions from OWNSHARE",
       [](auto& t) { t.coded(21), t.with(26, 9); }, s00021,
       {{26, {2, 1, 3, 2}, 212}, {26, {3, 2, 1, 1}, 123}, {26, {2, 1, 3, 1}, 9}}},
      {"TEMTOTCSD over the origins other than the region's own",
       [](auto& t) { t.coded(26), t.with(27, 7); }, s00023, {{27, {1, 1, 2}, 4322}, {27, {3, 2, 1}, 2546}}},
      {"SOURCESHR rescaled by OTHSHARE over TEMTOTCSD, not at the region's own DST",
       [](auto& t) { t.with(22, 3), t.with(26, 2), t.with(27, 4); }, s00024,
       {{26, {1, 1, 3, 1}, 1.5f}, {26, {1, 1, 3, 2}, 2}, {26, {2, 2, 1, 2}, 1.5f}, {26, {2, 2, 1, 1}, 2},
        {26, {1, 1, 2, 1}, 2}}},
      {"TRADE from SOURCESHR and DEMAND", [](auto& t) { t.coded(26), t.with(2, 2), t.with(11, 0); }, s00025,
       {{11, {3, 2, 1, 2}, 2 * 2123.0f}}},
      {"SOURCESHR scaled by 0.1 from a short region to a long one",
       [](auto& t) {
         t.with(5, 0), t.with(6, 0), t.with(26, 20);
         // For COM 1 the region at ORG 3 and DST 2 has supply 1 against demand 5, and the one at
         // ORG 1 and DST 1 has 5 against 1. Only the share from ORG 3 to DST 1 drops, from 20 to
         // 2. COM 2 has zeros on both sides, is neither short nor long, and keeps 20.
         t.at(5, {1, 1, 2}) = 5, t.at(6, {1, 1, 3}) = 1, t.at(6, {1, 1, 1}) = 5, t.at(5, {1, 1, 1}) = 1;
       },
       s00026, {{26, {1, 1, 3, 1}, 2}, {26, {1, 1, 3, 2}, 20}, {26, {1, 1, 1, 1}, 20}, {26, {2, 1, 3, 1}, 20}}},
      {"TEMTOTCSD: SOURCESHR over ORG", [](auto& t) { t.coded(26), t.with(27, 0); }, s00027,
       {{27, {2, 1, 2}, 3 * 2012 + 600}}},
      {"SOURCESHR over its total", [](auto& t) { t.with(26, 3), t.with(27, 4); }, s00028,
       {{26, {3, 2, 3, 2}, 0.75f}}},
      {"SOURCESHR of local commodities, domestic, scaled by 0.01", [](auto& t) { t.with(26, 100); }, s00030,
       {{26, {1, 1, 2, 2}, 1}, {26, {1, 2, 2, 2}, 100}, {26, {2, 1, 2, 2}, 100}}},
      {"SOURCESHR of local commodities, domestic, own region set to 1", [](auto& t) { t.with(26, 100); }, s00031,
       {{26, {1, 1, 3, 2}, 1}, {26, {1, 1, 1, 1}, 1}, {26, {1, 1, 2, 1}, 100}, {26, {1, 1, 3, 1}, 100}}},
      {"MARWGT floored at 0.1",
       [](auto& t) {
         // One value below the floor, one on it and a NaN, which must also end at 0.1. A maximum
         // that passes NaN on would break this.
         t.with(32, 0.2f), t.at(32, {1, 1}) = 0.05f, t.at(32, {2, 1}) = 0.1f, t.at(32, {3, 1}) = nan_value;
       },
       s00038, {{32, {1, 1}, 0.1f}, {32, {2, 1}, 0.1f}, {32, {3, 1}, 0.1f}, {32, {1, 2}, 0.2f}}},
      {"TRADMAR from SOURCESHR, MARWGT and MARGINS",
       [](auto& t) { t.with(26, 2), t.coded(32), t.with(3, 3), t.with(13, 0); }, s00039,
       {{13, {1, 2, 2, 3, 1}, 2 * 23.0f * 3}}},
      {"TRADMAR of distance margins times distance^0.5",
       [](auto& t) { t.with(13, 3), t.with(24, 4), t.at(24, {2, 1}) = 0; }, s00040,
       {{13, {1, 1, 2, 1, 1}, 6}, {13, {1, 1, 1, 1, 1}, 3}, {13, {3, 2, 2, 2, 1}, 0}}},
      {"TEMTOTCSMD: TRADMAR over ORG", [](auto& t) { t.coded(13), t.with(29, 0); }, s00041,
       {{29, {1, 2, 2, 1}, 3 * 10221 + 6000}}},
      {"TRADMAR times MARGINS over TEMTOTCSMD, 0/0 giving ZDZVAL",
       [](auto& t) {
         kvinc1.zdzval = 0.5f;
         // MARGINS and TEMTOTCSMD have no ORG index, so these zeros reach every origin of that
         // element; ORG 2 is the one checked. Both must be zero, because a nonzero numerator over
         // zero stops the run. Elsewhere the result is 2 * 3 / 4 = 1.5.
         t.with(13, 2), t.with(3, 3), t.with(29, 4), t.at(29, {1, 1, 1, 1}) = 0, t.at(3, {1, 1, 1, 1}) = 0;
       },
       s00042, {{13, {2, 1, 1, 1, 1}, 1.5f}, {13, {1, 1, 1, 2, 1}, 0.5f}}},
      {"TRADMAR_CS: TRADMAR over SRC and COM", [](auto& t) { t.coded(13), t.with(33, 0); }, s00043,
       {{33, {2, 3, 2}, 12 + 90 + 6 * 23200.0f}}},
      {"SUPPMAR cleared", [](auto& t) { t.with(12, 5); }, s00044, {{12, {2, 3, 2, 2}, 0}}},
      {"SUPPMAR cleared at the regions' PPR positions", [](auto& t) { t.with(12, 5); }, s00045,
       {{12, {2, 3, 2, 2}, 0}, {12, {1, 1, 1, 1}, 0}}},
      {"SUPPMAR from the two domestic shares and TRADMAR_CS",
       [](auto& t) { t.coded(26), t.with(33, 2), t.with(12, 9); }, s00046, {{12, {1, 3, 1, 1}, 3224}}},
      {"LOCMAR at least 1",
       [](auto& t) { t.with(34, 0.5f), t.at(34, {2}) = nan_value; }, s00047, {{34, {1}, 1}, {34, {2}, 1}}},
      {"SUPPMAR times LOCMAR where DST and PPR are one region",
       [](auto& t) { t.with(12, 2), t.with(34, 3), t.at(34, {2}) = 5; }, s00048,
       {{12, {1, 2, 2, 2}, 6}, {12, {2, 3, 2, 2}, 10}, {12, {2, 1, 1, 1}, 10}, {12, {1, 1, 1, 2}, 2}}},
      {"SUPPMAR cleared where MAKE_I is exactly 0",
       [](auto& t) { t.with(12, 2), t.with(19, 1), t.at(19, {2, 3}) = 0, t.at(19, {3, 1}) = nan_value; }, s00049,
       {{12, {1, 3, 2, 2}, 0}, {12, {1, 1, 1, 2}, 0}, {12, {2, 1, 1, 1}, 2}, {12, {1, 1, 1, 1}, 2}}},
      {"TEMTOTMRD: SUPPMAR over PPR", [](auto& t) { t.coded(12), t.with(30, 0); }, s00051,
       {{30, {2, 3, 1}, 2 * 132.0f + 3000}}},
      {"SCALEMRD: TRADMAR_CS over TEMTOTMRD, 0/0 giving ZDZVAL, a NaN divisor dividing",
       [](auto& t) {
         kvinc1.zdzval = 1;
         t.with(33, 3), t.with(30, 2), t.with(31, 0);
         // The first pair makes 0/0, which gives 1 instead of the ordinary 3 / 2. The NaN divisor
         // is there to show that the run goes on; its own result is not listed.
         t.at(30, {1, 1, 1}) = 0, t.at(33, {1, 1, 1}) = 0, t.at(30, {2, 1, 1}) = nan_value;
       },
       s00053, {{31, {1, 2, 1}, 1.5f}, {31, {1, 1, 1}, 1}}},
      {"SUPPMAR times SCALEMRD", [](auto& t) { t.with(12, 2), t.coded(31); }, s00054, {{12, {2, 3, 2, 2}, 464}}},
      {"V1LAB_O: labour of FACTORS", [](auto& t) { t.coded(9), t.with(37, 0); }, s00055, {{37, {1, 2}, 211}}},
      {"V1PTX: production taxes of FACTORS", [](auto& t) { t.coded(9), t.with(40, 0); }, s00058, {{40, {2, 1}, 142}}},
      {"V1LAB: OCCSHR times V1LAB_O", [](auto& t) { t.coded(35), t.with(37, 2), t.with(36, 0); }, s00059,
       {{36, {2, 1, 1}, 24}}},
      {"TEMTOTCSD: DEMAND less TEMTOTCSD", [](auto& t) { t.with(2, 5), t.coded(27); }, s00063,
       {{27, {2, 1, 2}, 5 - 212.0f}}},
      {"TEMTOTCSD: DEMAND over TRADE summed over ORG", [](auto& t) { t.with(2, 6), t.with(11, 1), t.with(27, 0); },
       s00064, {{27, {3, 2, 2}, 2}}},
      {"TEMTOTCSMD: MARGINS over TRADMAR summed over ORG", [](auto& t) { t.with(3, 6), t.with(13, 1), t.with(29, 0); },
       s00068, {{29, {3, 2, 2, 2}, 2}}},
      {"TEMTOTCR: imported TRADE over DST", [](auto& t) { t.coded(11), t.with(28, 0); }, s00069,
       {{28, {1, 2}, 3442}}},
      {"TEMTOTCR: domestic TRADE over DST at the regions' ORG positions",
       [](auto& t) { t.coded(11), t.with(28, 7); }, s00073, {{28, {2, 3}, 3624}, {28, {2, 2}, 7}}},
      {"TEMTOTCR plus SUPPMAR over DST and the regions",
       [](auto& t) { t.coded(12), t.with(28, 1); }, s00074, {{28, {2, 3}, 8685}, {28, {1, 3}, 1}}},
      {"TEMTOTCR: MAKE_I less TEMTOTCR at the regions' ORG positions",
       [](auto& t) { t.with(19, 10), t.coded(28); }, s00076, {{28, {2, 3}, 10 - 32.0f}, {28, {2, 2}, 22}}},
      {"TEMTOTCR: MAKE_I over TEMTOTCR at the regions' ORG positions",
       [](auto& t) { t.with(19, 3), t.with(28, 4); }, s00079, {{28, {2, 3}, 0.75f}, {28, {2, 2}, 4}}},
      {"TRADMAR_CS again at line 462", [](auto& t) { t.coded(13), t.with(33, 0); }, s00080,
       {{33, {1, 1, 1}, 12 + 90 + 6 * 11100.0f}}},
      {"TEMTOTMRD: TRADMAR_CS over SUPPMAR summed over PPR",
       [](auto& t) { t.with(33, 6), t.with(12, 1.5f), t.with(30, 0); }, s00084, {{30, {2, 3, 2}, 2}}},
  };
  for (const formula_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Comes before the inputs, which must be set after the fresh start and before the run.
    fresh();
    c.inputs(*this);
    const kopa_test::outcome r = run(c.routine);
    // A stop ends the whole test, leaving the later cases unrun, whereas a wrong value below is
    // reported and the loop goes on.
    ASSERT_FALSE(r.stopped) << r.out;
    for (const expected_value& e : c.expected)
      EXPECT_EQ(element(e.csno, e.pos), e.value) << "c" << e.csno << " at " << testing::PrintToString(e.pos);
  }
}

// An empty summation set makes the sum 0; an empty left-side set leaves the coefficient
// alone.
TEST_F(FormulaRoutines, EmptySets) {
  // A copy, so the fixture's own sizes stay as they are for the second half.
  auto n = kopa_test::small_sizes;
  n[5] = 0;  // ORG
  sizes(n);
  // TRADMAR has ORG among its dimensions and so has no elements now. TEMTOTCSMD has none over ORG,
  // and its preset 7 shows that the 0 is really written.
  with(13, 2), with(29, 7);
  ASSERT_FALSE(run(s00065).stopped);
  EXPECT_EQ(at(29, {1, 1, 1, 1}), 0);
  // Starts again from the small sizes, so that ORG has its elements back and FAC alone is empty.
  n = kopa_test::small_sizes;
  n[11] = 0;  // FAC empty: COSTS is the uses alone; FACTORS has no elements
  sizes(n);
  // There is no fresh start between the halves, so every coefficient this formula uses is set
  // again here.
  with(4, 1), with(7, 0), with(9, 5), with(14, 0);
  ASSERT_FALSE(run(s00002).stopped);
  // 3 COM by 2 SRC uses of 1 each; the other uses are 0 and the sum over FAC adds nothing.
  EXPECT_EQ(at(14, {1, 1}), 6);
}

}  // namespace

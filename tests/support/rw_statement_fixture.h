// READ, WRITE and DISPLAY statements on a small model written by the auxiliary writer: its
// tables and fixed elements loaded, its sets built, coefficients allocated in the
// program's own storage (reached through a test mzctp, as the generated routines reach
// it), and text files in the test folder opened on units of the unit table.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "built_set_fixture.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/units.h"
#include "model_tables/coefficient_sizes.h"
#include "model_tables/kvinc6.h"
#include "coefficients/coefficient_services.h"

namespace kopa_test {

class RwStatementTest : public BuiltSetTest {
 protected:
  void SetUp() override {
    BuiltSetTest::SetUp();
    coefficient_services.mzctp = [](int32_t csno, coefficient_views& v, std::string&) {
      auto& tables = wnmzcom1::tables;
      v = {};
      if (tables.kvsinglevectargetarr(csno).vector.allocated())
        v.cvrp = tables.kvsinglevectargetarr(csno).vector.data();
      if (tables.kvdoublevectargetarr(csno).vector.allocated())
        v.cvdp = tables.kvdoublevectargetarr(csno).vector.data();
      if (tables.kvintvectargetarr(csno).vector.allocated()) v.cvip = tables.kvintvectargetarr(csno).vector.data();
    };
  }

  // The model's tables, fixed elements and sets.
  void build_model(auxwriter::model_builder& b) {
    const auto r = build(b.take());
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    const auto s = run_sets();
    ASSERT_FALSE(s.stopped) << s.text << s.out;
  }

  // Coefficient c allocated with the given values (first argument fastest).
  template <class T>
  void allocate(int32_t c, const std::vector<T>& values) {
    wnmzcom1::all1kvvec("p", true, true, c, errmes);
    auto& tables = wnmzcom1::tables;
    auto& v = [&]() -> auto& {
      if constexpr (std::is_same_v<T, float>) return tables.kvsinglevectargetarr(c).vector.data();
      else if constexpr (std::is_same_v<T, double>) return tables.kvdoublevectargetarr(c).vector.data();
      else return tables.kvintvectargetarr(c).vector.data();
    }();
    ASSERT_EQ(v.size(), values.size());
    std::copy(values.begin(), values.end(), v.begin());
  }

  // The map of the model's one SUBSET statement, as the statement places it: the
  // positions in the big set of the small set's elements.
  void place_only_subset_map(const std::vector<int64_t>& positions) {
    auto& kvinc6_vars = kvinc6::kvinc6_vars;
    kvinc6::allssm(kvinc6_vars.ssmp.allocated() ? "d" : "p", static_cast<int64_t>(positions.size()), errmes);
    for (size_t i = 0; i < positions.size(); ++i) kvinc6_vars.ssmp(static_cast<int64_t>(i) + 1) = positions[i];
    kvinc6_vars.nssmp = static_cast<int64_t>(positions.size());
    wnmzcom1::tables.ssmpst(1) = 1;
  }

  // A new text file in the test folder on a fresh unit.
  int32_t open_text(const std::string& file) {
    int32_t unit = 0;
    qduni2("new", unit, std::string_view("TEST"), errmes);
    bool ok = false;
    opflpn(unit, (dir / file).string(), "new", "formatted", ok, errmes);
    EXPECT_TRUE(ok);
    return unit;
  }
  // The file's lines; a stop has closed it already.
  std::vector<std::string> close_and_read(int32_t unit, const std::string& file, bool stopped = false) {
    if (!stopped) clseq(unit, "keep", errmes);
    return read_lines(dir / file);
  }

  // The statement group of the k-th statement of a kind ("rd", "wr", "ds").
  int32_t group_of(const std::string& kind, int32_t k) const {
    const auto& tables = wnmzcom1::tables;
    for (int32_t ig = 1; ig <= tables.numig; ++ig)
      if (tables.igtp(ig) == kind && tables.igtbn(ig) == k) return ig;
    ADD_FAILURE() << "no statement " << kind << " " << k;
    return 0;
  }
};

}  // namespace kopa_test

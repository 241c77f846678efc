// sage's data generator: the committed example is its output, and at every size the file
// holds the sets, the mapping and balanced whole-number flows, with as many equations as
// the README's formula says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../support/python_tool.h"
#include "auxwriter/aux_model.h"
#include "auxwriter/input_data.h"
#include "auxwriter/sage_data.h"
#include "core/fixed_field.h"
#include "har_read_fixture.h"
#include "header_array/classic_reads.h"

namespace {

constexpr int32_t data_unit = 64;

// KOPA_TEST_DATA is <source>/tests/model_tables/data.
const std::filesystem::path models_sage =
    std::filesystem::path(KOPA_TEST_DATA).parent_path().parent_path().parent_path() / "models" / "sage";

// What a data file holds, read back with the header-array readers.
struct sage_file {
  std::map<std::string, std::vector<std::string>> names;  // character headers
  std::map<std::string, std::vector<float>> values;       // real headers, first argument fastest
  std::map<std::string, std::pair<int32_t, int32_t>> shape;
};

class SageData : public kopa_test::har_read_test {
 protected:
  std::filesystem::path generate(const auxwriter::sage_size& s, const std::string& file = "basedata.har") {
    auxwriter::write_input_files(auxwriter::sage_data(s, file), dir);
    return dir / file;
  }

  sage_file read_back(const std::filesystem::path& p) {
    open_har(data_unit, p);
    sage_file f;
    for (const char* h : {"COM", "FAC", "FIN", "LAB", "SEC", "MSEC"}) {
      std::vector<std::string> a(auxwriter::sage_max_commodities, std::string(12, ' '));
      int32_t n = 0, chl = 0;
      getcvn(data_unit, h, a, static_cast<int32_t>(a.size()), 1, n, chl, lname, errmes);
      EXPECT_TRUE(errmes.empty() || errmes[0] != 'E') << h << ": " << errmes;
      for (int32_t k = 0; k < n; ++k) f.names[h].push_back(fixed_field::rtrim_copy(a[static_cast<size_t>(k)]));
    }
    for (const char* h : {"VINT", "VFAC", "VFIN", "PTAX"}) {
      std::vector<float> a(static_cast<size_t>(auxwriter::sage_max_commodities) * auxwriter::sage_max_commodities);
      int32_t nr = 0, nc = 0;
      getrvn(data_unit, h, a, static_cast<int32_t>(a.size()), 1, nr, nc, lname, errmes);
      EXPECT_TRUE(errmes.empty() || errmes[0] != 'E') << h << ": " << errmes;
      a.resize(static_cast<size_t>(nr) * static_cast<size_t>(nc));
      f.values[h] = std::move(a);
      f.shape[h] = {nr, nc};
    }
    return f;
  }
};

// The number of components of a list of argument sets at the file's sizes.
int64_t components(const auxwriter::model& m, const std::vector<int32_t>& args,
                   const std::map<std::string, int64_t>& size) {
  int64_t n = 1;
  for (int32_t a : args) n *= size.at(m.sets.at(static_cast<size_t>(a - 1)).name);
  return n;
}

TEST_F(SageData, CommittedExampleIsTheGeneratorsOutput) {
  const std::string fresh = kopa_test::read_file(generate({3, 2, 2, 1}));
  const std::string kept = kopa_test::read_file(models_sage / "data" / "basedata.har");
  ASSERT_FALSE(fresh.empty());
  EXPECT_TRUE(fresh == kept) << "models/sage/data/basedata.har differs from the generator's output: rewrite it with "
                                "sagedata --commodities 3 --factors 2 --users 2 --seed 1";
  EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), (models_sage / "data" / "basedata.har").string()}),
            0);
}

// The sagedata program (built beside the kopa program's tools) writes the example from its
// command line; a wrong command line is refused with exit code 2 and writes nothing.
TEST_F(SageData, ProgramWritesTheExampleFromItsCommandLine) {
  const std::string program =
      (std::filesystem::path(KOPA_BINARY).parent_path() / "tools" / "auxwriter" / "sagedata").string();
  const auto out = dir / "made" / "basedata.har";
  ASSERT_EQ(kopa_test::run_program(program, {"--commodities", "3", "--factors", "2", "--users", "2", "--seed", "1",
                                             out.string()}),
            0);
  EXPECT_TRUE(kopa_test::read_file(out) == kopa_test::read_file(models_sage / "data" / "basedata.har"));
  const auto other = (dir / "other.har").string();
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"--commodities", "3"}, {"--commodities", "x3", other}, {"--sectors", "2", other},
        {"--users", "2", other, other, other}, {"--commodities"}, {"--commodities", "0", other}})
    EXPECT_EQ(kopa_test::run_program(program, wrong), 2) << wrong.size() << " words";
  EXPECT_FALSE(std::filesystem::exists(other));
}

TEST_F(SageData, SameSeedSameFileOtherSeedOtherFlows) {
  const std::string first = kopa_test::read_file(generate({5, 3, 2, 7}));
  EXPECT_EQ(kopa_test::read_file(generate({5, 3, 2, 7})), first);
  EXPECT_NE(kopa_test::read_file(generate({5, 3, 2, 8})), first);
}

// At each size: the sets and the mapping, whole-number flows, sales equal to costs for
// every commodity exactly, and the equation count of the README's formula, which is also
// the number of endogenous variable components under the README's closure.
TEST_F(SageData, EverySizeIsBalancedAndHasTheStatedEquationCount) {
  const auto m = auxwriter::load_model(models_sage / "sage.json");
  // The generator's maxima are the maximum sizes the model declares for its read sets.
  EXPECT_EQ(m.sets.at(0).size_bound, auxwriter::sage_max_commodities);
  EXPECT_EQ(m.sets.at(1).size_bound, auxwriter::sage_max_factors);
  EXPECT_EQ(m.sets.at(2).size_bound, auxwriter::sage_max_users);
  const std::vector<auxwriter::sage_size> sizes{{1, 1, 1, 5}, {3, 2, 2, 1}, {7, 1, 4, 11}, {30, 5, 3, 2024},
                                                {995, 2, 2, 3}};
  for (const auto& s : sizes) {
    SCOPED_TRACE("size " + std::to_string(s.commodities) + "/" + std::to_string(s.factors) + "/" +
                 std::to_string(s.users));
    const auto p = generate(s, "basedata" + std::to_string(s.commodities) + ".har");  // the last one stays open
    EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), p.string()}), 0);
    const sage_file f = read_back(p);
    const int64_t n = s.commodities, nf = s.factors, nu = s.users, groups = auxwriter::sage_sectors(s.commodities);
    ASSERT_EQ(static_cast<int64_t>(f.names.at("COM").size()), n);
    ASSERT_EQ(static_cast<int64_t>(f.names.at("FAC").size()), nf);
    ASSERT_EQ(static_cast<int64_t>(f.names.at("FIN").size()), nu);
    ASSERT_EQ(static_cast<int64_t>(f.names.at("SEC").size()), groups);
    EXPECT_GE(groups * groups, n);
    EXPECT_LT((groups - 1) * (groups - 1), n);
    // LAB: the first half of the factors (at least one); MSEC: a group of SEC for every
    // commodity, every group used.
    const auto& fac = f.names.at("FAC");
    EXPECT_EQ(f.names.at("LAB"), std::vector<std::string>(fac.begin(), fac.begin() + (nf + 1) / 2));
    ASSERT_EQ(static_cast<int64_t>(f.names.at("MSEC").size()), n);
    const auto& sec = f.names.at("SEC");
    const std::set<std::string> used(f.names.at("MSEC").begin(), f.names.at("MSEC").end());
    EXPECT_EQ(used, std::set<std::string>(sec.begin(), sec.end()));

    const auto& vint = f.values.at("VINT");
    const auto& vfac = f.values.at("VFAC");
    const auto& vfin = f.values.at("VFIN");
    const auto& ptax = f.values.at("PTAX");
    ASSERT_EQ(static_cast<int64_t>(vint.size()), n * n);
    ASSERT_EQ(static_cast<int64_t>(vfac.size()), nf * n);
    ASSERT_EQ(static_cast<int64_t>(vfin.size()), n * nu);
    ASSERT_EQ(static_cast<int64_t>(ptax.size()), n);
    for (const auto* v : {&vint, &vfac, &vfin})
      for (float x : *v) ASSERT_TRUE(x >= 1.0f && x == std::floor(x) && x < 16777216.0f) << x;
    for (float x : ptax) EXPECT_TRUE(x >= 1.0f && x <= 1.2f) << x;
    const auto at = [](int64_t i, int64_t j, int64_t rows) { return static_cast<size_t>(i + j * rows); };
    for (int64_t c = 0; c < n; ++c) {
      int64_t sales = 0, costs = 0;
      for (int64_t j = 0; j < n; ++j) sales += static_cast<int64_t>(vint[at(c, j, n)]);
      for (int64_t u = 0; u < nu; ++u) sales += static_cast<int64_t>(vfin[at(c, u, n)]);
      for (int64_t i = 0; i < n; ++i) costs += static_cast<int64_t>(vint[at(i, c, n)]);
      for (int64_t k = 0; k < nf; ++k) costs += static_cast<int64_t>(vfac[at(k, c, nf)]);
      ASSERT_EQ(sales, costs) << "commodity " << c + 1;
    }

    const std::map<std::string, int64_t> size{{"COM", n}, {"FAC", nf}, {"FIN", nu},
                                              {"LAB", (nf + 1) / 2}, {"SEC", groups}};
    int64_t equations = 0, endogenous = 0;
    // The individual equations of the condensed system; a backsolved variable and its
    // equation are not in it.
    for (const auto& e : m.equations)
      if (e.status == 'c') equations += components(m, e.args, size);
    const std::set<std::string> exogenous{"xbar", "a", "t", "cpi"};
    for (const auto& v : m.variables)
      if (exogenous.count(v.name) == 0 && v.status == 'c') endogenous += components(m, v.args, size);
    EXPECT_EQ(equations, auxwriter::sage_equations(s));
    EXPECT_EQ(endogenous, equations);
  }
}

TEST_F(SageData, SizesOutsideTheSetsMaximaAreRefused) {
  for (const auxwriter::sage_size& s : std::vector<auxwriter::sage_size>{
           {0, 2, 2, 1}, {3, 0, 2, 1}, {3, 2, 0, 1}, {auxwriter::sage_max_commodities + 1, 2, 2, 1},
           {3, auxwriter::sage_max_factors + 1, 2, 1}, {3, 2, auxwriter::sage_max_users + 1, 1}})
    EXPECT_THROW(auxwriter::sage_data(s, "basedata.har"), std::invalid_argument)
        << s.commodities << "/" << s.factors << "/" << s.users;
}

}  // namespace

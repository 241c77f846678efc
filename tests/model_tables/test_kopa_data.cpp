// kopa's input data set: the committed header-array files are what the writer makes of
// their description, every header a READ statement or a read set of the model names is
// there with the model's sets and sizes, and the numbers keep the identities the model's
// formulas and assertions rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/fixed_field.h"
#include "har_read_fixture.h"
#include "auxwriter/aux_model.h"
#include "auxwriter/input_data.h"
#include "auxwriter/kopa_scaled_data.h"
#include "core/unit_io.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/qd_header_interface.h"
#include "header_array/read_header_methods.h"

namespace {

constexpr int32_t data_unit = 63;

// KOPA_TEST_DATA is <source>/tests/model_tables/data.
const std::filesystem::path models_kopa =
    std::filesystem::path(KOPA_TEST_DATA).parent_path().parent_path().parent_path() / "models" / "kopa";
const std::filesystem::path data_folder = models_kopa / "data";
const std::filesystem::path data_description = data_folder / "kopa_data.json";


class KopaData : public kopa_test::har_read_test {
 protected:
  void open_data(const std::filesystem::path& p) { open_har(data_unit, p); }
};

TEST_F(KopaData, CommittedFilesAreRewrittenByteForByteFromTheirDescription) {
  const auto d = auxwriter::load_input_data(data_description);
  auxwriter::write_input_files(d, dir);
  ASSERT_EQ(d.files.size(), 3u);
  for (const auto& f : d.files) {
    const std::string fresh = kopa_test::read_file(dir / f.file), kept = kopa_test::read_file(data_folder / f.file);
    ASSERT_FALSE(fresh.empty()) << f.file;
    EXPECT_TRUE(fresh == kept) << f.file << " differs from its description: rewrite it with kopadata";
  }
}

// Every set the model reads and every READ statement finds its header on the file its
// logical name stands for, with the element names, sizes, coefficient name and argument
// sets the model expects.
TEST_F(KopaData, EveryReadAndReadSetOfTheModelFindsItsHeader) {
  const auto m = auxwriter::load_model(models_kopa / "kopa.json");
  const auto d = auxwriter::load_input_data(data_description);
  auto path_of = [&](int32_t file) {
    const std::string& logical = m.files.at(static_cast<size_t>(file - 1)).name;
    for (const auto& f : d.files) {
      if (f.name == logical) return data_folder / f.file;
    }
    ADD_FAILURE() << "no data file for " << logical;
    return std::filesystem::path();
  };
  for (const auto& s : m.sets) {
    const auto& ds = d.set(s.name);
    if (s.fixed) {
      // The fixed sets' elements are the model's own.
      std::vector<std::string> own;
      for (const auto& e : s.elements) own.push_back(e.first);
      EXPECT_EQ(ds.elements, own) << s.name;
      continue;
    }
    EXPECT_EQ(ds.header, s.header) << s.name;
    EXPECT_LE(static_cast<int32_t>(ds.elements.size()), s.size_bound) << s.name;
    open_data(path_of(s.file));
    const auto n = static_cast<int32_t>(ds.elements.size());
    std::vector<std::string> names(static_cast<size_t>(n), std::string(12, '?'));
    getcvc(data_unit, s.header, names, n, 1, n, 12, lname, errmes);
    ASSERT_EQ(errmes.substr(0, 1), errmes.empty() ? "" : "W") << s.name << ": " << errmes;
    std::vector<std::string> got;
    for (const auto& e : names) got.push_back(fixed_field::rtrim_copy(e));
    EXPECT_EQ(got, ds.elements) << s.name;
  }
  ASSERT_EQ(m.reads.size(), 13u);
  for (const auto& r : m.reads) {
    const auto& c = m.coefficients.at(static_cast<size_t>(r.coefficient - 1));
    open_data(path_of(r.file));
    char found = ' ';
    int32_t numdim = 0, total = 0;
    std::array<int32_t, 15> dims{};
    hahmd7(data_unit, r.header, true, false, false, '?', found, numdim, dims, total, errmes);
    EXPECT_EQ(found, 'r') << r.header;
    int64_t expected_total = 1;
    for (size_t k = 0; k < c.args.size(); ++k) {
      const auto& set_name = m.sets.at(static_cast<size_t>(c.args[k] - 1)).name;
      const auto size = static_cast<int32_t>(d.set(set_name).elements.size());
      EXPECT_EQ(dims[k], size) << r.header << " argument " << k + 1;
      expected_total *= size;
    }
    EXPECT_EQ(total, expected_total) << r.header;
    qdbas1_procedures::tphabasicinfo basic;
    qdbas1_procedures::tphasetandeltinfo se;
    qd_header_interface::translate_header_info(data_unit, m_str::str(r.header), std::nullopt, &basic, &se);
    EXPECT_EQ(fixed_field::rtrim_copy(se.csname), c.name) << r.header;
    ASSERT_EQ(se.coeffdim, static_cast<int32_t>(c.args.size())) << r.header;
    for (size_t k = 0; k < c.args.size(); ++k) {
      EXPECT_EQ(fixed_field::rtrim_copy(se.setnames[k]), m.sets.at(static_cast<size_t>(c.args[k] - 1)).name) << r.header;
    }
  }
  // The values come back in the model's storage order (first argument fastest).
  open_data(data_folder / "regdata.har");
  std::vector<float> dist(16, -1.0f);
  getrmc(data_unit, "DIST", dist, 4, 4, 4, 4, lname, errmes);
  for (const auto& c : d.coefficients) {
    if (c.header == "DIST") {
      EXPECT_EQ(dist, c.values);
    }
  }
}

// The identities kopa's formulas and assertions rely on (every flow value is a whole
// number, so the balances hold exactly in single precision).
void check_identities(const auxwriter::model& m, const auxwriter::input_data& d) {
  std::map<std::string, const auxwriter::data_coefficient_t*> c;
  for (const auto& x : d.coefficients) c[x.name] = &x;
  auto size = [&](const char* set) { return static_cast<int64_t>(d.set(set).elements.size()); };
  auto pos = [&](const char* set, const std::string& e) {
    const auto& el = d.set(set).elements;
    const auto it = std::find(el.begin(), el.end(), e);
    EXPECT_NE(it, el.end()) << e << " not in " << set;
    return static_cast<int64_t>(it - el.begin());
  };
  // Column-major element of a coefficient.
  auto at = [&](const char* name, std::initializer_list<int64_t> idx) {
    const auto& x = *c.at(name);
    int64_t off = 0, stride = 1, k = 0;
    for (int64_t i : idx) {
      off += i * stride;
      stride *= x.extents[static_cast<size_t>(k++)];
    }
    return static_cast<double>(x.values[static_cast<size_t>(off)]);
  };
  // Subsets hold only elements of their big sets (the model establishes them by elements).
  for (const auto& ss : m.subsets) {
    const auto& small = d.set(m.sets.at(static_cast<size_t>(ss.small - 1)).name);
    const auto& big = d.set(m.sets.at(static_cast<size_t>(ss.big - 1)).name);
    for (const auto& e : small.elements) {
      EXPECT_NE(std::find(big.elements.begin(), big.elements.end(), e), big.elements.end())
          << e << " of " << small.name << " not in " << big.name;
    }
  }
  // USER is the industries followed by the final demanders; COM is split into MAR and NONMAR.
  std::vector<std::string> users = d.set("IND").elements;
  for (const auto& e : d.set("FINDEM").elements) users.push_back(e);
  EXPECT_EQ(d.set("USER").elements, users);
  EXPECT_EQ(d.set("MAR").elements.size() + d.set("NONMAR").elements.size(), d.set("COM").elements.size());
  for (const auto& x : d.coefficients) {
    for (float v : x.values) ASSERT_TRUE(std::isfinite(v) && v >= 0.0f) << x.name << " " << v;
  }
  const int64_t C = size("COM"), S = size("SRC"), M = size("MAR"), U = size("USER"), I = size("IND"),
                K = size("FAC"), O = size("OCC"), R = size("ORG"), D = size("DST");
  for (int64_t dd = 0; dd < D; ++dd) {
    // DEMAND is BASICUSE summed over users; MARGINS are 0 where DEMAND is 0.
    for (int64_t cc = 0; cc < C; ++cc) {
      for (int64_t s = 0; s < S; ++s) {
        double sum = 0;
        for (int64_t u = 0; u < U; ++u) sum += at("BASICUSE", {cc, s, u, dd});
        EXPECT_EQ(at("DEMAND", {cc, s, dd}), sum) << cc << " " << s << " " << dd;
        for (int64_t mm = 0; mm < M; ++mm) {
          if (at("DEMAND", {cc, s, dd}) == 0) {
            EXPECT_EQ(at("MARGINS", {cc, s, mm, dd}), 0);
          }
        }
      }
    }
    // Industries: COSTS - OTHCOST - MAKE_C = 0 (DIFFIND).
    for (int64_t i = 0; i < I; ++i) {
      const int64_t u = pos("USER", d.set("IND").elements[static_cast<size_t>(i)]);
      double costs = 0, make = 0;
      for (int64_t cc = 0; cc < C; ++cc) {
        for (int64_t s = 0; s < S; ++s) costs += at("BASICUSE", {cc, s, u, dd}) + at("USETAX", {cc, s, u, dd});
        make += at("MAKE", {cc, i, dd});
      }
      for (int64_t k = 0; k < K; ++k) costs += at("FACTORS", {i, k, dd});
      EXPECT_EQ(costs - at("OTHCOST", {i, dd}) - make, 0.0) << "industry " << i << " region " << dd;
      EXPECT_GT(make, 0.0);
    }
  }
  // Commodities, nationally: domestic output = domestic demand plus margins (ALLSUPPLY and
  // ALLDEMAND); imports = demand for imports. Every region makes every commodity and every
  // margin, so the trade shares and the margin supplies have a source everywhere.
  for (int64_t cc = 0; cc < C; ++cc) {
    const std::string& name = d.set("COM").elements[static_cast<size_t>(cc)];
    const auto& mar = d.set("MAR").elements;
    const auto mi = std::find(mar.begin(), mar.end(), name);
    double output = 0, demand = 0, imports = 0, imported = 0;
    for (int64_t r = 0; r < R; ++r) {
      double made = 0;
      for (int64_t i = 0; i < I; ++i) made += at("MAKE", {cc, i, r});
      EXPECT_GT(made, 0.0) << name << " region " << r;
      output += made;
      imports += at("IMPORTS", {cc, r});
    }
    for (int64_t dd = 0; dd < D; ++dd) {
      demand += at("DEMAND", {cc, 0, dd});
      imported += at("DEMAND", {cc, 1, dd});
      EXPECT_GT(at("DEMAND", {cc, 0, dd}), 0.0) << name;
      if (mi != mar.end()) {
        for (int64_t g = 0; g < C; ++g) {
          for (int64_t s = 0; s < S; ++s) demand += at("MARGINS", {g, s, mi - mar.begin(), dd});
        }
      }
    }
    EXPECT_EQ(output, demand) << name;
    EXPECT_EQ(imports, imported) << name;
  }
  // Parameters: distances positive (the sourcing rule raises them to a power), the
  // exponents positive, weights at least the floor the model applies, shares summing to 1.
  for (int64_t r = 0; r < R; ++r) {
    for (int64_t dd = 0; dd < D; ++dd) EXPECT_GT(at("DISTANCE", {r, dd}), 0.0);
    for (int64_t mm = 0; mm < M; ++mm) EXPECT_GE(at("MARWGT", {r, mm}), 0.1);
  }
  for (int64_t cc = 0; cc < C; ++cc) {
    for (int64_t s = 0; s < S; ++s) EXPECT_GT(at("DISTEXP", {cc, s}), 0.0);
  }
  for (int64_t mm = 0; mm < M; ++mm) EXPECT_GE(at("LOCMAR", {mm}), 1.0);
  for (int64_t i = 0; i < I; ++i) {
    double sum = 0;
    for (int64_t o = 0; o < O; ++o) {
      EXPECT_LE(at("OCCSHR", {i, o}), 1.0);
      sum += at("OCCSHR", {i, o});
    }
    EXPECT_EQ(sum, 1.0) << "industry " << i;
  }
}

// The example's data and data scaled from it (copies of its commodities and industries,
// groups of its regions), which the benchmarks run at real sizes.
TEST_F(KopaData, NumbersKeepTheModelsIdentities) {
  const auto m = auxwriter::load_model(models_kopa / "kopa.json");
  const auto example = auxwriter::load_input_data(data_description);
  {
    SCOPED_TRACE("the example");
    check_identities(m, example);
  }
  for (const auxwriter::kopa_size size : {auxwriter::kopa_size{1, 4, 1}, auxwriter::kopa_size{3, 12, 7}}) {
    SCOPED_TRACE(std::to_string(size.copies) + " copies, " + std::to_string(size.regions) + " regions");
    const auto d = auxwriter::kopa_scaled_data(example, size);
    EXPECT_EQ(d.set("COM").elements.size(), example.set("COM").elements.size() * static_cast<size_t>(size.copies));
    EXPECT_EQ(d.set("REG").elements.size(), static_cast<size_t>(size.regions));
    EXPECT_EQ(d.set("FINDEM").elements, example.set("FINDEM").elements);
    check_identities(m, d);
  }
}

TEST_F(KopaData, ScaledSizesOutsideTheBlocksAreRefused) {
  const auto example = auxwriter::load_input_data(data_description);
  for (const auxwriter::kopa_size size : {auxwriter::kopa_size{0, 4, 1}, auxwriter::kopa_size{1, 6, 1},
                                          auxwriter::kopa_size{2, 0, 1}}) {
    EXPECT_THROW(auxwriter::kopa_scaled_data(example, size), std::invalid_argument) << size.copies << " " << size.regions;
  }
}

TEST_F(KopaData, BadDescriptionsAreRefused) {
  const auto good = nlohmann::json::parse(R"({
    "files": [{"name": "IN", "file": "in.har"}],
    "sets": [{"name": "COM", "file": "IN", "header": "COM", "elements": ["a", "b"]},
             {"name": "SRC", "fixed": true, "elements": ["dom", "imp"]}],
    "coefficients": [{"name": "FLOW", "file": "IN", "header": "FLOW", "arguments": ["COM", "SRC"],
                      "values": [[1, 2], [3, 4]]}]})");
  const auto d = auxwriter::input_data_from_json(good);
  // Column-major: FLOW(a,dom), FLOW(b,dom), FLOW(a,imp), FLOW(b,imp).
  EXPECT_EQ(d.coefficients[0].values, (std::vector<float>{1, 3, 2, 4}));
  struct bad_case {
    const char* what;
    const char* pointer;
    nlohmann::json value;
  };
  const std::vector<bad_case> cases = {
      {"short list", "/coefficients/0/values/1", nlohmann::json::array({3})},
      {"text value", "/coefficients/0/values/1/0", "x"},
      {"unknown set", "/coefficients/0/arguments/1", "REG"},
      {"unknown file", "/coefficients/0/file", "OUT"},
      {"header used twice", "/coefficients/0/header", "COM"},
      {"header too long", "/coefficients/0/header", "FLOWS"},
      {"element name too long", "/sets/0/elements/0", "ThirteenChars"},
      {"path as file name", "/files/0/file", "../in.har"},
  };
  for (const auto& k : cases) {
    auto j = good;
    j[nlohmann::json::json_pointer(k.pointer)] = k.value;
    EXPECT_THROW(auxwriter::input_data_from_json(j), std::invalid_argument) << k.what;
  }
}

}  // namespace

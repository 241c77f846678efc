// A small model for the writers of sets, mappings, tables and transfers: its tables
// loaded from auxiliary files, its sets built, subset maps placed, coefficient values
// held by the test, and helpers that capture what a writer puts on a text unit or a
// header-array file.
#pragma once
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/har_units.h"
#include "../support/python_tool.h"
#include "built_set_fixture.h"
#include "core/unit_io.h"
#include "header_array/classic_reads.h"
#include "model_tables/kvinc6.h"
#include "text_data/text_data.h"
#include "coefficients/coefficient_services.h"
#include "text_data/text_data_hooks.h"

namespace kopa_test {

struct real_values {
  std::map<int32_t, std::vector<float>> reals;
};
inline real_values reals_of_test;

class WritersTest : public BuiltSetTest {
 protected:
  static constexpr int32_t text_unit = 9701, har_unit = 9702, read_unit = 9703;

  void SetUp() override {
    BuiltSetTest::SetUp();
    text_data::text_data_register_hooks();
    reals_of_test = {};
    coefficient_services.mzctp = [](int32_t csno, coefficient_views& v, std::string&) {
      v.cvip = std::span<int32_t>(values_of_test.ints[csno]);
      v.cvrp = std::span<float>(reals_of_test.reals[csno]);
    };
    auxwriter::model_builder b;
    b.file("IN", "old");
    b.file("OUT", "new");
    b.fixed_set("COM", "Commodities", {{"agri", "Agriculture"}, {"manu", "Manufactures"}});
    b.fixed_set("REG", "Regions", {{"north", "North"}, {"south", "South"}});
    b.fixed_set("SUB", "", {{"manu", ""}});
    b.subset("SUB", "COM");
    b.fixed_set("DOM", "", {{"d1", ""}, {"d2", ""}, {"d3", ""}});
    b.fixed_set("COD", "", {{"abc", ""}, {"xyz", ""}});
    b.fixed_set("DSUB", "", {{"d2", ""}, {"d3", ""}});
    b.subset("DSUB", "DOM");
    b.fixed_set("FIVE", "", {{"e1", ""}, {"e2", ""}, {"e3", ""}, {"e4", ""}, {"e5", ""}});
    b.coefficient("C1", "", {"COM", "REG"});
    b.coefficient("C2", "", {"COM", "REG"});
    b.coefficient("C3", "", {"COM", "REG", "DOM"});
    b.coefficient("F", "", {"FIVE"});
    b.integer_coefficient("I1", "", {"COM"});
    b.mapping("MAP", "", "DOM", "COD");
    b.read("C1", "IN", "AAAA");
    b.write("C2", "OUT", "WWWW");
    b.write("C1", "OUT", "TAB2");
    b.transfer("IN", "OUT", "BBBB");
    b.transfer("IN", "OUT", " % r");
    ASSERT_FALSE(build(b.take()).stopped);
    ASSERT_FALSE(run_sets().stopped);
    auto& tables = wnmzcom1::tables;
    // The maps of SUB in COM and DSUB in DOM, as their SUBSET statements place them.
    std::string e;
    kvinc6::allssm(kvinc6::kvinc6_vars.ssmp.allocated() ? "d" : "p", 3, e);
    auto& ssmp = kvinc6::kvinc6_vars.ssmp;
    ssmp(1) = 2;
    ssmp(2) = 2;
    ssmp(3) = 3;
    kvinc6::kvinc6_vars.nssmp = 3;
    tables.ssmpst(1) = 1;
    tables.ssmpst(2) = 2;
    // Column-major storage of the coefficients, first argument fastest.
    for (int32_t c = 1; c <= tables.numcs; ++c) {
      int64_t mult = 1;
      for (int32_t j = 1; j <= tables.csnind(c); ++j) {
        tables.csmult(j, c) = mult;
        mult *= tables.ssz(wnmzcom1::cs_arg_set(c, j));
      }
    }
  }
  void TearDown() override {
    for (int32_t u : {text_unit, har_unit, read_unit}) {
      if (unit_io::is_open(u)) unit_io::close(u, false);
      har_files::remove_har_file_index(u);
    }
    BuiltSetTest::TearDown();
  }

  int32_t set(const std::string& name) const { return number(name); }
  int32_t coefficient(const std::string& name) const {
    for (size_t i = 0; i < m.coefficients.size(); ++i)
      if (m.coefficients[i].name == name) return static_cast<int32_t>(i) + 1;
    ADD_FAILURE() << "no coefficient " << name;
    return 0;
  }

  // The lines a writer puts on a text unit (open on text_unit while f runs).
  std::vector<std::string> text_lines(const std::function<void(int32_t)>& f, outcome* r = nullptr) {
    const auto p = dir / "out.txt";
    std::string msg;
    unit_io::open_options o;
    o.status = "replace";
    EXPECT_EQ(unit_io::open(text_unit, p.string(), o, msg), 0) << msg;
    const outcome done = run_captured([&] { f(text_unit); });
    if (r != nullptr) *r = done;
    else EXPECT_FALSE(done.stopped) << done.text << done.out;
    if (unit_io::is_open(text_unit)) unit_io::close(text_unit, false);
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  // A new header-array file that f writes on har_unit; closed afterwards.
  std::filesystem::path har_written(const std::string& name, const std::function<void(int32_t)>& f,
                                    outcome* r = nullptr) {
    const auto p = dir / name;
    open_har(har_unit, p, true);
    const outcome done = run_captured([&] { f(har_unit); });
    if (r != nullptr) *r = done;
    else EXPECT_FALSE(done.stopped) << done.text << done.out;
    close_har(har_unit);
    return p;
  }

  // The header names of a header-array file, in file order.
  std::vector<std::string> headers_of(const std::filesystem::path& p) {
    open_har(read_unit, p);
    std::vector<m_str::str> h;
    har_files::get_headers_on_file(read_unit, h);
    std::vector<std::string> names;
    for (const auto& s : h) names.emplace_back(s.view());
    close_har(read_unit);
    return names;
  }
  // The strings of a header (trimmed) and its long name.
  std::vector<std::string> strings_of(const std::filesystem::path& p, const std::string& header,
                                      std::string* lname = nullptr) {
    open_har(read_unit, p);
    std::vector<std::string> a(50, std::string(12, ' '));
    int32_t n = 0, chl = 0;
    std::string ln(70, ' '), e;
    getcvn(read_unit, header, a, 50, 1, n, chl, ln, e);
    close_har(read_unit);
    if (lname != nullptr) *lname = trimmed(ln);
    a.resize(static_cast<size_t>(n));
    for (auto& s : a) s = trimmed(s);
    return a;
  }
  static bool layout_ok(const std::filesystem::path& p) { return run_python({har_layout_checker(), p.string()}) == 0; }
};

}  // namespace kopa_test

// sage's simulations run by the real sage program in a folder laid out as the source tree:
// each of the example Command files (models/sage/*.cmf) runs to its end, and the results on
// its Solution file and its updated data are held against the exact solution of sage's
// levels equations (tests/support/sage_levels.h) within what each solution method
// promises: Johansen within its linearisation error, Euler's error falling as 1/n,
// Gragg's and the midpoint method's as 1/n^2, and the extrapolation from several
// calculations better than its best calculation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/har_units.h"
#include "../support/python_tool.h"
#include "../support/sage_levels.h"
#include "header_array/classic_reads.h"
#include "sage_run_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace lv = sage_levels;

std::string sci(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3e", v);
  return b;
}

// What a run left: its Solution file's results (header "CUMS") and its updated data.
struct outcome {
  e2e::run_result run;
  std::vector<float> cums;
  lv::data updated;
};

class SageSimulation : public sage_test::sage_run {
 protected:
  lv::model levels() {
    return lv::model({3, 2, 2, sage_test::values(data, "VINT"), sage_test::values(data, "VFAC"),
                      sage_test::values(data, "VFIN"), sage_test::values(data, "POWTAX")});
  }

  // The exact levels solution of the example's shocks.
  std::vector<double> exact_levels() {
    const lv::model m = levels();
    const auto solved = lv::example_solution(m);
    EXPECT_TRUE(solved.has_value());
    return solved.value_or(m.base());
  }
  // The exact results of the endogenous components, in column order: percentage changes
  // (the change of the ordinary-change slack).
  std::vector<double> exact_results() {
    const lv::model m = levels();
    const auto v = exact_levels();
    std::vector<double> r;
    for (const int64_t c : m.endogenous_columns()) {
      const auto k = static_cast<size_t>(c);
      r.push_back(m.percentage(c) ? 100.0 * (v[k] / m.base()[k] - 1.0) : v[k] - m.base()[k]);
    }
    return r;
  }

  // The largest error of the results relative to the largest exact result.
  static double relative_error(const std::vector<float>& x, const std::vector<double>& exact) {
    EXPECT_EQ(x.size(), exact.size());
    double largest = 0.0, error = 0.0;
    for (size_t i = 0; i < std::min(x.size(), exact.size()); ++i) {
      largest = std::max(largest, std::abs(exact[i]));
      error = std::max(error, std::abs(x[i] - exact[i]));
    }
    return x.size() == exact.size() ? error / largest : 1.0;
  }

  // The largest relative error of the updated flows against the flows at the exact solution.
  double data_error(const lv::data& d) {
    const lv::data e = levels().data_at(exact_levels());
    double error = 0.0;
    const auto compare = [&](const std::vector<float>& a, const std::vector<float>& b) {
      EXPECT_EQ(a.size(), b.size());
      for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        error = std::max(error, std::abs(static_cast<double>(a[i]) - b[i]) / std::abs(static_cast<double>(b[i])));
    };
    compare(d.vint, e.vint);
    compare(d.vfac, e.vfac);
    compare(d.vfin, e.vfin);
    compare(d.powtax, e.powtax);
    return error;
  }

  // The largest gap between sales and costs of a commodity, relative to its costs.
  static double imbalance(const lv::data& d) {
    double worst = 0.0;
    for (int32_t c = 0; c < d.n; ++c) {
      double sales = 0.0, costs = 0.0;
      for (int32_t j = 0; j < d.n; ++j) sales += d.vint[static_cast<size_t>(c + j * d.n)];
      for (int32_t u = 0; u < d.u; ++u) sales += d.vfin[static_cast<size_t>(c + u * d.n)];
      for (int32_t i = 0; i < d.n; ++i) costs += d.vint[static_cast<size_t>(i + c * d.n)];
      for (int32_t f = 0; f < d.f; ++f) costs += d.vfac[static_cast<size_t>(f + c * d.f)];
      worst = std::max(worst, std::abs(sales - costs) / costs);
    }
    return worst;
  }

  std::vector<float> reals(const fs::path& file, std::string_view header, int32_t rows, int32_t columns = 1) {
    return sage_test::reals(file, header, rows, columns);
  }

  // Runs the Command file `name`.cmf already in the folder, with the example data.
  outcome run_command_file(const std::string& name) {
    fs::create_directories(dir / "data");
    if (!fs::exists(dir / "data" / "basedata.har"))
      fs::copy_file(sage_test::models_sage / "data" / "basedata.har", dir / "data" / "basedata.har");
    outcome o;
    o.run = run({"-cmf", name + ".cmf"});
    if (o.run.exit_code != 0) return o;
    for (const std::string& f : {name + ".sl4", name + ".upd", name + ".slc", name + "_summary.har"}) {
      EXPECT_TRUE(fs::exists(dir / f)) << f;
      EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), (dir / f).string()}), 0) << f;
    }
    o.cums = reals(dir / (name + ".sl4"), "CUMS", 36);
    const fs::path upd = dir / (name + ".upd");
    o.updated = {3, 2, 2, reals(upd, "VINT", 3, 3), reals(upd, "VFAC", 2, 3), reals(upd, "VFIN", 3, 2),
                 reals(upd, "PTAX", 3)};
    return o;
  }

  // A Command file of the example's closure and shocks with the given solution settings.
  outcome simulate(const std::string& name, const std::string& settings) {
    std::ofstream(dir / (name + ".cmf")) << "log file = yes ;\nauxiliary files = sage ;\n"
                                         << "file BASEDATA = data/basedata.har ;\n"
                                         << "updated file BASEDATA = " << name << ".upd ;\n"
                                         << "file SUMMARY = " << name << "_summary.har ;\n"
                                         << "solution file = " << name << " ;\n"
                                         << settings << "\nverbal description = sage test ;\n"
                                         << "exogenous xbar a t cpi ;\nrest endogenous ;\n"
                                         << "shock xbar(\"fac1\") = 10 ;\nshock a(\"com2\") = 5 ;\n"
                                         << "shock t(\"com3\") = -5 ;\n";
    return run_command_file(name);
  }
};

// Every example Command file runs to its end with its passes, extrapolation and
// subintervals as its settings ask, and leaves sound files whose results and updated data
// agree with the exact solution.
struct example {
  const char* name;
  std::vector<std::string> said;  // what its run prints
  double results, data;           // largest relative errors of the results and of the updated data
};

std::ostream& operator<<(std::ostream& os, const example& e) { return os << e.name; }

class SageExamples : public SageSimulation, public testing::WithParamInterface<example> {};

TEST_P(SageExamples, RunToTheirEndWithResultsOfTheirAccuracy) {
  const example& x = GetParam();
  fs::copy_file(sage_test::models_sage / (std::string(x.name) + ".cmf"), dir / (std::string(x.name) + ".cmf"));
  const outcome o = run_command_file(x.name);
  ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
  for (const std::string& s : x.said) EXPECT_NE(o.run.out.find(s), std::string::npos) << s << "\n" << o.run.out;
  EXPECT_NE(o.run.out.find(" (The program has completed without error.)"), std::string::npos) << o.run.out;
  EXPECT_EQ(o.run.out.find("not part of this program yet"), std::string::npos) << o.run.out;
  const double results = relative_error(o.cums, exact_results()), updated = data_error(o.updated);
  RecordProperty("results_error", sci(results));
  RecordProperty("data_error", sci(updated));
  RecordProperty("imbalance", sci(imbalance(o.updated)));
  EXPECT_LT(results, x.results);
  EXPECT_LT(updated, x.data);
  EXPECT_LT(imbalance(o.updated), x.data);
  // The levels results of the purchaser prices: POWTAX before, the exact levels after.
  const lv::model m = levels();
  const auto exact = exact_levels();
  const std::vector<float> pre = reals(dir / (std::string(x.name) + ".sl4"), "PRLV", 3),
                           post = reals(dir / (std::string(x.name) + ".sl4"), "PSLV", 3);
  for (int32_t c = 1; c <= 3; ++c) {
    EXPECT_FLOAT_EQ(pre[static_cast<size_t>(c - 1)], sage_test::values(data, "POWTAX")[static_cast<size_t>(c - 1)]);
    EXPECT_NEAR(post[static_cast<size_t>(c - 1)], m.get(exact, lv::pp, c), x.results * m.get(exact, lv::pp, c));
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommandFiles, SageExamples,
    testing::Values(
        example{"johansen", {" --->  Beginning pass number 1 of 1-pass calculation."}, 5e-2, 1e-2},
        example{"euler246",
                {" --->  Beginning pass number 6 of 6-pass calculation.", " ---> Beginning the extrapolation.",
                 " Variable accuracy \"face\" number is "},
                1e-5, 1e-5},
        example{"gragg",
                {" --->  Beginning pass number 3 of 3-pass calculation.",
                 " --->  Beginning pass number 7 of 7-pass calculation.", " ---> Beginning the extrapolation."},
                1e-5, 1e-5},
        example{"subintervals",
                {" --->  Beginning pass number 6 of 6-pass calculation, subinterval 2.",
                 " +++>  Beginning subinterval number 2."},
                1e-5, 1e-5},
        example{"autoacc",
                {" +++>  Beginning subinterval number 2.", " ---> Beginning the extrapolation.",
                 " Variable accuracy \"face\" number is "},
                1e-5, 1e-5}),
    [](const testing::TestParamInfo<example>& i) { return std::string(i.param.name); });

// One calculation of each method at 2, 4 and 6 steps: Euler's error falls as 1/n, Gragg's
// and the midpoint method's as 1/n^2; each extrapolation from the three is better than its
// best calculation by far.
TEST_F(SageSimulation, MethodsConvergeAtTheirOrderAndExtrapolationImprovesOnThem) {
  struct method {
    const char* name;
    int power;  // the error falls as 1/n^power
  };
  const auto exact = exact_results();
  for (const method m : {method{"euler", 1}, method{"gragg", 2}, method{"midpoint", 2}}) {
    SCOPED_TRACE(m.name);
    std::map<int, double> error;
    for (const int n : {2, 4, 6}) {
      const std::string name = std::string(m.name) + std::to_string(n);
      const outcome o = simulate(name, "method = " + std::string(m.name) + " ;\nsteps = " + std::to_string(n) + " ;");
      ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
      error[n] = relative_error(o.cums, exact);
      RecordProperty(name, sci(error[n]));
    }
    // Halving the step divides the error by 2^power, a third of it by 3^power (within a
    // quarter of that).
    EXPECT_NEAR(error[2] / error[4], std::pow(2.0, m.power), 0.25 * std::pow(2.0, m.power));
    EXPECT_NEAR(error[2] / error[6], std::pow(3.0, m.power), 0.25 * std::pow(3.0, m.power));
    const outcome x = simulate(std::string(m.name) + "246", "method = " + std::string(m.name) + " ;\nsteps = 2 4 6 ;");
    ASSERT_EQ(x.run.exit_code, 0) << x.run.out << x.run.err;
    const double extrapolated = relative_error(x.cums, exact);
    RecordProperty(std::string(m.name) + "246", sci(extrapolated));
    EXPECT_LT(extrapolated, error[6] / 10.0);
    // Two calculations extrapolate too.
    const outcome y = simulate(std::string(m.name) + "46", "method = " + std::string(m.name) + " ;\nsteps = 4 6 ;");
    ASSERT_EQ(y.run.exit_code, 0) << y.run.out << y.run.err;
    const double two = relative_error(y.cums, exact);
    RecordProperty(std::string(m.name) + "46", sci(two));
    EXPECT_LT(two, error[6] / 4.0);
  }
}

// An extrapolating run asked for its Extrapolation Accuracy file keeps it, with the results
// of each calculation and of the extrapolation of every XAC-retained component.
TEST_F(SageSimulation, ExtrapolationAccuracyFileHoldsEveryCalculation) {
  const outcome o = simulate("xac", "method = gragg ;\nsteps = 2 4 6 ;\nextrapolation accuracy file = yes ;");
  ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
  EXPECT_NE(o.run.out.find(" (Extrapolation accuracy file is"), std::string::npos) << o.run.out;
  EXPECT_NE(o.run.out.find("xac.xac'.)"), std::string::npos) << o.run.out;
  std::ifstream in(dir / "xac.xac");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  const auto heading = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with(" Component") && l.find("2-step") != std::string::npos &&
           l.find("extrapolated") != std::string::npos;
  });
  ASSERT_NE(heading, lines.end());
  // One line per endogenous component, the last the slack of the income equation.
  ASSERT_GE(lines.end() - heading, 37);
  EXPECT_NE(heading[1].find(" x(1) "), std::string::npos) << heading[1];
  EXPECT_NE(heading[36].find(" walras(1) "), std::string::npos) << heading[36];
  // The extrapolated x(1) is the Solution file's.
  std::istringstream row(heading[1].substr(heading[1].find(')') + 1));
  double r2 = 0, r4 = 0, r6 = 0, extrapolated = 0;
  row >> r2 >> r4 >> r6 >> extrapolated;
  EXPECT_NEAR(extrapolated, o.cums[0], 1e-5 * std::abs(o.cums[0]));
  EXPECT_GT(std::abs(r2 - extrapolated), std::abs(r6 - extrapolated));
}

// Automated homogeneity tests of sage under its standard closure: the nominal one (the
// example Command file, the numeraire 1 per cent higher) moves every price and value by 1
// per cent and no quantity; the real one (every endowment 1 per cent higher) every quantity
// and value and no price. The run checks its results against those, the separate programs
// make the Solution file of the expected results and compare the two, and the comparison is
// copied into the LOG file. The slack of the income equation (type none) stays 0 and keeps
// the marker of a value not worked out.
struct homogeneity_case {
  const char* name;
  const char* check;    // the Command file's "homogeneity simulation"
  const char* shock;    // the shock statement
  const char* heading;  // what the check says it is
  char moves;           // the kind that moves with the values: 'p' prices, 'q' quantities
};

std::ostream& operator<<(std::ostream& os, const homogeneity_case& h) { return os << h.name; }

class SageHomogeneity : public SageSimulation, public testing::WithParamInterface<homogeneity_case> {
 protected:
  // The number after `lead` in `text`, or a huge one when it is not there.
  static double number_after(const std::string& text, const std::string& lead) {
    const size_t at = text.find(lead);
    return at == std::string::npos ? 1e30 : std::strtod(text.c_str() + at + lead.size(), nullptr);
  }
};

TEST_P(SageHomogeneity, ResultsMoveAsTheTestExpects) {
  const homogeneity_case& h = GetParam();
  std::ifstream in(sage_test::models_sage / "homogeneity.cmf");
  std::string cmf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto replace = [&](const std::string& from, const std::string& to) {
    for (size_t at = cmf.find(from); at != std::string::npos; at = cmf.find(from, at + to.size()))
      cmf.replace(at, from.size(), to);
  };
  replace("= homogeneity", std::string("= ") + h.name);
  replace("homogeneity simulation = nominal ;", std::string("homogeneity simulation = ") + h.check + " ;");
  replace("shock cpi = 1 ;", h.shock);
  std::ofstream(dir / (std::string(h.name) + ".cmf")) << cmf;

  const outcome o = run_command_file(h.name);
  ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
  const std::string& out = o.run.out;
  EXPECT_NE(out.find(h.heading), std::string::npos) << out;
  EXPECT_LT(number_after(out, "Max error for percent-change variables is "), 1e-5) << out;
  EXPECT_EQ(number_after(out, "Max error for change variables is "), 0.0) << out;
  EXPECT_EQ(out.find("VPQType of variable"), std::string::npos) << out;
  EXPECT_EQ(out.find("Sorry"), std::string::npos) << out;
  EXPECT_NE(out.find(" (The program has completed without error.)"), std::string::npos) << out;

  // The expected result of each endogenous component, variable after variable: x z p p_PP
  // y w d e etot walras.
  const std::vector<std::pair<char, int>> kinds{{'q', 6}, {'q', 9}, {'p', 3}, {'p', 3}, {'q', 3},
                                                {'p', 2}, {'q', 6}, {'v', 2}, {'v', 1}, {'n', 1}};
  std::vector<float> expected;
  for (const auto& [kind, count] : kinds)
    expected.insert(expected.end(), static_cast<size_t>(count), kind == 'v' || kind == h.moves ? 1.0f : 0.0f);
  ASSERT_EQ(o.cums.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(o.cums[k], expected[k], 1e-5) << "result " << k + 1;
  // Every flow is worth 1 per cent more; the tax powers stay.
  const auto scaled = [](const std::vector<float>& a, const std::vector<float>& b, double by) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], by * b[i], 1e-5 * b[i]) << i;
  };
  scaled(o.updated.vint, sage_test::values(data, "VINT"), 1.01);
  scaled(o.updated.vfac, sage_test::values(data, "VFAC"), 1.01);
  scaled(o.updated.vfin, sage_test::values(data, "VFIN"), 1.01);
  scaled(o.updated.powtax, sage_test::values(data, "POWTAX"), 1.0);

  // The Solution file of the expected results, the walras slot the marker.
  const std::string root = std::string(h.name) + "-" + h.check[0] + "homo";
  expected.back() = 999999.0f;
  EXPECT_EQ(reals(dir / (root + "-expected.sl4"), "CUMS", 36), expected);
  EXPECT_EQ(reals(dir / (root + ".val"), "CUMS", 36), expected);
  // The comparison in the LOG file.
  std::ifstream log_in(dir / (std::string(h.name) + ".log"));
  const std::string log((std::istreambuf_iterator<char>(log_in)), std::istreambuf_iterator<char>());
  const size_t begin = log.find("&&& Begin KELTAV output file.");
  ASSERT_NE(begin, std::string::npos) << log;
  EXPECT_NE(log.find(" KELTAV comparison of cumulative results", begin), std::string::npos) << log;
  // walras (the marker: no expected result) is not compared; the largest difference is tiny.
  EXPECT_NE(log.find(" Results compared: 35", begin), std::string::npos) << log;
  EXPECT_NE(log.find(", not compared: 1", begin), std::string::npos) << log;
  const size_t largest = log.find(" Largest absolute difference:", begin);
  ASSERT_NE(largest, std::string::npos) << log;
  EXPECT_LT(std::stod(log.substr(largest + 30, 16)), 1e-5) << log.substr(largest, 80);
  EXPECT_NE(log.find("&&& End KELTAV output file.", begin), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Checks, SageHomogeneity,
    testing::Values(homogeneity_case{"homogeneity", "nominal", "shock cpi = 1 ;",
                                     " Automated sim is Nominal Homogeneity test", 'p'},
                    homogeneity_case{"realhomo", "real", "shock xbar = uniform 1 ;",
                                     " Automated sim is Real Homogeneity test", 'q'}),
    [](const testing::TestParamInfo<homogeneity_case>& i) { return std::string(i.param.check); });

// Two subtotals that share out the shocks (the factor alone; technology and tax) are a
// linear decomposition of the results: per component they add up to the total within
// single precision, with Johansen's method, with a multi-step method extrapolated and
// over subintervals; the Solution file says it holds subtotals.
TEST_F(SageSimulation, SubtotalsAddUpToTheTotal) {
  struct run_case {
    const char* name;
    const char* settings;
  };
  const std::string subtotals =
      "\nsubtotal xbar = more of factor 1 ;\nsubtotal a t = technology and tax ;";
  std::vector<float> johansen_factor;
  for (const run_case c : {run_case{"subjoh", "method = johansen ;"}, run_case{"subgragg", "method = gragg ;\nsteps = 2 4 6 ;"},
                           run_case{"subeuler", "method = euler ;\nsteps = 2 4 ;\nsubintervals = 2 ;"}}) {
    SCOPED_TRACE(c.name);
    const outcome o = simulate(c.name, c.settings + subtotals);
    ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
    EXPECT_NE(o.run.out.find(" (Subtotal description is"), std::string::npos) << o.run.out;
    EXPECT_FALSE(fs::exists(dir / (std::string(c.name) + ".sbt")));  // the work file is gone
    const fs::path sl4 = dir / (std::string(c.name) + ".sl4");
    const std::vector<float> st = reals(sl4, "STOT", 72);
    double largest = 0.0, gap = 0.0, factor = 0.0, other = 0.0;
    for (size_t i = 0; i < 36; ++i) {
      largest = std::max(largest, std::abs(static_cast<double>(o.cums[i])));
      gap = std::max(gap, std::abs(static_cast<double>(st[i]) + st[36 + i] - o.cums[i]));
      factor = std::max(factor, std::abs(static_cast<double>(st[i])));
      other = std::max(other, std::abs(static_cast<double>(st[36 + i])));
    }
    EXPECT_LT(gap, 1e-5 * largest);
    // Both shares are real parts of the results.
    EXPECT_GT(factor, 1e-2 * largest);
    EXPECT_GT(other, 1e-2 * largest);
    std::vector<std::string> cina(2, " ");
    std::string lname(70, ' '), e(70, ' ');
    kopa_test::open_har(91, sl4);
    getcvc(91, "CINA", cina, 2, 1, 2, 1, lname, e);
    kopa_test::close_har(91);
    EXPECT_EQ(cina[0], "b") << e;
    if (std::string_view(c.name) == "subjoh") johansen_factor.assign(st.begin(), st.begin() + 36);
  }
  // Johansen's results are linear in the shocks: a subtotal is the result of its shocks alone.
  std::ofstream(dir / "alone.cmf") << "auxiliary files = sage ;\nfile BASEDATA = data/basedata.har ;\n"
                                   << "updated file BASEDATA = alone.upd ;\nfile SUMMARY = alone_summary.har ;\n"
                                   << "solution file = alone ;\nmethod = johansen ;\nverbal description = sage test ;\n"
                                   << "exogenous xbar a t cpi ;\nrest endogenous ;\nshock xbar(\"fac1\") = 10 ;\n";
  const outcome alone = run_command_file("alone");
  ASSERT_EQ(alone.run.exit_code, 0) << alone.run.out << alone.run.err;
  ASSERT_EQ(johansen_factor.size(), alone.cums.size());
  for (size_t i = 0; i < alone.cums.size(); ++i)
    EXPECT_NEAR(johansen_factor[i], alone.cums[i], 1e-5 * (1.0 + std::abs(alone.cums[i]))) << i;
}

// A subtotal can sum over shocked components only.
TEST_F(SageSimulation, SubtotalOfComponentsNotShockedIsRefused) {
  const outcome o = simulate("subbad", "method = johansen ;\nsubtotal xbar 2 = the other factor ;");
  EXPECT_EQ(o.run.exit_code, 1) << o.run.out << o.run.err;
  EXPECT_NE(o.run.out.find("is not shocked\n   and so it cannot be chosen to be summed over."), std::string::npos) << o.run.out;
}

}  // namespace

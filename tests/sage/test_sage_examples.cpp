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
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../support/har_units.h"
#include "../support/python_tool.h"
#include "../support/sage_levels.h"
#include "../support/scoped_env.h"
#include "header_array/classic_reads.h"
#include "header_array/har_files.h"
#include "sage_run_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace lv = sage_levels;

// The results on the Solution file: the 36 endogenous components of the condensed
// variables, then the backsolved spending of the final users, gdp.
constexpr size_t result_count = 37;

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
  // (the change of the ordinary-change slack); then that of the final users' spending at
  // purchaser prices, SUM PP D.
  std::vector<double> exact_results() { return results_at(levels(), exact_levels()); }
  // The results of the endogenous components, as above, at the levels `v`.
  static std::vector<double> results_at(const lv::model& m, const std::vector<double>& v) {
    std::vector<double> r;
    for (const int64_t c : m.endogenous_columns()) {
      const auto k = static_cast<size_t>(c);
      r.push_back(m.percentage(c) ? 100.0 * (v[k] / m.base()[k] - 1.0) : v[k] - m.base()[k]);
    }
    const auto spending = [&](const std::vector<double>& at) {
      double sum = 0.0;
      for (int32_t c = 1; c <= 3; ++c)
        for (int32_t u = 1; u <= 2; ++u) sum += m.get(at, lv::pp, c) * m.get(at, lv::d, c, u);
      return sum;
    };
    r.push_back(100.0 * (spending(v) / spending(m.base()) - 1.0));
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

  // The largest relative error of the updated flows against the flows at the exact solution
  // (of the example's shocks unless another is given).
  double data_error(const lv::data& d) { return data_error(d, exact_levels()); }
  double data_error(const lv::data& d, const std::vector<double>& exact) {
    const lv::data e = levels().data_at(exact);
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

  // The set sizes of a coefficient-value file's sets block (header "SSZ "), sage's 5 sets.
  static std::vector<int32_t> set_sizes(const fs::path& file) {
    constexpr int32_t unit = 92;
    std::vector<int32_t> sizes(5, -1);
    std::string lname(70, ' '), e(70, ' ');
    kopa_test::open_har(unit, file);
    getimc(unit, "SSZ ", sizes, 5, 1, 5, 1, lname, e);
    kopa_test::close_har(unit);
    EXPECT_NE(e[0], 'E') << file << ": " << e;
    return sizes;
  }

  // Runs the Command file `name`.cmf already in the folder, with the example data (and the
  // further command-line words `more`), by sage or another program of the build.
  outcome run_command_file(const std::string& name, const std::vector<std::string>& more = {},
                           const fs::path& program = SAGE_BINARY) {
    fs::create_directories(dir / "data");
    if (!fs::exists(dir / "data" / "basedata.har"))
      fs::copy_file(sage_test::models_sage / "data" / "basedata.har", dir / "data" / "basedata.har");
    outcome o;
    std::vector<std::string> args{"-cmf", name + ".cmf"};
    args.insert(args.end(), more.begin(), more.end());
    o.run = run(args, program);
    if (o.run.exit_code != 0) return o;
    for (const std::string& f : {name + ".sl4", name + ".upd", name + ".slc", name + "_summary.har"}) {
      EXPECT_TRUE(fs::exists(dir / f)) << f;
      EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), (dir / f).string()}), 0) << f;
    }
    o.cums = reals(dir / (name + ".sl4"), "CUMS", static_cast<int32_t>(result_count));
    const fs::path upd = dir / (name + ".upd");
    o.updated = {3, 2, 2, reals(upd, "VINT", 3, 3), reals(upd, "VFAC", 2, 3), reals(upd, "VFIN", 3, 2),
                 reals(upd, "PTAX", 3)};
    return o;
  }

  // A Command file of the example's closure and shocks with the given solution settings;
  // `more` words on the command line; `on_newton`: on sage written for Newton's method, its
  // Newton variable exogenous.
  outcome simulate(const std::string& name, const std::string& settings, const std::vector<std::string>& more = {},
                   bool on_newton = false) {
    newton = on_newton;
    std::ofstream(dir / (name + ".cmf")) << "log file = yes ;\nauxiliary files = " << (newton ? "sagenwt" : "sage")
                                         << " ;\n"
                                         << "file BASEDATA = data/basedata.har ;\n"
                                         << "updated file BASEDATA = " << name << ".upd ;\n"
                                         << "file SUMMARY = " << name << "_summary.har ;\n"
                                         << "solution file = " << name << " ;\n"
                                         << settings << "\nverbal description = sage test ;\n"
                                         << "exogenous xbar a t cpi" << (newton ? " $del_Newton" : "")
                                         << " ;\nrest endogenous ;\n"
                                         << "shock xbar(\"fac1\") = 10 ;\nshock a(\"com2\") = 5 ;\n"
                                         << "shock t(\"com3\") = -5 ;\n" << (newton ? "shock $del_Newton = 0 ;\n" : "");
    return run_command_file(name, more);
  }
};

// Every example Command file runs to its end with its passes, extrapolation and
// subintervals as its settings ask, and leaves sound files whose results and updated data
// agree with the exact solution.
struct example {
  const char* name;
  std::vector<std::string> said;  // what its run prints
  double results, data;           // largest relative errors of the results and of the updated data
  bool newton = false;            // run by sage written for Newton's method
};

std::ostream& operator<<(std::ostream& os, const example& e) { return os << e.name; }

class SageExamples : public SageSimulation, public testing::WithParamInterface<example> {};

TEST_P(SageExamples, RunToTheirEndWithResultsOfTheirAccuracy) {
  const example& x = GetParam();
  fs::copy_file(sage_test::models_sage / (std::string(x.name) + ".cmf"), dir / (std::string(x.name) + ".cmf"));
  newton = x.newton;
  const outcome o = run_command_file(x.name);
  ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
  for (const std::string& s : x.said) EXPECT_NE(o.run.out.find(s), std::string::npos) << s << "\n" << o.run.out;
  EXPECT_NE(o.run.out.find(" (The program has completed without error.)"), std::string::npos) << o.run.out;
  EXPECT_EQ(o.run.out.find("not part of this program yet"), std::string::npos) << o.run.out;
  const std::vector<double> exact = exact_results();
  const double results = relative_error(o.cums, exact), updated = data_error(o.updated);
  // The backsolved spending of the final users on its own.
  ASSERT_EQ(o.cums.size(), result_count);
  const double gdp = std::abs(o.cums[result_count - 1] - exact[result_count - 1]) / std::abs(exact[result_count - 1]);
  RecordProperty("gdp_error", sci(gdp));
  EXPECT_LT(gdp, x.results);
  RecordProperty("results_error", sci(results));
  RecordProperty("data_error", sci(updated));
  RecordProperty("imbalance", sci(imbalance(o.updated)));
  EXPECT_LT(results, x.results);
  EXPECT_LT(updated, x.data);
  EXPECT_LT(imbalance(o.updated), x.data);
  // The levels results of the purchaser prices: POWTAX before, the exact levels after.
  const lv::model m = levels();
  const auto exact_at = exact_levels();
  const std::vector<float> pre = reals(dir / (std::string(x.name) + ".sl4"), "PRLV", 3),
                           post = reals(dir / (std::string(x.name) + ".sl4"), "PSLV", 3);
  for (int32_t c = 1; c <= 3; ++c) {
    EXPECT_FLOAT_EQ(pre[static_cast<size_t>(c - 1)], sage_test::values(data, "POWTAX")[static_cast<size_t>(c - 1)]);
    EXPECT_NEAR(post[static_cast<size_t>(c - 1)], m.get(exact_at, lv::pp, c), x.results * m.get(exact_at, lv::pp, c));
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
                1e-5, 1e-5},
        example{"newton",
                {" (Method is newton.", " (Each euler step followed by 2 newton corrections,",
                 " --->  Beginning pass number 8 of 8-pass calculation. [This is actual Euler step number 2.]",
                 " [After Newton correction number 4 after 2 Euler steps.]",
                 " The norm of this Newton correction vector is "},
                2e-6, 2e-6, true},
        // The whole simulation and its half are not accurate enough: redone over a quarter,
        // then on in quarters; the results are as accurate as the 5 figures asked.
        example{"autoredo",
                {"\n  %% Subinterval number 1 is not accurate enough.\n  (Will redo this subinterval.)\n"
                 "  [Redoing it over 0.5000000 of the simulation, half the length just tried.]\n",
                 "\n  %% Subinterval number 2 is not accurate enough.\n  (Will redo this subinterval.)\n"
                 "  [Redoing it over 0.2500000 of the simulation, half the length just tried.]\n",
                 " (Subinterval number 3 is accurate enough.)", " (Subinterval number 6 is accurate enough.)",
                 " +++>  Beginning subinterval number 6."},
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
// Newton's method: one Euler step whose shocks carry the Newton correction, followed by 0
// to 3 correction passes. Each correction cuts the error against the exact levels solution
// until single precision holds it. (The data after the one Euler step break the model's
// assertion by more than it allows, so it only warns.)
TEST_F(SageSimulation, NewtonCorrectionsConvergeToTheLevelsSolution) {
  std::vector<double> errors;
  for (int k = 0; k <= 3; ++k) {
    const std::string name = "newton" + std::to_string(k);
    const outcome o = simulate(name,
                               "assertions = warn ;\nmethod = newton ;\nsteps = 1 ;\nnewton steps-per-euler = " +
                                   std::to_string(k) +
                                   " ;\nnewton extra-steps-at-end = 0 ;\n",
                               {}, true);
    ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
    EXPECT_NE(o.run.out.find(" (Each euler step followed by " + std::to_string(k) + " newton corrections,"),
              std::string::npos);
    if (k > 0) {
      EXPECT_NE(o.run.out.find(" [After Newton correction number " + std::to_string(k) + " after 1 Euler steps.]"),
                std::string::npos) << o.run.out;
    }
    errors.push_back(relative_error(o.cums, exact_results()));
    RecordProperty(name + "_error", sci(errors.back()));
    EXPECT_LT(data_error(o.updated), std::max(errors.back(), 2e-6)) << k;
  }
  EXPECT_GT(errors[0], 1e-3);  // one Euler step alone
  EXPECT_LT(errors[1], errors[0] / 20);
  EXPECT_LT(errors[2], 2e-6);
  EXPECT_LT(errors[3], 2e-6);
}

// Newton's method needs the model written for it, and its Newton variable shocked.
TEST_F(SageSimulation, NewtonRunsWithoutTheirVariableAreRefused) {
  const outcome plain = simulate("plain", "method = newton ;\nsteps = 1 ;\n");
  EXPECT_EQ(plain.run.exit_code, 1);
  EXPECT_NE(plain.run.out.find("E-Newton variable not found"), std::string::npos) << plain.run.out;

  std::ifstream in(sage_test::models_sage / "newton.cmf");
  std::string cmf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string shock = "shock $del_Newton = 0 ;";
  cmf.erase(cmf.find(shock), shock.size());
  std::ofstream(dir / "unshocked.cmf") << cmf;
  newton = true;
  const outcome unshocked = run_command_file("unshocked");
  EXPECT_EQ(unshocked.run.exit_code, 1);
  EXPECT_NE(unshocked.run.out.find("E-Newton variable not shocked"), std::string::npos) << unshocked.run.out;
}

// Subtotals cannot go with Newton's method: the Command file's fault, the user's error.
TEST_F(SageSimulation, NewtonRunsWithSubtotalsAreRefusedAsTheUsersError) {
  std::ifstream in(sage_test::models_sage / "newton.cmf");
  std::string cmf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(dir / "subtotals.cmf") << cmf << "subtotal a = technology ;\n";
  newton = true;
  const outcome o = run_command_file("subtotals");
  EXPECT_EQ(o.run.exit_code, 1) << o.run.out;
  EXPECT_NE(o.run.out.find("E-Subtotals and Newton's method not compatible"), std::string::npos) << o.run.out;
  EXPECT_EQ(o.run.out.find("internal program error"), std::string::npos) << o.run.out;
}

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
  // One line per endogenous component, the slack of the income equation and then the
  // backsolved spending last.
  ASSERT_GE(lines.end() - heading, 38);
  EXPECT_NE(heading[1].find(" x(1) "), std::string::npos) << heading[1];
  EXPECT_NE(heading[36].find(" walras(1) "), std::string::npos) << heading[36];
  EXPECT_NE(heading[37].find(" gdp(1) "), std::string::npos) << heading[37];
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
// the marker of a value not worked out. Solved by Gragg's method with extrapolation, the
// results that are exactly 0 grade as accurate as the others.
struct homogeneity_case {
  const char* label;
  const char* name;
  const char* check;    // the Command file's "homogeneity simulation"
  const char* shock;    // the shock statement
  const char* heading;  // what the check says it is
  char moves;           // the kind that moves with the values: 'p' prices, 'q' quantities
  const char* method = "method = johansen ;";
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
  replace("method = johansen ;", h.method);
  std::ofstream(dir / (std::string(h.name) + ".cmf")) << cmf;

  const outcome o = run_command_file(h.name);
  ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
  const std::string& out = o.run.out;
  EXPECT_NE(out.find(h.heading), std::string::npos) << out;
  EXPECT_LT(number_after(out, "Max error for percent-change variables is "), 1e-5) << out;
  EXPECT_EQ(number_after(out, "Max error for change variables is "), 0.0) << out;
  EXPECT_EQ(out.find("VPQType of variable"), std::string::npos) << out;
  EXPECT_EQ(out.find("Sorry"), std::string::npos) << out;
  EXPECT_EQ(out.find("Accuracy is too low"), std::string::npos) << out;
  EXPECT_NE(out.find(" (The program has completed without error.)"), std::string::npos) << out;

  // The expected result of each endogenous component, variable after variable: x z p p_PP
  // y w d e etot walras, and the backsolved gdp.
  const std::vector<std::pair<char, int>> kinds{{'q', 6}, {'q', 9}, {'p', 3}, {'p', 3}, {'q', 3}, {'p', 2},
                                                {'q', 6}, {'v', 2}, {'v', 1}, {'n', 1}, {'v', 1}};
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
  const size_t walras = 35;
  expected[walras] = 999999.0f;
  EXPECT_EQ(reals(dir / (root + "-expected.sl4"), "CUMS", static_cast<int32_t>(result_count)), expected);
  EXPECT_EQ(reals(dir / (root + ".val"), "CUMS", static_cast<int32_t>(result_count)), expected);
  // The comparison in the LOG file.
  std::ifstream log_in(dir / (std::string(h.name) + ".log"));
  const std::string log((std::istreambuf_iterator<char>(log_in)), std::istreambuf_iterator<char>());
  const size_t begin = log.find("&&& Begin KELTAV output file.");
  ASSERT_NE(begin, std::string::npos) << log;
  EXPECT_NE(log.find(" KELTAV comparison of cumulative results", begin), std::string::npos) << log;
  // walras (the marker: no expected result) is not compared; the largest difference is tiny.
  EXPECT_NE(log.find(" Results compared: 36", begin), std::string::npos) << log;
  EXPECT_NE(log.find(", not compared: 1", begin), std::string::npos) << log;
  const size_t largest = log.find(" Largest absolute difference:", begin);
  ASSERT_NE(largest, std::string::npos) << log;
  EXPECT_LT(std::stod(log.substr(largest + 30, 16)), 1e-5) << log.substr(largest, 80);
  EXPECT_NE(log.find("&&& End KELTAV output file.", begin), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Checks, SageHomogeneity,
    testing::Values(homogeneity_case{"nominal", "homogeneity", "nominal", "shock cpi = 1 ;",
                                     " Automated sim is Nominal Homogeneity test", 'p'},
                    homogeneity_case{"real", "realhomo", "real", "shock xbar = uniform 1 ;",
                                     " Automated sim is Real Homogeneity test", 'q'},
                    homogeneity_case{"nominal_gragg", "homgragg", "nominal", "shock cpi = 1 ;",
                                     " Automated sim is Nominal Homogeneity test", 'p',
                                     "method = gragg ;\nsteps = 2 4 6 ;"}),
    [](const testing::TestParamInfo<homogeneity_case>& i) { return std::string(i.param.label); });

// A homogeneity program that fails is not a fault of this program: the run stops as the
// user's error (exit code 1), naming the program and its exit status and showing the end
// of what it printed; the file that caught its output is gone.
TEST_F(SageSimulation, AFailingHomogeneityProgramStopsTheRunAsTheUsersError) {
  const fs::path programs = dir / "programs";
  fs::create_directories(programs);
  for (const char* name : {"fendru2b", "kirvet", "keltav"}) {
    std::ofstream script(programs / name);
    script << "#!/bin/sh\nfor k in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do echo \"" << name
           << " line $k\"; done\necho \"" << name << " gives up\" >&2\nexit 3\n";
    script.close();
    fs::permissions(programs / name, fs::perms::owner_all);
  }
  fs::copy_file(sage_test::models_sage / "homogeneity.cmf", dir / "homogeneity.cmf");
  const kopa_test::scoped_env qddir("QDDIR", programs.string());
  const outcome o = run_command_file("homogeneity");
  const std::string& out = o.run.out;
  EXPECT_EQ(o.run.exit_code, 1) << out << o.run.err;
  size_t p = e2e::position_of(out, " %% Program " + (programs / "fendru2b").string() + " ended with exit status 3.");
  p = e2e::position_of(out, "    [The end of what it printed follows.]\n    | fendru2b line 7\n", p);
  p = e2e::position_of(out, "    | fendru2b line 20\n    | fendru2b gives up\n", p);
  p = e2e::position_of(out, "Sorry, FENDRU2B job has not worked", p);
  e2e::position_of(out, "E-Expected Solution file not produced by FENDRU2B", p);
  EXPECT_EQ(out.find("fendru2b line 6\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("internal program error"), std::string::npos) << out;
  EXPECT_EQ(out.find("kirvet line"), std::string::npos) << out;
  for (const auto& e : fs::directory_iterator(dir / "temp")) EXPECT_NE(e.path().extension(), ".out") << e.path();
}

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
    const size_t n = result_count;
    const std::vector<float> st = reals(sl4, "STOT", static_cast<int32_t>(2 * n));
    double largest = 0.0, gap = 0.0, factor = 0.0, other = 0.0;
    for (size_t i = 0; i < n; ++i) {
      largest = std::max(largest, std::abs(static_cast<double>(o.cums[i])));
      gap = std::max(gap, std::abs(static_cast<double>(st[i]) + st[n + i] - o.cums[i]));
      factor = std::max(factor, std::abs(static_cast<double>(st[i])));
      other = std::max(other, std::abs(static_cast<double>(st[n + i])));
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
    if (std::string_view(c.name) == "subjoh") johansen_factor.assign(st.begin(), st.begin() + static_cast<ptrdiff_t>(n));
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

// The records of a sequential binary file: each framed by its length before and after.
std::vector<std::string> framed_records(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> records;
  for (uint32_t n = 0; in.read(reinterpret_cast<char*>(&n), 4);) {
    std::string r(n, '\0');
    uint32_t after = 0;
    in.read(r.data(), n);
    in.read(reinterpret_cast<char*>(&after), 4);
    EXPECT_EQ(after, n) << file;
    records.push_back(r);
  }
  return records;
}

template <typename T>
T field(const std::string& record, size_t at) {
  T v{};
  std::memcpy(&v, record.data() + at, sizeof v);
  return v;
}

// Subintervals redone with subtotals: what a redone subinterval computed is dropped from the
// total and from each subtotal alike, so the results keep their accuracy and the subtotals
// still add up; the ENS work file (kept under debug option 124) holds the cumulative
// solutions at the end of the last subinterval, subtotal 1, 2 and then the total, each over
// all 46 kept components (the 45 condensed columns, then gdp), the total's the Solution
// file's results; the PNS file is gone.
TEST_F(SageSimulation, RedoneSubintervalsLeaveOnlyTheCarriedOnSolutions) {
  const outcome o = simulate("redosub",
                             "method = euler ;\nsteps = 2 4 6 ;\nautomatic accuracy = yes ;\nsubintervals = 1 ;\n"
                             "accuracy figures = 5 ;\naccuracy criterion = both ;\n"
                             "subtotal xbar = more of factor 1 ;\nsubtotal a t = technology and tax ;",
                             {"-deb=124"});
  ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
  EXPECT_NE(o.run.out.find(" (Will redo this subinterval.)"), std::string::npos) << o.run.out;
  EXPECT_NE(o.run.out.find(" (Subinterval number 6 is accurate enough.)"), std::string::npos) << o.run.out;
  EXPECT_LT(relative_error(o.cums, exact_results()), 1e-5);
  const size_t n = result_count;
  const std::vector<float> st = reals(dir / "redosub.sl4", "STOT", static_cast<int32_t>(2 * n));
  for (size_t i = 0; i < n; ++i) EXPECT_NEAR(st[i] + st[n + i], o.cums[i], 1e-5 * (1.0 + std::abs(o.cums[i]))) << i;

  // The overall accuracy summaries of the four subintervals carried on: 37 results and 27
  // updated data values each.
  for (const auto& [header, title, total] :
       {std::tuple{"ACSV", "Overall accuracy of the variable results", "   Total      148"},
        std::tuple{"ACSD", "Overall accuracy of the updated data values", "   Total      108"}}) {
    std::vector<std::string> lines(10, std::string(132, ' '));
    std::string lname(70, ' '), e(70, ' ');
    int32_t n = 0, length = 0;
    kopa_test::open_har(91, dir / "redosub.sl4");
    getcvn(91, header, lines, 10, 1, n, length, lname, e);
    kopa_test::close_har(91);
    ASSERT_EQ(n, 10) << header << " " << e;
    EXPECT_TRUE(lines[0].starts_with(title)) << lines[0];
    EXPECT_TRUE(lines[9].starts_with(total)) << lines[9];
  }
  EXPECT_FALSE(fs::exists(dir / "redosub.pn0"));
  const std::vector<std::string> r = framed_records(dir / "redosub.en0");
  ASSERT_EQ(r.size(), 6u);
  const int32_t order[] = {1, 2, 0};
  for (size_t k = 0; k < 3; ++k) {
    const std::string& entry = r[2 * k];
    const std::string& column = r[2 * k + 1];
    ASSERT_EQ(entry.size(), 12u);
    EXPECT_EQ(entry.substr(0, 4), "    ");
    EXPECT_EQ(field<int32_t>(entry, 4), order[k]);
    EXPECT_EQ(field<int32_t>(entry, 8), 6);  // the last subinterval
    // One record: four blanks, records left, values in all, values in this record.
    ASSERT_EQ(column.size(), 16u + 4u * 46u);
    EXPECT_EQ(field<int32_t>(column, 4), 1);
    EXPECT_EQ(field<int32_t>(column, 8), 46);
    EXPECT_EQ(field<int32_t>(column, 12), 46);
    // The endogenous components come first, in the order of the Solution file's results,
    // and gdp last.
    for (size_t i = 0; i < n; ++i) {
      const float want = order[k] == 0 ? o.cums[i] : st[n * static_cast<size_t>(order[k] - 1) + i];
      const size_t at = i < 36 ? i : 45;
      EXPECT_NEAR(field<float>(column, 16 + 4 * at), want, 1e-5 * (1.0 + std::abs(want))) << k << " " << i;
    }
  }
}

// Debug option 124 keeps every work file, the condensation work file (.cdk) untouched
// among them; without it that file goes at the end of the run.
TEST_F(SageSimulation, DebugOption124KeepsTheCondensationWorkFile) {
  for (const bool keep : {false, true}) {
    const std::string name = keep ? "keep124" : "drop124";
    const outcome o = simulate(name, "method = johansen ;", keep ? std::vector<std::string>{"-deb=124"}
                                                                 : std::vector<std::string>{});
    ASSERT_EQ(o.run.exit_code, 0) << name << "\n" << o.run.out << o.run.err;
    const fs::path cdk = dir / (name + ".cdk");
    EXPECT_EQ(fs::exists(cdk), keep) << name;
    if (!keep) continue;
    // The file as the run wrote it: a header-array file with the condensed components.
    kopa_test::open_har(91, cdk);
    EXPECT_TRUE(har_files::file_has_header(91, "CMND"));
    kopa_test::close_har(91);
  }
}

// A subinterval not accurate enough is redone shorter, but not below the minimum length;
// one not accurate enough at that length stops the run, or is carried on when the Command
// file says so.
TEST_F(SageSimulation, SubintervalAtTheMinimumLengthStopsOrGoesOnAsAsked) {
  struct row {
    const char* fails;
    int exit_code;
    const char *said, *end;
  };
  for (const row r : {row{"stop", 1,
                          "  %% Its length 0.6000000 is not above the minimum subinterval length, so it cannot be "
                          "redone shorter.\n",
                          " (E-Minimum subinterval length fails)"},
                      row{"continue", 0, " (But continuing since subinterval length is minimum.)\n",
                          " (The program has completed without error.)"}}) {
    SCOPED_TRACE(r.fails);
    const outcome o = simulate(std::string("min") + r.fails,
                               "method = euler ;\nsteps = 2 4 6 ;\nautomatic accuracy = yes ;\nsubintervals = 1 ;\n"
                               "accuracy figures = 5 ;\naccuracy criterion = both ;\n"
                               "minimum subinterval length = 0.6 ;\nminimum subinterval fails = " +
                                   std::string(r.fails) + " ;");
    EXPECT_EQ(o.run.exit_code, r.exit_code) << o.run.out << o.run.err;
    EXPECT_NE(o.run.out.find("  [Redoing it over 0.6000000 of the simulation, the minimum subinterval length.]\n"),
              std::string::npos)
        << o.run.out;
    EXPECT_NE(o.run.out.find(r.said), std::string::npos) << o.run.out;
    EXPECT_NE(o.run.out.find(r.end), std::string::npos) << o.run.out;
  }
}

// An intermediate version that cannot be created is found at the start of the run; a run
// from a Command file cannot be asked for another name, so it stops before any result: the
// updated data file stays empty, the new summary file is said to be possibly incomplete.
TEST_F(SageSimulation, AnIntermediateVersionThatCannotBeMadeStopsTheRunAtItsStart) {
  const outcome o = simulate("inter", "method = euler ;\nsteps = 2 4 ;\nintermediate file BASEDATA = no/such/dir/x ;");
  EXPECT_EQ(o.run.exit_code, 1) << o.run.out << o.run.err;
  EXPECT_NE(o.run.out.find(" Unable to open one of the intermediate update files."), std::string::npos) << o.run.out;
  EXPECT_NE(o.run.out.find("(E-Unexpected input in non-recovery mode)"), std::string::npos) << o.run.out;
  EXPECT_EQ(fs::file_size(dir / "inter.upd"), 0u);
  EXPECT_NE(o.run.out.find("Retained (possibly incomplete) file\n   '" + (dir / "inter_summary.har").string() + "'.)"),
            std::string::npos)
      << o.run.out;
}

// A subtotal can sum over shocked components only.
TEST_F(SageSimulation, SubtotalOfComponentsNotShockedIsRefused) {
  const outcome o = simulate("subbad", "method = johansen ;\nsubtotal xbar 2 = the other factor ;");
  EXPECT_EQ(o.run.exit_code, 1) << o.run.out << o.run.err;
  EXPECT_NE(o.run.out.find("is not shocked\n   and so it cannot be chosen to be summed over."), std::string::npos) << o.run.out;
}

// A run that saves its Equations file and its SLC file; a second run starts from them
// (its sets, values and first matrix from those files, no data file read) and gives the
// same results and the same updated data.
class SageEarlierRun : public SageSimulation {
 protected:
  // A Command file that starts from the Equations file `eq` (and the SLC file of that name)
  // with the example's closure and shocks, plus `more`.
  e2e::run_result run_from(const std::string& name, const std::string& eq, const std::string& more = "") {
    std::ofstream(dir / (name + ".cmf")) << "log file = yes ;\nauxiliary files = sage ;\n"
                                         << "use equations file " << eq << " ;\n"
                                         << "updated file BASEDATA = " << name << ".upd ;\n"
                                         << "solution file = " << name << " ;\nmethod = euler ;\nsteps = 2 4 6 ;\n"
                                         << more << "verbal description = sage test ;\n"
                                         << "exogenous xbar a t cpi ;\nrest endogenous ;\n"
                                         << "shock xbar(\"fac1\") = 10 ;\nshock a(\"com2\") = 5 ;\n"
                                         << "shock t(\"com3\") = -5 ;\n";
    return run({"-cmf", name + ".cmf"});
  }
};

TEST_F(SageEarlierRun, SecondRunFromTheFilesOfTheFirstGivesTheSameResults) {
  const outcome first = simulate("first", "method = euler ;\nsteps = 2 4 6 ;\nequations file = first ;");
  ASSERT_EQ(first.run.exit_code, 0) << first.run.out << first.run.err;
  ASSERT_TRUE(fs::exists(dir / "first.eq4"));
  EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), (dir / "first.eq4").string()}), 0);
  EXPECT_NE(first.run.out.find("New Equations file is"), std::string::npos) << first.run.out;

  fs::remove_all(dir / "data");  // the second run reads no data file
  const e2e::run_result second = run_from("second", "first", "use slc file first ;\n");
  ASSERT_EQ(second.exit_code, 0) << second.out << second.err;
  for (const char* said : {"Using existing Equations file", "Using existing SLC file",
                           "(Reading pre-sim values from the old SLC file.)", " ---> Beginning the extrapolation.",
                           "Levels results will not be available since are\n  starting from existing Equations and BCV files.",
                           " (The program has completed without error.)"})
    EXPECT_NE(second.out.find(said), std::string::npos) << said << "\n" << second.out;
  for (const char* f : {"second.sl4", "second.upd", "second.slc"})
    EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), (dir / f).string()}), 0) << f;
  EXPECT_EQ(reals(dir / "second.sl4", "CUMS", static_cast<int32_t>(result_count)), first.cums);
  const fs::path upd = dir / "second.upd";
  EXPECT_EQ(reals(upd, "VINT", 3, 3), first.updated.vint);
  EXPECT_EQ(reals(upd, "VFAC", 2, 3), first.updated.vfac);
  EXPECT_EQ(reals(upd, "VFIN", 3, 2), first.updated.vfin);
  EXPECT_EQ(reals(upd, "PTAX", 3), first.updated.powtax);
  // The updated data hold the sets and the mapping too, so that a later run can read them.
  const auto elements = [](const fs::path& file) {
    std::vector<std::string> com(3, std::string(12, ' '));
    std::string lname(70, ' '), e(70, ' ');
    kopa_test::open_har(91, file);
    getcvc(91, "COM", com, 3, 1, 3, 1, lname, e);
    kopa_test::close_har(91);
    EXPECT_NE(e[0], 'E') << file << ": " << e;
    return com;
  };
  EXPECT_EQ(elements(upd), elements(dir / "first.upd"));
  EXPECT_EQ(elements(upd)[2], "com3        ");
  // Both SLC files hold the same pre-simulation values.
  EXPECT_EQ(reals(dir / "second.slc", "0001", 3, 3), reals(dir / "first.slc", "0001", 3, 3));
}

// Files that do not fit the model or the statement, or a statement that cannot go with
// them, are refused as the user's error before the simulation.
TEST_F(SageEarlierRun, FilesThatCannotBeUsedAreRefused) {
  const outcome first = simulate("first", "method = johansen ;\nequations file = first ;");
  ASSERT_EQ(first.run.exit_code, 0) << first.run.out << first.run.err;
  // The Equations file of the same model at another size, with the SLC file of this one.
  fs::create_directories(dir / "big");
  auxwriter::write_input_files(auxwriter::sage_data({4, 2, 2, 1}, "basedata.har"), dir / "big");
  std::ofstream(dir / "big" / "big.cmf") << "auxiliary files = sage ;\nfile BASEDATA = big/basedata.har ;\n"
                                         << "updated file BASEDATA = big/big.upd ;\nfile SUMMARY = big/big_summary.har ;\n"
                                         << "solution file = big/big ;\nmethod = johansen ;\nequations file = big/big ;\n"
                                         << "verbal description = sage test ;\nexogenous xbar a t cpi ;\n"
                                         << "rest endogenous ;\nshock xbar(\"fac1\") = 10 ;\n";
  ASSERT_EQ(run({"-cmf", "big/big.cmf"}).exit_code, 0);
  struct refusal {
    const char* name;
    const char* from;
    const char* more;
    const char* said;
  };
  for (const refusal& c : {refusal{"sizes", "big/big", "use slc file first ;\n", "E-Eq file not compatible with Auxiliary files"},
                           refusal{"bcv", "first", "use bcv file first ;\n", "E-Use BCV file no longer supported"},
                           refusal{"missing", "nothere", "", "%% UNABLE TO OPEN FILE 'nothere.eq4'.\n   It seems that the file does not exist."},
                           refusal{"noslc", "first", "use slc file nothere ;\n", "%% UNABLE TO OPEN FILE 'nothere.slc'."},
                           refusal{"subtotals", "first", "use slc file first ;\nsubtotal a = technology ;\n",
                                   "E-Subtotals and reusing old Eq file not compatible"}}) {
    SCOPED_TRACE(c.name);
    const e2e::run_result r = run_from(c.name, c.from, c.more);
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    // The user's error: no word of a fault of the program.
    EXPECT_EQ(r.out.find("internal program error"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / (std::string(c.name) + ".sl4")));
  }
}

// A run asked for updated coefficient values (a UDC file and the extra pass of debug
// option 161) writes the values of the coefficients computed from its updated data to the
// calculation's temporary UDC file.
TEST_F(SageSimulation, UpdatedCoefficientValuesAreThoseOfTheUpdatedData) {
  const outcome o = simulate("udc", "method = euler ;\nsteps = 4 ;\nudc file = yes ;\ndebug options = 161 ;");
  ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
  EXPECT_NE(o.run.out.find(" (Writing Coefficient values to temporary UDC file.)"), std::string::npos) << o.run.out;
  const fs::path uc5 = dir / "udc.uc5";
  ASSERT_TRUE(fs::exists(uc5));
  EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), uc5.string()}), 0);
  const lv::data& d = o.updated;
  EXPECT_EQ(reals(uc5, "0001", 3, 3), d.vint);
  EXPECT_EQ(reals(uc5, "0004", 3), d.powtax);
  // VOUT (coefficient 6) and INC (13) of the updated flows.
  const std::vector<float> vout = reals(uc5, "0006", 3), inc = reals(uc5, "0013", 1);
  double income = 0.0;
  for (int32_t j = 0; j < 3; ++j) {
    double costs = 0.0;
    for (int32_t i = 0; i < 3; ++i) costs += d.vint[static_cast<size_t>(i + 3 * j)];
    for (int32_t f = 0; f < 2; ++f) costs += d.vfac[static_cast<size_t>(f + 2 * j)];
    EXPECT_NEAR(vout[static_cast<size_t>(j)], costs, 1e-5 * costs) << j;
    for (int32_t f = 0; f < 2; ++f) income += d.vfac[static_cast<size_t>(f + 2 * j)];
    for (int32_t u = 0; u < 2; ++u)
      income += (d.powtax[static_cast<size_t>(j)] - 1.0) * d.vfin[static_cast<size_t>(j + 3 * u)];
  }
  EXPECT_NEAR(inc[0], income, 1e-5 * income);
}

// A simulation asked for a UDC and an AVC file: after it, one pass at its final data (the
// updated data; extrapolated, over two subintervals, for Gragg's method) gives the
// coefficients' values to the UDC file. They are those a data run of sage computes from
// the updated data file (its CVL file); the AVC file holds the averages of the SLC
// (pre-simulation) and UDC values; the SLC file keeps the pre-simulation values and gets
// its sets block.
TEST_F(SageSimulation, UdcFileHoldsTheValuesAtTheFinalDataAndAvcTheirAverages) {
  struct values_header {
    const char* name;
    int32_t rows, columns;
  };
  const auto sec = static_cast<int32_t>(data.set("SEC").elements.size());
  // The real coefficients by number: VINT VFAC VFIN POWTAX, then VOUT .. VOUTSEC.
  const std::vector<values_header> computed{{"0001", 3, 3}, {"0002", 2, 3}, {"0003", 3, 2}, {"0004", 3, 1},
                                            {"0006", 3, 1}, {"0007", 3, 1}, {"0008", 2, 3}, {"0009", 3, 3},
                                            {"0010", 3, 2}, {"0011", 3, 2}, {"0012", 2, 1}, {"0013", 1, 1},
                                            {"0014", 3, 1}, {"0015", 3, 1}, {"0016", 3, 1}, {"0017", sec, 1}};
  struct run_case {
    const char* name;
    const char* settings;
    const char* data_run;  // the Command file of the data run
  };
  for (const run_case& c : {run_case{"udcjohansen", "method = johansen ;", "dataj"},
                            run_case{"udcgragg", "method = gragg ;\nsteps = 2 4 6 ;\nsubintervals = 2 ;", "datag"}}) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    // The final data of a Johansen run break the balance assertion: it warns.
    const outcome o = simulate(name, std::string(c.settings) + "\nudc file = yes ;\navc file = yes ;");
    ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
    EXPECT_NE(o.run.out.find(" (Writing Average values of all Coefficients to AVC file.)"), std::string::npos);
    EXPECT_NE(o.run.out.find(" (The program has completed without error.)"), std::string::npos) << o.run.out;
    const fs::path udc = dir / (name + ".udc"), avc = dir / (name + ".avc"), slc = dir / (name + ".slc");
    for (const fs::path& f : {udc, avc}) {
      ASSERT_TRUE(fs::exists(f)) << f;
      EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), f.string()}), 0) << f;
    }
    // The independent run: sage without a simulation on the updated data.
    const std::string data_run = c.data_run;
    std::ofstream(dir / (data_run + ".cmf")) << "log file = yes ;\nauxiliary files = sage ;\nneq = yes ;\n"
                                              << "simulation = no ;\nassertions = warn ;\n"
                                              << "file BASEDATA = " << name << ".upd ;\n"
                                              << "file SUMMARY = " << data_run << "_summary.har ;\n"
                                              << "CVL file = yes ;\n";
    const e2e::run_result d = run({"-cmf", data_run + ".cmf"});
    ASSERT_EQ(d.exit_code, 0) << d.out << d.err;
    const fs::path cvl = dir / (data_run + ".cvl");
    ASSERT_TRUE(fs::exists(cvl)) << d.out;
    for (const values_header& h : computed) {
      SCOPED_TRACE(h.name);
      const std::vector<float> at_end = reals(udc, h.name, h.rows, h.columns);
      EXPECT_EQ(at_end, reals(cvl, h.name, h.rows, h.columns));
      const std::vector<float> before = reals(slc, h.name, h.rows, h.columns),
                               average = reals(avc, h.name, h.rows, h.columns);
      ASSERT_EQ(before.size(), at_end.size());
      for (size_t k = 0; k < before.size(); ++k)
        EXPECT_EQ(average[k], static_cast<float>((double{before[k]} + double{at_end[k]}) * 0.5)) << k;
    }
    EXPECT_EQ(reals(slc, "0001", 3, 3), sage_test::values(data, "VINT"));
    EXPECT_EQ(reals(udc, "0001", 3, 3), o.updated.vint);
    // The SLC file is complete: its sets block (the set sizes, COM FAC FIN LAB SEC) came
    // with the pass after the simulation.
    EXPECT_EQ(set_sizes(slc), (std::vector<int32_t>{3, 2, 2, static_cast<int32_t>(data.set("LAB").elements.size()), sec}));
  }
}

// With a complementarity (sage_cp's price floor) the SLC file the approximate run began is
// completed after the accurate run, and the UDC file holds the values of the updated data.
TEST_F(SageSimulation, UdcFileAfterTheAccurateRunOfAComplementarity) {
  fs::copy_file(sage_test::models_sage / "floor.cmf", dir / "floor.cmf");
  std::ofstream(dir / "floor.cmf", std::ios::app) << "udc file = yes ;\navc file = yes ;\n";
  const outcome o = run_command_file("floor", {}, SAGE_CP_BINARY);
  ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
  for (const char* f : {"floor.udc", "floor.avc"})
    EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), (dir / f).string()}), 0) << f;
  EXPECT_EQ(reals(dir / "floor.udc", "0004", 3), o.updated.powtax);
  EXPECT_EQ(reals(dir / "floor.slc", "0004", 3), sage_test::values(data, "POWTAX"));
  EXPECT_EQ(set_sizes(dir / "floor.slc")[0], 3);
}

// sage_cp, sage with its purchaser-price floor of 0.99: the lower tax on commodity 3 takes
// its purchaser price (1 at the start) below the floor partway through the approximate
// run; the accurate run (Gragg 2-4-6 with extrapolation) holds the price at the floor and
// the tax gives way. The results are the exact solution with the floor binding.
TEST_F(SageSimulation, PriceFloorHoldsThePriceWhileTheTaxGivesWay) {
  const lv::model m = levels();
  const auto free = lv::example_solution(m);
  ASSERT_TRUE(free.has_value());
  ASSERT_LT(m.get(*free, lv::pp, 3), 0.99);  // without the floor the price falls below it
  std::vector<int64_t> held;
  const auto exact = lv::floor_solution(m, 0.99, held);
  ASSERT_TRUE(exact.has_value());
  ASSERT_EQ(held, std::vector<int64_t>{3});

  fs::copy_file(sage_test::models_sage / "floor.cmf", dir / "floor.cmf");
  const outcome o = run_command_file("floor", {}, SAGE_CP_BINARY);
  ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
  for (const std::string s :
       {" ===> Beginning approximate complementarity run (12-step Euler).",
        " [Complementarity PFLOOR, component 3: crosses its lower bound 0.9900000 in step ",
        "Have completed 0.5000000 of the approximate run so far. If do not redo this next step, will have done\n"
        "    0.5833333 by the end of this next step.",
        " ===> End of approximate complementarity run: 1 component is at its bound.",
        "   Complementarity PFLOOR, component 3 is at its lower bound 0.9900000.",
        " ===> Beginning accurate complementarity calculation.", " --->  Beginning pass number 7 of 7-pass calculation.",
        " ---> Beginning the extrapolation.", " (The program has completed without error.)"})
    EXPECT_NE(o.run.out.find(s), std::string::npos) << s << "\n" << o.run.out;
  for (const std::string s : {"State/bound error", "not part of this program yet", "%%WARNING"})
    EXPECT_EQ(o.run.out.find(s), std::string::npos) << s << "\n" << o.run.out;
  // The crossing comes during the run, not at its start.
  EXPECT_EQ(o.run.out.find("crosses its lower bound 0.9900000 in step 1 "), std::string::npos) << o.run.out;

  // The results of the closure's endogenous components, and the updated data.
  const double results = relative_error(o.cums, results_at(m, *exact)), updated = data_error(o.updated, *exact);
  RecordProperty("results_error", sci(results));
  RecordProperty("data_error", sci(updated));
  EXPECT_LT(results, 1e-5);
  EXPECT_LT(updated, 1e-5);
  EXPECT_LT(imbalance(o.updated), 1e-5);
  // The price ends at the floor; the tax power of commodity 3 ends above its shocked value.
  const std::vector<float> post = reals(dir / "floor.sl4", "PSLV", 3);
  EXPECT_NEAR(post[2], 0.99, 1e-6);
  EXPECT_NEAR(post[0], m.get(*exact, lv::pp, 1), 1e-5 * m.get(*exact, lv::pp, 1));
  EXPECT_GT(o.updated.powtax[2], 0.95f * sage_test::values(data, "POWTAX")[2] + 1e-3f);
  EXPECT_NEAR(o.updated.powtax[2], m.get(*exact, lv::t, 3), 1e-5);
}

// floor.cmf on generated data of several sizes and seeds: whichever commodities reach the
// floor (the third, whose tax the user cuts, or others it pulls down with it), the run ends
// normally and its results satisfy the complementarity: every purchaser price at or above
// the floor; at the floor the tax power on or above the user's path (at a lower bound the
// released variable gives way upwards), above it the tax power the user's. A commodity
// other than the third at the floor has an exogenous, unshocked tax in the user's closure
// that the accurate run releases: the check of the shocked components judges it by the
// closure the run solved. Where the levels equations are small enough to solve densely the
// held commodities and the updated tax powers are those of the exact solution.
TEST_F(SageSimulation, PriceFloorHoldsOverSizesAndSeeds) {
  struct size_case {
    int32_t commodities;
    uint64_t seed;
    std::vector<int64_t> held;  // the commodities the run ends with at the floor
  };
  constexpr double floor = 0.99, tolerance = 2e-5;
  for (const size_case& c : {size_case{3, 1, {3}}, size_case{4, 3, {2}}, size_case{5, 8, {2, 3}},
                             size_case{8, 2, {2}}, size_case{12, 1, {2}}, size_case{12, 3, {}},
                             size_case{20, 5, {2}}}) {
    SCOPED_TRACE("commodities " + std::to_string(c.commodities) + ", seed " + std::to_string(c.seed));
    const auto n = static_cast<size_t>(c.commodities);
    std::error_code ec;
    fs::remove_all(dir / "data", ec);
    fs::create_directories(dir / "data");
    data = auxwriter::sage_data({c.commodities, 2, 2, c.seed}, "basedata.har");
    auxwriter::write_input_files(data, dir / "data");
    fs::copy_file(sage_test::models_sage / "floor.cmf", dir / "floor.cmf", fs::copy_options::overwrite_existing);
    const e2e::run_result r = run({"-cmf", "floor.cmf"}, SAGE_CP_BINARY);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    for (const std::string s : {"State/bound error", "%%WARNING", "Shock/Solution"})
      EXPECT_EQ(r.out.find(s), std::string::npos) << s << "\n" << r.out;
    EXPECT_NE(r.out.find(" (The program has completed without error.)"), std::string::npos) << r.out;

    const std::vector<float> price = reals(dir / "floor.sl4", "PSLV", c.commodities);
    const std::vector<float> tax = reals(dir / "floor.upd", "PTAX", c.commodities);
    const std::vector<float>& base_tax = sage_test::values(data, "POWTAX");
    std::vector<int64_t> at_floor;
    for (size_t k = 0; k < n; ++k) {
      SCOPED_TRACE("commodity " + std::to_string(k + 1));
      const double user = base_tax[k] * (k == 2 ? 0.95 : 1.0);
      EXPECT_GE(price[k], floor - tolerance);
      if (price[k] < floor + tolerance) {
        at_floor.push_back(static_cast<int64_t>(k + 1));
        EXPECT_GE(tax[k], user - tolerance);
      } else {
        EXPECT_NEAR(tax[k], user, tolerance * user);
      }
    }
    EXPECT_EQ(at_floor, c.held);
    if (c.commodities > 5) continue;
    const lv::model m({c.commodities, 2, 2, sage_test::values(data, "VINT"), sage_test::values(data, "VFAC"),
                       sage_test::values(data, "VFIN"), base_tax});
    std::vector<int64_t> held;
    const auto exact = lv::floor_solution(m, floor, held);
    ASSERT_TRUE(exact.has_value());
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, c.held);
    for (size_t k = 0; k < n; ++k) EXPECT_NEAR(tax[k], m.get(*exact, lv::t, static_cast<int64_t>(k + 1)), 1e-5);
  }
}

// The approximate complementarity run alone (floorapprox.cmf: Euler, no accurate run):
// its closure changes in the step where the price reaches the floor, that step redone up
// to it ("complementarity redo_steps", the default), so its results are those of Euler's
// method on the floor's exact solution, the error falling as 1/n; without redoing, the
// closure changes a step late and the results are less accurate (3.78e-3 against 3.66e-3
// at 12 steps).
TEST_F(SageSimulation, ApproximateComplementarityRunChangesItsClosureWithinTheRun) {
  const lv::model m = levels();
  std::vector<int64_t> held;
  const auto exact = lv::floor_solution(m, 0.99, held);
  ASSERT_TRUE(exact.has_value());
  std::string cmf;
  {
    std::ifstream in(sage_test::models_sage / "floorapprox.cmf");
    cmf.assign(std::istreambuf_iterator<char>(in), {});
  }
  struct run_case {
    const char* name;
    const char* settings;  // in place of "steps = 12 ;"
    std::vector<std::string> said;
  };
  const std::vector<run_case> cases{
      {"floorapprox", "steps = 12 ;",
       {" (Will not do accurate run for complementarities.)",
        " ===> Beginning approximate complementarity run (12-step Euler).",
        " [Complementarity PFLOOR, component 3 leaves its state within step 7: redoing the step over 0.28",
        " --->  Beginning pass number 8 of 12-pass calculation.",
        "Have completed 0.5000000 of the approximate run so far. If do not redo this next step, will have done\n"
        "    0.5234",
        " [Complementarity PFLOOR, component 3: crosses its lower bound 0.9900000 in step 8 of the approximate run.]",
        " --->  Beginning pass number 14 of 14-pass calculation.",
        " ===> End of approximate complementarity run: 1 component is at its bound.",
        " (Not doing the accurate complementarity run: the results are those of the approximate run.)",
        " (The program has completed without error.)"}},
      {"floorapprox24", "steps = 24 ;", {" --->  Beginning pass number 26 of 26-pass calculation."}},
      {"floornoredo", "steps = 12 ;\ncomplementarity redo_steps = no ;",
       {" [Complementarity PFLOOR, component 3: crosses its lower bound 0.9900000 in step 7 of the approximate run.]",
        " --->  Beginning pass number 12 of 12-pass calculation.",
        " ===> End of approximate complementarity run: 1 component is at its bound."}}};
  std::map<std::string, double> error;
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = cmf;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"floorapprox", c.name},
                                   std::pair<std::string, std::string>{"steps = 12 ;", c.settings}})
      for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    std::ofstream(dir / (std::string(c.name) + ".cmf")) << text;
    const outcome o = run_command_file(c.name, {}, SAGE_CP_BINARY);
    ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
    for (const std::string& s : c.said) EXPECT_NE(o.run.out.find(s), std::string::npos) << s << "\n" << o.run.out;
    for (const std::string s : {"State/bound error", "not part of this program yet", "%%WARNING", "Beginning accurate"})
      EXPECT_EQ(o.run.out.find(s), std::string::npos) << s << "\n" << o.run.out;
    error[c.name] = std::max(relative_error(o.cums, results_at(m, *exact)), data_error(o.updated, *exact));
    RecordProperty(std::string(c.name) + "_error", sci(error[c.name]));
    EXPECT_LT(imbalance(o.updated), 1e-5);
    // The price is held at the floor from the step it reaches it; the tax gives way.
    const std::vector<float> post = reals(dir / (std::string(c.name) + ".sl4"), "PSLV", 3);
    EXPECT_NEAR(post[2], 0.99, 1e-6);
    EXPECT_GT(o.updated.powtax[2], 0.95f * sage_test::values(data, "POWTAX")[2] + 1e-3f);
  }
  EXPECT_LT(error["floorapprox"], 5e-3);
  EXPECT_LT(error["floorapprox24"], 0.6 * error["floorapprox"]);
  EXPECT_GT(error["floorapprox24"], 0.4 * error["floorapprox"]);
  EXPECT_GT(error["floornoredo"], error["floorapprox"]);
}

// Subtotals of a complementarity simulation whose state changes (floor.cmf and
// floorapprox.cmf with a subtotal per shocked variable). Worked out in the approximate run
// (the default) they are that run's and add up to its results, which are the first
// subtotal (or the last, "complementarity approx_as_subtot = last ;") and lie within that
// run's accuracy of the accurate results; worked out in the accurate run
// ("complementarity subtotals = accurate ;") they add up to its results. The shock to the
// floor belongs to the subtotal of the tax it replaces.
TEST_F(SageSimulation, ComplementaritySubtotalsAddUpWhenTheStateChanges) {
  struct run_case {
    const char* name;
    const char* cmf;       // the Command file of models/sage it starts from
    const char* settings;  // added to it
    int32_t subtotals;     // on the Solution file
    int32_t approximate;   // the approximate solution's subtotal (0 none)
  };
  const std::string three = "subtotal xbar = the factor ;\nsubtotal a = technology ;\nsubtotal t = the tax ;\n";
  for (const run_case& c : {run_case{"fsubapx", "floor", "", 4, 1},
                            run_case{"fsublast", "floor", "complementarity approx_as_subtot = last ;\n", 4, 4},
                            run_case{"fsubacc", "floor", "complementarity subtotals = accurate ;\n", 3, 0},
                            run_case{"fsubnoacc", "floorapprox", "", 4, 1},
                            // Over three subintervals: the floor binds from the second
                            // one's approximate run and is held in the third's.
                            run_case{"fsubthree", "floor", "subintervals = 3 ;\n", 4, 1},
                            run_case{"fsubthreeacc", "floor", "subintervals = 3 ;\ncomplementarity subtotals = accurate ;\n",
                                     3, 0}}) {
    SCOPED_TRACE(c.name);
    std::string text;
    {
      std::ifstream in(sage_test::models_sage / (std::string(c.cmf) + ".cmf"));
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (size_t at = text.find(c.cmf); at != std::string::npos; at = text.find(c.cmf, at + std::strlen(c.name)))
      text.replace(at, std::strlen(c.cmf), c.name);
    std::ofstream(dir / (std::string(c.name) + ".cmf")) << text << c.settings << three;
    const outcome o = run_command_file(c.name, {}, SAGE_CP_BINARY);
    ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
    EXPECT_NE(o.run.out.find(" ===> End of approximate complementarity run: 1 component is at its bound."),
              std::string::npos) << o.run.out;
    for (const std::string s : {"State/bound error", "not part of this program yet", "%%WARNING", "\\n ("})
      EXPECT_EQ(o.run.out.find(s), std::string::npos) << s << "\n" << o.run.out;
    const std::vector<float> st =
        reals(dir / (std::string(c.name) + ".sl4"), "STOT", c.subtotals * static_cast<int32_t>(result_count));
    ASSERT_EQ(st.size(), c.subtotals * result_count);
    double largest = 0.0;
    for (const float v : o.cums) largest = std::max(largest, std::abs(static_cast<double>(v)));
    const auto sub = [&](int32_t k, size_t i) { return static_cast<double>(st[(k - 1) * result_count + i]); };
    for (size_t i = 0; i < result_count; ++i) {
      double sum = 0.0;
      for (int32_t k = 1; k <= c.subtotals; ++k)
        if (k != c.approximate) sum += sub(k, i);
      // The user's subtotals add up to the results of the run that worked them out.
      const double of = c.approximate != 0 ? sub(c.approximate, i) : o.cums[i];
      EXPECT_NEAR(sum, of, 1e-5 * largest) << i;
      if (c.approximate != 0) {
        EXPECT_NEAR(of, o.cums[i], 5e-3 * largest) << i;
      }
    }
    // The purchaser price of commodity 3 (p_PP, after x, z and p) falls to the floor, by 1
    // per cent; held there from the start of the accurate run of one subinterval, all of it
    // is the tax's (over three, the first subinterval moves it freely).
    const size_t pp3 = 6 + 9 + 3 + 2;
    EXPECT_NEAR(o.cums[pp3], -1.0, 1e-4);
    if (c.approximate == 0 && std::strstr(c.settings, "subintervals") == nullptr) {
      EXPECT_EQ(sub(1, pp3), 0.0);
      EXPECT_EQ(sub(2, pp3), 0.0);
      EXPECT_NEAR(sub(3, pp3), -1.0, 1e-4);
    }
  }
}

// The states are checked at the end point of the accurate run. A tax cut that takes the
// exact price just below the floor (to 0.98998), which the approximate run's 12 Euler steps
// leave just above it, gives a free component beyond its bound: an error by default, a
// warning with "complementarity state/bound_error = warn ;".
TEST_F(SageSimulation, StatesThatTheAccurateRunBreaksAreReported) {
  std::string cmf;
  {
    std::ifstream in(sage_test::models_sage / "floor.cmf");
    cmf.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string cut = "shock t(\"com3\") = -5 ;";
  cmf.replace(cmf.find(cut), cut.size(), "shock t(\"com3\") = -3.6 ;");
  for (const auto& [name, setting, exit_code] : {std::tuple<std::string, std::string, int>{"cpfatal", "", 1},
                                                 std::tuple<std::string, std::string, int>{
                                                     "cpwarn", "complementarity state/bound_error = warn ;\n", 0}}) {
    SCOPED_TRACE(name);
    std::string text = cmf;
    for (size_t at = text.find("floor"); at != std::string::npos; at = text.find("floor", at + name.size()))
      text.replace(at, 5, name);
    std::ofstream(dir / (name + ".cmf")) << text << setting;
    const outcome o = run_command_file(name, {}, SAGE_CP_BINARY);
    EXPECT_EQ(o.run.exit_code, exit_code) << o.run.out << o.run.err;
    EXPECT_NE(o.run.out.find(" ===> End of approximate complementarity run: 0 components are at its bound."),
              std::string::npos) << o.run.out;
    EXPECT_NE(o.run.out.find("%%WARNING. State/bound error: complementarity PFLOOR, component 3 is not at its bound, "
                             "but its level 0.98997"),
              std::string::npos) << o.run.out;
    EXPECT_EQ(o.run.out.find("E-State/bound errors in the accurate complementarity run") != std::string::npos,
              exit_code == 1)
        << o.run.out;
  }
}

// The floor over several subintervals: each subinterval's approximate run starts from the
// states the one before left, so the floor starts binding in the subinterval that takes the
// price to it (its approximate run redoes the step in which the price reaches the floor up
// to it, and holds it there from the next step) and holds it in the ones after; automatic accuracy redoes a subinterval that
// is not accurate enough from the states it started from. The results are the exact
// solution with the floor binding.
struct floor_run {
  const char* name;
  const char* from;  // the Command file of models/sage it is, or it is floor.cmf with `extra`
  const char* extra;
  double tax;                     // the power of the tax on commodity 3 the shock gives
  std::vector<std::string> said;  // what its run prints, in this order
  const char* held_from;          // the heading of the last subinterval, which starts at the floor ("" none)
  double results, data;           // largest relative errors of the results and of the updated data
};

std::ostream& operator<<(std::ostream& os, const floor_run& f) { return os << f.name; }

class SageFloorSubintervals : public SageSimulation, public testing::WithParamInterface<floor_run> {};

// floor.cmf as `name`.cmf, writing its own files, with the statements `extra` and, when
// given, another shock to the tax on commodity 3.
void floor_variant(const fs::path& dir, const std::string& name, const std::string& extra,
                   const std::string& tax_shock = "") {
  std::ifstream in(sage_test::models_sage / "floor.cmf");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::pair<std::string, std::string>> changes{
      {"= floor.upd", "= " + name + ".upd"}, {"= floor_summary", "= " + name + "_summary"}, {"= floor ;", "= " + name + " ;"}};
  if (!tax_shock.empty()) changes.emplace_back("t(\"com3\") = -5 ;", "t(\"com3\") = " + tax_shock + " ;");
  for (const auto& [from, to] : changes) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  std::ofstream(dir / (name + ".cmf")) << text << extra;
}

TEST_P(SageFloorSubintervals, CarryTheStatesFromSubintervalToSubinterval) {
  const floor_run& x = GetParam();
  const lv::model m = levels();
  std::vector<int64_t> held;
  const auto exact = lv::floor_solution(m, 0.99, held, x.tax);
  ASSERT_TRUE(exact.has_value());
  ASSERT_EQ(held, std::vector<int64_t>{3});
  if (*x.extra == '\0') fs::copy_file(sage_test::models_sage / x.from, dir / (std::string(x.name) + ".cmf"));
  else floor_variant(dir, x.name, x.extra);
  const outcome o = run_command_file(x.name, {}, SAGE_CP_BINARY);
  ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
  size_t at = 0;
  for (const std::string& s : x.said) {
    const size_t found = o.run.out.find(s, at);
    EXPECT_NE(found, std::string::npos) << s << "\n" << o.run.out;
    if (found != std::string::npos) at = found + s.size();
  }
  for (const std::string s : {"State/bound error", "not part of this program yet", "%%WARNING", "Shock/Solution"})
    EXPECT_EQ(o.run.out.find(s), std::string::npos) << s << "\n" << o.run.out;
  // A subinterval that starts with the price at the floor holds it there.
  if (*x.held_from != '\0') {
    const size_t held = o.run.out.rfind(x.held_from);
    ASSERT_NE(held, std::string::npos) << o.run.out;
    EXPECT_EQ(o.run.out.find("crosses its lower bound", held), std::string::npos) << o.run.out;
    EXPECT_NE(o.run.out.find(" ===> End of approximate complementarity run: 1 component is at its bound.", held),
              std::string::npos) << o.run.out;
  }

  const double results = relative_error(o.cums, results_at(m, *exact)), updated = data_error(o.updated, *exact);
  RecordProperty("results_error", sci(results));
  RecordProperty("data_error", sci(updated));
  EXPECT_LT(results, x.results);
  EXPECT_LT(updated, x.data);
  EXPECT_LT(imbalance(o.updated), 1e-5);
  const std::vector<float> post = reals(dir / (std::string(x.name) + ".sl4"), "PSLV", 3);
  EXPECT_NEAR(post[2], 0.99, 1e-6);
  EXPECT_NEAR(o.updated.powtax[2], m.get(*exact, lv::t, 3), x.data);
}

INSTANTIATE_TEST_SUITE_P(
    Floor, SageFloorSubintervals,
    testing::Values(
        floor_run{"floorsub", "floorsub.cmf", "", 0.96,
                  {" +++>  Beginning subinterval number 1.",
                   " ===> End of approximate complementarity run: 0 components are at its bound.",
                   " +++>  Beginning subinterval number 2.",
                   " [Complementarity PFLOOR, component 3 leaves its state within step 8: redoing the step over",
                   " [Complementarity PFLOOR, component 3: crosses its lower bound 0.9900000 in step 9 of the "
                   "approximate run.]",
                   " ===> End of approximate complementarity run: 1 component is at its bound.",
                   "   Complementarity PFLOOR, component 3 is at its lower bound 0.9900000.",
                   " ===> Beginning accurate complementarity calculation.",
                   " --->  Beginning pass number 7 of 7-pass calculation, subinterval 2.",
                   " ---> Beginning the extrapolation.", " (The program has completed without error.)"},
                  "", 1e-6, 2e-6},
        floor_run{"floorthree", "floor.cmf", "subintervals = 3 ;\n", 0.95,
                  {" +++>  Beginning subinterval number 2.",
                   " [Complementarity PFLOOR, component 3 leaves its state within step 7: redoing the step over",
                   " [Complementarity PFLOOR, component 3: crosses its lower bound 0.9900000 in step 8 of the "
                   "approximate run.]",
                   " ===> End of approximate complementarity run: 1 component is at its bound.",
                   " +++>  Beginning subinterval number 3.",
                   " ===> End of approximate complementarity run: 1 component is at its bound.",
                   " (The program has completed without error.)"},
                  " +++>  Beginning subinterval number 3.", 1e-6, 2e-6},
        floor_run{"flooracc", "flooracc.cmf", "", 0.95,
                  {" +++>  Beginning subinterval number 1.",
                   " ===> End of approximate complementarity run: 1 component is at its bound.",
                   " %% Subinterval number 1 is not accurate enough.", " (Will redo this subinterval.)",
                   " +++>  Beginning subinterval number 2.",
                   " ===> End of approximate complementarity run: 0 components are at its bound.",
                   " (Will redo this subinterval.)", " (Subinterval number 3 is accurate enough.)",
                   " +++>  Beginning subinterval number 5.",
                   " [Complementarity PFLOOR, component 3 leaves its state within step 2: redoing the step over",
                   " [Complementarity PFLOOR, component 3: crosses its lower bound 0.9900000 in step 3 of the "
                   "approximate run.]",
                   " (Subinterval number 5 is accurate enough.)", " +++>  Beginning subinterval number 6.",
                   " (Subinterval number 6 is accurate enough.)", " (The program has completed without error.)"},
                  " +++>  Beginning subinterval number 6.", 1e-6, 2e-6}));

// The states are checked against the accurate run's end: a one-step approximate run that
// leaves the price just above the floor, which the accurate run takes below it, is a
// state/bound error (fatal by default).
TEST_F(SageSimulation, AccurateRunStatesAreCheckedAtItsEnd) {
  floor_variant(dir, "cpcheck", "complementarity steps_approx_run = 1 ;\n", "-3.6");
  const outcome o = run_command_file("cpcheck", {}, SAGE_CP_BINARY);
  EXPECT_EQ(o.run.exit_code, 1) << o.run.out << o.run.err;
  for (const std::string s : {" ===> End of approximate complementarity run: 0 components are at its bound.",
                              " %%WARNING. State/bound error: complementarity PFLOOR, component 3 is not at its bound, "
                              "but its level 0.98997",
                              "E-State/bound errors in the accurate complementarity run"})
    EXPECT_NE(o.run.out.find(s), std::string::npos) << s << "\n" << o.run.out;
}

// What the complementarity runs refuse (user errors): a run without levels results, and a
// run without the accurate run by another method than Euler's, over several subintervals
// or with automatic accuracy.
TEST_F(SageSimulation, ComplementarityRunsRefuseWhatTheyCannotDo) {
  struct refusal {
    const char* name;
    const char* settings;
    const char* said;
    int exit_code;
  };
  for (const refusal& c :
       {refusal{"cpnolev", "method = euler ;\nsteps = 2 ;\nlevels results = no ;",
                "E-Ignoring levels results not allowed with complementarities", 1},
        refusal{"cpnoaccgragg", "method = gragg ;\nsteps = 2 ;\ncomplementarity do_acc_run = no ;",
                "E-Problem setting up not to do accurate run", 1},
        refusal{"cpnoaccsub", "method = euler ;\nsteps = 2 4 ;\nsubintervals = 2 ;\ncomplementarity do_acc_run = no ;",
                "E-Problem setting up not to do accurate run", 1},
        refusal{"cpnoaccauto",
                "method = euler ;\nsteps = 2 4 6 ;\nautomatic accuracy = yes ;\ncomplementarity do_acc_run = no ;",
                "E-Problem setting up not to do accurate run", 1}}) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir / (std::string(c.name) + ".cmf"))
        << "log file = yes ;\nfile BASEDATA = data/basedata.har ;\nupdated file BASEDATA = " << c.name
        << ".upd ;\nfile SUMMARY = " << c.name << "_summary.har ;\nsolution file = " << c.name << " ;\n"
        << c.settings << "\nverbal description = sage test ;\nexogenous xbar a t cpi ;\nrest endogenous ;\n"
        << "shock xbar(\"fac1\") = 10 ;\nshock t(\"com3\") = -5 ;\n";
    const outcome o = run_command_file(c.name, {}, SAGE_CP_BINARY);
    EXPECT_EQ(o.run.exit_code, c.exit_code) << o.run.out << o.run.err;
    EXPECT_NE(o.run.out.find(c.said), std::string::npos) << o.run.out;
  }
}

// Without a state change the accurate run is an ordinary simulation: a smaller tax cut
// leaves the price above the floor, and the subtotals worked out in the accurate run share
// out its results.
TEST_F(SageSimulation, ComplementarityRunWithoutStateChangeKeepsItsSubtotals) {
  // In one subinterval, and over two (whose subtotals add up over both).
  for (const auto& [name, extra] : {std::pair<std::string, std::string>{"cpfree", ""}, {"cpfree2", "subintervals = 2 ;\n"}}) {
    SCOPED_TRACE(name);
    std::ofstream(dir / (name + ".cmf")) << "log file = yes ;\nfile BASEDATA = data/basedata.har ;\n"
                                         << "updated file BASEDATA = " << name << ".upd ;\nfile SUMMARY = " << name
                                         << "_summary.har ;\n"
                                         << "solution file = " << name << " ;\nmethod = gragg ;\nsteps = 2 4 6 ;\n" << extra
                                         << "complementarity subtotals = accurate ;\n"
                                         << "subtotal xbar = the factor ;\nsubtotal t = the tax ;\n"
                                         << "verbal description = sage test ;\nexogenous xbar a t cpi ;\nrest endogenous ;\n"
                                         << "shock xbar(\"fac1\") = 10 ;\nshock t(\"com3\") = -0.5 ;\n";
    const outcome o = run_command_file(name, {}, SAGE_CP_BINARY);
    ASSERT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
    EXPECT_NE(o.run.out.find(" ===> End of approximate complementarity run: 0 components are at its bound."),
              std::string::npos) << o.run.out;
    EXPECT_EQ(o.run.out.find("crosses its lower bound"), std::string::npos) << o.run.out;
    const std::vector<float> st = reals(dir / (name + ".sl4"), "STOT", static_cast<int32_t>(2 * result_count));
    double largest = 0.0;
    for (const float v : o.cums) largest = std::max(largest, std::abs(static_cast<double>(v)));
    for (size_t i = 0; i < o.cums.size(); ++i)
      EXPECT_NEAR(st[i] + st[result_count + i], o.cums[i], 1e-5 * largest) << i;
  }
}

}  // namespace

// The Newton error reports of sage written for Newton's method, through the real sagenwt
// program: the stages each "report newton errors =" letter reports, the threshold of
// "report newton min_error =", and the reported errors against the residuals of sage's
// levels equations (tests/support/sage_levels.h) at the data of the start and at the data
// the simulation ends with. Reports never change a result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../support/sage_levels.h"
#include "sage_run_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace lv = sage_levels;

// The results on the Solution file: the 36 endogenous components, then gdp.
constexpr int32_t result_count = 37;

// One report as the run printed it: its stage, the equations listed with their errors, and
// its closing line.
struct report {
  std::string stage;
  std::map<std::string, double> errors;
  std::string closing;
};

// The reports of a run's output, in order. A report starts with "Newton errors <stage>:",
// lists "<error>   <equation>" lines and ends with its closing line in parentheses.
std::vector<report> reports_of(const std::string& out) {
  std::vector<report> all;
  std::istringstream in(out);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    const std::string lead = "  Newton errors ";
    if (line.starts_with(lead) && line.ends_with(":")) {
      all.push_back({line.substr(lead.size(), line.size() - lead.size() - 1), {}, ""});
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line.starts_with("   (") && line.find("Only equations") == std::string::npos) {
      all.back().closing = line.substr(3);
      inside = false;
      continue;
    }
    std::istringstream fields(line);
    double value = 0.0;
    std::string name;
    if (line.find("Newton error   Equation") == std::string::npos && (fields >> value >> name))
      all.back().errors[name] = value;
  }
  return all;
}

std::vector<std::string> stages(const std::vector<report>& r) {
  std::vector<std::string> s;
  for (const report& x : r) s.push_back(x.stage);
  return s;
}

std::string sci(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3e", v);
  return b;
}

// The example's closure, with the Newton variable exogenous and shocked by 0, and shocks.
const std::string closure_and_shocks =
    "\nverbal description = sage test ;\nexogenous xbar a t cpi $del_Newton ;\nrest endogenous ;\n"
    "shock xbar(\"fac1\") = 10 ;\nshock a(\"com2\") = 5 ;\nshock t(\"com3\") = -5 ;\nshock $del_Newton = 0 ;\n";

class NewtonReports : public sage_test::sage_run {
 protected:
  struct outcome {
    e2e::run_result run;
    std::vector<report> reports;
    std::vector<float> cums;
  };

  void SetUp() override {
    sage_run::SetUp();
    newton = true;
    fs::create_directories(dir / "data");
    fs::copy_file(sage_test::models_sage / "data" / "basedata.har", dir / "data" / "basedata.har");
  }

  // A run of the example's closure and shocks with the given solution and report settings.
  outcome simulate(const std::string& name, const std::string& settings) {
    std::ofstream(dir / (name + ".cmf")) << "log file = yes ;\nauxiliary files = sagenwt ;\n"
                                         << "file BASEDATA = data/basedata.har ;\n"
                                         << "updated file BASEDATA = " << name << ".upd ;\n"
                                         << "file SUMMARY = " << name << "_summary.har ;\n"
                                         << "solution file = " << name << " ;\n"
                                         << settings << closure_and_shocks;
    outcome o;
    o.run = run({"-cmf", name + ".cmf"});
    EXPECT_EQ(o.run.exit_code, 0) << o.run.out << o.run.err;
    EXPECT_NE(o.run.out.find(" (The program has completed without error.)"), std::string::npos) << o.run.out;
    o.reports = reports_of(o.run.out);
    if (o.run.exit_code != 0) return o;
    // A run that reports keeps its files as one that does not.
    for (const std::string& f : {name + ".sl4", name + ".upd", name + ".slc"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
    o.cums = sage_test::reals(dir / (name + ".sl4"), "CUMS", result_count);
    return o;
  }

  // Newton's method: one Euler step, `corrections` correction passes after it.
  static std::string newton_steps(int corrections) {
    return "assertions = warn ;\nmethod = newton ;\nsteps = 1 ;\nnewton steps-per-euler = " +
           std::to_string(corrections) + " ;\nnewton extra-steps-at-end = 0 ;\n";
  }

  lv::model levels() {
    return lv::model({3, 2, 2, sage_test::values(data, "VINT"), sage_test::values(data, "VFAC"),
                      sage_test::values(data, "VFIN"), sage_test::values(data, "POWTAX")});
  }

  // The levels at the end of a run: the example's shocks, and the endogenous components
  // moved by the results on its Solution file.
  static std::vector<double> levels_after(const lv::model& m, const std::vector<float>& cums) {
    auto v = m.base();
    m.at(v, lv::xbar, 1) *= 1.10;
    m.at(v, lv::a, 2) *= 1.05;
    m.at(v, lv::t, 3) *= 0.95;
    const auto cols = m.endogenous_columns();
    for (size_t k = 0; k < cols.size() && k < cums.size(); ++k) {
      auto& x = v[static_cast<size_t>(cols[k])];
      x = m.percentage(cols[k]) ? x * (1.0 + cums[k] / 100.0) : x + cums[k];
    }
    return v;
  }

  // The equations' names in the order of the rows of the levels equations.
  static std::vector<std::string> equation_names() {
    std::vector<std::string> names;
    const auto q = [](const std::string& s, int i) { return "\"" + s + std::to_string(i) + "\""; };
    for (int j = 1; j <= 3; ++j)
      for (int f = 1; f <= 2; ++f) names.push_back("E_x(" + q("fac", f) + "," + q("com", j) + ")");
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) names.push_back("E_z(" + q("com", i) + "," + q("com", j) + ")");
    for (int j = 1; j <= 3; ++j) names.push_back("E_p(" + q("com", j) + ")");
    for (int c = 1; c <= 3; ++c) names.push_back("E_pp(" + q("com", c) + ")");
    for (int u = 1; u <= 2; ++u)
      for (int c = 1; c <= 3; ++c) names.push_back("E_d(" + q("com", c) + "," + q("fin", u) + ")");
    for (int u = 1; u <= 2; ++u) names.push_back("E_e(" + q("fin", u) + ")");
    names.push_back("E_etot");
    for (int c = 1; c <= 3; ++c) names.push_back("E_y(" + q("com", c) + ")");
    for (int f = 1; f <= 2; ++f) names.push_back("E_w(" + q("fac", f) + ")");
    names.push_back("E_cpi");
    return names;
  }

  // The reported error of every equation (0 for one not listed) against the residuals of
  // the levels equations at `at`: the largest difference and the largest residual.
  static std::pair<double, double> against(const report& r, const std::vector<double>& residuals) {
    const auto names = equation_names();
    EXPECT_EQ(names.size(), residuals.size());
    for (const auto& [name, value] : r.errors)
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    double difference = 0.0, largest = 0.0;
    for (size_t k = 0; k < std::min(names.size(), residuals.size()); ++k) {
      const auto found = r.errors.find(names[k]);
      const double reported = found == r.errors.end() ? 0.0 : found->second;
      difference = std::max(difference, std::abs(reported - residuals[k]) / (1.0 + std::abs(residuals[k])));
      largest = std::max(largest, std::abs(residuals[k]));
    }
    return {difference, largest};
  }

  static double largest_reported(const report& r) {
    double m = 0.0;
    for (const auto& [name, value] : r.errors) m = std::max(m, std::abs(value));
    return m;
  }
};

// Each letter of "report newton errors =" reports at its stages, and says so; without the
// statement the errors at the start are reported. Results never change with the reports.
TEST_F(NewtonReports, EachLetterReportsItsStages) {
  struct letter_case {
    const char* statement;
    const char* echo;
    std::vector<std::string> stages;
  };
  const std::string start = "at the start of the simulation", after = "after the simulation";
  const std::vector<letter_case> cases{
      {"", "", {start}},
      {"report newton errors = i ;", " (Report Newton errors at the start)", {start}},
      {"report newton errors = f ;", " (Report Newton errors after the simulation)", {start, after}},
      {"report newton errors = s ;", " (Report Newton errors after each subinterval)", {start, after}},
      {"report newton errors = a ;", " (Report Newton errors at all stages)",
       {start, "at pass 2 of the 3-pass calculation", "at pass 3 of the 3-pass calculation", after}},
      {"report newton errors = n ;", " (Do not report Newton errors)", {}},
  };
  std::vector<float> first;
  for (size_t k = 0; k < cases.size(); ++k) {
    const letter_case& c = cases[k];
    SCOPED_TRACE(c.statement);
    const auto o = simulate("letter" + std::to_string(k), newton_steps(2) + c.statement);
    EXPECT_NE(o.run.out.find(c.echo), std::string::npos) << o.run.out;
    EXPECT_EQ(stages(o.reports), c.stages) << o.run.out;
    for (const report& r : o.reports) {
      EXPECT_NE(r.closing.find(" of the 36 "), std::string::npos) << r.stage << ": " << r.closing;
    }
    if (first.empty()) first = o.cums;
    EXPECT_EQ(o.cums, first);
  }
}

// Euler's method on sage written for Newton's method, extrapolated over two subintervals:
// "s" reports at the start, after the first subinterval (the errors of the data it ends
// with, not zero, as small as its accuracy) and after the simulation; the results are those
// of the run without reports.
TEST_F(NewtonReports, SubintervalReportsDoNotChangeTheResults) {
  const std::string euler = "method = euler ;\nsteps = 2 4 6 ;\nsubintervals = 2 ;\n";
  const auto reported = simulate("reported", euler + "report newton errors = s ;");
  ASSERT_EQ(stages(reported.reports),
            (std::vector<std::string>{"at the start of the simulation",
                                      "at the start of subinterval 2", "after the simulation"}))
      << reported.run.out;
  const double middle = largest_reported(reported.reports[1]);
  RecordProperty("after_subinterval_1", sci(middle));
  RecordProperty("after_simulation", sci(largest_reported(reported.reports[2])));
  EXPECT_GT(middle, 1e-7);
  EXPECT_LT(middle, 1e-3);
  EXPECT_LT(largest_reported(reported.reports[2]), 1e-3);
  const auto quiet = simulate("quiet", euler + "report newton errors = n ;");
  EXPECT_TRUE(quiet.reports.empty());
  EXPECT_EQ(reported.cums, quiet.cums);
}

// A run from the Equations and SLC files of an earlier run, whose first matrix is read from
// the file, reports the errors at its start and after the simulation as the earlier run
// would, with the same results.
TEST_F(NewtonReports, RunFromAnEarlierRunsFilesReportsToo) {
  const std::string euler = "method = euler ;\nsteps = 2 4 6 ;\n";
  const auto first = simulate("first", euler + "equations file = first ;\nreport newton errors = f ;");
  ASSERT_EQ(first.reports.size(), 2u) << first.run.out;
  std::ofstream(dir / "second.cmf") << "log file = yes ;\nauxiliary files = sagenwt ;\n"
                                    << "use equations file first ;\nuse slc file first ;\n"
                                    << "updated file BASEDATA = second.upd ;\nsolution file = second ;\n"
                                    << euler << "report newton errors = f ;" << closure_and_shocks;
  const e2e::run_result second = run({"-cmf", "second.cmf"});
  ASSERT_EQ(second.exit_code, 0) << second.out << second.err;
  EXPECT_NE(second.out.find("Using existing Equations file"), std::string::npos) << second.out;
  const auto reports = reports_of(second.out);
  ASSERT_EQ(stages(reports), stages(first.reports)) << second.out;
  for (size_t k = 0; k < reports.size(); ++k) EXPECT_EQ(reports[k].errors, first.reports[k].errors) << k;
  EXPECT_EQ(sage_test::reals(dir / "second.sl4", "CUMS", result_count), first.cums);
}

// "min_error" leaves out the equations whose error is not above it (in size), and says so.
TEST_F(NewtonReports, MinErrorLeavesOutTheSmallerErrors) {
  const auto all = simulate("all", newton_steps(1) + "report newton errors = a ;");
  const auto some = simulate("some", newton_steps(1) + "report newton errors = a ;\nreport newton min_error = 1e-2 ;");
  EXPECT_NE(some.run.out.find(" (Will only report equations where Newton residual exceeds 1.0000000E-02.)"),
            std::string::npos) << some.run.out;
  ASSERT_EQ(stages(all.reports), stages(some.reports));
  ASSERT_EQ(all.reports.size(), 3u);
  for (size_t k = 0; k < all.reports.size(); ++k) {
    SCOPED_TRACE(all.reports[k].stage);
    std::map<std::string, double> above;
    for (const auto& [name, value] : all.reports[k].errors)
      if (std::abs(value) > 1e-2) above[name] = value;
    EXPECT_EQ(some.reports[k].errors, above);
  }
  // After the Euler step some equations are out by more than the threshold, at the start none.
  EXPECT_TRUE(some.reports[0].errors.empty());
  EXPECT_EQ(some.reports[0].closing, "(No equation of the 36 has a Newton error above 1.000000E-02.)");
  EXPECT_FALSE(some.reports[1].errors.empty());
  EXPECT_NE(some.run.out.find("  (Only equations whose Newton error exceeds 1.000000E-02 in size.)"),
            std::string::npos);
}

// The errors at the start are the residuals of the levels equations at the data the run
// starts from (the base point of the shocked model: 0 but for rounding); after the
// simulation they are those at the data it ends with, and fall with every correction.
TEST_F(NewtonReports, ErrorsAreTheLevelsResidualsAtTheStartAndTheEnd) {
  const lv::model m = levels();
  std::vector<double> end_errors;
  for (int k = 0; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const auto o = simulate("end" + std::to_string(k), newton_steps(k) + "report newton errors = f ;");
    ASSERT_EQ(o.reports.size(), 2u) << o.run.out;
    const auto [start_difference, start_largest] = against(o.reports[0], m.residuals(m.base()));
    EXPECT_LT(start_difference, 1e-9);
    EXPECT_LT(start_largest, 1e-9);
    EXPECT_LT(largest_reported(o.reports[0]), 1e-9);
    end_errors.push_back(largest_reported(o.reports[1]));
    RecordProperty("end_error_" + std::to_string(k), sci(end_errors.back()));
    // At the end of the run the Solution file's single-precision results give the levels.
    const auto [difference, largest] = against(o.reports[1], m.residuals(levels_after(m, o.cums)));
    RecordProperty("end_difference_" + std::to_string(k), sci(difference));
    if (k == 0) {
      EXPECT_GT(largest, 1.0);
      EXPECT_LT(difference, 1e-3);
    }
  }
  EXPECT_GT(end_errors[0], 1.0);
  EXPECT_LT(end_errors[1], end_errors[0] / 100.0);
  EXPECT_LT(end_errors[2], end_errors[1] / 100.0);
  EXPECT_LT(end_errors[2], 1e-6);
}

}  // namespace

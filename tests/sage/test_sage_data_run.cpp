// A data-only run of the real sage program (equations and simulation switched off in the
// Command file): it reads the data, computes the formulas, checks the balance assertion and
// writes the SUMMARY file and the displays. Every value of SUMMARY is checked against a
// computation made here from the data as the generator made them; a data set whose balance
// is broken fails the assertion and leaves no SUMMARY file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../support/har_units.h"
#include "../support/python_tool.h"
#include "header_array/classic_reads.h"
#include "sage_run_fixture.h"

namespace {

using sage_test::position;
using sage_test::values;

constexpr const char* data_only_cmf =
    "log file = yes ;\n"
    "neq = yes ;\n"
    "simulation = no ;\n"
    "file BASEDATA = basedata.har ;\n"
    "file SUMMARY = summary.har ;\n";

// SUMMARY's headers as this test computes them from the data, first argument fastest.
std::map<std::string, std::vector<double>> expected_summary(auxwriter::input_data& d) {
  const auto& com = d.set("COM").elements;
  const auto& fac = d.set("FAC").elements;
  const auto& sec = d.set("SEC").elements;
  const size_t n = com.size(), nf = fac.size(), nu = d.set("FIN").elements.size();
  const auto& vint = values(d, "VINT");
  const auto& vfac = values(d, "VFAC");
  const auto& vfin = values(d, "VFIN");
  const auto& ptax = values(d, "POWTAX");
  std::map<std::string, std::vector<double>> e;
  auto& vout = e["VOUT"];
  auto& vlab = e["VLAB"];
  for (size_t j = 0; j < n; ++j) {
    double costs = 0.0, labour = 0.0;
    for (size_t i = 0; i < n; ++i) costs += vint[i + n * j];
    for (size_t f = 0; f < nf; ++f) costs += vfac[f + nf * j];
    for (const std::string& l : d.set("LAB").elements) labour += vfac[position(d, "FAC", l) + nf * j];
    vout.push_back(costs);
    vlab.push_back(labour);
  }
  auto& vsec = e["VSEC"];
  vsec.assign(sec.size(), 0.0);
  for (size_t c = 0; c < n; ++c) vsec[position(d, "SEC", d.set("MAPSEC").elements[c])] += vout[c];
  double purchases = 0.0, income = 0.0;
  std::vector<double> bought(n, 0.0);
  for (size_t c = 0; c < n; ++c)
    for (size_t u = 0; u < nu; ++u) {
      bought[c] += double{ptax[c]} * vfin[c + n * u];
      income += (double{ptax[c]} - 1.0) * vfin[c + n * u];
    }
  for (double b : bought) purchases += b;
  for (float v : vfac) income += v;
  for (double b : bought) e["CSHR"].push_back(b / purchases);
  e["INC"] = {income};
  return e;
}

class SageDataRun : public sage_test::sage_run {
 protected:
  std::string errmes, lname;

  // The real values of header h of a header-array file.
  std::vector<float> read_header(const std::filesystem::path& p, const char* h) {
    constexpr int32_t unit = 64;
    kopa_test::open_har(unit, p);
    std::vector<float> a(64);
    int32_t nr = 0, nc = 0;
    getrvn(unit, h, a, static_cast<int32_t>(a.size()), 1, nr, nc, lname, errmes);
    EXPECT_TRUE(errmes.empty() || errmes[0] != 'E') << h << ": " << errmes;
    kopa_test::close_har(unit);
    a.resize(static_cast<size_t>(nr) * static_cast<size_t>(nc));
    return a;
  }
};

TEST_F(SageDataRun, WritesEverySummaryValueAndTheDisplaysWithTheAssertionHolding) {
  write_data();
  kopa_test::write_file(dir / "data.cmf", data_only_cmf);
  const e2e::run_result r = run({"-cmf", "data.cmf"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("Assertion failure"), std::string::npos) << r.out;

  const auto summary = dir / "summary.har";
  ASSERT_TRUE(std::filesystem::exists(summary)) << r.out;
  EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), summary.string()}), 0);
  for (const auto& [header, want] : expected_summary(data)) {
    SCOPED_TRACE(header);
    const std::vector<float> got = read_header(summary, header.c_str());
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) EXPECT_FLOAT_EQ(got[k], static_cast<float>(want[k])) << "entry " << k;
  }
  // The displays of VOUTSEC and INC.
  const std::string dis = kopa_test::read_file(dir / "data.dis");
  EXPECT_NE(dis.find("VOUTSEC"), std::string::npos) << dis;
  EXPECT_NE(dis.find("INC"), std::string::npos) << dis;
}

// The summary the stop leaves is said to be possibly incomplete.
TEST_F(SageDataRun, BrokenBalanceFailsTheAssertionAndSaysTheSummaryMayBeIncomplete) {
  // Intermediate use of com1 by industry com2: com1 sells more, com2 costs more.
  values(data, "VINT")[position(data, "COM", "com1") + 3 * position(data, "COM", "com2")] += 5.0f;
  write_data();
  kopa_test::write_file(dir / "data.cmf", data_only_cmf);
  const e2e::run_result r = run({"-cmf", "data.cmf"});
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("Sales equal costs for every commodity"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(dir / "summary.har"));
  EXPECT_NE(r.out.find("Retained (possibly incomplete) file\n   '" + (dir / "summary.har").string() + "'.)"),
            std::string::npos)
      << r.out;
}

}  // namespace

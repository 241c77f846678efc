// The memory report of a sage simulation, through the real sage program: the total counts
// what the run holds beside the model's arrays and the LU's (the steps' own copies of the
// solution columns, the buffers of the files written behind the run), the condensed
// system's text arrays at the bytes their rows hold, and the figures are the same for one
// thread and several.
#include <gmock/gmock.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "../e2e/run_kopa.h"
#include "../support/scoped_env.h"
#include "core/unit_writer.h"
#include "sage_run_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr double mib = 1048576.0;

// The number that follows `label` in the text at or after `from` (NaN when not there).
double number_after(const std::string& text, const std::string& label, size_t from = 0) {
  const size_t at = text.find(label, from);
  if (at == std::string::npos) return std::nan("");
  return std::stod(text.substr(at + label.size()));
}

// The lines of the output that carry memory figures.
std::vector<std::string> memory_lines(const std::string& out) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < out.size()) {
    size_t end = out.find('\n', from);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(from, end - from);
    if (line.find("MB") != std::string::npos || line.find("megabytes") != std::string::npos ||
        line.find("_RMB") != std::string::npos)
      lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

class SageMemoryReport : public sage_test::sage_run {
 protected:
  void SetUp() override {
    sage_run::SetUp();
    // 60 commodities: about 4,000 equations, a few seconds under the sanitizers.
    data = auxwriter::sage_data({60, 2, 2, 1}, "basedata.har");
    fs::create_directories(dir / "data");
    auxwriter::write_input_files(data, dir / "data");
    std::ofstream(dir / "sim.cmf")
        << "log file = yes ;\nauxiliary files = sage ;\nfile BASEDATA = data/basedata.har ;\n"
           "updated file BASEDATA = sim.upd ;\nfile SUMMARY = sim_summary.har ;\nsolution file = sim ;\n"
           "verbal description = memory report ;\nmethod = gragg ;\nsteps = 2 4 6 ;\n"
           "debug options = 96 ;\nexogenous xbar a t cpi ;\nrest endogenous ;\n"
           "shock xbar(\"fac1\") = 10 ;\nshock a(\"com2\") = 5 ;\n";
  }
  e2e::run_result run_with_threads(const char* threads) {
    const kopa_test::scoped_env omp("OMP_NUM_THREADS", std::string(threads));
    return run({"-cmf", "sim.cmf"});
  }
};

TEST_F(SageMemoryReport, TotalCountsWhatTheRunHoldsBesideTheArrays) {
  const e2e::run_result r = run_with_threads("1");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string& out = r.out;

  // The condensed system's text arrays: five of one character per column and one per
  // column and subtotal (none here), each row a whole string.
  const double mncol = number_after(out, "MB (MMNCOL=");
  const double xmncolmem = number_after(out, "[XMNCOLMEM=");
  ASSERT_GT(mncol, 1000.0) << out;
  EXPECT_GE(xmncolmem * mib, 6.0 * mncol * static_cast<double>(sizeof(std::string)));

  // The last total: the share-free parts of the arrays (the MZMEM1 part's and the
  // tables') and beside them what the run holds in memory of its own.
  const size_t last = out.rfind("Total memory currently used for all arrays is approximately ");
  ASSERT_NE(last, std::string::npos) << out;
  const double total = number_after(out, "approximately ", last);
  const double with_tables = number_after(out, "TmemUseIfShare_RMB = ", last);
  const double arrays = number_after(out, "MZMem1UseIfShare_RMB= ", last);
  const size_t tables_at = out.find("(the MZMEM2 part) in this program will be approximately ");
  ASSERT_NE(tables_at, std::string::npos);
  const double tables_figure = number_after(out, "approximately ", tables_at);
  const bool in_kb = out.compare(out.find(' ', out.find("approximately ", tables_at) + 14), 4, " KB ") == 0;
  const double tables = in_kb ? tables_figure / 1024.0 : tables_figure;
  const double beside = (with_tables - arrays - tables) * mib;

  // The steps keep at least nine positions over every column (the data now and updated,
  // the calculation's state and the one before, the three calculations, the subinterval
  // and the simulation), in double precision; the files written behind take one piece
  // being gathered and one being written at least.
  const double columns = number_after(out, "MB (MBNCOL=");
  ASSERT_GT(columns, 1000.0);
  const double steps = 9.0 * columns * sizeof(double);
  const double pieces = 2.0 * static_cast<double>(unit_writer::piece_size);
  EXPECT_GE(beside, 0.99 * (steps + pieces)) << out;
  // and not much more: the steps' other arrays and a few more pieces at most.
  EXPECT_LE(beside, 3.0 * steps + 8.0 * static_cast<double>(unit_writer::piece_size)) << out;
  // The most memory reported is the largest total.
  EXPECT_NEAR(number_after(out, "[The most memory reported for all arrays in this run was approximately "), total,
              0.005 * total);
}

TEST_F(SageMemoryReport, FiguresAreTheSameForOneThreadAndSeveral) {
  const e2e::run_result one = run_with_threads("1");
  ASSERT_EQ(one.exit_code, 0) << one.out;
  const e2e::run_result several = run_with_threads("4");
  ASSERT_EQ(several.exit_code, 0) << several.out;
  const std::vector<std::string> lines = memory_lines(one.out);
  EXPECT_GT(lines.size(), 20u);
  EXPECT_EQ(lines, memory_lines(several.out));
}

// The run-report file names the largest LU workspace the run's factorisations used, the
// one the end's memory report gives as current (the workspace only grows in a run), and
// never less than the least sizes that would have done: with the example's start, and
// with a larger start that the run keeps.
class SageRunReportLuSizes : public sage_test::sage_run {};

TEST_F(SageRunReportLuSizes, LargestSizesUsedAreReported) {
  write_data();
  const struct {
    const char* start;
    double at_least;
  } cases[] = {{"", 2.0}, {"start with mmnz = 5000 ;\n", 5000.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    fs::create_directories(dir / "data");
    fs::copy_file(dir / "basedata.har", dir / "data" / "basedata.har", fs::copy_options::overwrite_existing);
    std::ofstream(dir / "sim.cmf") << e2e::slurp(sage_test::models_sage / "gragg.cmf") << c.start;
    e2e::put(dir / "answers.txt", "rpt\nreport.txt\ncmf\nsim.cmf\n\n");
    fs::create_directories(dir / "temp");
    const kopa_test::scoped_env temp("TEMP", (dir / "temp").string());
    const e2e::run_result r = e2e::run_program(SAGE_BINARY, dir, {}, dir / "answers.txt");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string report = e2e::slurp(dir / "report.txt");
    const auto value = [&](const std::string& name) { return number_after(report, "\n" + name + " = "); };
    // The current sizes of the end's report.
    const size_t end = r.out.rfind(" [This includes memory relating to current values:");
    ASSERT_NE(end, std::string::npos) << r.out;
    for (const auto& [use, current, least] : {std::tuple{"MMNZUSE", "MMNZ=", "MINNZ"},
                                              std::tuple{"MMNZ1USE", "MMNZ1=", "MINNZ1"},
                                              std::tuple{"MMNZ2USE", "MMNZ2=", "MINNZ2"}}) {
      SCOPED_TRACE(use);
      if (std::string(use) != "MMNZ2USE") {
        EXPECT_GE(value(use), c.at_least) << report;
      }
      EXPECT_GT(value(use), 1.0) << report;
      EXPECT_EQ(value(use), number_after(r.out, current, end)) << report << r.out.substr(end);
      EXPECT_GE(value(use), value(least)) << report;
    }
  }
}

}  // namespace

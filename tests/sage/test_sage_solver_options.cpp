// Options of sage's simulations that change how the linear systems are solved or how the
// run's files are written, through the real sage program: the LU decomposition of the
// transposed matrix ("LU decompose transpose = yes ;", "-tr"), the older sequential binary
// form of the Solution and Equations files (debug option 184), the LU settings test
// ("QDLUOptimize = yes ;").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/unit_io.h"
#include "header_array/file_form.h"
#include "header_array/seq_binary.h"
#include "sage_run_fixture.h"
#include "solution_files/equations_file_sizes.h"

namespace {

namespace fs = std::filesystem;

// The results on the Solution file: the 36 endogenous components, then gdp.
constexpr int32_t result_count = 37;

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The records of a file of unformatted sequential records (length, payload, length).
std::vector<std::string> records_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> recs;
  size_t at = 0;
  while (at + 4 <= bytes.size()) {
    int32_t len = 0;
    std::memcpy(&len, bytes.data() + at, 4);
    if (len < 0 || at + 8 + static_cast<size_t>(len) > bytes.size()) return {};
    int32_t len1 = 0;
    std::memcpy(&len1, bytes.data() + at + 4 + static_cast<size_t>(len), 4);
    if (len1 != len) return {};
    recs.push_back(bytes.substr(at + 4, static_cast<size_t>(len)));
    at += static_cast<size_t>(len) + 8;
  }
  return at == bytes.size() ? recs : std::vector<std::string>{};
}

// The reals of the record group `name` of a sequential binary file: the record holding the
// name, then the record sequence (four blanks, records to come, total, count, values).
std::optional<std::vector<float>> group_reals(const std::vector<std::string>& recs, const std::string& name) {
  for (size_t k = 0; k < recs.size(); ++k) {
    if (recs[k] != name) continue;
    std::vector<float> v;
    for (size_t j = k + 1; j < recs.size(); ++j) {
      const std::string& r = recs[j];
      if (r.size() < 16 || r.compare(0, 4, "    ") != 0) return std::nullopt;
      int32_t to_come = 0, count = 0;
      std::memcpy(&to_come, r.data() + 4, 4);
      std::memcpy(&count, r.data() + 12, 4);
      if (r.size() != 16 + 4 * static_cast<size_t>(count)) return std::nullopt;
      for (int32_t i = 0; i < count; ++i) {
        float x = 0.0f;
        std::memcpy(&x, r.data() + 16 + 4 * i, 4);
        v.push_back(x);
      }
      if (to_come == 1) return v;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

class SageSolverOptions : public sage_test::sage_run {
 protected:
  // Writes `name`.cmf with the example's data, closure and shocks (or the closure given)
  // and the settings, and runs it with the command-line words `more`.
  e2e::run_result simulate(const std::string& name, const std::string& settings,
                           const std::vector<std::string>& more = {},
                           const std::string& closure = "exogenous xbar a t cpi ;\nrest endogenous ;\n") {
    fs::create_directories(dir / "data");
    if (!fs::exists(dir / "data" / "basedata.har"))
      auxwriter::write_input_files(data, dir / "data");
    std::ofstream(dir / (name + ".cmf")) << "log file = yes ;\nauxiliary files = " << (newton ? "sagenwt" : "sage")
                                         << " ;\nfile BASEDATA = data/basedata.har ;\n"
                                         << "updated file BASEDATA = " << name << ".upd ;\n"
                                         << "file SUMMARY = " << name << "_summary.har ;\n"
                                         << "solution file = " << name << " ;\n"
                                         << settings << "\nverbal description = sage test ;\n"
                                         << closure << "shock xbar(\"fac1\") = 10 ;\nshock a(\"com2\") = 5 ;\n"
                                         << "shock t(\"com3\") = -5 ;\n";
    std::vector<std::string> args{"-cmf", name + ".cmf"};
    args.insert(args.end(), more.begin(), more.end());
    return run(args);
  }
  std::vector<float> cums(const std::string& name) {
    return sage_test::reals(dir / (name + ".sl4"), "CUMS", result_count);
  }
};

// The transposed matrix is decomposed at every step, and the results are those of the
// matrix itself to single-precision rounding.
TEST_F(SageSolverOptions, TransposeIsDecomposedAtEveryStepWithTheSameResults) {
  const std::string euler = "method = euler ;\nsteps = 3 ;\n";
  const auto plain = simulate("plain", euler);
  ASSERT_EQ(plain.exit_code, 0) << plain.out << plain.err;
  EXPECT_EQ(plain.out.find("[Have formed transpose of LHS matrix.]"), std::string::npos) << plain.out;
  const std::vector<float> expected = cums("plain");
  struct way {
    std::string name, statement;
    std::vector<std::string> words;
    std::string said;
  };
  for (const way& w : {way{"statement", "LU decompose transpose = yes ;", {}, "(Will LU decompose transpose of LHS Matrix.)"},
                       way{"word", "", {"-tr"}, "[Will LU decompose transpose (command line)]"}}) {
    SCOPED_TRACE(w.name);
    const auto r = simulate(w.name, euler + w.statement, w.words);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(w.said), std::string::npos) << r.out;
    EXPECT_EQ(count_of(r.out, " [Have formed transpose of LHS matrix.]"), 3u) << r.out;
    EXPECT_EQ(count_of(r.out, "(Calculating the LU decomposition.)"), 3u) << r.out;
    const std::vector<float> got = cums(w.name);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], expected[i], 1e-5f * std::max(1.0f, std::abs(expected[i]))) << i;
  }
}

// "QDLUOptimize = yes ;" times the decomposition of the first matrix under the pivot-search
// settings, recommends settings and ends the run, exit 0: it computes no solution and
// leaves no output but its LOG file and Display file; its work files go as at any end.
TEST_F(SageSolverOptions, TheLUSettingsTestLeavesNoOutput) {
  const auto r = simulate("lu", "method = euler ;\nsteps = 2 ;\nQDLUOptimize = yes ;");
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const char* said : {"Starting QDLUSearchDepth test", "Recommended input settings are:",
                           " QDLUSearchDepth  = ", " (The program has completed without error.)"})
    EXPECT_NE(r.out.find(said), std::string::npos) << said << "\n" << r.out;
  EXPECT_EQ(sage_test::tree(dir), (std::set<std::string>{"data", "data/basedata.har", "lu.cmf", "lu.log", "lu.dis",
                                                          "stdout.txt", "stderr.txt", "temp"}));
  EXPECT_NE(kopa_test::read_file(dir / "lu.log").find("Recommended input settings are:"), std::string::npos);
}

// A closure without a numeraire (walras exogenous instead of cpi) leaves the prices
// undetermined: the decomposition names a linearly dependent set of variables, or of
// equations when the transpose is decomposed, and the run stops.
TEST_F(SageSolverOptions, SingularClosureNamesDependentVariablesOrEquations) {
  const std::string closure = "exogenous xbar a t walras ;\nrest endogenous ;\n";
  // Data whose shares are exact binary fractions, so that the elimination meets the
  // dependence exactly: every flow 1 but the factor payments and final uses, 0.5, no tax.
  for (const char* c : {"VINT", "VFAC", "VFIN", "POWTAX"})
    for (float& v : sage_test::values(data, c)) v = std::string(c) == "VINT" || std::string(c) == "POWTAX" ? 1.0f : 0.5f;
  for (const bool transposed : {false, true}) {
    SCOPED_TRACE(transposed);
    const std::string name = transposed ? "transposed" : "plain";
    const auto r = simulate(name, std::string("method = euler ;\nsteps = 1 ;\n") +
                                      (transposed ? "LU decompose transpose = yes ;" : ""),
                            {}, closure);
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("A singluarity has been detected during analysis stage"), std::string::npos) << r.out;
    const std::string own = transposed ? "equations" : "variables", other = transposed ? "variables" : "Equations";
    EXPECT_NE(r.out.find("one set of linear dependent " + own + " has been identified"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" If you are interested in linear dependent " + other + " solve with 'LU decompose transpose=" +
                         (transposed ? "no" : "yes") + ";'"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" The set of linear dependent " + own + " is:"), std::string::npos) << r.out;
    // The prices, or the market equations with Walras' law, named as the model names them.
    for (const char* item : transposed ? std::vector<const char*>{"    E_etot\n", "    E_y(\"com1\")\n"}
                                       : std::vector<const char*>{"    p(\"com1\")\n", "    w(\"fac1\")\n"})
      EXPECT_NE(r.out.find(item), std::string::npos) << item << r.out;
    EXPECT_NE(r.out.find("NUMERICALLY singular"), std::string::npos) << r.out;
  }
}

// The strings of the record group `name` (one record sequence), each `len` characters.
std::vector<std::string> group_strings(const std::vector<std::string>& recs, const std::string& name, size_t len) {
  for (size_t k = 0; k + 1 < recs.size(); ++k) {
    if (recs[k] != name) continue;
    const std::string& r = recs[k + 1];
    int32_t count = 0;
    if (r.size() >= 16) std::memcpy(&count, r.data() + 12, 4);
    std::vector<std::string> v;
    for (size_t i = 0; i < static_cast<size_t>(count) && 16 + (i + 1) * len <= r.size(); ++i)
      v.push_back(r.substr(16 + i * len, len));
    return v;
  }
  return {};
}

// What the program's own readers of the older sequential binary form find on a file: its
// form (XXWT), and for a Solution file its results (group CUMS), for an Equations file
// its sizes.
struct read_back {
  std::string form;
  std::vector<float> cums;
  equations_file_sizes::equations_sizes sizes;
};
read_back read_sequential(const fs::path& file, bool solution) {
  constexpr int32_t unit = 93;
  unit_io::open_options o;
  o.status = "old";
  o.form = "unformatted";
  o.action = "read";
  std::string iomsg, e(70, ' ');
  read_back r;
  EXPECT_EQ(unit_io::open(unit, file.string(), o, iomsg), unit_io::iostat_ok) << iomsg;
  r.form.assign(2, ' ');
  qdflwt("rd", unit, r.form, e);
  if (solution) {
    std::string tmp(4, ' '), fill(4, ' ');
    posfil(unit, "CUMS", tmp, e);
    r.cums.assign(result_count, 0.0f);
    int32_t total = 0;
    r1r1bd(unit, result_count, "RESULTS", r.cums, 1, total, "    ", fill, e);
    r.cums.resize(static_cast<size_t>(total));
  } else {
    r.sizes = equations_file_sizes::rdneq(unit, false, "  ", e);
  }
  unit_io::close(unit, false);
  EXPECT_NE(e[0], 'E') << e;
  return r;
}

// Under debug option 184 the Solution and Equations files are written in the older
// sequential binary form: plain records, the creation record first, no history header,
// the form "4b" in XXWT, the arrays as record groups. The program reads them back, and a
// run from the Equations file of such a run gives that run's results, whichever form it
// writes its own Solution file in.
TEST_F(SageSolverOptions, DebugOption184WritesTheOlderSequentialForm) {
  const std::string euler = "method = euler ;\nsteps = 2 ;\n";
  const auto ha = simulate("ha", euler + "equations file = ha ;");
  ASSERT_EQ(ha.exit_code, 0) << ha.out << ha.err;
  const std::vector<float> expected = cums("ha");
  const auto first = simulate("first", euler + "equations file = first ;", {"-deb=184"});
  ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
  for (const char* f : {"first.sl4", "first.eq4"}) {
    SCOPED_TRACE(f);
    const std::vector<std::string> recs = records_of(dir / f);
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs[0], "CREI");
    EXPECT_EQ(std::count(recs.begin(), recs.end(), "XXHS"), 0);
    EXPECT_EQ(group_strings(recs, "XXWT", 2), std::vector<std::string>{"4b"});
    const read_back r = read_sequential(dir / f, std::string(f) == "first.sl4");
    EXPECT_EQ(r.form, "4b");
    if (std::string(f) == "first.sl4") {
      EXPECT_EQ(group_reals(recs, "CUMS"), expected);
      EXPECT_EQ(r.cums, expected);
    } else {
      for (const char* g : {"MODL", "VARS", "EQNM", "NROW", "NONZ", "RPOS", "CPTR"})
        EXPECT_EQ(std::count(recs.begin(), recs.end(), g), 1) << g;
      EXPECT_EQ(r.sizes.nequat, 36);
      EXPECT_TRUE(r.sizes.eqalav);
    }
  }
  // The runs below read the coefficient values of the SLC file, a header-array file still.
  for (const bool older : {true, false}) {
    SCOPED_TRACE(older);
    const std::string name = older ? "second" : "third";
    const auto r = simulate(name, euler + "use equations file first ;", older ? std::vector<std::string>{"-deb=184"}
                                                                            : std::vector<std::string>{});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Using existing Equations file"), std::string::npos) << r.out;
    const std::vector<float> got =
        older ? read_sequential(dir / (name + ".sl4"), true).cums : cums(name);
    EXPECT_EQ(got, expected);
  }
}

}  // namespace

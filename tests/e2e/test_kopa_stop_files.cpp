// What a stop leaves of the run's files, through the real binary on the example's data
// damaged so that the run stops: the values that explain the stop, the LOG file, the
// Display file and the model's outputs stay; the work files go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../support/kopa_example.h"
#include "core/qdrcon.h"
#include "run_kopa.h"

using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

std::set<std::string> files_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

class KopaStopFiles : public testing::Test {
 protected:
  void SetUp() override {
    qdrcon_startup_defaults(0);  // the data writer uses the program's own routines
    dir = e2e::fresh_dir(testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

// A failed assertion, a division by zero and a negative number raised to a non-integer
// power write the values that explain them to the values file, say so, and stop: the file
// stays with those headers. Every output stays: the one being written and those not
// written since they were opened are said to be possibly incomplete, those the pass had
// finished writing are left as they are, without a word.
TEST_F(KopaStopFiles, AStopKeepsTheValuesThatExplainItAndTheOutputs) {
  const struct {
    const char* what;
    std::function<void(auxwriter::input_data&)> damage;
    std::vector<std::string> said;  // what the run says it wrote, in order, then its stop
    std::vector<std::string> headers;
    std::vector<std::string> retained;  // said to be possibly incomplete, in order
  } cases[] = {
      {"failed assertion",
       [](auxwriter::input_data& d) { kopa_test::data_value(d, "DEMAND", {"Agriculture", "imp", "Coast"}) = 0; },
       {"Have written coeff/var values to headers \"0001\" to \"0002\"\n   of file \"run-assert-arith-fail.har\".",
        "(E-Assertion does not hold)"},
       {"0001", "0002"},
       {"regio.har"}},
      {"division by zero",
       [](auxwriter::input_data& d) { kopa_test::data_value(d, "DISTANCE", {"Capital", "North"}) = 0; },
       {"values to headers \"0001\" to \"0003\"", "(E-Division by zero)"},
       {"0001", "0002", "0003"},
       kopa_test::kopa_outputs},
      {"negative raised to a non-integer power",
       [](auxwriter::input_data& d) { kopa_test::data_value(d, "DISTANCE", {"Capital", "North"}) = -1; },
       {"values to headers \"0001\" to \"0003\"", "(E-Negative raised to non-integer power)"},
       {"0001", "0002", "0003"},
       kopa_test::kopa_outputs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    kopa_test::write_kopa_example(dir, c.damage);
    const auto r = e2e::run_kopa(dir, {"-cmf", "run.cmf"});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    size_t at = 0;
    for (const auto& text : c.said) at = e2e::position_of(r.out, text, at);
    const std::string values = e2e::slurp(dir / "run-assert-arith-fail.har");
    for (const auto& h : c.headers) EXPECT_THAT(values, HasSubstr(h)) << "header " << h;
    at = 0;
    for (const auto& out : c.retained)
      at = e2e::position_of(
          r.out, " (%%Information. Retained (possibly incomplete) file\n   '" + (dir / out).string() + "'.)\n", at);
    for (const auto& out : kopa_test::kopa_outputs) {
      const bool said = std::find(c.retained.begin(), c.retained.end(), out) != c.retained.end();
      EXPECT_EQ(r.out.find("incomplete) file\n   '" + (dir / out).string() + "'.)") != std::string::npos, said) << out;
      EXPECT_THAT(r.out, Not(HasSubstr(out + "'\n     was being written"))) << out;
    }
    // The outputs hold what the pass wrote before the stop.
    EXPECT_THAT(e2e::slurp(dir / "summary.har"), HasSubstr("DRSH"));
    // Only the inputs, the outputs and what explains the stop are left: no work file.
    EXPECT_EQ(files_in(dir), (std::set<std::string>{"basedata.har", "regdata.har", "params.har", "run.cmf",
                                                     "run.log", "run.dis", "run-assert-arith-fail.har",
                                                     "stdout.txt", "stderr.txt", "summary.har", "checks.har",
                                                     "regio.har", "regsupp.har"}));
    EXPECT_THAT(r.out, HasSubstr("run.dis'\n     was being written when the run stopped; it may be incomplete."))
        << r.out;
    EXPECT_THAT(e2e::slurp(dir / "run.log"), HasSubstr("(The program terminated with an error.)"));
  }
}

}  // namespace

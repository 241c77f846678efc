// What a stop leaves of the run's files, through the real binary on the example's data
// damaged so that the run stops: the values that explain the stop, the LOG file and the
// Display file stay; the outputs the stop left incomplete and the work files go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "../support/kopa_example.h"
#include "core/qdrcon.h"
#include "run_kopa.h"

using testing::HasSubstr;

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

// A failed assertion and a division by zero write the values that explain them to the
// values file, say so, and stop: the file stays with those headers.
TEST_F(KopaStopFiles, TheValuesThatExplainAStopAreKeptItsIncompleteOutputsGo) {
  const struct {
    const char* what;
    std::function<void(auxwriter::input_data&)> damage;
    const char* said;  // what the run says it wrote
    std::vector<std::string> headers;
  } cases[] = {
      {"failed assertion",
       [](auxwriter::input_data& d) { kopa_test::data_value(d, "DEMAND", {"Agriculture", "imp", "Coast"}) = 0; },
       "Have written coeff/var values to headers \"0001\" to \"0002\"\n   of file \"run-assert-arith-fail.har\".",
       {"0001", "0002"}},
      {"division by zero",
       [](auxwriter::input_data& d) { kopa_test::data_value(d, "DISTANCE", {"Capital", "North"}) = 0; },
       "values to headers \"0001\" to \"0003\"", {"0001", "0002", "0003"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    kopa_test::write_kopa_example(dir, c.damage);
    const auto r = e2e::run_kopa(dir, {"-cmf", "run.cmf"});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_THAT(r.out, HasSubstr(c.said)) << r.out;
    const std::string values = e2e::slurp(dir / "run-assert-arith-fail.har");
    for (const auto& h : c.headers) EXPECT_THAT(values, HasSubstr(h)) << "header " << h;
    for (const auto& out : kopa_test::kopa_outputs)
      EXPECT_THAT(r.out, HasSubstr(" (Incomplete file '" + (dir / out).string() + "' deleted.)")) << out;
    // Only the inputs and what explains the stop are left: no output, no work file.
    EXPECT_EQ(files_in(dir), (std::set<std::string>{"basedata.har", "regdata.har", "params.har", "run.cmf",
                                                     "run.log", "run.dis", "run-assert-arith-fail.har",
                                                     "stdout.txt", "stderr.txt"}));
    EXPECT_THAT(r.out, HasSubstr("run.dis'\n     was being written when the run stopped; it may be incomplete."))
        << r.out;
    EXPECT_THAT(e2e::slurp(dir / "run.log"), HasSubstr("(The program terminated with an error.)"));
  }
}

}  // namespace

// The command lines of the data writers sagedata and kopadata, through the real programs:
// "-h" and "--help" print the usage and write nothing; an unknown option, a missing value or
// option and a value out of its range are refused with a message naming the option, the
// usage and exit code 2, before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../e2e/run_kopa.h"
#include "har_read_fixture.h"

namespace {

namespace fs = std::filesystem;

// Both writers are looked up relative to the kopa binary, in tools/auxwriter beside it, so moving
// them in the build tree breaks this path.
const fs::path tools = fs::path(KOPA_BINARY).parent_path() / "tools" / "auxwriter";
const std::string kopa_description = (e2e::source_root() / "models" / "kopa" / "data" / "kopa_data.json").string();

class DataWriterOptions : public kopa_test::har_read_test {};

// Each row of the table is one run of a real program, and its exit code, standard output and
// standard error are compared whole, not by fragments. A change to a usage line or a message
// therefore has to be made here too.
TEST_F(DataWriterOptions, HelpPrintsTheUsageAndWrongWordsAreRefusedByName) {
  struct test_case {
    const char* tool;
    std::vector<std::string> args;
    int exit_code;
    std::string out, err;  // what standard output and standard error hold
  };
  // A complete and valid set of options, so a row built from it can only be refused for what is
  // added after it.
  const std::vector<std::string> sizes{"--commodities", "3", "--factors", "2", "--users", "2", "--seed", "1"};
  // Appends to a fresh copy of sizes, so rows don't affect each other. sage({}) leaves the options
  // with no file name, which gives the "(0)" in the message expected below.
  const auto sage = [&](std::vector<std::string> more) {
    std::vector<std::string> args = sizes;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // Help puts this text on standard output with exit code 0; a refusal puts it on standard error,
  // right after the message.
  const std::string sage_usage =
      "usage: sagedata --commodities N --factors F --users U --seed S <out.har> [<out.txt>]\n";
  const std::string kopa_usage =
      "usage: kopadata <data description .json> <output folder> [--copies K --regions R --seed S]\n";
  // Numbers are chosen at the edge of a rule: 101 users is one above the limit, and 6 regions lies
  // within 4 to 396 but is no multiple of 4. "2x" shows that trailing characters are refused, "-1"
  // that a word with a dash is still taken as the value of --seed, and a lone "-" that it counts
  // as an option, not a file name.
  const std::vector<test_case> cases{
      {"sagedata", {"-h"}, 0, sage_usage, ""},
      {"sagedata", {"--help"}, 0, sage_usage, ""},
      {"sagedata", sage({"-h", "out.har"}), 0, sage_usage, ""},
      {"sagedata", sage({"-x", "out.har"}), 2, "", "sagedata: unknown option -x\n" + sage_usage},
      {"sagedata", sage({"-", "out.har"}), 2, "", "sagedata: unknown option -\n" + sage_usage},
      {"sagedata", {"--commodities", "0", "--factors", "2", "--users", "2", "--seed", "1", "out.har"}, 2, "",
       "sagedata: --commodities 0: the value must be a whole number from 1 to 2000\n" + sage_usage},
      {"sagedata", {"--commodities", "3", "--factors", "2x", "--users", "2", "--seed", "1", "out.har"}, 2, "",
       "sagedata: --factors 2x: the value must be a whole number from 1 to 100\n" + sage_usage},
      {"sagedata", {"--commodities", "3", "--factors", "2", "--users", "101", "--seed", "1", "out.har"}, 2, "",
       "sagedata: --users 101: the value must be a whole number from 1 to 100\n" + sage_usage},
      {"sagedata", {"--commodities", "3", "--factors", "2", "--users", "2", "--seed", "-1", "out.har"}, 2, "",
       "sagedata: --seed -1: the value must be a whole number from 0 to 9223372036854775807\n" + sage_usage},
      {"sagedata", {"--commodities", "3", "--factors", "2", "--users", "2", "out.har"}, 2, "",
       "sagedata: --seed is missing\n" + sage_usage},
      {"sagedata", {"out.har", "--commodities"}, 2, "", "sagedata: --commodities needs a value\n" + sage_usage},
      {"sagedata", sage({}), 2, "", "sagedata: wrong number of file names (0)\n" + sage_usage},
      {"kopadata", {"-h"}, 0, kopa_usage, ""},
      {"kopadata", {kopa_description, "out", "--help"}, 0, kopa_usage, ""},
      {"kopadata", {kopa_description, "out", "--copies", "0"}, 2, "",
       "kopadata: --copies 0: the value must be a whole number from 1 to 99\n" + kopa_usage},
      {"kopadata", {kopa_description, "out", "--regions", "6"}, 2, "",
       "kopadata: --regions 6: the value must be a whole number from 4 to 396 in steps of 4\n" + kopa_usage},
      {"kopadata", {kopa_description, "out", "-copies", "2"}, 2, "", "kopadata: unknown option -copies\n" + kopa_usage},
      {"kopadata", {kopa_description}, 2, "", "kopadata: wrong number of file names (1)\n" + kopa_usage},
  };
  // A subfolder of its own keeps the listing below apart from anything else in dir.
  const fs::path run = dir / "run";
  fs::create_directories(run);
  // The cases share one folder and nothing here empties it between runs, so a file left by one
  // case can fail the later ones too: start from the first failing trace.
  for (const test_case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + testing::PrintToString(c.args));
    const e2e::run_result r = e2e::run_program(tools / c.tool, run, c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // Nothing is written: the folder holds only the program's standard output and error.
    std::set<std::string> names;
    // Directory order is unspecified; collecting the names in a set makes the comparison
    // independent of it.
    for (const auto& e : fs::directory_iterator(run)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"stderr.txt", "stdout.txt"}));
  }
}

}  // namespace

// Bad inputs of a sage simulation, through the real sage program: a Command file that
// begins with a UTF-8 byte-order mark, Solution-file names the run cannot use, damaged
// character headers of the data file that the updated data would copy, and files given as
// the SLC file of an earlier run that are not one. Each refusal is the user's error
// (exit 1), names the file and what is wrong, and leaves no output that looks complete.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../e2e/run_kopa.h"
#include "sage_run_fixture.h"

using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

class SageBadInputs : public sage_test::sage_run {
 protected:
  void SetUp() override {
    sage_run::SetUp();
    fs::create_directories(dir / "data");
    fs::copy_file(sage_test::models_sage / "data" / "basedata.har", dir / "data" / "basedata.har");
  }

  // A Command file of the example's closure and shock, with the given statements.
  static std::string command_file(const std::string& statements) {
    return "log file = yes ;\nauxiliary files = sage ;\nfile BASEDATA = data/basedata.har ;\n"
           "updated file BASEDATA = sim.upd ;\nfile SUMMARY = sim_summary.har ;\n"
           "verbal description = a bad-input test ;\nmethod = euler ;\nsteps = 2 ;\n" +
           statements + "\nexogenous xbar a t cpi ;\nrest endogenous ;\nshock xbar(\"fac1\") = 10 ;\n";
  }
  e2e::run_result run_with(const std::string& cmf_text, const std::string& name = "sim.cmf") {
    std::ofstream(dir / name, std::ios::binary) << cmf_text;
    return run({"-cmf", name});
  }
};

TEST_F(SageBadInputs, ByteOrderMarkAtTheStartIsSkipped) {
  const e2e::run_result r = run_with("\xEF\xBB\xBF" + command_file(""));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_THAT(r.out, Not(HasSubstr("Unknown keyword")));
  EXPECT_TRUE(fs::exists(dir / "sim.sl4"));
}

// Names from which the run cannot make its files: refused before any of them is made.
TEST_F(SageBadInputs, SolutionNamesTheRunCannotUseAreRefused) {
  const struct {
    std::string name;
    std::vector<std::string> said;
  } cases[] = {
      {"data/",
       {" %% The Solution file name \"data/\" ends in a folder separator.",
        "E-Solution file name ends in a folder separator"}},
      {std::string(250, 'x'),
       {"is too long.", "ending \"-assert-arith-fail.har\", would have 272 characters in its last part",
        "E-Solution file name too long"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const e2e::run_result r = run_with(command_file("solution file = " + c.name + " ;"));
    EXPECT_EQ(r.exit_code, 1) << r.out;
    for (const std::string& s : c.said) EXPECT_THAT(r.out, HasSubstr(s));
    // No hidden files in the folder, no file named from the name.
    EXPECT_EQ(sage_test::tree(dir / "data"), std::set<std::string>{"basedata.har"});
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find("xxxx"), std::string::npos) << e.path();
  }
}

// A damaged count of a character header that the run copies into the updated data: the
// file is refused naming it and the header, and the updated data go.
TEST_F(SageBadInputs, DamagedCharacterHeaderIsNotCopied) {
  const std::vector<char> sound = [&] {
    std::ifstream in(dir / "data" / "basedata.har", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }();
  // The first data record of a header: after its name record (12 bytes) and main record
  // (100 bytes, a 92-byte payload), its payload holds 4 blanks, the records to come, the
  // total and its own count of strings.
  const auto field_at = [&](const std::string& header, int32_t field) {
    const std::string at(header);
    const auto p = std::search(sound.begin(), sound.end(), at.begin(), at.end()) - sound.begin();
    return static_cast<size_t>(p - 4 + 12 + 100 + 4 + 4 + 4 * field);
  };
  const struct {
    const char* header;
    int32_t field;  // 0 records to come, 1 total, 2 count
    int32_t value;
  } cases[] = {{"FIN ", 1, 148}, {"LAB ", 0, 2}, {"COM ", 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    std::vector<char> damaged = sound;
    std::memcpy(damaged.data() + field_at(c.header, c.field), &c.value, 4);
    std::ofstream(dir / "data" / "basedata.har", std::ios::binary).write(damaged.data(),
                                                                        static_cast<std::streamsize>(damaged.size()));
    const e2e::run_result r = run_with(command_file(""));
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_THAT(r.out, HasSubstr("reading file \"" + fs::weakly_canonical(dir / "data" / "basedata.har").string() + "\""));
    EXPECT_THAT(r.out, HasSubstr("at header \"" + std::string(c.header, 3) + "\""));
    EXPECT_FALSE(fs::exists(dir / "sim.upd"));
    EXPECT_FALSE(fs::exists(dir / "sim.sl4"));
  }
}

// Files given as the SLC file of an earlier run that are not one: named, with what they are.
TEST_F(SageBadInputs, FileThatIsNotAnSlcFileIsNamed) {
  const e2e::run_result saved = run_with(command_file("equations file = eqs ;"), "first.cmf");
  ASSERT_EQ(saved.exit_code, 0) << saved.out;
  std::ofstream(dir / "empty.slc").flush();
  fs::copy_file(dir / "eqs.eq4", dir / "equations.slc");
  fs::copy_file(dir / "first.sl4", dir / "solution.slc");
  const struct {
    const char* file;
    const char* what;
    const char* text;
  } cases[] = {
      {"empty", "it is empty (it holds no header).", "E-Not an SLC file"},
      {"equations", "it has no header \"SSZ\" (it is not an SLC file).", "E-Not an SLC file"},
      {"solution", "it is a Solution file (it holds the results of a simulation).", "E-Solution file given as SLC file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const e2e::run_result r =
        run_with(command_file("use equations file eqs ;\nuse slc file " + std::string(c.file) + " ;"));
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_THAT(r.out, HasSubstr(" %% The SLC file \"" + (dir / (std::string(c.file) + ".slc")).string() +
                                 "\" cannot be used:"));
    EXPECT_THAT(r.out, HasSubstr(c.what));
    EXPECT_THAT(r.out, HasSubstr(c.text));
  }
  // Beside "use equations file", "equations file =" writes nothing: said, not silent.
  const e2e::run_result r =
      run_with(command_file("use equations file eqs ;\nuse slc file first ;\nequations file = other ;"));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr(" %%WARNING. The Command-file statement \"equations file = ... ;\" has no effect beside"));
  EXPECT_FALSE(fs::exists(dir / "other.eq4"));
}

}  // namespace

// The main program's Command-file sequence on real files: read with parameters, count
// and store passes, debug options, extra-statement counts, then statements taken by a
// handler.
#include <gmock/gmock.h>

#include "cmf_fixture.h"
#include "command_file/cmf_params.h"
#include "core/fixed_field.h"

using testing::HasSubstr;

namespace {

// Drives the Command-file routines in the order they depend on: each call leaves shared state in
// qdcm, mzdebg or mzbas1 that the next one reads, so no step can be moved or left out.
class CmfSequence : public CmfTest {
 protected:
  // The main program's calls from the reading of the file to the debug options.
  void run_sequence(const std::string& name) {
    std::string newname(512, ' ');
    mzrwcmf(path(name), newname, errmes);
    // The 'p' call allocates with sizes of one, which is enough for the counting pass. That pass
    // leaves ncm and cmst[1], and the 'd' call takes its sizes from them before the second pass
    // stores the statements.
    qdcm::qdalcm('p', 1, 1, errmes);
    mzrcmf(true, errmes);
    qdcm::qdalcm('d', qdcm::state.ncm, qdcm::state.cmst[1], errmes);
    mzrcmf(false, errmes);
    cmdbop(mzdebg::number_of_debug_options, mzdebg::debg, errmes);
  }
};

TEST_F(CmfSequence, ParametersStatementsAndHandlers) {
  mzbas1::mzbas1_vars.cmfparamset[1] = true;
  mzbas1::mzbas1_vars.cmfparam[1] = fixed_field::fit("eul", 512);
  // The value sits in a 512-character blank-padded field, so its real length of 3 is given
  // separately.
  mzbas1::mzbas1_vars.lencmfparam[1] = 3;
  put(path("sim.cmf"),
      "! simulation <p1>\n"
      "Method = <p1> ; steps = 2 4 6 ;\n"
      "debug options = 81 ;\n"
      "xset s1 = s2 union s3 ;\n"
      "NEL = yes ;\n");
  const std::string out = capture([&] { run_sequence("sim.cmf"); });
  EXPECT_THAT(out, HasSubstr("(1 debug options set.)")) << out;
  EXPECT_TRUE(mzdebg::debg[81]);
  // Two statements on one line are stored apart, the comment line is gone, and "Method = eul"
  // after the substitution is held as "method = euler ;".
  EXPECT_EQ(statements(), (std::vector<std::string>{"method = euler ;", "steps = 2 4 6 ;", "debug options = 81 ;",
                                                    "xset s1 = s2 union s3 ;", "NEL = yes ;"}));
  int32_t nexfl, nexst, nexss, nexwr, nexds, nexig, nextr;
  const std::string counts = capture(
      [&] { mzcexs(true, nexfl, nexst, nexss, nexwr, nexds, nexig, nextr, mzdebg::debg, errmes); });
  EXPECT_EQ(counts, "  NEXFL=0, NEXIG=3\n  NEXST=1, NEXSS=2\n  NEXWR=0, NEXDS=0\n  NEXTR=0\n");
  bool nel = false;
  capture([&] { cmpyn("NEL", nel, "Doing it", " ", errmes); });
  EXPECT_TRUE(nel);
  char method = 'j';
  bool found = false;
  // method starts as 'j', so 'e' can only come from the stored statement.
  cmpsoc("method", 3, "jemgn", found, method, errmes);
  EXPECT_EQ(method, 'e');
}

// Reading goes on past the first bad statement: the unknown keyword on line one and the unfinished
// last statement, which has no semicolon, are both reported before the single stop with exit code
// 1.
TEST_F(CmfSequence, BadStatementsInAFileEndTheRun) {
  put(path("bad.cmf"), "methd = euler ;\nsteps = 2 ;\nexo ;\nshock x = 1\n");
  const auto s = run_to_stop([&] { run_sequence("bad.cmf"); });
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_THAT(s.out, HasSubstr("\n methd = euler ;\n  %% Unknown keyword 'methd'\n")) << s.out;
  EXPECT_THAT(s.out, HasSubstr(" %% Last command not complete '1'"));
  EXPECT_THAT(s.out, HasSubstr(" There is at least one error in your Command file."));
  EXPECT_THAT(s.out, HasSubstr("E-Error in command file input"));
}

}  // namespace

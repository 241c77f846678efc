// Verbal description of a simulation: from the Command file, from the terminal, and the
// standard lines appended to it.
#include <array>
#include <gmock/gmock.h>

#include "command_file/verbal_description.h"
#include "core/fixed_field.h"
#include "option_fixture.h"

using testing::HasSubstr;
using testing::Not;

namespace {

class VerbalDescription : public OptionTest {
 protected:
  void use_command_file(const std::string& name) {
    qdscmf(true, errmes);
    qdbas1_cmdline.cmdfil = name;
    qdbas1_cmdline.cmdfil.resize(512, ' ');
  }
  static std::vector<std::string> lines() {
    std::vector<std::string> r;
    for (int32_t i = 0; i < verbal_description.numdes; ++i)
      r.push_back(fixed_field::rtrim_copy(verbal_description.desc[static_cast<size_t>(i)]));
    return r;
  }
  // The standard lines appended after `given` blank lines within mmdesc lines.
  std::vector<std::string> standard(std::string_view method, std::vector<int32_t> steps, int32_t nsint,
                                    bool autacc, int32_t mmdesc, int32_t given = 0) {
    std::vector<std::string> desc(static_cast<size_t>(mmdesc), std::string(79, ' '));
    int32_t n = given;
    vbdsce(mmdesc, n, desc, method, static_cast<int32_t>(steps.size()), steps, nsint, autacc, errmes);
    std::vector<std::string> r;
    for (int32_t i = given; i < n; ++i) r.push_back(fixed_field::rtrim_copy(desc[static_cast<size_t>(i)]));
    return r;
  }
};

TEST_F(VerbalDescription, SolutionMethodLine) {
  using v = std::vector<std::string>;
  EXPECT_EQ(standard("johansen", {1}, 1, false, 3), v{"[Solution method is johansen.]"});
  EXPECT_EQ(standard("euler ", {2, 4, 6}, 1, false, 3), v{"[Solution method is euler. Steps = 2,4,6.]"});
  EXPECT_EQ(standard("euler", {2, 4, 6}, 1, true, 3),
            v{"[Solution method is euler. Steps = 2,4,6. Automatic accuracy.]"});
  EXPECT_EQ(standard("euler", {3}, 5, false, 3), v{"[Solution method is euler. Steps = 3. 5 subintervals.]"});
  // No room left: nothing is added.
  EXPECT_TRUE(standard("euler", {3}, 1, false, 2, 2).empty());
}

TEST_F(VerbalDescription, HomogeneityAndCommandFileLines) {
  using v = std::vector<std::string>;
  use_command_file("sim.cmf");
  mzbas1::mzbas1_vars.autohomosimtodo = 'r';
  EXPECT_EQ(standard("gragg", {2, 4}, 1, false, 4),
            (v{"[Solution method is gragg. Steps = 2,4.]", "[Automated real homogeneity simulation.]",
               "[CMF file: sim.cmf]"}));
  mzbas1::mzbas1_vars.autohomosimtodo = 'n';
  EXPECT_EQ(standard("gragg", {2}, 1, false, 2),
            (v{"[Solution method is gragg. Steps = 2.]", "[Automated nominal homogeneity simulation.]"}));

  // A name of 68 characters: "[CMF file: " and the name fill the first line, the
  // second holds a blank and the closing "]".
  mzbas1::mzbas1_vars.autohomosimtodo = ' ';
  const std::string name68 = std::string(64, 'a') + ".cmf";
  use_command_file(name68);
  EXPECT_EQ(standard("euler", {2}, 1, false, 4),
            (v{"[Solution method is euler. Steps = 2.]", "[CMF file: " + name68, " ]"}));
  // A name of 146 characters needs two lines; with a homogeneity line they do not fit
  // in the three spare lines and are left out.
  const std::string name146 = std::string(142, 'b') + ".cmf";
  use_command_file(name146);
  EXPECT_EQ(standard("euler", {2}, 1, false, 3).size(), 3u);
  mzbas1::mzbas1_vars.autohomosimtodo = 'r';
  EXPECT_EQ(standard("euler", {2}, 1, false, 3).size(), 2u);
}

TEST_F(VerbalDescription, FromCommandFile) {
  store_lines({"method = euler ;", "verbal description =", "First line of text", "  second, indented",
               "last line ;"});
  use_command_file("run.cmf");
  const std::array<int32_t, 3> steps{2, 4, 6};
  const std::string out = plain(capture([&] { ylvdcf("euler ", 3, steps, 1, false, errmes); }));
  EXPECT_EQ(lines(), (std::vector<std::string>{"First line of text", "  second, indented", "last line",
                                               "[Solution method is euler. Steps = 2,4,6.]",
                                               "[CMF file: run.cmf]"}));
  EXPECT_EQ(verbal_description.mmdesc, 6);
  EXPECT_THAT(out, HasSubstr("VERBAL DESCRIPTION IS AS FOLLOWS:"));
  EXPECT_THAT(out, HasSubstr("\n  second, indented\n"));
  EXPECT_THAT(out, HasSubstr("[CMF file: run.cmf]"));
  // A second allocation in the same run is refused.
  const auto s = run_to_stop([&] { vbdsc("euler", 3, steps, 1, false, errmes); });
  EXPECT_TRUE(s.stopped);
}

TEST_F(VerbalDescription, CommandFileStatementMissingOrRepeated) {
  store_lines({"method = euler ;"});
  auto s = run_to_stop([&] { ylvdcf("euler", 0, {}, 1, false, errmes); });
  EXPECT_TRUE(s.stopped);
  EXPECT_THAT(s.out, HasSubstr("Verbal description missing."));
  EXPECT_THAT(s.out, HasSubstr("E-no verbal description"));

  reset_state();
  reset_run_settings();
  store_lines({"verbal description = one ;", "verbal description = two ;"});
  s = run_to_stop([&] { ylvdcf("euler", 0, {}, 1, false, errmes); });
  EXPECT_TRUE(s.stopped);
  EXPECT_THAT(s.out, HasSubstr("Found at least two lots of verbal description."));
  EXPECT_THAT(s.out, HasSubstr("E-Repeated verbal description"));
}

TEST_F(VerbalDescription, FromTerminalUntilEndLine) {
  // "**end" with another word does not end the text; "**END" does.
  feed("Shock to tariffs\n**end of it\n**END\n");
  const std::array<int32_t, 1> steps{4};
  const std::string out = capture([&] { vbdsc("euler", 1, steps, 1, false, errmes); });
  EXPECT_EQ(lines(), (std::vector<std::string>{"Shock to tariffs", "**end of it",
                                               "[Solution method is euler. Steps = 4.]"}));
  EXPECT_THAT(out, HasSubstr(" Type in the description, one line at a time, and"));
  EXPECT_THAT(out, HasSubstr("  Each line can have at most 79 characters."));
  EXPECT_THAT(out, Not(HasSubstr("VERBAL DESCRIPTION IS AS FOLLOWS")));
}

TEST_F(VerbalDescription, EmptyTerminalTextWithBriefPrompts) {
  feed("**end\n");
  qdsfpr(false, errmes);
  use_command_file("x.cmf");  // one spare line only: the Command-file line does not fit
  const std::string out = capture([&] { vbdsc("johansen", 1, std::array<int32_t, 1>{1}, 1, false, errmes); });
  EXPECT_EQ(lines(), std::vector<std::string>{"[Solution method is johansen.]"});
  EXPECT_THAT(out, HasSubstr(" (Type '**end' to end it.)"));
}

}  // namespace

// The run-options screen, the display options screen, the basic options menu and their
// help pages answered from a Stored-input file, as a run with "-sti" answers them.
#include <gmock/gmock.h>

#include "command_file/basic_options.h"
#include "command_file/command_file_services.h"
#include "command_file/option_help.h"
#include "command_file/option_screens.h"
#include "command_file/temporary_log.h"
#include "files/file_open.h"
#include "option_fixture.h"

using testing::HasSubstr;
using testing::Not;

namespace {

class ScreensFromSti : public OptionTest {
 protected:
  void SetUp() override {
    OptionTest::SetUp();
    feed("");  // the terminal has nothing to give: every answer is in the file
  }
  // Opens the answers as the run's Stored-input file.
  void use_sti(const std::string& answers) {
    put(path("run.sti"), answers);
    int32_t u = 0;
    qduni2("new", u, std::string_view("STIUN "), errmes);
    bool ok = false;
    opflpn(u, path("run.sti"), "old", "formatted", ok, errmes);
    ASSERT_TRUE(ok);
    qdssti("u", u, errmes);
    qdsrec(false, errmes);
  }
};

enum class screen { run, display, basic };

struct sti_case {
  screen which;
  const char* answers;                // the Stored-input file
  std::vector<const char*> expected;  // texts printed, in this order
  const char* absent;                 // a text that must not appear ("" for none)
  int exit_code;                      // -1: the screen returns
};

TEST_F(ScreensFromSti, AnswersAndHelpPages) {
  const sti_case cases[] = {
      // Run-options screen: each answer is echoed after the prompt, help pages as printed.
      {screen::run, "?nud\n\n",
       {" Your selection >\n ?nud\n", "  ============== N**  Do no eq,displays,writes,assertions,updates,simulations ==\n",
        "            For the NUD option, updates occur at intermediate steps\n",
        "            [See Section 25.1 of the QUORLAN Manual, \"Possible\n"
        "             actions in VANTRE and MERIX-generated programs\".]\n"},
       "", -1},
      {screen::run, "?xyz\n\n", {" Either 'xyz' is not an option or help is not available yet."}, "", -1},
      {screen::run, "??\nx\n\n",
       {"  ============== EAA  Echo all activity ====",
        "  Enter <Carriage Return> to continue HELP information, or\n  any other key to stop HELP information.\n"},
       "  ============== CPU  Report CPU times", -1},
      {screen::run, "?bat\n\n", {" BAT  Run in batch "}, "", -1},
      {screen::run, "?cmf\n\n",
       {"            [See Chapter 20 of the QUORLAN Manual, \"Command (CMF)\n             files\".][TopicID:qdd3.2]\n"},
       "", -1},
      {screen::run, "-nax\n", {"E-Option NAX no longer supported"}, "", 1},
      {screen::run, "?nse\n", {"E-Options NSC/NSE no longer available"}, "", 1},
      // Display options screen.
      {screen::display, "?dpw\n?twc\n\n",
       {" Page width can vary from 70", "TWC writes arrays to the terminal in column order"}, "", -1},
      {screen::display, "?bat\n\n", {"Either 'bat' is not an option or help is not available yet."}, "", -1},
      {screen::display, "dpw\n150\n\n", {"Display page width changed to 150"}, "", -1},
      {screen::display, "dpw\n69\n", {"Your input 69 is lower than expected."}, "", 1},
      // Basic options menu.
      {screen::basic, "?rpt\n?xyz\n\n",
       {"                    QUORLAN OPTIONS", " End of help - Returned to main menu",
        " Either 'xyz' is not an option or no help is available yet."},
       "", -1},
      {screen::basic, "bpr\n/\n\n", {"--> BPR Brief prompts"}, "", -1},
  };
  for (const sti_case& k : cases) {
    reset_state();
    reset_input();
    feed("");
    use_sti(k.answers);
    display_screen_state d;
    const stopped s = run_to_stop([&] {
      switch (k.which) {
        case screen::run:
          mzcop("mz", main_settings, "KOPA test program", errmes);
          break;
        case screen::display:
          mzcxo1(false, 'u', d, errmes);
          break;
        case screen::basic:
          qdtlog("KOPA", errmes);  // the menu comes after the temporary log is open
          qdcbop("KOPA", true, false, errmes);
          break;
      }
    });
    const std::string& out = s.out;  // as printed
    EXPECT_EQ(s.exit_code, k.exit_code) << k.answers << "\n" << out;
    size_t at = 0;
    for (const char* e : k.expected) {
      const size_t p = out.find(e, at);
      EXPECT_NE(p, std::string::npos) << k.answers << ": " << e << "\n" << out;
      if (p != std::string::npos) at = p;
    }
    if (*k.absent) {
      EXPECT_THAT(out, Not(HasSubstr(k.absent))) << k.answers;
    }
  }
}

// Every manual topic these screens, help pages and statements cite is a complete row of
// the manual table: citing it prints the reference and never ends the run.
TEST_F(ScreensFromSti, CitedManualTopicsAreComplete) {
  std::vector<std::string_view> topics = {"qdd3.14.4", "qdd3.2.7", "cmfparm", "newcmf", "qdd9.4.1.1",
                                          "qdd3.18",   "qdd3.14",  "qdd1.5.3", "qdd1.5.4", "qdd1.5.3.3"};
  for (const auto* pages : {&run_option_help_pages(), &display_option_help_pages()})
    for (const option_help_page& page : *pages)
      for (const auto& ref : page.refs) topics.push_back(ref.first);
  for (std::string_view topic : topics) {
    const stopped s = run_to_stop([&] { qdmanref::manreftt(topic, "", errmes); });
    EXPECT_FALSE(s.stopped) << topic << "\n" << s.out;
    EXPECT_THAT(s.out, HasSubstr(" of the QUORLAN Manual, \"")) << topic << "\n" << s.out;
  }
}

}  // namespace

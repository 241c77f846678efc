// The run-options screen, the display options screen and their help pages, driven by
// answers on standard input.
#include <gmock/gmock.h>

#include "command_file/option_help.h"
#include "command_file/option_screens.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "option_fixture.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// Feeds typed answers to the screens and checks the settings and printed text they leave. Answers
// are read in order, one per line, and an empty line leaves the current screen, so an answer
// string has to end with enough empty lines for all the screens it opened.
class OptionScreens : public OptionTest {
 protected:
  // Runs the run-options screen over the answers; returns its output.
  std::string run_screen(const std::string& answers) {
    // The answers must be in place before the screen starts, because it reads them as soon as it
    // asks.
    feed(answers);
    return plain(capture([&] { mzcop("mz", main_settings, "KOPA test program", errmes); }));
  }
  stopped run_screen_to_stop(const std::string& answers) {
    feed(answers);
    stopped s = run_to_stop([&] { mzcop("mz", main_settings, "KOPA test program", errmes); });
    s.out = plain(s.out);
    return s;
  }
  // Calls the display screen directly, without the run screen around it. The state d is changed in
  // place, so a second call with the same d continues from the first.
  std::string run_display(const std::string& answers, display_screen_state& d, bool tbat = false) {
    feed(answers);
    return plain(capture([&] { mzcxo1(tbat, 'n', d, errmes); }));
  }
};

TEST_F(OptionScreens, DisplayScreenMarksAndNumbers) {
  display_screen_state d;
  // "dpw" asks for a number, so 69 and 200 answer that question and are not option codes. The "/"
  // draws the screen again, which is what lets the arrow beside DPW show up in the output.
  std::string out = run_display("dpw\n69\n200\n/\n\n", d);
  // Recovery mode asks again for a width below 70; 200 is taken and marked.
  EXPECT_EQ(d.dsppw, 200);
  EXPECT_TRUE(d.tdpw);
  EXPECT_THAT(out, HasSubstr("Your input 69 is lower than expected.")) << out;
  EXPECT_THAT(out, HasSubstr("Display page width changed to 200"));
  EXPECT_THAT(out, HasSubstr("    --> DPW Change page width of display file"));
  // The first drawing marks DPN only.
  const size_t first = out.find("DISPLAY/TERMINAL/TEXT FILE OPTIONS");
  ASSERT_NE(first, std::string::npos);
  // DPN carries the arrow because it is in effect by default, not because it was chosen.
  EXPECT_THAT(out, HasSubstr("    --> DPN New page in display files only if needed"));
  EXPECT_THAT(out, HasSubstr("        DWS Displays, terminal writes at all steps of a multi-step sim"));
  EXPECT_THAT(out, HasSubstr("  Redisplay options  : /           Return to other Options : Carriage return"));

  display_screen_state e;
  // Each value is changed and then withdrawn with a minus sign, which asks for no number and puts
  // the default back: 58 for the length and 6 for the decimals. Zero is accepted as a number of
  // decimals.
  out = run_display("dpl\n20\n-dpl\nddc\n0\n-ddc\n-nel\ndoi\n\n", e);
  EXPECT_EQ(e.dsppl, 58);
  EXPECT_FALSE(e.tdpl);
  EXPECT_EQ(e.dspdec, 6);
  EXPECT_FALSE(e.tnel);
  EXPECT_TRUE(e.tdoi);
  EXPECT_THAT(out, HasSubstr("Display page length changed to 20"));
  EXPECT_THAT(out, HasSubstr("Resetting display page length to its default value of 58"));
  EXPECT_THAT(out, HasSubstr("Resetting number of figures after decimal point indisplays to 0"));
  EXPECT_THAT(out, HasSubstr("Resetting number of figures after decimal point in displays to 6"));
  EXPECT_THAT(out, HasSubstr("Element labels will be written onROW_ORDER or COL_ORDER text files."));
  EXPECT_THAT(out, HasSubstr("\"Identical\" messages will be not be given in displays"));
}

// Every display option that only switches a flag: selecting it sets the flag and says
// so, deselecting it clears the flag and says the other message.
TEST_F(OptionScreens, DisplayFlagOptionsSetTheirFlagAndSaySo) {
  // Holds a pointer to the flag inside display_screen_state, so that one loop can set and read a
  // different member for each code.
  struct flag_case {
    std::string code;
    bool display_screen_state::*flag;
    std::string on, off;
  };
  const flag_case cases[] = {
      {"dws", &display_screen_state::tdws, "Doing displays and terminal writes at all steps",
       "Not doing displays and terminal writes at all steps"},
      {"twc", &display_screen_state::ttwc, "Terminal writes will be in column order",
       "Terminal writes will be in row order"},
      {"dpn", &display_screen_state::tdpn, "Will start a new page on display file only when needed",
       "Each coefficient displayed will start on a new page"},
      {"d1c", &display_screen_state::td1c, "Any one dimensional array will be displayed as a column",
       "Any one dimensional array will be displayed as a row"},
      {"doi", &display_screen_state::tdoi, "\"Identical\" messages will be not be given in displays",
       "\"Identical\" messages will be given in displays"},
      {"nel", &display_screen_state::tnel, "Element labels will be not written onROW_ORDER or COL_ORDER text files",
       "Element labels will be written onROW_ORDER or COL_ORDER text files."},
  };
  for (const flag_case& c : cases) {
    SCOPED_TRACE(c.code);
    display_screen_state d;
    std::string out = run_display(c.code + "\n\n", d);
    EXPECT_TRUE(d.*c.flag);
    // The newlines on both sides force a match of the whole line; several on and off messages
    // differ by a word or a full stop.
    EXPECT_THAT(out, HasSubstr("\n" + c.on + "\n")) << out;
    // Uses the same d, whose flag is now set, so the false afterwards is a real change.
    out = run_display("-" + c.code + "\n\n", d);
    EXPECT_FALSE(d.*c.flag);
    EXPECT_THAT(out, HasSubstr("\n" + c.off + "\n")) << out;
  }
}

TEST_F(OptionScreens, DisplayScreenInvalidCode) {
  display_screen_state d;
  std::string out = run_display("xyz\n\n", d);
  EXPECT_THAT(out, HasSubstr("Invalid option code"));
  // In batch the invalid code stops the run.
  feed("xyz\n");
  // Recovery mode is what let the first run ask again. With it off and the batch argument true,
  // the same code ends the run.
  qdsrec(false, errmes);
  const stopped s = run_to_stop([&] { mzcxo1(true, 'n', d, errmes); });
  EXPECT_TRUE(s.stopped);
  EXPECT_EQ(s.exit_code, 1);
}

TEST_F(OptionScreens, DisplayHelpPages) {
  display_screen_state d;
  const std::string out = run_display("?dpw\n?twc\n?bat\n\n", d);
  EXPECT_THAT(out, HasSubstr(" Page width can vary from 70")) << out;
  EXPECT_THAT(out, HasSubstr(" to 200 characters."));
  EXPECT_THAT(out, HasSubstr("TWC writes arrays to the terminal in column order"));
  // "bat" belongs to the basic options, whose help can be reached from the run screen but not from
  // this one.
  EXPECT_THAT(out, HasSubstr("Either 'bat' is not an option or help is not available yet."));
}

TEST_F(OptionScreens, SelectionsAndTheirResults) {
  const std::string out =
      run_screen("eaax\n-iz1\nrqf\n-3\nssi\n3\n-ssi\ncrf\n-crw\nkz2\nnwt\nm28\n-nwe\n\n");
  EXPECT_EQ(main_settings.ceaa, 'y');
  EXPECT_TRUE(main_settings.kzc1);
  // The -3 given for the figures does not survive; the setting ends as 0.
  EXPECT_EQ(kvinc1.reqf, 0);
  // "ssi" asked for 3 subintervals, and the later "-ssi" brought it back to 1.
  EXPECT_EQ(mzrun1.nsint, 1);
  // "crf" made discrepancies fatal; withdrawing any check-on-read choice, here "-crw", restores
  // the default string.
  EXPECT_EQ(mzchel.chstel, "wfnn");
  EXPECT_TRUE(main_settings.kzc2);
  EXPECT_TRUE(main_settings.usenwt);
  EXPECT_FALSE(main_settings.use48);
  // The code means no warnings, so taking it back with a minus leaves wrnens true.
  EXPECT_TRUE(mzpf1.wrnens);
  EXPECT_THAT(out, HasSubstr("Echoing all activity"));
  EXPECT_THAT(out, HasSubstr("Not ignoring zero coefficients in step 1"));
  EXPECT_THAT(out, HasSubstr("Default figures of accuracy changed"));
  EXPECT_THAT(out, HasSubstr("More than one subinterval"));
  EXPECT_THAT(out, HasSubstr("Only one subinterval"));
  EXPECT_THAT(out, HasSubstr("Check-on-read discrepancies are fatal"));
  EXPECT_THAT(out, HasSubstr("Check-on-read reverts to the default checks"));
  // The first drawing marks CPU and IZ1 (both in effect by default) and nothing else.
  EXPECT_THAT(out, HasSubstr("  --> CPU Report CPU times            RQF Required figures agreement (extrap)"))
      << out;
  EXPECT_THAT(out, HasSubstr("                                --> IZ1 Ignore zero coefficients in step 1"));
  EXPECT_THAT(out, HasSubstr("      NUD Do no final updates              Extra Options Screen"));
  EXPECT_THAT(out, HasSubstr("      CR  Check-on-read options"));
}

// Every option of the run screen that only sets a flag: selecting it says so and sets
// the flag (or its opposite) that the finished screen leaves; deselecting it afterwards
// says the other message and leaves the other value.
TEST_F(OptionScreens, OnOffOptionsSetTheirFlagAndSaySo) {
  // Describes one code by its two messages and by a function that reads the setting. The settings
  // live in different globals, so a function is used where the display test could use a pointer to
  // a member.
  struct onoff_case {
    std::string code;
    bool (*setting)();
    // False for codes whose setting holds the opposite of the option: "nir" asks for no
    // refinement, so itref has to become false.
    bool when_selected;
    std::string on, off;
  };
  const onoff_case cases[] = {
      {"iz1", [] { return main_settings.kzc1; }, false, "Ignoring zero coefficients in step 1",
       "Not ignoring zero coefficients in step 1"},
      {"kz2", [] { return main_settings.kzc2; }, true, "Keeping zero coefficients in steps 2,3 etc",
       "Not keeping zero coefficients in steps 2,3 etc"},
      {"cpu", [] { return mzpf1.rcpu; }, true, "Reporting CPU times", "Not reporting CPU times"},
      {"svx", [] { return mzpf1.svslx; }, true, "Selecting variables on SLX file (later)",
       "Not selecting variables on SLX file"},
      {"neq", [] { return main_settings.tneq; }, true, "Not doing equations", "Doing equations"},
      {"nds", [] { return main_settings.tnds; }, true, "Not doing displays", "Doing displays"},
      {"nwr", [] { return main_settings.tnwr; }, true, "Not doing writes", "Doing writes"},
      {"nud", [] { return main_settings.tnud; }, true, "Not doing updates", "Doing updates"},
      {"nsm", [] { return main_settings.tnsm; }, true, "Not doing simulation", "Doing simulation"},
      {"nir", [] { return mzpf1.itref; }, false, "Not doing iterative refinement", "Doing iterative refinement"},
      {"nrp", [] { return mzpf1.rupiv; }, false, "Not reusing pivots", "Reusing pivots"},
      {"nwe", [] { return mzpf1.wrnens; }, false, "Warnings will not be given re how well equations are solved",
       "Warnings will be given re how well equations are solved"},
      {"m28", [] { return main_settings.use48; }, false, "Will use MA28 routines to solve equations",
       "Will use MA48 routines to solve equations"},
      {"nwt", [] { return main_settings.usenwt; }, true, "Will use Newton's method to solve equations",
       "Will not use Newton's method to solve equations"},
      {"nas", [] { return main_settings.tnas; }, true, "Not checking assertions", "Will check assertions"},
      {"sui", [] { return main_settings.suvfi; }, true,
       "Saving updated values of data initialised via formula(initial)s",
       "Not saving updated values of data initialised via formula(initial)s"},
  };
  for (const onoff_case& c : cases) {
    SCOPED_TRACE(c.code);
    // No reset is needed between the runs, because the screen puts its settings back to their
    // defaults when it starts.
    const std::string selected = run_screen(c.code + "\n\n");
    EXPECT_EQ(c.setting(), c.when_selected);
    EXPECT_THAT(selected, HasSubstr("\n" + c.on + "\n")) << selected;
    // Selects and withdraws within one screen, so the last answer has to win over the first.
    const std::string both = run_screen(c.code + "\n-" + c.code + "\n\n");
    EXPECT_EQ(c.setting(), !c.when_selected);
    const size_t on_at = both.find("\n" + c.on + "\n"), off_at = both.find("\n" + c.off + "\n");
    ASSERT_NE(off_at, std::string::npos) << both;
    // Both messages must be there, in the order typed. A missing first message gives npos, the
    // largest value, and so fails this comparison too.
    EXPECT_LT(on_at, off_at) << both;
  }
}

TEST_F(OptionScreens, EmptyLineLeavesTheDefaults) {
  // Three settings are moved away from their defaults first, so the checks show the screen
  // restoring them and not just leaving them alone.
  main_settings.use48 = false;
  mzrun1.wtmo = "col";
  mzdspl.dspanp = true;
  run_screen("\n");
  EXPECT_EQ(mzrun1.wtmo, "row");
  EXPECT_TRUE(main_settings.use48);
  EXPECT_TRUE(mzpf1.wrnens);
  // dspanp has the opposite sense of the DPN option: false means a new page only when needed.
  EXPECT_FALSE(mzdspl.dspanp);
  EXPECT_TRUE(mzdspl.d1drow);
  EXPECT_EQ(mzdspi.dsppw, 132);
  EXPECT_EQ(mzdspi.dsppl, 58);
  EXPECT_EQ(mzdspi.dspdec, 6);
  EXPECT_FALSE(main_settings.iscmdf);
}

TEST_F(OptionScreens, CheckOnReadExplanationAndInvalidCodes) {
  // The explanation appears for both "?crn" and "cr". The other three answers are invalid: a
  // leading blank is not skipped, "cr" alone cannot be withdrawn, and "-deb" is not accepted here.
  const std::string out = run_screen("?crn\ncr\n eaa\n-cr\n-deb\n\n");
  EXPECT_EQ(count(out, "There are several options related to how check-on-read"), 2u);
  EXPECT_EQ(count(out, "Invalid option code"), 3u);
  EXPECT_EQ(mzchel.chstel, "wfnn");
}

TEST_F(OptionScreens, DisplayOptionsThroughTheRunScreen) {
  // "dto" opens the display screen, so the first empty line returns to the run screen and the
  // second one finishes it.
  const std::string out = run_screen("dto\ndws\ntwc\nd1c\nnel\n-dpn\n\n\n");
  EXPECT_TRUE(main_settings.wtalls);
  // A single "dws" sets both the terminal and the display setting.
  EXPECT_TRUE(main_settings.dsalls);
  EXPECT_EQ(mzrun1.wtmo, "col");
  // The display choices are carried over to the shared settings only with a change of sense in
  // places: "d1c" turns d1drow off, and "-dpn" turns dspanp on.
  EXPECT_FALSE(mzdspl.d1drow);
  EXPECT_TRUE(mzrun1.neltx);
  EXPECT_TRUE(mzdspl.dspanp);
  EXPECT_EQ(count(out, "  --> CPU Report CPU times"), 2u) << "drawn again after the display screen";
}

TEST_F(OptionScreens, CommandFileFromTheCommandLine) {
  put(path("run.cmf"), "method = euler ;\n");
  qdbas1_cmdline.cmfcml = true;
  qdbas1_cmdline.cmdfil = path("run.cmf");
  qdbas1_cmdline.cmdfil.resize(512, ' ');
  // No answers are given at all; everything the screen needs comes from the command-line fields,
  // and the checks below make sure it does not ask.
  const std::string out = run_screen("");
  EXPECT_TRUE(main_settings.iscmdf);
  EXPECT_GT(main_settings.cmdfun, 0);
  EXPECT_THAT(out, HasSubstr("(Taking inputs from a command file.)"));
  EXPECT_THAT(out, Not(HasSubstr("Command file to use")));
  EXPECT_THAT(out, Not(HasSubstr("Do you want output to go both")));
  EXPECT_EQ(count(out, "Take inputs from a Command file"), 1u);
  bool iscmdf = false, isrec = true;
  qdcmdf(iscmdf, errmes);
  qdrec(isrec, errmes);
  EXPECT_TRUE(iscmdf);
  // With a Command file in use nobody is there to correct an answer, so recovery mode must be off.
  EXPECT_FALSE(isrec);

  // A Command file that does not exist stops the run.
  reset_state();
  // The first run left a Command file open and its settings in place, and the second has to start
  // without them.
  reset_run_settings();
  qdbas1_cmdline.cmfcml = true;
  qdbas1_cmdline.cmdfil = path("missing.cmf");
  const stopped s = run_screen_to_stop("");
  EXPECT_TRUE(s.stopped);
  EXPECT_THAT(s.out, HasSubstr("E-Unable to open Command file"));
}

TEST_F(OptionScreens, CommandFileAskedAtTheTerminal) {
  put(path("t.cmf"), "method = euler ;\n");
  // The opener asks whether to try another name; "n" gives up, and the screen asks again.
  const std::string out = run_screen("cmf\n" + path("nothere.cmf") + "\nn\ncmf\n" + path("t.cmf") + "\n");
  EXPECT_THAT(out, HasSubstr("Unable to open command file"));
  EXPECT_THAT(out, HasSubstr("Command file to use"));
  EXPECT_TRUE(main_settings.iscmdf);
  // The typed name ends up in the same field as one from the command line, so later code finds it
  // in one place.
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_cmdline.cmdfil), path("t.cmf"));
}

TEST_F(OptionScreens, WithdrawnCodesStop) {
  // Selecting, withdrawing and asking for help are tried in turn, and each form has to stop the
  // run.
  stopped s = run_screen_to_stop("nsc\n");
  EXPECT_TRUE(s.stopped);
  EXPECT_THAT(s.out, HasSubstr("The options NSC and NSE are no longer available."));
  EXPECT_THAT(s.out, HasSubstr("E-Options NSC/NSE no longer available"));
  reset_state();
  reset_run_settings();
  s = run_screen_to_stop("-nax\n");
  EXPECT_THAT(s.out, HasSubstr("E-Option NAX no longer supported"));
  reset_state();
  reset_run_settings();
  s = run_screen_to_stop("?nse\n");
  EXPECT_TRUE(s.stopped);
  EXPECT_THAT(s.out, HasSubstr("E-Options NSC/NSE no longer available"));
}

TEST_F(OptionScreens, RunOptionHelpPages) {
  // "?cpux" finds the CPU page by its first three letters, while an unknown code prints a note and
  // the screen goes on.
  const std::string out = run_screen("?nud\n?kz2\n?cpux\n?xyz\n?sui\n\n");
  EXPECT_THAT(out, HasSubstr(" For the NUD option, updates occur at intermediate steps")) << out;
  EXPECT_THAT(out, HasSubstr(" more efficient to choose -IZ1, to keep zero coefficients,"));
  EXPECT_THAT(out, HasSubstr("Option CPU reports the processing times"));
  EXPECT_THAT(out, HasSubstr("Either 'xyz' is not an option or help is not available yet."));
  EXPECT_THAT(out, HasSubstr("  \"updated formula initial data = <filename> ;\""));
  EXPECT_THAT(out, HasSubstr("           [See Section 25.1 of the QUORLAN Manual")) << out;
}

TEST_F(OptionScreens, HelpPagesFitTheirArray) {
  std::string e(70, ' ');
  for (const auto* pages : {&run_option_help_pages(), &display_option_help_pages()}) {
    for (const option_help_page& p : *pages) {
      const auto lines = build_help_page(p, e);
      // The limit of 24 applies to the finished page, with everything build_help_page puts around
      // the text.
      EXPECT_LE(lines.size(), 24u) << p.label;
      // Ten columns are kept free beside the text, so a line of help text may have at most 69
      // characters to stay within 79.
      for (std::string_view t : p.text) EXPECT_LE(t.size() + 10, 79u) << p.label << ": " << t;
    }
  }
  EXPECT_EQ(run_option_help_pages().size(), 15u);
  EXPECT_EQ(run_option_help_pages().front().label, "EAA");
  EXPECT_EQ(run_option_help_pages().back().label, "NWT");
}

TEST_F(OptionScreens, AllHelpPagesThenTheBasicOptions) {
  // The 24 prompts take one empty line each, and one more leaves the screen. The 30 given are more
  // than enough, so the test does not run out of input.
  const std::string out = run_screen("??\n" + std::string(30, '\n'));
  // 15 pages for the run options and 9 for the basic options.
  EXPECT_EQ(count(out, "Enter <Carriage Return> to continue HELP information, or"), 15u + 9u) << out;
  EXPECT_THAT(out, HasSubstr(" NWT  Use Newton's method "));
  EXPECT_THAT(out, HasSubstr(" BAT  Run in batch "));
  EXPECT_LT(out.find(" NWT  Use Newton's method "), out.find(" BAT  Run in batch "));
}

TEST_F(OptionScreens, BasicOptionHelpOnTheRunScreenOnly) {
  const std::string out = run_screen("?bat\n\n");
  EXPECT_THAT(out, HasSubstr(" BAT  Run in batch ")) << out;
}

TEST_F(OptionScreens, AllHelpPagesStopAtTheFirstAnswer) {
  // Any text at the first prompt ends the help, so "x" is used up there and is not taken as an
  // option code. The empty line after it leaves the screen.
  const std::string out = run_screen("??\nx\n\n");
  EXPECT_THAT(out, HasSubstr("selecting EAA (or putting \"eaa = yes ;\" in your Command file)"));
  EXPECT_THAT(out, Not(HasSubstr("Option CPU reports")));
}

}  // namespace

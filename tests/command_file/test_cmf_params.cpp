// Reading the Command file with command-line parameters, the new Command file, root
// names and the "<cmf>" key.
#include <gmock/gmock.h>

#include "cmf_fixture.h"
#include "command_file/cmf_params.h"
#include "core/fixed_field.h"

using testing::HasSubstr;
using testing::Not;

namespace {

class CmfParams : public CmfTest {
 protected:
  // A parameter lives in three parallel arrays that must agree: the set flag, the value padded
  // with blanks to 512, and its true length. The length is needed because padding hides where the
  // value ends. Here d is the digit in the token <pd>, and v must fit in 512 characters, as resize
  // would cut it while the stored length kept the full size.
  void set_param(int d, const std::string& v) {
    mzbas1::mzbas1_vars.cmfparamset[static_cast<size_t>(d)] = true;
    mzbas1::mzbas1_vars.cmfparam[static_cast<size_t>(d)] = v;
    mzbas1::mzbas1_vars.cmfparam[static_cast<size_t>(d)].resize(512, ' ');
    mzbas1::mzbas1_vars.lencmfparam[static_cast<size_t>(d)] = static_cast<int32_t>(v.size());
  }
  // Reads the file through mzrwcmf; returns the output.
  std::string read(const std::string& name, std::string& newname) {
    // Blanked first, so that a name found here afterwards was put there by mzrwcmf.
    newname.assign(512, ' ');
    return capture([&] { mzrwcmf(path(name), newname, errmes); });
  }
  // Gives the stored lines without their padding, so tests can compare plain text. Element 0 of
  // cmflines is not used, and each line is checked to have kept its fixed width of 512.
  static std::vector<std::string> lines() {
    std::vector<std::string> r;
    for (int32_t i = 1; i <= qdcm::state.numcmflines; ++i) {
      const std::string& l = qdcm::state.cmflines[static_cast<size_t>(i)];
      EXPECT_EQ(l.size(), 512u);
      r.push_back(fixed_field::rtrim_copy(l));
    }
    return r;
  }
};

TEST_F(CmfParams, FileWithoutTokensIsStoredUnchangedSilently) {
  // "<x>" looks like a token but has no p and digit, so it counts as ordinary text and causes no
  // message.
  put(path("a.cmf"), "exo p_x ;\n! comment <x>\n\nshock p_x = 1 ;\n");
  std::string nn;
  EXPECT_EQ(read("a.cmf", nn), "");
  EXPECT_EQ(lines(), (std::vector<std::string>{"exo p_x ;", "! comment <x>", "", "shock p_x = 1 ;"}));
  EXPECT_FALSE(mzbas1::mzbas1_vars.newcmffilewritten);
  EXPECT_EQ(nn, std::string(512, ' '));
  // The read must not leave unit 51 open when no new Command file is asked for.
  EXPECT_FALSE(unit_io::is_open(51));
}

TEST_F(CmfParams, TokensAreReplacedOrRemoved) {
  // Only parameter 1 is set. <p1> becomes abc, while the unset <p2> is removed, leaving xy.har.
  // The line that also holds <px> comes back with even its <p1> untouched. Comment lines are
  // translated like the others.
  set_param(1, "abc");
  put(path("a.cmf"),
      "file out = x<p1>y.har ;\n"
      "file two = x<p2>y.har ;\n"
      "a <p1> b <px> ;\n"
      "! run for <p1>\n");
  std::string nn;
  const std::string out = read("a.cmf", nn);
  EXPECT_EQ(lines(), (std::vector<std::string>{"file out = xabcy.har ;", "file two = xy.har ;",
                                               "a <p1> b <px> ;", "! run for abc"}));
  EXPECT_THAT(out, HasSubstr(" [Have translated parameters <px> occurring in the original Command file"))
      << out;
  EXPECT_THAT(out, Not(HasSubstr("[No such parameters")));
}

// A token in a comment is still replaced, but the note tells the user that no statement was
// affected. Text after "!" on a statement's line counts as comment here.
TEST_F(CmfParams, TokensOnlyInCommentsAreReported) {
  set_param(2, "x");
  put(path("a.cmf"), "exo a ; ! run for <p2>\n");
  std::string nn;
  const std::string out = read("a.cmf", nn);
  EXPECT_EQ(lines(), std::vector<std::string>{"exo a ; ! run for x"});
  EXPECT_THAT(out, HasSubstr(" [No such parameters were found in non-comment parts of the file.]"));
}

// Replacement goes on inside the value just inserted: <p1> gives <p2>z, which gives yz. A
// parameter whose value is its own token can never be used up, so the run has to stop, and it does
// so with the status for a line that is too long.
TEST_F(CmfParams, ValueWithTokenIsExpandedAndACycleStops) {
  set_param(1, "<p2>z");
  set_param(2, "y");
  put(path("a.cmf"), "model = <p1> ;\n");
  std::string nn;
  read("a.cmf", nn);
  EXPECT_EQ(lines(), std::vector<std::string>{"model = yz ;"});

  // Clears the parameters and stored lines of the first half before the cycle is tried.
  reset_state();
  set_param(3, "<p3>");
  put(path("b.cmf"), "model = <p3> ;\n");
  const auto s = run_to_stop([&] { mzrwcmf(path("b.cmf"), nn, errmes); });
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_THAT(s.out, HasSubstr("E-New Line too long after command-line parameter substitution"));
}

TEST_F(CmfParams, LinesTooLong) {
  set_param(1, "0123456789");
  // The line as typed has 8 + 483 + 4 = 495 characters and is within the limit of 500. Replacing
  // the 4 characters of <p1> by 10 makes it 501, so the fault appears only after substitution.
  put(path("a.cmf"), "model = " + std::string(483, 'a') + "<p1>\n");  // 495 characters
  std::string nn;
  auto s = run_to_stop([&] { mzrwcmf(path("a.cmf"), nn, errmes); });
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_THAT(s.out, HasSubstr(" %% This line of the new Command file is too long.")) << s.out;
  EXPECT_THAT(s.out, HasSubstr("It is your responsibilty to modify the original"));
  EXPECT_THAT(s.out, HasSubstr("E-New Line too long after command-line parameter substitution"));

  reset_state();
  // These 503 characters are too many as typed. The status then leaves out the words about
  // parameters, so the user looks at the line itself and not at the command line.
  put(path("b.cmf"), "model = " + std::string(495, 'a') + "\n");
  s = run_to_stop([&] { mzrwcmf(path("b.cmf"), nn, errmes); });
  EXPECT_THAT(s.out, HasSubstr("  model = aaaa"));
  EXPECT_THAT(s.out, HasSubstr("E-Line too long"));
  EXPECT_THAT(s.out, Not(HasSubstr("after command-line")));
}

TEST_F(CmfParams, MissingFileStops) {
  std::string nn;
  const auto s = run_to_stop([&] { mzrwcmf(path("none.cmf"), nn, errmes); });
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_THAT(s.out, HasSubstr("E-Could not open original Command file"));
}

TEST_F(CmfParams, NewCommandFileNames) {
  // The extension .cmf is added only when the name lacks it, in any case of letters: Run2.CMF
  // keeps its spelling, run2 becomes run2.cmf.
  struct c {
    const char* given;
    const char* written;
  } cases[] = {{"run2", "run2.cmf"}, {"Run2.CMF", "Run2.CMF"}, {"ab", "ab.cmf"}, {"x", "x.cmf"}};
  for (const auto& k : cases) {
    reset_state();
    set_param(1, "euler");
    mzbas1::mzbas1_vars.newcmfsetcommandline = true;
    mzbas1::mzbas1_vars.newcmfnamecommandline = path(k.given);
    mzbas1::mzbas1_vars.newcmfnamecommandline.resize(512, ' ');
    // The blanks after the ";" are there to show that lines are written without trailing blanks.
    // Comment lines are copied to the new file too.
    put(path("a.cmf"), "method = <p1> ;   \n! note\n");
    std::string nn;
    const std::string out = read("a.cmf", nn);
    EXPECT_TRUE(mzbas1::mzbas1_vars.newcmffilewritten);
    EXPECT_EQ(std::string(fixed_field::rtrim(nn)), path(k.written));
    EXPECT_EQ(get(path(k.written)), "method = euler ;\n! note\n");
    EXPECT_THAT(out, HasSubstr("New Command file (contains translated parameters passed in) is:"));
    EXPECT_THAT(out, HasSubstr(" [Will now proceed as if this were the original CMF file.]"));
    EXPECT_THAT(out, Not(HasSubstr("INFORMATION. Did not find")));
    // Removed so that a later row cannot pass on a file left by this one; run2.cmf and Run2.CMF
    // are the same file where file names ignore case.
    std::filesystem::remove(path(k.written));
  }
}

TEST_F(CmfParams, NewCommandFileWithoutTokensSaysSo) {
  mzbas1::mzbas1_vars.newcmfsetcommandline = true;
  mzbas1::mzbas1_vars.newcmfnamecommandline = path("n");
  // With -newcmf= given but no tokens in the file, the user is told so, since the new file then
  // brings no translated parameters.
  put(path("a.cmf"), "exo a ;\n");
  std::string nn;
  const std::string out = read("a.cmf", nn);
  EXPECT_THAT(out, HasSubstr("INFORMATION. Did not find any parameters <px> in\n   the original Command file"))
      << out;

  reset_state();
  mzbas1::mzbas1_vars.newcmfsetcommandline = true;
  // The 509 letters alone, with the 4 of ".cmf", make 513 and exceed the 512 of the name field,
  // whatever directory path() puts in front.
  mzbas1::mzbas1_vars.newcmfnamecommandline = path(std::string(509, 'n'));
  put(path("a.cmf"), "exo a ;\n");
  const auto s = run_to_stop([&] { mzrwcmf(path("a.cmf"), nn, errmes); });
  EXPECT_THAT(s.out, HasSubstr(" %% Command-line -newcmf=filename too long, cannot add \".cmf\" file extension."));
  EXPECT_THAT(s.out, HasSubstr("E-newcmf=filename too long"));
}

// "-newcmf=" naming, under any spelling, the Command file being read is refused: the
// original, with its parameter tokens, is kept.
TEST_F(CmfParams, NewCommandFileNeverReplacesTheOneBeingRead) {
  // The three spellings lead to one file: the first only after .cmf is added, the last only after
  // the path is resolved. Comparing the names as text would miss both.
  for (const std::string given : {"a", "a.cmf", "./sub/../a.cmf"}) {
    reset_state();
    // The directory has to exist, because on some platforms a path through "sub/.." cannot be
    // resolved without it.
    std::filesystem::create_directories(path("sub"));
    set_param(1, "euler");
    put(path("a.cmf"), "method = <p1> ;\n");
    mzbas1::mzbas1_vars.newcmfsetcommandline = true;
    mzbas1::mzbas1_vars.newcmfnamecommandline = given;
    mzbas1::mzbas1_vars.newcmfnamecommandline.resize(512, ' ');
    std::string nn;
    // The name is relative, while the file was written through path(), so the test relies on the
    // working directory being the one path() refers to.
    const auto s = run_to_stop([&] { mzrwcmf("a.cmf", nn, errmes); });
    EXPECT_EQ(s.exit_code, 1) << given << "\n" << s.out;
    EXPECT_THAT(s.out, HasSubstr("that is being read. Please choose another name for the new Command file."))
        << s.out;
    EXPECT_THAT(s.out, HasSubstr("E-newcmf= names the Command file being read"));
    // The stop must come before the output is opened, as opening it for writing could already have
    // emptied the original.
    EXPECT_EQ(get(path("a.cmf")), "method = <p1> ;\n") << given;
    EXPECT_FALSE(mzbas1::mzbas1_vars.newcmffilewritten);
  }
  // Nor the Stored-input file of the run.
  reset_state();
  put(path("a.cmf"), "method = euler ;\n");
  put(path("inputs.cmf"), "keep\n");
  qdbas1_cmdline.stifil = path("inputs.cmf");
  mzbas1::mzbas1_vars.newcmfsetcommandline = true;
  // Becomes inputs.cmf once the extension is added, which is the file named in stifil under
  // another spelling.
  mzbas1::mzbas1_vars.newcmfnamecommandline = "./inputs";
  std::string nn;
  const auto s = run_to_stop([&] { mzrwcmf("a.cmf", nn, errmes); });
  EXPECT_THAT(s.out, HasSubstr("E-new Command file would replace the Stored-input file")) << s.out;
  EXPECT_EQ(get(path("inputs.cmf")), "keep\n");
}

TEST_F(CmfParams, RootNames) {
  // The ending .cmf is matched in any case and after trailing blanks are dropped. A name that is
  // nothing but .cmf is refused, as its root would be empty. A refused name gives a blank root and
  // length 0.
  struct c {
    const char* name;
    bool ok;
    const char* root;
  } cases[] = {{"Sim1.CMF", true, "Sim1"}, {"sim1.cm", false, ""}, {".cmf", false, ""},
               {"c:\\work\\sim.cmf   ", true, "c:\\work\\sim"}};
  for (const auto& k : cases) {
    // Starts as the opposite of the expected answer, so a call that never set it would fail the
    // check.
    bool ok = !k.ok;
    std::string root(20, '#');
    int32_t l = -1;
    mzcmrt2(k.name, ok, root, l, errmes);
    EXPECT_EQ(ok, k.ok) << k.name;
    EXPECT_EQ(root, fixed_field::fit(k.root, 20)) << k.name;
    EXPECT_EQ(l, static_cast<int32_t>(std::string(k.root).size()));
  }
  bool ok = false;
  // The root "long" needs 4 characters and the field has 3. The run stops with code 4 instead of
  // returning a shortened root.
  std::string small(3, ' ');
  int32_t l = 0;
  const auto s = run_to_stop([&] { mzcmrt2("long.cmf", ok, small, l, errmes); });
  EXPECT_EQ(s.exit_code, 4);
  EXPECT_THAT(s.out, HasSubstr("E-CMROOT not long enough"));
}

TEST_F(CmfParams, CmfKeyInFileNames) {
  qdbas1_cmdline.cmdfil = fixed_field::fit("c:\\work\\sim.cmf", 512);
  // The key is replaced by the Command file's name without its .cmf, directory included, so output
  // lands beside the Command file.
  std::string f = fixed_field::fit("<cmf>-out.har", 80);
  mzecmf(f, errmes);
  EXPECT_EQ(f, fixed_field::fit("c:\\work\\sim-out.har", 80));
  // The key is recognised in any case of letters, and the quotes around the name are removed. The
  // next case shows that the quotes go even when there is no key.
  f = fixed_field::fit("\"<CMF>.log\"", 80);
  mzecmf(f, errmes);
  EXPECT_EQ(f, fixed_field::fit("c:\\work\\sim.log", 80));
  f = fixed_field::fit("\"a b.har\"", 20);
  mzecmf(f, errmes);
  EXPECT_EQ(f, fixed_field::fit("a b.har", 20));
  // Only the complete key counts; <cm> and an unclosed <cmf stay as ordinary characters.
  f = fixed_field::fit("x<cm>y<cmf", 20);
  mzecmf(f, errmes);
  EXPECT_EQ(f, fixed_field::fit("x<cm>y<cmf", 20));

  // A Command file not ending in .cmf has no root to insert, so using the key becomes a user error
  // with exit code 1.
  qdbas1_cmdline.cmdfil = fixed_field::fit("sim.txt", 512);
  f = fixed_field::fit("<cmf>.har", 20);
  const auto s = run_to_stop([&] { mzecmf(f, errmes); });
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_THAT(s.out, HasSubstr(" %% You are not allowed to use \"<cmf>\" as a replacement string in your\n   Command "
                               "file since its name does not end with \".cmf\""))
      << s.out;
  EXPECT_THAT(s.out, HasSubstr("E-<cmf> replacement not allowed here"));
}

}  // namespace

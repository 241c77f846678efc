/*
 * Checks how file names are joined and looked up, and the small services around them: environment
 * values, named constants, release and tool-chain text, and messages that name the file on a unit.
 * Text results follow one convention in these tests: an empty string grows to fit the result,
 * while a string that already has a length is a fixed field, padded with blanks or, for some
 * services, cut. Failures leave an "E-" text in errmes, which the tests clear before going on. The
 * installation folder, the tool-chain code and the run-report unit are state shared between calls,
 * so the order of the steps matters there.
 */
#include <cstdlib>
#include <gmock/gmock.h>

#include "core/fixed_field.h"
#include "files/build_identity.h"
#include "files/constants.h"
#include "files/file_names.h"
#include "files/system_services.h"
#include "files/unit_names.h"

#include "files_fixture.h"

using testing::HasSubstr;

namespace {


using NamesAndServices = FilesTest;

TEST_F(NamesAndServices, JoiningFolderAndName) {
  struct Case { std::string dir, rel, full; };
  // A name starting with "/" ignores the folder, ".." takes away the last folder and "." does
  // nothing: s/t/../../u/./v under /w becomes /w/u/v. A backslash or drive letter has no meaning
  // here and stays part of the name.
  const std::vector<Case> cases = {
      {"/work/", "x.har", "/work/x.har"},
      {"/work", "x.har  ", "/work/x.har"},
      {"/work", "/other/x.har", "/other/x.har"},
      {"/a/b", "../c", "/a/c"},
      {"/w", "sub/../x.har", "/w/x.har"},
      {"/w", "./x.har", "/w/x.har"},
      {"/w", "s/t/../../u/./v", "/w/u/v"},
      {"", "qdmanual.htm", "qdmanual.htm"},
      {"", "a/b", "a/b"},   // no folder: stays relative
      {"/", "x", "/x"},     // the root folder keeps its separator
      {"/a", "../x", "/x"},
      {"/a/b", "C:\\x", "/a/b/C:\\x"},
  };
  for (const auto& c : cases) {
    std::string full;
    qdflfn(c.dir, c.rel, full, errmes);
    EXPECT_EQ(full, c.full) << c.dir << " + " << c.rel;
  }
  // The name takes 4 characters, so 596 of the 600 must be blank.
  std::string field(600, '?');
  qdflfn("/w", "x", field, errmes);
  EXPECT_EQ(field, "/w/x" + std::string(596, ' '));
  EXPECT_EQ(errmes, "");
}

TEST_F(NamesAndServices, JoiningRefusals) {
  std::string full;
  // A leading dot is accepted only as part of "./" or "../", so a name such as ".x" is refused.
  std::string out = expect_stop([&] { qdflfn("/a", ".x", full, errmes); });
  EXPECT_EQ(errmes, "E-Unexpected RelativeName starting with .");
  EXPECT_THAT(out, HasSubstr("  Making full path name. Illegal combination:\n  DirectoryName=\"/a\", \n  RelativeName=\".x\""))
      << out;
  errmes.clear();
  // Going up one folder needs a "/" to cut the folder name at, and "a" has none.
  expect_stop([&] { qdflfn("a", "../c", full, errmes); });
  EXPECT_EQ(errmes, "E-Expect / in DirectoryName here");
  errmes.clear();
  // The folder has 500 characters, the added separator 1 and the name 20, which makes 521.
  out = expect_stop([&] { qdflfn("/" + std::string(499, 'd'), std::string(20, 'r'), full, errmes); });
  EXPECT_EQ(errmes, "E-Output name too long");
  EXPECT_THAT(out, HasSubstr("Length 521 of output name is larger than the allowed maximum of 512."));
}

TEST_F(NamesAndServices, FileExistence) {
  put(path("f.txt"), "x");
  struct Case { std::string name; bool exists; };
  // Trailing blanks are ignored, a folder does not count as a file, and a blank name is simply a
  // file that does not exist.
  for (const Case& c : {Case{path("f.txt"), true}, Case{path("f.txt") + "   ", true}, Case{dir.string(), false},
                        Case{path("none"), false}, Case{"   ", false}}) {
    // exists starts with the wrong answer, so the call has to set it for the check to pass.
    bool know = false, exists = !c.exists;
    qdjobs::qdfileexists(c.name, know, exists, errmes);
    EXPECT_TRUE(know);
    EXPECT_EQ(exists, c.exists) << c.name;
  }
}

TEST_F(NamesAndServices, EnvironmentAndInstallationFolder) {
  ::setenv("KOPA_TEST_VAR", "  abc  ", 1);
  std::string env;
  int32_t lenv = 0;
  qdgetenv("KOPA_TEST_VAR", env, lenv, errmes);
  // Leading blanks belong to the value and trailing ones do not, which leaves 5 characters.
  EXPECT_EQ(env, "  abc");
  EXPECT_EQ(lenv, 5);
  ::unsetenv("KOPA_TEST_VAR");
  // Now a field of length 4: it is blanked and keeps its length. The length -1 tells a variable
  // that is not set.
  env = "xxxx";
  qdgetenv("KOPA_TEST_VAR", env, lenv, errmes);
  EXPECT_EQ(env, "    ");
  EXPECT_EQ(lenv, -1);

  ::setenv("QDDIR", "/opt/qd", 1);
  std::string qddir(512, '?');
  getqddir(qddir, lenv, errmes);
  EXPECT_EQ(fixed_field::rtrim_copy(qddir), "/opt/qd");
  EXPECT_EQ(lenv, 7);
  EXPECT_TRUE(qdbas1_variables.envvalueqddirknown);
  ::setenv("QDDIR", "/elsewhere", 1);  // worked out once per run
  getqddir(qddir, lenv, errmes);
  EXPECT_EQ(fixed_field::rtrim_copy(qddir), "/opt/qd");

  // Forgets the folder found earlier, so the next call looks at the environment again.
  qdbas1_variables.reset();
  ::unsetenv("QDDIR");
  getqddir(qddir, lenv, errmes);
  EXPECT_EQ(qddir, std::string(512, ' '));  // no installation folder on this system
  EXPECT_TRUE(qdbas1_variables.envvalueqddirknown);

  // The field is refused for its size alone; the folder name is blank at this point and would have
  // fitted.
  std::string shortfield(10, ' ');
  expect_stop([&] { getqddir(shortfield, lenv, errmes); });
  EXPECT_EQ(errmes, "E-ENV too short");
}

TEST_F(NamesAndServices, Constants) {
  struct Case { std::string key; int32_t value; };
  // Trailing blanks in a key are ignored but letter case counts, as the refusal of "Page width"
  // below shows.
  for (const Case& c : {Case{"tab", 9}, Case{"ff", 12}, Case{"page width   ", 132}, Case{"mxrecl", 32000},
                        Case{"max read length", 512}, Case{"ctrlz", 26}, Case{"dirsep", 47},
                        Case{"case-sensitive file names", 1}}) {
    int32_t v = -7;
    qdbnf1(c.key, v, errmes);
    EXPECT_EQ(v, c.value) << c.key;
  }
  int32_t v = 0;
  expect_stop([&] { qdbnf1("Page width", v, errmes); });
  EXPECT_EQ(errmes, "E-Unexpected key");

  // field is the length of the receiving string and length the size of the full text. A field of 4
  // gets only "2147" of the largest integer, but the length returned is still 10, so a caller can
  // tell that text was cut.
  struct Text { std::string key; std::size_t field; std::string text; int32_t length; };
  for (const Text& c : {Text{"max int", 4, "2147", 10}, Text{"max int", 20, "2147483647          ", 10},
                        Text{"min int", 0, "-2147483647", 11}, Text{"npch", 1, "\x01", 1},
                        Text{"max real", 0, "3.39E38", 7}}) {
    std::string chst(c.field, '?');
    int32_t len = 0;
    qdbnfc(c.key, chst, len, errmes);
    EXPECT_EQ(chst, c.text) << c.key;
    EXPECT_EQ(len, c.length) << c.key;
  }
  errmes.clear();
  std::string chst;
  int32_t len = 0;
  const std::string out = expect_stop([&] { qdbnfc("maxint  ", chst, len, errmes); });
  EXPECT_EQ(errmes, "E-Unexpected key");
  // The message must open the output, and the key is quoted without its trailing blanks.
  EXPECT_EQ(out.rfind(" \n  Unexpected KEY 'maxint'.\n", 0), 0u) << out;
}

TEST_F(NamesAndServices, ReleaseAndToolChain) {
  std::string rel(70, '?');
  relinf(rel, errmes);
  EXPECT_EQ(rel, "<QUORLAN Release 12.0.004   March 2019>" + std::string(31, ' '));
  // The release 12.0.004 is also kept as a number, its digits run together.
  EXPECT_EQ(qdrun.QDRCNI[14], 120004);
  // A field of 20 characters is cut without an error, unlike the tool-chain field below.
  std::string short_rel(20, '?');
  relinf(short_rel, errmes);
  EXPECT_EQ(short_rel, "<QUORLAN Release 12.");

  // Stores the tool-chain code that qdccmp then turns into text, so it has to run first.
  qdscmp(errmes);
  std::string cmp(6, ' '), wide(10, ' '), tiny(4, ' ');
  qdccmp(cmp, errmes);
  qdccmp(wide, errmes);
  EXPECT_EQ(cmp, "GF64  ");
  EXPECT_EQ(wide, "GF64      ");
  EXPECT_EQ(errmes, "");
  // Four characters are refused although "GF64" itself would fit.
  expect_stop([&] { qdccmp(tiny, errmes); });
  EXPECT_EQ(errmes, "E-CMPILE not long enough");
  // qdccmp reads the code from these two elements, so replacing them gives it one it does not
  // know.
  qdrun.QDRCON[27] = 'X';
  qdrun.QDRCON[28] = 'Y';
  errmes.clear();
  expect_stop([&] { qdccmp(cmp, errmes); });
  EXPECT_EQ(errmes, "E-Unknown compiler:XY");
}

TEST_F(NamesAndServices, UnitsInMessages) {
  const int32_t u = new_unit("SLNU");
  const std::string p = path("model.har");
  bool ok = false;
  opflpn(u, p, "new", "formatted", ok, errmes);
  ASSERT_TRUE(ok);
  std::string out = capture([&] { qdtun(u); });
  EXPECT_EQ(out, "   [Unit is SLNU  ]\n   File is: " + p + "\n \n");

  // One line when message and name fit in 71, else two.
  out = capture([&] { qdiefn(0, u, "Opened new file", errmes); });
  // "Opened new file" has 15 characters. The length of the test folder's path varies, so the
  // expected layout is worked out, not fixed.
  const bool fits = 15 + p.size() <= 71;
  EXPECT_EQ(out, fits ? " (Opened new file '" + p + "'.)\n" : " (Opened new file\n   '" + p + "'.)\n");
  // A message of 71 characters fills the line by itself, so the name has to go to the second line
  // on any system.
  out = capture([&] { qdiefn(0, u, std::string(71, 'm'), errmes); });
  EXPECT_EQ(out, " (" + std::string(71, 'm') + "\n   '" + p + "'.)\n");

  // To a file unit, as comment lines.
  const int32_t w = new_unit();
  opflpn(w, path("echo.txt"), "new", "formatted", ok, errmes);
  qdiefn(w, u, std::string(71, 'm'), errmes);
  clseq(w, "keep", errmes);
  EXPECT_EQ(get(path("echo.txt")), "! (" + std::string(71, 'm') + "\n ! '" + p + "'.)\n");
  EXPECT_EQ(errmes, "");

  // No file on the unit.
  const int32_t none = new_unit();
  out = capture([&] { qdiefn(0, none, "Opened new file", errmes); });
  EXPECT_EQ(errmes, "E-INQUIRE ERROR");
  // The unit is in use but has no file. The status shown is 0, so the missing name is what makes
  // this an error.
  EXPECT_THAT(out, HasSubstr("   ** INQUIRE ERROR on unit number " + fixed_field::int_field(none, 6) + ".")) << out;
  EXPECT_THAT(out, HasSubstr("      (IOSTAT value is      0.)")) << out;
  // With an error pending nothing is written.
  out = capture([&] { qdiefn(0, none, "Opened new file", errmes); });
  // errmes is deliberately not cleared after the failure above.
  EXPECT_EQ(out, "");
}

TEST_F(NamesAndServices, RunReportFileNames) {
  const int32_t u = new_unit();
  const std::string p = path("sol.sl4");
  bool ok = false;
  opflpn(u, p, "new", "formatted", ok, errmes);
  // No run-report file: nothing.
  EXPECT_EQ(capture([&] { qdfnrp("Solution file", u, errmes); }), "");
  const int32_t r = new_unit();
  opflpn(r, path("run.rpt"), "new", "formatted", ok, errmes);
  // Names the unit that receives the run report; before this call qdfnrp had nowhere to write and
  // stayed silent.
  qdsrpt(true, r, errmes);
  qdfnrp("Solution file", u, errmes);
  clseq(r, "keep", errmes);
  EXPECT_EQ(get(path("run.rpt")), "Solution file = " + p + "\n");
  EXPECT_EQ(errmes, "");
}

}  // namespace

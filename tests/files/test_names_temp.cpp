/*
 * Checks the handling of name endings and the making of temporary file names. The first group
 * works on text alone, apart from one look at existing files: it takes the folder off a name,
 * removes or replaces a suffix and finds the suffix for a code word. The second group runs in a
 * folder of its own, because short temporary names are made in the current folder. A temporary
 * name is reserved by creating an empty file under it, so what earlier calls left on disk decides
 * what the next call returns.
 */
#include <cstdlib>
#include <gmock/gmock.h>
#include <regex>

#include "core/qd_random.h"
#include "files/file_names.h"
#include "files/suffixes.h"
#include "files/temp_names.h"

#include "files_fixture.h"

using testing::HasSubstr;

namespace {

using NamesAndSuffixes = FilesTest;

TEST_F(NamesAndSuffixes, ShortNames) {
  struct Case { std::string name, field, shortname; };
  // Only "/" separates folders, so a name with backslashes comes back whole, and a name ending in
  // "/" gives an empty result. The field of 5 characters is filled up with blanks.
  for (const Case& c : {Case{"/a/b/name.sl4", "", "name.sl4"}, Case{"name.sl4   ", "", "name.sl4"},
                        Case{"/a/b/", "", ""}, Case{"C:\\a\\name.sl4", "", "C:\\a\\name.sl4"},
                        Case{"/x/abc", "12345", "abc  "}}) {
    std::string out = c.field;
    qdshfn(c.name, out, errmes);
    EXPECT_EQ(out, c.shortname) << c.name;
  }
}

TEST_F(NamesAndSuffixes, RemovingASuffix) {
  struct Case { std::string name, suffix, result; };
  // The name keeps its length: the suffix is overwritten with blanks, so "x.cmf" becomes x and
  // four blanks. Letter case is ignored, surrounding quotes are dropped, and a name that consists
  // of nothing but the suffix is left alone.
  for (const Case& c : {Case{"x.cmf", ".cmf", "x    "}, Case{"model.CMF", ".cmf", "model    "},
                        Case{".cmf", ".cmf", ".cmf"}, Case{"\"/a b/x.cmf\"  ", ".cmf", "/a b/x        "},
                        Case{"x.sti", ".cmf", "x.sti"}, Case{"a", "", "a"}, Case{"xy", " ", "xy"}}) {
    std::string name = c.name;
    qdomsf(name, c.suffix, errmes);
    EXPECT_EQ(name, c.result) << c.name;
  }
  EXPECT_EQ(errmes, "");
  std::string huge(1025, 'x');
  expect_stop([&] { qdomsf(huge, ".cmf", errmes); });
  EXPECT_EQ(errmes, "E-STR2 too short");
}

TEST_F(NamesAndSuffixes, ReplacingTheExtension) {
  struct Case { std::string name, suffix, result; };
  // Only the last extension is replaced, and only when its dot follows the last "/". The suffix is
  // used as given, with its trailing blank and without a dot being added: "run." and "xx " make
  // "runxx ".
  for (const Case& c : {Case{"run.sti", ".log", "run.log"}, Case{"run", ".log", "run.log"},
                        Case{"/a.b/run", ".log", "/a.b/run.log"},  // a dot of a folder is no extension
                        Case{"/a.b/run.x.y  ", ".log", "/a.b/run.x.log"}, Case{"../run", ".log", "../run.log"},
                        Case{"run.", "xx ", "runxx "}}) {
    std::string out;
    qdcfe(c.name, c.suffix, out, errmes);
    EXPECT_EQ(out, c.result) << c.name;
  }
  std::string field(10, '?');
  qdcfe("abc.sti", ".log", field, errmes);
  EXPECT_EQ(field, "abc.log   ");
  // "abc.log" needs 7 characters, and the name is refused instead of being cut.
  std::string tiny(6, ' ');
  expect_stop([&] { qdcfe("abc.sti", ".log", tiny, errmes); });
  EXPECT_EQ(errmes, "E-NEWFN not long enough");
}

TEST_F(NamesAndSuffixes, FileExistence) {
  // An empty file counts as existing.
  put(path("f"), "");
  bool exists = false;
  qdflexst(path("f") + "  ", exists, errmes);
  EXPECT_TRUE(exists);
  qdflexst(dir.string(), exists, errmes);
  EXPECT_FALSE(exists);
  EXPECT_EQ(errmes, "");
}

TEST_F(NamesAndSuffixes, SuffixTable) {
  struct Case { std::string code; std::size_t field; std::string suffix; };
  // Trailing blanks in a code are ignored. A field of 2 cuts ".inx" style endings to their first
  // two characters, while the length returned stays 4.
  for (const Case& c : {Case{"sln", 8, ".sl4    "}, Case{"prasko_print", 0, ".pk5"}, Case{"eq  ", 0, ".eq4"},
                        Case{"smd", 0, ".d4t"}, Case{"inx", 2, ".i"}, Case{"cdc", 4, ".wnc"},
                        Case{"ud9", 0, ".ud9"}, Case{"lu", 0, ".lu4"}, Case{"for", 0, ".for"},
                        Case{"axt", 0, ".axt"}, Case{"rec", 0, ".wnr"}}) {
    std::string suffix(c.field, '?');
    int32_t lsuf = 0;
    qdsuf(c.code, suffix, lsuf, errmes);
    EXPECT_EQ(suffix, c.suffix) << c.code;
    EXPECT_EQ(lsuf, 4);
  }
  EXPECT_EQ(errmes, "");
  // Part of a code, capitals and a leading blank are all refused, and the message repeats the code
  // with its blanks.
  for (const std::string code : {"prasko", "EQ", " sln", "abc       "}) {
    errmes.clear();
    std::string suffix = "keep";
    int32_t lsuf = 0;
    expect_stop([&] { qdsuf(code, suffix, lsuf, errmes); });
    EXPECT_EQ(errmes, "E-Unknown codeword: " + code);
    // A refusal leaves the suffix as it was, but the length is set all the same.
    EXPECT_EQ(suffix, "keep");
    EXPECT_EQ(lsuf, 4);
  }
}

// Temporary names are made in the current folder: the tests run inside their own.
class TempNames : public FilesTest {
 protected:
  std::filesystem::path saved;
  void SetUp() override {
    // The base class goes first, since dir is needed for the change of folder below.
    FilesTest::SetUp();
    saved = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    // The current folder and TEMP belong to the whole process, so both are put back before the
    // base class finishes; otherwise later tests would run with them.
    std::filesystem::current_path(saved);
    ::unsetenv("TEMP");
    FilesTest::TearDown();
  }
};

TEST_F(TempNames, ShortNamesAreReservedInOrder) {
  std::string name;
  qdtmpn(".exs", name, errmes);
  EXPECT_EQ(name, "qdxx1.exs");
  EXPECT_TRUE(std::filesystem::exists("qdxx1.exs"));  // reserved, empty
  EXPECT_EQ(get("qdxx1.exs"), "");
  name.clear();
  qdtmpn(".exs", name, errmes);
  EXPECT_EQ(name, "qdxx2.exs");  // the reservation keeps the first name from a second caller

  // Numbers 1 and 2 are already reserved, so with 3 to 9 taken the next is 10. The stem keeps its
  // five characters, and the second digit replaces an x.
  for (int k = 3; k <= 9; ++k) put("qdxx" + std::to_string(k) + ".exs", "mine");
  std::string field(12, '?');
  qdtmpn(".exs", field, errmes);
  EXPECT_EQ(field, "qdx10.exs   ");
  EXPECT_EQ(get("qdxx9.exs"), "mine");

  // A name to avoid, in other letter case.
  name.clear();
  // qdxx1.log is free on disk but matches the name to avoid when case is ignored, so it is passed
  // over and not created.
  qdtmn2(".log", "QDXX1.LOG", name, errmes);
  EXPECT_EQ(name, "qdxx2.log");
  EXPECT_FALSE(std::filesystem::exists("qdxx1.log"));
  EXPECT_EQ(errmes, "");
}

TEST_F(TempNames, ExhaustedShortNamesNeverOfferAnExistingFile) {
  for (int k = 1; k <= 99; ++k) {
    std::string stem = "qdxxx";
    const std::string d = std::to_string(k);
    // Puts the digits at the right end of the five characters: 7 gives qdxx7 and 42 gives qdx42.
    stem.replace(5 - d.size(), d.size(), d);
    put(stem + ".wn7", "x");
  }
  std::string name;
  qdtmpn(".wn7", name, errmes);
  EXPECT_EQ(name, "qdxxx.wn7");  // the fall-back, reserved as well
  EXPECT_EQ(get("qdxxx.wn7"), "");
  name.clear();
  // The fall-back was reserved by the call before, so no name is left and the run stops instead of
  // reusing a file.
  const std::string out = expect_stop([&] { qdtmpn(".wn7", name, errmes); });
  EXPECT_EQ(errmes, "E-Cannot find new temporary file name");
  EXPECT_EQ(get("qdxx1.wn7"), "x");
}

TEST_F(TempNames, LongNamesInTheTempFolder) {
  nd_random_number::seed_random();
  const std::filesystem::path temp = dir / "temp";
  std::filesystem::create_directory(temp);
  ::setenv("TEMP", (temp.string() + "/").c_str(), 1);
  std::string name;
  qdlahtmn(".tmg", name, errmes);
  // TEMP already ends in "/" and another one is added, hence the two slashes in the pattern.
  EXPECT_TRUE(std::regex_match(name, std::regex(temp.string() + "//qd[0-9]{19}\\.tmg"))) << name;
  EXPECT_TRUE(std::filesystem::exists(name));
  EXPECT_TRUE(qdbas1_variables.envvaluetempknown);
  // TEMP is read once per run.
  ::unsetenv("TEMP");
  // A field of 600 characters comes back padded, so the blanks are taken off before it is compared
  // with the first name.
  std::string second(600, ' ');
  qdlahtmn("taxs", second, errmes);
  EXPECT_EQ(second.rfind(temp.string() + "//qd", 0), 0u) << second;
  EXPECT_NE(second.substr(0, second.find_last_not_of(" ") + 1), name);
  EXPECT_EQ(errmes, "");

  // Clearing the flag makes the next call read TEMP again. It is no longer set, so the name falls
  // back to the current folder.
  qdbas1_variables.envvaluetempknown = false;  // as in a new run
  name.clear();
  qdlahtmn(".tmg", name, errmes);
  EXPECT_EQ(name.rfind("./qd", 0), 0u) << name;
  EXPECT_TRUE(std::filesystem::exists(name));
}

TEST_F(TempNames, AMissingTempFolderEndsTheSearchAtOnce) {
  ::setenv("TEMP", path("nowhere").c_str(), 1);
  std::string name;
  const std::string out = expect_stop([&] { qdlahtmn(".tmg", name, errmes); });
  EXPECT_EQ(errmes, "E-Cannot find new temporary file name");
  EXPECT_THAT(out, HasSubstr("  %% Unable to find a suitable name to use when\n     converting binary file - see section "
                             "15.2.1 of QDD-4."))
      << out;
  // The stop message quotes the folder TEMP points to, so the user can see which setting to
  // correct.
  EXPECT_THAT(out, HasSubstr(" [At present, it seems that TEMP points to\n    " + path("nowhere") + "]"))
      << out;
}

}  // namespace

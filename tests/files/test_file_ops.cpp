/*
 * Exercises deleting, copying, folder making, folder emptying and text appending on real files in
 * the test's temporary folder. Each operation reports through the shared errmes: an ordinary
 * failure leaves an "E-" text there and returns, while a wrong method word or a missing file to
 * append stops the run. Because a successful call leaves errmes as it was, the tests clear it
 * before each new case. The pause hook is replaced by a recorder, so waits are counted and not
 * slept.
 */
#include <unistd.h>

#include <vector>

#include "files/file_ops.h"
#include "files/system_services.h"

#include "files_fixture.h"

namespace {

// The hook is a plain function pointer and cannot carry state, so the recorded pauses live at
// namespace scope and are cleared before each test.
std::vector<int32_t> pauses;
void record_pause(int32_t ms) { pauses.push_back(ms); }

class FileOps : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    pauses.clear();
    // This comes after the base SetUp, which starts from cleared hooks; set earlier, the recorder
    // could be lost.
    file_ops::pause = &record_pause;
  }
  void TearDown() override {
    // The real sleeper is put back so that code run after this test does not keep calling the
    // recorder.
    file_ops::pause = &qdjobs::qdsleep;
    FilesTest::TearDown();
  }
};

TEST_F(FileOps, DeletingFiles) {
  put(path("a.txt"), "x\n");
  qdd1fl(path("a.txt"), true, errmes);
  EXPECT_FALSE(std::filesystem::exists(path("a.txt")));
  EXPECT_EQ(pauses, (std::vector<int32_t>{12}));  // one try, one pause
  // A missing file: nothing, no pause.
  pauses.clear();
  qddflifex(path("a.txt"), true, errmes);
  EXPECT_TRUE(pauses.empty());
  // Each method alone; a quoted name with blanks.
  put(path("b c.txt"), "x\n");
  put(path("d.txt"), "x\n");
  const std::string out = capture([&] {
    qdtd1fl("\"" + path("b c.txt") + "\"   ", "opsys", errmes);
    qdtd1fl(path("d.txt"), "runtime", errmes);
  });
  EXPECT_FALSE(std::filesystem::exists(path("b c.txt")));
  EXPECT_FALSE(std::filesystem::exists(path("d.txt")));
  EXPECT_EQ(errmes, "");
  EXPECT_EQ(out, "");  // the opening is not echoed
  // The method word is case-sensitive: "opsys" worked above, "OPSYS" stops the run. The file is
  // already gone, so its absence does not hide the wrong word.
  expect_stop([&] { qdtd1fl(path("d.txt"), "OPSYS", errmes); });
  EXPECT_EQ(errmes, "E-Unexpected MethodToUse OPSYS");
}

TEST_F(FileOps, FolderFilesCopiesAndFolders) {
  const std::string sub = path("w1/w2");
  // Neither w1 nor w2 exists yet, so missing parents must be made as well. The quotes around the
  // name are not part of it.
  qdmkdir("\"" + sub + "\"", errmes);
  EXPECT_TRUE(std::filesystem::is_directory(sub));
  put(sub + "/one.txt", "1\n");
  put(sub + "/two.slc", "2\n");
  // Emptying a folder deletes its files only; this subfolder must still be there afterwards.
  std::filesystem::create_directory(sub + "/inner");
  qdcpfl("\"" + sub + "/one.txt\"", path("copy.txt"), errmes);
  EXPECT_EQ(get(path("copy.txt")), "1\n");
  put(path("copy.txt"), "old contents\n");
  qdcpfl(sub + "/two.slc", path("copy.txt"), errmes);
  EXPECT_EQ(get(path("copy.txt")), "2\n");  // replaced
  // No stray file may be left in the current folder, neither by the copies nor, as checked below,
  // by the emptying.
  EXPECT_FALSE(std::filesystem::exists("nul"));
  EXPECT_EQ(errmes, "");
  qddfld(sub, errmes);
  EXPECT_FALSE(std::filesystem::exists(sub + "/one.txt"));
  EXPECT_FALSE(std::filesystem::exists(sub + "/two.slc"));
  EXPECT_TRUE(std::filesystem::is_directory(sub + "/inner"));
  EXPECT_FALSE(std::filesystem::exists("qdcrxxx.sti"));
  // An existing folder is made again without complaint.
  qdmkdir(sub, errmes);
  EXPECT_EQ(errmes, "");
}

// Failures are failures: never a warning, never silence.
TEST_F(FileOps, FailuresLeaveAnErrorStatus) {
  qdcpfl(path("missing.txt"), path("c2.txt"), errmes);
  EXPECT_EQ(errmes, "E-Unable to copy file");
  EXPECT_FALSE(std::filesystem::exists(path("c2.txt")));
  errmes.clear();
  std::filesystem::create_directory(path("target"));
  put(path("src.txt"), "x\n");
  qdcpfl(path("src.txt"), path("target"), errmes);  // the target is a folder
  EXPECT_EQ(errmes, "E-Unable to copy file");
  errmes.clear();
  put(path("plain"), "");
  qdmkdir(path("plain"), errmes);
  EXPECT_EQ(errmes, "E-Unable to make folder");
  errmes.clear();
  // The parent here is a plain file, so no folder can be made below it.
  qdmkdir(path("plain/below"), errmes);
  EXPECT_EQ(errmes, "E-Unable to make folder");
  errmes.clear();
  qdmkdir("   ", errmes);
  EXPECT_EQ(errmes, "E-Unable to make folder");
  // Emptying a plain file instead of a folder.
  errmes.clear();
  qddfld(path("plain"), errmes);
  EXPECT_EQ(errmes.substr(0, 2), "E-");
  EXPECT_TRUE(std::filesystem::exists(path("plain")));
  // A missing folder has nothing to delete.
  errmes.clear();
  qddfld(path("nofolder"), errmes);
  EXPECT_EQ(errmes, "");
}

TEST_F(FileOps, FilesThatCannotBeDeletedAreReported) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const std::string sub = path("locked");
  std::filesystem::create_directory(sub);
  put(sub + "/one.txt", "1\n");
  // Deleting a file needs write permission on its folder, not on the file, so removing it from the
  // folder makes the deletion fail.
  std::filesystem::permissions(sub, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  qddfld(sub, errmes);
  // Write permission returns before the checks, so the temporary folder can be removed whatever
  // they find.
  std::filesystem::permissions(sub, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  EXPECT_EQ(errmes, "E-Unable to delete file");
  EXPECT_TRUE(std::filesystem::exists(sub + "/one.txt"));
}

// A blank name, the current folder or a root folder is refused and nothing is deleted.
TEST_F(FileOps, BlankCurrentAndRootFoldersAreNeverEmptied) {
  const std::filesystem::path saved = std::filesystem::current_path();
  const std::string inner = path("cwd");
  std::filesystem::create_directory(inner);
  put(inner + "/keep.txt", "k\n");
  // The relative names below now refer to this folder, so a wrongly accepted one would delete
  // keep.txt.
  std::filesystem::current_path(inner);
  const std::string root = std::filesystem::current_path().root_path().string();
  // The current folder appears blank, quoted, relative, absolute and by way of "sub/..", so
  // comparing the text of the name is not enough; it has to be resolved first.
  const std::vector<std::string> names = {"",    "   ",      "\"\"",     ".",         "./",
                                          "\".\"", "sub/..",   root,       root + ".", root + "tmp/..",
                                          inner, inner + "/", "\"" + inner + "\""};
  // "sub/.." can be resolved on disk only if sub exists.
  std::filesystem::create_directory("sub");
  for (const std::string& name : names) {
    errmes.clear();
    qddfld(name, errmes);
    EXPECT_EQ(errmes.substr(0, 2), "E-") << "[" << name << "]";
    EXPECT_TRUE(std::filesystem::exists(inner + "/keep.txt")) << "[" << name << "]";
  }
  // The checks in the loop do not end the test, so the old current folder is restored even after a
  // failure.
  std::filesystem::current_path(saved);
}

TEST_F(FileOps, AppendingATextFile) {
  // The text covers the edge cases of line copying: trailing blanks, an empty line, a long line
  // and a last line without a newline.
  put(path("servant.log"), "first   \n\n" + std::string(300, 'L') + "\nlast");
  put(path("empty.log"), "");
  bool ok = false;
  const int32_t u = new_unit();
  opflpn(u, path("master.log"), "new", "formatted", ok, errmes);
  unit_io::write_line(u, "master");
  qdaptf(u, path("servant.log"), errmes);
  qdaptf(u, path("empty.log"), errmes);
  EXPECT_TRUE(unit_io::is_open(u));
  clseq(u, "keep", errmes);
  // Trailing blanks are dropped, the empty line becomes a single blank, the 300 characters stay on
  // one line and "last" gains its newline. The empty file adds nothing.
  EXPECT_EQ(get(path("master.log")), "master\nfirst\n \n" + std::string(300, 'L') + "\nlast\n");
  EXPECT_EQ(errmes, "");
  EXPECT_TRUE(std::filesystem::exists(path("servant.log")));
  errmes.clear();
  const std::string out = expect_stop([&] { qdaptf(u, path("none.log"), errmes); });
  EXPECT_EQ(errmes, "E-Unable to open old text file");
}

}  // namespace

// Direct-access opening and the prompted opening with names typed at the terminal.
#include <gmock/gmock.h>

#include "files/direct_open.h"

#include "input_fixture.h"
#include "files/file_services.h"

using testing::HasSubstr;
using testing::Not;

namespace fs = std::filesystem;

namespace {

using DirectOpen = FilesTest;

TEST_F(DirectOpen, RecordLengthsAndStatuses) {
  // numc 8, numi 2, numr 3: 8 + 4 * 5 = 28 bytes; formatted: numc characters.
  const std::string p = path("d.bin");
  put(p, "old content");
  int32_t u = new_unit();
  bool ok = false;
  std::string out = capture([&] { opdpfn(u, p, "NEW", "Unformatted", 8, 2, 3, ok, errmes); });
  ASSERT_TRUE(ok);
  EXPECT_THAT(out, HasSubstr("(Existing file")) << out;
  EXPECT_THAT(out, HasSubstr("has been deleted.)")) << out;
  auto q = unit_io::inquire(u);
  EXPECT_EQ(q.access, "direct");
  EXPECT_EQ(q.form, "unformatted");
  EXPECT_EQ(q.recl, 28);
  EXPECT_EQ(q.size, 0);  // created empty
  EXPECT_EQ(registered(), std::to_string(u) + "  delete\n");
  const std::string rec28(28, 'r');
  EXPECT_EQ(unit_io::write_direct(u, 2, std::as_bytes(std::span(rec28))), 0);
  clfile(u, "keep", errmes);
  EXPECT_EQ(fs::file_size(p), 56u);

  // Old: read only; formatted records of numc characters (numi and numr do not count).
  ok = false;
  out = capture([&] { opdpfn(u, p, "old", "formatted", 14, 5, 5, ok, errmes); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(out, "");  // no echo unless openings are echoed
  q = unit_io::inquire(u);
  EXPECT_EQ(q.recl, 14);
  EXPECT_EQ(q.form, "formatted");
  EXPECT_EQ(unit_io::write_direct(u, 1, std::as_bytes(std::span(rec28).first(14))),
            unit_io::iostat_write_not_allowed);
  clfile(u, "keep", errmes);

  qdsefo(true, errmes);
  out = capture([&] { opdpfn(u, p, "old", "unformatted", 28, 0, 0, ok, errmes); });
  EXPECT_TRUE(ok);
  EXPECT_THAT(out, HasSubstr("(Opened existing file")) << out;
  clfile(u, "keep", errmes);
}

// An error stop deletes a direct-access file the run made new and keeps one that existed.
TEST_F(DirectOpen, ErrorStopDeletesNewFilesAndKeepsOldOnes) {
  const std::string made = path("made.bin"), had = path("had.bin");
  put(had, std::string(16, 'h'));
  const int32_t un = new_unit(), uo = new_unit();
  bool ok = false;
  opdir(un, made, "new", "unformatted", 8, 0, 0, ok, errmes);
  ASSERT_TRUE(ok);
  opdir(uo, had, "old", "unformatted", 8, 0, 0, ok, errmes);
  ASSERT_TRUE(ok);
  // Connecting the unit anew without a close leaves one registration.
  capture([&] { opdir(un, made, "new", "unformatted", 8, 0, 0, ok, errmes); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(registered(), std::to_string(uo) + "  keep\n" + std::to_string(un) + "  delete\n");
  const std::string rec(8, 'r');
  EXPECT_EQ(unit_io::write_direct(un, 1, std::as_bytes(std::span(rec))), 0);
  errmes = "E-Failed half way";
  expect_stop([&] { termination::error_stop("TEST", errmes, termination::error_class::user); });
  EXPECT_FALSE(fs::exists(made));
  EXPECT_EQ(get(had), std::string(16, 'h'));
}

TEST_F(DirectOpen, FailuresReportAndLeaveNothingConnected) {
  int32_t u = new_unit();
  bool ok = true;
  const std::string missing = path("missing.bin");
  std::string out = capture([&] { opdpfn(u, missing, "old", "unformatted", 4, 0, 0, ok, errmes); });
  EXPECT_FALSE(ok);
  EXPECT_THAT(out, HasSubstr("     (IOSTAT value is " + std::to_string(unit_io::iostat_not_found) + ".)"))
      << out;
  EXPECT_THAT(out, HasSubstr("**UNABLE TO OPEN FILE")) << out;
  EXPECT_THAT(out, HasSubstr("This may be because this file does not exist, or")) << out;
  EXPECT_THAT(out, HasSubstr("for one of several other reasons.")) << out;
  EXPECT_FALSE(unit_io::is_open(u));
  EXPECT_EQ(registered(), "");
  EXPECT_TRUE(recorded_sleeps().empty());  // no retries

  // A unit connected before a failed open ends up unconnected.
  bool first = false;
  capture([&] { opdir(u, path("a.bin"), "new", "unformatted", 4, 0, 0, first, errmes); });
  ASSERT_TRUE(first);
  capture([&] { opdir(u, path("nofolder/b.bin"), "new", "unformatted", 4, 0, 0, ok, errmes); });
  EXPECT_FALSE(ok);
  EXPECT_FALSE(unit_io::is_open(u));
  // A record length of zero cannot be opened.
  capture([&] { opdir(u, path("c.bin"), "new", "formatted", 0, 3, 3, ok, errmes); });
  EXPECT_FALSE(ok);
}

TEST_F(DirectOpen, WrongWordsStop) {
  int32_t u = new_unit();
  bool ok = false;
  std::string out = expect_stop([&] { opdpfn(u, path("x"), "wro", "formatted", 4, 0, 0, ok, errmes); });
  EXPECT_EQ(errmes, "E-UNEXPECTED STATUS OR TYPE");
  errmes.clear();
  out = expect_stop([&] { opdir(u, path("x"), "old", "stream", 4, 0, 0, ok, errmes); });
  EXPECT_EQ(errmes, "E-Unexpected STATUS or FORM");
  errmes.clear();
  out = expect_stop([&] { opdir(u, path("x"), "old ", "formatted", 4, 0, 0, ok, errmes); });
  EXPECT_EQ(errmes, "E-Unexpected STATUS or FORM");
}

class PromptedOpen : public InputTest {
 protected:
  struct outcome {
    bool ok = false;
    std::string usnam;
    int32_t lusnam = 0;
    std::string printed;
  };
  outcome open_prompted(bool knownm, const std::string& name, const std::string& status, bool appsuf,
                        const std::string& suffix, bool offdef, const std::string& defnm, bool ftfail = false,
                        std::size_t field = 0) {
    outcome o;
    o.printed = capture([&] { o = call(knownm, name, status, appsuf, suffix, offdef, defnm, ftfail, field); });
    return o;
  }
  outcome call(bool knownm, const std::string& name, const std::string& status, bool appsuf,
               const std::string& suffix, bool offdef, const std::string& defnm, bool ftfail = false,
               std::size_t field = 0) {
    outcome o;
    o.usnam.assign(field, 'x');
    int32_t acrecl = 0;
    unit = new_unit();
    opsfl(unit, knownm, name, status, "formatted", appsuf, suffix, offdef, defnm, 0, acrecl, o.usnam, o.lusnam,
          ftfail, o.ok, errmes);
    return o;
  }
  int32_t unit = 0;
};

TEST_F(PromptedOpen, SuffixAppendedToTypedNames) {
  recovery(true);
  struct Case {
    std::string typed;
    std::string opened;
  };
  const std::vector<Case> cases = {{"results", "results.txt"}, {"RESULTS.TXT", "RESULTS.TXT"}};
  for (const auto& c : cases) {
    feed(path(c.typed) + "\n");
    const auto o = open_prompted(false, " ", "new", true, ".txt", false, " ");
    ASSERT_TRUE(o.ok) << o.printed;
    EXPECT_EQ(o.usnam, path(c.opened));
    EXPECT_EQ(o.lusnam, static_cast<int32_t>(path(c.opened).size()));
    EXPECT_TRUE(fs::exists(path(c.opened)));
    EXPECT_THAT(o.printed, HasSubstr(" Input the full name (excluding suffix) of this file.\n"))
        << o.printed;
    EXPECT_THAT(o.printed, HasSubstr("  (The suffix '.txt' will be appended automatically to your input.)"))
        << o.printed;
    clfile(unit, "keep", errmes);
  }
  // A fixed result field: blank-padded, or the typed name cut so that the suffix fits.
  feed(path("abc") + "\n");
  auto o = open_prompted(false, " ", "new", true, ".txt", false, " ", false, 600);
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(o.usnam, path("abc.txt") + std::string(600 - path("abc.txt").size(), ' '));
  clfile(unit, "keep", errmes);
}

TEST_F(PromptedOpen, DefaultNameAndAnotherTry) {
  recovery(true);
  // The default cannot be opened (missing old file); the user asks to try again: the
  // question comes back without the default, and an empty reply is refused.
  feed("\ny\n\ny\n" + path("there.txt") + "\n");
  put(path("there.txt"), "x\n");
  const auto o = open_prompted(false, " ", "old", false, " ", true, path("missing.txt"));
  ASSERT_TRUE(o.ok) << o.printed;
  EXPECT_EQ(o.usnam, path("there.txt"));
  const std::string& out = o.printed;
  const auto first_default = out.find("Enter a CARRIAGE-RETURN to use the name");
  ASSERT_NE(first_default, std::string::npos) << out;
  EXPECT_EQ(out.find("Enter a CARRIAGE-RETURN", first_default + 1), std::string::npos) << out;
  EXPECT_THAT(out, HasSubstr(" Input the full name (INCLUDING suffix) of this file.\n"));
  EXPECT_THAT(out, HasSubstr("It seems that the file does not exist.")) << out;
  EXPECT_THAT(out, HasSubstr(" Do you wish to enter a different file name?    [Y/n]")) << out;
  EXPECT_THAT(out, HasSubstr(" Filenames should not begin with a blank character.")) << out;
  clfile(unit, "keep", errmes);

  // Answering no returns without a file.
  feed("\nn\n");
  const auto no = open_prompted(false, " ", "old", false, " ", true, path("missing.txt"));
  EXPECT_FALSE(no.ok);
  EXPECT_THAT(no.printed, HasSubstr("  (Not attempting again to open the file.)")) << no.printed;
  EXPECT_FALSE(unit_io::is_open(unit));
}

TEST_F(PromptedOpen, KnownNamesAndFailures) {
  recovery(true);
  // A known name never asks; a failure in recovery mode returns false without asking.
  std::string fname;
  bool ok = false;
  std::string out = capture([&] { opflps(new_unit(), "new", "formatted", path("known"), ".har", fname, ok, errmes); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(fname, path("known.har"));
  EXPECT_THAT(out, Not(HasSubstr("Input the full name")));
  const auto o = open_prompted(true, path("absent"), "old", true, ".har", false, " ");
  EXPECT_FALSE(o.ok);
  EXPECT_THAT(o.printed, Not(HasSubstr("Do you wish"))) << o.printed;

  // An old file whose creation information cannot be read counts as not opened and does
  // not stay connected.
  put(path("noinfo.txt"), "x\n");
  file_services.rcrepw = [](int32_t, std::string_view, bool, int32_t, std::string& e) { e = "E-No info"; };
  const auto info = open_prompted(true, path("noinfo"), "old", true, ".txt", false, " ");
  file_services.rcrepw = nullptr;
  EXPECT_FALSE(info.ok);
  EXPECT_FALSE(unit_io::is_open(unit));
  EXPECT_EQ(registered(), std::to_string(unit - 2) + " created delete\n");  // only the known.har above

  // Known names that do not fit the result field stop; an essential file stops.
  errmes.clear();
  expect_stop([&] { call(true, path("long-name"), "new", false, " ", false, " ", false, 10); });
  EXPECT_EQ(errmes, "E-NAME too long");
  errmes.clear();
  expect_stop([&] { call(true, path("long-name"), "new", true, ".txt", false, " ", false, 10); });
  EXPECT_EQ(errmes, "E-NAME plus SUFFIX too long");
  errmes.clear();
  expect_stop([&] { call(true, path("absent"), "old", false, " ", false, " ", true); });
  EXPECT_EQ(errmes, "E-Unable to open an essential file");

  // In batch the first failed attempt stops the run.
  recovery(false);
  errmes.clear();
  qdbas1_variables.qdinternalerroroccurred = 0;  // the internal-error stops above
  feed(path("absent") + "\n");
  std::string batch_out;
  EXPECT_EQ(stop_code(
                [&] {
                  std::string n;
                  bool k = false;
                  opfile(new_unit(), "old", "formatted", n, k, errmes);
                },
                &batch_out),
            1)
      << batch_out;
}

}  // namespace

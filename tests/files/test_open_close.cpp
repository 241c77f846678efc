#include "files/closing.h"
#include "files/file_open.h"
#include "files/files_hooks.h"
#include "files/unit_names.h"
#include "core/core_services.h"
#include "core/run_signals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <gmock/gmock.h>
#include <span>

#include "files_fixture.h"
#include "files/file_services.h"

using testing::HasSubstr;
using testing::Not;

namespace {

using OpenClose = FilesTest;

// prefix followed by the number (built by appending: the optimiser misreads "x" + string).
std::string numbered(std::string prefix, int64_t n) {
  prefix += std::to_string(n);
  return prefix;
}

int32_t width_of(int32_t unit) {
  std::string e;
  qduni2("width", unit, std::string_view(), e);
  return unit;
}

TEST_F(OpenClose, NewFileIsCreatedEmptyAndRegistered) {
  const std::string p = path("new.txt");
  put(p, "old content\n");
  const int32_t u = new_unit();
  int32_t acrecl = -1;
  bool ok = false;
  opseq(u, p + "   ", "NEW", "Formatted", 0, acrecl, ok, errmes);
  ASSERT_TRUE(ok);
  EXPECT_EQ(acrecl, 0);
  EXPECT_EQ(width_of(u), 132);
  EXPECT_EQ(get(p), "");  // replaced, and the trial record is gone
  EXPECT_TRUE(unit_io::is_open(u));
  // A new file goes at an error stop; an existing one stays (below).
  EXPECT_EQ(registered(), std::to_string(u) + " created delete\n");
  EXPECT_EQ(termination_types::registered_files().at(0).fname.substr(0, p.size()), p.substr(0, 80));
  EXPECT_EQ(unit_io::write_line(u, "line"), 0);
  clseq(u, "keep", errmes);
  EXPECT_EQ(errmes, "");
  EXPECT_EQ(get(p), "line\n");
  EXPECT_EQ(registered(), "");
  EXPECT_EQ(oseq.omess, 0);
  for (const char* status : {"old", "wro"}) {
    opseq(u, p, status, "formatted", 0, acrecl, ok, errmes);
    ASSERT_TRUE(ok);
    EXPECT_EQ(registered(), std::to_string(u) + " created keep\n") << status;
    clseq(u, "keep", errmes);
  }
  EXPECT_EQ(paused(), 0);
}

// A new file is on the list a stop settles before it is made: a signal that arrives
// while it exists and its opening is not done (here between two tries, after a full disk
// refused the trial record) deletes it. A new file that is not made leaves no
// registration, and a file that was there is not touched by a later stop.
TEST_F(OpenClose, ANewFileIsSettledByAStopAtAnyMomentOfItsOpening) {
  struct restore {
    ~restore() { unit_io::faults.reset(); }
  } restore_faults;
  unit_io::faults.disk_room = 0;
  qdjobs::sleeper = [](int32_t) { run_signals::record(SIGTERM); };
  const int32_t u = new_unit();
  bool ok = false;
  const kopa_test::outcome r =
      kopa_test::expect_captured_stop([&] { opflpn(u, path("out.har"), "new", "header", ok, errmes); });
  EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.out;
  EXPECT_FALSE(std::filesystem::exists(path("out.har")));

  // Not made: a name another unit of this run holds.
  unit_io::faults.reset();
  qdsstp(false);
  qdjobs::sleeper = &record_sleep;
  const int32_t holder = new_unit();
  put(path("held.txt"), "kept\n");
  opflpn(holder, path("held.txt"), "old", "formatted", ok, errmes);
  ASSERT_TRUE(ok);
  const int32_t v = new_unit();
  capture([&] { opflpn(v, path("held.txt"), "new", "formatted", ok, errmes); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(registered(), std::to_string(holder) + " created keep\n");
  kopa_test::expect_captured_stop([] { termination::error_stop("TEST", "E-Stop", termination::error_class::user); });
  EXPECT_EQ(get(path("held.txt")), "kept\n");
}

TEST_F(OpenClose, RecordLengths) {
  struct Case { int32_t dsrecl, acrecl, width; };
  for (const Case& c : {Case{50, 80, 80}, Case{200, 200, 200}, Case{5000, 5000, 999}, Case{40000, 32000, 999},
                        Case{0, 0, 132}}) {
    const int32_t u = new_unit();
    int32_t acrecl = -1;
    bool ok = false;
    opseq(u, path(numbered("r", c.dsrecl)), "nwk", "formatted", c.dsrecl, acrecl, ok, errmes);
    ASSERT_TRUE(ok);
    EXPECT_EQ(acrecl, c.acrecl) << c.dsrecl;
    EXPECT_EQ(width_of(u), c.width) << c.dsrecl;
  }
}

TEST_F(OpenClose, WroKeepsContentsAtStartAndOldIsReadOnly) {
  const std::string p = path("data.txt");
  put(p, "one\ntwo\n");
  const int32_t u = new_unit();
  int32_t acrecl = 0;
  bool ok = false;
  opseq(u, p, "wro", "formatted", 0, acrecl, ok, errmes);
  ASSERT_TRUE(ok);
  std::string line;
  EXPECT_EQ(unit_io::read_line(u, line), 0);
  EXPECT_EQ(line, "one");
  clfile(u, "keep", errmes);
  EXPECT_EQ(get(p), "one\ntwo\n");

  opseq(u, p, "old", "formatted", 0, acrecl, ok, errmes);
  ASSERT_TRUE(ok);
  EXPECT_EQ(unit_io::write_line(u, "x"), unit_io::iostat_write_not_allowed);
  EXPECT_EQ(errmes, "");
}

// An input named again as an output is refused: the file is not deleted under its owner.
TEST_F(OpenClose, NewFileOpenOnAnotherUnitIsRefused) {
  const std::string p = path("twice.txt");
  put(p, "input data\n");
  const int32_t a = new_unit(), b = new_unit();
  int32_t acrecl = 0;
  bool ok = false;
  opseq(a, p, "old", "formatted", 0, acrecl, ok, errmes);
  ASSERT_TRUE(ok);
  for (const char* status : {"new", "nwk"}) {
    const std::string out = capture([&] { opflpn(b, p, status, "formatted", ok, errmes); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(oseq.omess, 5);
    EXPECT_EQ(out, " \n  %% UNABLE TO CREATE NEW FILE '" + p + "'.\n  This file is already open in this run, on unit " +
                       std::to_string(a) + ",\n  so it cannot also be created as a new file.\n" +
                       "  Please give the new file another name.\n");
  }
  EXPECT_EQ(errmes, "");
  EXPECT_EQ(paused(), 0);  // no retries: waiting does not change this run's own files
  EXPECT_FALSE(unit_io::is_open(b));
  EXPECT_EQ(unit_io::unit_of(p), a);
  EXPECT_EQ(get(p), "input data\n");
  std::string line;
  EXPECT_EQ(unit_io::read_line(a, line), 0);
  EXPECT_EQ(line, "input data");
  EXPECT_EQ(registered(), std::to_string(a) + " created keep\n");

  // The same unit may make the file anew; it stays registered once.
  opseq(a, p, "new", "formatted", 0, acrecl, ok, errmes);
  ASSERT_TRUE(ok);
  EXPECT_EQ(get(p), "");
  EXPECT_EQ(registered(), std::to_string(a) + " created delete\n");
}

TEST_F(OpenClose, WordsAndBlankName) {
  const int32_t u = new_unit();
  int32_t acrecl = 0;
  bool ok = true;
  opseq(u, "   ", "new", "formatted", 0, acrecl, ok, errmes);
  EXPECT_FALSE(ok);
  EXPECT_EQ(oseq.omess, 0);
  for (const auto& [status, form] : {std::pair<std::string, std::string>{"old ", "formatted"}, {"open", "formatted"},
                                     {"old", "text"}, {"old", "formatted "}}) {
    errmes.clear();
    expect_stop([&] { opseq(u, path("x"), status, form, 0, acrecl, ok, errmes); });
    EXPECT_EQ(errmes, "E-Unexpected STATUS or FORM") << status << "/" << form;
  }
  errmes.clear();
  expect_stop([&] { opflpn(u, path("x"), "old", "print", ok, errmes); });
  EXPECT_EQ(errmes, "E-PRINT FILES CANNOT BE OLD FILES");
  errmes.clear();
  expect_stop([&] { opflpn(u, path("x"), "old", "binary", ok, errmes); });
  EXPECT_EQ(errmes, "E-UNEXPECTED STATUS: old OR TYPE: binary");
}

// Each failing open takes four tries a second apart.
TEST_F(OpenClose, MissingOldFileIsReportedAfterRetries) {
  const int32_t u = new_unit();
  bool ok = true;
  const std::string p = path("missing.txt");
  const std::string out = capture([&] { opflpn(u, p, "old", "formatted", ok, errmes); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(recorded_sleeps(), (std::vector<int32_t>{1000, 1000, 1000}));
  EXPECT_FALSE(unit_io::is_open(u));
  EXPECT_EQ(oseq.omess, 4);
  EXPECT_FALSE(oseq.openiostatset);
  EXPECT_THAT(out, HasSubstr("%% UNABLE TO OPEN FILE '" + p + "'.")) << out;
  EXPECT_THAT(out, HasSubstr("  It seems that the file does not exist.")) << out;
  EXPECT_THAT(out, Not(HasSubstr("IOSTAT")));
  EXPECT_EQ(registered(), "");
  EXPECT_EQ(errmes, "");
}

TEST_F(OpenClose, NewFileInMissingFolderKeepsTheIoMessage) {
  const int32_t u = new_unit();
  bool ok = true;
  const std::string p = path("nofolder/new.txt");
  const std::string out = capture([&] { opflpn(u, p, "new", "formatted", ok, errmes); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(paused(), 0);  // no such folder: trying again cannot help
  EXPECT_TRUE(oseq.lasting);
  EXPECT_TRUE(oseq.openiostatset);
  EXPECT_GT(oseq.openiostat, 0);
  // The I/O layer's message is shown with the report.
  EXPECT_THAT(out, HasSubstr("nofolder/new.txt: No such file or directory")) << out;
  EXPECT_THAT(out, HasSubstr("%% UNABLE TO CREATE NEW FILE")) << out;
  EXPECT_THAT(out, HasSubstr("This may be because this file does not exist, or")) << out;
  EXPECT_THAT(out, HasSubstr("     [IOSTAT value is " + std::to_string(oseq.openiostat) + ".]")) << out;
}

TEST_F(OpenClose, OpeningEchoes) {
  qdsefo(true, errmes);
  const std::string p = path("e.txt");
  const int32_t u = new_unit();
  bool ok = false;
  std::string out = capture([&] { opflpn(u, p, "new", "formatted", ok, errmes); });
  ASSERT_TRUE(ok);
  const std::string one_line = "(Opened new text file '" + p + "'.)";
  const std::string two_lines = " (Opened new text file\n   '" + p + "'.)\n";
  EXPECT_TRUE(out == " " + one_line + "\n" || out == two_lines) << out;
  clseq(u, "keep", errmes);
  out = capture([&] { opflpn(u, p, "nwk", "formatted", ok, errmes); });
  EXPECT_EQ(out, "");
  clseq(u, "keep", errmes);
  out = capture([&] { opflpn(u, p, "old", "formatted", ok, errmes); });
  EXPECT_THAT(out, HasSubstr("(Opened, as text, existing file")) << out;
}

TEST_F(OpenClose, ClosingKeepsDeletesAndHonoursTemporaryCopies) {
  struct Case { std::string status; bool tempcopy; bool exists_after; };
  for (const Case& c : {Case{"keep", false, true}, Case{"delete", false, false}, Case{"keep", true, false},
                        Case{"keep  ", false, true}}) {
    const int32_t u = new_unit();
    const std::string p = path(numbered("c", u));
    int32_t acrecl = 0;
    bool ok = false;
    opseq(u, p, "new", "formatted", 0, acrecl, ok, errmes);
    ASSERT_TRUE(ok);
    int32_t x = u;
    if (c.tempcopy) qduni2("tempcopy", x, std::string_view(), errmes);
    clfile(u, c.status, errmes);
    EXPECT_EQ(errmes, "");
    EXPECT_EQ(std::filesystem::exists(p), c.exists_after) << c.status << c.tempcopy;
    EXPECT_FALSE(unit_io::is_open(u));
    EXPECT_EQ(files_units::tempcopy_mark(u, errmes), 'n');  // mark cleared, unit still in use
  }
  EXPECT_EQ(registered(), "");
}

TEST_F(OpenClose, WrongCloseStatus) {
  const std::string p = path("w.txt");
  put(p, "kept\n");
  const int32_t u = new_unit();
  int32_t acrecl = 0;
  bool ok = false;
  opseq(u, p, "wro", "formatted", 0, acrecl, ok, errmes);
  ASSERT_TRUE(ok);
  // Outside an error: a stop, which settles the registered file (closed and kept).
  std::string out = expect_stop([&] { clfile(u, "KEEP", errmes); });
  EXPECT_EQ(errmes, "E-Unexpected status");
  EXPECT_THAT(out, HasSubstr(" Status must be lowercase 'keep' or 'delete'"));
  EXPECT_FALSE(unit_io::is_open(u));
  EXPECT_EQ(get(p), "kept\n");
  EXPECT_EQ(registered(), "");
  // While an error is handled: the file is kept.
  opseq(u, p, "wro", "formatted", 0, acrecl, ok, errmes);
  ASSERT_TRUE(ok);
  errmes = "E-Something failed";
  out = capture([&] { clfile(u, "Delete", errmes); });
  EXPECT_EQ(errmes, "E-Something failed");
  EXPECT_THAT(out, HasSubstr("  (In subroutine CLFILE,\n   status set to 'keep' for file in fatal error situation.)"))
      << out;
  EXPECT_FALSE(unit_io::is_open(u));
  EXPECT_EQ(get(p), "kept\n");
  EXPECT_EQ(registered(), "");
}

// An error stop deletes the new outputs it interrupts and keeps the existing files; a
// caller may ask to keep a new file.
TEST_F(OpenClose, ErrorStopSettlesNewAndExistingFiles) {
  const std::string in = path("in.txt"), out1 = path("out1.txt"), out2 = path("out2.txt");
  put(in, "data\n");
  bool ok = false;
  const int32_t a = new_unit(), b = new_unit(), c = new_unit();
  opflpn(a, in, "old", "formatted", ok, errmes);
  opflpn(b, out1, "new", "formatted", ok, errmes);
  opflpn(c, out2, "new", "formatted", ok, errmes);
  unit_io::write_line(b, "half");
  unit_io::write_line(c, "report");
  termination_types::set_file_handle(c, "created", "keep");
  const std::string out = expect_stop([&] {
    std::string e = "E-Failure";
    termination::error_stop("TEST", e, termination::error_class::user);
  });
  EXPECT_EQ(get(in), "data\n");
  EXPECT_FALSE(std::filesystem::exists(out1));
  EXPECT_EQ(get(out2), "report\n");
  EXPECT_EQ(registered(), "");
  // The kept output is named as possibly incomplete; the input is not.
  EXPECT_THAT(out, HasSubstr("  %% File '" + out2 + "'\n     was being written when the run stopped; it may be incomplete."))
      << out;
  EXPECT_THAT(out, Not(HasSubstr("%% File '" + in + "'"))) << out;
  EXPECT_THAT(out, Not(HasSubstr("%% File '" + out1 + "'"))) << out;
  EXPECT_TRUE(files_writing.units.empty());
}

// A creation-information problem counts as a failed open: a warning and no file left open.
TEST_F(OpenClose, CreationInformationProblem) {
  const std::string p = path("data.txt");
  put(p, "x\n");
  file_services.rcrepw = [](int32_t, std::string_view ftype, bool, int32_t, std::string& e) {
    e = ftype == "formatted" ? "E-No creation information" : "";
  };
  const int32_t u = new_unit();
  bool ok = true;
  const std::string out = capture([&] { opflpn(u, p, "old", "formatted", ok, errmes); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(errmes, "W-Problem reading Creation Information");
  EXPECT_EQ(out, " \n   %% WARNING. Problem in reading the Creation Information from this file..\n"
                 "  Despite that, continue executing the program.\n");
  EXPECT_FALSE(unit_io::is_open(u));
  EXPECT_EQ(registered(), "");
  EXPECT_EQ(get(p), "x\n");
}

// An existing unformatted file in the older record format is refused after the tries.
TEST_F(OpenClose, OlderRecordFormatIsRefused) {
  const std::string p = path("old.bin");
  put(p, "abcd");
  file_services.qdlahtbf = [](std::string_view, int32_t& omess, std::string&) { omess = 22; };
  const int32_t u = new_unit();
  bool ok = true;
  const std::string out = capture([&] { opflpn(u, p, "old", "unformatted", ok, errmes); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(oseq.omess, 22);
  EXPECT_EQ(paused(), 3000);
  EXPECT_THAT(out, HasSubstr("%% UNABLE TO OPEN FILE '" + p + "'.")) << out;
  EXPECT_THAT(out, HasSubstr("record format L")) << out;
  EXPECT_EQ(qdcvnm.convch, 'n');
  EXPECT_EQ(qdcvnm.convnm, p);
  EXPECT_EQ(qdcvnm.convor, p);
}

TEST_F(OpenClose, ClosingNewHeaderArrayFiles) {
  const int32_t u = new_unit();
  bool ok = false;
  opflpn(u, path("n.har"), "new", "formatted", ok, errmes);
  ASSERT_TRUE(ok);
  expect_stop([&] { clnwhf(u, "keep", errmes); });
  EXPECT_EQ(errmes, "E-Expect IsHAFile to be true");
  errmes.clear();
  opflpn(u, path("n.har"), "new", "formatted", ok, errmes);
  ASSERT_TRUE(ok);
  qdbas1_procedures::setqdishafile(u, true);
  static int32_t checked = 0;
  file_services.clnw4bh4 = [](int32_t unit, std::string_view status, bool ishafile, std::string& e) {
    checked = ishafile ? unit : -1;
    clseq(unit, status, e);
  };
  clnwhf(u, "keep", errmes);
  EXPECT_EQ(errmes, "");
  EXPECT_EQ(checked, u);
  EXPECT_FALSE(qdbas1_procedures::getqdishafile(u));
  EXPECT_FALSE(unit_io::is_open(u));
  EXPECT_TRUE(std::filesystem::exists(path("n.har")));
}

TEST_F(OpenClose, ClosingAUnitWithoutFile) {
  const int32_t u = new_unit();
  std::string out = expect_stop([&] { clfile(u, "keep", errmes); });
  EXPECT_EQ(errmes, "E-No file connected to unit");
  EXPECT_THAT(out, HasSubstr("[ %% There is no file connected to unit " + std::to_string(u) + "]"));
  // While a stop is in progress only the notice is printed.
  errmes.clear();
  qdsstp(true);
  out = capture([&] { clfile(u, "keep", errmes); });
  EXPECT_EQ(errmes, "");
  EXPECT_THAT(out, HasSubstr("[QDFLATUN. %% There is no file connected to unit " + std::to_string(u) + "]"));
  // A unit outside the table is kept while settling files (no second stop).
  errmes = "E-Fatal";
  EXPECT_NO_THROW(capture([&] { clfile(9998, "keep", errmes); }));
}

// A close that fails (a full disk, simulated) is final: it is reported with the file's
// name and the system's reason and stops the run as a failed write, never a later
// "success" from closing a unit that is already gone.
TEST_F(OpenClose, FailedCloseStopsAsAFailedWrite) {
  struct restore {
    ~restore() { unit_io::faults.reset(); }
  } restore_faults;
  const int32_t u = new_unit();
  bool ok = false;
  opflpn(u, path("work.txt"), "new", "formatted", ok, errmes);
  ASSERT_TRUE(ok);
  unit_io::write_line(u, "data");
  unit_io::faults.flush_errno = ENOSPC;
  const kopa_test::outcome r = kopa_test::expect_captured_stop([&] { clfile(u, "keep", errmes); });
  qdsstp(false);
  unit_io::faults.reset();
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_EQ(errmes, "E--WRITE ERROR");
  EXPECT_THAT(r.out, HasSubstr(path("work.txt") + ": No space left on device")) << r.out;
  EXPECT_THAT(r.out, Not(HasSubstr("Success with ThisTry"))) << r.out;
  EXPECT_TRUE(paused() == 0) << "no retries of a close that cannot come back";
  EXPECT_FALSE(unit_io::is_open(u));
  // Settling files after an error keeps quiet about it (the run is already stopping).
  errmes.clear();
  const int32_t v = new_unit();
  opflpn(v, path("more.txt"), "new", "formatted", ok, errmes);
  unit_io::write_line(v, "data");
  unit_io::faults.flush_errno = ENOSPC;
  errmes = "E-Earlier failure";
  EXPECT_NO_THROW(capture([&] { clfile(v, "keep", errmes); }));
  EXPECT_FALSE(unit_io::is_open(v));
}

TEST_F(OpenClose, ClseqClearsHeaderArrayFlagAndKeepsUnitInUse) {
  const int32_t u = new_unit();
  bool ok = false;
  opflpn(u, path("h.txt"), "new", "formatted", ok, errmes);
  ASSERT_TRUE(ok);
  qdbas1_procedures::setqdishafile(u, true);
  unit_io::write_line(u, "a");
  unit_io::write_line(u, "b");
  clseq(u, "keep", errmes);
  EXPECT_EQ(errmes, "");
  EXPECT_FALSE(qdbas1_procedures::getqdishafile(u));
  EXPECT_EQ(get(path("h.txt")), "a\nb\n");
  EXPECT_EQ(new_unit(), u + 1);  // u is still in use
}

TEST_F(OpenClose, HooksReachTheFileLayer) {
  files_register_hooks();
  int32_t u = 0;
  core_services.qduni2("new", u, "SLFIN ", errmes);
  bool ok = false;
  core_services.opflpn(u, path("fin.txt"), "new", "formatted", ok, errmes);
  ASSERT_TRUE(ok);
  unit_io::write_line(u, "Finished");
  core_services.clseq(u, "keep", errmes);
  core_services.qdunit("end", u, errmes);
  EXPECT_EQ(errmes, "");
  EXPECT_EQ(get(path("fin.txt")), "Finished\n");
  EXPECT_EQ(new_unit(), u);
}

std::span<const std::byte> bytes(std::string_view s) { return std::as_bytes(std::span(s.data(), s.size())); }

// Unformatted files: sequential records, and stream access for header-array files.
TEST_F(OpenClose, UnformattedAndHeaderFiles) {
  const std::string seq = path("work.bin"), har = path("data.har");
  bool ok = false;
  const int32_t u = new_unit();
  opflpn(u, seq, "new", "unformatted", ok, errmes);
  ASSERT_TRUE(ok);
  EXPECT_EQ(unit_io::write_record(u, bytes("rec1")), 0);
  clseq(u, "keep", errmes);
  EXPECT_EQ(get(seq), std::string("\x04\0\0\0rec1\x04\0\0\0", 12));  // no trial record left
  opflpn(u, har, "new", "header", ok, errmes);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(qdbas1_procedures::getqdishafile(u));
  EXPECT_EQ(unit_io::write_stream(u, 1, bytes("HEAD")), 0);
  clseq(u, "keep", errmes);
  EXPECT_FALSE(qdbas1_procedures::getqdishafile(u));
  EXPECT_EQ(get(har), "HEAD");

  // An existing unformatted file that is no header-array file is read by records.
  static int32_t indexed = 0;
  file_services.create_har_file_index = [](int32_t unit) { indexed = unit; };
  file_services.setishaifmaybe = [](int32_t unit, std::string_view name, std::string&) {
    if (name.ends_with(".har")) qdbas1_procedures::setqdishafile(unit, true);
  };
  qdsefo(true, errmes);
  std::string out = capture([&] { opflpn(u, seq, "old", "unformatted", ok, errmes); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(indexed, 0);
  EXPECT_FALSE(qdbas1_procedures::getqdishafile(u));
  EXPECT_THAT(out, HasSubstr("(Opened, as binary, existing file")) << out;
  std::vector<std::byte> rec;
  EXPECT_EQ(unit_io::read_record(u, rec), 0);
  EXPECT_EQ(rec.size(), 4u);
  EXPECT_EQ(registered(), std::to_string(u) + " created keep\n");
  clseq(u, "keep", errmes);
  // A header-array file is recognised, indexed and left at its start.
  out = capture([&] { opflpn(u, har, "old", "unformatted", ok, errmes); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(indexed, u);
  EXPECT_TRUE(qdbas1_procedures::getqdishafile(u));
  EXPECT_THAT(out, HasSubstr("(Opened, as header, existing file")) << out;
  std::array<std::byte, 4> head{};
  EXPECT_EQ(unit_io::read_stream(u, 1, head), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(head.data()), 4), "HEAD");
  EXPECT_EQ(errmes, "");
}

// A converted temporary copy is opened in place of the file and deleted when closed.
TEST_F(OpenClose, ConvertedCopyIsOpenedAndDeletedOnClose) {
  const std::string p = path("old.bin");
  put(p, std::string("\x02\0\0\0ab\x02\0\0\0", 10));
  static std::string copy_name;
  copy_name = path("copy.tmg");
  file_services.qdcvbf = [](std::string_view name, bool& isconv, std::string& convnm, std::string&) {
    std::filesystem::copy_file(std::string(name), copy_name);
    isconv = true;
    convnm = copy_name;
  };
  const int32_t u = new_unit();
  bool ok = false;
  opflpn(u, p, "old", "unformatted", ok, errmes);
  ASSERT_TRUE(ok);
  EXPECT_EQ(qdcvnm.convch, 'y');
  EXPECT_EQ(qdcvnm.convnm, copy_name);
  EXPECT_EQ(qdcvnm.convor, p);
  EXPECT_EQ(unit_io::name_of(u), copy_name);
  EXPECT_EQ(files_units::tempcopy_mark(u, errmes), 'y');
  clseq(u, "keep", errmes);
  EXPECT_FALSE(std::filesystem::exists(copy_name));
  EXPECT_TRUE(std::filesystem::exists(p));
  EXPECT_EQ(errmes, "");
}

TEST_F(OpenClose, PositioningAtTheEnd) {
  const int32_t u = new_unit();
  bool ok = false, endok = false;
  // Formatted: empty file, then ten records; the next write appends.
  opflpn(u, path("t.txt"), "new", "formatted", ok, errmes);
  endseq(u, "FORMATTED", endok, errmes);
  EXPECT_TRUE(endok);
  for (int i = 1; i <= 10; ++i) unit_io::write_line(u, numbered("r", i));
  endseq(u, "formatted", endok, errmes);
  unit_io::write_line(u, "r11");
  clseq(u, "keep", errmes);
  std::string expect;
  for (int i = 1; i <= 11; ++i) expect += numbered("r", i) + "\n";
  EXPECT_EQ(get(path("t.txt")), expect);
  // Unformatted records.
  opflpn(u, path("u.bin"), "new", "unformatted", ok, errmes);
  unit_io::write_record(u, bytes("a"));
  unit_io::write_record(u, bytes("bc"));
  endseq(u, "unformatted", endok, errmes);
  EXPECT_TRUE(endok);
  unit_io::write_record(u, bytes("d"));
  clseq(u, "keep", errmes);
  EXPECT_EQ(get(path("u.bin")).size(), 3u * 8 + 4);
  // Header-array files: the last length word is read.
  opflpn(u, path("h.har"), "new", "header", ok, errmes);
  endseq(u, "header", endok, errmes);
  EXPECT_TRUE(endok);
  unit_io::write_stream(u, 1, bytes(std::string("\x01\0\0\0x\x01\0\0\0", 9)));
  endseq(u, "header", endok, errmes);
  EXPECT_TRUE(endok);
  EXPECT_EQ(errmes, "");
  expect_stop([&] { endseq(u, "print", endok, errmes); });
  EXPECT_EQ(errmes, "E-UNEXPECTED FILE TYPE");
  EXPECT_FALSE(endok);
}

}  // namespace

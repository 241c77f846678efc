// Bad inputs of a sage simulation, through the real sage program: a Command file that
// begins with a UTF-8 byte-order mark, Solution-file names the run cannot use, damaged
// character headers of the data file that the updated data would copy, and files given as
// the SLC file of an earlier run that are not one. Each refusal is the user's error
// (exit 1), names the file and what is wrong, and leaves no output that looks complete;
// a full disk at the end says which results it deleted and which complete outputs it kept.
#include <gmock/gmock.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "../e2e/run_kopa.h"
#include "../support/har_bytes.h"
#include "../support/run_state.h"
#include "../support/small_disk.h"
#include "../support/stops.h"
#include "core/command_line.h"
#include "core/unit_io.h"
#include "files/system_services.h"
#include "model_program/main_program.h"
#include "model_program/run_sequence.h"
#include "sage/sage_model.h"
#include "auxwriter/sage_data.h"
#include "sage_run_fixture.h"

using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

class SageBadInputs : public sage_test::sage_run {
 protected:
  void SetUp() override {
    sage_run::SetUp();
    fs::create_directories(dir / "data");
    fs::copy_file(sage_test::models_sage / "data" / "basedata.har", dir / "data" / "basedata.har");
  }

  // A Command file of the example's closure and shock, with the given statements.
  static std::string command_file(const std::string& statements, const std::string& steps = "2") {
    return "log file = yes ;\nauxiliary files = sage ;\nfile BASEDATA = data/basedata.har ;\n"
           "updated file BASEDATA = sim.upd ;\nfile SUMMARY = sim_summary.har ;\n"
           "verbal description = a bad-input test ;\nmethod = euler ;\nsteps = " + steps + " ;\n" +
           statements + "\nexogenous xbar a t cpi ;\nrest endogenous ;\nshock xbar(\"fac1\") = 10 ;\n";
  }
  e2e::run_result run_with(const std::string& cmf_text, const std::string& name = "sim.cmf") {
    std::ofstream(dir / name, std::ios::binary) << cmf_text;
    return run({"-cmf", name});
  }
};

TEST_F(SageBadInputs, ByteOrderMarkAtTheStartIsSkipped) {
  const e2e::run_result r = run_with("\xEF\xBB\xBF" + command_file(""));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_THAT(r.out, Not(HasSubstr("Unknown keyword")));
  EXPECT_TRUE(fs::exists(dir / "sim.sl4"));
}

// The end of a simulation points to the report of the most memory its arrays took: the
// report is there, before the pointer, with the largest total the run reported.
TEST_F(SageBadInputs, MostMemoryReportIsPrinted) {
  const e2e::run_result r = run_with(command_file(""));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const size_t most = r.out.find(" [The most memory reported for all arrays in this run was approximately ");
  const size_t pointer = r.out.find("search for \"most memory\"");
  ASSERT_NE(most, std::string::npos) << r.out;
  ASSERT_NE(pointer, std::string::npos);
  EXPECT_LT(most, pointer);
  // Not below any total reported before it.
  const auto figure = [&](size_t at) { return std::stod(r.out.substr(r.out.find("approximately ", at) + 14)); };
  const double largest = figure(most);
  for (size_t at = r.out.find("Total memory currently used for all arrays"); at < most;
       at = r.out.find("Total memory currently used for all arrays", at + 1))
    EXPECT_LE(figure(at), largest);
}

// Names from which the run cannot make its files: refused before any of them is made.
TEST_F(SageBadInputs, SolutionNamesTheRunCannotUseAreRefused) {
  const struct {
    std::string name;
    std::vector<std::string> said;
  } cases[] = {
      {"data/",
       {" %% The Solution file name \"data/\" ends in a folder separator.",
        "E-Solution file name ends in a folder separator"}},
      {".", {" %% The Solution file name \".\" names a folder.", "E-Solution file name names a folder"}},
      {"..", {" %% The Solution file name \"..\" names a folder.", "E-Solution file name names a folder"}},
      {"data/.", {" %% The Solution file name \"data/.\" names a folder.", "E-Solution file name names a folder"}},
      {std::string(250, 'x'),
       {"is too long.", "ending \"-assert-arith-fail.har\", would have 272 characters in its last part",
        "E-Solution file name too long"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const e2e::run_result r = run_with(command_file("solution file = " + c.name + " ;"));
    EXPECT_EQ(r.exit_code, 1) << r.out;
    for (const std::string& s : c.said) EXPECT_THAT(r.out, HasSubstr(s));
    // No hidden files in the folder, no file named from the name.
    EXPECT_EQ(sage_test::tree(dir / "data"), std::set<std::string>{"basedata.har"});
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find("xxxx"), std::string::npos) << e.path();
  }
}

// A disk that fills as the run writes (a small disk of the run's own, of 16 or 64 KB, part
// of it taken first): the write that fails is reported as a failed write naming its file,
// standard error says what became of a LOG file, no result of the simulation and no LOG
// file is left half-written, and a complete Solution file kept is said kept.
TEST_F(SageBadInputs, AFullDiskIsReportedAsAFailedWriteAndKeepsOnlyCompleteOutputs) {
  std::string long_head;  // a temporary log longer than the room on the LOG file's disk
  for (int i = 1; i <= 300; ++i) long_head += "! comment line " + std::to_string(i) + " of a long Command file\n";
  const std::string on_disk = "updated file BASEDATA = disk/sim.upd ;\nfile SUMMARY = disk/sim_summary.har ;\n"
                              "solution file = disk/sim ;\n";
  const auto cmf = [](const std::string& head, const std::string& log, const std::string& files) {
    return head + log + "auxiliary files = sage ;\nfile BASEDATA = data/basedata.har ;\n" + files +
           "verbal description = a full disk ;\nmethod = euler ;\nsteps = 2 ;\n"
           "exogenous xbar a t cpi ;\nrest endogenous ;\nshock xbar(\"fac1\") = 10 ;\n";
  };
  const fs::path disk = dir / "disk";
  const struct {
    const char* what;
    std::string cmf;
    size_t size, fill;
    std::vector<std::string> said, said_on_stderr;
    std::vector<std::string> left;  // the LOG, Solution and SLC files left on the disk
  } cases[] = {
      {"the LOG file cannot take the temporary log",
       cmf(long_head, "log file = disk/sim.log ;\n",
           "updated file BASEDATA = sim.upd ;\nfile SUMMARY = sim_summary.har ;\n"),
       16 * 1024, 10000,
       {" %% Error writing file \"" + (disk / "sim.log").string() + "\":"},
       {" %% Error writing the LOG file " + (disk / "sim.log").string() + ": No space left on device: its output is in "},
       {}},
      {"the updated data cannot be written", cmf("", "log file = yes ;\n", on_disk), 64 * 1024, 51500,
       {" %% Error writing file \"" + (disk / "sim.upd").string() + "\":"},
       {},
       {}},
      {"the SLC file cannot be written after the Solution file", cmf("", "log file = yes ;\n", on_disk), 64 * 1024,
       22000,
       {" %% Error writing file \"" + (disk / "sim.slc").string() + "\":",
        " (Complete file '" + (disk / "sim.sl4").string() + "' kept.)"},
       {},
       {"sim.sl4"}},
  };
  fs::create_directories(disk);
  fs::create_directories(dir / "temp");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "sim.cmf") << c.cmf;
    const small_disk::run_result r = small_disk::run(SAGE_BINARY, dir, disk, {"-cmf", "sim.cmf"}, c.size, c.fill,
                                                     {"TEMP=" + (dir / "temp").string()});
    if (r.exit_code == small_disk::refused) GTEST_SKIP() << "no user namespace for a disk of the test's own";
    EXPECT_EQ(r.exit_code, 1) << r.out;
    for (const std::string& s : c.said) EXPECT_THAT(r.out, HasSubstr(s));
    for (const std::string& s : c.said_on_stderr) EXPECT_THAT(r.err, HasSubstr(s));
    EXPECT_THAT(r.out, Not(HasSubstr("E-Error in read")));
    std::vector<std::string> left;
    for (const std::string& f : r.left)
      if (f.ends_with(".log") || f.ends_with(".sl4") || f.ends_with(".slc")) left.push_back(f);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left);
  }
}

// Debug option 14 (every READ and every FORMULA), from the Command file or the command
// line, cannot run on the preliminary pass: the run stops there as an internal error,
// before any statement of the pass, and leaves no results.
TEST_F(SageBadInputs, DebugOption14StopsAtThePreliminaryPass) {
  const struct {
    const char* statement;
    std::vector<std::string> words;
  } cases[] = {{"debug options = 14 ;", {}}, {"", {"-deb=14"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    std::ofstream(dir / "sim.cmf", std::ios::binary) << command_file(c.statement);
    std::vector<std::string> args{"-cmf", "sim.cmf"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    const e2e::run_result r = run(args);
    EXPECT_EQ(r.exit_code, 4) << r.out;
    const size_t pass0 = r.out.find("--->  Beginning the preliminary pass");
    ASSERT_NE(pass0, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" (ERROR RETURN FROM ROUTINE:MZRFTD)\n (E-PRELIM/DOALLI problem)\n", pass0),
              std::string::npos) << r.out;
    EXPECT_THAT(r.out, Not(HasSubstr("Beginning pass number 1")));
    EXPECT_FALSE(fs::exists(dir / "sim.sl4"));
  }
}

// A simulation that asks to share memory (only the MA48 route reads the statement) is
// refused at set-up as the user's error naming the statement, before its first pass; a
// servants statement is ignored first, as under any sharing of memory.
TEST_F(SageBadInputs, SharedMemoryIsRefusedInASimulation) {
  const std::string ignored =
      "  %% INFORMATION. Ignoring servants statement in Command file since are sharing memory. [Will not be a master.]\n";
  const struct {
    const char* statements;
    const char* steps;
    bool servants;
  } cases[] = {{"QuorlanLU = no ;\nshare_memory = yes ;", "2", false},
               {"QuorlanLU = no ;\nshare_memory = yes ;", "2 4 6", false},
               {"QuorlanLU = no ;\nshare_memory = yes ;\nshare_memory = no_coeff ;\nservants = 2 ;", "2 4 6", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.statements) + " steps " + c.steps);
    const e2e::run_result r = run_with(command_file(c.statements, c.steps));
    EXPECT_EQ(r.exit_code, 1) << r.out;
    const size_t refused = r.out.find("\n  %% A simulation cannot share memory in this program.\n    Remove the statement "
                                      "\"share_memory = yes ;\" from your Command file.\n");
    ASSERT_NE(refused, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" (E-share_memory not possible in a simulation)\n", refused), std::string::npos) << r.out;
    const size_t servants = r.out.find(ignored);
    EXPECT_EQ(servants != std::string::npos, c.servants) << r.out;
    if (c.servants) {
      EXPECT_LT(servants, refused);
    }
    EXPECT_THAT(r.out, Not(HasSubstr("Beginning the preliminary pass")));
    EXPECT_THAT(r.out, Not(HasSubstr("internal program error")));
    EXPECT_FALSE(fs::exists(dir / "sim.sl4"));
  }
}

// A damaged count of a character header that the run copies into the updated data (or
// reads as a set's elements): the file is refused naming it and the header; the results
// go. The updated data stay, said possibly incomplete when the copy had begun, except
// after an extrapolation, whose copy half done is deleted and said so.
TEST_F(SageBadInputs, DamagedCharacterHeaderIsNotCopied) {
  const std::vector<char> sound = [&] {
    std::ifstream in(dir / "data" / "basedata.har", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }();
  // The first data record of a header: after its name record (12 bytes) and main record
  // (100 bytes, a 92-byte payload), its payload holds 4 blanks, the records to come, the
  // total and its own count of strings.
  const auto field_at = [&](const std::string& header, int32_t field) {
    const std::string at(header);
    const auto p = std::search(sound.begin(), sound.end(), at.begin(), at.end()) - sound.begin();
    return static_cast<size_t>(p - 4 + 12 + 100 + 4 + 4 + 4 * field);
  };
  const struct {
    const char* header;
    int32_t field;  // 0 records to come, 1 total, 2 count
    int32_t value;
    bool copied;  // found while copying it into the updated data
    const char* steps;
  } cases[] = {{"FIN ", 1, 148, true, "2"}, {"LAB ", 0, 2, false, "2"}, {"COM ", 1, 2, true, "2"},
               {"FIN ", 1, 148, true, "2 4"}, {"LAB ", 0, 2, false, "2 4"}};
  const std::string updated = (dir / "sim.upd").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.header) + " steps " + c.steps);
    std::vector<char> damaged = sound;
    std::memcpy(damaged.data() + field_at(c.header, c.field), &c.value, 4);
    std::ofstream(dir / "data" / "basedata.har", std::ios::binary).write(damaged.data(),
                                                                        static_cast<std::streamsize>(damaged.size()));
    fs::remove(dir / "sim.upd");
    const e2e::run_result r = run_with(command_file("", c.steps));
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_THAT(r.out, HasSubstr("reading file \"" + fs::weakly_canonical(dir / "data" / "basedata.har").string() + "\""));
    EXPECT_THAT(r.out, HasSubstr("at header \"" + std::string(c.header, 3) + "\""));
    const bool extrapolated = std::string(c.steps) != "2";
    const bool deleted = c.copied && extrapolated;
    EXPECT_EQ(fs::exists(dir / "sim.upd"), !deleted);
    EXPECT_EQ(r.out.find("sim.upd'\n     was being written when the run stopped; it may be incomplete.") !=
                  std::string::npos,
              c.copied && !extrapolated)
        << r.out;
    EXPECT_EQ(r.out.find(" (Incomplete file '" + updated + "' deleted.)") != std::string::npos, deleted) << r.out;
    EXPECT_FALSE(fs::exists(dir / "sim.sl4"));
  }
}

// A value of the data that is not a number: refused where it is read, naming the
// coefficient, the header and the file (not found later as an invalid operation).
TEST_F(SageBadInputs, ValueReadThatIsNotANumberIsNamed) {
  std::vector<char> bytes = [&] {
    std::ifstream in(dir / "data" / "basedata.har", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }();
  // Header "PTAX" is the file's last: its last record holds 4 blanks, the records to come
  // and the values.
  const std::string name("\x04\0\0\0PTAX\x04\0\0\0", 12);
  ASSERT_NE(std::search(bytes.begin(), bytes.end(), name.begin(), name.end()), bytes.end());
  int32_t last_length = 0;
  std::memcpy(&last_length, bytes.data() + bytes.size() - 4, 4);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(bytes.data() + bytes.size() - 4 - last_length + 8, &nan, 4);
  std::ofstream(dir / "data" / "basedata.har", std::ios::binary).write(bytes.data(),
                                                                      static_cast<std::streamsize>(bytes.size()));
  const e2e::run_result r = run_with(command_file(""));
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_THAT(r.out, HasSubstr(" %% A value of coefficient \"POWTAX\" read from header \"PTAX\" of file"));
  EXPECT_THAT(r.out, HasSubstr("basedata.har\" is not a number (NaN): element 1 of the coefficient."));
  EXPECT_THAT(r.out, HasSubstr("E-Value read is not a number"));
  EXPECT_THAT(r.out, Not(HasSubstr("QDLU analysis")));
}

// A LOG file that cannot be opened: said on standard error with the reason, no empty
// file left under its name.
TEST_F(SageBadInputs, LogFileThatCannotBeOpenedIsSaidOnStandardError) {
  fs::create_directories(dir / "folder");
  for (const std::string& name : {std::string("nodir/run.log"), std::string("folder")}) {
    SCOPED_TRACE(name);
    std::string text = command_file("");
    text.replace(text.find("log file = yes ;"), 16, "log file = " + name + " ;");
    const e2e::run_result r = run_with(text);
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_THAT(r.out, HasSubstr("E-Unable to open log file"));
    EXPECT_THAT(r.err, HasSubstr(" %% Unable to open the LOG file " + name + ": "));
    EXPECT_FALSE(fs::exists(dir / "nodir"));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
  }
}

// A run from the files of an earlier run: files given as its SLC file that are not one are
// named, with what they are; statements that have no effect there are said to have none.
TEST_F(SageBadInputs, RunFromEarlierFiles) {
  const e2e::run_result saved = run_with(command_file("equations file = eqs ;"), "first.cmf");
  ASSERT_EQ(saved.exit_code, 0) << saved.out;
  std::ofstream(dir / "empty.slc").flush();
  fs::copy_file(dir / "eqs.eq4", dir / "equations.slc");
  fs::copy_file(dir / "first.sl4", dir / "solution.slc");
  const struct {
    const char* file;
    const char* what;
    const char* text;
  } cases[] = {
      {"empty", "it is empty (it holds no header).", "E-Not an SLC file"},
      {"equations", "it has no header \"SSZ\" (it is not an SLC file).", "E-Not an SLC file"},
      {"solution", "it is a Solution file (it holds the results of a simulation).", "E-Solution file given as SLC file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const e2e::run_result r =
        run_with(command_file("use equations file eqs ;\nuse slc file " + std::string(c.file) + " ;"));
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_THAT(r.out, HasSubstr(" %% The SLC file \"" + (dir / (std::string(c.file) + ".slc")).string() +
                                 "\" cannot be used:"));
    EXPECT_THAT(r.out, HasSubstr(c.what));
    EXPECT_THAT(r.out, HasSubstr(c.text));
  }
  // Beside "use equations file", "equations file =" writes nothing, and the logical files
  // are not opened: said, not silent.
  const e2e::run_result r =
      run_with(command_file("use equations file eqs ;\nuse slc file first ;\nequations file = other ;"));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr(" %%WARNING. The Command-file statement \"equations file = ... ;\" has no effect beside"));
  for (const char* file : {"BASEDATA", "SUMMARY"})
    EXPECT_THAT(r.out, HasSubstr(" %%WARNING. The Command-file statement \"file " + std::string(file) +
                                 " = ... ;\" has no effect: this run starts from the Equations and SLC files of an "
                                 "earlier run."));
  EXPECT_FALSE(fs::exists(dir / "other.eq4"));
}

// Inputs whose stop must say which file or statement is at fault: data that are no
// header-array file, a shock too large for the right-hand sides of a step or for the
// updated data, a damaged mapping header and a Command-file line cut at its limit.
TEST_F(SageBadInputs, StopsNameTheFileOrStatementAtFault) {
  const std::string sound = command_file("");
  const auto with = [&](std::string_view from, std::string_view to) {
    std::string t = sound;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  std::ofstream(dir / "empty.har").flush();
  // The data with a mapping header of one string more than the set it maps from.
  std::string msec = e2e::slurp(dir / "data" / "basedata.har");
  const size_t main_record = har_bytes::records_of(msec, "MSEC").at(1) + 4;
  ASSERT_TRUE(har_bytes::patch_record(msec, "MSEC", 1, 84, har_bytes::i32(har_bytes::get_i32(msec, main_record + 84) + 1)));
  std::ofstream(dir / "msec.har", std::ios::binary) << msec;
  const struct {
    const char* name;
    std::string cmf;
    std::vector<std::string> said;
  } cases[] = {
      {"data from /dev/zero", with("data/basedata.har", "/dev/zero"),
       {" %% Header \"COM\" is not on file \"/dev/zero\", which holds no header (it is empty or not a header-array "
        "file)."}},
      {"empty data file", with("data/basedata.har", "empty.har"),
       {" %% Header \"COM\" is not on file \"" + (dir / "empty.har").string() + "\", which holds no header"}},
      {"shock of 1e38", with("= 10 ;", "= 1e38 ;"),
       {" %% The right-hand sides of the equations of this step are too large to hold:",
        "  given to component 1 of variable \"xbar\".",
        "  (The statement \"shock xbar(\"fac1\") = 1e38 ;\" of the Command file shocks it.)",
        "E-Shocks too large for the right-hand sides"}},
      // Small enough for the right-hand sides, too large for the data the results update.
      {"shock of 30 digits", with("= 10 ;", "= 1" + std::string(29, '0') + " ;"),
       {" %% The updated data would hold values too large to hold:", "  given to component 1 of variable \"xbar\".",
        "  (The statement \"shock xbar(\"fac1\") = 1" + std::string(29, '0') + " ;\" of the Command file shocks it.)",
        "E-Shocks too large for the updated data"}},
      {"mapping header of one string more", with("data/basedata.har", "msec.har"),
       {"  Expected 3 strings at header 'MSEC' but found 4.", "  (The file is '" + (dir / "msec.har").string() + "'.)",
        "E-Unexpected number of strings"}},
      // A line read up to its 512th character: the statement text beyond is lost, said at
      // the line with its number before the errors that follow.
      {"line of more than 512 characters", with("rest endogenous ;", std::string(520, ' ') + "rest endogenous ;"),
       {" %%WARNING. Line 11 of the Command file \"sim.cmf\" has 537 characters: only its first 512 are read.",
        "E-Closure incomplete"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const e2e::run_result r = run_with(c.cmf);
    EXPECT_EQ(r.exit_code, 1) << r.out;
    for (const std::string& s : c.said) EXPECT_THAT(r.out, HasSubstr(s));
    EXPECT_THAT(r.out, Not(HasSubstr("internal program error")));
    EXPECT_FALSE(fs::exists(dir / "sim.sl4"));
    // The updated data file stays as the start of the run made it, empty.
    EXPECT_EQ(fs::file_size(dir / "sim.upd"), 0u);
  }
}

// Damaged Equations and SLC files of an earlier run: each is refused as the user's error,
// naming the file and the header at fault, never as an internal error, and the run's
// results go.
TEST_F(SageBadInputs, DamagedFilesOfAnEarlierRunAreNamed) {
  const e2e::run_result saved = run_with(command_file("equations file = eqs ;"), "first.cmf");
  ASSERT_EQ(saved.exit_code, 0) << saved.out;
  const std::string eqs = e2e::slurp(dir / "eqs.eq4"), slc = e2e::slurp(dir / "first.slc"),
                    sl4 = e2e::slurp(dir / "first.sl4");
  // The Equations file of the model on data of 4 commodities.
  fs::create_directories(dir / "data4");
  auxwriter::write_input_files(auxwriter::sage_data({4, 2, 2, 1}, "basedata.har"), dir / "data4");
  std::string four = command_file("equations file = eqs4 ;");
  four.replace(four.find("data/basedata.har"), 17, "data4/basedata.har");
  ASSERT_EQ(run_with(four, "four.cmf").exit_code, 0);
  const std::string eqs4 = e2e::slurp(dir / "eqs4.eq4"), slc4 = e2e::slurp(dir / "four.slc");
  using damage = std::function<void(std::string&)>;
  // The first size of a header's main record (its second record, the sizes from byte 84 of
  // its payload), as the file has it and changed by `by`: the header then says it holds
  // that many values.
  const auto size_of = [](const std::string& f, std::string_view header, size_t k = 0) {
    return har_bytes::get_i32(f, har_bytes::records_of(f, header).at(1) + 4 + 84 + 4 * k);
  };
  const auto resized = [&](std::string_view header, int32_t by, size_t k = 0) {
    return damage([=](std::string& f) {
      ASSERT_TRUE(har_bytes::patch_record(f, header, 1, 84 + 4 * k, har_bytes::i32(size_of(f, header, k) + by)))
          << header;
    });
  };
  const int32_t sets = size_of(slc, "ELAD"), variables = size_of(eqs, "VNCP"), entries = size_of(eqs, "RPOS");
  // What the reader of a header of a given number of values says of one that holds another.
  const auto counts_said = [](std::string_view header, const char* file, int32_t n, int32_t expected) {
    return std::vector<std::string>{" %% Header \"" + std::string(header) + "\" of file \"",
                                    std::string(file) + "\" has " + std::to_string(n) + " values, expected " +
                                        std::to_string(expected) + " (the file is damaged).",
                                    "E-Header " + std::string(header) + " has the wrong number of values"};
  };
  // The first value of an integer or real header (its data record is the header's third).
  const auto first_value = [](std::string_view header, const std::string& bytes) {
    return damage([=](std::string& f) { ASSERT_TRUE(har_bytes::patch_record(f, header, 2, 32, bytes)) << header; });
  };
  const auto without = [](std::string_view header) {
    return damage([=](std::string& f) { ASSERT_TRUE(har_bytes::remove_header(f, header)) << header; });
  };
  const damage xxwt_4b = [](std::string& f) { ASSERT_TRUE(har_bytes::patch_record(f, "XXWT", 2, 16, "4b")); };
  const struct {
    const char* name;
    const char* file;  // the file damaged
    damage change;
    std::vector<std::string> said;
  } cases[] = {
      {"SSZ above SZUB", "first.slc", first_value("SSZ ", har_bytes::i32(4)),
       {"its header \"SSZ\" gives set 1 (COM) 4 elements, more than its upper bound 3 in header \"SZUB\".",
        "E-SZUBF/SSZ problem"}},
      {"SZUB below SSZ", "first.slc", first_value("SZUB", har_bytes::i32(2)),
       {"its header \"SSZ\" gives set 1 (COM) 3 elements, more than its upper bound 2 in header \"SZUB\".",
        "E-SZUBF/SSZ problem"}},
      {"SSZ 0", "first.slc", first_value("SSZ ", har_bytes::i32(0)),
       {"its header \"STEL\" holds 10 names but the known sets of header \"SSZ\" have 7 elements.",
        "E-Header SSZ of SLC file damaged"}},
      {"SSZ -1", "first.slc", first_value("SSZ ", har_bytes::i32(-1)),
       {"its header \"SSZ\" gives set 1 (COM), whose elements are known, the size -1.",
        "E-Header SSZ of SLC file damaged"}},
      {"ELAD -7", "first.slc", first_value("ELAD", har_bytes::i32(-7)),
       {"the elements of set 1 (COM) (3 from position -7 of header \"ELAD\") do not lie among the 10 names of header "
        "\"STEL\".",
        "E-Header ELAD or SSZ of SLC file damaged"}},
      {"SLC without STNM", "first.slc", without("STNM"),
       {"it has no header \"STNM\" (it is damaged).", "E-Header STNM not on SLC file"}},
      {"SLC with XXWT 4b", "first.slc", xxwt_4b,
       {"first.slc\" is damaged: its header \"XXWT\" says \"4b\"", "E-Header XXWT damaged"}},
      {"Equations without NONZ", "eqs.eq4", without("NONZ"),
       {"it has no header \"NONZ\" (it is damaged, or not an Equations file).", "E-Header NONZ not on Equations file"}},
      {"Equations without CPTR", "eqs.eq4", without("CPTR"), {"E-Header CPTR not on Equations file"}},
      {"Equations without RPOS", "eqs.eq4", without("RPOS"), {"E-Header RPOS not on Equations file"}},
      {"Equations without VARS", "eqs.eq4", without("VARS"), {"E-Header VARS not on Equations file"}},
      {"SLC without a coefficient's values", "first.slc", without("0003"),
       {"first.slc\":", " There is no header \"0003\" on the file.", "E-HEADER NOT FOUND"}},
      {"Equations without MODL", "eqs.eq4", without("MODL"),
       {"eqs.eq4\":", " There is no header 'MODL' on the file.", "E-HEADER NOT FOUND"}},
      {"Equations without EQNM", "eqs.eq4", without("EQNM"), {"E-Header EQNM not on Equations file"}},
      // Without XXWT the file reads as the older sequential form: what it then says it holds
      // cannot be on it.
      {"Equations without XXWT", "eqs.eq4", without("XXWT"),
       {"eqs.eq4 counts more variables than the file holds", "E-Header VARS of "}},
      {"Equations with XXWT 4b", "eqs.eq4", xxwt_4b,
       {"eqs.eq4\" is damaged: its header \"XXWT\" says \"4b\"", "E-Header XXWT damaged"}},
      {"Equations with NaN", "eqs.eq4", first_value("NONZ", har_bytes::f32(std::numeric_limits<float>::quiet_NaN())),
       {" %% Value 1 of header \"NONZ\" is not a number.", "E-Header NONZ holds a value that is not a number"}},
      {"Equations file of other sizes", "eqs.eq4", [&](std::string& f) { f = eqs4; },
       {"eqs.eq4\": 14 variables, 50 equations and 61 columns; the sets of the SLC file \"",
        "first.slc\" give the model 14, 36 and 45.)", "E-Eq file not compatible with Auxiliary files"}},
      {"Solution file as Equations file", "eqs.eq4", [&](std::string& f) { f = sl4; },
       {"it is a Solution file (it holds the results of a simulation).", "E-Solution file given as Equations file"}},
      // A header of one value more or fewer than the file's other headers give it: the
      // whole message, file, header and counts, before the stop.
      {"ELAD one value more", "first.slc", resized("ELAD", 1), counts_said("ELAD", "first.slc", sets + 1, sets)},
      {"ELAD one value fewer", "first.slc", resized("ELAD", -1), counts_said("ELAD", "first.slc", sets - 1, sets)},
      {"VNCP one value more", "eqs.eq4", resized("VNCP", 1),
       counts_said("VNCP", "eqs.eq4", variables + 1, variables)},
      {"RPOS one value more", "eqs.eq4", resized("RPOS", 1),
       {" %% Header \"RPOS\" holds " + std::to_string(entries + 1) +
            " values, one for each value of header \"NONZ\", which holds " + std::to_string(entries) + ".",
        "E-Header RPOS of Equations file has the wrong size"}},
      {"RPOS one value fewer", "eqs.eq4", resized("RPOS", -1),
       {" %% Header \"RPOS\" holds " + std::to_string(entries - 1) +
            " values, one for each value of header \"NONZ\", which holds " + std::to_string(entries) + ".",
        "E-Header RPOS of Equations file has the wrong size"}},
      {"VARS strings of 16 characters", "eqs.eq4", resized("VARS", 1, 1),
       {" The data of header 'VARS' do not fit the array given for them.",
        "eqs.eq4'; its strings have 16 characters, at most 15 are expected.)", "E-Header data do not fit the array"}},
      // The SLC file of the model on other data: the sizes its sets give the model are not
      // those of the Equations file, and both files are named.
      {"SLC file of other sizes", "first.slc", [&](std::string& f) { f = slc4; },
       {"eqs.eq4\": 14 variables, 36 equations and 45 columns; the sets of the SLC file \"",
        "first.slc\" give the model 14, 50 and 61.)",
        "  The two files are not of the same earlier run, or of the same model and data.",
        "E-Eq file not compatible with Auxiliary files"}},
      // A set of the model renamed on the SLC file: its name would become the label of the
      // updated data.
      {"SLC with a set renamed", "first.slc",
       [](std::string& f) { ASSERT_TRUE(har_bytes::patch_record(f, "STNM", 2, 16, "CXM")); },
       {"its header \"STNM\" names set 1 \"CXM\", where the model has \"COM\".",
        "E-Set names on SLC file differ from the model's"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string damaged = std::string(c.file) == "eqs.eq4" ? eqs : slc;
    c.change(damaged);
    std::ofstream(dir / "eqs.eq4", std::ios::binary) << (std::string(c.file) == "eqs.eq4" ? damaged : eqs);
    std::ofstream(dir / "first.slc", std::ios::binary) << (std::string(c.file) == "first.slc" ? damaged : slc);
    const e2e::run_result r = run_with(command_file("use equations file eqs ;\nuse slc file first ;"));
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_THAT(r.out, HasSubstr((dir / c.file).string()));
    for (const std::string& s : c.said) EXPECT_THAT(r.out, HasSubstr(s));
    EXPECT_THAT(r.out, Not(HasSubstr("internal program error")));
    for (const char* f : {"sim.sl4", "sim.slc"}) EXPECT_FALSE(fs::exists(dir / f)) << f;
    // The updated data file stays as the start of the run made it, empty.
    EXPECT_EQ(fs::file_size(dir / "sim.upd"), 0u);
  }
}

}  // namespace

namespace {

// The end of the run files of the whole run below, wrapped to fill the disk once the data
// outputs are complete.
void (*end_of_run_files)(bool, std::string&) = nullptr;
void full_disk_for_the_solution_file(bool isextp, std::string& errmes) {
  end_of_run_files(isextp, errmes);
  unit_io::faults.full_file = "sim.sl4";
  unit_io::faults.flush_errno = ENOSPC;
}

// The whole sage program in-process, with the unit layer's full disk at the Solution file's
// close: the results it deletes are said deleted; the data outputs, settled by the end of
// the run before, stay as they are, unsaid.
class SageFullDiskAtTheEnd : public kopa_test::run_state {
 protected:
  void SetUp() override {
    run_state::SetUp();
    dir = kopa_test::make_test_dir("sage_full_disk");
    fs::create_directories(dir / "data");
    fs::copy_file(sage_test::models_sage / "data" / "basedata.har", dir / "data" / "basedata.har");
    old_cwd = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    set_command_line(std::vector<std::string>{});
    fs::current_path(old_cwd);
    run_state::TearDown();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir, old_cwd;
};

TEST_F(SageFullDiskAtTheEnd, DeletedResultsAreSaidDeletedAndTheDataOutputsKept) {
  std::ofstream(dir / "sim.cmf") << "auxiliary files = sage ;\nfile BASEDATA = data/basedata.har ;\n"
                                    "updated file BASEDATA = sim.upd ;\nfile SUMMARY = sim_summary.har ;\n"
                                    "verbal description = a full disk ;\nmethod = euler ;\nsteps = 2 ;\n"
                                    "exogenous xbar a t cpi ;\nrest endogenous ;\nshock xbar(\"fac1\") = 10 ;\n";
  set_command_line({"-cmf", "sim.cmf"});
  const kopa_test::outcome r = kopa_test::expect_captured_stop([&] {
    model_fresh_run(sage_model());
    qdjobs::sleeper = [](int32_t) {};  // tries again at once
    end_of_run_files = run_services.mzcdfe;
    run_services.mzcdfe = &full_disk_for_the_solution_file;
    model_run();
  });
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_THAT(r.out, HasSubstr("No space left on device"));
  for (const char* f : {"sim.sl4", "sim.slc"}) {
    EXPECT_THAT(r.out, HasSubstr(" (Incomplete file '" + (dir / f).string() + "' deleted.)")) << f;
    EXPECT_FALSE(fs::exists(dir / f)) << f;
  }
  EXPECT_THAT(r.out, Not(HasSubstr("Retained (possibly incomplete)")));
  for (const char* f : {"sim.upd", "sim_summary.har"}) {
    EXPECT_THAT(r.out, Not(HasSubstr((dir / f).string() + "' deleted.)"))) << f;
    EXPECT_TRUE(fs::exists(dir / f)) << f;
  }
}

}  // namespace

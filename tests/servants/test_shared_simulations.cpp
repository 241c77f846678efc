// Simulations shared with servants, each against the same simulation run alone: the run
// alone in one folder, the master (the same Command file, "-serv1" or "-serv2" on the
// command line) in another of the same name length, and every file the run alone leaves
// compared with the master's, header by header for header-array files and line by line
// for text files, dates, times and the folders' names masked. Every file written in the
// master's folder is one the run alone writes there too, as often: the servants write only
// in their own folders. The master rule of a model with complementarities stops the run at
// set-up, leaving no output file.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../e2e/run_kopa.h"
#include "../sage/sage_run_fixture.h"
#include "../support/har_bytes.h"
#include "../support/har_units.h"
#include "../support/scoped_env.h"
#include "../support/slurm_cluster.h"
#include "core/fixed_field.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/labelled_v3.h"
#include "servants/servant_side.h"

namespace {

namespace fs = std::filesystem;

// The files written in folders (not their subfolders): every close after writing and every
// file moved into them, counted by name relative to the top folder.
class written_files {
 public:
  written_files(const fs::path& top, const std::vector<std::string>& folders) : fd_(inotify_init1(IN_NONBLOCK)) {
    for (const std::string& f : folders) {
      const int wd = inotify_add_watch(fd_, (top / f).c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
      if (wd >= 0) folders_[wd] = f;
    }
  }
  written_files(const written_files&) = delete;
  written_files& operator=(const written_files&) = delete;
  ~written_files() { close(fd_); }
  bool ok() const { return fd_ >= 0 && !folders_.empty() && !overflow_; }

  // The counts of the events so far.
  std::map<std::string, int> take() {
    std::map<std::string, int> counts;
    alignas(inotify_event) char buf[65536];
    for (;;) {
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->mask & IN_Q_OVERFLOW) overflow_ = true;
        if (e->len > 0 && !(e->mask & IN_ISDIR)) {
          const std::string& f = folders_[e->wd];
          ++counts[(f == "." ? "" : f + "/") + e->name];
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return counts;
  }

 private:
  int fd_;
  std::map<int, std::string> folders_;
  bool overflow_ = false;
};

// Dates, times and the run's folder name masked, and the command line's word for the
// servants blanked (the Solution file records the command line).
std::string masked(std::string s, const std::string& folder) {
  for (size_t at = s.find(folder); at != std::string::npos; at = s.find(folder, at)) s.replace(at, folder.size(), "<run>");
  for (const std::string word : {" -serv1", " -serv2"})
    for (size_t at = s.find(word); at != std::string::npos; at = s.find(word, at)) s.replace(at, word.size(), word.size(), ' ');
  static const std::regex patterns[] = {
      std::regex(R"(\d{1,2}:\d{2}:\d{2}(\.\d+)?)"),
      std::regex(R"(\d{1,2}-(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d{4})"),
      std::regex(R"(\d{4}-\d{2}-\d{2})")};
  for (const std::regex& p : patterns) s = std::regex_replace(s, p, "<when>");
  return s;
}

// The headers of a header-array file in their order: name, the bytes of its records.
std::vector<std::pair<std::string, std::string>> headers(const std::string& file) {
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t at = 0; at + 4 <= file.size();) {
    const auto n = static_cast<size_t>(har_bytes::get_i32(file, at));
    if (at + 8 + n > file.size()) {
      out.emplace_back("<bad>", file.substr(at));
      break;
    }
    const std::string body = file.substr(at + 4, n);
    if (n == 4) out.emplace_back(body, "");
    else if (out.empty()) out.emplace_back("<head>", body);
    else out.back().second += body;
    at += 8 + n;
  }
  return out;
}

bool is_header_array(const fs::path& p) {
  static const std::vector<std::string> kinds{".sl4", ".slc", ".upd", ".har", ".udc", ".avc", ".eq4"};
  return std::find(kinds.begin(), kinds.end(), p.extension().string()) != kinds.end();
}

// Every file a servant opened for writing, as its LOG file (appended to its master's)
// names it: the servant k of each section, and the names.
std::vector<std::pair<int, std::string>> servant_writes(const std::string& master_log) {
  std::vector<std::pair<int, std::string>> out;
  std::istringstream in(master_log);
  const std::string begin = "&&& SERVANT LOG && Begin servant log file for multi-step calculation number ";
  const std::string end = "&&& SERVANT LOG && End of servant log file";
  int k = 0;
  bool opened = false;
  for (std::string line; std::getline(in, line);) {
    if (const size_t at = line.find(begin); at != std::string::npos) k = std::stoi(line.substr(at + begin.size()));
    if (line.find(end) != std::string::npos) k = 0;
    if (k == 0) continue;
    if (line.find("(Opened new ") != std::string::npos || line.find("(Opened, for writing,") != std::string::npos)
      opened = true;
    const size_t q = line.find('\'');
    if (opened && q != std::string::npos) {
      out.emplace_back(k, line.substr(q + 1, line.find('\'', q + 1) - q - 1));
      opened = false;
    }
  }
  return out;
}

// The subinterval headings of each servant's LOG file appended to its master's, with the
// subinterval the master headed last before it ("" when the run heads none).
struct servant_headings {
  int servant;
  std::string masters;
  std::vector<std::string> own;
};
std::vector<servant_headings> headings_of_servants(const std::string& master_log) {
  static const std::regex heading(R"(\+\+\+>  Beginning subinterval number (\d+)\.)");
  const std::string begin = "&&& SERVANT LOG && Begin servant log file for multi-step calculation number ";
  const std::string end = "&&& SERVANT LOG && End of servant log file";
  std::vector<servant_headings> out;
  std::string masters;
  bool in_servant = false;
  std::istringstream in(master_log);
  for (std::string line; std::getline(in, line);) {
    if (const size_t at = line.find(begin); at != std::string::npos) {
      out.push_back({std::stoi(line.substr(at + begin.size())), masters, {}});
      in_servant = true;
    } else if (line.find(end) != std::string::npos) {
      in_servant = false;
    } else if (std::smatch m; std::regex_search(line, m, heading)) {
      if (in_servant) out.back().own.push_back(m[1]);
      else masters = m[1];
    }
  }
  return out;
}

struct shared_case {
  const char* name;
  const char* program;   // sage, sage_cp, sagenwt or sage_txt
  const char* example;   // the Command file of models/sage
  const char* servants;  // -serv1 or -serv2
  const char* more;      // statements added to the Command file
  const char* stop;      // the master's stop at set-up (nullptr: the results of the run alone)
  // Displays at every step: the master's Display file holds those of the steps it does,
  // the run alone's first (a servant does no displays).
  bool displays_at_all_steps = false;
  // The simulation runs alone, the INFORMATION line saying why.
  const char* alone_because = nullptr;
  // The example's Command file changed before `more` is added.
  std::string (*edit)(std::string) = nullptr;
};
std::ostream& operator<<(std::ostream& os, const shared_case& c) { return os << c.name; }

constexpr const char* subtotals = "subtotal xbar = more of factor 1 ;\nsubtotal a t = technology and tax ;\n";

// The Newton example as a Gragg simulation in 2, 4 and 6 steps that reports the Newton
// errors of every pass (a servant's from the base point of its master's first step).
std::string gragg_reporting_newton_errors(std::string cmf) {
  const auto replace = [&](const std::string& from, const std::string& to) {
    const size_t at = cmf.find(from);
    if (at != std::string::npos) cmf.replace(at, from.size(), to);
  };
  replace("method = newton ;", "method = gragg ;\nreport newton errors = a ;");
  replace("steps = 2 ;", "steps = 2 4 6 ;");
  for (size_t at = cmf.find("\nnewton "); at != std::string::npos; at = cmf.find("\nnewton "))
    cmf.erase(at, cmf.find('\n', at + 1) - at);
  return cmf;
}

// The example in two calculations, of 2 and 4 steps.
std::string two_calculations(std::string cmf) {
  const std::string steps = "steps = 2 4 6 ;";
  if (const size_t at = cmf.find(steps); at != std::string::npos) cmf.replace(at, steps.size(), "steps = 2 4 ;");
  return cmf;
}

// The Newton example over two subintervals: the servants of the second measure the
// Newton errors from the start of the simulation, as the run alone does.
std::string gragg_reporting_newton_errors_over_subintervals(std::string cmf) {
  return gragg_reporting_newton_errors(std::move(cmf)) + "\nsubintervals = 2 ;\n";
}

// The Newton example in Euler calculations of 2, 4 and 6 steps under automatic accuracy,
// strict enough that the first two subintervals are redone (six in all): the servants of
// a redone subinterval start from the state of the simulation before it.
std::string euler_reporting_newton_errors_under_automatic_accuracy(std::string cmf) {
  cmf = gragg_reporting_newton_errors(std::move(cmf));
  const std::string gragg = "method = gragg ;";
  if (const size_t at = cmf.find(gragg); at != std::string::npos) cmf.replace(at, gragg.size(), "method = euler ;");
  return cmf + "\nautomatic accuracy = yes ;\naccuracy figures = 5 ;\naccuracy criterion = both ;\n";
}

// The token line of the master's run that a servant's files end with, from its job file.
std::string token_line(const fs::path& folder) {
  constexpr int32_t unit = 95;
  kopa_test::open_har(unit, folder / "servant-job.ms0");
  std::vector<std::string> token(1, std::string(128, ' '));
  std::string lname(70, ' '), e(70, ' ');
  getcvc(unit, "MTOK", token, 1, 1, 1, 128, lname, e);
  kopa_test::close_har(unit);
  EXPECT_NE(e[0], 'E') << e;
  return "run " + std::string(fixed_field::rtrim(token[0])) + "\n";
}

class SharedSimulations : public sage_test::sage_run, public testing::WithParamInterface<shared_case> {
 protected:
  // A folder for one run: the example's Command file (as sim.cmf, with more) and data.
  fs::path folder(const std::string& name, const shared_case& c) {
    const fs::path f = dir / name;
    fs::create_directories(f / "data");
    for (const char* data : {"basedata.har", "basedata.txt"})
      fs::copy_file(sage_test::models_sage / "data" / data, f / "data" / data);
    std::string cmf = kopa_test::read_file(sage_test::models_sage / c.example);
    if (c.edit) cmf = c.edit(cmf);
    const std::string base = fs::path(c.example).stem().string();
    for (size_t at = cmf.find(base + "."); at != std::string::npos; at = cmf.find(base + ".", at))
      cmf.replace(at, base.size(), "sim");
    for (size_t at = cmf.find(base + "_"); at != std::string::npos; at = cmf.find(base + "_", at))
      cmf.replace(at, base.size(), "sim");
    const std::string sln = "solution file = " + base + " ;";
    if (const size_t at = cmf.find(sln); at != std::string::npos) cmf.replace(at, sln.size(), "solution file = sim ;");
    std::ofstream(f / "sim.cmf") << cmf << "\n" << c.more;
    fs::create_directories(f / "temp");
    return f;
  }
  void expect_results_of_the_run_alone(const shared_case& c);
  e2e::run_result run_in(const fs::path& f, const shared_case& c, std::vector<std::string> args) {
    const fs::path program = fs::path(SAGE_BINARY).parent_path() / c.program;
    const fs::path keep = dir;
    dir = f;
    e2e::run_result r = run(args, program);
    dir = keep;
    return r;
  }
};

void SharedSimulations::expect_results_of_the_run_alone(const shared_case& c) {
  const fs::path alone = folder("alone", c), share = folder("share", c);
  written_files writes_alone(alone, {".", "data", "temp"});
  const e2e::run_result a = run_in(alone, c, {"-cmf", "sim.cmf"});
  if (!c.stop) {
    ASSERT_EQ(a.exit_code, 0) << a.out;
  }
  const std::map<std::string, int> written_alone = writes_alone.take();
  written_files writes(share, {".", "data", "temp"});
  ASSERT_TRUE(writes.ok());
  const e2e::run_result m = run_in(share, c, {"-cmf", "sim.cmf", c.servants});
  const std::map<std::string, int> written = writes.take();
  ASSERT_TRUE(writes.ok()) << "inotify queue overflowed";

  if (c.stop) {
    // Refused at set-up: the reason, and no output file of the simulation is left.
    EXPECT_EQ(m.exit_code, 1) << m.out;
    EXPECT_NE(m.out.find(std::string("(") + c.stop + ")"), std::string::npos) << m.out;
    for (const auto& e : fs::recursive_directory_iterator(share)) {
      const std::string rel = fs::relative(e.path(), share).string();
      // The LOG file explains the stop; the Display file, kept by the stop rules, holds no
      // display.
      EXPECT_TRUE(rel == "sim.cmf" || rel == "sim.log" || rel == "sim.dis" || rel == "stdout.txt" ||
                  rel == "stderr.txt" || rel.rfind("data", 0) == 0 || rel.rfind("temp", 0) == 0)
          << "left: " << rel;
      if (rel == "sim.dis") {
        EXPECT_EQ(kopa_test::read_file(e.path()).find("Display of"), std::string::npos);
      }
    }
    return;
  }
  ASSERT_EQ(m.exit_code, 0) << m.out;
  const std::string k = c.servants == std::string("-serv1") ? "1" : "2";
  EXPECT_NE(m.out.find(" [Will be master with " + k + " servants (from command line)]"), std::string::npos) << m.out;
  if (c.alone_because) {
    EXPECT_NE(m.out.find(std::string("%% INFORMATION. Ignoring servants statement in Command file since ") +
                         c.alone_because),
              std::string::npos)
        << m.out;
    EXPECT_EQ(m.out.find("Started servant"), std::string::npos) << m.out;
  } else {
    EXPECT_NE(m.out.find(" [Started servant for multi-step calculation "), std::string::npos) << m.out;
  }
  // In every subinterval (a redone one too) each servant takes the first step of its
  // calculation from its master (of its accurate run, with complementarities): a servant
  // does no approximate complementarity run, so the master's LOG holds as many as the run
  // alone's, the master's own.
  {
    const std::string log = kopa_test::read_file(share / "sim.log");
    const std::string log_alone = kopa_test::read_file(alone / "sim.log");
    const auto count = [](const std::string& in, const std::string& line) {
      int n = 0;
      for (size_t at = in.find(line); at != std::string::npos; at = in.find(line, at + 1)) ++n;
      return n;
    };
    const int subintervals = std::max(1, count(log_alone, "+++>  Beginning subinterval number"));
    EXPECT_EQ(count(log, " [Servant takes the first step of its calculation from its master.]"),
              c.alone_because ? 0 : std::stoi(k) * subintervals);
    const std::string approximate = "===> Beginning approximate complementarity run";
    EXPECT_EQ(count(log, approximate), count(log_alone, approximate));
  }

  // The Newton error reports of the master's LOG (its own and, appended after its own of
  // the subinterval, its servants') are the run alone's, pass by pass in the same order: a
  // servant's calculations follow the master's, as in the run alone.
  {
    const auto reports = [](const std::string& log) {
      static const std::regex report(R"(Newton errors (.*):\n((?:.*\n)*?.*(?:reported;|has a Newton error above).*\n))");
      std::vector<std::pair<std::string, std::string>> out;
      for (auto it = std::sregex_iterator(log.begin(), log.end(), report); it != std::sregex_iterator(); ++it)
        out.emplace_back((*it)[1], (*it)[2]);
      return out;
    };
    const auto of_alone = reports(kopa_test::read_file(alone / "sim.log"));
    const auto of_master = reports(kopa_test::read_file(share / "sim.log"));
    ASSERT_EQ(of_master.size(), of_alone.size());
    for (size_t i = 0; i < of_alone.size(); ++i) {
      EXPECT_EQ(of_master[i].first, of_alone[i].first) << "report " << i;
      EXPECT_EQ(of_master[i].second, of_alone[i].second) << of_alone[i].first;
    }
  }
  // Each servant heads the subinterval it does, the one its master heads before it, and no
  // other: a servant of a later subinterval passes over the heads before its own silently.
  {
    const std::vector<servant_headings> servants = headings_of_servants(kopa_test::read_file(share / "sim.log"));
    EXPECT_EQ(servants.empty(), c.alone_because != nullptr);
    for (const servant_headings& s : servants) {
      const std::vector<std::string> expected =
          s.masters.empty() ? std::vector<std::string>{} : std::vector<std::string>{s.masters};
      EXPECT_EQ(s.own, expected) << "servant " << s.servant << " after the master's subinterval " << s.masters;
    }
  }
  // The same files, each the same but for dates, times and the folder's name.
  std::vector<std::string> left_alone, left_shared;
  const auto of_the_run = [](const fs::path& p) {
    return p.filename() != "stdout.txt" && p.filename() != "stderr.txt";
  };
  for (const auto& e : fs::directory_iterator(alone))
    if (e.is_regular_file() && of_the_run(e.path())) left_alone.push_back(e.path().filename().string());
  for (const auto& e : fs::directory_iterator(share))
    if (of_the_run(e.path())) left_shared.push_back(e.path().filename().string());
  std::sort(left_alone.begin(), left_alone.end());
  std::sort(left_shared.begin(), left_shared.end());
  std::vector<std::string> expected = left_alone;
  expected.push_back("data");
  expected.push_back("temp");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left_shared, expected);
  for (const std::string& name : left_alone) {
    if (name == "sim.log") continue;
    const std::string x = masked(kopa_test::read_file(alone / name), alone.string());
    const std::string y = masked(kopa_test::read_file(share / name), share.string());
    if (name == "sim.dis" && c.displays_at_all_steps) {
      // The displays of the servants' passes are not there, and one line says so, the same
      // in the LOG file: the calculations by their steps (the examples' 2, 4 and 6).
      static const std::regex notice(
          R"re( \[The displays of the passes of the (\d+-step and \d+-step calculations|\d+-step calculation))re"
          R"re(( of subinterval \d+)? are not in the Display file: servants did those passes\.\])re");
      const std::string servants = c.servants == std::string("-serv2") ? "4-step and 6-step calculations"
                                                                       : "6-step calculation";
      std::istringstream lines(y);
      std::string rest, said;
      int notices = 0;
      for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(" [The displays of the passes")) {
          rest += line + "\n";
          continue;
        }
        EXPECT_TRUE(std::regex_match(line, notice)) << line;
        if (++notices == 1) said = line;
      }
      EXPECT_GE(notices, 1) << y;
      EXPECT_NE(said.find(servants), std::string::npos) << said;
      const std::string log = kopa_test::read_file(share / "sim.log");
      int in_log = 0;
      for (size_t at = log.find(" [The displays of the passes"); at != std::string::npos;
           at = log.find(" [The displays of the passes", at + 1))
        ++in_log;
      EXPECT_EQ(in_log, notices);
      EXPECT_LT(rest.size(), x.size());
      EXPECT_EQ(rest, x.substr(0, rest.size())) << name;
      continue;
    }
    if (!is_header_array(name)) {
      EXPECT_EQ(y, x) << name;
      continue;
    }
    const auto hx = headers(x), hy = headers(y);
    ASSERT_EQ(hy.size(), hx.size()) << name;
    for (size_t i = 0; i < hx.size(); ++i) {
      EXPECT_EQ(hy[i].first, hx[i].first) << name << " header " << i;
      EXPECT_TRUE(hy[i].second == hx[i].second) << name << " header " << hx[i].first;
    }
  }
  // Every file a servant opened for writing lies in its own folder.
  const std::vector<std::pair<int, std::string>> opened = servant_writes(kopa_test::read_file(share / "sim.log"));
  EXPECT_EQ(opened.empty(), c.alone_because != nullptr);
  for (const auto& [servant, name] : opened)
    EXPECT_EQ(name.rfind((share / ("sim-ms" + std::to_string(servant))).string() + "/", 0), 0u)
        << "servant " << servant << " opened " << name;
  // The servants wrote nothing in the master's folders: the master writes there the files
  // the run alone writes, and no other.
  // (The temporary files, names reserved by exclusive creation in the current folder or
  // in TEMP, are no one else's.)
  const auto settled = [](const std::map<std::string, int>& counts) {
    static const std::regex temporary(R"(qdx[x0-9]{2}\..*|temp/.*|stdout\.txt|stderr\.txt)");
    std::set<std::string> out;
    for (const auto& [name, n] : counts)
      if (!std::regex_match(name, temporary)) out.insert(name);
    return out;
  };
  EXPECT_EQ(settled(written), settled(written_alone));
}

TEST_P(SharedSimulations, GiveTheResultsOfTheRunAlone) { expect_results_of_the_run_alone(GetParam()); }

// The complementarity's accurate run of each of two subintervals shared with two servants
// that run as jobs of a one-node Slurm cluster started by the test (skipped, saying why,
// where the daemons cannot start).
TEST_F(SharedSimulations, ServantsAsJobsOfAClusterGiveTheResultsOfTheRunAlone) {
  kopa_test::slurm_cluster cluster;
  if (!cluster.ready()) GTEST_SKIP() << cluster.why_not();
  const std::string conf = cluster.environment().at(0);
  const kopa_test::scoped_env slurm("SLURM_CONF", conf.substr(conf.find('=') + 1));
  const kopa_test::scoped_env launch("KOPA_SERVANT_LAUNCH", cluster.launch_command());
  expect_results_of_the_run_alone(
      {"FloorSubintervalsTwoServants", "sage_cp", "floorsub.cmf", "-serv2", "", nullptr, true});
}

// A servant of a later subinterval of a simulation that reports the Newton errors measures
// them from the base point and the simulation's state its master hands it: the servant of
// subinterval 2 that a master left (debug option 124 keeps its folder), started again by
// hand with its job file changed (without the digests file, as a servant started by hand
// has none), stops when they are missing or do not fit this simulation, tells its master
// why in its master-stop file and leaves no output.
TEST_F(SharedSimulations, AServantOfALaterSubintervalNeedsItsMastersNewtonStart) {
  const shared_case c{"Kept", "sagenwt", "newton.cmf", "-serv1", "debug options = 124 ;\n", nullptr, false, nullptr,
                      gragg_reporting_newton_errors_over_subintervals};
  const fs::path share = folder("share", c);
  const e2e::run_result m = run_in(share, c, {"-cmf", "sim.cmf", c.servants});
  ASSERT_EQ(m.exit_code, 0) << m.out;
  const fs::path w = share / "sim-ms3", job = w / "servant-job.ms0", kept = share / "job.ms0";
  ASSERT_TRUE(fs::exists(job));
  fs::copy_file(job, kept);
  const struct {
    const char* name;
    const char* header;  // changed: dropped with the state after it, or one value short
    bool dropped;
    const char* stop;
  } cases[] = {
      {"without them", "NWTB", true, "E-Servant job lacks the Newton base point"},
      {"a base point one value short", "NWTB", false, "E-Newton base point does not fit this model"},
      {"a state one value short", "NWSS", false, "E-Simulation state on the job file does not fit"},
  };
  for (const auto& jc : cases) {
    SCOPED_TRACE(jc.name);
    for (const char* name : {"servant-digests.ms0", "servant-output", "servant-finished.ms0", "servant-running.ms0",
                             "servant-log.ms0", "master-stop"})
      fs::remove(w / name);
    {
      constexpr int32_t in = 96, out = 97;
      kopa_test::open_har(in, kept);
      kopa_test::open_har(out, job, true);
      std::string e(70, ' '), lname;
      for (const std::string h : {"PSP1", "MCMF", "KSNT", "SIDN", "CPDA", "LNZ1", "NZBG", "US48", "MSTS", "P2L2",
                                  "PIVS", "NWTB", "NWSS"}) {
        if (jc.dropped && (h == jc.header || h == "NWSS")) continue;
        if (h != jc.header) {
          qdtrhd(h, in, out, e);
          continue;
        }
        int32_t n = 0;
        hahmd1(in, h, n, e);
        std::vector<double> values(static_cast<size_t>(n), 0.0);
        getv3dvc(in, h, labelled_v3::dims_of({n}), values, 1, labelled_v3::dims_of({}), labelled_v3::dims_of({n}),
                 false, lname, e);
        values.pop_back();
        put_doubles(out, h, values, "One value short", e);
      }
      kopa_test::close_har(in);
      kopa_test::close_har(out);
      ASSERT_NE(e[0], 'E') << e;
    }
    const e2e::run_result r = run_in(share, c, {"-servant3=sim-ms3"});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(r.out.find(std::string("(") + jc.stop + ")"), std::string::npos) << r.out;
    if (jc.dropped) {
      EXPECT_NE(r.out.find(" %% A servant cannot do only subinterval 2 of a simulation that measures Newton errors\n"
                           "    without its master's first step and their base point, which its job file does not "
                           "hold."),
                std::string::npos)
          << r.out;
    }
    EXPECT_FALSE(fs::exists(w / "servant-output"));
    ASSERT_TRUE(fs::exists(w / "master-stop"));
    EXPECT_NE(kopa_test::read_file(w / "master-stop").find(jc.stop), std::string::npos);
  }
}

// Under automatic accuracy a servant that stops with a coefficient out of range
// ("outrange" on its master-stop file, written here once the servant has started its LOG)
// breaks its master's subinterval off: the master tells the other servant to stop, waits
// for it, and redoes the subinterval over half its length with new servants, as the run
// alone redoes one that is not accurate enough. The first subinterval is half of the
// simulation, so the updated data are those of the run alone over its quarters.
TEST_F(SharedSimulations, AServantsCoefficientOutOfRangeRedoesTheSubinterval) {
  const shared_case c{"OutOfRange", "sage", "autoacc.cmf", "-serv2", "", nullptr};
  const shared_case quarters{"Quarters", "sage", "autoacc.cmf", "-serv2", "subintervals = 4 ;\n", nullptr};
  const fs::path alone = folder("alone", quarters), share = folder("share", c);
  const e2e::run_result a = run_in(alone, quarters, {"-cmf", "sim.cmf"});
  ASSERT_EQ(a.exit_code, 0) << a.out;
  std::atomic<bool> done{false};
  std::thread stopper([&] {
    const fs::path servant = share / "sim-ms3";
    while (!done && !fs::exists(servant / "servant-log.ms0")) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (done) return;
    // With the token of the master's run, as its servant's files carry it.
    std::ofstream(servant / "master-stop.part") << "outrange\n" << token_line(servant);
    fs::rename(servant / "master-stop.part", servant / "master-stop");
  });
  const e2e::run_result m = run_in(share, c, {"-cmf", "sim.cmf", c.servants});
  done = true;
  stopper.join();
  ASSERT_EQ(m.exit_code, 0) << m.out;
  for (const std::string line :
       {" %% Servant running KMSTSL=3 has encountered", "Coefficient out of range, so must stop.",
        "Master telling servant 2 to stop ASAP", " %% Subinterval number 1 cannot be carried on.",
        " (Will redo this subinterval.)", "+++>  Beginning subinterval number 5."})
    EXPECT_NE(m.out.find(line), std::string::npos) << line << "\n" << m.out;
  EXPECT_EQ(m.out.find("Beginning subinterval number 6."), std::string::npos) << m.out;
  EXPECT_NE(a.out.find("Beginning subinterval number 4."), std::string::npos) << a.out;
  EXPECT_EQ(a.out.find("Beginning subinterval number 5."), std::string::npos) << a.out;
  // (The data taken back to the start of the broken-off subinterval by the updates are the
  // start's to the rounding of single precision.)
  const struct {
    const char* header;
    int32_t rows, columns;
  } updated[] = {{"VINT", 3, 3}, {"VFAC", 2, 3}, {"VFIN", 3, 2}, {"PTAX", 3, 1}};
  for (const auto& u : updated) {
    const std::vector<float> x = sage_test::reals(alone / "sim.upd", u.header, u.rows, u.columns);
    const std::vector<float> y = sage_test::reals(share / "sim.upd", u.header, u.rows, u.columns);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(y[i], x[i], 1e-5 * std::abs(x[i])) << u.header << " " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SharedSimulations,
    testing::Values(
        shared_case{"GraggOneServant", "sage", "gragg.cmf", "-serv1", "", nullptr},
        shared_case{"GraggTwoServants", "sage", "gragg.cmf", "-serv2", "", nullptr},
        shared_case{"EulerOneServant", "sage", "euler246.cmf", "-serv1", "", nullptr},
        shared_case{"EulerTwoServants", "sage", "euler246.cmf", "-serv2", "", nullptr},
        shared_case{"GraggSubtotals", "sage", "gragg.cmf", "-serv2", subtotals, nullptr},
        shared_case{"GraggSubtotalsOneServant", "sage", "gragg.cmf", "-serv1", subtotals, nullptr},
        shared_case{"EulerSubtotals", "sage", "euler246.cmf", "-serv1", subtotals, nullptr},
        shared_case{"EulerSubtotalsTwoServants", "sage", "euler246.cmf", "-serv2", subtotals, nullptr},
        shared_case{"GraggDisplays", "sage", "gragg.cmf", "-serv2", "DWS = yes ;\ndisplay file = sim.dis ;\n",
                    nullptr, true},
        shared_case{"FloorOneServant", "sage_cp", "floor.cmf", "-serv1", "", nullptr, true},
        shared_case{"FloorTwoServants", "sage_cp", "floor.cmf", "-serv2", "", nullptr, true},
        shared_case{"FloorSubtotalsOnTheApproximateRun", "sage_cp", "floor.cmf", "-serv2", subtotals, nullptr, true},
        shared_case{"NewtonRunsAlone", "sagenwt", "newton.cmf", "-serv2", "", nullptr, false,
                    "only doing 1 multi-step calculation"},
        shared_case{"GraggReportingNewtonErrors", "sagenwt", "newton.cmf", "-serv2", "", nullptr, false, nullptr,
                    gragg_reporting_newton_errors},
        shared_case{"ReportingNewtonErrorsOverSubintervalsOneServant", "sagenwt", "newton.cmf", "-serv1", "", nullptr,
                    false, nullptr, gragg_reporting_newton_errors_over_subintervals},
        shared_case{"ReportingNewtonErrorsOverSubintervalsTwoServants", "sagenwt", "newton.cmf", "-serv2", "", nullptr,
                    false, nullptr, gragg_reporting_newton_errors_over_subintervals},
        shared_case{"ReportingNewtonErrorsUnderAutomaticAccuracyOneServant", "sagenwt", "newton.cmf", "-serv1", "",
                    nullptr, false, nullptr, euler_reporting_newton_errors_under_automatic_accuracy},
        shared_case{"ReportingNewtonErrorsUnderAutomaticAccuracyTwoServants", "sagenwt", "newton.cmf", "-serv2", "",
                    nullptr, false, nullptr, euler_reporting_newton_errors_under_automatic_accuracy},
        // Debug option 145: the servants take earlier calculations, the first too.
        shared_case{"FirstCalculationsToTwoServants", "sage", "subintervals.cmf", "-serv2",
                    "debug options = 145 ;\n", nullptr},
        shared_case{"FirstCalculationToOneServant", "sage", "subintervals.cmf", "-serv1", "debug options = 145 ;\n",
                    nullptr, false, nullptr, two_calculations},
        shared_case{"SecondCalculationToOneServant", "sage", "gragg.cmf", "-serv1", "debug options = 145 ;\n",
                    nullptr},
        shared_case{"SubintervalsOneServant", "sage", "subintervals.cmf", "-serv1", "", nullptr},
        shared_case{"SubintervalsTwoServants", "sage", "subintervals.cmf", "-serv2", "", nullptr},
        shared_case{"SubintervalsOnTextDataOneServant", "sage_txt", "textdata.cmf", "-serv1", "", nullptr},
        shared_case{"SubintervalsOnTextDataTwoServants", "sage_txt", "textdata.cmf", "-serv2", "", nullptr},
        shared_case{"AutomaticAccuracyTwoServants", "sage", "autoacc.cmf", "-serv2", "", nullptr},
        shared_case{"SubintervalRedoneOneServant", "sage", "autoredo.cmf", "-serv1", "", nullptr},
        shared_case{"SubintervalRedoneTwoServants", "sage", "autoredo.cmf", "-serv2", "", nullptr},
        shared_case{"FloorSubintervalsOneServant", "sage_cp", "floorsub.cmf", "-serv1", "", nullptr, true},
        shared_case{"FloorSubintervalsTwoServants", "sage_cp", "floorsub.cmf", "-serv2", "", nullptr, true},
        shared_case{"FloorAutomaticAccuracyOneServant", "sage_cp", "flooracc.cmf", "-serv1", "", nullptr, true},
        shared_case{"FloorWithoutTheApproximateRun", "sage_cp", "floor.cmf", "-serv2",
                    "complementarity do_approx_run = no ;\n",
                    "E-Not be master. Are complementarities but not doing approx run"},
        // (Without the accurate run a simulation has one Euler calculation: the run file set
        // refuses it first.)
        shared_case{"FloorWithoutTheAccurateRun", "sage_cp", "floor.cmf", "-serv1",
                    "complementarity do_acc_run = no ;\n", "E-Problem setting up not to do accurate run"},
        shared_case{"FloorSubtotalsOnTheAccurateRun", "sage_cp", "floor.cmf", "-serv2",
                    "complementarity subtotals = accurate ;\nsubtotal xbar = more of factor 1 ;\n",
                    "E-When a master, complement subtots must be done on approx run"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

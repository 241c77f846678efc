// Deleting files with retries, emptying a folder, appending a text file line by line to a unit,
// copying a file and making a folder, all without a command interpreter.
#include "files/file_ops.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/system_services.h"
#include "files/units.h"

namespace fs = std::filesystem;

namespace file_ops {
void (*pause)(int32_t waitmilliseconds) = &qdjobs::qdsleep;

namespace {
const state_registry::registrar reg{state_registry::rank::files, "delete_pause",
                                    [] { pause = &qdjobs::qdsleep; }};
}  // namespace

std::vector<std::string> last_lines(const std::string& file, size_t count) {
  std::ifstream in(file);
  std::deque<std::string> kept;
  for (std::string line; std::getline(in, line);) {
    kept.push_back(std::move(line));
    if (kept.size() > count) kept.pop_front();
  }
  return {kept.begin(), kept.end()};
}
}  // namespace file_ops

namespace {

// The name without trailing blanks and without one pair of enclosing double quotes.
std::string plain_name(std::string_view name) {
  std::string_view n = fixed_field::rtrim(name);
  if (n.size() >= 2 && n.front() == '"' && n.back() == '"') n = n.substr(1, n.size() - 2);
  return std::string(n);
}

bool exists_as_file(std::string_view name, std::string& errmes) {
  bool known = false, exists = false;
  qdjobs::qdfileexists(plain_name(name), known, exists, errmes);
  return exists;
}

// The operating-system word must be one this program knows.
bool known_system(std::string_view caller, std::string& errmes) {
  std::string os(7, ' ');
  qdwopsys(os, errmes);
  if (os == "windows" || os == "unix   ") return true;
  errmes = "E-Unexpected operating system: " + os;
  termination::stop(termination::routine{caller}, errmes, termination::error_class::program);
}

// Runs fn with the echo of file openings switched off.
template <typename F>
void without_open_echo(std::string& errmes, F&& fn) {
  bool efo = false;
  qdefo(efo, errmes);
  qdsefo(false, errmes);
  fn();
  qdsefo(efo, errmes);
}

}  // namespace

void qdd1fl(std::string_view thisfilename, bool fataliffail, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDD1FL");
  for (int k = 1; k <= 6; ++k) {
    qdtd1fl(thisfilename, k % 2 == 1 ? "opsys" : "runtime", errmes);
    file_ops::pause(12);
    if (!exists_as_file(thisfilename, errmes)) return;
    if (k < 6) file_ops::pause(28);
  }
  if (!fataliffail) return;
  qd_output::qd_to_out('t', 0, "\\\\n", " Unable to delete file \"", fixed_field::rtrim(thisfilename), "\"");
  errmes = "E-Unable to delete file";
  termination::stop(termination::routine{"QDD1FL"}, errmes, termination::error_class::user);
}

void qddflifex(std::string_view thisfilename, bool fataliffail, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDDFLIFEX");
  if (exists_as_file(thisfilename, errmes)) qdd1fl(thisfilename, fataliffail, errmes);
}

void qdtd1fl(std::string_view thisfilename, std::string_view methodtouse, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDTD1FL");
  if (methodtouse == "runtime") {
    without_open_echo(errmes, [&] {
      int32_t u = 0;
      qduni2("new", u, std::string_view("DELFIL"), errmes);
      bool ok = false;
      std::string local;  // a file that cannot be opened is no error here
      opflpn(u, plain_name(thisfilename), "old", "formatted", ok, local);
      if (ok) clseq(u, "delete", errmes);
      qdunit("end", u, errmes);
    });
    return;
  }
  if (methodtouse != "opsys") {
    errmes = "E-Unexpected MethodToUse " + std::string(methodtouse);
    termination::stop(termination::routine{"QDTD1FL"}, errmes, termination::error_class::program);
  }
  if (!known_system("QDTD1FL", errmes)) return;
  std::error_code ec;
  const std::string name = plain_name(thisfilename);
  if (fs::is_regular_file(name, ec)) fs::remove(name, ec);
}

void qddfld(std::string_view thisdirectory, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDDFLD");
  if (!known_system("QDDFLD", errmes)) return;
  const std::string name = plain_name(thisdirectory);
  // A blank name, the current folder or a root folder is never emptied: each of these
  // is far more likely a name that was never filled in than a folder of servant files.
  std::error_code ec, ec_here;
  const fs::path folder = name.empty() ? fs::path() : fs::weakly_canonical(fs::absolute(name, ec), ec);
  const fs::path here = fs::weakly_canonical(fs::current_path(ec_here), ec_here);
  if (name.empty() || ec || folder.relative_path().empty() || (!ec_here && folder == here)) {
    errmes = "E-Refusing to delete the files of folder \"" + name + "\"";
    return;
  }
  // A missing folder has no files to delete.
  if (!fs::exists(folder, ec) && !ec) return;
  if (!fs::is_directory(folder, ec)) {
    errmes = "E-Unable to delete files: not a folder \"" + name + "\"";
    return;
  }
  bool failed = false;
  fs::directory_iterator it(folder, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::error_code one;
    if (it->is_regular_file(one) && !fs::remove(it->path(), one)) failed = true;
    if (one) failed = true;
  }
  if (ec || failed) errmes = "E-Unable to delete file";
}

void qdaptf(int32_t appendtounit, std::string_view appendfilename, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDAPTF");
  int32_t u = 0;
  qduni2("new", u, std::string_view("TXTFIL"), errmes);
  bool ok = false;
  opflpn(u, plain_name(appendfilename), "old", "formatted", ok, errmes);
  if (!ok) {
    errmes = "E-Unable to open old text file";
    termination::stop(termination::routine{"QDAPTF"}, errmes, termination::error_class::user);
  }
  qdrew(u, errmes);
  // Whole lines are appended: a servant's log loses nothing.
  for (;;) {
    std::string line;
    const int rst = unit_io::read_line(u, line);
    if (rst == unit_io::iostat_end) break;
    if (rst != unit_io::iostat_ok) {
      errmes = "E-Error reading text file";
      termination::stop(termination::routine{"QDAPTF"}, errmes, termination::error_class::read, rst, u);
    }
    const std::string_view trimmed = fixed_field::rtrim(line);
    const int wst = unit_io::write_line(appendtounit, trimmed.empty() ? std::string_view(" ") : trimmed);
    if (wst != unit_io::iostat_ok) {
      errmes = "E-Error writing to file";
      termination::stop(termination::routine{"QDAPTF"}, errmes, termination::error_class::write, wst,
                        appendtounit);
    }
  }
  clseq(u, "keep", errmes);
  qdunit("end", u, errmes);
}

void qdcpfl(std::string_view infile, std::string_view outfile, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDCPFL");
  if (!known_system("QDCPFL", errmes)) return;
  const std::string from = plain_name(infile), to = plain_name(outfile);
  qdjobs::ic_filename("\"" + from + "\"");
  unit_io::settle_writes();  // a file open for writing holds what was written to it
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) errmes = "E-Unable to copy file";
}

void qdmkdir(std::string_view directoryname, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDMKDIR");
  std::error_code ec;
  const std::string name = plain_name(directoryname);
  fs::create_directories(name, ec);
  std::error_code ec2;
  if (name.empty() || ec || !fs::is_directory(name, ec2)) errmes = "E-Unable to make folder";
}

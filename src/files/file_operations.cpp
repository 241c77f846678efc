/*
 * Deletes, copies and appends files, and makes, removes or empties folders, mostly through
 * std::filesystem calls that return an error code. Deletion is layered: qddflifex checks existence
 * and calls qdd1fl, which repeats single attempts of qdtd1fl and judges each one by whether the
 * file is still there. Runtime deletion and appending borrow a unit, open the file on it, close it
 * and give the unit back, in that order. System errors in the copy and folder routines go through
 * failure, which prints them but lets an earlier E- status stand.
 */
#include "files/file_operations.h"

#include <filesystem>
#include <system_error>

#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/file_names.h"
#include "files/file_open.h"
#include "files/system_services.h"
#include "files/text_fields.h"
#include "files/units.h"

namespace fs = std::filesystem;

namespace {

// The name without trailing blanks and without enclosing double quotes.
std::string plain_name(std::string_view name) {
  std::string n(files_text::trim_right(name));
  std::string e;
  // A name longer than 1024 characters skips this step and keeps its quotes; the status in e is
  // dropped.
  if (n.size() <= 1024) qdomq(n, e);
  // Trimmed again because blanks may have stood inside the quotes, as in "a.txt  ".
  return std::string(files_text::trim_right(n));
}

// Switches the echo of file openings off while the routine opens files of its own.
class echo_off {
 public:
  // The old setting is read before the echo goes off, so the destructor can restore it on any way
  // out of the scope.
  echo_off() {
    std::string e;
    qdefo(saved_, e);
    qdsefo(false, e);
  }
  ~echo_off() {
    std::string e;
    qdsefo(saved_, e);
  }
  // A copy would restore the saved setting a second time, at the end of its own life.
  echo_off(const echo_off&) = delete;
  echo_off& operator=(const echo_off&) = delete;

 private:
  bool saved_ = false;
};

// Prints the line on every call but records the status only when errmes holds no error yet: three
// undeletable files in qddfld give three printed lines and one status.
void failure(std::string_view routine, std::string_view line, std::string_view status, std::string& errmes) {
  qd_output::qd_to_out('t', 0, "\\\\n", line);
  if (files_text::starts_with_e(errmes)) return;  // the first error stays
  errmes = std::string(status);
  peretm(routine, errmes);
}

}  // namespace

void qdtd1fl(std::string_view thisfilename, std::string_view methodtouse, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDTD1FL");
  const std::string method(files_text::trim_right(methodtouse));
  const std::string name = plain_name(thisfilename);
  if (method == "opsys") {
    std::error_code ec;
    // The error code is dropped on purpose of the retry scheme: qdd1fl looks for the file
    // afterwards instead.
    fs::remove(name.empty() ? std::string(" ") : name, ec);
  } else if (method == "runtime") {
    echo_off quiet;
    int32_t unit = 0;
    qduni2("new", unit, std::string_view("DELFIL"), errmes);
    bool ok = false;
    // A failed open is an expected outcome of an attempt, so its message stays in this local
    // string and does not reach errmes.
    std::string openmes;
    opflpn(unit, name, "old", "formatted", ok, openmes);
    if (ok) clseq(unit, "delete", openmes);
    // Runs whether or not the open succeeded, so that repeated attempts do not use up units.
    qdunit("end", unit, errmes);
  } else {
    errmes = "E-Unexpected MethodToUse " + std::string(methodtouse);
    termination::error_stop("QDTD1FL", errmes, termination::prog_err_id);
  }
}

void qdd1fl(std::string_view thisfilename, bool fataliffail, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDD1FL");
  // Tries 1, 3 and 5 remove the name, tries 2, 4 and 6 go through a unit. The existence check
  // follows the first pause, so a file gone after try 1 costs one pause; the longer pause is left
  // out after try 6.
  for (int k = 1; k <= 6; ++k) {
    qdtd1fl(thisfilename, k % 2 == 1 ? "opsys" : "runtime", errmes);
    qdjobs::qdsleep(12);
    bool exists = false;
    qdflexst(thisfilename, exists, errmes);
    if (!exists) return;
    if (k < 6) qdjobs::qdsleep(28);
  }
  if (fataliffail) {
    qd_output::qd_to_out('t', 0, "\\\\n Unable to delete file \"", files_text::trim_right(thisfilename), "\"");
    errmes = "E-Unable to delete file";
    termination::error_stop("QDD1FL", errmes, termination::user_err_id);
    return;
  }
  // The file remains: the caller learns it from the status.
  if (!files_text::starts_with_e(errmes)) errmes = "W-Unable to delete file";
}

void qddflifex(std::string_view thisfilename, bool fataliffail, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDDFLIFEX");
  bool exists = false;
  qdflexst(thisfilename, exists, errmes);
  if (exists) qdd1fl(thisfilename, fataliffail, errmes);
}

void qddfld(std::string_view thisdirectory, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDDFLD");
  const std::string folder = plain_name(thisdirectory);
  std::error_code ec;
  // Resolving dots and links first lets disguised forms of the root be caught: "/tmp/.." becomes
  // "/" where /tmp is a plain folder. A blank name is kept out of fs::absolute and tested
  // separately.
  const fs::path canonical = folder.empty() ? fs::path() : fs::weakly_canonical(fs::absolute(folder), ec);
  // Emptying the root (or, for a blank name, whatever folder is current) is never meant.
  if (folder.empty() || ec || canonical == canonical.root_path()) {
    qd_output::qd_to_out('t', 0, "\\\\n Refusing to delete the files of folder \"", folder, "\".");
    errmes = "E-Folder name blank or the root folder";
    termination::error_stop("QDDFLD", errmes, termination::prog_err_id);
    return;
  }
  if (!fs::is_directory(canonical, ec)) {
    failure("QDDFLD", " Cannot delete the files of folder \"" + folder + "\": it is not a folder.",
            "E-Unable to delete files of folder", errmes);
    return;
  }
  fs::directory_iterator it(canonical, ec);
  if (ec) {
    failure("QDDFLD", " Cannot list the files of folder \"" + folder + "\": " + ec.message(),
            "E-Unable to delete files of folder", errmes);
    return;
  }
  for (const fs::directory_entry& entry : it) {
    std::error_code kind;
    // The test follows links, so a link to a folder is skipped as well.
    if (entry.is_directory(kind)) continue;  // only files go; subfolders stay
    std::error_code rm;
    fs::remove(entry.path(), rm);
    // A failed removal does not end the loop; the remaining files are still tried.
    if (rm) {
      failure("QDDFLD", " Unable to delete file \"" + entry.path().string() + "\": " + rm.message(),
              "E-Unable to delete files of folder", errmes);
    }
  }
}

void qdaptf(int32_t appendtounit, std::string_view appendfilename, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDAPTF");
  int32_t unit = 0;
  qduni2("new", unit, std::string_view("TXTFIL"), errmes);
  bool ok = false;
  opflpn(unit, appendfilename, "old", "formatted", ok, errmes);
  if (!ok) {
    errmes = "E-Unable to open old text file";
    termination::error_stop("QDAPTF", errmes, termination::user_err_id);
    return;
  }
  qdrew(unit, errmes);
  std::string line;
  for (;;) {
    int ios = unit_io::read_line(unit, line);
    if (ios == unit_io::iostat_end) break;
    if (ios != unit_io::iostat_ok) {
      errmes = "E-Error reading text file";
      termination::error_stop("QDAPTF", errmes, termination::read_err_id, ios, unit);
      return;
    }
    // The cut comes before the trim, so blanks that end up last after the cut go too: 300
    // characters with blanks at 250 to 256 leave 249.
    if (line.size() > 256) line.resize(256);
    std::string_view out = files_text::trim_right(line);
    ios = unit_io::write_line(appendtounit, out.empty() ? std::string_view(" ") : out);
    if (ios != unit_io::iostat_ok) {
      errmes = "E-Error writing appended lines";
      termination::error_stop("QDAPTF", errmes, termination::write_err_id, ios, appendtounit);
      return;
    }
  }
  // Only the borrowed unit is closed; appendtounit stays open for the caller.
  clseq(unit, "keep", errmes);
  qdunit("end", unit, errmes);
}

void qdcpfl(std::string_view infile, std::string_view outfile, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDCPFL");
  const std::string from = plain_name(infile), to = plain_name(outfile);
  qdjobs::ic_filename(from);
  std::error_code ec;
  if (from.empty() || to.empty()) {
    // A blank name gets an error code of its own, so it takes the same reporting path as a system
    // error.
    ec = std::make_error_code(std::errc::invalid_argument);
  } else if (!fs::is_regular_file(from, ec)) {
    // A source that exists but is no regular file, such as a folder, sets no error by itself, so a
    // reason is supplied here.
    if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
  } else {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  }
  if (ec) {
    failure("QDCPFL", " Unable to copy file \"" + from + "\"\\\\n   to \"" + to + "\": " + ec.message(),
            "E-Unable to copy file", errmes);
  }
}

// For an existing folder create_directory returns false without an error; the is_directory test
// then tells success from a name taken by something else.
void qdmkdir(std::string_view directoryname, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDMKDIR");
  const std::string folder = plain_name(directoryname);
  std::error_code ec;
  if (folder.empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
  } else if (!fs::create_directory(folder, ec) && !ec && !fs::is_directory(folder, ec)) {
    if (!ec) ec = std::make_error_code(std::errc::file_exists);  // a file of that name
  }
  if (ec) {
    failure("QDMKDIR", " Unable to make folder \"" + folder + "\": " + ec.message(), "E-Unable to make folder",
            errmes);
  }
}

void qdrmdir(std::string_view directoryname, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDRMDIR");
  const std::string folder = plain_name(directoryname);
  std::error_code ec;
  if (folder.empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
  } else if (fs::exists(fs::symlink_status(folder, ec))) {
    // The link itself is examined, not its target, so a link to a folder is refused rather than
    // removed.
    if (!fs::is_directory(fs::symlink_status(folder, ec))) {
      ec = std::make_error_code(std::errc::not_a_directory);
    } else {
      fs::remove(folder, ec);  // refuses a folder that is not empty
    }
  }
  if (ec) {
    failure("QDRMDIR", " Unable to remove folder \"" + folder + "\": " + ec.message(), "E-Unable to remove folder",
            errmes);
  }
}

// Direct-access opening under the stop rules, and the prompted openings: the name asked for,
// a default offered, the suffix appended, the attempt repeated or the run stopped.
#include "files/direct_open.h"

#include <algorithm>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/prompts.h"
#include "files/stop_rules.h"
#include "files/system_services.h"
#include "files/terminal_input.h"
#include "files/unit_names.h"

namespace {

// Bounds a known name, sets the width of the input line, and serves as the limit for the result
// when `usnam` comes in empty.
constexpr std::size_t max_name = 512;

// The size is compared first because the unsigned subtraction below would wrap for a suffix longer
// than the name. An empty suffix matches any name, so opsfl then appends nothing.
bool ends_with_nocase(std::string_view s, std::string_view suffix) {
  if (suffix.size() > s.size()) return false;
  return fixed_field::lower(s.substr(s.size() - suffix.size())) == fixed_field::lower(suffix);
}

// The words of the direct-access opening: exactly "old"/"new" and "formatted"/"unformatted".
bool direct_words(std::string_view status, std::string_view form, std::string& st, std::string& fm) {
  // Both outputs are filled even when the words are refused. Blanks are not trimmed, so "old " is
  // not accepted.
  st = fixed_field::lower(status);
  fm = fixed_field::lower(form);
  return (st == "old" || st == "new") && (fm == "formatted" || fm == "unformatted");
}

}  // namespace

// Checks the words, works out the record length, opens, and then either registers the unit for the
// stop or reports the failure. `result` turns true only after a successful open.
void opdir(int32_t unit, std::string_view fname, std::string_view status, std::string_view form, int32_t numc,
           int32_t numi, int32_t numr, bool& result, std::string& errmes) {
  qd_callinfo::trace_scope trace("OPDIR");
  result = false;
  std::string st;
  std::string fm;
  if (!direct_words(status, form, st, fm)) {
    errmes = "E-Unexpected STATUS or FORM";
    termination::stop(termination::routine{"OPDIR"}, errmes, termination::error_class::user);
  }
  const std::string name(fixed_field::rtrim(fname));
  // Computed in 64 bits so that large counts cannot overflow before the range check. With numc 80,
  // numi 2 and numr 3 a formatted record has 80 characters, an unformatted one 80 + 4 * 5 = 100
  // bytes.
  const int64_t recl = fm == "formatted" ? int64_t{numc} : int64_t{numc} + 4 * (int64_t{numi} + int64_t{numr});

  unit_io::open_options o;
  o.form = fm;
  o.access = "direct";
  // A length beyond the 32-bit range is refused by the I/O layer like any other bad one.
  o.recl = recl > 0 && recl <= INT32_MAX ? static_cast<int32_t>(recl) : 0;
  std::string iomsg;
  int ios = unit_io::iostat_ok;
  if (st == "old") {
    qdjobs::ic_filename(name);
    o.status = "old";
    o.action = "read";
    ios = unit_io::open(unit, name, o, iomsg);
  } else {
    // An existing file of that name is replaced.
    o.status = "old";
    o.action = "read";
    // A failure of this trial open is not an error, as there may simply be no such file. Its
    // status is not kept in `ios`, so only the "new" open below decides the outcome, and the note
    // appears only when both the open and the deleting close succeeded.
    if (unit_io::open(unit, name, o, iomsg) == unit_io::iostat_ok &&
        unit_io::close(unit, true) == unit_io::iostat_ok) {
      qd_output::qd_to_out('t', 0, "\\\\n  (Existing file \\\\b'", name, "'\\\\b has been deleted.)");
    }
    o.status = "new";
    o.action = "readwrite";
    ios = unit_io::open(unit, name, o, iomsg);
  }
  if (ios == unit_io::iostat_ok) {
    result = true;
    // As for sequential files, by the stop rules. A unit connected anew without a close
    // has one registration, the new one.
    termination_types::delete_file_handle(unit);
    termination_types::add_file_handle(unit, "", stop_rules::at_stop(unit, st == "new"), name);
    return;
  }
  // Stored in the shared variables before the report, since opnofh is handed only the name, its
  // length and the status number.
  qdbas1_variables.iomsgstring = iomsg;
  if (unit_io::is_open(unit)) unit_io::close(unit, false);  // nothing stays connected
  opnofh(name, static_cast<int32_t>(name.size()), ios, errmes);
  qd_output::qd_to_out('t', 0, "     (IOSTAT value is ", std::to_string(ios), ".)");
}

// Checks the words itself before calling opdir, so that a wrong one is reported under this
// routine's name. The prepared lower-case words and the trimmed name are what opdir receives.
void opdpfn(int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype, int32_t numc,
            int32_t numi, int32_t numr, bool& openok, std::string& errmes) {
  openok = false;
  std::string st;
  std::string fm;
  if (!direct_words(status, ftype, st, fm)) {
    errmes = "E-UNEXPECTED STATUS OR TYPE";
    termination::stop(termination::routine{"OPDPFN"}, errmes, termination::error_class::user);
  }
  const std::string name(fixed_field::rtrim(fname));
  opdir(unit, name, st, fm, numc, numi, numr, openok, errmes);
  if (!openok) {
    qd_output::qd_to_out('t', 0, "\\\\n **UNABLE TO OPEN FILE \\\\b'", name, "'.");
    qd_output::qd_to_out('t', 0,
                         "\\\\n This may be because this file does not exist, or\\\\n  because this is not a legal "
                         "file name, or\\\\n   for one of several other reasons.");
    return;
  }
  // The open is echoed only when qdefo says so; the caption depends on the status word, not on
  // whether a file was replaced.
  bool efo = false;
  qdefo(efo, errmes);
  if (efo) qdiefn(0, unit, st == "new" ? "Opened new file" : "Opened existing file", errmes);
}

// `tryag` turns true only at the very end, so that each early return means no further attempt.
void qddfnm(bool& tryag, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDDFNM");
  tryag = false;
  bool isrec = false;
  qdrec(isrec, errmes);
  if (!isrec) {
    termination::error_stop("QDDFNM", errmes, termination::error_class::input);
    return;
  }
  qd_output::qd_to_out('t', 0, "\\\\n Do you wish to enter a different file name?    [Y/n]");
  std::string choice(1, ' ');
  // A blank is an accepted answer and counts as yes, in line with the capital Y of the prompt;
  // only "n" declines.
  ansck(choice, " yn", errmes);
  if (choice == "n") {
    qd_output::qd_to_out('t', 0, "  (Not attempting again to open the file.)");
    return;
  }
  tryag = true;
}

// Each pass of the loop gets a name, completes it with the suffix, and tries to open it through
// opsfpn. A failed pass goes through the stop rules at the end of the loop, and only a prompted
// name can lead to another pass.
void opsfl(int32_t unit, bool knownm, std::string_view name, std::string_view status, std::string_view ftype,
           bool appsuf, std::string_view suffix, bool offdef, std::string_view defnm, int32_t dsrecl,
           int32_t& acrecl, std::string& usnam, int32_t& lusnam, bool ftfail, bool& openok, std::string& errmes) {
  qd_callinfo::trace_scope trace("OPSFL");
  // The result field: fixed when non-empty, else as long as the longest name.
  const bool whole = usnam.empty();
  const std::size_t cap = whole ? max_name : usnam.size();
  fixed_field::put_result(usnam, "");
  lusnam = 1;
  openok = false;
  // A copy of `offdef`, because the offer is withdrawn once the default itself has failed.
  bool offer = offdef;
  const std::string suf(fixed_field::rtrim(suffix));
  // Zero when no suffix is wanted, so that the length sums below need no separate case.
  const std::size_t n = appsuf ? suf.size() : 0;
  const std::string def(fixed_field::rtrim(defnm));

  for (;;) {
    std::string given;
    bool used_default = false;
    bool blank_start = false;
    if (knownm) {
      given = fixed_field::rtrim(name);
      if (given.size() > max_name) {
        errmes = "E-NAMEXS too short";
        termination::stop(termination::routine{"OPSFL"}, errmes, termination::error_class::program);
      }
    } else {
      if (appsuf) {
        qd_output::qd_to_out('t', 0, "\\\\n Input the full name (excluding suffix) of this file.");
        qd_output::qd_to_out('t', 0, "  (The suffix '", suf, "' will be appended automatically to your input.)");
      } else {
        qd_output::qd_to_out('t', 0, "\\\\n Input the full name (INCLUDING suffix) of this file.");
      }
      std::string line(max_name, ' ');
      if (offer) {
        // Checked before the default is offered, so that with a suffix an accepted default never
        // has to be cut. The suffix is counted even if the default already ends with it.
        if (appsuf && cap < n + def.size()) {
          errmes = "DEFNM plus SUFFIX too long";
          termination::stop(termination::routine{"OPSFL"}, errmes, termination::error_class::program);
        }
        qd_output::qd_to_out('t', 0, "   Enter a CARRIAGE-RETURN to use the name \\\\b'", def, "'.");
        qdincs(line, errmes);
        given = fixed_field::rtrim(line);
        // An empty reply takes the default; used_default records this for the end of the loop.
        if (given.empty()) {
          given = def;
          used_default = true;
        }
      } else {
        qdincs(line, errmes);
        given = fixed_field::rtrim(line);
        // With no default on offer, an empty reply or a leading blank is a failed attempt: nothing
        // is opened, and the stop rules below apply as after a failed open.
        if (line.empty() || line[0] == ' ') {
          qd_output::qd_to_out('t', 0, " Filenames should not begin with a blank character.");
          blank_start = true;
        }
      }
    }

    if (!blank_start) {
      // The full name: typed names are cut to fit, known names must fit.
      std::string full;
      // A name that already carries the suffix is used as it is: "DATA.TXT" with the suffix ".txt"
      // gets nothing appended.
      if (!appsuf || ends_with_nocase(given, suf)) {
        if (given.size() > cap) {
          if (knownm) {
            errmes = appsuf ? "E-NAME plus SUFFIX too long" : "E-NAME too long";
            termination::stop(termination::routine{"OPSFL"}, errmes, termination::error_class::program);
          }
          given.resize(cap);
        }
        full = given;
      } else {
        // The name gives way, not the suffix. With room for 10 characters and the suffix ".dat", a
        // typed "longname" is cut to "longna", which gives "longna.dat".
        if (given.size() + n > cap) {
          if (knownm) {
            errmes = "E-NAME plus SUFFIX too long";
            termination::stop(termination::routine{"OPSFL"}, errmes, termination::error_class::program);
          }
          // The test avoids an unsigned wrap when the suffix alone fills the field; the typed part
          // is then dropped entirely.
          given.resize(cap > n ? cap - n : 0);
        }
        full = given + suf;
      }
      // At least 1 even for an empty name, matching the value set at the start.
      lusnam = static_cast<int32_t>(std::max<std::size_t>(1, full.size()));
      if (whole)
        usnam = full;
      else
        fixed_field::put_result(usnam, full);

      opsfpn(unit, full, status, ftype, dsrecl, acrecl, openok, errmes);
      if (openok) return;
      // A failed open must not leave the file connected (an old file whose creation
      // information could not be read stays open there).
      if (unit_io::is_open(unit)) {
        std::string st;
        // A separate status string is passed, so that `errmes` still holds the error of the failed
        // open and the close does not begin with an error pending.
        clfile(unit, "keep", st);
      }
    }

    // A failed attempt.
    if (ftfail) {
      errmes = "E-Unable to open an essential file";
      termination::stop(termination::routine{"OPSFL"}, errmes, termination::error_class::user);
    }
    bool isrec = false;
    qdrec(isrec, errmes);
    if (!isrec) {
      termination::error_stop("OPSFL", errmes, termination::error_class::input);
      return;
    }
    // A known name has no alternative to ask for, so the caller gets `openok` false.
    if (knownm) return;
    bool tryag = false;
    qddfnm(tryag, errmes);
    if (!tryag) return;
    // A default that could not be opened is not offered again. If a typed name failed instead, the
    // offer stands on the next pass.
    if (used_default) offer = false;
  }
}

// A prompted opsfl call with no suffix, no default and not marked essential. The record length and
// name length it returns are dropped.
void opfile(int32_t unit, std::string_view status, std::string_view ftype, std::string& fname, bool& openok,
            std::string& errmes) {
  int32_t acrecl = 0;
  int32_t lusnam = 0;
  opsfl(unit, false, " ", status, ftype, false, " ", false, " ", 0, acrecl, fname, lusnam, false, openok, errmes);
}

// With the name known, opsfl makes a single attempt and asks nothing; a name too long with its
// suffix stops the run instead of being cut.
void opflps(int32_t unit, std::string_view status, std::string_view ftype, std::string_view namexs,
            std::string_view suffix, std::string& fname, bool& openok, std::string& errmes) {
  int32_t acrecl = 0;
  int32_t lusnam = 0;
  opsfl(unit, true, namexs, status, ftype, true, suffix, false, " ", 0, acrecl, fname, lusnam, false, openok,
        errmes);
}

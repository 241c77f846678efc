// Naming and opening of the auxiliary statement and table files (the statement file is
// not yet split at its loops: the model-table area that reads it does that).
#include <vector>

#include "command_file/cmf_state.h"
#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/suffixes.h"
#include "files/units.h"
#include "header_array/classic_reads.h"
#include "model_program/main_program.h"
#include "model_program/mzbas1.h"

namespace {

// Works out the names of the statement and table files, opens both and leaves their units and open
// flags in mz_auxiliary_units for later readers. For each file mzoaxf first makes a trial open
// with test_open, which closes the file again, and only then opens it for use with open_essential.
// A failed trial ends in cannot_open, which names the file. The table file's creation date is
// printed last, as it needs the open table unit.
constexpr std::string_view rname = "MZOAXF";

std::string trimmed(std::string_view s) { return std::string(fixed_field::rtrim(s)); }

// Opens name as an existing unformatted file on a fresh unit and closes it again,
// keeping it; whether it opened.
bool test_open(const std::string& name, std::string& errmes) {
  int32_t unit = 0;
  qduni2("new", unit, std::string_view("TESTAX"), errmes);
  int32_t acrecl = 0;
  bool ok = false;
  opseq(unit, name, "old", "unformatted", 0, acrecl, ok, errmes);
  // Only a file that opened is closed. The close reports into its own string, where a leading 'E'
  // marks a failure, so errmes changes only when there is an error to pass on.
  if (ok) {
    std::string e(70, ' ');
    clseq(unit, "keep", e);
    if (e[0] == 'E') {
      errmes = e;
      termination::error_stop(rname, errmes, termination::prog_err_id);
    }
  }
  // The unit is given back whether or not the file opened, so a trial does not use one up.
  qdunit("end", unit, errmes);
  return ok;
}

// Does not return: tells the user which file failed and, for a run driven by a Command file, where
// the inputs came from, then stops as a user error.
[[noreturn]] void cannot_open(std::string_view what, const std::string& name, std::string& errmes) {
  qd_output::qd_to_out('t', 0, "\\\\n %% Unable to open Auxiliary ", what, " file: ", name);
  if (main_settings.iscmdf)
    qd_output::qd_to_out('t', 0, "\\\\n Inputs have been taken from the Command file: ",
                         trimmed(qdbas1_cmdline.cmdfil));
  errmes = "E-Unable to open Auxiliary " + std::string(what) + " file";
  termination::error_stop(rname, errmes, termination::user_err_id);
  // Keeps the [[noreturn]] promise even if error_stop were to come back.
  throw std::logic_error("error_stop returned");
}

// Opens an essential file through the general opener; the opener reports a failure.
void open_essential(int32_t unit, const std::string& name, std::string_view kind, std::string& errmes) {
  bool ok = false;
  opflpn(unit, name, "old", kind, ok, errmes);
  if (!ok) {
    errmes = "E-Unable to open an essential file";
    termination::error_stop(rname, errmes, termination::user_err_id);
  }
}

}  // namespace

void mzoaxf(std::string_view caller, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  auto& mz = mzbas1_program;
  auto& au = mz_auxiliary_units;
  qduni2("new", au.axsun, std::string_view("AXSUN "), errmes);
  qduni2("new", au.axtun, std::string_view("AXTUN "), errmes);
  // Any caller other than "mz" gets the "kvs" and "kvt" suffixes and the VANTRE headings.
  const bool mzcaller = caller == "mz";
  std::string ssuf, tsuf;
  int32_t lsuf = 0;
  qdsuf(mzcaller ? "axs" : "kvs", ssuf, lsuf, errmes);
  qdsuf(mzcaller ? "axt" : "kvt", tsuf, lsuf, errmes);
  const std::string word = mzcaller ? "Auxiliary" : "VANTRE";
  qdseci(false, errmes);

  // A generated program finds its auxiliary files under its own name.
  const auto& v = qdbas1_variables;
  // Replaces the names held in axsfil and axtfil. If the path is not known, or has four characters
  // or fewer, those names stay as they were.
  if (mzcaller && v.programfullpathnameknown) {
    const std::string path = trimmed(v.programfullpathname);
    if (path.size() > 4) {
      std::string tail = path.substr(path.size() - 4);
      for (char& c : tail)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      // The ending is compared in lower case but cut from the path as typed: "run/Model.EXE" gives
      // "run/Model", to which the suffixes are added below.
      fixed_field::assign(mz.axsfil, tail == ".exe" ? path.substr(0, path.size() - 4) : path);
      mz.axtfil = mz.axsfil;
    }
  }

  qd_output::qd_to_out('t', 0, "\\\\n ", word, " Statement File\\\\n ---------------------");
  const std::string sname = trimmed(mz.axsfil) + trimmed(ssuf);
  if (!test_open(sname, errmes)) cannot_open("Statement", sname, errmes);
  open_essential(au.axsun, sname, "unformatted", errmes);
  // Set only after the open has succeeded, so the flag can be relied on to mean that the unit is
  // connected.
  au.axsop = true;

  qd_output::qd_to_out('t', 0, "\\\\n ", word, " Table File\\\\n -----------------");
  const std::string tname = trimmed(mz.axtfil) + trimmed(tsuf);
  if (!test_open(tname, errmes)) cannot_open("Table", tname, errmes);
  qdseci(true, errmes);
  // Opened as a "header" file, unlike the trial above, which opens both files as plain unformatted
  // ones.
  open_essential(au.axtun, tname, "header", errmes);
  au.axtop = true;

  std::string eha(5, ' ');
  qdeha(eha, errmes);
  qdseha("off", errmes);
  // The date is only printed here; mzcaxd reads the same header again to compare it.
  std::vector<std::string> dtxt(1, std::string(40, ' '));
  std::string lname(70, ' ');
  getcvc(au.axtun, "DTXT", dtxt, 1, 1, 1, 40, lname, errmes);
  qd_output::qd_to_out('t', 0, word, " Table File was created by MERIX ", trimmed(dtxt[0]));
  qdseha(trimmed(eha), errmes);
}

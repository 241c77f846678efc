// Naming and opening the model's logical data files at start-up. With a Command file every
// name (original, new, updated, intermediate) is known and checked against all others
// before any file is created; at the terminal each name is checked against those given
// before it, before its file is created.
#include "logical_files/logical_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "coefficients/text_io.h"
#include "command_file/cmf_params.h"
#include "command_file/cmf_state.h"
#include "command_file/file_guard.h"
#include "command_file/kvinc1.h"
#include "command_file/qdcm.h"
#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/core_services.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdrcon.h"
#include "core/run_inputs.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/closing.h"
#include "files/constants.h"
#include "files/direct_open.h"
#include "files/file_open.h"
#include "files/suffixes.h"
#include "files/terminal_input.h"
#include "files/unit_names.h"
#include "files/units.h"
#include "header_array/creation_info.h"
#include "logical_files/file_switching.h"
#include "logical_files/logical_files_context.h"
#include "model_tables/model_counts.h"
#include "model_tables/wnmzcom1.h"
#include "coefficients/simulation_services.h"
#include "coefficients/text_data_services.h"

// Counts the files written to the report; report_file numbers each from it and mzoadf prints the
// total.
niouf_t niouf;

namespace {
// report_file only ever counts up, so the numbering starts afresh only through this registered
// reset.
const state_registry::registrar reg{state_registry::rank::logical_files, "niouf", [] { niouf.reset(); }};
}  // namespace

namespace logical_files_detail {

using fixed_field::rtrim;
using fixed_field::trim;

std::string logical(int32_t i) {
  const auto& tables = wnmzcom1::tables;
  // Rows without a logical name, such as row 0 of the FORMULA(INITIAL) file, give one blank, so
  // messages can be built for any claim without a range check by the caller.
  if (i < 1 || i > tables.fllnam.size()) return " ";
  const std::string_view n = rtrim(tables.fllnam(i));
  return n.empty() ? std::string(" ") : std::string(n);
}

void out(std::string_view text) { qd_output::qd_to_out('t', 0, text); }

// For what the user can put right, such as a name or a statement; stop_program is for states the
// program itself should not reach. Neither returns, and the bool functions below rely on this by
// ending in such a call.
void stop_user(context& c, std::string_view text) {
  stops::stop(stops::routine{rname}, c.errmes, text, termination::error_class::user);
}

void stop_program(context& c, std::string_view text) {
  stops::stop(stops::routine{rname}, c.errmes, text, termination::error_class::program);
}

bool same_file(const context& c, std::string_view a, std::string_view b) {
  namespace fs = std::filesystem;
  const std::string_view ta = trim(a), tb = trim(b);
  // Blank names are never the same file, not even as each other.
  if (ta.empty() || tb.empty()) return false;
  if (same_existing_file(ta, tb)) return true;
  std::error_code ea, eb;
  // Names of files not yet created must be compared as paths. weakly_canonical resolves the part
  // that exists and tidies the rest, so "out/../a.har" and "a.har" become equal.
  std::string pa = fs::weakly_canonical(fs::absolute(fs::path(ta), ea), ea).string();
  std::string pb = fs::weakly_canonical(fs::absolute(fs::path(tb), eb), eb).string();
  // If either path fails, both go back to the names as given; comparing a full path with a bare
  // name would miss equal names.
  if (ea || eb) {
    pa = std::string(ta);
    pb = std::string(tb);
  }
  if (c.case_sensitive) return pa == pb;
  // Where case does not count, "Out.har" and "out.har" are one file.
  bool eq = false;
  std::string e;
  iccheq(pa, pb, eq, e);
  return eq;
}

namespace {

using kind = claim::kind;

// The end of a clash between two updated names or two intermediate roots: a name typed at
// the terminal in recovery mode is asked again (false); otherwise the run stops.
bool again_or_stop(context& c, bool may_ask_again, std::string_view text) {
  // Both conditions are needed: names from a Command file cannot be typed again, and outside
  // recovery mode a wrong answer ends the run.
  if (may_ask_again && c.isrec) {
    out(" Please enter your answer again.");
    return false;
  }
  out(" Please re-run the program and choose different names for one of these.");
  stop_user(c, text);
}

// The messages of a clash, by the kinds of the earlier and the later name; false when the
// later name is to be asked again.
bool report_clash(context& c, const claim& earlier, const claim& later, bool may_ask_again) {
  // Either name may have been claimed first, so the pair is tested in both orders.
  const auto both_of = [&](kind a, kind b) {
    return (earlier.what == a && later.what == b) || (earlier.what == b && later.what == a);
  };
  const bool upd_e = earlier.what == kind::updated, upd_l = later.what == kind::updated;
  // The updated version of one of the model's logical files (not the terminal or
  // FORMULA(INITIAL) data) is named by its logical name alone.
  const auto logical_row = [](const claim& n) { return n.row >= 1 && n.row <= wnmzcom1::tables.numfl; };
  // This clash stops the run even when may_ask_again is true. Only two updated names or two
  // intermediate names can lead to another question.
  if (both_of(kind::original, kind::created)) {
    out("\\\\n %% The same name has been given for files with\\\\n  logical names '" + logical(earlier.row) + "' and '" +
        logical(later.row) + "'.");
    out(" You must change one of these since one is for\\\\n  an existing file and the other for a new file.");
    stop_user(c, "E-File name conflict");
  }
  if ((upd_e && later.what == kind::original) || (upd_l && earlier.what == kind::original)) {
    const claim& u = upd_l ? later : earlier;
    const claim& o = upd_l ? earlier : later;
    out("\\\\n %% Names for updated data files must\\\\n  not be the same as for any original data file.\\\\n But you "
        "have used the same name \"" + u.name + "\"\\\\n  for updated " +
        (logical_row(u) ? "logical file \"" + logical(u.row) + "\"" : u.role) + " as for\\\\n  original logical file \"" +
        logical(o.row) + "\".");
    out(" Please re-run the program and choose a different \\\\n  name for the updated data file.");
    stop_user(c, "E-Update file name same as orig file name");
  }
  if (upd_e && upd_l) {
    out("\\\\n %% Names for updated data files must\\\\n  be different for different logical files.");
    // Logical names are used only if both rows have one. A clash with the terminal or
    // FORMULA(INITIAL) file is worded by the roles of the two names instead.
    out(" But you have used the same name '" + later.name + "'\\\\n  for " +
        (logical_row(earlier) && logical_row(later)
             ? "logical files '" + logical(earlier.row) + "' and '" + logical(later.row) + "'"
             : earlier.role + " and " + later.role) +
        ".");
    return again_or_stop(c, may_ask_again, "E-Update file name problem");
  }
  if (earlier.what == kind::intermediate && later.what == kind::intermediate) {
    // The last slen characters are taken off to show the root: a name of 10 characters with a
    // suffix length of 4 shows its first 6. The min keeps the subtraction from going below zero
    // for a shorter name.
    const std::string root = later.name.substr(0, later.name.size() - std::min<size_t>(later.name.size(), c.slen));
    out("\\\\n %% Names excluding suffix for updated data files must\\\\n  be different for different logical files.");
    out(" But you have used the same name excluding suffix '" + root + "'\\\\n  for logical files '" +
        logical(earlier.row) + "' and '" + logical(later.row) + "'.");
    return again_or_stop(c, may_ask_again, "E-Intermediate file name problem");
  }
  if (earlier.what == kind::intermediate || later.what == kind::intermediate) {
    out("\\\\n %% The name \"" + later.name + "\" of the " + later.role + "\\\\n  is also the name of the " +
        earlier.role + ".");
    out(" Please re-run the program and choose different names for one of these.");
    stop_user(c, "E-Intermediate file name problem");
  }
  // Pairs that reach this point include two new files, and a new file with an updated version.
  out("\\\\n %% The same name \"" + later.name + "\" has been given to the " + earlier.role + "\\\\n  and to the " +
      later.role + ".");
  out(" You must change one of these since each file can serve only one of them.");
  stop_user(c, "E-File name conflict");
}

}  // namespace

// The list of claims grows only when the name passes against all earlier ones, so a false result
// leaves it as it was. Callers that retry after a failed open must take their claim off again
// themselves.
bool claim_name(context& c, claim n, bool may_ask_again) {
  n.name = std::string(trim(n.name));
  // A blank name refers to no file: it counts as accepted but is not recorded.
  if (n.name.empty()) return true;
  for (const claim& e : c.claims) {
    // Original files may share a file; one logical file's own entries do not clash here.
    if (e.what == kind::original && n.what == kind::original) continue;
    // Lets the seven intermediate names of one row stand together. The kind must match as well, so
    // the updated name of a row is still tested against its own original name.
    if (e.row == n.row && e.what == n.what) continue;
    if (same_file(c, e.name, n.name) && !report_clash(c, e, n, may_ask_again)) return false;
  }
  c.claims.push_back(std::move(n));
  return true;
}

void replace_cmf(context& c, std::string& name) { qdreps("cmf", c.cmrtok, c.cmroot, name, c.errmes); }

void statement_stop(context& c, int32_t cmd, std::string_view message, std::string_view text) {
  // The sign of the stored number is dropped before 1 is added: 41 and -41 both give 42.
  cmsep("sm", cmd, std::abs(qdcm::state.cmst[static_cast<size_t>(cmd)]) + 1, c.errmes);
  out(message);
  stop_user(c, text);
}

// Returns the number of the next statement with this keyword, or 0 when none is left, which ends
// the callers' loops. skip is the number of words before the logical name: 1 for "file x", 2 for
// "updated file x". On 0 the row is left unchanged.
int32_t next_file_statement(context& c, std::string_view keyword, int32_t skip, int32_t& row) {
  const auto& tables = wnmzcom1::tables;
  int32_t cmd = 0;
  cmgnck(keyword, cmd, c.errmes);
  if (cmd == 0) return 0;
  std::string word(20, ' ');
  int32_t nextp = 0;
  cmgnwc(word, cmd, 1, nextp, skip, c.errmes);
  bool found = false;
  row = 0;
  // With no logical files there is no first element to point at, so the search is skipped and the
  // name counts as unknown. Only rows 1 to numfl are searched, so a statement can never name the
  // extra row.
  if (tables.numfl > 0)
    gicfd(word, tables.numfl, std::span<const std::string>(&tables.fllnam(1), static_cast<size_t>(tables.numfl)), 1,
          tables.numfl, found, row, c.errmes);
  if (!found) statement_stop(c, cmd, "\\\\n %% Unknown logical file name '" + std::string(rtrim(word)) + "'.",
                             "E-Unknown logical file name");
  return cmd;
}

void refuse_second_name(context& c, int32_t cmd, int32_t i, int v, std::string_view which, std::string_view text) {
  // A filled entry is the only sign of an earlier statement. This relies on start_up blanking the
  // names and on callers storing the new name after this call.
  if (trim(wnmzcom1::tables.afn(v, i)).empty()) return;
  statement_stop(c, cmd,
                 "\\\\n %% Name of " + std::string(which) + " version of file '" + logical(i) +
                     "'\\\\n  has been specified twice on the Command file.",
                 text);
}

std::string name_word(context& c, int32_t cmd, int32_t skip) {
  std::string name(512, ' ');
  int32_t nextp = 0;
  // skip counts the words before the name: 3 in "file x = name", 4 in "updated file x = name". A
  // blank name is returned as empty, and finding it is left to the callers.
  cmgnwc(name, cmd, 1, nextp, skip, c.errmes);
  replace_cmf(c, name);
  return std::string(trim(name));
}

std::string separator(int32_t n) {
  // One blank and 74 dashes make the full 75 columns; n = 39 gives the blank and 38 dashes. The
  // clamp keeps a long logical name from asking for more.
  std::string s = " " + std::string(74, '-');
  s.resize(static_cast<size_t>(std::clamp(n, 0, 75)));
  return s;
}

void report_file(context& c, std::string_view form_word, std::string_view use_word, std::string_view lname,
                 std::string_view name, int32_t unit) {
  if (!c.isrpt) return;
  // The number is taken only when a report is being written, so the total printed by mzoadf
  // matches the lines in it.
  const int32_t n = ++niouf.nioufl;
  std::string line(512, ' ');
  // Columns count from 1 and the text overwrites blanks in place. For file 3, "3 =" lands in
  // columns 7 to 9, the form in 15 and the logical name in 28. The cut at 45 leaves 18 characters
  // for that name.
  const auto put = [&](size_t col, std::string_view s) { line.replace(col - 1, s.size(), s); };
  put(1, "Lfile");
  const std::string num = std::to_string(n) + " =";
  put(7, num);
  put(15, form_word);
  put(20, use_word);
  put(28, rtrim(lname));
  qd_output::qd_to_out('f', c.rptun, line.substr(0, 45));
  const std::string desc = "File " + std::to_string(n);
  // Without a name qdfnrp works from the unit, so callers that pass none must report while the
  // file is still open on it.
  if (!name.empty()) qd_output::qd_to_out('f', c.rptun, desc, " = ", rtrim(name));
  else qdfnrp(desc, unit, c.errmes);
}

std::string ask_full_name(context& c) {
  for (;;) {
    out(" Please input the full name (including suffix) of this file.");
    std::string answer(512, ' ');
    qdincs(answer, c.errmes);
    // A blank answer repeats the request, so callers get a name that claim_name will really
    // record.
    if (!trim(answer).empty()) return std::string(trim(answer));
  }
}

bool trial_open(int32_t unit, std::string_view name, std::string_view ftype, std::string& errmes) {
  std::error_code ec;
  // Must be found out before the open, which creates a missing file; afterwards the two cases
  // could no longer be told apart and a file of the user's might be deleted. An error here counts
  // as not existing, and the open for a new file then decides.
  const bool existed = std::filesystem::exists(std::filesystem::path(trim(name)), ec);
  bool openok = false;
  if (existed) {
    // Opening an existing file for writing does not cut it; it stays as it was.
    int32_t acrecl = 0;
    // An existing file is opened as unformatted whatever ftype says, as the trial only asks
    // whether it can be written.
    opseq(unit, trim(name), "wro", "unformatted", 0, acrecl, openok, errmes);
    if (openok) clseq(unit, "keep", errmes);
    return openok;
  }
  // A file made only by the trial is deleted again. In both branches the unit is free on return.
  opflpn(unit, trim(name), "new", ftype, openok, errmes);
  if (openok) clseq(unit, "delete", errmes);
  return openok;
}

namespace {

// Start-up settings.
void start_up(context& c) {
  auto& tables = wnmzcom1::tables;
  int32_t cs = 1;
  qdbnf1("case-sensitive file names", cs, c.errmes);
  c.case_sensitive = cs == 1;
  // Without such data in the model the FORMULA(INITIAL) file is neither named nor tried, whatever
  // the settings asked for.
  if (!model_counts.anyinu) main_settings.suvfi = main_settings.suvfiaskedbyuser = false;
  qdcmdf(c.iscmdf, c.errmes);
  qdrec(c.isrec, c.errmes);
  // The service may not be set, in which case the run is not a servant.
  c.isslave = core_services.isslave && core_services.isslave();
  qduni2("new", mzrun1.rdun, std::string_view("RDUN  "), c.errmes);
  qduni2("new", mzrun1.wrun, std::string_view("WRUN  "), c.errmes);
  for (int k = 0; k < 7; ++k) {
    std::string suf(8, ' ');
    int32_t lsuf = 0;
    qdsuf("ud" + std::to_string(k + 3), suf, lsuf, c.errmes);
    c.suffix[static_cast<size_t>(k)] = suf.substr(0, static_cast<size_t>(std::max(lsuf, 0)));
    // Equal lengths are needed because default_root_of and report_clash cut a suffix off by the
    // single length slen. The first pass has nothing to compare with: lengths 4, 4, 5 stop at the
    // third.
    if (k > 0 && lsuf != c.slen) stop_user(c, "E-Suffix lengths not equal");
    c.slen = lsuf;
  }
  c.cmroot.assign(512, ' ');
  if (c.iscmdf) {
    std::string cmf = qdbas1_cmdline.cmdfil;
    // A servant takes the root from its master's Command file, so that "<cmf>" in a name gives the
    // same file for both.
    if (c.isslave) {
      if (!simulation_services.mastercmffile) stop_program(c, "E-Servant job file not available in this program");
      cmf = simulation_services.mastercmffile();
    }
    int32_t lroot = 0;
    mzcmrt2(cmf, c.cmrtok, c.cmroot, lroot, c.errmes);
  }
  // 0 and blank say that no logical file is on the read or write unit; close_read_unit and the
  // switching routines act on these values.
  mzrun1.lfnord = mzrun1.lfnowr = 0;
  mzrun1.lffowr = ' ';
  if (model_counts.extif) {
    // Row numfl + 1 must fit in the tables before any later step uses it for the extra data.
    tstlei(tables.numfl + 1, tables.mmnfl, "E 1 110", c.errmes);
    if (c.errmes[0] == 'E') stop_user(c, c.errmes);
  }
  // Every version starts unnamed and with no file: the closers test these letters.
  for (int64_t i = 1; i <= std::min<int64_t>(tables.mmnfl, tables.afn.rows()); ++i) {
    for (int v = 1; v <= afn_versions; ++v) {
      tables.afn(v, i).assign(512, ' ');
      tables.afs(v, i).assign(1, ' ');
    }
    if (i <= tables.flntru.size()) tables.flntru(i) = 0;
  }
  qdrpt(c.isrpt, c.rptun, c.errmes);
  // One element more than there are rows, so that the row number is the index; element 0 stays
  // unused.
  c.orig.assign(static_cast<size_t>(std::max(tables.mmnfl, 0)) + 1, std::string());
}

bool is_type(int32_t i, std::string_view type) { return rtrim(wnmzcom1::tables.fltyp(i)) == type; }

// "file <logical> = <name> ;" statements.
void read_file_statements(context& c) {
  auto& tables = wnmzcom1::tables;
  int32_t i = 0;
  while (const int32_t cmd = next_file_statement(c, "file", 1, i)) {
    refuse_second_name(c, cmd, i, 1, "original", "E-Original file name specified twice");
    tables.afn(1, i) = fixed_field::fit(name_word(c, cmd, 3), 512);
    if (is_type(i, "wuv")) {
      out("\\\\n %% For information only. Logical file '" + logical(i) + "' is only to hold updated");
      out(" values.  Thus a statement of the form\\\\n  \"file " + logical(i) +
          " = ... ;\"\\\\n is not needed in your Command file.");
      // The name is dropped, so that it takes part in no clash; such a row has no original file to
      // open.
      tables.afn(1, i).assign(512, ' ');
    }
  }
}

// A run from an earlier run's Equations and SLC files takes the data's values from the
// SLC file and opens none of the logical files' original or new files: each "file"
// statement is said to have no effect.
void warn_file_statements_unused(context& c) {
  // Reading each statement through next_file_statement still stops on an unknown logical name,
  // even though the names given are not used.
  for (int32_t i = 0; const int32_t cmd = next_file_statement(c, "file", 1, i);) {
    out(" %%WARNING. The Command-file statement \"file " + logical(i) +
        " = ... ;\" has no effect: this run starts from the Equations and SLC files of an earlier run.");
    termination::qdwrn("in", 1, "input");
  }
}

// Whether row i's original or new file is named and opened in this run.
bool takes_part(const context& c, int32_t i) {
  const auto& tables = wnmzcom1::tables;
  if (!tables.flsm(i) || is_type(i, "wuv")) return false;
  // New files belong to a program that writes them, and to the master alone. A servant still goes
  // through the "old" rows for their names.
  if (is_type(i, "new") && (!model_counts.pgdowr || c.isslave)) return false;
  return true;
}

std::string role_of(int32_t i) {
  return (is_type(i, "new") ? "new file with logical name '" : "original file with logical name '") + logical(i) +
         "'";
}

// With a Command file: every original and new file's name, checked against the others.
void name_original_and_new_files(context& c) {
  auto& tables = wnmzcom1::tables;
  for (int32_t i = 1; i <= tables.numfl; ++i) {
    if (!takes_part(c, i)) continue;
    // For the letter 'a' the name comes from the model's own table and replaces one given by a
    // "file" statement. It must be set before the test for a blank name.
    if (tables.flstat(i)[0] == 'a') tables.afn(1, i) = fixed_field::fit(rtrim(tables.flanam(i)), 512);
    if (trim(tables.afn(1, i)).empty()) {
      out("\\\\n %% No name has been given to data file with logical name '" + logical(i) + "'.");
      out(" (Put a statement of the form\\\\n  \"file " + logical(i) +
          " = <file_name> ;\"\\\\n in your Command file.)");
      stop_user(c, "E-One data file not named");
    }
    if (!is_type(i, "old") && !is_type(i, "new")) stop_program(c, "E-Unexpected FLTYP");
    // Original names may equal one another, but an original name equal to a new one stops the run
    // here, before either file is opened.
    claim_name(c, {std::string(tables.afn(1, i)), is_type(i, "old") ? claim::kind::original : claim::kind::created, i,
                   role_of(i)});
  }
}

// Without a Command file: the name of row i asked at the terminal and its file opened.
// False when a text or GAMS file is made the terminal.
bool ask_and_open(context& c, int32_t i, int32_t unit, std::string_view status, bool& openok) {
  auto& tables = wnmzcom1::tables;
  const bool old = status == "old";
  const int32_t l = std::max<int32_t>(1, fixed_field::len_trim(tables.fllnam(i)));
  out(old ? "\\\\n ORIGINAL DATA FILE WITH LOGICAL NAME '" + logical(i) + "'"
          : "\\\\n NEW DATA FILE WITH LOGICAL NAME '" + logical(i) + "'");
  out(separator(l + 35));
  const char fm = tables.flfm(i)[0];
  const claim::kind k = old ? claim::kind::original : claim::kind::created;
  if (fm == 'h') {
    if (old) {
      std::string name(512, ' ');
      // Here opfile both asks for the name and opens the file, so the name can be claimed only
      // afterwards. That does no harm to an existing file opened for reading.
      opfile(unit, status, "header", name, openok, c.errmes);
      if (!openok) stop_user(c, "E-Unable to open original data file");
      tables.afn(1, i) = fixed_field::fit(rtrim(name), 512);
      claim_name(c, {std::string(rtrim(name)), k, i, role_of(i)});
      return true;
    }
    for (;;) {
      const std::string name = ask_full_name(c);
      // For a new file the claim comes first, because the open creates it: a clash has to stop the
      // run while the other file is still untouched.
      claim_name(c, {name, k, i, role_of(i)});
      opflpn(unit, name, status, "header", openok, c.errmes);
      if (openok) {
        tables.afn(1, i) = fixed_field::fit(name, 512);
        return true;
      }
      // The last claim is the one just made, since a name that is not blank has been recorded.
      // Left in place, the name that failed would clash with later ones.
      c.claims.pop_back();
      bool again = false;
      qddfnm(again, c.errmes);
      if (!again) stop_user(c, "E-Unable to open original data file");
    }
  }
  for (;;) {
    out(" Please input the full name (including suffix) of this file, or");
    out("  enter a carriage-return to make this the terminal.");
    std::string answer(512, ' ');
    qdincs(answer, c.errmes);
    if (trim(answer).empty()) {
      // The blank name marks the row as read from or written to the terminal. False makes the
      // caller pass over it, so it gets no state letter, no report line and no place among the
      // run's inputs.
      tables.afn(1, i).assign(512, ' ');
      return false;
    }
    const std::string name(trim(answer));
    claim_name(c, {name, k, i, role_of(i)});
    opflpn(unit, name, status, "formatted", openok, c.errmes);
    if (openok) {
      tables.afn(1, i) = fixed_field::fit(name, 512);
      return true;
    }
    c.claims.pop_back();
    out("\\\\n Unable to open this.");
    bool again = false;
    qddfnm(again, c.errmes);
    if (!again) stop_user(c, "E-File not opened");
  }
}

void close_read_unit() {
  auto& tables = wnmzcom1::tables;
  if (mzrun1.lfnord <= 0) return;
  // The status of the close goes to a local string, so that c.errmes is not overwritten.
  std::string e(70, ' ');
  clseq(mzrun1.rdun, "keep", e);
  // The letter is set before lfnord is cleared, as lfnord is the row index.
  tables.afs(1, mzrun1.lfnord).assign(1, 'k');
  mzrun1.lfnord = 0;
}

// Opening the original and new files, row by row.
void open_original_and_new_files(context& c, std::string_view prognv) {
  auto& tables = wnmzcom1::tables;
  for (int32_t i = 1; i <= tables.numfl; ++i) {
    if (!takes_part(c, i)) continue;
    const bool old = is_type(i, "old");
    if (!old && !is_type(i, "new")) stop_program(c, "E-Unexpected FLTYP");
    const std::string status = old ? "old" : "new";
    int32_t unit = mzrun1.wrun;
    if (old) {
      // One read unit serves all original files, so the previous one is closed before the next is
      // opened. New files use the write unit and are closed at the end of their own row.
      if (mzrun1.lfnord != 0 && mzrun1.lfnord != i) close_read_unit();
      unit = mzrun1.rdun;
    }
    const char fm = tables.flfm(i)[0];
    // Text files are opened with the default record length, as every later reopen of
    // them on the shared units is.
    tables.flrls(i) = 0;
    bool openok = false;
    if (c.iscmdf) {
      out("\\\\n (Data file with logical name '" + logical(i) + "')");
      mzcfn(tables.mmnfl, tables.afn, i, 1, c.errmes);
      // Kept for the report, since the name in the table may be replaced below by that of a
      // converted copy. It is stored before the servant leaves the row, so a servant has it too.
      if (old) c.orig[static_cast<size_t>(i)] = std::string(rtrim(tables.afn(1, i)));
      if (c.isslave) continue;
      const std::string name(rtrim(tables.afn(1, i)));
      opflpn(unit, name, status, fm == 'h' ? "header" : "formatted", openok, c.errmes);
      if (!openok) stop_user(c, "E-File not opened");
    } else if (!ask_and_open(c, i, unit, status, openok)) {
      continue;
    }
    // The file the run reads is one it must never replace.
    if (old) run_inputs::add(logical_file_role(tables.fllnam(i)), tables.afn(1, i));
    // From here on the row refers to the converted copy. The line above has to come first, so that
    // the user's own file and not the copy is recorded as an input.
    if (qdcvnm.convch == 'y') {
      tables.afn(1, i) = fixed_field::fit(rtrim(qdcvnm.convnm), 512);
      tables.fltempcopy.set(i, "y");
      qduni2("nottempc", mzrun1.rdun, std::string_view(), c.errmes);
    }
    tables.afs(1, i).assign(1, old ? 'r' : 'w');
    if (c.isrpt) {
      // The name stays empty for new files and for names given at the terminal; report_file then
      // goes by the unit, which still has the file open here.
      std::string name;
      if (old && c.iscmdf) {
        name = c.orig[static_cast<size_t>(i)];
        if (name.empty()) stop_program(c, "E-AFNOrig1 is blank");
      }
      report_file(c, fm == 'h' ? "HA  " : "text", old ? "input " : "output", tables.fllnam(i), name, unit);
    }
    if (old) {
      // An original file stays open until the next one needs the unit or the loop ends; lfnord
      // tells close_read_unit which row to mark as closed.
      mzrun1.lfnord = i;
      continue;
    }
    // A new file: created now with its identity headers, disposable until a pass writes to it.
    if (fm == 'g' && text_data_services.txtbgf) text_data_services.txtbgf("top", mzrun1.wrun, c.errmes);
    // The identity text follows any "top" text of a 'g' file, so the order of these two calls sets
    // the order in the file.
    wrcref(mzrun1.wrun, prognv, fm == 'h' ? "header" : "print", c.errmes);
    if (fm == 'h') clnwhf(mzrun1.wrun, "keep", c.errmes);
    else clseq(mzrun1.wrun, "keep", c.errmes);
    tables.afs(1, i).assign(1, 'd');
  }
  // The last original file is still open after the loop; later steps start with the read unit
  // free.
  close_read_unit();
}

}  // namespace
}  // namespace logical_files_detail

void mzoadf(std::string_view prognv, std::string& errmes) {
  using namespace logical_files_detail;
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  context c;
  // Must come first: it finds out whether there is a Command file, blanks the name tables and sets
  // the suffixes and units that the later steps use.
  start_up(c);
  const bool pgdoud = model_counts.pgdoud, doud = model_run_flags.doud, pgdsim = kvinc1.pgdsim;
  if (tables.numfl != 0 || model_counts.extif) {
    // With a Command file every name is read and checked before any file is created.
    if (c.iscmdf) {
      if (!mzrun1.usoebc) {
        read_file_statements(c);
        name_original_and_new_files(c);
      } else {
        warn_file_statements_unused(c);
      }
      // Updated names come before intermediate ones because default_root_of makes its default from
      // the version-2 name.
      if (pgdoud && doud) name_updated_versions(c);
      if (pgdoud && pgdsim) name_intermediate_versions(c);
    }
    // Names and tries follow the same order, original and new files, then updated, then
    // intermediate. At the terminal this matters most, as each name is asked in these calls and
    // tested only against those before it.
    if (!mzrun1.usoebc) open_original_and_new_files(c, prognv);
    if (pgdoud && doud) test_updated_versions(c);
    if (pgdoud && pgdsim) test_intermediate_versions(c);
  }
  qdseci(false, c.errmes);
  if (c.isrpt) qd_output::qd_to_out('f', c.rptun, "Number of IOU files = ", std::to_string(niouf.nioufl));
  // The status gathered in the context reaches the caller only here, after the last step.
  errmes = c.errmes;
}

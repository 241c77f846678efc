// The updated versions of the logical data files (version 2, and the files of updated
// terminal data and FORMULA(INITIAL) data) and their intermediate versions (3 to 9),
// named from the Command file or the terminal and tried once at start-up.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "coefficients/range_checks.h"
#include "command_file/file_guard.h"
#include "command_file/kvinc1.h"
#include "command_file/qdcm.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/command_line.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_arrays.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "files/closing.h"
#include "files/direct_open.h"
#include "files/file_open.h"
#include "files/terminal_input.h"
#include "logical_files/file_switching.h"
#include "logical_files/logical_files.h"
#include "logical_files/logical_files_context.h"
#include "model_tables/model_counts.h"
#include "model_tables/mslave.h"
#include "model_tables/psimmod1.h"
#include "model_tables/wnmzcom1.h"

namespace logical_files_detail {

using fixed_field::rtrim;
using fixed_field::trim;

namespace {

// Trailing blanks of the table entry are dropped before the comparison, so an entry "old " matches
// "old". The comparison is exact as to case.
bool is_type(int32_t i, std::string_view type) { return rtrim(wnmzcom1::tables.fltyp(i)) == type; }
bool updated(int32_t i) { return wnmzcom1::tables.fludst(i)[0] == 'y'; }

// The file name of the statement "<keyword> <name> ;" (word wrdno) with "<cmf>" replaced;
// empty when there is no such statement.
std::string keyword_name(context& c, std::string_view keyword, int32_t wrdno) {
  // wrdno counts the words of the whole statement from 1: in "updated terminal data = x ;" the
  // name x is word 5, and in "updated formula initial data = x ;" it is word 6. A keyword and its
  // wrdno must therefore be changed together.
  std::string cval(512, ' ');
  bool found = false;
  int32_t ival = 0;
  float rval = 0;
  cmpsc(keyword, 'c', wrdno, found, cval, ival, rval, c.errmes);
  // A missing statement and one whose name is blank both give an empty string, so callers test
  // only for emptiness.
  if (!found) return {};
  replace_cmf(c, cval);
  return std::string(trim(cval));
}

// Rows whose updated version the run writes.
bool has_updated_version(int32_t i) {
  // A "wuv" row counts whether or not its update letter is set, while an "old" row needs the
  // letter 'y'. A "new" row never counts, which agrees with the stop for such rows in
  // name_updated_versions.
  const auto& tables = wnmzcom1::tables;
  return tables.flsm(i) && (is_type(i, "wuv") || (is_type(i, "old") && updated(i)));
}

std::string updated_role(int32_t i) { return "logical file '" + logical(i) + "'"; }
constexpr std::string_view terminal_role = "file to contain updated versions of data read initially from the terminal";
constexpr std::string_view formula_role =
    "file to contain updated versions of data set initially via FORMULA(INITIAL)s";

// The row is 1 to numfl for a logical file, numfl + 1 for the terminal data and 0 for the
// FORMULA(INITIAL) file, which has no table row. False can come back only when typed is true;
// otherwise a clash stops the run.
bool claim_updated(context& c, std::string_view name, int32_t row, std::string role, bool typed = false) {
  return claim_name(c, {std::string(name), claim::kind::updated, row, std::move(role)}, typed);
}

// The file of updated terminal data is wanted: the model updates such data and some are.
bool terminal_entry() {
  // Row numfl + 1 need not exist in the table, so its presence is tested before its letter is
  // read.
  const auto& tables = wnmzcom1::tables;
  return model_counts.extuf && tables.numfl + 1 <= tables.fludst.size() && updated(tables.numfl + 1);
}

}  // namespace

// Runs only with a Command file, after the original and new names are claimed. The statements are
// all read first; then each row that needs a name is checked and claimed, so the order of
// statements in the Command file does not matter.
void name_updated_versions(context& c) {
  auto& tables = wnmzcom1::tables;
  int32_t i = 0;
  while (const int32_t cmd = next_file_statement(c, "updated file", 2, i)) {
    if (is_type(i, "new"))
      statement_stop(c, cmd,
                     "\\\\n %% Logical file '" + logical(i) + "' is a NEW file so must not\\\\n  produce updated version of it.",
                     "E-Do not update NEW file");
    // The test looks for a name already stored for version 2, so it must come before the new name
    // is stored below.
    refuse_second_name(c, cmd, i, 2, "updated", "E-Updated file name specified twice");
    // In "updated file x = name ;" three words precede "=", four precede the name and five precede
    // ";". These are the skip counts 3, 4 and 5 used here, so a change of the statement's form
    // changes all three.
    int32_t nextp = 0;
    cmexwd("=", 1, nextp, 3, cmd, c.errmes);
    cmexwd(";", 1, nextp, 5, cmd, c.errmes);
    tables.afn(2, i) = fixed_field::fit(name_word(c, cmd, 4), 512);
    if (!updated(i) && !is_type(i, "wuv")) {
      out("\\\\n %% For information only. Nothing read from logical file '" + logical(i) +
          "' is\\\\n  updated so an updated version of this file will not be produced.");
      out(" [Thus a statement of the form\\\\n  \"updated file " + logical(i) +
          " = ... ;\"\\\\n is not needed in your Command file.]");
      // The name is blanked so that this row claims nothing and offers no default root for
      // intermediate names. It also means that a second such statement for the same file is not
      // refused as a duplicate but gets the same information message.
      tables.afn(2, i).assign(512, ' ');
    }
  }
  for (int32_t i = 1; i <= tables.numfl; ++i) {
    if (!has_updated_version(i)) continue;
    if (trim(tables.afn(2, i)).empty()) {
      out("\\\\n %% No name has been given to updated data file with logical name '" + logical(i) + "'.");
      out(" (Put a statement of the form\\\\n  \"updated file " + logical(i) +
          " = <file_name> ;\"\\\\n in your Command file.)");
      stop_user(c, "E-One updated data file not named");
    }
    // The blank name has been dealt with above as a user error that explains the statement to add;
    // mzcfn would report it as an internal error. What remains for mzcfn is the check of the row
    // and version ranges.
    mzcfn(tables.mmnfl, tables.afn, i, 2, c.errmes);
    claim_updated(c, tables.afn(2, i), i, updated_role(i));
  }
  const int32_t x = tables.numfl + 1;
  if (model_counts.extuf) {
    const std::string cval = keyword_name(c, "updated terminal data =", 5);
    // Name and need are independent. With both, the name is stored and claimed; need without a
    // name stops the run; a name without need only gives an information message, and the name is
    // not stored.
    const bool found = !cval.empty(), wanted = terminal_entry();
    if (found && wanted) {
      tables.afn(2, x) = fixed_field::fit(cval, 512);
      mzcfn(tables.mmnfl, tables.afn, x, 2, c.errmes);
      claim_updated(c, tables.afn(2, x), x, std::string(terminal_role));
    } else if (wanted) {
      out("\\\\n %% No name has been given to the file to hold updated versions of\\\\n   data read initially from "
          "the terminal..");
      out(" (Put a statement of the form\\\\n  \"updated terminal data = <file_name> ;\"\\\\n in your Command file.)");
      stop_user(c, "E-Updated terminal data file not named");
    } else if (found) {
      out("\\\\n %% For information only. Nothing read from the terminal is updated\\\\n  so an updated version of "
          "terminal data will not be produced.");
      out(" [Thus a statement of the form\\\\n  \"updated terminal data = <file_name> ;\"\\\\n is not needed in your "
          "Command file.]");
    }
  }
  if (main_settings.suvfi) {
    const std::string cval = keyword_name(c, "updated formula initial data =", 6);
    if (!cval.empty()) {
      // This name is kept in main_settings and not in the afn table, since the file has no row
      // there.
      main_settings.suifil = fixed_field::fit(cval, 512);
    } else if (psimmod1.dopostsimpass1) {
      // Only in this case may the name be left out, and one is made up: with the Command-file root
      // "run1" it is "run1-suifil.ud0", without a root it is default_root followed by ".ud0".
      main_settings.suifil = fixed_field::fit(
          c.cmrtok ? std::string(rtrim(c.cmroot)) + "-suifil.ud0" : std::string(default_root) + ".ud0", 512);
    } else {
      out("\\\\n %% No name has been given to the file to hold updated versions of\\\\n   data set initially via "
          "FORMULA(INITIAL)s..");
      out(" (Put a statement of the form\\\\n  \"updated formula initial data = <file_name> ;\"\\\\n in your "
          "Command file.)");
      stop_user(c, "E-Updated formula initial data file not named");
    }
    claim_updated(c, main_settings.suifil, 0, std::string(formula_role));
  }
}

// With a Command file the names are already known and claimed, and only the files are tried here.
// At the terminal each name is asked, claimed and tried before the next one. A servant goes
// through the names but creates no file.
void test_updated_versions(context& c) {
  auto& tables = wnmzcom1::tables;
  const int32_t x = tables.numfl + 1;
  // The name typed at the terminal; false when it clashes with an earlier updated name and
  // is to be asked again (recovery mode), the entry then handled again from its heading.
  const auto ask = [&](std::string& field, int32_t row, std::string role, bool may_ask_again) {
    const std::string name = ask_full_name(c);
    // The field is set only after the claim succeeds, so a name that clashes never reaches the
    // table.
    if (!claim_updated(c, name, row, std::move(role), may_ask_again)) return false;
    field = fixed_field::fit(name, 512);
    return true;
  };
  for (int32_t i = 1; i <= tables.numfl; ++i) {
    if (!has_updated_version(i)) continue;
    // The line of dashes is as long as the heading: its fixed text takes 50 columns, so a logical
    // name of 4 letters gives 54. separator cuts longer lines at 75.
    const int32_t l = std::max<int32_t>(1, fixed_field::len_trim(tables.fllnam(i)));
    do {
      out("\\\\n UPDATED VERSION OF DATA FILE WITH LOGICAL NAME '" + logical(i) + "'");
      out(separator(l + 50));
    } while (!c.iscmdf && !ask(tables.afn(2, i), i, updated_role(i), true));
    if (c.isslave) continue;
    const char fm = tables.flfm(i)[0];
    // The updated file is the run's output: created now (empty).
    bool openok = false;
    const std::string name(rtrim(tables.afn(2, i)));
    // Unlike the trial opens further down, this open leaves the new file on disk after the close.
    // The name must be settled before it, since a clash found later would already have touched the
    // file.
    opflpn(mzrun1.wrun, name, "new", fm == 'h' ? "header" : "formatted", openok, c.errmes);
    if (!openok) stop_user(c, "E-Unable to open updated data file");
    report_file(c, fm == 'h' ? "HA  " : "text", "updated", tables.fllnam(i), name, mzrun1.wrun);
    // The letter is 'w' just while the file is on the shared write unit and becomes 'n' after the
    // close, so that it never claims an open file that is not there.
    tables.afs(2, i).assign(1, 'w');
    clseq(mzrun1.wrun, "keep", c.errmes);
    tables.afs(2, i).assign(1, 'n');
  }
  if (terminal_entry()) {
    do {
      out("\\\\n FILE TO CONTAIN UPDATED VERSIONS OF DATA\\\\n  READ INITIALLY FROM THE TERMINAL");
    } while (!c.iscmdf && !ask(tables.afn(2, x), x, std::string(terminal_role), true));
    if (!c.isslave) {
      // The file is tried and not kept: trial_open deletes it again unless it existed before the
      // call, and leaves the write unit free for the next file.
      if (!trial_open(mzrun1.wrun, tables.afn(2, x), "formatted", c.errmes))
        stop_user(c, "E-Unable to open updated data file");
      report_file(c, "text", "updated", "", rtrim(tables.afn(2, x)), mzrun1.wrun);
      tables.afs(2, x).assign(1, 'n');
    }
  }
  if (main_settings.suvfi) {
    out("\\\\n FILE TO CONTAIN UPDATED VERSIONS OF DATA\\\\n  SET INITIALLY VIA FORMULA(INITIAL)s");
    // The result can be ignored: with may_ask_again false a clash with another name stops the run
    // inside claim_name.
    if (!c.iscmdf) ask(main_settings.suifil, 0, std::string(formula_role), false);
    if (!c.isslave) {
      if (!trial_open(mzrun1.wrun, main_settings.suifil, "header", c.errmes))
        stop_user(c, "E-Unable to open updated data file");
      if (main_settings.suvfiaskedbyuser)
        report_file(c, "HA  ", "updated", "", rtrim(main_settings.suifil), mzrun1.wrun);
    }
  }
}

namespace {

struct intermediate_plan {
  bool extra = false;  // the extra row takes part
};

// Text rows have no intermediate versions of their own; their data goes with the extra row. The
// update letter is not looked at, so an "old" text row counts even when nothing on it is updated.
bool text_file_with_updates() {
  const auto& tables = wnmzcom1::tables;
  for (int32_t i = 1; i <= tables.numfl; ++i)
    if (tables.flsm(i) && (is_type(i, "old") || is_type(i, "wuv")) && tables.flfm(i)[0] == 't') return true;
  return false;
}

// An empty list counts as 0 steps, so the callers' tests for 1 and for more than 1 are both false.
int32_t first_step_count() { return kvinc5.mstsl.empty() ? 0 : kvinc5.mstsl[0]; }

bool extra_row_takes_part() {
  const bool text = text_file_with_updates();
  if (!model_counts.extif && !text) return false;
  // A text file is enough by itself, since it also appears in this list. With extif alone one of
  // the other conditions must hold: for example nmstsl 1, a first count of 1, no updates and a
  // method other than "gragg" leave the row out.
  return kvinc5.nmstsl > 1 || first_step_count() > 1 || model_counts.extuf || text || main_settings.suvfi ||
         (model_counts.ucshm && rtrim(kvinc1.method) == "gragg");
}

bool row_takes_part(int32_t i) {
  const auto& tables = wnmzcom1::tables;
  if (i == tables.numfl + 1) return extra_row_takes_part();
  // Only header-array files have their own intermediate versions. They are left out when there is
  // one solution of one step: nmstsl 1 with a first count of 1 gives false, nmstsl 1 with a first
  // count of 4 gives true.
  if (!tables.flsm(i) || !(is_type(i, "old") || is_type(i, "wuv")) || tables.flfm(i)[0] != 'h') return false;
  return !(kvinc5.nmstsl == 1 && first_step_count() == 1);
}

// Whether the run needs version v of row i.
bool version_needed(int32_t i, int v) {
  const auto& tables = wnmzcom1::tables;
  const bool extra = i == tables.numfl + 1;
  const int32_t n = kvinc5.nmstsl, nsint = mzrun1.nsint;
  // A servant tests only the version of the calculation it does: versions 8 and 9 of a
  // later subinterval it reads are its master's.
  if (mslave::isslave && v != mslave::thisslavekmstsl + 4) return false;
  // For a header-array row, n = 1 needs none of versions 5 to 7, n = 2 needs 5 and 6, and n = 3
  // needs all three. The extra row needs version 5 even when n is 1.
  switch (v) {
    case 3:
    case 4: return model_counts.ucshm;
    case 5: return extra || n > 1;
    case 6: return n > 1;
    case 7: return n > 2;
    default: break;
  }
  // With autacc both 8 and 9 are needed whatever nsint is. Otherwise nsint 1 needs neither, 2
  // needs version 8 and 3 or more needs both. The extra row in the dopostsimpass1 case always
  // needs 8, and needs 9 as soon as nsint differs from 1.
  if (mzrcw1.autacc) return true;
  if (extra && psimmod1.dopostsimpass1) return v == 8 || nsint != 1;
  return v == 8 ? nsint > 1 : nsint > 2;
}

// The default root: the updated name less its suffix.
std::string default_root_of(const context& c, int32_t i) {
  // Works from the version-2 names, so those must be set first. An empty result means that there
  // is no default: name_intermediate_versions then makes up a root, and ask_root insists on an
  // answer.
  const auto& tables = wnmzcom1::tables;
  if (!model_run_flags.doud) return {};
  std::string u;
  if (i <= tables.numfl) {
    u = std::string(rtrim(tables.afn(2, i)));
  } else if (model_counts.extuf || main_settings.suvfi) {
    u = std::string(rtrim(tables.afn(2, i)));
  } else {
    // The extra row has no updated name of its own here, so the first text file taking part that
    // has one lends its name.
    for (int32_t j = 1; j <= tables.numfl && u.empty(); ++j)
      if (tables.flsm(j) && (is_type(j, "old") || is_type(j, "wuv")) && tables.flfm(j)[0] == 't')
        u = std::string(rtrim(tables.afn(2, j)));
  }
  // With a suffix length of 4, "result.upd" gives "result". A name no longer than the suffix would
  // leave nothing and gives no default.
  if (static_cast<int32_t>(u.size()) <= c.slen) return {};
  return u.substr(0, u.size() - static_cast<size_t>(c.slen));
}

std::string intermediate_role(int32_t i) {
  const auto& tables = wnmzcom1::tables;
  return i == tables.numfl + 1 ? std::string("intermediate versions of extra data")
                               : "intermediate versions of logical file '" + logical(i) + "'";
}

// Nothing on row i is updated: versions 8 and 9 are the original file.
bool not_updated(context& c, int32_t i) {
  auto& tables = wnmzcom1::tables;
  // The extra row lies outside 1 to numfl and is never treated as not updated; this test comes
  // first so that its type and letter are not read.
  if (i > tables.numfl || updated(i) || is_type(i, "wuv")) return false;
  // A run from Equations and BCV files reads no "file" statements, so the original name copied
  // below would be blank, and later subintervals would have no data file to start from.
  if (mzrun1.usoebc && (mzrcw1.autacc || mzrun1.nsint > 1)) {
    out("\\\\n %% Nothing on data file with logical name '" + logical(i) +
        "' is updated.\\\\n Consequently, at present you cannot carry out this");
    out("  simulation starting from existing Equations and BCV files.\\\\n Please re-run this starting from the "
        "original data\\\\n  files (rather than from the Equations/BCV files).");
    stop_user(c, "E-Must start from original data");
  }
  // These two names are not claimed: as intermediate names they would clash with the original file
  // they stand for. True tells the caller to give the row no root.
  tables.afn(8, i) = tables.afn(1, i);
  tables.afn(9, i) = tables.afn(1, i);
  return true;
}

void release_intermediate_names(context& c, int32_t i) {
  std::erase_if(c.claims, [i](const claim& n) { return n.row == i && n.what == claim::kind::intermediate; });
}

// The seven names of row i from its root, claimed against every other name. False when the
// root was typed (`may_ask_again`), clashes with an earlier row's root and is to be asked
// again (recovery mode); row i then claims nothing.
bool name_from_root(context& c, int32_t i, std::string_view root, bool may_ask_again = false) {
  auto& tables = wnmzcom1::tables;
  std::string r(rtrim(root));
  if (r.empty()) r = " ";
  // suffix[0] belongs to version 3 and suffix[6] to version 9, in the order start_up stored them.
  for (int v = 3; v <= 9; ++v) tables.afn(v, i) = fixed_field::fit(r + c.suffix[static_cast<size_t>(v - 3)], 512);
  // A servant's own versions are in its folder, beside none of its master's; versions 8
  // and 9, which carry the data between subintervals, stay its master's, which it reads.
  if (const std::string folder = servant_folder_of_command_line(); c.isslave && !folder.empty())
    for (int v = 3; v <= 7; ++v)
      tables.afn(v, i) = fixed_field::fit(
          (std::filesystem::path(folder) / std::filesystem::path(std::string(rtrim(tables.afn(v, i)))).filename())
              .string(),
          512);
  // Claiming starts only when all seven names have their final form, including a servant's folder.
  // If a later version clashes, the claims already made for earlier versions are released, or the
  // next root typed would be tested against a list with dead names in it.
  for (int v = 3; v <= 9; ++v) {
    if (!claim_name(c, {std::string(rtrim(tables.afn(v, i))), claim::kind::intermediate, i, intermediate_role(i)},
                    may_ask_again)) {
      release_intermediate_names(c, i);
      return false;
    }
  }
  return true;
}

int32_t last_row() {
  const auto& tables = wnmzcom1::tables;
  return tables.numfl + (extra_row_takes_part() ? 1 : 0);
}

void check_extra_row(context& c) {
  const auto& tables = wnmzcom1::tables;
  if (!extra_row_takes_part()) return;
  // The tables hold mmnfl rows, and row numfl + 1 must be one of them before its names or letters
  // are touched. tstlei reports a failure by an 'E' at the start of errmes.
  tstlei(tables.numfl + 1, tables.mmnfl, "E 1 430", c.errmes);
  if (c.errmes[0] == 'E') stop_user(c, c.errmes);
}

}  // namespace

void name_intermediate_versions(context& c) {
  auto& tables = wnmzcom1::tables;
  check_extra_row(c);
  int32_t row = 0;
  while (const int32_t cmd = next_file_statement(c, "intermediate file", 2, row)) {
    refuse_second_name(c, cmd, row, 3, "intermediate", "E-Intermediate file name specified twice");
    // The version-3 entry holds only the root until name_from_root replaces it by the full name.
    // All statements must be read before the loop below expands the roots, since
    // refuse_second_name tests this same entry.
    tables.afn(3, row) = fixed_field::fit(name_word(c, cmd, 4), 512);
  }
  for (int32_t i = 1; i <= last_row(); ++i) {
    if (!row_takes_part(i) || not_updated(c, i)) continue;
    const bool extra = i == tables.numfl + 1;
    std::string root(rtrim(tables.afn(3, i)));
    if (extra) root = keyword_name(c, "intermediate extra data =", 5);
    if (root.empty()) root = default_root_of(c, i);
    if (root.empty()) {
      if (!extra && i > 9999) stop_program(c, "E-LCHINT too large");
      // Row 3 with Command-file root "run1" gets "run1-", default_root and "3"; without that root
      // it gets default_root and "3". The extra row has its number only in the first form.
      if (c.cmrtok) root = std::string(rtrim(c.cmroot)) + "-" + std::string(default_root) + std::to_string(i);
      else root = std::string(default_root) + (extra ? "" : std::to_string(i));
    }
    name_from_root(c, i, root);
  }
}

namespace {

// The root of row i asked at the terminal and its names made; asked again while it clashes
// with an earlier row's root in recovery mode.
void ask_root(context& c, int32_t i) {
  const bool extra = i == wnmzcom1::tables.numfl + 1;
  const std::string def = default_root_of(c, i);
  for (;;) {
    out("\\\\n Name of file to use for intermediate updated versions");
    out(extra ? "   of extra data. (No suffix is necessary.)" : "   of data file with logical name '" + logical(i) + "'.");
    if (!def.empty()) {
      out(" Enter carriage-return to use the name:");
      out("   '" + def + "'");
    }
    std::string root;
    // A carriage-return without a default, or a root too long to take a suffix within 512
    // characters, leaves root empty and the question is read again. With a suffix length of 4 the
    // longest root is 508.
    while (root.empty()) {
      std::string answer(512, ' ');
      qdincs(answer, c.errmes);
      root = trim(answer).empty() ? def : std::string(trim(answer));
      if (static_cast<int32_t>(root.size()) > 512 - c.slen) root.clear();
    }
    if (name_from_root(c, i, root, true)) return;
  }
}

// Tries every version of row i that the run needs; false at the first that does not open.
bool try_versions(context& c, int32_t i) {
  auto& tables = wnmzcom1::tables;
  const bool extra = i == tables.numfl + 1;
  for (int v = 3; v <= 9; ++v) {
    if (!version_needed(i, v)) continue;
    // Checked just before use, so that a blank name stops here as an internal error and never
    // reaches the open.
    mzcfn(tables.mmnfl, tables.afn, i, v, c.errmes);
    const std::string name(rtrim(tables.afn(v, i)));
    if (!trial_open(mzrun1.wrun, name, "unformatted", c.errmes)) return false;
    if (mzdebg::debg[mzdebg::report_temp_update_files]) {
      if (extra) out("Will be using extra temp update file\\\\n   " + name);
      else out("Associated with logical file \"" + logical(i) + "\",  will be using temp update file\\\\n   " + name);
    }
    // Set after a successful trial; versions the run does not need keep the blank letter from
    // start_up.
    tables.afs(v, i).assign(1, 'n');
  }
  return true;
}

}  // namespace

void test_intermediate_versions(context& c) {
  auto& tables = wnmzcom1::tables;
  std::string local(70, ' ');
  // The switch set to false here is set back to true after the loop. Its status goes to local, so
  // c.errmes keeps that of the file work.
  qdsefo(false, local);
  // With a Command file name_intermediate_versions has made this check; at the terminal this is
  // the first place that uses the extra row.
  if (!c.iscmdf) check_extra_row(c);
  for (int32_t i = 1; i <= last_row(); ++i) {
    if (!row_takes_part(i)) continue;
    const bool extra = i == tables.numfl + 1;
    if (!c.iscmdf) {
      // At the terminal this call also fills in versions 8 and 9. With a Command file that was
      // done while naming, and the branch below only has to recognise the same rows.
      if (not_updated(c, i)) continue;
      ask_root(c, i);
    } else if (!extra && !updated(i) && !is_type(i, "wuv")) {
      continue;
    }
    while (!try_versions(c, i)) {
      out("\\\\n Unable to open one of the intermediate update files.");
      bool again = false;
      qddfnm(again, c.errmes);
      if (!again) stop_user(c, "E-File not opened");
      // Named again: at the terminal the root is asked again; with a Command file the
      // version-3 name becomes the root.
      release_intermediate_names(c, i);
      // The version-3 name already ends in its suffix, so the new names carry that suffix before
      // their own.
      if (c.iscmdf)
        name_from_root(c, i, tables.afn(3, i));
      else ask_root(c, i);
    }
  }
  qdsefo(true, local);
}

}  // namespace logical_files_detail

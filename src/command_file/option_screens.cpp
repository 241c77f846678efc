// The run-options screen and the display options screen.
#include "command_file/option_screens.h"

#include <array>

#include "command_file/basic_options.h"
#include "command_file/basic_options_menu.h"
#include "command_file/cmf_state.h"
#include "command_file/option_help.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/run_inputs.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "files/constants.h"
#include "files/direct_open.h"
#include "files/file_open.h"
#include "files/prompts.h"
#include "files/terminal_input.h"
#include "files/units.h"

namespace {

// Runs two text dialogues that turn typed three-letter codes into simulation settings. mzcop sets
// the defaults, then loops: draw with mzdop when asked, read a line, split it into a sign and a
// code, and try basic options before the flag and action tables. Handlers share one run_screen of
// references and return what the loop does next. The code DTO enters mzcxo1, which runs a similar
// loop on a display_screen_state owned by mzcop. Some choices change the shared settings at once;
// the display choices and several marks are copied there only in the closing block of mzcop.
constexpr int32_t select_length = 70;

using fixed_field::rtrim;

void out(std::string_view text) { qd_output::qd_to_out_1('t', 0, std::string(rtrim(text))); }

// A message of the dialogues: at most 70 characters, written without trailing blanks.
void message(std::string_view text) { out(text.substr(0, 70)); }

// Reads one selection line (70 characters) and lower-cases it.
std::string read_selection(std::string& errmes) {
  // The line is brought back to 70 characters after reading, so the callers can test select[0] and
  // cut substr(1, 3) without a length check. A short code therefore arrives padded: "cr" gives the
  // code "cr ".
  std::string select(select_length, ' ');
  qdincs(select, errmes);
  select.resize(select_length, ' ');
  // The option tables hold lower-case codes and are compared exactly, so "DWS" matches only
  // because of this step.
  wntrcs(select, "LOWER", errmes);
  return select;
}

std::string num(int32_t n) { return m_str::s2c(m_str::str_from_int(n)); }

}  // namespace

// ---- Display options screen ----------------------------------------------------------

void mzdxo1(const display_screen_state& d, std::string& /*errmes*/) {
  qd_callinfo::trace_scope trace("MZDXO1");
  // Both results are three characters wide, so the option codes stay in column 9 whether or not
  // the arrow is shown.
  auto mark = [](bool on) { return on ? std::string("-->") : std::string("   "); };
  qd_output::qd_to_out_1('t', 0, "\\\\n\\\\n " + std::string(60, '+'));
  qd_output::qd_to_out_1('t', 0, "\\\\n\\\\n              DISPLAY/TERMINAL/TEXT FILE OPTIONS");
  qd_output::qd_to_out_1('t', 0, "              ( --> indicates those in effect )\\\\n\\\\n");
  // The array size must equal the number of rows. The display file rows and the terminal rows are
  // drawn in this order, which need not match the order of the lookup tables below.
  const std::array<std::tuple<bool, std::string_view, std::string_view>, 9> rows{{
      {d.tdws, "DWS", "Displays, terminal writes at all steps of a multi-step sim"},
      {d.ttwc, "TWC", "Terminal writes in column order"},
      {d.tdpw, "DPW", "Change page width of display file"},
      {d.tdpl, "DPL", "Change page length of display file"},
      {d.tddc, "DDC", "Change number of figures after decimal point in displays"},
      {d.tdpn, "DPN", "New page in display files only if needed"},
      {d.td1c, "D1C", "In display files, show 1-dimensional array as a column"},
      {d.tdoi, "DOI", "In display files, omit \"identical\" row messages"},
      {d.tnel, "NEL", "No element labels on ROW_ORDER or COL_ORDER text files"},
  }};
  for (const auto& [on, code, text] : rows)
    out("    " + mark(on) + " " + std::string(code) + " " + std::string(text));
  qd_output::qd_to_out_1('t', 0, "\\\\n  Select an option   :  <opt>      Deselect an option      : -<opt>");
  qd_output::qd_to_out_1('t', 0, "  Help for an option : ?<opt>      Help on all options     : ??");
  qd_output::qd_to_out_1('t', 0, "  Redisplay options  : /           Return to other Options : Carriage return");
}

namespace {

// A display option that only switches its flag, with what selecting and deselecting say.
struct display_flag_option {
  std::string_view code;
  // A pointer to member rather than to a variable: the table is constant and the state to change
  // is supplied at the time of selection.
  bool display_screen_state::*flag;
  std::string_view on_message, off_message;
};
constexpr std::array<display_flag_option, 6> display_flag_options{{
    {"dws", &display_screen_state::tdws, "Doing displays and terminal writes at all steps",
     "Not doing displays and terminal writes at all steps"},
    {"twc", &display_screen_state::ttwc, "Terminal writes will be in column order",
     "Terminal writes will be in row order"},
    {"dpn", &display_screen_state::tdpn, "Will start a new page on display file only when needed",
     "Each coefficient displayed will start on a new page"},
    {"d1c", &display_screen_state::td1c, "Any one dimensional array will be displayed as a column",
     "Any one dimensional array will be displayed as a row"},
    {"doi", &display_screen_state::tdoi, "\"Identical\" messages will be not be given in displays",
     "\"Identical\" messages will be given in displays"},
    {"nel", &display_screen_state::tnel, "Element labels will be not written onROW_ORDER or COL_ORDER text files",
     "Element labels will be written onROW_ORDER or COL_ORDER text files."},
}};

// A display option that sets a number: selecting it asks for the value (the prompt, then
// the current value and ".)"), reads it within its bounds and says the new value;
// deselecting it puts the default back and says so.
struct display_number_option {
  std::string_view code;
  bool display_screen_state::*flag;
  // The value in effect and the one to go back to are separate members, so deselecting works after
  // any number of changes.
  int32_t display_screen_state::*value;
  int32_t display_screen_state::*default_value;
  std::string_view prompt;
  // Each reader carries its own bounds, which must agree with those named in the prompt. The
  // lambdas capture nothing, so they convert to plain function pointers and the table can be
  // constexpr.
  void (*read)(int32_t& value, std::string& errmes);
  std::string_view set_message, reset_message;  // each followed by the number
};
// Example for "dpw" with a current width of 132: the prompt ends "(Current value is 132.)", an
// entry of 100 sets dsppw to 100 and tdpw to true, and "-dpw" then copies xdsppw back and clears
// tdpw.
constexpr std::array<display_number_option, 3> display_number_options{{
    {"dpw", &display_screen_state::tdpw, &display_screen_state::dsppw, &display_screen_state::xdsppw,
     "\\\\n Please enter new page width (between 70 and 200).\\\\n  (Current value is ",
     [](int32_t& v, std::string& e) { qdbet(70, 200, v, e); }, "Display page width changed to ",
     "Resetting display page width to its default value of "},
    {"dpl", &display_screen_state::tdpl, &display_screen_state::dsppl, &display_screen_state::xdsppl,
     "\\\\n Please enter new page length (at least 20).\\\\n  (Current value is ",
     [](int32_t& v, std::string& e) { qdinim(v, 20, e); }, "Display page length changed to ",
     "Resetting display page length to its default value of "},
    {"ddc", &display_screen_state::tddc, &display_screen_state::dspdec, &display_screen_state::ddec,
     "\\\\n Please enter number of figures after the decimal place (between 0 and 10).\\\\n  (Current value is ",
     [](int32_t& v, std::string& e) { qdbet(0, 10, v, e); },
     "Resetting number of figures after decimal point indisplays to ",
     "Resetting number of figures after decimal point in displays to "},
}};

// One display option switched on or off through the tables above; false for an unknown
// code.
bool select_display_option(display_screen_state& d, std::string_view code, bool on, std::string& errmes) {
  // The code must be lower case and match in full. The first match returns, so a code should stand
  // in only one of the two tables.
  for (const display_flag_option& f : display_flag_options)
    if (code == f.code) {
      d.*f.flag = on;
      message(on ? f.on_message : f.off_message);
      return true;
    }
  for (const display_number_option& n : display_number_options)
    if (code == n.code) {
      if (on) {
        qd_output::qd_to_out_3('t', 0, n.prompt, num(d.*n.value), ".)");
        // The reader works on a copy that starts at the current value, and the state is written
        // once the reader has come back.
        int32_t v = d.*n.value;
        n.read(v, errmes);
        d.*n.value = v;
        d.*n.flag = true;
        // The message is built from the stored value, so it must come after the assignment.
        message(std::string(n.set_message) + num(d.*n.value));
      } else {
        d.*n.flag = false;
        // The default comes from the state and not from a constant, because mzcop may have set a
        // page size other than the one in the struct.
        d.*n.value = d.*n.default_value;
        message(std::string(n.reset_message) + num(d.*n.default_value));
      }
      return true;
    }
  return false;
}

}  // namespace

// Changes d in place and leaves on a blank line, or on an unknown code when the run is not
// interactive. Nothing is undone on leaving, so a later visit starts from the earlier choices.
void mzcxo1(bool tbat, char tsti, display_screen_state& d, std::string& errmes) {
  static constexpr std::string_view rname = "MZCXO1";
  qd_callinfo::trace_scope trace(rname);
  bool redraw = true;
  for (;;) {
    // The screen is drawn on entry and after "/" only; selecting an option just gives its message,
    // and the arrows are brought up to date at the next drawing.
    if (redraw) mzdxo1(d, errmes);
    redraw = false;
    qd_output::qd_to_out_1('t', 0, "\\\\nYour selection >");
    std::string select = read_selection(errmes);
    // A blank line must be caught before the code is cut out, or it would be looked up as three
    // blanks and rejected.
    if (rtrim(select).empty()) return;
    if (select[0] == '/') {
      redraw = true;
      continue;
    }
    if (select[0] == '?') {
      std::string lineop = select.substr(1);
      std::string option(3, ' ');
      mzhxo1(lineop, 3, option, errmes);
      continue;
    }
    const bool on = select[0] != '-';
    // "dpw" gives on = true and code "dpw"; "-dpw" gives on = false and the same code. Characters
    // after the code are ignored, so "dpwx" also selects DPW.
    const std::string code = on ? select.substr(0, 3) : select.substr(1, 3);
    if (select_display_option(d, code, on, errmes)) continue;
    qd_output::qd_to_out_1('t', 0, "\\\\n Invalid option code");
    // Only an interactive user can be asked again. In batch or with a Stored-input mode set, the
    // wrong line is treated as an input error.
    if (!tbat && tsti == 'n') continue;
    termination::error_stop(rname, errmes, termination::error_class::input);
    return;  // recovery mode
  }
}

// ---- Run-options screen --------------------------------------------------------------

void mzdop(std::string_view caller, const main_settings_t& ms, const run_screen_marks& mk,
           std::string& errmes) {
  static constexpr std::string_view rname = "MZDOP";
  qd_callinfo::trace_scope trace(rname);
  // The caller decides the heading below, and just these two values are accepted; mzcop makes the
  // same test before it touches any setting.
  if (caller != "mz" && caller != "kv") {
    errmes = "E-Unexpected CALLER";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  // The basic options are drawn by the same routine in two calls, "top" before the rows of this
  // screen and "bot" after them, both with the same marks.
  qddbop(caller == "mz" ? "MERIX-GENERATED PROGRAM" : "VANTRE", "top", mk.tbat, mk.tbpr, mk.tsti,
         mk.tsif, mk.tlog, errmes);

  // Each row with every mark shown; a mark not in effect becomes three blanks. Left
  // marks stand in columns 3 to 5, right marks in columns 33 to 35.
  struct row {
    std::string_view text;
    int left;   // -1 none, else 0/1 whether in effect
    int right;
  };
  // Turns a flag into 0 or 1, leaving -1 free to mean that the row has no mark on that side.
  auto b = [](bool v) { return v ? 1 : 0; };
  // Options worded as "don't" or "ignore" are stored as the opposite flag and so are negated here.
  // With the defaults of mzcop, rupiv is true and NRP has no arrow, while kzc1 is false and IZ1
  // has one.
  const std::array<row, 14> rows{{
      {"                                --> CMF Take inputs from a Command file", -1, b(ms.iscmdf)},
      {"  --> EAA Echo all activity     -->   SVX Select variables on XAC file (later)", b(ms.ceaa == 'y'),
       b(mzpf1.svslx)},
      {"  --> CPU Report CPU times      -->   RQF Required figures agreement (extrap)", b(mzpf1.rcpu),
       b(kvinc1.reqf != 0)},
      {"  --> NRP Don't reuse pivots    --> NIR Don't do solution iterative refinement", b(!mzpf1.rupiv),
       b(!mzpf1.itref)},
      {"                                --> IZ1 Ignore zero coefficients in step 1", -1, b(!ms.kzc1)},
      {"                                --> KZ2 Keep zero coefficients in steps 2,3 etc", -1, b(ms.kzc2)},
      {"  --> NEQ Do no equations       --> NWE Don't warn how well equations solved", b(ms.tneq), b(mk.tnwe)},
      {"  --> NDS Do no displays        --> SSI Several subintervals; extrap after each", b(ms.tnds), b(mk.tssi)},
      {"  --> NWR Do no writes          --> M28 Use MA28 routines (rather than MA48)", b(ms.tnwr), b(mk.tm28)},
      {"  --> NAS Do no assertions      --> SUI Save updated formula(initial) data", b(ms.tnas), b(ms.suvfi)},
      {"  --> NUD Do no final updates              Extra Options Screen", b(ms.tnud), -1},
      {"  --> NSM Don't do simulation              --------------------", b(ms.tnsm), -1},
      {"  --> NWT Use Newton's method      DTO Display, Terminal/Text write Options", b(ms.usenwt), -1},
      {"  --> CR  Check-on-read options", b(mk.tcr), -1},
  }};
  for (const row& r : rows) {
    std::string line(r.text);
    // Offsets 2 and 32 are the zero-based forms of columns 3 and 33. Three characters replace
    // three, so blanking the left mark does not move the right one.
    if (r.left == 0) line.replace(2, 3, "   ");
    if (r.right == 0) line.replace(32, 3, "   ");
    out(line);
  }
  qddbop(" ", "bot", mk.tbat, mk.tbpr, mk.tsti, mk.tsif, mk.tlog, errmes);
}

namespace {

// Shared by mzcop and its handlers, so a stop inside a handler is reported under the name of the
// screen routine.
constexpr std::string_view rname = "MZCOP";

// What the run-options screen does after a selection.
enum class after_selection { next, redraw, finish, invalid };

// The settings the run-options screen works on.
struct run_screen {
  // These are references: handlers write straight into the settings of the caller of mzcop and
  // into its local marks and display state, which must outlive this object.
  main_settings_t& ms;
  run_screen_marks& mk;
  display_screen_state& d;
  std::string& errmes;
};

// An option that only sets a flag: the flag takes `on` (or its opposite when `negated`) and
// the message says which.
struct flag_option {
  std::string_view code;
  // A function rather than a pointer to member, since the flags live in different places: the main
  // settings, the screen marks and the global mzpf1.
  bool& (*flag)(run_screen&);
  // True where the stored flag says the opposite of the option. For "iz1" the flag is kzc1, which
  // means keep, so selecting the option must store false.
  bool negated;
  std::string_view on_message, off_message;
};
constexpr std::array<flag_option, 16> flag_options{{
    {"iz1", [](run_screen& s) -> bool& { return s.ms.kzc1; }, true, "Ignoring zero coefficients in step 1",
     "Not ignoring zero coefficients in step 1"},
    {"kz2", [](run_screen& s) -> bool& { return s.ms.kzc2; }, false, "Keeping zero coefficients in steps 2,3 etc",
     "Not keeping zero coefficients in steps 2,3 etc"},
    {"cpu", [](run_screen&) -> bool& { return mzpf1.rcpu; }, false, "Reporting CPU times", "Not reporting CPU times"},
    {"svx", [](run_screen&) -> bool& { return mzpf1.svslx; }, false, "Selecting variables on SLX file (later)",
     "Not selecting variables on SLX file"},
    {"neq", [](run_screen& s) -> bool& { return s.ms.tneq; }, false, "Not doing equations", "Doing equations"},
    {"nds", [](run_screen& s) -> bool& { return s.ms.tnds; }, false, "Not doing displays", "Doing displays"},
    {"nwr", [](run_screen& s) -> bool& { return s.ms.tnwr; }, false, "Not doing writes", "Doing writes"},
    {"nud", [](run_screen& s) -> bool& { return s.ms.tnud; }, false, "Not doing updates", "Doing updates"},
    {"nsm", [](run_screen& s) -> bool& { return s.ms.tnsm; }, false, "Not doing simulation", "Doing simulation"},
    {"nir", [](run_screen&) -> bool& { return mzpf1.itref; }, true, "Not doing iterative refinement",
     "Doing iterative refinement"},
    {"nrp", [](run_screen&) -> bool& { return mzpf1.rupiv; }, true, "Not reusing pivots", "Reusing pivots"},
    {"nwe", [](run_screen& s) -> bool& { return s.mk.tnwe; }, false,
     "Warnings will not be given re how well equations are solved",
     "Warnings will be given re how well equations are solved"},
    {"m28", [](run_screen& s) -> bool& { return s.mk.tm28; }, false, "Will use MA28 routines to solve equations",
     "Will use MA48 routines to solve equations"},
    {"nwt", [](run_screen& s) -> bool& { return s.ms.usenwt; }, false, "Will use Newton's method to solve equations",
     "Will not use Newton's method to solve equations"},
    {"nas", [](run_screen& s) -> bool& { return s.ms.tnas; }, false, "Not checking assertions",
     "Will check assertions"},
    {"sui", [](run_screen& s) -> bool& { return s.ms.suvfi; }, false,
     "Saving updated values of data initialised via formula(initial)s",
     "Not saving updated values of data initialised via formula(initial)s"},
}};

// CMF: inputs from a Command file; once it is open the selection is finished.
after_selection command_file_option(run_screen& s, std::string_view, bool on) {
  // Nothing has to be undone here: iscmdf becomes true only on the path that also ends the
  // selection.
  if (!on) {
    message("Not taking inputs from a Command file");
    return after_selection::next;
  }
  main_settings_t& ms = s.ms;
  run_screen_marks& mk = s.mk;
  std::string& errmes = s.errmes;
  // LOG question: only for an interactive run whose LOG file came from the
  // command line.
  char choice = '?';
  char logch = 'n';
  int32_t logun = 0;
  if (mk.tlog && mk.tsti == 'n' && !mk.tbat && !mk.tsif && !qdbas1_cmdline.cmfcml) {
    qdlog(logch, logun, errmes);
    out(" Do you want output to go both to the terminal and the log file   [B]  or just to the log file  [L]?  ([B] is the default)");
    std::string answer = " ";
    ansck(answer, "bl ", errmes);
    // A blank answer counts as "b", the default named in the question.
    choice = answer == "l" ? 'l' : 'b';
  }
  // With the name given on the command line there is nothing to ask for, so the prompt is left
  // out.
  if (!qdbas1_cmdline.cmfcml) out("\\\\n Command file to use");
  qduni2("new", ms.cmdfun, std::string_view("CMDFUN"), errmes);
  qdseci(false, errmes);
  bool opened = false;
  if (qdbas1_cmdline.cmfcml) {
    // The stored name is padded with blanks to 512 characters, so it is trimmed before the open.
    opflpn(ms.cmdfun, rtrim(qdbas1_cmdline.cmdfil), "old", "formatted", opened, errmes);
  } else {
    std::string name(512, ' ');
    opfile(ms.cmdfun, "old", "formatted", name, opened, errmes);
    // The name typed by the user goes into the same field that the command line fills, padded to
    // the same length, so the code below can use it without knowing where it came from.
    qdbas1_cmdline.cmdfil = name;
    qdbas1_cmdline.cmdfil.resize(512, ' ');
  }
  // Pairs with the qdseci(false) call before the open. It stands ahead of the tests on opened so
  // that the failure paths pass it too.
  qdseci(true, errmes);
  if (opened) run_inputs::add("Command file", qdbas1_cmdline.cmdfil);
  if (!opened) {
    // mzcop selects "cmf" by itself on each pass while cmfcml is set, so going back to the loop
    // would try the same name again without end. A typed name can simply be entered again.
    if (qdbas1_cmdline.cmfcml) {
      errmes = "E-Unable to open Command file";
      termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
    }
    message("Unable to open command file");
    return after_selection::next;
  }
  ms.iscmdf = true;
  out(" (Taking inputs from a command file.)");
  qdscmf(true, errmes);
  // From here input comes from the file, so the run is marked as batch before the closing block of
  // mzcop passes tbat to qdsbop2.
  mk.tbat = true;
  qdsrec(false, errmes);
  // Done only after a successful open, and only if the terminal or log question was asked; logun
  // is the unit that qdlog supplied.
  if (choice != '?') qdslog(true, logun, std::string(1, choice), errmes);
  return after_selection::finish;
}

after_selection echo_all_option(run_screen& s, std::string_view, bool on) {
  // mzcop starts this at a blank, so three values occur. The screen shows the arrow for 'y' only,
  // and blank and 'n' look the same.
  s.ms.ceaa = on ? 'y' : 'n';
  message(on ? "Echoing all activity" : "Not echoing all activity");
  return after_selection::next;
}

after_selection figures_option(run_screen& s, std::string_view, bool on) {
  if (on) {
    out("\\\\n Input number of figures required");
    int32_t v = 0;
    qdinnt(v, s.errmes);
    // Zero means that no agreement is required and leaves RQF unmarked. An entry of 4 is stored as
    // 4, and an entry of -3 is stored as 0.
    kvinc1.reqf = v < 0 ? 0 : v;
    message("Default figures of accuracy changed");
  } else {
    kvinc1.reqf = 0;
    message("Not changing default figures of accuracy");
  }
  return after_selection::next;
}

after_selection subintervals_option(run_screen& s, std::string_view, bool on) {
  if (on) {
    out("\\\\n How many subintervals?");
    int32_t v = 2;
    // The minimum of 2 keeps the mark and the count in step: tssi is true with nsint at 2 or more,
    // and false with nsint at 1.
    qdinim(v, 2, s.errmes);
    mzrun1.nsint = v;
    s.mk.tssi = true;
    message("More than one subinterval");
  } else {
    s.mk.tssi = false;
    mzrun1.nsint = 1;
    message("Only one subinterval");
  }
  return after_selection::next;
}

// The sign is not looked at, so "-nax" stops the run just as "nax" does. There is no return
// statement, so the routine relies on termination::stop not coming back.
after_selection no_longer_nax(run_screen& s, std::string_view, bool) {
  std::string& errmes = s.errmes;
  errmes = "E-Option NAX no longer supported";
  termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
}

after_selection no_longer_nsc_nse(run_screen& s, std::string_view, bool) {
  std::string& errmes = s.errmes;
  qd_output::qd_to_out_1('t', 0,
                         "\\\\n %% The options NSC and NSE are no longer available.\\\\n See section 14.4 of the Release 8 version of QDD-3.");
  errmes = "E-Options NSC/NSE no longer available";
  termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
}

// "CR": explains the check-on-read options (there is no "-CR").
after_selection check_on_read_help(run_screen&, std::string_view, bool on) {
  // "invalid" sends "-cr" through the same handling in mzcop as an unknown code.
  if (!on) return after_selection::invalid;
  qd_output::qd_to_out_1('t', 0, "\\\\n There are several options related to how check-on-read\\\\n  discrepancies are treated.");
  qd_output::qd_to_out_1('t', 0, "\\\\n You can select these options directly from the main\\\\n  options menu (even though they are not shown on it).");
  qd_output::qd_to_out_1('t', 0, "\\\\n   Option      Meaning\\\\n    CRN       No check-on-read (ie, turned off)");
  qd_output::qd_to_out_1('t', 0, "    CRW       Check-on-read discrepancies generate warnings\\\\n    CRF       Check-on-read discrepancies are fatal\\\\n");
  return after_selection::next;
}

after_selection check_on_read_option(run_screen& s, std::string_view code, bool on) {
  if (!on) {
    // Deselecting any one of the three codes restores the default, whichever was chosen before:
    // "crn" followed by "-crf" ends at chstel_default.
    mzchel.chstel = chstel_default;
    s.mk.tcr = false;
    message("Check-on-read reverts to the default checks");
    return after_selection::next;
  }
  // The three codes share one setting, so the last one selected wins. The single CR arrow on the
  // screen shows that one of them is in effect, not which.
  s.mk.tcr = true;
  if (code == "crn") {
    mzchel.chstel = "nnnn";
    message("Check-on-read turned off");
  } else if (code == "crw") {
    mzchel.chstel = "wwwn";
    message("Check-on-read discrepancies generate warnings");
  } else {
    // Only "crf" can arrive here, because the action table sends just the three codes to this
    // handler.
    mzchel.chstel = "fffn";
    message("Check-on-read discrepancies are fatal");
  }
  return after_selection::next;
}

// "DEB": chooses debug options (there is no "-DEB").
after_selection debug_option(run_screen& s, std::string_view, bool on) {
  if (!on) return after_selection::invalid;
  // The span is a view of the global debug flags, so what qddbsl sets takes effect there with no
  // copying back.
  std::span<bool> flags(mzdebg::debg.data(), mzdebg::debg.size());
  qddbsl(mzdebg::number_of_debug_options, flags, s.errmes);
  message("Debug options selected");
  return after_selection::next;
}

// "DTO": the display options screen.
after_selection display_options(run_screen& s, std::string_view, bool) {
  // The sign is ignored, so "-dto" opens the screen as well. Afterwards a redraw is requested,
  // because the other screen has been written over the dialogue.
  mzcxo1(s.mk.tbat, s.mk.tsti, s.d, s.errmes);
  return after_selection::redraw;
}

// An option with work of its own.
struct action_option {
  std::string_view code;
  after_selection (*act)(run_screen&, std::string_view code, bool on);
};
// Codes are compared as three characters, hence the trailing blank in "cr ". Without it a typed
// "cr" would find no entry.
constexpr std::array<action_option, 13> action_options{{
    {"cmf", command_file_option},
    {"eaa", echo_all_option},
    {"rqf", figures_option},
    {"ssi", subintervals_option},
    {"nax", no_longer_nax},
    {"nsc", no_longer_nsc_nse},
    {"nse", no_longer_nsc_nse},
    {"cr ", check_on_read_help},
    {"crn", check_on_read_option},
    {"crw", check_on_read_option},
    {"crf", check_on_read_option},
    {"deb", debug_option},
    {"dto", display_options},
}};

// One run option switched on or off through the tables above.
after_selection select_run_option(run_screen& s, std::string_view code, bool on) {
  for (const flag_option& f : flag_options)
    if (code == f.code) {
      // Unequal means the option's sense is kept or reversed: "iz1" gives true != true, so kzc1
      // becomes false; "-iz1" gives false != true, so it becomes true.
      f.flag(s) = on != f.negated;
      message(on ? f.on_message : f.off_message);
      return after_selection::next;
    }
  for (const action_option& a : action_options)
    if (code == a.code) return a.act(s, code, on);
  return after_selection::invalid;
}

}  // namespace

void mzcop(std::string_view caller, main_settings_t& ms, std::string_view prognv,
           std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  // Tested before the defaults are set, so a wrong caller leaves the settings untouched.
  if (caller != "mz" && caller != "kv") {
    errmes = "E-Unexpected CALLER";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }

  // Defaults.
  kvinc1.ascpv = true;
  kvinc1.scpvoc = false;
  kvinc1.reqf = 0;
  // False for kzc1 means that IZ1 is in effect from the start, while KZ2 is not.
  ms.kzc1 = ms.kzc2 = false;
  ms.iscmdf = false;
  ms.cmdfun = 0;
  mzpf1.rcpu = true;
  mzpf1.svslx = false;
  mzpf1.rupiv = mzpf1.itref = true;
  // The starting page size goes through qdbnf1 before it is copied, so the copies below must stay
  // after these calls.
  int32_t pagew = 132, pagel = 58;
  qdbnf1("page width", pagew, errmes);
  qdbnf1("page length", pagel, errmes);
  display_screen_state d;
  // The current and the default width start equal, so "-dpw" goes back to this width and not to
  // the 132 written in the struct.
  d.dsppw = d.xdsppw = pagew;
  d.dsppl = d.xdsppl = pagel;
  d.dspdec = d.ddec = 6;
  ms.dsalls = ms.wtalls = false;
  mzrun1.wtmo = "row";
  mzpf1.wrnens = true;
  mzrun1.nsint = 1;
  ms.svef = false;
  ms.tneq = ms.tnds = ms.tnwr = ms.tnud = ms.tnsm = false;
  ms.ceaa = ' ';
  ms.use48 = true;
  ms.tlogop = true;
  ms.kptlog = false;
  ms.tnas = false;
  ms.usenwt = false;
  ms.suvfi = false;
  mzchel.chstel = chstel_default;

  run_screen_marks mk;
  run_screen screen{ms, mk, d, errmes};
  bool trpt = false;
  // Any value other than 'n' makes an invalid code an input error instead of a new question.
  if (qdbas1_cmdline.sticml) mk.tsti = 'u';
  if (qdbas1_cmdline.logcml || qdbas1_cmdline.loncml) {
    mk.tlog = true;
    ms.tlogop = false;
  }

  bool redraw = true;
  for (;;) {
    if (redraw) mzdop(caller, ms, mk, errmes);
    redraw = false;

    std::string select;
    if (qdbas1_cmdline.cmfcml) {
      // The command line stands in for a typed selection. It is padded like a real line so that
      // the tests below apply unchanged, and the handler then either finishes the loop or stops
      // the run.
      select = "cmf";
      select.resize(select_length, ' ');
      mk.tbat = true;
      qdsrec(false, errmes);
    } else {
      qd_output::qd_to_out_1('t', 0, "Your selection >");
      select = read_selection(errmes);
    }
    // Must come before the general "?" test. Only the first three characters count, so "?cr",
    // "?crn" and "?crw" all become the option "cr", which prints the check-on-read explanation
    // instead of going to mzhop.
    if (select.compare(0, 3, "?cr") == 0) {
      select = "cr";
      select.resize(select_length, ' ');
    }
    if (rtrim(select).empty()) break;
    if (select[0] == '/') {
      redraw = true;
      continue;
    }
    if (select[0] == '?') {
      std::string lineop = select.substr(1);
      std::string curopt(3, ' ');
      mzhop(caller, lineop, 3, curopt, errmes);
      continue;
    }
    const bool on = select[0] != '-';
    const std::string code = on ? select.substr(0, 3) : select.substr(1, 3);

    bool isbop = false;
    // Basic options are tried first, so a code known to qdbop does not reach the tables of this
    // screen.
    qdbop(code, isbop, errmes);
    if (isbop) {
      std::string mes(70, ' ');
      qdpbop(on ? "+" : "-", code, mk.tbat, mk.tbpr, mk.tsti, mk.tsif, mk.tlog, mes, prognv, ms.tlogop,
             trpt, ms.kptlog, errmes);
      message(mes);
      continue;
    }

    const after_selection next = select_run_option(screen, code, on);
    // A finished selection skips the remaining tests and goes to the closing block, as a blank
    // line does.
    if (next == after_selection::finish) break;
    if (next == after_selection::redraw) redraw = true;
    if (next == after_selection::invalid) {
      qd_output::qd_to_out_1('t', 0, "\\\\n Invalid option code");
      // The same rule as on the display options screen, written the other way round: ask again
      // only when the run is neither batch nor using a Stored-input mode.
      if (mk.tbat || mk.tsti != 'n') {
        termination::error_stop(rname, errmes, termination::error_class::input);
        break;  // recovery mode: finish with the options as chosen
      }
    }
  }

  // Finish: apply the basic options, then derive the display and solver settings.
  qdsbop2(mk.tbat, mk.tbpr, false, errmes);
  // The one DWS choice drives both the displays and the terminal writes, so the two settings stay
  // equal.
  ms.wtalls = ms.dsalls = d.tdws;
  mzrun1.wtmo = d.ttwc ? "col" : "row";
  mzpf1.wrnens = !mk.tnwe;
  ms.svef = false;
  // The screen flags say what the option does, and these settings hold the opposite sense. With
  // DPN on by default, dspanp becomes false; with D1C off, d1drow becomes true.
  mzdspl.dspanp = !d.tdpn;
  mzdspl.dspoim = d.tdoi;
  mzdspl.d1drow = !d.td1c;
  mzrun1.neltx = d.tnel;
  ms.use48 = !mk.tm28;
  // The page sizes and the number of decimals take effect only here, so a display option added to
  // the state also needs a line in this block.
  mzdspi.dsppw = d.dsppw;
  mzdspi.dsppl = d.dsppl;
  mzdspi.dspdec = d.dspdec;
}

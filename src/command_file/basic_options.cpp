// The basic options: switching one option, choosing them at start-up, applying them.
#include "core/qdbas1.h"
#include "command_file/basic_options.h"

#include <array>

#include "command_file/basic_options_menu.h"
#include "command_file/cmf_state.h"
#include "command_file/command_file_services.h"
#include "command_file/file_guard.h"
#include "command_file/temporary_log.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/build_identity.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/prompts.h"
#include "files/terminal_input.h"
#include "files/unit_names.h"
#include "files/units.h"

using qd_callinfo::trace_scope;
using fixed_field::rtrim;

// Holds the settings made by one run of qdcbop, which resets it on entry and then passes its
// members by reference to qdpbop, so each switch takes effect on the next one.
basic_choice_t basic_choice;
// Unlike basic_choice, this is not reset by qdcbop: the unit numbers and the pending LOG letter
// must last until open_command_line_log and the "off" switches need them.
basic_option_units_t basic_option_units;

namespace {
const state_registry::registrar reg{state_registry::rank::command_file, "basic_options",
                                    [] { basic_choice.reset(); basic_option_units.reset(); }};
}  // namespace

namespace {

// Bad input: stops the run unless recovery mode lets the caller go on.
void bad_input(std::string_view text, std::string& errmes) {
  // The status is set before the stop, because in recovery mode error_stop returns. Callers
  // therefore have to clean up or return themselves after this call.
  errmes = std::string(text);
  termination::error_stop("QDPBOP", errmes, termination::error_class::input);
}

// The LOG question: both the terminal and the LOG file (b, the default) or the LOG file
// only (l).
char ask_log_letter(std::string& errmes) {
  qd_output::qd_to_out_1('t', 0,
                         " Do you want output to go both to the terminal and the log file   [B]  or just to the log "
                         "file  [L]?  ([B] is the default)");
  // Starts blank, and a blank is among the accepted answers. Since only 'l' is tested for, a blank
  // answer gives 'b'.
  std::string choice(1, ' ');
  ansck(choice, "bl ", errmes);
  return choice[0] == 'l' ? 'l' : 'b';
}

// For a unit on which no file is open, such as after a failed open. Zeroing the caller's variable
// makes a second call do nothing.
void release_unit(int32_t& unit, std::string& errmes) {
  if (unit != 0) qdunit("end", unit, errmes);
  unit = 0;
}

// The close has to come first, while unit still holds the number; release_unit then zeroes it. A
// unit of 0 means nothing is open, so switching an option off twice does no harm.
void close_and_release(int32_t& unit, std::string& errmes) {
  if (unit == 0) return;
  clseq(unit, "delete", errmes);
  release_unit(unit, errmes);
}

// Any letter other than 'n' and 'a' counts as "if needed", which covers the 'y' that
// header_version_on stores.
std::string writing_word(char c, std::string_view v) {
  const std::string vv(v);
  if (c == 'n') return "Never writing " + vv + " header arrays";
  if (c == 'a') return "Always writing " + vv + " header arrays";
  return "Only writing " + vv + " header arrays if needed";
}

// One call of qdpbop: the caller's option settings, the message it shows and the status.
struct switch_call {
  // These are references, so an assignment in a switch function changes the variables of qdpbop's
  // caller at once. The object must not outlive that call.
  bool& tbat;
  bool& tbpr;
  char& tsti;
  bool& tsif;
  bool& tlog;
  std::string& mes;
  std::string_view prognv;
  bool& tlogop;
  bool& trpt;
  bool& kptlog;
  std::string& errmes;

  // Stored input counts as batch by itself: with tsti 'u' or 'a' this stays true even after "-bat"
  // has cleared tbat.
  bool in_batch() const { return tbat || tsti != 'n'; }
  void say(std::string_view text) { fixed_field::put_result(mes, text); }
};

// A file the user names after `heading`, opened with `status` on a new unit described as
// `desc` (first given the record width `width` when there is one). Whether it opened.
bool open_named_file(int32_t& un, std::string_view desc, std::string_view width, std::string_view heading,
                     std::string_view status, std::string& name, std::string& errmes) {
  // The unit is reserved before the user is asked for a name, so un is set even when false is
  // returned. The caller must then give it back, which each one does through not_opened.
  qduni2("new", un, desc, errmes);
  if (!width.empty()) qdunit(width, un, errmes);
  qd_output::qd_to_out_1('t', 0, heading);
  bool ok = false;
  command_file_services.opfile(un, status, "formatted", name, ok, errmes);
  return ok;
}

// A file that did not open: in batch (when `stop_text` is given) that is bad input; the
// unit goes back and the message says what is not done.
void not_opened(switch_call& c, int32_t& un, std::string_view stop_text, std::string_view message) {
  // The stop comes before the release, but recovery mode falls through to it, so the unit is not
  // lost. An empty stop_text, as for the report file and the files to delete, makes the failure a
  // mere message even in batch.
  if (!stop_text.empty() && c.in_batch()) bad_input(stop_text, c.errmes);
  release_unit(un, c.errmes);
  c.say(message);
}

// "+sti" takes inputs from a Stored-input file, "+asi" adds to an incomplete one.
void stored_input_on(switch_call& c, std::string_view opt) {
  const bool sti = opt == "sti";
  // Only one of 'u' and 'a' can be in force, and neither can be replaced by the other once set. No
  // in_batch test is needed, since either letter makes it true.
  if (c.tsti == 'u' || c.tsti == 'a') {
    qd_output::qd_to_out_1('t', 0, " Input is already being taken from a Stored-input file.");
    bad_input("E-Stored-input file already in use", c.errmes);
    return;
  }
  std::string& errmes = c.errmes;
  // The letter matters only for "sti" with a LOG file already in use. With the Stored-input file
  // named on the command line, loncml gives 'l' and anything else gives 'b' without a question.
  // Otherwise the user is asked here, before qdssti below makes the change to stored input.
  char letter = 'b';
  if (sti && c.tlog) {
    if (qdbas1_cmdline.sticml)
      letter = qdbas1_cmdline.loncml ? 'l' : 'b';
    else
      letter = ask_log_letter(errmes);
  }
  int32_t un = 0;
  qdunit("new", un, errmes);
  if (!qdbas1_cmdline.sticml) qd_output::qd_to_out_1('t', 0, "\\\\n STORED-INPUT FILE TO USE");
  qdseci(false, errmes);
  bool ok = false;
  if (sti && qdbas1_cmdline.sticml) {
    qd_output::qd_to_out('t', 0, "\\\\n (Opening Stored-input file '", rtrim(qdbas1_cmdline.stifil), "')");
    opflpn(un, rtrim(qdbas1_cmdline.stifil), "old", "formatted", ok, errmes);
  } else if (sti) {
    command_file_services.opfile(un, "old", "formatted", qdbas1_cmdline.stifil, ok, errmes);
  } else {
    qdunit("w512", un, errmes);
    std::string name(512, ' ');
    command_file_services.opfile(un, "wro", "formatted", name, ok, errmes);
  }
  // Pairs with qdseci(false) above the open. It stands before the test of ok so that a failed open
  // restores the setting too.
  qdseci(true, errmes);
  // Up to here neither the option settings nor basic_option_units have changed, so on failure only
  // the new unit has to be given back.
  if (!ok) return not_opened(c, un, "E-Could not open Stored-input file", "(Not taking inputs from a Stored-input file)");
  basic_option_units.stiun = un;
  if (sti) {
    c.tsti = 'u';
    // The LOG file is already open; this call only sets it again with the letter chosen above.
    if (c.tlog) qdslog(true, basic_option_units.logun, std::string(1, letter), errmes);
  } else {
    c.tsti = 'a';
    // Adding to an incomplete file ends any separate storing of inputs: the "sif" file is closed
    // and its flag cleared, so the two are not active together.
    if (c.tsif) {
      close_and_release(basic_option_units.sifun, errmes);
      qdssif(false, 0, errmes);
      c.tsif = false;
    }
  }
  // Uses the letter just put in c.tsti, so it must follow the branches above. Batch is then forced
  // on, which makes later failed opens and invalid options bad input.
  qdssti(std::string(1, c.tsti), un, errmes);
  c.tbat = true;
  qdsrec(false, errmes);
  c.say(sti ? "Taking inputs from a Stored-input file" : "Adding to incomplete Stored-input file");
}

void stored_input_off(switch_call& c, std::string_view opt) {
  // Any active stored input refuses the switch, whichever code is given: "-asi" while tsti is 'u'
  // stops as well. With tsti 'n' there is nothing to undo and only the message is set.
  if (c.tsti != 'n') {
    qd_output::qd_to_out_1('t', 0, opt == "sti" ? "\\\\n Cannot turn off Stored-input file input."
                                                : "\\\\n Cannot turn off adding to Stored-input file.");
    bad_input("E-Cannot turn off Stored-input file", c.errmes);
    return;
  }
  c.say(opt == "sti" ? "Not taking inputs from a Stored-input file" : "Not adding to an incomplete Stored-input file");
}

void store_inputs_on(switch_call& c, std::string_view) {
  int32_t un = 0;
  std::string name(512, ' ');
  if (!open_named_file(un, "SIFUN ", "w512", "\\\\n FILE TO STORE INPUTS ON", "nwk", name, c.errmes))
    return not_opened(c, un, "E-Could not open SIF file", "(Not storing inputs on a file)");
  c.tsif = true;
  basic_option_units.sifun = un;
  qdssif(true, un, c.errmes);
  c.tbat = true;
  qdsrec(false, c.errmes);
  // The first line of the stored file is itself a menu answer. When the file is later read as
  // input, qdcbop takes its first three characters, "bat", and so switches batch on.
  unit_io::write_line(un, "bat  !  This runs the program in \"batch\" mode");
  c.say("Storing inputs on a file");
}

void store_inputs_off(switch_call& c, std::string_view) {
  c.tsif = false;
  close_and_release(basic_option_units.sifun, c.errmes);
  qdssif(false, 0, c.errmes);
  c.say("Not storing inputs on a file");
}

// The LOG file named on the command line, created on unit un unless it is a file the run
// reads.
void open_log_named(int32_t un, bool& ok, std::string& errmes) {
  // The check against files the run reads must come before the open, because the open creates the
  // file and a check afterwards would be too late to protect its contents.
  qd_output::qd_to_out('t', 0, "\\\\n (Opening log file '", rtrim(qdbas1_cmdline.logfil), "')");
  refuse_run_file("QDPBOP", "LOG file", qdbas1_cmdline.logfil, errmes);
  opflpn(un, rtrim(qdbas1_cmdline.logfil), "nwk", "formatted", ok, errmes);
}

void log_on(switch_call& c, std::string_view) {
  std::string& errmes = c.errmes;
  // Outside batch a second request is only reported on the terminal; mes stays blank, as qdpbop
  // cleared it. The LOG file in use is kept.
  if (c.tlog) {
    qd_output::qd_to_out_1('t', 0, " There is already a log file in use.");
    if (c.in_batch()) bad_input("E-LOG file already in use", errmes);
    return;
  }
  // The user is asked only when batch, stored input or input storing is on and the command line
  // gave no choice. Thus "log" chosen before "bat" gives 'b' silently, while "log" chosen after
  // "bat" asks. If both logcml and loncml are set, this branch prefers logcml, but the last one
  // gives 'l'.
  char letter = 'b';
  if (c.tsti != 'n' || c.tsif || c.tbat) {
    if (qdbas1_cmdline.logcml) {
      letter = 'b';
    } else if (qdbas1_cmdline.loncml) {
      letter = 'l';
    } else {
      bool rec = false;
      // The current setting is saved, switched off just for the question and put back afterwards,
      // so the question leaves no lasting change.
      qdrec(rec, errmes);
      qdsrec(false, errmes);
      letter = ask_log_letter(errmes);
      qdsrec(rec, errmes);
    }
  } else {
    letter = qdbas1_cmdline.loncml ? 'l' : 'b';
  }
  const std::string_view said =
      letter == 'l' ? "Sending output just to a log file" : "Sending output to a log file (and the terminal)";
  // Waiting is possible only while tlogop is true, since the temporary log has to carry the output
  // until then.
  if ((qdbas1_cmdline.logcml || qdbas1_cmdline.loncml) && qdbas1_cmdline.cmfcml && c.tlogop &&
      file_mentions_file(qdbas1_cmdline.cmdfil, qdbas1_cmdline.logfil)) {
    // The Command file names this existing file and may bind it to a file the run reads,
    // and its "file" statements are not known yet: the temporary log serves with the
    // chosen letter until the LOG file opens after the Command file is read
    // (open_command_line_log), where a file the run reads is refused. Any other LOG file
    // named on the command line opens here at once.
    char ch = 'n';
    int32_t tun = 0;
    qdlog(ch, tun, errmes);
    serve_temporary_log_as(letter, errmes);
    // Although this is the temporary log's unit, logun must be valid now: tlog becomes true, and a
    // following "sti" switch passes logun to qdslog.
    basic_option_units.logun = tun;
    basic_option_units.pending_log_letter = letter;
    c.tlog = true;
    c.tlogop = false;  // the LOG file takes it over, not the end of start-up
    c.say(said);
    return;
  }
  int32_t un = 0;
  qduni2("new", un, std::string_view("LOGUN "), errmes);
  bool ok = false;
  if (qdbas1_cmdline.logcml || qdbas1_cmdline.loncml) {
    open_log_named(un, ok, errmes);
  } else {
    qd_output::qd_to_out_1('t', 0, "\\\\n FILE TO WRITE OUTPUT TO");
    command_file_services.opfile(un, "nwk", "formatted", qdbas1_cmdline.logfil, ok, errmes);
  }
  if (!ok) return not_opened(c, un, "E-Could not open LOG file", "(Not sending output to a log file)");
  c.tlog = true;
  basic_option_units.logun = un;
  // With a temporary log, qdplog lets the LOG file take over before output is directed to it, and
  // clearing tlogop tells the qdtlg call in qdcbop so. Without one, output is directed first and
  // the banner is then written to the new file.
  if (c.tlogop) {
    qdplog(un, errmes);
    c.tlogop = false;
    qdslog(true, un, std::string(1, letter), errmes);
  } else {
    qdslog(true, un, std::string(1, letter), errmes);
    write_log_banner(un, c.prognv, errmes);
  }
  c.say(said);
}

void log_off(switch_call& c, std::string_view) {
  // Tested before tlog, so a LOG option from the command line cannot be undone from the menu.
  if (qdbas1_cmdline.logcml || qdbas1_cmdline.loncml) {
    c.say("Cannot turn off since -LOG or -LON was on command line");
    return;
  }
  if (c.tlog) {
    // Output is turned away from the unit before it is closed; in the other order a message in
    // between could be written to a closed unit.
    qdslog(false, 0, "n", c.errmes);
    close_and_release(basic_option_units.logun, c.errmes);
    c.tlog = false;
  }
  c.say("Not sending output to a log file");
}

void report_on(switch_call& c, std::string_view) {
  std::string& errmes = c.errmes;
  bool isrpt = false;
  int32_t rptun = 0;
  // The runtime is asked rather than c.trpt, so a report file opened by other means is noticed
  // too. trpt only records the choice.
  qdrpt(isrpt, rptun, errmes);
  if (isrpt) {
    c.say("Is already a report file open");
    return;
  }
  int32_t un = 0;
  std::string name(512, ' ');
  if (!open_named_file(un, "RPTUN ", "w612", "\\\\n FILE TO WRITE REPORTS TO", "nwk", name, errmes))
    return not_opened(c, un, "", "(Not writing a report file)");
  c.trpt = true;
  qd_output::qd_to_out_1('f', un, "[Result]");
  qdsrpt(true, un, errmes);
  // Version numbers of zero or less are left out of the report. The "Release" line is not written
  // here but later, by qdsbop2.
  if (qdrun.QDRCNI[14] > 0) qd_output::qd_to_out('f', un, "QDVer Large = ", std::to_string(qdrun.QDRCNI[14]));
  if (qdrun.QDRCNI[15] > 0) qd_output::qd_to_out('f', un, "PRVer Integer = ", std::to_string(qdrun.QDRCNI[15]));
  std::string cmpile(6, ' ');
  qdccmp(cmpile, errmes);
  qd_output::qd_to_out('f', un, "Compiler = ", cmpile);
  c.say("Writing a report file");
}

void report_off(switch_call& c, std::string_view) {
  bool isrpt = false;
  int32_t rptun = 0;
  // The report unit is not kept in basic_option_units, so its number has to be fetched before
  // qdsrpt(false, 0) clears it.
  qdrpt(isrpt, rptun, c.errmes);
  if (isrpt) {
    qdsrpt(false, 0, c.errmes);
    close_and_release(rptun, c.errmes);
  }
  c.trpt = false;
  c.say("Not writing a Report file");
}

// "+sh2" / "+sh3": when to write header arrays of that version.
void header_version_on(switch_call& c, std::string_view opt) {
  const std::string v = opt == "sh2" ? "V2" : "V3";
  qd_output::qd_to_out('t', 0, "\\\\n Enter N if never write ", v, " arrays, \\\\n enter A if always write ", v,
                       " arrays, or \\\\n enter Y (the default) if write ", v, " arrays if needed.");
  std::string choice(1, ' ');
  ansck(choice, "nay ", c.errmes);
  // A blank answer becomes 'y'. After "sh2" and a blank answer, "rh2" therefore reports "Only
  // writing V2 header arrays if needed".
  const char letter = choice[0] == ' ' ? 'y' : choice[0];
  (opt == "sh2" ? qdbas1_variables.writehav2char : qdbas1_variables.writehav3char) = letter;
  c.say(std::string(opt == "sh2" ? "Set WriteHAV2Char=" : "Set WriteHAV3Char=") + letter);
}

// "+rh2" / "+rh3": reports that choice.
void header_version_report(switch_call& c, std::string_view opt) {
  c.say(opt == "rh2" ? writing_word(qdbas1_variables.writehav2char, "V2")
                     : writing_word(qdbas1_variables.writehav3char, "V3"));
}

// "+dro" / "+dre": a file to delete when the run ends without (with) an error.
void delete_file_on(switch_call& c, std::string_view opt) {
  const bool ok_case = opt == "dro";
  bool chosen = false;
  int32_t dun = 0;
  std::string dname(512, ' ');
  // The first letter passed to qddfro is '?' to inquire and 's' to set; the second is 'o' or 'e'
  // for the case. Each case holds one file, so a second choice is turned down before any unit is
  // reserved.
  qddfro(ok_case ? "?o" : "?e", chosen, dun, dname, c.errmes);
  if (chosen) {
    c.say(ok_case ? "DRO already chosen" : "DRE already chosen");
    return;
  }
  int32_t un = 0;
  std::string name(512, ' ');
  if (!open_named_file(un, "", "", "\\\\n FILE TO DELETE IF RUN OK", "wro", name, c.errmes))
    return not_opened(c, un, "", "(Could not open file to delete)");
  bool yes = true;
  qddfro(ok_case ? "so" : "se", yes, un, name, c.errmes);
  c.say(ok_case ? "Deleting specified file if run ok" : "Deleting specified file if run with error");
}

// An option that only sets a flag: what "+" and "-" say.
struct flag_option {
  // A function returns the flag because the flags live in two places: some in the caller's
  // settings, others in qdbas1_variables.
  std::string_view code;
  bool& (*flag)(switch_call&);
  std::string_view on_message, off_message;
};
// The array size must equal the number of rows. A larger size would add a row with an empty code
// and a null function, which an empty option, such as a lone "-" in the menu, would match and
// call.
constexpr std::array<flag_option, 5> flag_options{{
    {"bat", [](switch_call& c) -> bool& { return c.tbat; }, "Running in batch", "Not running in batch"},
    {"bpr", [](switch_call& c) -> bool& { return c.tbpr; }, "Brief prompts", "Full prompts"},
    {"klg", [](switch_call& c) -> bool& { return c.kptlog; }, "Keeping temporary log file",
     "Not keeping temporary log file"},
    {"whs", [](switch_call&) -> bool& { return qdbas1_variables.writesparseha; },
     "Writing Header Arrays in sparse format", "Not writing Header Arrays in sparse format"},
    {"esh", [](switch_call&) -> bool& { return qdbas1_variables.echosparseheaderreadswrites; },
     "Echoing sparse header reads and writes", "Not echoing sparse header reads and writes"},
}};

// An option with work of its own: what "+" and "-" do (none: the switch is invalid).
using switch_action = void (*)(switch_call&, std::string_view opt);
// The option code is passed on because several codes share one function, for example "sti" and
// "asi", which tells them apart by it.
struct action_option {
  std::string_view code;
  switch_action on, off;
};
constexpr std::array<action_option, 11> action_options{{
    {"sti", stored_input_on, stored_input_off},
    {"asi", stored_input_on, stored_input_off},
    {"sif", store_inputs_on, store_inputs_off},
    {"log", log_on, log_off},
    {"rpt", report_on, report_off},
    {"sh2", header_version_on, nullptr},
    {"sh3", header_version_on, nullptr},
    {"rh2", header_version_report, nullptr},
    {"rh3", header_version_report, nullptr},
    {"dro", delete_file_on, nullptr},
    {"dre", delete_file_on, nullptr},
}};

// Switches option `opt` on or off through the tables above.
void switch_option(switch_call& c, std::string_view opt, bool on) {
  for (const flag_option& f : flag_options)
    if (opt == f.code) {
      f.flag(c) = on;
      c.say(on ? f.on_message : f.off_message);
      return;
    }
  for (const action_option& a : action_options)
    if (opt == a.code) {
      // A null action leaves the loop and is treated like an unknown code: "-sh2" ends as "Invalid
      // option".
      if (const switch_action act = on ? a.on : a.off) return act(c, opt);
      break;
    }
  // In batch an invalid option is bad input; in interactive use, or when recovery mode returns,
  // the message alone reports it.
  if (c.in_batch()) {
    qd_output::qd_to_out_1('t', 0, "\\\\n Invalid option");
    bad_input("E-Invalid option", c.errmes);
  }
  c.say("Invalid option");
}

}  // namespace

void qdpbop(std::string_view onoff, std::string_view curopt, bool& tbat, bool& tbpr, char& tsti, bool& tsif,
            bool& tlog, std::string& mes, std::string_view prognv, bool& tlogop, bool& trpt, bool& kptlog,
            std::string& errmes) {
  trace_scope trace("QDPBOP");
  fixed_field::put_result(mes, "");
  // Only the first three characters count, so "log file" is taken as "log". Case is not changed
  // here: the tables hold lower-case codes, and the caller must supply them that way.
  const std::string_view opt = rtrim(curopt.substr(0, std::min<size_t>(3, curopt.size())));
  // The values must stand in the member order of switch_call. Several are bool references, so
  // exchanging two of them would compile and switch the wrong option.
  switch_call c{tbat, tbpr, tsti, tsif, tlog, mes, prognv, tlogop, trpt, kptlog, errmes};
  if (onoff == "+" || onoff == "-") {
    switch_option(c, opt, onoff == "+");
    return;
  }
  // A sign other than "+" or "-" is a mistake of the calling code, not of the user, hence the
  // program class instead of bad_input.
  errmes = "E-Unexpcted ONOFF";
  termination::stop(termination::routine{"QDPBOP"}, errmes, termination::error_class::program);
}

void qdcbop(std::string_view prognv, bool docommandline, bool jstcml, std::string& errmes) {
  trace_scope trace("QDCBOP");
  basic_choice.reset();
  std::string mes(70, ' ');
  const auto sw = [&](std::string_view onoff, std::string_view opt) {
    qdpbop(onoff, opt, basic_choice.tbat, basic_choice.tbpr, basic_choice.tsti, basic_choice.tsif, basic_choice.tlog,
           mes, prognv, basic_choice.tlogop, basic_choice.trpt, basic_choice.kptlog, errmes);
    qd_output::qd_to_out_1('t', 0, std::string(rtrim(mes)));
  };
  bool menu = true;
  if (docommandline &&
      (qdbas1_cmdline.sticml || qdbas1_cmdline.cmfcml || qdbas1_cmdline.logcml || qdbas1_cmdline.loncml)) {
    qd_output::qd_to_out_1('t', 0, "\\\\n (Processing command line options.)\\\\n");
    // Set before the switches below so that they already see batch: a LOG file that fails to open
    // is then bad input rather than a message.
    basic_choice.tbat = qdbas1_cmdline.sticml || qdbas1_cmdline.cmfcml;
    // The LOG file comes before stored input because stored_input_on looks at tlog to decide
    // whether the LOG letter has to be set again.
    if (qdbas1_cmdline.logcml || qdbas1_cmdline.loncml) sw("+", "log");
    if (qdbas1_cmdline.sticml) sw("+", "sti");
    // jstcml suppresses the menu only when command line options were processed; without any, the
    // menu still appears.
    menu = !jstcml;
  }
  bool show = true;
  while (menu) {
    if (show) {
      qddbop("QUORLAN", "top", basic_choice.tbat, basic_choice.tbpr, basic_choice.tsti, basic_choice.tsif,
             basic_choice.tlog, errmes);
      qddbop("QUORLAN", "bot", basic_choice.tbat, basic_choice.tbpr, basic_choice.tsti, basic_choice.tsif,
             basic_choice.tlog, errmes);
      show = false;
    }
    qd_output::qd_to_out_1('t', 0, "Your selection >");
    std::string line(70, ' ');
    qdincs(line, errmes);
    // The option tables and the tests below are in lower case, so "LOG" and "log" are the same
    // choice.
    for (char& ch : line) ch = fixed_field::ascii_lower(ch);
    const std::string_view s = fixed_field::trim(line);
    // A blank line ends the selection.
    if (s.empty()) break;
    if (s == "/") {
      show = true;
    } else if (s[0] == '?') {
      std::string rest(s.substr(1));
      // The help text request is blank-padded back to the 70 characters of the input line, since
      // the view taken from it is shorter.
      rest.resize(70, ' ');
      std::string option(3, ' ');
      qdhop(rest, 3, option, errmes);
    } else if (s[0] == '-') {
      // The code must follow the minus directly: "-log" gives "log", but "- log" gives " lo",
      // which is invalid. Switching on takes the code without any sign.
      sw("-", s.substr(1, 3));
    } else {
      sw("+", s.substr(0, 3));
    }
  }
  // Flags such as "bat" and "bpr" were only noted by the menu; this call applies their final
  // values.
  qdsbop(basic_choice.tbat, basic_choice.tbpr, errmes);
  // Left out only when just the command line was to be processed and it named no LOG file.
  // Otherwise qdtlg learns whether the temporary log is still unclaimed and whether to keep it.
  if (!(jstcml && !qdbas1_cmdline.logcml && !qdbas1_cmdline.loncml))
    qdtlg(basic_choice.tlogop, basic_choice.kptlog, errmes);
}

void open_command_line_log(std::string& errmes) {
  trace_scope trace("QDPBOP");
  if (basic_option_units.pending_log_letter == ' ') return;
  const std::string letter(1, basic_option_units.pending_log_letter);
  // Cleared before the open is tried, so a further call does nothing, even if this attempt fails.
  basic_option_units.pending_log_letter = ' ';
  // What is said about opening the LOG file reaches the terminal, as at start-up.
  bool sil = false;
  // The present silent setting decides the letter: a silent run keeps 'l' and stays silent, any
  // other gets 'b'. The letter chosen at start-up is used only in the final qdslog call.
  qdsil(sil, errmes);
  serve_temporary_log_as(sil ? 'l' : 'b', errmes);
  int32_t un = 0;
  qduni2("new", un, std::string_view("LOGUN "), errmes);
  bool ok = false;
  open_log_named(un, ok, errmes);
  if (!ok) {
    // The Command file put the run in batch: a LOG file that does not open is bad input.
    bad_input("E-Could not open LOG file", errmes);
    release_unit(un, errmes);
    qd_output::qd_to_out_1('t', 0, "(Not sending output to a log file)");
    return;  // recovery mode: the temporary log goes on serving
  }
  // Replaces the temporary log's unit stored by log_on. As there, qdplog comes before qdslog.
  basic_option_units.logun = un;
  qdplog(un, errmes);
  qdslog(true, un, letter, errmes);
}

void qdsbop2(bool tbat, bool tbpr, bool initialisedebg, std::string& errmes) {
  trace_scope trace("QDSBOP2");
  // These settings are only ever applied in one direction: a false tbat or tbpr leaves the runtime
  // as it is.
  if (tbat) qdsrec(false, errmes);
  if (tbpr) qdsfpr(false, errmes);
  if (initialisedebg) mzdebg::debg.fill(false);
  bool isrpt = false;
  int32_t rptun = 0;
  qdrpt(isrpt, rptun, errmes);
  if (isrpt) {
    std::string release;
    relinf(release, errmes);
    // The first 17 characters of the release text are skipped: a text of 20 leaves 3, and one of
    // 17 or fewer gives an empty value. The size test is needed because substr throws when the
    // start lies beyond the end.
    qd_output::qd_to_out('f', rptun, "Release = ", release.size() > 17 ? release.substr(17) : std::string());
  }
  char issti = 'n';
  int32_t stiun = 0;
  // The runtime's own state is read, not basic_choice, so this also works when the caller is not
  // qdcbop. With 'n' neither file name is reported.
  qdsti(issti, stiun, errmes);
  if (issti == 'u') qdfnrp("STI file", stiun, errmes);
  if (issti == 'a') qdfnrp("ASI file", stiun, errmes);
}

void qdsbop(bool tbat, bool tbpr, std::string& errmes) {
  trace_scope trace("QDSBOP");
  qdsbop2(tbat, tbpr, true, errmes);
}

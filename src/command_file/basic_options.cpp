// The basic options: switching one option, choosing them at start-up, applying them.
#include "core/qdbas1.h"
#include "command_file/basic_options.h"

#include <array>

#include "command_file/basic_options_menu.h"
#include "command_file/cmf_state.h"
#include "command_file/command_file_hooks.h"
#include "command_file/file_guard.h"
#include "command_file/temporary_log.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_field.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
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
using qd_field::trimmed;

basic_choice_t basic_choice;
basic_option_units_t basic_option_units;

namespace {

constexpr std::array<std::string_view, 16> codes = {"bat", "bpr", "asi", "sti", "sif", "log", "rpt", "klg",
                                                    "dro", "dre", "sh2", "rh2", "sh3", "rh3", "whs", "esh"};

void set_mes(std::string& mes, std::string_view text) {
  if (mes.empty())
    mes.assign(text);
  else
    qd_field::set_field(mes, text);
}

// Bad input: stops the run unless recovery mode lets the caller go on.
void bad_input(std::string_view text, std::string& errmes) {
  errmes = std::string(text);
  termination::error_stop("QDPBOP", errmes, termination::error_class::input);
}

// The LOG question: both the terminal and the LOG file (b, the default) or the LOG file
// only (l).
char ask_log_letter(std::string& errmes) {
  qd_output::qd_to_out_1('t', 0,
                         " Do you want output to go both to the terminal and the log file   [B]  or just to the log "
                         "file  [L]?  ([B] is the default)");
  std::string choice(1, ' ');
  ansck(choice, "bl ", errmes);
  return choice[0] == 'l' ? 'l' : 'b';
}

void release_unit(int32_t& unit, std::string& errmes) {
  if (unit != 0) qdunit("end", unit, errmes);
  unit = 0;
}

void close_and_release(int32_t& unit, std::string& errmes) {
  if (unit == 0) return;
  clseq(unit, "delete", errmes);
  release_unit(unit, errmes);
}

std::string writing_word(char c, std::string_view v) {
  const std::string vv(v);
  if (c == 'n') return "Never writing " + vv + " header arrays";
  if (c == 'a') return "Always writing " + vv + " header arrays";
  return "Only writing " + vv + " header arrays if needed";
}

}  // namespace

void qdbop(std::string_view curopt, bool& isbop, std::string& errmes) {
  trace_scope trace("QDBOP");
  (void)errmes;
  isbop = false;
  for (const auto c : codes)
    if (trimmed(curopt) == c) isbop = true;
}

void qdpbop(std::string_view onoff, std::string_view curopt, bool& tbat, bool& tbpr, char& tsti, bool& tsif,
            bool& tlog, std::string& mes, std::string_view prognv, bool& tlogop, bool& trpt, bool& kptlog,
            std::string& errmes) {
  trace_scope trace("QDPBOP");
  set_mes(mes, "");
  const std::string_view opt = trimmed(curopt.substr(0, std::min<size_t>(3, curopt.size())));
  const auto& cl = qdbas1_cmdline;
  auto& units = basic_option_units;
  const auto in_batch = [&] { return tbat || tsti != 'n'; };
  const auto invalid = [&] {
    if (in_batch()) {
      qd_output::qd_to_out_1('t', 0, "\\\\n Invalid option");
      bad_input("E-Invalid option", errmes);
    }
    set_mes(mes, "Invalid option");
  };

  if (onoff == "+") {
    if (opt == "bat") {
      tbat = true;
      set_mes(mes, "Running in batch");
    } else if (opt == "bpr") {
      tbpr = true;
      set_mes(mes, "Brief prompts");
    } else if (opt == "sti" || opt == "asi") {
      const bool sti = opt == "sti";
      if (tsti == 'u' || tsti == 'a') {
        qd_output::qd_to_out_1('t', 0, " Input is already being taken from a Stored-input file.");
        bad_input("E-Stored-input file already in use", errmes);
        return;
      }
      char letter = 'b';
      if (sti && tlog) {
        if (cl.sticml)
          letter = cl.loncml ? 'l' : 'b';
        else
          letter = ask_log_letter(errmes);
      }
      int32_t un = 0;
      qdunit("new", un, errmes);
      if (!cl.sticml) qd_output::qd_to_out_1('t', 0, "\\\\n STORED-INPUT FILE TO USE");
      qdseci(false, errmes);
      bool ok = false;
      if (sti && cl.sticml) {
        qd_output::qd_to_out('t', 0, "\\\\n (Opening Stored-input file '", trimmed(cl.stifil), "')");
        opflpn(un, trimmed(cl.stifil), "old", "formatted", ok, errmes);
      } else if (sti) {
        command_file_hooks::opfile(un, "old", "formatted", qdbas1_cmdline.stifil, ok, errmes);
      } else {
        qdunit("w512", un, errmes);
        std::string name(512, ' ');
        command_file_hooks::opfile(un, "wro", "formatted", name, ok, errmes);
      }
      qdseci(true, errmes);
      if (ok) {
        units.stiun = un;
        if (sti) {
          tsti = 'u';
          if (tlog) qdslog(true, units.logun, std::string(1, letter), errmes);
        } else {
          tsti = 'a';
          if (tsif) {
            close_and_release(units.sifun, errmes);
            qdssif(false, 0, errmes);
            tsif = false;
          }
        }
        qdssti(std::string(1, tsti), un, errmes);
        tbat = true;
        qdsrec(false, errmes);
        set_mes(mes, sti ? "Taking inputs from a Stored-input file" : "Adding to incomplete Stored-input file");
      } else {
        if (in_batch()) {
          bad_input("E-Could not open Stored-input file", errmes);
        }
        release_unit(un, errmes);
        set_mes(mes, "(Not taking inputs from a Stored-input file)");
      }
    } else if (opt == "sif") {
      int32_t un = 0;
      qdunit("new", un, errmes);
      qdunit("w512", un, errmes);
      qd_output::qd_to_out_1('t', 0, "\\\\n FILE TO STORE INPUTS ON");
      std::string name(512, ' ');
      bool ok = false;
      command_file_hooks::opfile(un, "nwk", "formatted", name, ok, errmes);
      if (ok) {
        tsif = true;
        units.sifun = un;
        qdssif(true, un, errmes);
        tbat = true;
        qdsrec(false, errmes);
        unit_io::write_line(un, "bat  !  This runs the program in \"batch\" mode");
        set_mes(mes, "Storing inputs on a file");
      } else {
        if (in_batch()) bad_input("E-Could not open SIF file", errmes);
        release_unit(un, errmes);
        set_mes(mes, "(Not storing inputs on a file)");
      }
    } else if (opt == "log") {
      if (tlog) {
        qd_output::qd_to_out_1('t', 0, " There is already a log file in use.");
        if (in_batch()) bad_input("E-LOG file already in use", errmes);
        return;
      }
      char letter = 'b';
      if (tsti != 'n' || tsif || tbat) {
        if (cl.logcml) {
          letter = 'b';
        } else if (cl.loncml) {
          letter = 'l';
        } else {
          bool rec = false;
          qdrec(rec, errmes);
          qdsrec(false, errmes);
          letter = ask_log_letter(errmes);
          qdsrec(rec, errmes);
        }
      } else {
        letter = cl.loncml ? 'l' : 'b';
      }
      int32_t un = 0;
      qdunit("new", un, errmes);
      bool ok = false;
      if (cl.logcml || cl.loncml) {
        qd_output::qd_to_out('t', 0, "\\\\n (Opening log file '", trimmed(cl.logfil), "')");
        refuse_run_file("QDPBOP", "LOG file", cl.logfil, errmes);
        opflpn(un, trimmed(cl.logfil), "nwk", "formatted", ok, errmes);
      } else {
        qd_output::qd_to_out_1('t', 0, "\\\\n FILE TO WRITE OUTPUT TO");
        command_file_hooks::opfile(un, "nwk", "formatted", qdbas1_cmdline.logfil, ok, errmes);
      }
      if (ok) {
        tlog = true;
        units.logun = un;
        if (tlogop) {
          qdplog(un, errmes);
          tlogop = false;
          qdslog(true, un, std::string(1, letter), errmes);
        } else {
          qdslog(true, un, std::string(1, letter), errmes);
          write_log_banner(un, prognv, errmes);
        }
        set_mes(mes, letter == 'l' ? "Sending output just to a log file"
                                   : "Sending output to a log file (and the terminal)");
      } else {
        if (in_batch()) bad_input("E-Could not open LOG file", errmes);
        release_unit(un, errmes);
        set_mes(mes, "(Not sending output to a log file)");
      }
    } else if (opt == "rpt") {
      bool isrpt = false;
      int32_t rptun = 0;
      qdrpt(isrpt, rptun, errmes);
      if (isrpt) {
        set_mes(mes, "Is already a report file open");
        return;
      }
      int32_t un = 0;
      qdunit("new", un, errmes);
      qdunit("w612", un, errmes);
      qd_output::qd_to_out_1('t', 0, "\\\\n FILE TO WRITE REPORTS TO");
      std::string name(512, ' ');
      bool ok = false;
      command_file_hooks::opfile(un, "nwk", "formatted", name, ok, errmes);
      if (ok) {
        trpt = true;
        qd_output::qd_to_out_1('f', un, "[Result]");
        qdsrpt(true, un, errmes);
        if (qdrun.QDRCNI[14] > 0)
          qd_output::qd_to_out('f', un, "QDVer Large = ", std::to_string(qdrun.QDRCNI[14]));
        if (qdrun.QDRCNI[15] > 0)
          qd_output::qd_to_out('f', un, "PRVer Integer = ", std::to_string(qdrun.QDRCNI[15]));
        std::string cmpile(6, ' ');
        qdccmp(cmpile, errmes);
        qd_output::qd_to_out('f', un, "Compiler = ", cmpile);
        set_mes(mes, "Writing a report file");
      } else {
        release_unit(un, errmes);
        set_mes(mes, "(Not writing a report file)");
      }
    } else if (opt == "klg") {
      kptlog = true;
      set_mes(mes, "Keeping temporary log file");
    } else if (opt == "whs") {
      qdbas1_variables.writesparseha = true;
      set_mes(mes, "Writing Header Arrays in sparse format");
    } else if (opt == "esh") {
      qdbas1_variables.echosparseheaderreadswrites = true;
      set_mes(mes, "Echoing sparse header reads and writes");
    } else if (opt == "sh2" || opt == "sh3") {
      const std::string v = opt == "sh2" ? "V2" : "V3";
      qd_output::qd_to_out('t', 0, "\\\\n Enter N if never write ", v, " arrays, \\\\n enter A if always write ", v,
                           " arrays, or \\\\n enter Y (the default) if write ", v, " arrays if needed.");
      std::string choice(1, ' ');
      ansck(choice, "nay ", errmes);
      const char c = choice[0] == ' ' ? 'y' : choice[0];
      (opt == "sh2" ? qdbas1_variables.writehav2char : qdbas1_variables.writehav3char) = c;
      set_mes(mes, std::string(opt == "sh2" ? "Set WriteHAV2Char=" : "Set WriteHAV3Char=") + c);
    } else if (opt == "rh2") {
      set_mes(mes, writing_word(qdbas1_variables.writehav2char, "V2"));
    } else if (opt == "rh3") {
      set_mes(mes, writing_word(qdbas1_variables.writehav3char, "V3"));
    } else if (opt == "dro" || opt == "dre") {
      const bool ok_case = opt == "dro";
      bool chosen = false;
      int32_t dun = 0;
      std::string dname(512, ' ');
      qddfro(ok_case ? "?o" : "?e", chosen, dun, dname, errmes);
      if (chosen) {
        set_mes(mes, ok_case ? "DRO already chosen" : "DRE already chosen");
        return;
      }
      int32_t un = 0;
      qdunit("new", un, errmes);
      qd_output::qd_to_out_1('t', 0, "\\\\n FILE TO DELETE IF RUN OK");
      std::string name(512, ' ');
      bool ok = false;
      command_file_hooks::opfile(un, "wro", "formatted", name, ok, errmes);
      if (ok) {
        bool yes = true;
        qddfro(ok_case ? "so" : "se", yes, un, name, errmes);
        set_mes(mes, ok_case ? "Deleting specified file if run ok" : "Deleting specified file if run with error");
      } else {
        release_unit(un, errmes);
        set_mes(mes, "(Could not open file to delete)");
      }
    } else {
      invalid();
    }
    return;
  }

  if (onoff == "-") {
    if (opt == "bat") {
      tbat = false;
      set_mes(mes, "Not running in batch");
    } else if (opt == "bpr") {
      tbpr = false;
      set_mes(mes, "Full prompts");
    } else if (opt == "sti" || opt == "asi") {
      if (tsti != 'n') {
        qd_output::qd_to_out_1('t', 0, opt == "sti" ? "\\\\n Cannot turn off Stored-input file input."
                                                    : "\\\\n Cannot turn off adding to Stored-input file.");
        bad_input("E-Cannot turn off Stored-input file", errmes);
        return;
      }
      set_mes(mes, opt == "sti" ? "Not taking inputs from a Stored-input file"
                                : "Not adding to an incomplete Stored-input file");
    } else if (opt == "sif") {
      tsif = false;
      close_and_release(units.sifun, errmes);
      qdssif(false, 0, errmes);
      set_mes(mes, "Not storing inputs on a file");
    } else if (opt == "log") {
      if (cl.logcml || cl.loncml) {
        set_mes(mes, "Cannot turn off since -LOG or -LON was on command line");
        return;
      }
      if (tlog) {
        qdslog(false, 0, "n", errmes);
        close_and_release(units.logun, errmes);
        tlog = false;
      }
      set_mes(mes, "Not sending output to a log file");
    } else if (opt == "rpt") {
      bool isrpt = false;
      int32_t rptun = 0;
      qdrpt(isrpt, rptun, errmes);
      if (isrpt) {
        qdsrpt(false, 0, errmes);
        close_and_release(rptun, errmes);
      }
      trpt = false;
      set_mes(mes, "Not writing a Report file");
    } else if (opt == "klg") {
      kptlog = false;
      set_mes(mes, "Not keeping temporary log file");
    } else if (opt == "whs") {
      qdbas1_variables.writesparseha = false;
      set_mes(mes, "Not writing Header Arrays in sparse format");
    } else if (opt == "esh") {
      qdbas1_variables.echosparseheaderreadswrites = false;
      set_mes(mes, "Not echoing sparse header reads and writes");
    } else {
      invalid();
    }
    return;
  }
  errmes = "E-Unexpcted ONOFF";
  termination::stop(termination::routine{"QDPBOP"}, errmes, termination::error_class::program);
}

void qdcbop(std::string_view prognv, bool docommandline, bool jstcml, std::string& errmes) {
  trace_scope trace("QDCBOP");
  auto& c = basic_choice;
  c.reset();
  const auto& cl = qdbas1_cmdline;
  std::string mes(70, ' ');
  const auto sw = [&](std::string_view onoff, std::string_view opt) {
    qdpbop(onoff, opt, c.tbat, c.tbpr, c.tsti, c.tsif, c.tlog, mes, prognv, c.tlogop, c.trpt, c.kptlog, errmes);
    qd_output::qd_to_out_1('t', 0, std::string(trimmed(mes)));
  };
  bool menu = true;
  if (docommandline && (cl.sticml || cl.cmfcml || cl.logcml || cl.loncml)) {
    qd_output::qd_to_out_1('t', 0, "\\\\n (Processing command line options.)\\\\n");
    c.tbat = cl.sticml || cl.cmfcml;
    if (cl.logcml || cl.loncml) sw("+", "log");
    if (cl.sticml) sw("+", "sti");
    menu = !jstcml;
  }
  bool show = true;
  while (menu) {
    if (show) {
      qddbop("QUORLAN", "top", c.tbat, c.tbpr, c.tsti, c.tsif, c.tlog, errmes);
      qddbop("QUORLAN", "bot", c.tbat, c.tbpr, c.tsti, c.tsif, c.tlog, errmes);
      show = false;
    }
    qd_output::qd_to_out_1('t', 0, "Your selection >");
    std::string line(70, ' ');
    qdincs(line, errmes);
    for (char& ch : line)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    const std::string_view sel = trimmed(line);
    const size_t first = sel.find_first_not_of(' ');
    if (first == std::string_view::npos) break;
    const std::string_view s = sel.substr(first);
    if (s == "/") {
      show = true;
    } else if (s[0] == '?') {
      std::string rest(s.substr(1));
      rest.resize(70, ' ');
      std::string option(3, ' ');
      qdhop(rest, 3, option, errmes);
    } else if (s[0] == '-') {
      sw("-", s.substr(1, 3));
    } else {
      sw("+", s.substr(0, 3));
    }
  }
  qdsbop(c.tbat, c.tbpr, errmes);
  if (!(jstcml && !cl.logcml && !cl.loncml)) qdtlg(c.tlogop, c.kptlog, errmes);
}

void qdsbop2(bool tbat, bool tbpr, bool initialisedebg, std::string& errmes) {
  trace_scope trace("QDSBOP2");
  if (tbat) qdsrec(false, errmes);
  if (tbpr) qdsfpr(false, errmes);
  if (initialisedebg) mzdebg::debg.fill(false);
  bool isrpt = false;
  int32_t rptun = 0;
  qdrpt(isrpt, rptun, errmes);
  if (isrpt) {
    std::string release;
    relinf(release, errmes);
    qd_output::qd_to_out('f', rptun, "Release = ", release.size() > 17 ? release.substr(17) : std::string());
  }
  char issti = 'n';
  int32_t stiun = 0;
  qdsti(issti, stiun, errmes);
  if (issti == 'u') qdfnrp("STI file", stiun, errmes);
  if (issti == 'a') qdfnrp("ASI file", stiun, errmes);
}

void qdsbop(bool tbat, bool tbpr, std::string& errmes) {
  trace_scope trace("QDSBOP");
  qdsbop2(tbat, tbpr, true, errmes);
}

void basic_options_reset_for_tests() {
  basic_choice.reset();
  basic_option_units.reset();
}

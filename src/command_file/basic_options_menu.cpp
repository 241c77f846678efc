// The basic options' codes, menu, help pages and DEBUG options.
#include "command_file/basic_options_menu.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "files/free_format.h"
#include "files/prompts.h"
#include "files/terminal_input.h"
#include "manref/qdmanref.h"

using qd_callinfo::trace_scope;
using fixed_field::lower;
using fixed_field::rtrim;

namespace {

constexpr std::array<std::string_view, 16> codes = {"bat", "bpr", "asi", "sti", "sif", "log", "rpt", "klg",
                                                    "dro", "dre", "sh2", "rh2", "sh3", "rh3", "whs", "esh"};

struct help_page {
  std::string_view code;
  std::string_view title;
  std::string_view topic;  // manual topic, empty when none
  std::vector<std::string_view> text;
};

const std::vector<help_page>& help_pages() {
  static const std::vector<help_page> pages = {
      {"BAT", "Run in batch", "qdd1.5.3",
       {" If you are running in any mode where it is not possible to",
        " make corrections to invalid input, choose option BAT.",
        " After encountering invalid input, the program will give an ",
        " error message and then stop.",
        " If you select option STI, SIF or ASI then BAT is selected",
        " as well."}},
      {"BPR", "Brief Prompts", "qdd1.5.4",
       {" With option BPR the program asks its questions with short",
        " prompts instead of the full explanations. Choose it when you",
        " know the questions the program asks."}},
      {"LOG", "Output to a log file", "qdd1.5.3.3",
       {" With option LOG you are asked for the name of a new LOG file,",
        " and all output that goes to the screen is recorded in it.",
        " In an interactive run output goes both to the LOG file and",
        " to the screen. When inputs come from a Stored-input file you",
        " may choose whether the screen gets the output as well or",
        " whether it goes only to the LOG file."}},
      {"STI", "Take inputs from a Stored-input file", "qdd1.5.3",
       {" A Stored-input file holds the answers to the program's",
        " questions, in the order and form in which you would type them",
        " in an interactive run. Text after \"!\" on a line is a comment.",
        " With option STI the program takes its inputs from such a file.",
        " You can make one with option SIF, edit it, and rerun the",
        " program with STI."}},
      {"SIF", "Store inputs on a file", "qdd1.5.3",
       {" With option SIF every answer you give is also written to a new",
        " Stored-input file. You can later rerun the program from that",
        " file with option STI, perhaps after editing it, and add",
        " comments after \"!\" to explain the answers."}},
      {"ASI", "Add to a Stored-Input file", "qdd1.5.3",
       {" With option ASI the program takes its inputs from an",
        " incomplete Stored-input file. When the file ends, the program",
        " asks you for the remaining inputs at the terminal and adds",
        " your answers to the file, so that the file is then complete."}},
      {"WHS", "Write Header arrays in Sparse format", "",
       {" Header arrays may be written in sparse format, which saves",
        " space when most values are zero. Sparse header arrays can be",
        " read only by the family's programs written after about",
        " September 2005. Select -WHS to prevent sparse writing."}},
      {"SH2", "Set when to write Version 2 header arrays", "",
       {" Version 2 header arrays can be read only by the family's",
        " console programs of release 11 (2011) or later, and not by its",
        " Windows programs of that release. Choose whether they are",
        " never written, always written, or written only if needed."}},
      {"RH2", "Report when this program writes Version 2 header arrays", "",
       {" Reports whether this program writes Version 2 header arrays",
        " never, always or only if needed. Version 2 header arrays can",
        " be read only by the family's console programs of release 11",
        " (2011) or later, and not by its Windows programs of that",
        " release."}},
  };
  return pages;
}

void put_line(std::string_view text) { qd_output::qd_to_out_1('t', 0, std::string(rtrim(text))); }

}  // namespace

void qdbop(std::string_view curopt, bool& isbop, std::string& errmes) {
  trace_scope trace("QDBOP");
  (void)errmes;
  isbop = false;
  for (const auto c : codes)
    if (rtrim(curopt) == c) isbop = true;
}

void qddbop(std::string_view prname, std::string_view part, bool tbat, bool tbpr, char tsti, bool tsif, bool tlog,
            std::string& errmes) {
  trace_scope trace("QDDBOP");
  const auto mark = [](bool on) { return std::string(on ? "-->" : "   "); };
  if (part == "top") {
    qd_output::qd_to_out('t', 0, "\\\\n\\\\n ", std::string(60, '+'));
    qd_output::qd_to_out('t', 0, "\\\\n\\\\n", std::string(19, ' '), rtrim(prname), " OPTIONS");
    qd_output::qd_to_out_1('t', 0, "              ( --> indicates those in effect )");
    qd_output::qd_to_out('t', 0, "\\\\n  ", mark(tbat), " BAT Run in batch          ", mark(tsti == 'u'),
                         " STI Take inputs from a Stored-input file");
    qd_output::qd_to_out('t', 0, "  ", mark(tbpr), " BPR Brief prompts         ", mark(tsif),
                         " SIF Store inputs on a file");
    qd_output::qd_to_out('t', 0, "  ", mark(tlog), " LOG Output to log file    ", mark(tsti == 'a'),
                         " ASI Add to incomplete Stored-input file");
  } else if (part == "bot") {
    qd_output::qd_to_out_1('t', 0,
                           "\\\\n Select an option   :  <opt>      Deselect an option      : -<opt>");
    qd_output::qd_to_out_1('t', 0, " Help for an option : ?<opt>      Help on all options     : ??");
    qd_output::qd_to_out_1('t', 0,
                           " Redisplay options  : /           Finish option selection : Carriage return\\\\n");
  } else {
    errmes = "E-Unexpected PART";
    termination::stop(termination::routine{"QDDBOP"}, errmes, termination::error_class::program);
  }
}

void qdibop(std::string& lineop, int32_t lop, std::string& option, bool& isbop, bool& all, std::string& errmes) {
  trace_scope trace("QDIBOP");
  all = false;
  isbop = false;
  for (;;) {
    bool found = false;
    int32_t ts = 0, te = 0;
    qdgnwl(lineop, 1, found, ts, te, errmes);
    if (found) {
      const std::string word = lineop.substr(static_cast<size_t>(ts - 1), static_cast<size_t>(te - ts + 1));
      if (word == "?") {
        all = true;
        fixed_field::assign(option, "");
        return;
      }
      fixed_field::assign(option, lower(std::string_view(word).substr(0, static_cast<size_t>(std::max(lop, 0)))));
      qdbop(option, isbop, errmes);
      return;
    }
    qd_output::qd_to_out_1('t', 0, "Please enter help option");
    qdincs(lineop, errmes);
  }
}

void qdhop(std::string& lineop, int32_t lop, std::string& option, std::string& errmes) {
  trace_scope trace("QDHOP");
  bool isbop = false, all = false;
  qdibop(lineop, lop, option, isbop, all, errmes);
  if (all || isbop) {
    qdbhop(option, all, errmes);
  } else {
    qd_output::qd_to_out('t', 0, " Either '", rtrim(option), "' is not an option or no help is available yet.");
  }
}

void qdbhm(std::string_view option, std::string_view messge, int32_t lmes, std::span<std::string> m,
           std::string& errmes) {
  trace_scope trace("QDBHM");
  (void)errmes;
  const size_t width = static_cast<size_t>(std::max(lmes, 1));
  for (auto& line : m) line.assign(width, ' ');
  if (m.size() < 3) return;
  std::string& rule = m[1];
  for (size_t c = 2; c <= std::min<size_t>(79, width); ++c) rule[c - 1] = '=';
  const std::string code(rtrim(option));
  const std::string title(rtrim(messge));
  const std::string label = " " + code + "  " + title + " ";
  const size_t from = code.size() + title.size() >= 60 ? 6 : 16;
  fixed_field::put_at(rule, static_cast<int64_t>(from), label);
}

void qdbbm(bool& done, std::string& errmes) {
  trace_scope trace("QDBBM");
  qd_output::qd_to_out_1('t', 0, " ");
  qd_output::qd_to_out('t', 0, " ", std::string(77, '='));
  qd_output::qd_to_out_1('t', 0, " ");
  qd_output::qd_to_out_1('t', 0, " Enter <Carriage Return> to continue HELP information, or");
  qd_output::qd_to_out_1('t', 0, " any other key to stop HELP information.");
  std::string answer(1, ' ');
  qdincs(answer, errmes);
  done = answer[0] != ' ';
}

void qdbhop(std::string_view option, bool all, std::string& errmes) {
  trace_scope trace("QDBHOP");
  const std::string want = lower(rtrim(option));
  for (const auto& page : help_pages()) {
    if (!all && lower(page.code) != want) continue;
    std::vector<std::string> lines(3);
    qdbhm(page.code, page.title, 79, lines, errmes);
    for (const auto t : page.text) lines.push_back(std::string(10, ' ') + std::string(t));
    if (!page.topic.empty()) {
      std::string l1(79, ' '), l2(79, ' ');
      int32_t n1 = 0, n2 = 0;
      qdmanref::manrefr2l(page.topic, "", 67, 11, l1, n1, 12, l2, n2, errmes);
      lines.push_back(l1.substr(0, static_cast<size_t>(std::max(n1, 0))));
      if (n2 > 0) lines.push_back(l2.substr(0, static_cast<size_t>(n2)));
    }
    for (const auto& l : lines) put_line(l);
    if (!all) break;
    bool done = false;
    qdbbm(done, errmes);
    if (done) break;
  }
  qd_output::qd_to_out_1('t', 0, "\\\\n End of help - Returned to main menu\\\\n");
}

void qddbsl(int32_t mmdeb, std::span<bool> debug, std::string& errmes) {
  trace_scope trace("QDDBSL");
  constexpr int32_t ddno = 500;
  qd_output::qd_to_out_1('t', 0, "\\\\n Setting DEBUG options");
  if (mmdeb > ddno) {
    errmes = "E-Must increase DDNO";
    termination::stop(termination::routine{"QDDBSL"}, errmes, termination::error_class::program);
  }
  for (int32_t i = 1; i <= mmdeb && i < static_cast<int32_t>(debug.size()); ++i) debug[static_cast<size_t>(i)] = false;
  qd_output::qd_to_out_1('t', 0, "\\\\n Enter the total number of DEBUG options:");
  int32_t n = 0;
  qdbet(0, std::min(mmdeb, ddno), n, errmes);
  if (n <= 0) return;
  qd_output::qd_to_out_1('t', 0, "\\\\n Enter the list of DEBUG numbers:");
  std::vector<int32_t> numbers(static_cast<size_t>(ddno), 0);
  qdinia(ddno, numbers, 1, n, 1, errmes);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t k = numbers[static_cast<size_t>(i)];
    if (k >= 1 && k <= mmdeb && k < static_cast<int32_t>(debug.size())) {
      debug[static_cast<size_t>(k)] = true;
      continue;
    }
    qd_output::qd_to_out('t', 0, " DEBUG option number ", std::to_string(k), " is invalid and has been ignored.");
    bool rec = false;
    qdrec(rec, errmes);
    if (!rec) {
      errmes = "E-Invalid DEBUG option number";
      termination::error_stop("QDDBSL", errmes, termination::error_class::input);
    }
  }
}

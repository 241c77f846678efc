// Command-line keys and other words.
#include "command_file/command_line_keys.h"

#include <algorithm>

#include "files/file_names.h"
#include "command_file/cmf_state.h"
#include "core/command_line.h"
#include "core/run_inputs.h"
#include "core/qd_callinfo.h"
#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"

using qd_callinfo::trace_scope;
using fixed_field::fit;
using fixed_field::len_trim;
using fixed_field::lower;
using fixed_field::rtrim;

namespace {

// Joins the program's arguments into one line and reads that line into qdbas1_cmdline. qdpcml
// clears the key flags and key file names, gets the line from qdcml, and walks it with a 1-based
// position that is moved past whatever each word used. A word is tried as a file key with a name
// after it, then as "-in=" or "-out=", and otherwise counts as an extra word. The limits on files
// and extra words and dontprocesscommandline are only read here, so they have to be set before the
// call; the counters are added to, not cleared.
constexpr size_t name_len = 512;

// The file keys of the command line: the flag that says each was given, and the pair of
// keys that exclude each other, in the order the message names them.
struct file_key {
  std::string_view key;
  bool qdbas1_cmdline_t::*given;
  // Both names must themselves be keys of the table, because qdpcml looks up the other one of the
  // pair with file_key_of.
  std::string_view pair_first, pair_second;
};
constexpr file_key file_keys[] = {
    {"sti", &qdbas1_cmdline_t::sticml, "sti", "cmf"},
    {"cmf", &qdbas1_cmdline_t::cmfcml, "sti", "cmf"},
    {"log", &qdbas1_cmdline_t::logcml, "log", "lon"},
    {"lon", &qdbas1_cmdline_t::loncml, "log", "lon"},
};

// The result of the search is used without a test for "not found", so key must be one of the four
// in the table; that is why "-los" is turned into "lon" before the call.
const file_key& file_key_of(std::string_view key) {
  return *std::find_if(std::begin(file_keys), std::end(file_keys), [&](const file_key& k) { return k.key == key; });
}

// A name or word longer than its 512-character field stops the run: a shortened name
// would name another file.
void check_length(std::string_view word, std::string& errmes) {
  // A word of exactly 512 characters passes and one of 513 stops. Callers give the word without
  // its quotes, which do not count.
  if (word.size() <= name_len) return;
  qd_output::qd_to_out('t', 0, "\\\\n %% Processing command line. A word has ", std::to_string(word.size()),
                       " characters; at most ", std::to_string(name_len), " are allowed. It begins\\\\n  ",
                       word.substr(0, 60));
  stops::stop_as_given(stops::routine{"QDPCML"}, errmes, "E-Word too long on command line",
                       termination::error_class::user);
}

// Removes the enclosing double quotes of a word.
std::string unquote(std::string_view w) {
  // The size test keeps a single quote character from being taken as both the opening and the
  // closing one; two quotes alone give an empty string.
  if (w.size() >= 2 && w.front() == '"' && w.back() == '"') return std::string(w.substr(1, w.size() - 2));
  return std::string(w);
}

}  // namespace

void qdcml(std::string& cmdlin, std::string& errmes) {
  trace_scope trace("QDCML");
  std::string line = " ";
  for (const std::string& raw : command_line_args()) {
    const std::string_view arg = rtrim(raw);
    // An argument that begins with "--trace", such as "--trace=2", is left out of the line, so
    // qdpcml does not meet it as an extra word.
    if (arg.substr(0, std::min<size_t>(7, arg.size())) == "--trace") continue;
    // The quotes keep an argument with blanks together as one word when the line is split again.
    if (arg.find(' ') != std::string_view::npos)
      line += " \"" + std::string(arg) + "\"";
    else
      line += " " + std::string(arg);
  }
  if (cmdlin.empty()) {
    cmdlin = line;  // an empty field receives the whole line
    return;
  }
  if (line.size() > cmdlin.size()) {
    // Cutting the line would cut a word, or drop some, without a word said.
    qd_output::qd_to_out('t', 0, "\\\\n %% The command line has ", std::to_string(line.size()),
                         " characters; at most ", std::to_string(cmdlin.size()), " can be read here.");
    stops::stop_as_given(stops::routine{"QDCML"}, errmes, "E-Command line too long", termination::error_class::user);
  }
  fixed_field::assign(cmdlin, line);
}

void qdpcml(std::string_view prname, std::string& errmes) {
  trace_scope trace("QDPCML");
  qdbas1_cmdline.logcml = qdbas1_cmdline.sticml = qdbas1_cmdline.loncml = qdbas1_cmdline.cmfcml = false;
  qdbas1_cmdline.logfil.assign(name_len, ' ');
  qdbas1_cmdline.stifil.assign(name_len, ' ');
  qdbas1_cmdline.cmdfil.assign(name_len, ' ');
  std::string line;  // the whole line: no argument is lost to a fixed length
  qdcml(line, errmes);
  // Padded with blanks to at least 2048 characters, but never cut, since the width grows with the
  // line.
  qdbas1_cmdline.qdcommandline = fit(line, std::max<size_t>(line.size(), 2048));
  if (qdbas1_cmdline.dontprocesscommandline) return;
  bool los = false;

  int32_t pos = 1;
  // line does not change in the loop, so this test only passes by an empty command line; the loop
  // is left by the break when no further word is found.
  while (len_trim(line) > 0) {
    bool found = false;
    int32_t ts = 0, te = 0;
    qdgnw3(line, pos, false, "", true, found, ts, te, errmes);
    if (!found) {
      // A quote that is never closed: the scanner has shown where; the words after it
      // would otherwise be dropped without a trace.
      if (len_trim(std::string_view(line).substr(std::min(line.size(), static_cast<size_t>(pos - 1)))) > 0) {
        qd_output::qd_to_out_1('t', 0, "\\\\n %% Processing command line. The rest of the line cannot be read.");
        stops::stop_as_given(stops::routine{"QDPCML"}, errmes, "E-Unmatched quote on command line",
                             termination::error_class::user);
      }
      break;
    }
    std::string origword = line.substr(static_cast<size_t>(ts - 1), static_cast<size_t>(te - ts + 1));
    // Keys are compared in lower case, while origword keeps the case as typed, because file names
    // and extra words are taken from it.
    std::string word = lower(origword);
    pos = te + 1;

    // A quoted value inside a key: -key="value with blanks".
    const size_t eq = word.find("=\"");
    if (!word.empty() && word[0] == '-' && eq != std::string::npos) {
      const size_t open = eq + 1;
      const size_t close_in_word = origword.find('"', open + 1);
      int32_t close_pos = 0;  // position of the closing quote in the line
      // Both branches give the 1-based place of the closing quote. With the word starting at
      // position 3 in -in="a b.har", a quote found inside the word has index 12 and gives 3 + 12 =
      // 15; if the word was split at the blank, the search in the line finds index 14 and gives 14
      // + 1 = 15.
      if (close_in_word != std::string::npos) {
        close_pos = ts + static_cast<int32_t>(close_in_word);
      } else {
        const size_t c = line.find('"', static_cast<size_t>(te));
        if (c == std::string::npos) {
          qd_output::qd_to_out('t', 0, "\\\\n %% Processing command line. Did not find matching \" after ",
                               origword, ".");
          stops::stop_as_given(stops::routine{"QDPCML"}, errmes, "E-Did not find matching \" after " + origword,
                               termination::error_class::user);
        }
        close_pos = static_cast<int32_t>(c) + 1;
      }
      origword = line.substr(static_cast<size_t>(ts - 1), static_cast<size_t>(close_pos - ts + 1));
      // Only the two quotes go, leaving -in=a b.har as one word, and the scan resumes just after
      // the closing quote.
      origword.erase(open, 1);
      origword.erase(origword.size() - 1, 1);
      word = lower(origword);
      pos = close_pos + 1;
    }

    if (word == "-log" || word == "-lon" || word == "-los" || word == "-sti" || word == "-cmf") {
      bool f2 = false;
      int32_t s2 = 0, e2 = 0;
      qdgnw3(line, pos, false, "", true, f2, s2, e2, errmes);
      if (!f2) {
        qd_output::qd_to_out('t', 0, "\\\\n %% Expected a file name to follow '", origword,
                             "' on the command line.");
        stops::stop_as_given(stops::routine{"QDPCML"}, errmes, "E-File name missing on command line",
                             termination::error_class::user);
      }
      pos = e2 + 1;
      const std::string given = line.substr(static_cast<size_t>(s2 - 1), static_cast<size_t>(e2 - s2 + 1));
      check_length(unquote(given), errmes);
      // A 512-character name in quotes is a word of 514 characters that passes the check above.
      // The field is therefore as wide as the word until qdomq has run, and only then brought to
      // 512.
      std::string fname = fit(given, std::max(name_len, given.size()));
      qdomq(fname, errmes);
      fname.resize(name_len, ' ');
      const std::string key = word == "-los" ? "lon" : word.substr(1);
      // A key given twice, or with the key it excludes, stops the run.
      const file_key& fk = file_key_of(key);
      if (qdbas1_cmdline.*fk.given) {
        qd_output::qd_to_out('t', 0, "\\\\n %% \"-", key, "\" appears twice on the command line.");
        stops::stop_as_given(stops::routine{"QDPCML"}, errmes, "E-Repeated key on command line",
                             termination::error_class::user);
      }
      // Looks at the other key of the pair, so "-log" after "-lon" or "-los" stops the run, and so
      // does "-sti" together with "-cmf", in either order.
      if (qdbas1_cmdline.*file_key_of(fk.pair_first == key ? fk.pair_second : fk.pair_first).given) {
        qd_output::qd_to_out('t', 0, "\\\\n %% Both \"-", fk.pair_first, "\" and \"-", fk.pair_second,
                             "\" appear on the command line.");
        stops::stop_as_given(
            stops::routine{"QDPCML"}, errmes,
            "E-" + std::string(fk.pair_first) + " and " + std::string(fk.pair_second) + " both on command line",
            termination::error_class::user);
      }
      if (key == "sti") {
        qdbas1_cmdline.sticml = true;
        qdsrec(false, errmes);
        qdbas1_cmdline.stifil = fname;
        run_inputs::add("Stored-input file", fname);
        continue;
      }
      if (key == "cmf") {
        const std::string_view kind = rtrim(prname);
        if (kind != "VANTRE" && kind != "TOLVA" && kind != "MZPROG") {
          qd_output::qd_to_out_1('t', 0, "\\\\n %% \"-cmf\" cannot appear on the command line with this program.");
          stops::stop_as_given(stops::routine{"QDPCML"}, errmes, "E-\"-cmf\" not allowed here on command line",
                               termination::error_class::user);
        }
        qdbas1_cmdline.cmfcml = true;
        qdsrec(false, errmes);
        qdbas1_cmdline.cmdfil = fname;
        run_inputs::add("Command file", fname);
        continue;
      }
      if (key == "log") {
        qdbas1_cmdline.logcml = true;
      } else {
        qdbas1_cmdline.loncml = true;
        if (word == "-los") los = true;
      }
      qdbas1_cmdline.logfil = fname;
      // LOG file names formed from the Stored-input or Command file.
      const std::string head = lower(std::string_view(fname).substr(0, 4));
      // These names need the file they are formed from, so "-sti" or "-cmf" has to stand before
      // the log key on the line.
      if (head == "%sti" || head == "#sti" || head == "%cmf" || head == "#cmf") {
        const bool from_sti = head.substr(1) == "sti";
        if (from_sti ? !qdbas1_cmdline.sticml : !qdbas1_cmdline.cmfcml) {
          const std::string which = from_sti ? "-sti" : "-cmf";
          qd_output::qd_to_out('t', 0, "\\\\n %% \"-log ", rtrim(fname), "\" can only appear after \"", which,
                               "\" part of the command line.");
          stops::stop_as_given(stops::routine{"QDPCML"}, errmes, "E-Need \"" + which + "\" first",
                               termination::error_class::user);
        }
        // "%" gives the extension ".log" and "#" gives whatever follows the first four characters.
        // After "-sti run.sti", "%sti" makes run.log and "#sti.txt" makes run.txt.
        const std::string ext = head[0] == '%' ? std::string(".log") : std::string(rtrim(fname.substr(4)));
        std::string newname(name_len, ' ');
        qdcfe(from_sti ? qdbas1_cmdline.stifil : qdbas1_cmdline.cmdfil, ext, newname, errmes);
        qdbas1_cmdline.logfil = newname;
      }
      continue;
    }

    const bool is_in = word.rfind("-in=", 0) == 0;
    const bool is_out = word.rfind("-out=", 0) == 0;
    if (is_in || is_out) {
      const std::string fname = unquote(std::string_view(origword).substr(is_in ? 4 : 5));
      check_length(fname, errmes);
      int32_t& count = is_in ? qdbas1_cmdline.pgnuminfiles : qdbas1_cmdline.pgnumoutfiles;
      // The limits must not exceed the sizes of the arrays, 4 for pginfiles and 3 for pgoutfiles,
      // because the index below is checked against the limit alone.
      const int32_t allowed = is_in ? qdbas1_cmdline.pgmaxallowedinfiles : qdbas1_cmdline.pgmaxallowedoutfiles;
      ++count;
      if (count <= allowed) {
        if (is_in)
          qdbas1_cmdline.pginfiles[static_cast<size_t>(count - 1)] = fit(fname, name_len);
        else
          qdbas1_cmdline.pgoutfiles[static_cast<size_t>(count - 1)] = fit(fname, name_len);
        continue;
      }
      qd_output::qd_to_out('t', 0, " %% Found ", origword, " on the Command line");
      const std::string k = is_in ? "-in" : "-out";
      stops::stop_as_given(stops::routine{"QDPCML"}, errmes,
                           allowed > 0 ? "E-Too many " + k + "=<filename> on the Command line"
                                       : "E-No " + k + "=<filename> allowed on the Command line here",
                           termination::error_class::user);
    }

    const std::string other = unquote(origword);
    check_length(other, errmes);
    ++qdbas1_cmdline.pgnumotherwordscommandline;
    // As with the files, the limit must stay within the array, here 20 words.
    if (qdbas1_cmdline.pgnumotherwordscommandline <= qdbas1_cmdline.pgmaxotherwordscommandline) {
      const size_t i = static_cast<size_t>(qdbas1_cmdline.pgnumotherwordscommandline - 1);
      qdbas1_cmdline.pgotherwordscommandline[i] = fit(other, name_len);
      // The stored word is padded with blanks, so its real length is kept beside it.
      qdbas1_cmdline.lenpgotherwordscmdline[i] = static_cast<int32_t>(std::min(other.size(), name_len));
      continue;
    }
    if (qdbas1_cmdline.pgmaxotherwordscommandline > 0) {
      qd_output::qd_to_out('t', 0, " %% Found ", origword, " on the Command line");
      stops::stop_as_given(stops::routine{"QDPCML"}, errmes, "E-Too many extra words on the Command line",
                           termination::error_class::user);
    } else {
      qd_output::qd_to_out('t', 0, " %% Found unexpected word ", origword, " on the Command line.");
      stops::stop_as_given(stops::routine{"QDPCML"}, errmes, "E-No extra words allowed on the Command line",
                           termination::error_class::user);
    }
    return;
  }

  // "-los" was recorded as "lon" above, so only this flag still tells them apart; its extra
  // settings are made once the whole line has been accepted.
  if (los) {
    char logch = 'n';
    int32_t logun = 0;
    qdlog(logch, logun, errmes);
    if (logch != 'b') {
      errmes = "E-Unexpected TLOGCH";
      termination::stop(termination::routine{"QDPCML"}, errmes, termination::error_class::program);
    }
    qdslog(true, logun, "l", errmes);
  }
  // Called on every complete parse, so a line without "-los" passes false explicitly.
  qdssil(los, errmes);
}

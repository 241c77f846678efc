// Line reading from our own standard-input buffer, the Stored-input file or a text unit, with the
// comment and control-character rules, echo, end-of-input handling and storing of answers.
#include "files/terminal_input.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "core/fixed_field.h"
#include "core/run_signals.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/constants.h"
#include "files/system_services.h"
#include "files/unit_names.h"

namespace {

constexpr std::size_t kept_limit = 500;  // characters an answer may keep after comments
// Characters of one standard-input line that are kept. Enough to judge any line: an
// answer that keeps at most 500 characters must begin its comment well before this.
constexpr std::size_t stdin_keep = 65536;

// ---------------------------------------------------------------------------------
// Standard input, read through one buffer of our own so that what tests or the program
// put on file descriptor 0 is seen exactly, line by line.

struct stdin_buffer {
  std::array<char, 4096> data{};
  std::size_t pos = 0, end = 0;
  bool eof = false;
} in;

enum class line_read { ok, end, error };

// Fills the buffer; false at end of input or on an error (`failed` set then).
bool fill(bool& failed) {
  if (in.eof) return false;
  for (;;) {
    const ssize_t n = ::read(0, in.data.data(), in.data.size());
    if (n > 0) {
      in.pos = 0;
      in.end = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) {
      in.eof = true;
      return false;
    }
    if (errno == EINTR) {
      run_signals::act_if_pending();  // interrupted by a signal to stop on
      continue;
    }
    failed = true;
    return false;
  }
}

// One line of standard input without its line end ("\r\n" or "\n"); the last line needs
// no line end. The terminal's output is flushed first: the prompt must be seen before
// the program waits.
line_read read_stdin_line(std::string& line, bool& cut) {
  unit_io::terminal_flush();
  line.clear();
  cut = false;
  bool any = false, failed = false;
  for (;;) {
    if (in.pos == in.end && !fill(failed)) {
      if (failed) return line_read::error;
      if (!any) return line_read::end;
      break;
    }
    any = true;
    const char* b = in.data.data() + in.pos;
    const char* e = in.data.data() + in.end;
    const char* nl = std::find(b, e, '\n');
    const std::size_t room = stdin_keep - std::min(stdin_keep, line.size());
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(nl - b), room);
    if (take < static_cast<std::size_t>(nl - b)) cut = true;
    line.append(b, take);
    in.pos = static_cast<std::size_t>(nl - in.data.data());
    if (nl != e) {
      ++in.pos;
      break;
    }
  }
  if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
  return line_read::ok;
}

bool recovery_mode(std::string& errmes) {
  bool isrec = false;
  qdrec(isrec, errmes);
  return isrec;
}

struct slot {
  char saved = ' ';
  int32_t line = 0, column = 0, count = 0;
};
std::array<slot, 2> slots;

}  // namespace

// The output routine is not used for user text: it would apply layout markers found in
// it (a path holding two backslashes and a letter).
void terminal_input::write_raw(std::string_view text, std::string& errmes) {
  char logch = 'n';
  int32_t logun = 0;
  qdlog(logch, logun, errmes);
  const std::string line = " " + std::string(text);
  if (logch != 'l') unit_io::terminal_write_line(line);
  if ((logch == 'l' || logch == 'b') && logun != 0) {
    if (unit_io::write_line(logun, line) != unit_io::iostat_ok && !fixed_field::starts_with_e(errmes)) {
      errmes = "E-Error writing to LOG file";
      termination::stop(termination::routine{"QDINC2"}, errmes, termination::error_class::write, {}, logun);
    }
  }
}

namespace {

// A control character in the input: where it is and what to do; the caller then stops
// with control_character_status (class 15500).
void say_control_character(std::string_view message, std::string_view note) {
  qd_output::qd_to_out('t', 0, message);
  qd_output::qd_to_out('t', 0, note);
}
constexpr std::string_view control_character_status = "E-Control character in Stored-input file/terminal input";

std::string source_name(char issti) {
  return issti == 'n' ? "terminal data (or input file)" : "Stored-input file";
}

constexpr std::string_view ctrlz_bracket =
    "[Having such a character before the end of the file will  confuse some compilers and editors.]\\\\n";

// Reading from an open text unit: no echo, no control-character rules, no length limit.
// An empty chstr takes the whole line: it is read straight into chstr, so that a caller
// reading line after line into one string reuses its storage.
void read_text_unit(int32_t readun, std::string& chstr, bool& doneok, std::string& errmes) {
  const bool whole = chstr.empty();
  std::string other;
  std::string& line = whole ? chstr : other;
  for (;;) {
    const int st = unit_io::read_line(readun, line);
    if (st != unit_io::iostat_ok) {
      qd_output::qd_to_out('t', 0, "\\\\n Error reading from file.");
      if (st == unit_io::iostat_end)
        qd_output::qd_to_out('t', 0, " (Unexpected end of ", where_in_file(readun), ", the last line.)");
      else
        qd_output::qd_to_out('t', 0, " (Error reading ", where_in_file(readun, 1), ".)");
      if (recovery_mode(errmes)) return;
      termination::error_stop("QDINC2", errmes, termination::error_class::input);
      return;
    }
    line.resize(std::max<std::size_t>(1, fixed_field::rtrim(line).size()), ' ');
    int32_t kept = 0;
    qdisex(line, kept, errmes);
    if (kept == 0) continue;
    if (whole) chstr.resize(static_cast<std::size_t>(kept));
    else fixed_field::put_result(chstr, std::string_view(line).substr(0, static_cast<std::size_t>(kept)));
    doneok = true;
    return;
  }
}

// End of the terminal's or the STI file's input. Returns true when reading goes on at
// the terminal (an incomplete STI file in mode 'a' is exhausted).
bool end_of_input(char issti, int32_t stiun, std::string& errmes) {
  switch (issti) {
    case 'n':
      qd_output::qd_to_out('t', 0,
                           "\\\\n  **STOP since end of file reached during\\\\n    a read statement from default "
                           "input unit *.");
      errmes = "E--END OF FILE DURING READ";
      termination::stop(termination::routine{"QDINC2"}, errmes, termination::error_class::user);
    case 'u':
      errmes = "E--END OF FILE DURING READ";
      termination::stop(termination::routine{"QDINC2"}, errmes, termination::error_class::end_of_file, {},
                        stiun);
    case 'a': {
      qdssti("n", 0, errmes);
      qdssif(true, stiun, errmes);
      char logch = 'n';
      int32_t logun = 0;
      qdlog(logch, logun, errmes);
      if (logch != 'n') qdslog(true, logun, "b", errmes);
      if (unit_io::position_end(stiun) != unit_io::iostat_ok) errmes = "E-ENDSEQ failed";
      std::string local;
      qdiefn(0, stiun, "Finished reading incomplete Stored-input file", local);
      qd_output::qd_to_out('t', 0,
                           "\\\\n  Please respond to the previous prompt and to all that follow.\\\\n  Your answers "
                           "will be added to this Stored-input file.");
      return true;
    }
    default:
      errmes = "E-Unexpected ISSTI";
      termination::stop(termination::routine{"QDINC2"}, errmes, termination::error_class::program);
  }
}

// Reading one answer from the terminal or the STI file.
void read_terminal_or_sti(std::string& chstr, bool& doneok, std::string& errmes) {
  int32_t ctrlz = 26, tab = 9;
  qdbnf1("ctrlz", ctrlz, errmes);
  qdbnf1("tab", tab, errmes);
  for (;;) {
    qdcpmt(errmes);
    char issti = 'n';
    int32_t stiun = 0;
    qdsti(issti, stiun, errmes);
    if (issti != 'n' && issti != 'u' && issti != 'a') {
      errmes = "E-Unexpected ISSTI";
      termination::stop(termination::routine{"QDINC2"}, errmes, termination::error_class::program);
    }
    std::string none;
    int32_t n1 = 0, n2 = 0, curlno = 0;
    qdstil("i", issti, none, n1, n2, curlno, errmes);

    std::string line;
    bool cut = false;
    line_read got = line_read::ok;
    if (issti == 'n') {
      got = read_stdin_line(line, cut);
    } else {
      const int st = unit_io::read_line(stiun, line);
      got = st == unit_io::iostat_ok ? line_read::ok : st == unit_io::iostat_end ? line_read::end : line_read::error;
    }
    if (got == line_read::error) {
      qd_output::qd_to_out('t', 0, "\\\\n Error reading your input.");
      if (recovery_mode(errmes)) {
        qd_output::qd_to_out('t', 0, "\\\\n Please input it again.");
        continue;
      }
      termination::error_stop("QDINC2", errmes, termination::error_class::input);
      return;
    }
    if (got == line_read::end) {
      if (end_of_input(issti, stiun, errmes)) continue;
      return;
    }

    const std::size_t length = std::max<std::size_t>(1, fixed_field::rtrim(line).size());
    line.resize(length, ' ');

    // A Control-Z ended an earlier line of this source: only blank lines may follow.
    std::string saved(1, ' ');
    int32_t zline = 0, zcol = 0, count = 0;
    qdstil("?", issti, saved, zline, zcol, count, errmes);
    if (saved[0] == static_cast<char>(ctrlz) && !fixed_field::is_blank(line)) {
      say_control_character("\\\\n %% Found a Control-Z character in the " + source_name(issti) +
                                "\\\\n   at character position " + std::to_string(zcol) + " in line " +
                                std::to_string(zline) + ".\\\\n   Please remove this character and try again.\\\\n",
                            ctrlz_bracket);
      stops::stop_as_given(stops::routine{"QDINC2"}, errmes, control_character_status, termination::error_class::user);
    }

    std::string cleaned(length, ' ');
    bool anycc = false;
    int32_t first = 0;
    qdrmcc(line, std::string(1, static_cast<char>(tab)), "", cleaned, anycc, first, errmes);
    if (anycc) {
      const char ch = line[static_cast<std::size_t>(first - 1)];
      const std::string shown(fixed_field::rtrim(cleaned));
      if (ch == static_cast<char>(ctrlz) && static_cast<std::size_t>(first) == length) {
        std::string zch(1, ch);
        int32_t lno = curlno, col = first, unused = 0;
        qdstil("s", issti, zch, lno, col, unused, errmes);
      } else if (ch == static_cast<char>(ctrlz)) {
        say_control_character("\\\\n %% Found a Control-Z character in the " + source_name(issti) +
                                  "\\\\n   at character position " + std::to_string(first) + " in line " +
                                  std::to_string(curlno) + " \\\\n" + shown +
                                  "\\\\n   Please remove this character and try again.\\\\n",
                              ctrlz_bracket);
        stops::stop_as_given(stops::routine{"QDINC2"}, errmes, control_character_status,
                             termination::error_class::user);
      } else {
        say_control_character("\\\\n %% Found a Control Character in the " + source_name(issti) + "\\\\n " +
                                  "  at character position " + std::to_string(first) + " in line " +
                                  std::to_string(curlno) + "\\\\n" + shown +
                                  "\\\\n   Please remove this character and try again.\\\\n",
                              "   [The offending character has ICHAR value " +
                                  std::to_string(static_cast<int>(static_cast<unsigned char>(ch))) + ".]\\\\n");
        stops::stop_as_given(stops::routine{"QDINC2"}, errmes, control_character_status,
                             termination::error_class::user);
      }
    }
    line = cleaned;

    // Echo and record the line as it is (comments included), without trailing blanks.
    const std::string_view trimmed = fixed_field::rtrim(line);
    terminal_input::write_raw(trimmed, errmes);
    bool sif = false;
    int32_t sifun = 0;
    qdsif(sif, sifun, errmes);
    if (sif && unit_io::write_line(sifun, trimmed) != unit_io::iostat_ok) {
      errmes = "E-Error writing to the SIF file";
      termination::stop(termination::routine{"QDINC2"}, errmes, termination::error_class::write, {}, sifun);
    }

    int32_t kept = 0;
    qdisex(line, kept, errmes);
    if (kept == 0) continue;
    fixed_field::put_result(chstr, std::string_view(line).substr(0, static_cast<std::size_t>(kept)));
    if (static_cast<std::size_t>(kept) > kept_limit) {
      qd_output::qd_to_out('t', 0, "\\\\n %% Problem reading input from terminal (or STI file).\\\\n  Maximum number ",
                           "of characters accepted is ", std::to_string(kept_limit), " but\\\\n   input line has at least ",
                           std::to_string(kept), " non-comment characters.\\\\n");
      errmes = "E-Terminal input too long";
      termination::stop(termination::routine{"QDINC2"}, errmes, termination::error_class::user);
    }
    doneok = true;
    return;
  }
}

}  // namespace

std::string where_in_file(int32_t unit, int64_t ahead) {
  return "file \"" + unit_io::name_of(unit) + "\", line " + std::to_string(unit_io::lines_read(unit) + ahead);
}

void qdinc2(int32_t readun, std::string& chstr, bool& doneok, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDINC2");
  doneok = false;
  if (readun != 0) {
    read_text_unit(readun, chstr, doneok, errmes);
  } else {
    read_terminal_or_sti(chstr, doneok, errmes);
  }
}

void qdincs(std::string& chstr, std::string& errmes) {
  bool doneok = false;
  qdinc2(0, chstr, doneok, errmes);
  if (!doneok) {
    errmes = "E-DONEOK problem";
    termination::stop(termination::routine{"QDINCS"}, errmes, termination::error_class::program);
  }
}

void qdisex(std::string& line, int32_t& newlen, std::string&) {
  const std::size_t l = line.size();
  std::size_t keep = l;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t k = line.find('!', pos);
    if (k == std::string::npos || k >= keep) break;
    if (k + 1 == keep) {  // a "!" ending the line
      line[k] = ' ';
      keep = k;
      break;
    }
    if (line[k + 1] != '!') {  // a comment to the end of the line
      std::fill(line.begin() + static_cast<std::ptrdiff_t>(k), line.end(), ' ');
      keep = k;
      break;
    }
    if (k + 2 == keep) {  // "!!" ending the line: one "!" kept
      line[k + 1] = ' ';
      keep = k + 1;
      break;
    }
    // "!!" inside the line: one "!" kept, the rest moves one place left.
    line.erase(k + 1, 1);
    line.push_back(' ');
    --keep;
    pos = k + 1;
  }
  newlen = static_cast<int32_t>(keep);
}

void qdstil(std::string_view action, char issti, std::string& errch, int32_t& errlno, int32_t& errcno,
            int32_t& curlno, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDSTIL");
  slot& s = slots[issti == 'n' ? 0 : 1];
  const char a = action.empty() ? ' ' : action[0];
  if (action.size() == 1) {
    switch (a) {
      case 'b':
        slots.fill(slot{});
        return;
      case 's':
        s.saved = errch.empty() ? ' ' : errch[0];
        s.line = errlno;
        s.column = errcno;
        return;
      case 'i':
        curlno = ++s.count;
        return;
      case '?':
        if (errch.empty()) errch.assign(1, s.saved);
        else fixed_field::put_result(errch, std::string(1, s.saved));
        errlno = s.line;
        errcno = s.column;
        curlno = s.count;
        return;
      case 'L':
        curlno = s.count;
        return;
      default:
        break;
    }
  }
  errmes = "E-Unexpected ACTION=" + std::string(action);
  termination::stop(termination::routine{"QDSTIL"}, errmes, termination::error_class::program);
}

void qdcpmt(std::string& errmes) {
  static constexpr std::string_view name = "qdcpmt";
  qd_callinfo::trace_scope trace(name);
  std::string os(7, ' ');
  qdwopsys(os, errmes);
  if (os == "windows") qd_output::qd_to_out('t', 0, "\\\\n ");
}

void qdtoac(char act, int32_t unit, int32_t dim, std::span<const std::string> array, int32_t start,
            int32_t number, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDTOAC");
  tstlei(0, number, "E 1 110", errmes);
  if (!fixed_field::starts_with_e(errmes)) tstlei(1, start, "E 1 120", errmes);
  if (!fixed_field::starts_with_e(errmes)) tstlei(start + number - 1, dim, "E 1 130", errmes);
  if (fixed_field::starts_with_e(errmes)) {
    termination::stop(termination::routine{"QDTOAC"}, errmes, termination::error_class::user);
  }
  for (int32_t i = start; i < start + number; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    qd_output::qd_to_out_1(act, unit, k < array.size() ? array[k] : std::string());
  }
}

namespace terminal_input {

void reset_for_tests() { in = stdin_buffer{}; }

namespace {
const state_registry::registrar reg{state_registry::rank::files, "terminal_input",
                                    [] { reset_for_tests(); slots = {}; }};
}  // namespace

}  // namespace terminal_input

// The output routine: effective mode, layout-marker rewriting and line writing.
#include "core/qd_output.h"

#include <string>

#include "core/fixed_field.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/termination.h"
#include "core/unit_io.h"

namespace qd_output {
namespace {

constexpr char backslash = '\\';
constexpr std::string_view line_break = "\\\\n";   // two backslashes and n
constexpr std::size_t soft_break_distance = 110;
constexpr char nul_replacement = static_cast<char>(164);

// The effective mode: 't', 'f' or 'b'. Misuse halts the process before anything is written.
char determine_mode(char mode, int32_t unit_nr) {
  switch (mode) {
    case 't':
      return 't';
    case 'f':
      if (unit_nr == 0) qd_halt("unit 0 and output type f causes fatal error", exit_internal);
      return 'f';
    case 'b':
      if (unit_nr == 0) qd_halt("unit 0 and output type b causes fatal error", exit_internal);
      return 'b';
    case 'u':
      return unit_nr != 0 ? 'f' : 't';
    default:
      qd_halt("ERROR: unknown output mode in qd_output", exit_internal);
  }
}

bool is_comment(std::string_view s) {
  if (s.size() == 1) return s[0] == '!';
  return s.size() >= 2 && (s[0] == '!' || (s[0] == ' ' && s[1] == '!'));
}

// After a line break that ends at q, a comment message gets the prefix " !" unless the
// rest of the text is blank or already begins with "!" or " !". Returns where the scan
// goes on. `end` is the text's length without trailing blanks.
std::size_t after_break(std::string& w, std::size_t q, std::size_t& end, bool comment) {
  if (!comment || q >= end) return q;
  if (w[q] == '!' || (w[q] == ' ' && q + 1 < w.size() && w[q + 1] == '!')) return q;
  w.insert(q, " !");
  end += 2;
  return q + 2;
}

// Rewrites the layout markers of w in place. Line-break markers stay for rec_write; the
// text grows where comment prefixes are inserted, so no character is lost.
void repl(std::string& w, bool comment) {
  std::size_t end = fixed_field::rtrim(w).size();
  std::size_t oldbp = 0;  // 1-based position of the last soft break taken
  std::size_t p = 0;      // 0-based scan position
  while (p + 3 <= end) {
    if (w[p] != backslash || w[p + 1] != backslash) {
      ++p;
      continue;
    }
    const char c = w[p + 2];
    char single = 0;
    switch (c) {
      case '\\': single = backslash; break;
      case '%': single = '%'; break;
      case 'f': single = '\f'; break;
      case 't': single = '\t'; break;
      default: break;
    }
    if (single != 0) {
      w.replace(p, 3, 1, single);
      end -= 2;
      ++p;
    } else if (c == 'n') {
      p = after_break(w, p + 3, end, comment);
    } else if (c == 'b') {
      if (p + 1 - oldbp <= soft_break_distance) {
        const bool at_end = p + 3 == end;
        w.erase(p, 3);
        end = at_end ? fixed_field::rtrim(std::string_view(w).substr(0, p)).size() : end - 3;
      } else {
        w[p + 2] = 'n';
        oldbp = p + 1;
        p = after_break(w, p + 3, end, comment);
      }
    } else {
      ++p;
    }
  }
}

// A line that cannot be written (a full disk) ends the run through the error stop, which
// settles the run's files like any other stop.
void write_or_stop(int32_t unit, std::string_view line) {
  const int st = unit_io::write_line(unit, line);
  if (st != unit_io::iostat_ok) termination::write_failed(termination::routine{"QD_TO_OUT"}, unit, st);
}

struct destinations {
  bool terminal = false;
  bool log = false;
  int32_t log_unit = 0;
  int32_t file_unit = 0;  // 0: no file-unit output (modes f and b never carry unit 0)
};

destinations choose(char eff, char logch, int32_t logun, int32_t unit_nr) {
  destinations d;
  if (eff == 't' || eff == 'b') {
    d.terminal = logch != 'l';
    d.log = logch == 'l' || logch == 'b';
    d.log_unit = logun;
  }
  if (eff == 'f' || eff == 'b') d.file_unit = unit_nr;
  return d;
}

// The terminal and the LOG unit get one blank before the line, a file unit the line as is.
void write_one(const destinations& d, std::string_view line) {
  if (d.terminal || d.log) {
    std::string with_blank;
    with_blank.reserve(line.size() + 1);
    with_blank.push_back(' ');
    with_blank.append(line);
    if (d.terminal) unit_io::terminal_write_line(with_blank);
    if (d.log) write_or_stop(d.log_unit, with_blank);
  }
  if (d.file_unit != 0) write_or_stop(d.file_unit, line);
}

// Writes one line, preceded by a notice when it held NUL characters.
void write_checked(const destinations& d, std::string_view line) {
  if (line.find('\0') == std::string_view::npos) {
    write_one(d, line);
    return;
  }
  std::string fixed(line);
  for (char& ch : fixed) {
    if (ch == '\0') ch = nul_replacement;
  }
  std::string notice = "Found control character NULL in the following line. Replaced them with ";
  notice.push_back(nul_replacement);
  write_one(d, notice);
  write_one(d, fixed);
}

// Cuts the text at its line-break markers and writes the lines. A marker at the very end
// is followed by a last line holding one blank.
void rec_write(const destinations& d, std::string_view text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t pos = text.find(line_break, start);
    if (pos == std::string_view::npos) {
      write_checked(d, text.substr(start));
      return;
    }
    write_checked(d, text.substr(start, pos - start));
    start = pos + line_break.size();
    if (start == text.size()) {
      write_checked(d, " ");
      return;
    }
  }
}

}  // namespace

void qd_to_out_1(char mode, int32_t unit_nr, const m_str::str& s1) {
  const char eff = determine_mode(mode, unit_nr);

  char logch = 'n';
  int32_t logun = 0;
  std::string errmes;
  qdlog(logch, logun, errmes);

  const std::string_view text = s1.view();
  std::string w(text);
  repl(w, is_comment(text));
  w.resize(fixed_field::rtrim(w).size());

  rec_write(choose(eff, logch, logun, unit_nr), w);
}

void show_so_far() {
  unit_io::terminal_flush();
  char logch = 'n';
  int32_t logun = 0;
  std::string errmes;
  qdlog(logch, logun, errmes);
  if (logch == 'n' || logun <= 0) return;
  const int st = unit_io::flush(logun);
  if (st != unit_io::iostat_ok) termination::write_failed(termination::routine{"QD_TO_OUT"}, logun, st);
}

void write_file_lines(int32_t unit_nr, std::string_view lines) {
  if (unit_nr == 0) qd_halt("unit 0 and output type f causes fatal error", exit_internal);
  write_or_stop(unit_nr, lines);
}

}  // namespace qd_output

// The free-format readers: words split and numbers read in place (repeat counts, plain values),
// the "?" error display, and the list readers for integers, reals and strings.
#include "files/free_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/terminal_input.h"

namespace {

constexpr int64_t line_limit = 500;  // positions a line of numbers may use

enum class target { single, double_, integer };

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string with_commas(int64_t v) {
  std::string chr(32, ' ');
  int32_t len = 0;
  std::string local;
  qdpi8tc(std::max<int64_t>(v, 0), true, chr, len, local);
  return chr.substr(0, static_cast<std::size_t>(std::max(len, 0)));
}

// A repeat count: decimal digits only, within the 64-bit range (never wrapped).
bool repeat_count(std::string_view text, int64_t& count, std::string& errmes) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const std::size_t nz = text.find_first_not_of('0');
  const std::string_view sig = nz == std::string_view::npos ? std::string_view("0") : text.substr(nz);
  constexpr std::string_view max64 = "9223372036854775807";
  if (sig.size() > max64.size() || (sig.size() == max64.size() && sig > max64)) return false;
  bool ok = false;
  qdcti8p(sig, ok, count, errmes);
  return ok;
}

// The error display: the line (or, for a long line of a text file, the word) with a "?"
// under the offending character, then the explanation.
void show_error(bool terminal, std::string_view line, int64_t errpos, int64_t wstart, int64_t wend,
                std::string_view explanation, std::string& errmes) {
  const std::string_view trimmed = fixed_field::rtrim(line);
  qd_output::qd_to_out('t', 0, "");
  if (terminal || (errpos <= 78 && trimmed.size() <= 79)) {
    terminal_input::write_raw(" " + std::string(trimmed), errmes);
    std::string marker;
    for (int64_t k = 1; k < errpos; ++k) {
      const auto i = static_cast<std::size_t>(k - 1);
      marker.push_back(i < line.size() && line[i] == '\t' ? '\t' : ' ');
    }
    marker.push_back('?');
    terminal_input::write_raw(" " + marker, errmes);
  } else {
    const std::string_view word = line.substr(static_cast<std::size_t>(wstart - 1),
                                              static_cast<std::size_t>(wend - wstart + 1));
    terminal_input::write_raw(" " + std::string(word), errmes);
    terminal_input::write_raw(std::string(static_cast<std::size_t>(std::max<int64_t>(0, wend - wstart)) + 1, ' ') + '?', errmes);
  }
  qd_output::qd_to_out('t', 0, " ", explanation);
}

std::string positions(std::string_view line, std::size_t from, std::size_t to) {
  if (from > line.size()) return "";
  return std::string(fixed_field::rtrim(line.substr(from - 1, to - from + 1)));
}

struct list_target {
  target kind;
  std::span<float> r4;
  std::span<double> r8;
  std::span<int32_t> i4;
};

list_target target_of(std::span<float> a) { return {target::single, a, {}, {}}; }
list_target target_of(std::span<double> a) { return {target::double_, {}, a, {}}; }
list_target target_of(std::span<int32_t> a) { return {target::integer, {}, {}, a}; }

// The name of the array's size in the message of a list that does not fit, by kind.
constexpr std::array<std::string_view, 3> dim_names{"DimSingleArray", "DimDoubleArray", "DimIntArray"};

void store(const list_target& t, int64_t index0, float s, double d, int32_t i) {
  const auto k = static_cast<std::size_t>(index0);
  switch (t.kind) {
    case target::single: t.r4[k] = s; break;
    case target::double_: t.r8[k] = d; break;
    case target::integer: t.i4[k] = i; break;
  }
}

// The next word of a line of numbers from position pos (1-based): a single comma, or a run
// of characters up to a blank, a tab or a comma. Words of a list are split this way for
// every value, so it is done here without the general word finder's call-trace entry.
bool next_word(std::string_view line, int32_t pos, int32_t& wstart, int32_t& wend) {
  const auto n = static_cast<int32_t>(line.size());
  int32_t i = std::max(pos, 1);
  while (i <= n && (line[static_cast<std::size_t>(i - 1)] == ' ' || line[static_cast<std::size_t>(i - 1)] == '\t')) ++i;
  if (i > n) return false;
  wstart = i;
  if (line[static_cast<std::size_t>(i - 1)] == ',') {
    wend = i;
    return true;
  }
  while (i <= n) {
    const char c = line[static_cast<std::size_t>(i - 1)];
    if (c == ' ' || c == '\t' || c == ',') break;
    ++i;
  }
  wend = i - 1;
  return true;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

constexpr std::size_t plain_limit = 60;  // longest word read without the full reader

// A plain number read in place from b (before e): an optional minus, then for integers
// digits, for reals digits with a decimal point and an E exponent, as std::from_chars
// reads them. Returns where the number ends, or nullptr when it is none of these (or out
// of range, or longer than plain_limit): the caller decides whether what follows ends the
// word. The text is the one plain_value would give from_chars, so the value is the same.
const char* number_in_place(const char* b, const char* e, target kind, float& s, double& d, int32_t& i) {
  const char* m = b != e && *b == '-' ? b + 1 : b;
  if (m == e || !(digit(*m) || (*m == '.' && kind != target::integer))) return nullptr;
  std::from_chars_result r{};
  switch (kind) {
    case target::single:
      r = std::from_chars(b, e, s);
      if (r.ec == std::errc() && std::isinf(s)) return nullptr;
      break;
    case target::double_:
      r = std::from_chars(b, e, d);
      if (r.ec == std::errc() && std::isinf(d)) return nullptr;
      break;
    case target::integer:
      r = std::from_chars(b, e, i);
      if (r.ec == std::errc() && i == std::numeric_limits<int32_t>::min()) return nullptr;
      break;
  }
  if (r.ec != std::errc() || static_cast<std::size_t>(r.ptr - b) > plain_limit) return nullptr;
  return r.ptr;
}

bool word_end(char c) { return c == ' ' || c == '\t' || c == ','; }

// A plain number without repeat count, read directly.
// Integers: an optional minus and digits. Reals: an optional sign, digits with at most one
// decimal point, and an optional exponent letter (E or D) with an optional sign and
// digits. False for any other word, and for a value out of range, which the full word
// reader then takes (with its messages and rules); the values read here are the ones it
// would give.
bool plain_value(std::string_view w, target kind, float& s, double& d, int32_t& i) {
  if (w.empty() || w.size() > plain_limit) return false;
  if (number_in_place(w.data(), w.data() + w.size(), kind, s, d, i) == w.data() + w.size()) return true;
  if (kind == target::integer) {
    std::size_t k = w[0] == '-' ? 1 : 0;
    if (k == w.size()) return false;
    for (std::size_t j = k; j < w.size(); ++j)
      if (!digit(w[j])) return false;
    // Integers range over plus and minus 2147483647.
    const auto r = std::from_chars(w.data(), w.data() + w.size(), i);
    return r.ec == std::errc() && r.ptr == w.data() + w.size() && i != std::numeric_limits<int32_t>::min();
  }
  char buf[64];
  std::size_t n = 0, k = 0;
  if (w[0] == '+' || w[0] == '-') {
    if (w[0] == '-') buf[n++] = '-';
    k = 1;
  }
  int mantissa = 0;
  bool point = false;
  for (; k < w.size(); ++k) {
    const char c = w[k];
    if (digit(c)) {
      ++mantissa;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    buf[n++] = c;
  }
  if (mantissa == 0) return false;
  if (k < w.size()) {
    const char c = w[k];
    if (c != 'e' && c != 'E' && c != 'd' && c != 'D') return false;
    buf[n++] = 'e';
    ++k;
    if (k < w.size() && (w[k] == '+' || w[k] == '-')) buf[n++] = w[k++];
    if (k == w.size()) return false;
    for (; k < w.size(); ++k) {
      if (!digit(w[k])) return false;
      buf[n++] = w[k];
    }
  }
  if (kind == target::single) {
    const auto r = std::from_chars(buf, buf + n, s);
    return r.ec == std::errc() && r.ptr == buf + n && !std::isinf(s);
  }
  const auto r = std::from_chars(buf, buf + n, d);
  return r.ec == std::errc() && r.ptr == buf + n && !std::isinf(d);
}

// Style "ft": the values of one unformatted record, each in the target's internal form.
void read_record_values(int32_t readun, const list_target& t, int64_t st, int64_t number, int64_t jump,
                        bool& doneok) {
  std::vector<std::byte> rec;
  const int ios = unit_io::read_record(readun, rec);
  const std::size_t width = t.kind == target::double_ ? 8 : 4;
  const std::size_t have = rec.size() / width;
  for (int64_t k = 0; ios == unit_io::iostat_ok && k < number && static_cast<std::size_t>(k) < have; ++k) {
    const std::byte* p = rec.data() + static_cast<std::size_t>(k) * width;
    float s = 0;
    double d = 0;
    int32_t i = 0;
    if (t.kind == target::single) std::memcpy(&s, p, 4);
    if (t.kind == target::double_) std::memcpy(&d, p, 8);
    if (t.kind == target::integer) std::memcpy(&i, p, 4);
    store(t, st - 1 + k * jump, s, d, i);
  }
  if (ios == unit_io::iostat_end) {
    qd_output::qd_to_out('t', 0, "\\\\n  End of file reached unexpectedly while reading data from a text file.");
    return;
  }
  if (ios != unit_io::iostat_ok || have < static_cast<std::size_t>(number)) {
    qd_output::qd_to_out('t', 0, "\\\\n  There was an error reading data from a text file.");
    return;
  }
  doneok = true;
}

}  // namespace

void qdctmrdi(std::string_view charst, bool needsingle, bool needinteger, bool& isok, int64_t& number,
              float& singlevalue, double& doublevalue, int32_t& intvalue, std::string& mes, int32_t& errpos,
              std::string& errmes) {
  // Most words are plain numbers: read at once, without the call-trace entry.
  if (plain_value(charst, needinteger ? target::integer : needsingle ? target::single : target::double_, singlevalue,
                  doublevalue, intvalue)) {
    isok = true;
    number = 1;
    return;
  }
  qd_callinfo::trace_scope trace("QDCTMRDI");
  isok = false;
  const std::string_view word = charst.substr(0, std::max<std::size_t>(1, fixed_field::rtrim(charst).size()));
  const auto l = static_cast<int32_t>(word.size());
  const std::size_t star = word.find('*');
  std::string_view value = word;
  int32_t value_start = 1;
  number = 1;
  if (star != std::string_view::npos) {
    if (star == 0) {
      fixed_field::put_result(mes, "Expecting a (positive) integer before the \"*\".");
      errpos = 1;
      return;
    }
    if (static_cast<int32_t>(star) + 1 == l) {
      fixed_field::put_result(mes, "Expecting a real number after the \"*\".");
      errpos = l;
      return;
    }
    const std::string_view count = word.substr(0, star);
    if (!repeat_count(count, number, errmes)) {
      fixed_field::put_result(mes, "Expecting a (positive) integer before \"*\" but found " + quoted(count) + ".");
      errpos = 1;
      return;
    }
    value = word.substr(star + 1);
    value_start = static_cast<int32_t>(star) + 2;
  }
  // A second asterisk is no value (the run time would take "3*4" as a repeat form).
  const bool plain = value.find('*') == std::string_view::npos;
  if (needinteger) {
    bool ok = false;
    int32_t v = 0;
    if (plain) qdctai(value, ok, v, errmes);
    if (!ok) {
      fixed_field::put_result(mes, "Expecting an integer but found " + quoted(value) + ".");
      errpos = value_start;
      return;
    }
    intvalue = v;
  } else if (needsingle) {
    bool ok = false;
    float v = 0;
    if (plain) qdchtr(value, ok, v, errmes);
    if (!ok) {
      fixed_field::put_result(mes, "Expecting a single precision real number but found " + quoted(value) + ".");
      errpos = value_start;
      return;
    }
    singlevalue = v;
  } else {
    bool ok = false;
    double v = 0;
    if (plain) qdchtdbl(value, ok, v, errmes);
    if (!ok) {
      fixed_field::put_result(mes, "Expecting a double precision real number but found " + quoted(value) + ".");
      errpos = value_start;
      return;
    }
    doublevalue = v;
  }
  isok = true;
}

std::size_t plain_number_at(std::string_view text, bool needsingle, bool needinteger, float& singlevalue,
                            double& doublevalue, int32_t& intvalue) {
  const char* e = number_in_place(text.data(), text.data() + text.size(),
                                  needinteger ? target::integer : needsingle ? target::single : target::double_,
                                  singlevalue, doublevalue, intvalue);
  return e == nullptr ? 0 : static_cast<std::size_t>(e - text.data());
}

void qdctmr(std::string_view charst, bool& isok, int64_t& number, float& value, std::string& mes, int32_t& errpos,
            std::string& errmes) {
  double d = 0;
  int32_t i = 0;
  qdctmrdi(charst, true, false, isok, number, value, d, i, mes, errpos, errmes);
}

void qdinrdia(int32_t readun, std::string_view style, free_format::number_array array, int64_t dim, int64_t st,
              int64_t number, int64_t jump, bool& doneok, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDINRDIA");
  doneok = false;
  const bool terminal = readun == 0;
  if (style == "ft") {
    if (terminal)
      stops::stop_as_given(stops::routine{"QDINRDIA"}, errmes, "E-Bad terminal STYLE",
                           termination::error_class::program);
  } else if (style != "qd") {
    stops::stop_as_given(stops::routine{"QDINRDIA"}, errmes, "E-Unexpected STYLE", termination::error_class::program);
  }
  if (st < 1 || number < 0 || jump < 1)
    stops::stop_as_given(stops::routine{"QDINRDIA"}, errmes, "E-ST/NUMBER/JUMP problem",
                         termination::error_class::program);
  const list_target t = std::visit([](auto a) { return target_of(a); }, array);
  {
    const std::size_t room = std::visit([](auto a) { return a.size(); }, array);
    const std::string_view name = dim_names[array.index()];
    // The last position, computed without overflow.
    const bool fits = number == 0 ||
                      ((number - 1) <= (std::numeric_limits<int64_t>::max() - st) / jump &&
                       (number - 1) * jump + st <= std::min<int64_t>(dim, static_cast<int64_t>(room)));
    if (!fits) {
      qd_output::qd_to_out('t', 0, "ST=", std::to_string(st), ", NUMBER=", std::to_string(number));
      qd_output::qd_to_out('t', 0, name, "=", std::to_string(dim), ", JUMP=", std::to_string(jump));
      stops::stop_as_given(stops::routine{"QDINRDIA"}, errmes, "E-" + std::string(name) + " problem",
                           termination::error_class::program);
    }
  }
  bool isrec = false;
  qdrec(isrec, errmes);

  if (style == "ft") {
    read_record_values(readun, t, st, number, jump, doneok);
    return;
  }

  const std::string_view expecting = t.kind == target::single    ? "Expecting one or more single precision real numbers."
                                     : t.kind == target::double_ ? "Expecting one or more double precision real numbers."
                                                                 : "Expecting one or more integers.";
  for (;;) {  // one attempt at the whole list
    int64_t values = 0;
    std::string mes(510, ' ');  // the explanation of a bad word
    if (number == 0) {
      doneok = true;
      return;
    }
    bool failed = false;
    std::string line;  // one string for every line, its storage reused
    while (!failed) {  // one line
      line.clear();  // empty: the whole line is delivered
      bool gotline = false;
      qdinc2(readun, line, gotline, errmes);
      if (!gotline) return;
      if (static_cast<int64_t>(fixed_field::rtrim(line).size()) > line_limit) {
        if (!terminal) qd_output::qd_to_out('t', 0, "\\\\n (Reading real data from a text file.)");
        qd_output::qd_to_out('t', 0, " %% Line is too long. Line length should not exceed ", std::to_string(line_limit),
                             ".");
        terminal_input::write_raw(" Positions 1 to 70 in this line are ", errmes);
        terminal_input::write_raw(" '" + positions(line, 1, 70) + "'", errmes);
        terminal_input::write_raw(" Positions 460 to 510 in this line are ", errmes);
        terminal_input::write_raw(" '" + positions(line, 460, 510) + "'", errmes);
        failed = true;
        break;
      }
      int32_t pos = 1, wstart = 0, wend = 0;
      bool after_value = false;
      const char* const text = line.data();
      const auto n = static_cast<int32_t>(line.size());
      for (;;) {
        int64_t repeat = 1;
        float s = 0;
        double d = 0;
        int32_t i = 0;
        while (pos <= n && (text[pos - 1] == ' ' || text[pos - 1] == '\t')) ++pos;
        // A plain number is read where it stands, without finding the word's end first.
        if (const char* e = pos <= n ? number_in_place(text + pos - 1, text + n, t.kind, s, d, i) : nullptr;
            e != nullptr && (e == text + n || word_end(*e))) {
          wstart = pos;
          wend = static_cast<int32_t>(e - text);
          pos = wend + 1;
        } else {
          if (!next_word(line, pos, wstart, wend)) break;
          pos = wend + 1;
          const std::string_view word = std::string_view(line).substr(static_cast<std::size_t>(wstart - 1),
                                                                      static_cast<std::size_t>(wend - wstart + 1));
          if (word == "," && after_value) {
            after_value = false;
            continue;
          }
          bool ok = false;
          int32_t errpos = 1;
          qdctmrdi(word, t.kind == target::single, t.kind == target::integer, ok, repeat, s, d, i, mes, errpos,
                   errmes);
          if (!ok) {
            show_error(terminal, line, wstart + errpos - 1, wstart, wend, expecting, errmes);
            failed = true;
            break;
          }
        }
        for (int64_t k = 0; k < std::min(number - std::min(values, number), repeat); ++k)
          store(t, st - 1 + (values + k) * jump, s, d, i);
        values = repeat > std::numeric_limits<int64_t>::max() - values ? std::numeric_limits<int64_t>::max()
                                                                       : values + repeat;
        after_value = true;
      }
      if (failed) break;
      if (values == number) {
        doneok = true;
        return;
      }
      if (values > number) {
        const std::string why = "Expecting " + with_commas(number) + " numbers but found (at least) " +
                                with_commas(values) + ".";
        show_error(terminal, line, wend, wstart, wend, why, errmes);
        failed = true;
      }
    }
    // The list failed: in batch the run stops, in recovery mode a text file's caller is
    // told and the terminal is asked for the whole list again.
    if (!terminal) qd_output::qd_to_out('t', 0, " (In ", where_in_file(readun), ".)");
    if (!isrec) {
      termination::error_stop("QDINRDIA", errmes, termination::error_class::input);
      return;
    }
    if (!terminal) return;
    if (number == 1) {
      qd_output::qd_to_out('t', 0, "\\\\n Please input the number again.");
    } else {
      qd_output::qd_to_out('t', 0, "\\\\n Please input the ", std::to_string(number), " numbers again.");
    }
  }
}

void qdini3(int32_t readun, std::string_view style, int64_t dim, std::span<int32_t> arr, int64_t st, int64_t number,
            int64_t jump, bool& doneok, std::string& errmes) {
  qdinrdia(readun, style, arr, dim, st, number, jump, doneok, errmes);
}

void qdini2(int32_t readun, std::string_view style, int32_t dim, std::span<int32_t> arr, int32_t st, int32_t number,
            int32_t jump, bool& doneok, std::string& errmes) {
  qdini3(readun, style, dim, arr, st, number, jump, doneok, errmes);
  if (fixed_field::starts_with_e(errmes))
    termination::stop(termination::routine{"QDINI2"}, errmes, termination::error_class::user);
}

void qdinia(int32_t dim, std::span<int32_t> arr, int32_t st, int32_t number, int32_t jump, std::string& errmes) {
  bool doneok = false;
  qdini2(0, "qd", dim, arr, st, number, jump, doneok, errmes);
  if (!doneok) {
    stops::stop_as_given(stops::routine{"QDINIA"}, errmes, "E-DONEOK problem", termination::error_class::program);
  }
}

void qdinrda(int32_t readun, std::string_view style, free_format::real_array array, int64_t dim, int64_t st,
             int64_t number, int64_t jump, bool& doneok, std::string& errmes) {
  qdinrdia(readun, style, std::visit([](auto a) { return free_format::number_array(a); }, array), dim, st, number,
           jump, doneok, errmes);
  if (fixed_field::starts_with_e(errmes))
    termination::stop(termination::routine{"QDINRDA"}, errmes, termination::error_class::user);
}

void qdinra(int32_t readun, std::string_view style, int32_t dim, std::span<float> arr, int32_t st, int32_t number,
            int32_t jump, bool& doneok, std::string& errmes) {
  qdinrda(readun, style, arr, dim, st, number, jump, doneok, errmes);
}

void qdinca(int32_t readun, std::string_view style, int32_t maxnumstrings, int32_t st, int32_t number, int32_t jump,
            int32_t lenstringsinmemory, int32_t charstpos, int32_t lenstringstoread, bool& doneok,
            std::string& errmes, std::span<std::string> stringarray) {
  if (style != "qd") {
    stops::stop_as_given(stops::routine{"QDINCA"}, errmes, "E-Unexpected STYLE: " + std::string(style),
                         termination::error_class::program);
  }
  doneok = false;
  if (lenstringsinmemory < static_cast<int64_t>(lenstringstoread) + charstpos - 1 || charstpos <= 0 ||
      lenstringstoread < 0) {
    stops::stop_as_given(stops::routine{"QDINCA"}, errmes, "E-Bad string length integers",
                         termination::error_class::program);
  }
  const int64_t last = st + static_cast<int64_t>(jump) * (number - 1);
  if (number > 0 && (maxnumstrings < last || st <= 0 || jump < 1 ||
                     static_cast<int64_t>(stringarray.size()) < last)) {
    stops::stop_as_given(stops::routine{"QDINCA"}, errmes, "E-Not room to read strings",
                         termination::error_class::program);
  }
  for (int64_t i = 1; i <= number; ++i) {
    std::string line(static_cast<std::size_t>(std::max(lenstringstoread, 1)), ' ');
    bool ok = false;
    qdinc2(readun, line, ok, errmes);
    if (!ok) return;
    line.resize(static_cast<std::size_t>(lenstringstoread));
    std::string& el = stringarray[static_cast<std::size_t>(st + (i - 1) * jump - 1)];
    if (el.size() < static_cast<std::size_t>(lenstringsinmemory)) el.resize(static_cast<std::size_t>(lenstringsinmemory), ' ');
    el.replace(static_cast<std::size_t>(charstpos - 1), line.size(), line);
  }
  doneok = true;
}

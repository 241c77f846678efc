// The token-record routines: the table of type letters, encoding and decoding of records in a
// unit or in memory with their position checks, and the direct-access record reads and writes.
#include "coefficients/token_records.h"

#include <algorithm>
#include <array>
#include <span>

#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_numtext.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "model_tables/wnmzcom1.h"

namespace token_records {
namespace {

using termination::error_class;
using termination::routine;

// A token of kind integer_offset is read as a number followed by an 'o' record with its offset.
// wnttk0 writes the number alone, so a writer has to add the offset with a second call, code "os".
enum class payload { integer, integer_offset, text, none };

// Where code and read differ, the reader folds two written forms into one: "jn" comes back as "in"
// and "np" as "mp", with the offset in tkos, which is 0 for the plain forms.
struct kind {
  char letter;
  std::string_view code;   // as written
  std::string_view read;   // as read back
  payload what;
};

// The type letters in both directions. "op" is written as O or X by the operator's length.
constexpr std::array<kind, 22> kinds{{
    {'C', "rv", "rv", payload::integer},       {'A', "ar", "ar", payload::integer},
    {'V', "vv", "vv", payload::integer},       {'F', "ln", "ln", payload::integer},
    {'S', "st", "st", payload::integer},       {'I', "in", "in", payload::integer},
    {'E', "el", "el", payload::integer},       {'J', "jn", "in", payload::integer_offset},
    {'o', "os", "os", payload::integer},       {'i', "i*", "i*", payload::integer},
    {'j', "j*", "i*", payload::integer_offset}, {'e', "ex", "ex", payload::integer},
    {'d', "df", "df", payload::integer},       {'m', "mp", "mp", payload::integer},
    {'n', "np", "mp", payload::integer_offset}, {'O', "op", "op", payload::text},
    {'X', "op", "op", payload::text},          {'R', "rc", "rc", payload::text},
    {'f', "fn", "fn", payload::text},          {'H', "hd", "hd", payload::text},
    {'L', "lg", "lg", payload::text},          {'p', "$p", "$p", payload::none},
}};

const kind* by_letter(char c) {
  if (c == 'o') return nullptr;  // an offset is only read behind J, j or n
  for (const kind& k : kinds)
    if (k.letter == c) return &k;
  // Continuation records end here too, since '*' and digits are not type letters; a position in
  // the middle of a token is therefore refused instead of decoded.
  return nullptr;
}

// "op" occurs twice in the table and the search yields the 'O' entry; wnttk0 then picks the letter
// itself.
const kind* by_code(std::string_view code) {
  for (const kind& k : kinds)
    if (k.code == code) return &k;
  return nullptr;
}

// An 'X' record has room for three characters of the operator, and this table restores the rest.
// The first three characters must therefore be unique among the longer operators. Shorter ones may
// share them, as MAX does with MAXS, because they are written under 'O'.
struct abbreviation {
  std::string_view abbr;
  std::string_view op;
};
// A new operator of more than three characters needs an entry here: wnttk0 writes its first three
// characters without looking them up, and wnnxpt2 stops on a prefix it cannot find.
constexpr std::array<abbreviation, 25> abbreviations{{
    {"RSU", "RSUM"},  {"VSU", "VSUM"},  {"ESU", "ESUM"},   {"EAL", "EALL"},  {"BRE", "BREAD"},
    {"ERE", "EREAD"}, {"BWR", "BWRIT"}, {"EWR", "EWRIT"},  {"BDI", "BDISP"}, {"EDI", "EDISP"},
    {"BFA", "BFARG"}, {"EFA", "EFARG"}, {"BCO", "BCOND"},  {"ECO", "ECOND"}, {"RPR", "RPROD"},
    {"EPR", "EPROD"}, {"MAX", "MAXS"},  {"EMA", "EMAXS"},  {"MIN", "MINS"},  {"EMI", "EMINS"},
    {"ISU", "ISUM"},  {"IPR", "IPROD"}, {"IMA", "IMAXS"},  {"IMI", "IMINS"}, {"BIC", "BICE"},
}};

struct rename {
  std::string_view from, to;
};
// Applied by wnnxpt and wnnxt3 after decoding; wnnxpt2 and wnnxt4 hand back the names on the left.
constexpr std::array<rename, 5> integer_index_forms{{
    {"ISUM", "RSUM"}, {"IPROD", "RPROD"}, {"IMAXS", "MAXS"}, {"IMINS", "MINS"}, {"BICE", "BCE"},
}};

// Set while a failing_operation_scope is alive; expression_stop then throws instead of ending the
// run.
bool soft_failures = false;

// The last position a reader may touch: maxpos, and in memory also the array's end.
int32_t bound(int32_t unit, std::span<const std::string> array, int32_t maxpos) {
  if (unit != 0) return maxpos;
  // Compared in 64 bits so that a long array cannot wrap; the result never exceeds maxpos and so
  // fits. With maxpos 100 and 86 entries the bound is 86.
  return std::min<int64_t>(maxpos, static_cast<int64_t>(array.size()));
}

// The position check of both readers: a token must start within the bound.
void check_start(std::string_view name, int32_t unit, std::span<const std::string> array,
                 int32_t stpos, int32_t maxpos, std::string_view curcon, std::string& errmes) {
  if (stpos >= 1 && stpos <= bound(unit, array, maxpos)) return;
  if (name == "WNNXTI") {
    unit_io::terminal_write_line(" WNNXTI. STPOS=" + std::to_string(stpos) + ", MAXPOS=" +
                                 std::to_string(maxpos) + ", CURCON=\"" +
                                 std::string(fixed_field::rtrim(curcon)) + "\"");
  }
  expression_stop(name, "E-MAXPOS too small", error_class::program, errmes);
}

// Appends the digits of s to value and returns how many it took, so that two records can be
// chained: "12" and then "3456" give 123456. A blank ends the run, and another character stops.
int digit_run(std::string_view s, int64_t& value, std::string& errmes) {
  int digits = 0;
  for (char c : s) {
    if (c == ' ') break;
    if (c < '0' || c > '9')
      expression_stop("WNNXTI", "E-Unexpected character in integer token", error_class::program, errmes);
    value = value * 10 + (c - '0');
    ++digits;
  }
  return digits;
}

// In memory pos is used unchecked, so the caller must have checked the whole token first, as
// wnttk0 does. For a unit the record goes out at its own length, so callers pass four full
// characters.
void put_record(int32_t unit, std::span<std::string> array, int32_t pos, std::string_view rec,
                std::string& errmes) {
  if (unit != 0) {
    wnptrc(unit, pos, rec, errmes);
    return;
  }
  std::string& el = array[static_cast<size_t>(pos - 1)];
  if (el.empty()) el.assign(4, ' ');
  // The entry keeps its width: a longer record is cut to it and a shorter one is filled with
  // blanks.
  const std::string copy = el;
  el = std::string(rec.substr(0, std::min(rec.size(), copy.size())));
  el.resize(copy.size(), ' ');
}

}  // namespace

// Callers rely on this not returning; wnnxpt2, for instance, uses its table entry right after the
// null check. errmes is set first, so the message is there on the throwing path as well.
void expression_stop(std::string_view name, std::string_view msg, termination::error_class cls,
                     std::string& errmes) {
  errmes = std::string(msg);
  if (soft_failures) throw expression_failure{std::string(name), std::string(msg)};
  termination::stop(routine{name}, msg, cls);
}

// Covers what goes through expression_stop. Failed record transfers in wngtrc and wnptrc call
// termination::stop directly and are not turned into exceptions.
failing_operation_scope::failing_operation_scope() : outer_(soft_failures) { soft_failures = true; }
// Puts back the earlier value instead of false, so that leaving a nested scope keeps the outer one
// in force. It also runs when an expression_failure passes through the scope.
failing_operation_scope::~failing_operation_scope() { soft_failures = outer_; }

std::vector<std::string> encode(std::string_view tktp, int32_t tkint, std::string_view tkchar, std::string& errmes) {
  // The longest text wnttk0 accepts is 253 characters, which takes (253 - 1) / 3 + 1 = 85 records,
  // so 86 are enough for any token.
  std::vector<std::string> recs(86, std::string(4, ' '));
  int32_t nrec = 0;
  wnttk0(0, "MMTOKEN", recs, 1, tktp, tkint, tkchar, nrec, false, errmes);
  recs.resize(static_cast<size_t>(nrec));
  return recs;
}

// Expects exactly the three characters of an 'X' record; an unknown abbreviation gives an empty
// view, which the caller must test.
std::string_view expand_operator(std::string_view abbr) {
  for (const abbreviation& a : abbreviations)
    if (a.abbr == abbr) return a.op;
  return {};
}

// The result has four characters from either source, so the decoders can index positions 0 to 3
// without a length check.
std::string read_record(int32_t unit, std::span<const std::string> array, int32_t pos,
                        std::string& errmes) {
  if (unit != 0) {
    std::string rec(4, ' ');
    wngtrc(unit, pos, rec, errmes);
    return rec;
  }
  if (pos < 1 || static_cast<size_t>(pos) > array.size())
    expression_stop("WNNXPT2", "E-Record position outside the array", error_class::program, errmes);
  return fixed_field::fit(array[static_cast<size_t>(pos - 1)], 4);
}

// curcon must be the record at stpos. After the type letter come an optional sign and the digits;
// nread returns the one or two records used. "C-5 " gives -5 from one record, and "C12*" with
// "3456" gives 123456 from two.
void wnnxti(int32_t unit, std::span<const std::string> array, int32_t stpos, int32_t maxpos,
            std::string_view curcon, int32_t& tkint, int32_t& nread, std::string& errmes) {
  check_start("WNNXTI", unit, array, stpos, maxpos, curcon, errmes);
  const std::string first = fixed_field::fit(curcon, 4);
  int sign = 1;
  size_t start = 1;
  if (first[1] == '+' || first[1] == '-') {
    sign = first[1] == '-' ? -1 : 1;
    start = 2;
  }
  int64_t value = 0;
  int digits = 0;
  // A number flags its continuation with '*' in the last place of the first record, unlike text,
  // where '*' leads the following record. The second record is thus free to hold four digits.
  if (first[3] == '*') {
    // The continuation record must lie within the statement too.
    if (stpos + 1 > bound(unit, array, maxpos))
      expression_stop("WNNXTI", "E-MAXPOS too small", error_class::program, errmes);
    const std::string cont = read_record(unit, array, stpos + 1, errmes);
    // The length 3 - start leaves out the closing '*': two digits without a sign, one with it.
    digits = digit_run(std::string_view(first).substr(start, 3 - start), value, errmes);
    digits += digit_run(cont, value, errmes);
    nread = 2;
  } else {
    digits = digit_run(std::string_view(first).substr(start), value, errmes);
    nread = 1;
  }
  // A record with no digits, such as a lone sign, is an error and is not taken as 0.
  if (digits == 0) expression_stop("WNNXTI", "E-Unexpected character in integer token", error_class::program, errmes);
  // At most 2 + 4 = 6 digits can have been read, so the narrowing cannot overflow.
  tkint = static_cast<int32_t>(sign * value);
}

// Collects three characters from each record, going on while the next one starts with '*'. The
// size of chr on entry is the room available, 80 when it is empty; lchar returns the text length
// and nread the records used.
void wnnxtc(int32_t unit, std::span<const std::string> array, int32_t stpos, int32_t maxpos,
            std::string_view curcon, std::string& chr, int32_t& lchar, int32_t& nread,
            std::string& errmes) {
  check_start("WNNXTC", unit, array, stpos, maxpos, curcon, errmes);
  if (chr.empty()) chr.assign(80, ' ');
  const int32_t room = static_cast<int32_t>(chr.size());
  // Callers reuse one token for many reads, so what a longer earlier text left behind must be
  // cleared.
  std::fill(chr.begin(), chr.end(), ' ');
  lchar = 0;
  nread = 1;
  std::string rec = fixed_field::fit(curcon, 4);
  const int32_t last = bound(unit, array, maxpos);
  for (;;) {
    for (int k = 1; k <= 3; ++k)
      if (lchar + k <= room) chr[static_cast<size_t>(lchar + k - 1)] = rec[static_cast<size_t>(k)];
    lchar += 3;
    // The last token of a statement has no record after it; reaching the bound ends the text
    // normally and is no error.
    if (stpos + nread > last) break;
    rec = read_record(unit, array, stpos + nread, errmes);
    if (rec[0] != '*') break;
    if (lchar >= room) expression_stop("WNNXTC", "E-No room for continuation", error_class::program, errmes);
    ++nread;
  }
  // Room is counted in whole records, before the closing NULs are dropped: 80 characters take 26
  // records, that is 78 characters, and a 27th brings lchar to 81 and stops.
  if (lchar > room) expression_stop("WNNXTC", "E-CHAR not long enough", error_class::program, errmes);
  while (lchar > 0 && chr[static_cast<size_t>(lchar - 1)] == '\0') --lchar;
}

// Decodes the one token at stpos and sets nxtpos to the record behind it. Fields that do not
// belong to the token's kind may keep earlier values: a number leaves chr alone, and a text other
// than an operator leaves tkop alone. Look at tktp before using them.
void wnnxpt2(int32_t unit, std::span<const std::string> array, int32_t stpos, int32_t maxpos,
             int32_t& nxtpos, token& tk, std::string& errmes) {
  if (stpos < 1 || stpos > bound(unit, array, maxpos))
    expression_stop("WNNXPT2", "E-MAXPOS too small", error_class::program, errmes);
  const std::string curcon = read_record(unit, array, stpos, errmes);
  const kind* k = by_letter(curcon[0]);
  if (k == nullptr)
    expression_stop("WNNXPT2", "E-Unexpected next token: \"" + curcon + "\"", error_class::program, errmes);
  tk.tktp = std::string(k->read);
  int32_t nread = 0;
  if (k->what == payload::integer || k->what == payload::integer_offset) {
    wnnxti(unit, array, stpos, maxpos, curcon, tk.tkint, nread, errmes);
    tk.lchar = 1;
    tk.tkop.assign(6, ' ');
    tk.tkos = 0;
    // The offset is a token of its own directly behind the number: "J3  " and "o-1 " give "in"
    // with tkint 3 and tkos -1, and nxtpos moves on by two records.
    if (k->what == payload::integer_offset) {
      const int32_t opos = stpos + nread;
      if (opos > bound(unit, array, maxpos))
        expression_stop("WNNXPT2", "E-Expected offset", error_class::program, errmes);
      const std::string orec = read_record(unit, array, opos, errmes);
      if (orec[0] != 'o') expression_stop("WNNXPT2", "E-Expected offset", error_class::program, errmes);
      int32_t oread = 0;
      wnnxti(unit, array, opos, maxpos, orec, tk.tkos, oread, errmes);
      nread += oread;
    }
  } else {
    wnnxtc(unit, array, stpos, maxpos, curcon, tk.chr, tk.lchar, nread, errmes);
    tk.tkint = 0;
    tk.tkos = 0;
  }
  nxtpos = stpos + nread;
  if (tk.tktp != "op") return;
  if (tk.tkop.size() < 6) tk.tkop.resize(6, ' ');
  fixed_field::assign(tk.tkop, std::string_view(tk.chr).substr(0, static_cast<size_t>(tk.lchar)));
  // An 'O' operator was written whole and is finished here; for 'X' the three characters are a
  // prefix, so "XRSU" has to become RSUM.
  if (curcon[0] != 'X') return;
  const std::string_view full = expand_operator(std::string_view(tk.tkop).substr(0, 3));
  if (full.empty()) expression_stop("WNNXPT2", "E-Unexpected operator:" + tk.tkop, error_class::program, errmes);
  fixed_field::assign(tk.tkop, full);
}

namespace {
void rename_integer_forms(token& tk) {
  // tkop may still hold an operator from an earlier read, so the type is tested before the name.
  if (tk.tktp != "op") return;
  const std::string_view op = fixed_field::rtrim(tk.tkop);
  for (const rename& r : integer_index_forms)
    if (op == r.from) {
      fixed_field::assign(tk.tkop, r.to);
      return;
    }
}
}  // namespace

// For callers that treat the integer-index operators like the ordinary ones: a record "XISU" is
// expanded to ISUM by wnnxpt2 and returned as RSUM.
void wnnxpt(int32_t unit, std::span<const std::string> array, int32_t stpos, int32_t maxpos,
            int32_t& nxtpos, token& tk, std::string& errmes) {
  wnnxpt2(unit, array, stpos, maxpos, nxtpos, tk, errmes);
  rename_integer_forms(tk);
}

// Works in two stages: first the payload is turned into characters and its records counted, then
// the records are written from stpos on. With prelim it ends after the count, which nrec returns
// for memory; for a unit it returns 0.
void wnttk0(int32_t unit, std::string_view dname, std::span<std::string> array, int32_t stpos,
            std::string_view tktp, int32_t tkint, std::string_view tkchar, int32_t& nrec,
            bool prelim, std::string& errmes) {
  const int64_t dim = static_cast<int64_t>(array.size());
  // One past the end is allowed here, so that a preliminary count can start behind a full array.
  // For a real write there, the last position handed to incpar is above dim.
  if (unit == 0 && (stpos < 1 || stpos > dim + 1))
    expression_stop("WNTTK0", "E-Impossible starting position", error_class::program, errmes);
  const std::string code = fixed_field::fit(tktp, 2);
  const kind* k = by_code(code);
  if (k == nullptr) expression_stop("WNTTK0", "E-Unexpected TKTP", error_class::program, errmes);

  // The records of the token, built in full before anything is written.
  std::string work;
  int32_t count = 0;
  char letter = k->letter;
  const bool integer = k->what == payload::integer || k->what == payload::integer_offset;
  if (integer) {
    work.assign(20, ' ');
    int32_t len = 0;
    if (tkint < 0)
      qdaitc(tkint, work, len, errmes);
    else
      qdpitc(tkint, work, len, errmes);
    work.resize(static_cast<size_t>(len));
    // Integer division rounds up to groups of three: 3 characters need 1 record, 4 to 6 need 2.
    // Longer numbers count as more but are refused at the write.
    count = (len - 1) / 3 + 1;
  } else if (code == "$p") {
    work = " ";
    count = 1;
  } else {
    if (tkchar.size() > 253) expression_stop("WNTTK0", "E-TKCHA2 too short", error_class::program, errmes);
    work = std::string(tkchar);
    if (code == "op") {
      // The operator ends at its first blank; anything behind it in tkchar is ignored.
      const std::string_view head = std::string_view(work).substr(0, work.find(' '));
      // "BCE" is written whole as "OBCE", while "RSUM" is cut to "XRSU" and relies on the
      // abbreviation table when read.
      letter = head.size() <= 3 ? 'O' : 'X';
      work = fixed_field::fit(head.size() <= 3 ? head : head.substr(0, 3), 3);
      count = 1;
    } else {
      // The lower limit of 1 gives an empty text a record too, so that the token still exists in
      // the statement.
      count = std::max<int32_t>((static_cast<int32_t>(work.size()) - 1) / 3 + 1, 1);
    }
  }
  if (prelim) {
    nrec = unit == 0 ? count : 0;
    return;
  }
  // Checked for the token's last record before the first is written, since put_record indexes the
  // array without a check.
  if (unit == 0) incpar(stpos + count - 1, static_cast<int32_t>(dim), dname, errmes);

  nrec = 0;
  if (integer) {
    if (work.size() <= 3) {
      put_record(unit, array, stpos, fixed_field::fit(std::string(1, letter) + work, 4), errmes);
      nrec = 1;
      return;
    }
    // Two characters and the '*' that wnnxti looks for in the fourth place: 1234 becomes "C12*"
    // and "34  ".
    put_record(unit, array, stpos, std::string(1, letter) + work.substr(0, 2) + "*", errmes);
    nrec = 1;
    // Two characters in the first record and four in the second are the limit. A sign takes one of
    // them, so the range is -99999 to 999999.
    if (work.size() > 6) expression_stop("WNTTK0", "E-TKINT too large", error_class::program, errmes);
    put_record(unit, array, stpos + 1, fixed_field::fit(work.substr(2), 4), errmes);
    nrec = 2;
    return;
  }
  if (code == "op") {
    put_record(unit, array, stpos, std::string(1, letter) + work, errmes);
    nrec = 1;
    return;
  }
  // NULs fill up the last record: "abcd" gives "abc" behind the letter and then "*d" with two
  // NULs. wnnxtc strips NULs and not blanks, so blanks at the end of a text survive the round
  // trip.
  const std::string ext = work + std::string(3, '\0');
  put_record(unit, array, stpos, std::string(1, letter) + ext.substr(0, 3), errmes);
  nrec = 1;
  for (int32_t r = 1; r < count; ++r) {
    put_record(unit, array, stpos + r, "*" + ext.substr(static_cast<size_t>(3 * r), 3), errmes);
    ++nrec;
  }
}

void wnttk1(int32_t unit, std::string_view dname, std::span<std::string> array, int32_t stpos,
            std::string_view tktp, int32_t tkint, std::string_view tkchar, int32_t& nrec,
            std::string& errmes) {
  qd_callinfo::trace_scope trace("WNTTK1");
  wnttk0(unit, dname, array, stpos, tktp, tkint, tkchar, nrec, false, errmes);
}

// Sets logarr(n) to logval for each token of type sptktp with number n between start and end;
// other entries stay as they were, so several statements can be gathered in one array. The type is
// compared as read back: "in" also catches tokens written as "jn", and "jn" matches nothing.
void wntoix(int32_t expun, std::span<const std::string> exparr, int32_t start, int32_t end,
            std::string_view sptktp, char logval, std::span<char> logarr, std::string& errmes) {
  qd_callinfo::trace_scope trace("WNTOIX");
  const std::string want = fixed_field::fit(sptktp, 2);
  token tk;
  for (int32_t pos = start; pos <= end;) {
    int32_t nxtpos = pos;
    wnnxpt(expun, exparr, pos, end, nxtpos, tk, errmes);
    if (tk.tktp == want) {
      if (tk.tkint < 1 || static_cast<size_t>(tk.tkint) > logarr.size())
        expression_stop("WNTOIX", "E-TKINT out of range", error_class::program, errmes);
      logarr[static_cast<size_t>(tk.tkint - 1)] = logval;
    }
    // Every token takes at least one record, so the loop moves forward; a range with end below
    // start does nothing.
    pos = nxtpos;
  }
}

template <class T>
const T& checked_entry(std::span<const T> table, int32_t count, int32_t number, std::string_view what,
                       std::string_view rname, std::string& errmes) {
  // count is the number in use and the table's size its real length; both are tested because
  // either can be the smaller.
  if (number < 1 || number > count || static_cast<size_t>(number) > table.size())
    expression_stop(rname, "E-" + std::string(what) + " out of range", error_class::program, errmes);
  return table[static_cast<size_t>(number - 1)];
}
// The template body is in this source file, so an entry type used from other sources needs an
// instantiation here to link.
template const std::string& checked_entry(std::span<const std::string>, int32_t, int32_t, std::string_view,
                                          std::string_view, std::string&);
template const int32_t& checked_entry(std::span<const int32_t>, int32_t, int32_t, std::string_view,
                                      std::string_view, std::string&);

object_tables object_names::tables() const {
  object_tables o;
  o.mmncs = o.numcs = static_cast<int32_t>(csnam.size());
  o.csnam = csnam;
  o.csnind = csnind;
  // With capacity equal to count, the number wnnxt4 accepts for the variable "Zero" is
  // vcnam.size() + 1. It is usable only if vcnind has that extra entry; otherwise checked_entry
  // stops.
  o.mmnvc = o.numvc = static_cast<int32_t>(vcnam.size());
  o.vcnam = vcnam;
  o.vcnind = vcnind;
  o.mmnst = o.numst = static_cast<int32_t>(stnam.size());
  o.stnam = stnam;
  o.stelst = stelst;
  o.stszub = stszub;
  o.stadd = stadd;
  o.mmel = static_cast<int32_t>(stel.size());
  o.stel = stel;
  o.mmnin = o.numin = static_cast<int32_t>(innam.size());
  o.innam = innam;
  return o;
}

// The counts are copied at the time of the call, so the result has to be fetched again once the
// model tables have changed size. Capacities and counts are kept apart here, unlike in
// object_names::tables.
object_tables model_object_tables() {
  const wnmzcom1_t& tables = wnmzcom1::tables;
  object_tables o;
  o.mmncs = tables.mmncs;
  o.numcs = tables.numcs;
  o.csnam = tables.csnam.data();
  o.csnind = tables.csnind.data();
  o.mmnvc = tables.mmnvc;
  o.numvc = tables.numvc;
  o.vcnam = tables.vcnam.data();
  o.vcnind = tables.vcnind.data();
  o.mmnst = tables.mmnst;
  o.numst = tables.numst;
  o.stnam = tables.stnam.data();
  o.stelst = tables.stelst.data();
  o.stszub = tables.stszub.data();
  o.stadd = tables.stadd.data();
  o.mmel = tables.mmel;
  o.stel = tables.stel.data();
  o.mmnin = kvinc5.mmnin;
  o.numin = kvinc5.numin;
  o.innam = kvinc5.innam.data();
  return o;
}

namespace {

// Lists the operators that are followed by an index and a set token. Both spellings are needed
// because wnnxt4 tests the name before any renaming.
bool is_quantifier(std::string_view op) {
  static constexpr std::array<std::string_view, 10> q{"ALL",  "RSUM", "RPROD", "MAXS",  "MINS",
                                                      "VSUM", "ISUM", "IPROD", "IMAXS", "IMINS"};
  return std::find(q.begin(), q.end(), op) != q.end();
}

// The checks of an element argument: its set and its position within the set.
void check_element(std::string_view caller, int32_t k, int32_t setno, int32_t pos, const object_tables& n,
                   std::string& errmes) {
  // setno indexes all three arrays below, so each length is tested as well as the count.
  if (setno < 1 || setno > n.numst || static_cast<size_t>(setno) > n.stnam.size() ||
      static_cast<size_t>(setno) > n.stelst.size() || static_cast<size_t>(setno) > n.stszub.size()) {
    unit_io::terminal_write_line("  ELSTN(" + std::to_string(k) + ")=" + std::to_string(setno) +
                                 " is out of range.");
    expression_stop("WNNXT4", "E-ELSTN out of range", error_class::program, errmes);
  }
  const size_t s = static_cast<size_t>(setno - 1);
  const char status = n.stelst[s].empty() ? ' ' : n.stelst[s][0];
  const bool merix = caller == "merix";
  // Each caller accepts exactly one status, 'f' for merix and 'k' for mzkv; a set with the other
  // status stops, as does an empty one, which counts as blank.
  if (status != (merix ? 'f' : 'k')) {
    const std::string name(fixed_field::rtrim(n.stnam[s]));
    unit_io::terminal_write_line(" tkint1=" + std::to_string(setno) + ", stelst(tkint1)=" + std::string(1, status));
    unit_io::terminal_write_line("  Set '" + name + "' does not have " + (merix ? "fixed" : "known") +
                                 " elements.");
    expression_stop("WNNXT4", merix ? "E-STELST not fixed" : "E-STELST not known", error_class::program, errmes);
  }
  if (pos < 1 || pos > n.stszub[s]) {
    unit_io::terminal_write_line("  Element number " + std::to_string(pos) + " is out of range for set '" +
                                 std::string(fixed_field::rtrim(n.stnam[s])) + "'.");
    expression_stop("WNNXT4", "E-IEINT(INDREC) out of range", error_class::program, errmes);
  }
}

}  // namespace

// Reads a token together with what belongs to it: the arguments of a coefficient or variable, the
// index and set of a quantifier, the argument and set of "$p". nxtpos ends behind all of it.
// tkindn and tksetn are not reset, so they mean something only after a token that sets them.
void wnnxt4(std::string_view caller, int32_t unit, std::span<const std::string> array, int32_t stpos,
            int32_t maxpos, int32_t& nxtpos, token& tk, token_arguments& args, const object_tables& names,
            std::string& errmes) {
  if (caller != "merix" && caller != "mzkv")
    expression_stop("WNNXT4", "E-unexpected caller: " + std::string(caller), error_class::program, errmes);
  wnnxpt2(unit, array, stpos, maxpos, nxtpos, tk, errmes);
  args.tkvnie = 0;
  args.tkcond = false;
  args.tstmap = 0;
  // These tokens are themselves the start of an argument. Moving nxtpos back to stpos lets the
  // argument loop read the same records again, as the single argument of an "ie" token.
  if (tk.tktp == "in" || tk.tktp == "el" || tk.tktp == "mp") {
    tk.tktp = "ie";
    nxtpos = stpos;
  }
  if (tk.tktp == "rv") {
    // A number below 1 refers to no table entry and carries the argument count itself: -3 means
    // three arguments and 0 none.
    args.tkvnie = tk.tkint >= 1 ? checked_entry(names.csnind, names.numcs, tk.tkint, "Coefficient number", "WNNXT4", errmes)
                                : -tk.tkint;
  } else if (tk.tktp == "vv") {
    // One more than the capacity stands for the variable "Zero".
    args.tkvnie = checked_entry(names.vcnind, names.mmnvc + 1, tk.tkint, "Variable number", "WNNXT4", errmes);
  } else if (tk.tktp == "ie" || tk.tktp == "$p") {
    args.tkvnie = 1;
  } else if (tk.tktp == "i*") {
    if (caller == "mzkv") expression_stop("WNNXT4", "E-Index pointers not expected here", error_class::program, errmes);
    return;
  } else if (tk.tktp == "op") {
    const std::string_view op = fixed_field::rtrim(tk.tkop);
    if (is_quantifier(op)) {
      token ix;
      // nxtpos can be both start and result, because the start position is passed by value.
      wnnxpt2(unit, array, nxtpos, maxpos, nxtpos, ix, errmes);
      // The sign of tkindn tells the two kinds apart: "in" number 4 gives 4, "i*" number 4 gives
      // -4.
      if (ix.tktp == "in")
        args.tkindn = ix.tkint;
      else if (ix.tktp == "i*")
        args.tkindn = -ix.tkint;
      else
        expression_stop("WNNXT4", "E-Index expected", error_class::program, errmes);
      token st;
      wnnxpt2(unit, array, nxtpos, maxpos, nxtpos, st, errmes);
      if (st.tktp != "st") expression_stop("WNNXT4", "E-Set expected", error_class::program, errmes);
      args.tksetn = st.tkint;
    }
    if (is_quantifier(op) || op == "BCE" || op == "BICE") {
      // A look at the next token without taking it; a statement ending here has none.
      if (nxtpos <= bound(unit, array, maxpos)) {
        // Decoded into separate variables so that tk and nxtpos stay at the operator; the caller
        // still meets BCOND as the next token.
        token next;
        int32_t after = 0;
        wnnxpt2(unit, array, nxtpos, maxpos, after, next, errmes);
        args.tkcond = next.tktp == "op" && fixed_field::rtrim(next.tkop) == "BCOND";
      }
    }
    return;
  } else {
    return;
  }

  // Tested before the loop, which uses the count to index the per-argument arrays; a count taken
  // from the tables can be unsuitable too.
  if (args.tkvnie > max_arguments || args.tkvnie < 0)
    expression_stop("WNNXT4", "E-Too many arguments: " + std::to_string(args.tkvnie), error_class::program, errmes);
  for (int32_t k = 1; k <= args.tkvnie; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    args.nstmap[i] = 0;
    // An argument is any number of "mp" tokens followed by one index or element, which ends it.
    for (;;) {
      token a;
      wnnxpt2(unit, array, nxtpos, maxpos, nxtpos, a, errmes);
      args.isinel[i] = ' ';
      // Overwritten on each pass, so what remains is the number and offset of the closing index or
      // element, not of a map.
      args.ieint[i] = a.tkint;
      args.ieos[i] = a.tkos;
      if (a.tktp == "mp") {
        // The maps of all arguments share one list in reading order. With two maps on the first
        // argument and one on the second, nstmap is 2, 1 and tstmap 3, and the second argument's
        // map is entry 3.
        ++args.nstmap[i];
        ++args.tstmap;
        const auto dstmap = static_cast<int32_t>(std::min(args.stmap.size(), args.mapos.size()));
        // Tested ahead of incpar so that a failing_operation_scope gets its exception for a full
        // map list.
        if (soft_failures && args.tstmap > dstmap)
          expression_stop("INCPAR", "E-Parameter value problem", error_class::program, errmes);
        incpar(args.tstmap, dstmap, args.dname, errmes);
        args.stmap[static_cast<size_t>(args.tstmap - 1)] = a.tkint;
        args.mapos[static_cast<size_t>(args.tstmap - 1)] = a.tkos;
        continue;
      }
      if (a.tktp == "in" || a.tktp == "i*") {
        args.isinel[i] = a.tktp == "in" ? 'i' : '*';
        args.elstn[i] = 0;
      } else if (a.tktp == "el") {
        args.isinel[i] = 'e';
        token st;
        wnnxpt2(unit, array, nxtpos, maxpos, nxtpos, st, errmes);
        if (st.tktp != "st") expression_stop("WNNXT4", "E-Expect set following element", error_class::program, errmes);
        // An element number is a position within a set, so the set token behind it is needed to
        // check it and is kept in elstn; for an index elstn is 0.
        args.elstn[i] = st.tkint;
        check_element(caller, k, st.tkint, a.tkint, names, errmes);
      } else {
        unit_io::terminal_write_line("  Expect at least one more argument of this coeff/var");
        unit_io::terminal_write_line("    so expect TKTP1=mp,in,i* or el");
        unit_io::terminal_write_line("  INDREC=" + std::to_string(k) + ", TKVNIE=" + std::to_string(args.tkvnie));
        expression_stop("WNNXT4", "E-Unexpected TKTP1: " + a.tktp, error_class::program, errmes);
      }
      break;
    }
  }
  // The set of "$p" stands behind its argument, so it can be read only after the loop.
  if (tk.tktp == "$p") {
    token st;
    wnnxpt2(unit, array, nxtpos, maxpos, nxtpos, st, errmes);
    if (st.tktp != "st") expression_stop("WNNXT4", "E-Expect set for $POS", error_class::program, errmes);
    args.tksetn = st.tkint;
  }
}

// wnnxt4 with the integer-index operators renamed afterwards; the renaming must come last because
// wnnxt4 stores its results by the decoded token.
void wnnxt3(std::string_view caller, int32_t unit, std::span<const std::string> array, int32_t stpos,
            int32_t maxpos, int32_t& nxtpos, token& tk, token_arguments& args, const object_tables& names,
            std::string& errmes) {
  wnnxt4(caller, unit, array, stpos, maxpos, nxtpos, tk, args, names, errmes);
  rename_integer_forms(tk);
}

}  // namespace token_records

// The length of record on entry decides how many bytes are read, 4 if it is empty. Reading past
// the end stops with its own error class, and record changes only after a successful read.
void wngtrc(int32_t unit, int32_t recno, std::string& record, std::string& errmes) {
  if (record.empty()) record.assign(4, ' ');
  std::string buf(record.size(), ' ');
  const int ios = unit_io::read_direct(unit, recno, std::as_writable_bytes(std::span<char>(buf)));
  if (ios == unit_io::iostat_past_end)
    termination::stop(termination::routine{"WNGTRC"}, errmes, termination::error_class::end_of_file,
                      ios, unit);
  if (ios != unit_io::iostat_ok)
    termination::stop(termination::routine{"WNGTRC"}, errmes, termination::error_class::read, ios,
                      unit);
  record = buf;
}

// Writes exactly the bytes given, without padding, so the caller must supply the full record
// length.
void wnptrc(int32_t unit, int32_t recno, std::string_view record, std::string& errmes) {
  const int ios =
      unit_io::write_direct(unit, recno, std::as_bytes(std::span<const char>(record.data(), record.size())));
  if (ios != unit_io::iostat_ok)
    termination::stop(termination::routine{"WNPTRC"}, errmes, termination::error_class::write, ios,
                      unit);
}

// Creation information written in the form of each file kind and read back from header, formatted
// or unformatted files, and the history and version headers of header-array files.
#include "header_array/creation_info.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/build_identity.h"
#include "files/closing.h"
#include "files/dates_times.h"
#include "core/fixed_field.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"

namespace {

// Width in characters of one creation text. Record offsets, header string lengths and the padding
// below all rest on it, so a change alters what is written and what can be read back.
constexpr size_t text_len = 70;
// The long name of XXCP (57 characters).
constexpr std::string_view xxcp_lname = "Compiler used to build the program which created the file";
// An edit that changes the length of the text fails the build here.
static_assert(xxcp_lname.size() == 57);

// The file kind letter: 'h', 'f', 'u', 'p'; ' ' for any other word.
char kind_of(std::string_view ftype) {
  // The case is folded and the whole word compared, so "HEADER" gives 'h' while "header " with a
  // trailing blank gives ' '.
  const std::string w = fixed_field::lower(ftype);
  if (w == "header") return 'h';
  if (w == "formatted") return 'f';
  if (w == "unformatted") return 'u';
  if (w == "print") return 'p';
  return ' ';
}

// The write report is off while a file's identity headers are written, and on again after.
struct report_off {
  report_off() { classic_writes::putcv_write_log_report = false; }
  ~report_off() { classic_writes::putcv_write_log_report = true; }
  // Copying is barred because the destructor of a copy would switch the report on while the first
  // object still needs it off.
  report_off(const report_off&) = delete;
  report_off& operator=(const report_off&) = delete;
};

// The result is a view, not a copy: the characters must outlive its use. A temporary string in the
// same call expression as the write does.
std::span<const std::byte> bytes_of(std::string_view s) { return std::as_bytes(std::span<const char>(s.data(), s.size())); }

// A message already in errmes wins over the general one. The run stops here, so callers have
// nothing to undo.
void write_failed(int32_t unit, int ios, std::string& errmes) {
  termination::stop(termination::routine{"WRCREF"}, errmes.empty() ? "E-Write error" : errmes, termination::error_class::write, ios, unit);
}

// What rcrepw found.
struct creation_texts {
  // The texts start blank at full width, so one the file lacks prints as nothing once its trailing
  // blanks are trimmed.
  std::string t1 = std::string(text_len, ' ');
  std::string t2 = std::string(text_len, ' ');
  std::string t3 = std::string(text_len, ' ');
};

// With no, rcrepw rewinds the file and goes on; with read_error it stops the run.
enum class found { yes, no, read_error };

found read_header_kind(int32_t inun, creation_texts& c, std::string& errmes) {
  // A file of header-array records not opened as a header-array file (one without XXWT,
  // as the auxiliary statement file) has no index to read the headers from.
  if (!har_files::index || !har_files::index->contains(inun)) return found::no;
  // XXCR decides whether there is creation information at all. XXCD below is optional, and without
  // it the date text stays blank.
  if (!har_files::file_has_header(inun, "XXCR")) return found::no;
  std::vector<std::string> two(2, std::string(text_len, ' '));
  std::string lname;
  getcvc(inun, "XXCR", two, 2, 1, 2, static_cast<int32_t>(text_len), lname, errmes);
  c.t1 = two[0];
  c.t2 = two[1];
  if (har_files::file_has_header(inun, "XXCD")) {
    std::vector<std::string> one(1, std::string(text_len, ' '));
    getcvc(inun, "XXCD", one, 1, 1, 1, static_cast<int32_t>(text_len), lname, errmes);
    c.t3 = one[0];
  }
  return found::yes;
}

// Positions past the end of rec stay blank, so a short record gives padded text rather than a read
// out of range.
std::string chars_of(const std::vector<std::byte>& rec, size_t from, size_t n) {
  std::string s(n, ' ');
  for (size_t k = 0; k < n && from + k < rec.size(); ++k) s[k] = static_cast<char>(rec[from + k]);
  return s;
}

// Tells three cases apart by the first four bytes of the first record: "CREI" starts creation
// information, "XXCR" marks a header-array file, which sets is_har and leaves the reading to
// read_header_kind, and anything else means none. Failure to read that first record also counts as
// none; only a failure after "CREI" is an error.
found read_unformatted(int32_t inun, creation_texts& c, bool& is_har, int& ios, std::string& errmes) {
  std::vector<std::byte> rec;
  if (unit_io::read_record(inun, rec) != unit_io::iostat_ok || rec.size() < 4) return found::no;
  const std::string first = chars_of(rec, 0, 4);
  if (first == "XXCR") {
    is_har = true;
    return found::no;
  }
  if (first != "CREI") return found::no;
  ios = unit_io::read_record(inun, rec);
  // The least length is 4 + 2 * 70 = 144 bytes; a shorter record is turned into an error before
  // its texts are taken.
  if (ios == unit_io::iostat_ok && rec.size() < 4 + 2 * text_len) ios = unit_io::iostat_short_record;
  if (ios != unit_io::iostat_ok) return found::read_error;
  // An older second record holds only texts 1 and 2.
  const bool three = rec.size() >= 4 + 3 * text_len;
  // The writer puts four blanks before the texts, which is why the texts start at byte 4.
  tsteqc(chars_of(rec, 0, 4), "    ", "E 3 210", errmes);
  c.t1 = chars_of(rec, 4, text_len);
  c.t2 = chars_of(rec, 4 + text_len, text_len);
  // The third text needs 4 + 3 * 70 = 214 bytes. A record of 144 bytes leaves it blank.
  if (three) c.t3 = chars_of(rec, 4 + 2 * text_len, text_len);
  return found::yes;
}

// Expects the lines wrcref writes for this kind: "CREI", then two texts. No date line is among
// them, so t3 stays blank.
found read_formatted(int32_t inun, creation_texts& c, int& ios) {
  std::string line;
  if (unit_io::read_line(inun, line) != unit_io::iostat_ok || line.substr(0, 4) != "CREI") return found::no;
  std::string t1, t2;
  ios = unit_io::read_line(inun, t1);
  if (ios == unit_io::iostat_ok) ios = unit_io::read_line(inun, t2);
  if (ios != unit_io::iostat_ok) return found::read_error;
  // Lines may come back shorter than they were written, so they are brought to the full width
  // again.
  c.t1 = fixed_field::fit(t1, text_len);
  c.t2 = fixed_field::fit(t2, text_len);
  return found::yes;
}

}  // namespace

void wrcref(int32_t unit, std::string_view prognv, std::string_view ftype, std::string& errmes) {
  qd_callinfo::trace_scope ts("WRCREF");
  const char kind = kind_of(ftype);
  if (kind == ' ') {
    termination::stop(termination::routine{"WRCREF"}, "E-UNEXPECTED FILE TYPE", termination::error_class::program);
  }
  const std::string t1 = fixed_field::fit(prognv, text_len);
  std::string t2(text_len, ' ');
  relinf(t2, errmes);
  std::string when(40, ' ');
  qdtdc(when, errmes);
  // The date is trimmed from its 40-character buffer and padded to the width shared by all three
  // texts.
  const std::string t3 = fixed_field::fit(fixed_field::rtrim_copy(when), text_len);

  if (kind == 'h') {
    report_off quiet;
    const std::vector<std::string> cr{t1, t2}, cd{t3};
    putcv(unit, "XXCR", cr, 2, 1, 2, static_cast<int32_t>(text_len), "CREATION INFORMATION", errmes);
    putcv(unit, "XXCD", cd, 1, 1, 1, static_cast<int32_t>(text_len), "CREATION INFORMATION", errmes);
    std::string code(6, ' ');
    qdccmp(code, errmes);
    const std::vector<std::string> cp{fixed_field::fit(code, 6)};
    putcv(unit, "XXCP", cp, 1, 1, 1, 6, xxcp_lname, errmes);
  } else if (kind == 'f') {
    for (const std::string& line : {std::string("CREI"), t1, t2}) {
      const int ios = unit_io::write_line(unit, line);
      if (ios != unit_io::iostat_ok) return write_failed(unit, ios, errmes);
    }
  } else if (kind == 'u') {
    int ios = unit_io::write_record(unit, bytes_of("CREI"));
    // One record of 4 + 3 * 70 = 214 bytes, the layout read_unformatted takes apart.
    if (ios == unit_io::iostat_ok) ios = unit_io::write_record(unit, bytes_of("    " + t1 + t2 + t3));
    if (ios != unit_io::iostat_ok) return write_failed(unit, ios, errmes);
  } else {
    qd_output::qd_to_out_1('f', unit,
                           "\\\\n ! This file was created " + fixed_field::rtrim_copy(t3) + " by the program\\\\n !  " + fixed_field::rtrim_copy(t1) +
                               "\\\\n ! which accesses some of the routines in the QUORLAN software release\\\\n !  " +
                               fixed_field::rtrim_copy(t2) + "\\\\n");
  }
}

void rcrepw(int32_t inun, std::string_view ftype, bool write, int32_t outun, std::string& errmes) {
  qd_callinfo::trace_scope ts("RCREPW");
  char kind = kind_of(ftype);
  if (kind == 'p') {
    termination::stop(termination::routine{"RCREPW"}, "E-Print file creation read error", termination::error_class::program);
  }
  if (kind == ' ') {
    termination::stop(termination::routine{"RCREPW"}, "E-UNEXPECTED FILE TYPE " + std::string(ftype), termination::error_class::user);
  }
  qdrew(inun, errmes);
  creation_texts c;
  found f = found::no;
  int ios = 0;
  // Starts true for a file named as "header" and may turn true for an "unformatted" one whose
  // first record begins with "XXCR".
  bool is_har = kind == 'h';
  if (kind == 'u') {
    f = read_unformatted(inun, c, is_har, ios, errmes);
    // The probe has used up the first record, so the file goes back to its start before it is
    // treated as a header-array file.
    if (is_har) qdrew(inun, errmes);
  } else if (kind == 'f') {
    f = read_formatted(inun, c, ios);
  }
  if (is_har) {
    // Without printing, nothing is read from a header-array file, which stays rewound.
    if (!write) return;
    f = read_header_kind(inun, c, errmes);
  }
  if (f == found::read_error) {
    qd_output::qd_to_out_1('t', 0, "\\\\n **ERROR reading Creation Information from this file.");
    qd_output::qd_to_out_1('t', 0, "    (FILE TYPE IS '" + fixed_field::rtrim_copy(ftype) + "'.)");
    qd_output::qd_to_out_1('t', 0, " (IOSTAT value is " + std::to_string(ios) + ".)");
    termination::stop(termination::routine{"RCREPW"}, "E--ERROR READING CREATION INFORMATION", termination::error_class::user);
  }
  if (f == found::no) {
    // The probe may have read a record or line that belongs to the file's own data, so the caller
    // gets the file from its start.
    qdrew(inun, errmes);
    if (write) qd_output::qd_to_out_1('u', outun, "\\\\n !  (There is no CREATION information on this file.)\\\\n");
    return;
  }
  if (!write) return;
  qd_output::qd_to_out_1('u', outun,
                         "\\\\n !  This file was created " + fixed_field::rtrim_copy(c.t3) + " by the program\\\\n !    " + fixed_field::rtrim_copy(c.t1) +
                             "\\\\n !  which accesses some of the routines in the QUORLAN software release\\\\n !    " +
                             fixed_field::rtrim_copy(c.t2));
  // Tests is_har and not kind, so a header-array file opened as "unformatted" gets its compiler
  // line too.
  if (is_har && har_files::file_has_header(inun, "XXCP")) {
    std::vector<std::string> cp(1, std::string(6, ' '));
    std::string lname;
    getcvc(inun, "XXCP", cp, 1, 1, 1, 6, lname, errmes);
    qd_output::qd_to_out_1('u', outun,
                           " !  [The program which created this file was compiled with " + fixed_field::rtrim_copy(cp[0]) + ".]\\\\n");
  } else {
    qd_output::qd_to_out_1('u', outun, " ");
  }
}

void wrhist(int32_t unit, int32_t mmhist, std::span<const std::string> hist, int32_t nhist, std::string& errmes) {
  qd_callinfo::trace_scope ts("WRHIST");
  // The check looks at the first line only; the caller answers for the others having 60 characters
  // as well.
  if (!hist.empty() && hist[0].size() != 60) {
    errmes = "E-UNEXPECTED LENGTH OF HISTORY RECORDS";
    termination::stop(termination::routine{"WRHIST"}, errmes, termination::error_class::user);
  }
  // Lives to the end of the routine, so the report is off during the write below.
  report_off quiet;
  putcv(unit, "XXHS", hist, mmhist, 1, nhist, 60, "HISTORY OF THIS HEADER ARRAY FILE", errmes);
}

void qdwpri(int32_t thisunit, std::string& errmes) {
  qd_callinfo::trace_scope ts("QDWPRI");
  int32_t program = 0;
  qdpvi(program, errmes);
  // The order is part of the header's layout: program version first, release version second.
  const std::vector<int32_t> v{program, qdrun.QDRCNI[14]};
  putiv(thisunit, "XXPR", v, 2, 1, 2, 1, "Program and QUORLAN Release version integers", errmes);
}

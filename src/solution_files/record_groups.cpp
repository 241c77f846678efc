// Arrays of the Solution file and its companions in the header-array form and in the older
// sequential binary form.
#include "solution_files/record_groups.h"

#include <algorithm>

#include "core/fixed_field.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/unit_io.h"
#include "files/constants.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/file_form.h"
#include "header_array/har_files.h"
#include "header_array/seq_binary.h"

namespace record_groups {

namespace {
// The text at the head of each record, passed to the writers and, as the expected text, to the
// readers. If it changed here, rptrd, which checks for four blanks, would refuse the lists
// written.
constexpr std::string_view fill = "    ";
}  // namespace

std::string form_of(std::string_view routine, std::string_view form, std::string_view what, std::string& errmes) {
  std::string f = fixed_field::fit(form, 2);
  // The word is cut before the test, so a longer word that starts with "ha" or "4b" passes as its
  // first two characters.
  if (f != "ha" && f != "4b") stops::stop(stops::routine{routine}, errmes, std::string(what) + f, stops::error_class::program);
  return f;
}

std::string read_form(int32_t unit, bool knowreadtype, std::string_view readtype, std::string& errmes) {
  // A known form is cut to two characters but not checked here; a caller that must have one of the
  // two words passes the result through form_of, as rdneqsl does.
  if (knowreadtype) return fixed_field::fit(readtype, 2);
  std::string f(2, ' ');
  qdflwt("rd", unit, f, errmes);
  return f;
}

void write_name(std::string_view routine, int32_t unit, std::string_view name, std::string& errmes) {
  const std::string n = fixed_field::fit(name, 4);
  const int ios = unit_io::write_record(unit, std::as_bytes(std::span<const char>(n.data(), n.size())));
  if (ios != unit_io::iostat_ok) {
    errmes = fixed_field::fit("E-Write error: group " + n, 70);
    termination::stop(termination::routine{routine}, errmes, termination::error_class::write, ios, unit);
  }
}

void write_ints(int32_t unit, std::span<const int32_t> v, std::string& errmes) {
  // An empty vector is replaced by one element so that the writer gets a real array, while the
  // count passed stays 0; the element itself is not counted as data.
  static const int32_t none[1] = {0};
  const std::span<const int32_t> src = v.empty() ? std::span<const int32_t>(none) : v;
  wr1i1b(unit, static_cast<int32_t>(src.size()), src, 1, static_cast<int32_t>(v.size()),
         record_length("mmrli", errmes), fill, errmes);
}

void write_strings(int32_t unit, std::span<const std::string> v, int32_t len, std::string& errmes) {
  std::vector<std::string> fitted;
  for (const std::string& s : v) fitted.push_back(fixed_field::fit(s, static_cast<size_t>(len)));
  // The count is taken before the blank string is added, so an empty vector is still written with
  // 0 strings.
  const auto total = static_cast<int32_t>(fitted.size());
  if (fitted.empty()) fitted.emplace_back(static_cast<size_t>(len), ' ');
  wr1c1b(unit, static_cast<int32_t>(fitted.size()), fitted, 1, total, record_length("mmrlch", errmes), fill, errmes);
}

bool find_group(int32_t unit, std::string_view name, std::string& errmes) {
  std::string temp(4, ' ');
  bool found = false;
  // The name is padded to four characters as write_name does, or a short name would not match its
  // record. After a true result the values are read from the unit's position, so no other read of
  // the unit may come between this call and read_ints or read_strings.
  psfils(unit, fixed_field::fit(name, 4), temp, found, errmes);
  return found;
}

std::vector<int32_t> read_ints(int32_t unit, int32_t room, std::string_view dname, std::string& errmes) {
  // The buffer has at least one element even for room 0, while the limit passed on stays 0; resize
  // then cuts it to the number of values read.
  std::vector<int32_t> v(static_cast<size_t>(std::max(room, 1)), 0);
  std::string tfill(4, ' ');
  int32_t total = 0;
  r1i1bd(unit, std::max(room, 0), dname, v, 1, total, fill, tfill, errmes);
  v.resize(static_cast<size_t>(std::max(total, 0)));
  return v;
}

std::vector<std::string> read_strings(int32_t unit, int32_t room, int32_t len, std::string_view dname,
                                      std::string& errmes) {
  std::vector<std::string> v(static_cast<size_t>(std::max(room, 1)), std::string(static_cast<size_t>(len), ' '));
  std::string tfill(4, ' ');
  int32_t total = 0;
  r1c1bd(unit, std::max(room, 0), dname, v, 1, total, fill, tfill, errmes);
  v.resize(static_cast<size_t>(std::max(total, 0)));
  return v;
}

void put_strings(int32_t unit, std::string_view header, std::span<const std::string> v, int32_t len,
                 std::string_view lname, std::string& errmes) {
  std::vector<std::string> fitted;
  for (const std::string& s : v) fitted.push_back(fixed_field::fit(s, static_cast<size_t>(len)));
  // As in write_strings, n is fixed before the blank string is added: an empty vector gives array
  // length 1 with count 0.
  const auto n = static_cast<int32_t>(fitted.size());
  if (fitted.empty()) fitted.emplace_back(static_cast<size_t>(len), ' ');
  putcv(unit, header, fitted, static_cast<int32_t>(fitted.size()), 1, n, len, lname, errmes);
}

void put_ints(int32_t unit, std::string_view header, std::span<const int32_t> v, std::string_view lname,
              std::string& errmes) {
  static const int32_t none[1] = {0};
  const std::span<const int32_t> src = v.empty() ? std::span<const int32_t>(none) : v;
  putiv(unit, header, src, static_cast<int32_t>(src.size()), 1, static_cast<int32_t>(v.size()), 1, lname, errmes);
}

void put_strings_in(std::string_view routine, std::string_view form, int32_t unit, std::string_view header,
                    std::span<const std::string> v, int32_t len, std::string_view lname, std::string& errmes) {
  // Any form word other than "ha" falls through to the "4b" groups, so the word must have gone
  // through form_of before.
  if (form == "ha") return put_strings(unit, header, v, len, lname, errmes);
  write_name(routine, unit, header, errmes);
  write_strings(unit, v, len, errmes);
}

void put_ints_in(std::string_view routine, std::string_view form, int32_t unit, std::string_view header,
                 std::span<const int32_t> v, std::string_view lname, std::string& errmes) {
  if (form == "ha") return put_ints(unit, header, v, lname, errmes);
  write_name(routine, unit, header, errmes);
  write_ints(unit, v, errmes);
}

void put_reals_in(std::string_view routine, std::string_view form, int32_t unit, std::string_view header,
                  std::span<const float> v, std::string_view lname, bool name_record, std::string& errmes) {
  static const float none[1] = {0.0f};
  const std::span<const float> src = v.empty() ? std::span<const float>(none) : v;
  // n is the real count and src.size() the array length; they differ for an empty vector, 0
  // against 1.
  const auto n = static_cast<int32_t>(v.size());
  if (form == "ha") return putrv(unit, header, src, static_cast<int32_t>(src.size()), 1, n, 1, lname, errmes);
  // Without its name record the sequence cannot be found by find_group; a reader must reach it
  // from what was written before it.
  if (name_record) write_name(routine, unit, header, errmes);
  wr1r1b(unit, static_cast<int32_t>(src.size()), src, 1, n, record_length("mmrlr", errmes), fill, errmes);
}

int32_t count_of(int32_t unit, std::string_view form, std::string_view header, bool mustexist, std::string& errmes) {
  bool found = false;
  // Absence is told apart from an empty array: -1 when not found, 0 when found with no values.
  // Callers test for >= 0 to learn whether a header is there.
  int32_t n = -1;
  rhmdv2(unit, form, header, mustexist, found, n, errmes);
  return found ? n : -1;
}

std::vector<std::string> get_strings(std::string_view routine, int32_t unit, std::string_view header, int32_t len,
                                     int32_t room, std::string_view dname, std::string_view problem,
                                     std::string& errmes) {
  int32_t n = 0;
  hahmd1(unit, header, n, errmes);
  incpar(n, room, dname, errmes);
  std::vector<std::string> v(static_cast<size_t>(std::max(n, 1)), std::string(static_cast<size_t>(len), ' '));
  // chl receives the length of the strings on file; it is compared with len only when strings were
  // read, since an empty header has none to measure.
  int32_t nread = 0, chl = 0;
  std::string lname(70, ' ');
  getcvn(unit, header, v, static_cast<int32_t>(v.size()), 1, nread, chl, lname, errmes);
  // A file whose strings have another length is damaged (or of another kind): the user's.
  if (nread > 0 && chl != len) {
    qd_output::qd_to_out('t', 0, "\\\\n %% Header \"", fixed_field::rtrim(header), "\" of file \"",
                         unit_io::name_of(unit), "\" holds strings of ", std::to_string(chl), " characters, expected ",
                         std::to_string(len), " (the file is damaged).");
    stops::stop(stops::routine{routine}, errmes, problem, stops::error_class::user);
  }
  v.resize(static_cast<size_t>(std::max(nread, 0)));
  return v;
}

std::vector<int32_t> get_ints(int32_t unit, std::string_view header, int32_t n, std::string& errmes) {
  // A damaged file whose header holds another number of values is refused before the read.
  int32_t onfile = 0;
  hahmd1(unit, header, onfile, errmes);
  // The number must match exactly, fewer being refused like more: with n 12, a header of 10 or of
  // 14 values stops here. This lets callers rely on the size of the result.
  if (onfile != n) {
    const std::string name(fixed_field::rtrim(header));
    qd_output::qd_to_out('t', 0, "\\\\n %% Header \"", name, "\" of file \"", unit_io::name_of(unit), "\" has ",
                         std::to_string(onfile), " values, expected ", std::to_string(n), " (the file is damaged).");
    stops::stop(stops::routine{"GETIMC"}, errmes, "E-Header " + name + " has the wrong number of values",
                stops::error_class::user);
  }
  // getimc gets an array of at least one element even for n 0; the resize below brings the result
  // back to n values.
  std::vector<int32_t> v(static_cast<size_t>(std::max(n, 1)), 0);
  std::string lname(70, ' ');
  getimc(unit, header, v, std::max(n, 1), 1, n, 1, lname, errmes);
  v.resize(static_cast<size_t>(std::max(n, 0)));
  return v;
}

}  // namespace record_groups

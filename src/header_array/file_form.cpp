// The XXWT and XXNB headers written through the header index and read back by walking the file's
// records as a stream, and the recognition of a header-array file among binary files.
#include "header_array/file_form.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "files/units.h"
#include "header_array/classic_reads.h"
#include "header_array/create_header_methods.h"
#include "header_array/har_data_write.h"
#include "header_array/har_files.h"
#include "header_array/read_write_error_handler.h"

namespace {

constexpr int names_searched = 6;  // XXWT is looked for among the first six header names

std::string_view word(std::string_view action) { return fixed_field::rtrim(action); }

void check_write_type(std::string_view value) {
  if (value == "4b" || value == "ha") return;
  termination::stop(termination::routine{"QDFLWT"}, "E-Unexpected WriteType:" + std::string(value), termination::error_class::program);
}

int32_t i32_at(const std::vector<std::byte>& b, std::size_t at) {
  int32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
  return v;
}
int64_t i64_at(const std::vector<std::byte>& b, std::size_t at) {
  int64_t v = 0;
  if (at + 8 <= b.size()) std::memcpy(&v, b.data() + at, 8);
  return v;
}
std::string chars_at(const std::vector<std::byte>& b, std::size_t at, std::size_t n) {
  std::string s;
  for (std::size_t k = at; k < at + n && k < b.size(); ++k) s += static_cast<char>(b[k]);
  return s;
}

// Writes a one-element header through the header index (no echo). The data are the
// caller's; the header lets them go once written.
void write_small_header(int32_t unit, std::string_view name, std::string_view lname, char type,
                        const data_container_types::data_args& data) {
  create_header_methods::set_header_data_obj(unit, name, type, std::nullopt, data);
  m_str::str sub;
  create_header_methods::set_header_lname_via_hname(unit, name, lname, sub);
  create_header_methods::add_header_friend(unit, name, m_str::str("DATA"), sub);
  har_data_write::write_header_to_file(unit, name);
}

// Sequential reading of a stream file record by record: length word, body, length word.
class stream_records {
 public:
  explicit stream_records(int32_t unit) : unit_(unit) {}
  // The next record's body; false at the end of the file. Differing length words and
  // read errors stop the run.
  bool next(std::vector<std::byte>& body, std::string& errmes) {
    std::byte lw[4];
    int ios = unit_io::read_stream(unit_, pos_, lw);
    if (ios == unit_io::iostat_end) return false;
    if (ios != 0) return fail(ios, errmes);
    int32_t len = 0;
    std::memcpy(&len, lw, 4);
    const int64_t size = unit_io::inquire(unit_).size;
    if (len < 0 || pos_ + 8 + static_cast<int64_t>(len) - 1 > size) {
      read_write_error_handler::say_damaged(unit_, "XXWT", "a record's length runs past the end of the file");
      read_write_error_handler::stop_damaged("QDFLWT", "Mismatch in records length");
    }
    body.assign(static_cast<std::size_t>(len), std::byte{0});
    ios = unit_io::read_stream(unit_, pos_ + 4, body);
    if (ios == 0) ios = unit_io::read_stream(unit_, pos_ + 4 + len, lw);
    if (ios != 0) return fail(ios, errmes);
    int32_t len1 = 0;
    std::memcpy(&len1, lw, 4);
    if (len1 != len) {
      read_write_error_handler::say_damaged(unit_, "XXWT", "the two length words of a record differ");
      read_write_error_handler::stop_damaged("QDFLWT", "Mismatch in records length");
    }
    pos_ += static_cast<int64_t>(len) + 8;
    return true;
  }

 private:
  bool fail(int ios, std::string& errmes) {
    if (errmes.empty() || errmes[0] != 'E') errmes = "E-Read error in file-form header";
    termination::stop(termination::routine{"QDFLWT"}, errmes, termination::error_class::read, ios, unit_);
  }
  int32_t unit_;
  int64_t pos_ = 1;
};

// The string of XXWT as a stream header-array file holds it, the records after its name
// record being read from `recs`. Old-format "1C" headers hold it in their first 1C
// record; version-3 headers in the first data record of their "DATA" subheader.
// header_array tells whether the header has the header-array layout.
std::optional<std::string> xxwt_value_stream(stream_records& recs, bool& header_array, std::string& errmes) {
  std::vector<std::byte> b;
  if (!recs.next(b, errmes)) return std::nullopt;
  const std::string type = chars_at(b, 4, 2);
  header_array = type == "V3" || type == "V4" || type == "1C";
  if (type == "V3" || type == "V4") {
    bool in_data = false;
    while (recs.next(b, errmes)) {
      if (b.size() == 8) {  // subheader name record
        const std::string sub = chars_at(b, 4, 4);
        if (sub == "END ") return std::nullopt;
        in_data = sub == "DATA";
        if (!recs.next(b, errmes)) return std::nullopt;  // meta record
        const char dtype = b.size() > 8 ? static_cast<char>(b[8]) : ' ';
        if (!recs.next(b, errmes)) return std::nullopt;  // friends record
        if (dtype == 'v') continue;
        // Data records: the first one of "DATA" holds the string; others are passed.
        for (;;) {
          if (!recs.next(b, errmes)) return std::nullopt;
          if (in_data) {
            const int64_t n = i64_at(b, 16);
            const int32_t len = i32_at(b, 32);
            if (n < 1 || len < 0 || b.size() < 36 + static_cast<std::size_t>(len)) return std::nullopt;
            return chars_at(b, 36, static_cast<std::size_t>(len));
          }
          if (i64_at(b, 8) <= 1) break;
        }
      }
    }
    return std::nullopt;
  }
  if (type != "1C") {
    // A sequential binary file read as a stream: its records have the same framing, and
    // XXWT is followed by one record of the character sequence (fill text, records to
    // come, total, count, the strings).
    const int32_t n = i32_at(b, 12);
    if (b.size() < 16 || n < 1 || !fixed_field::is_blank(chars_at(b, 0, 4))) return std::nullopt;
    return chars_at(b, 16, (b.size() - 16) / static_cast<std::size_t>(n));
  }
  // Old-format character header: the main record gives the string length as its second
  // size; the first 1C record holds the strings.
  const int32_t clen = i32_at(b, 88);
  if (!recs.next(b, errmes)) return std::nullopt;
  const int32_t n = i32_at(b, 12);
  if (n < 1 || clen < 0 || b.size() < 16 + static_cast<std::size_t>(clen)) {
    termination::stop(termination::routine{"QDFLWT"}, "E-ATTEMPT TO READ TOO MANY CHARACTERS", termination::error_class::program);
  }
  return chars_at(b, 16, static_cast<std::size_t>(clen));
}

}  // namespace

void qdflwt(std::string_view action, int32_t thisunit, std::string& thisfilewritetype, std::string& errmes) {
  const std::string_view act = word(action);
  if (act == "wr") {
    std::string value(thisfilewritetype.substr(0, std::min<std::size_t>(2, thisfilewritetype.size())));
    value.resize(2, ' ');
    if (value == "4b") {
      // A sequential binary file: the name record, then one record of the character
      // sequence: fill text, records to come, total, count, the string.
      std::vector<std::byte> rec(4);
      std::memcpy(rec.data(), "XXWT", 4);
      int ios = unit_io::write_record(thisunit, rec);
      std::vector<std::byte> seq(18);
      const int32_t one = 1;
      std::memcpy(seq.data(), "    ", 4);
      std::memcpy(seq.data() + 4, &one, 4);
      std::memcpy(seq.data() + 8, &one, 4);
      std::memcpy(seq.data() + 12, &one, 4);
      std::memcpy(seq.data() + 16, "4b", 2);
      if (ios == 0) ios = unit_io::write_record(thisunit, seq);
      if (ios != 0) termination::stop(termination::routine{"QDFLWT"}, "E-Error writing XXWT", termination::error_class::write, ios, thisunit);
    } else {
      m_str::str s[1] = {m_str::str(value)};
      data_container_types::data_args a;
      a.strdat = std::span<m_str::str>(s);
      a.data_dim = std::vector<int32_t>{1};
      write_small_header(thisunit, "XXWT", "How this file is written - ha or 4b", 's', a);
    }
    check_write_type(value);
    return;
  }
  if (act != "rd") {
    termination::stop(termination::routine{"QDFLWT"}, "E-Unexpected ACTION:" + std::string(action), termination::error_class::program);
  }
  const unit_io::unit_inquiry q = unit_io::inquire(thisunit);
  qdrew(thisunit, errmes);
  std::optional<std::string> found;
  bool header_array = false;  // XXWT has the header-array layout
  int names = 0;
  if (q.access == "stream") {
    stream_records recs(thisunit);
    std::vector<std::byte> b;
    while (recs.next(b, errmes)) {
      const std::string first = chars_at(b, 0, 4);
      if (fixed_field::is_blank(first)) continue;
      ++names;
      if (b.size() == 4 && first == "XXWT") {
        found = xxwt_value_stream(recs, header_array, errmes);
        if (!found) found = std::string("??");
        break;
      }
      if (names >= names_searched) break;
    }
  } else {
    std::vector<std::byte> b;
    for (;;) {
      const int ios = unit_io::read_record(thisunit, b);
      if (ios == unit_io::iostat_end) break;
      if (ios != 0) {
        termination::stop(termination::routine{"QDFLWT"}, "E-Read error in file-form header", termination::error_class::read, ios, thisunit);
      }
      const std::string first = chars_at(b, 0, 4);
      if (fixed_field::is_blank(first)) continue;
      ++names;
      if (first == "XXWT") {
        // A sequential binary file: one record of the character sequence follows.
        if (unit_io::read_record(thisunit, b) == 0 && i32_at(b, 12) >= 1 && b.size() >= 18) {
          found = chars_at(b, 16, 2);
        } else {
          found = std::string("??");
        }
        break;
      }
      if (names >= names_searched) break;
    }
  }
  std::string value = found.value_or("4b");
  if (value.size() > 2 && fixed_field::is_blank(value.substr(2))) value.resize(2);
  // A value other than the two forms, or "4b" in a header of the header-array layout
  // (which only the "ha" form writes), is damage.
  if (value != "ha" && value != "4b") {
    read_write_error_handler::say_damaged(thisunit, "XXWT",
                "its header \"XXWT\" (how the file is written) holds \"" + value + "\", not \"ha\" or \"4b\"");
    read_write_error_handler::stop_damaged("QDFLWT", "E-Unexpected WriteType:" + value);
  }
  if (value == "4b" && header_array) {
    read_write_error_handler::say_damaged(thisunit, "XXWT",
                "its header \"XXWT\" says \"4b\" (the sequential binary form) but the file is a header-array file");
    read_write_error_handler::stop_damaged("QDFLWT", "E-Header XXWT damaged");
  }
  fixed_field::put_result(thisfilewritetype, value);
  qdrew(thisunit, errmes);
}

void qdflnb(std::string_view action, int32_t thisunit, int32_t& numberofblanks, std::string& errmes) {
  const std::string_view act = word(action);
  if (act == "wr") {
    int32_t v[1] = {numberofblanks};
    data_container_types::data_args a;
    a.idat = std::span<int32_t>(v);
    a.data_dim = std::vector<int32_t>{1, 1};
    write_small_header(thisunit, "XXNB", "How many blanks before each non-header record on this file", 'i', a);
    return;
  }
  if (act != "rd") {
    termination::stop(termination::routine{"QDFLNB"}, "E-Unexpected ACTION:" + std::string(action), termination::error_class::program);
  }
  numberofblanks = 4;
  if (!har_files::file_has_header(thisunit, "XXNB")) return;
  int32_t value[1] = {4};
  std::string lname(70, ' ');
  getimc(thisunit, "XXNB", value, 1, 1, 1, 1, lname, errmes);
  numberofblanks = value[0];
}

void setishaifmaybe(int32_t thisunit, std::string_view /*thisfilename*/, std::string& errmes) {
  std::string form(2, ' ');
  qdflwt("rd", thisunit, form, errmes);
  if (form == "ha") qdbas1_procedures::setqdishafile(thisunit, true);
}

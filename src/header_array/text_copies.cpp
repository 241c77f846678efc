// Copies of text files line by line between text or direct-access files and character headers of
// header-array files or record blocks of 4b files, in all directions.
#include "header_array/text_copies.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "core/fixed_field.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/seq_binary.h"

namespace {

// Copies lines between a text or direct-access unit, a character header of a header-array file and
// a 4b block, which is a name record, a record of counts and one record per line. qddt4b chooses
// the route from its action word and stops on a word it does not know. Copies out of a text or
// direct-access unit pass over the source twice, because the line count and the longest length
// must be known before the lines are stored. Lines are limited to 512 characters on each route.
// totlin is an input when the source is direct access; on the other routes it is set from the
// source once that has been found.
constexpr std::string_view rname = "QDDT4B";
constexpr int32_t mmline = 512;
// Entries of the character workspace that holds the lines of a header-array copy.
constexpr size_t work_len = 1024;

std::string_view long_name(std::string_view header) {
  if (header == "WNFL") return "Lines of the MERIX Input file";
  if (header == "CMDF") return "Lines of the Command file";
  if (header == "STFL") return "Lines of the STI file used to run MERIX";
  return "[Written by QDDT4B]";
}

// A line as written to a text file: without trailing blanks, an empty one as one blank.
std::string text_line(std::string_view s) {
  const std::string_view t = fixed_field::rtrim(s);
  return t.empty() ? std::string(" ") : std::string(t);
}

// End of file gets its own error class and carries no status number. A caller for whom it is the
// normal end of a loop must test for it before coming here.
[[noreturn]] void read_failed(int32_t unit, int ios, std::string& errmes) {
  if (ios == unit_io::iostat_end) {
    termination::stop(termination::routine{rname}, errmes, termination::error_class::end_of_file, std::nullopt, unit);
  } else {
    termination::stop(termination::routine{rname}, errmes, termination::error_class::read, ios, unit);
  }
}

void write_ok(int32_t unit, int ios, std::string& errmes) {
  if (ios == unit_io::iostat_ok) return;
  termination::stop(termination::routine{rname}, errmes, termination::error_class::write, ios, unit);
}

void put_record(int32_t unit, const har_stream::record_builder& b, std::string& errmes) {
  write_ok(unit, unit_io::write_record(unit, b.payload()), errmes);
}

// Line j of the source (text: the next line; direct access: record j), cut to 512.
void source_line(bool direct, int32_t drtun, int32_t lldaf, int32_t j, std::string& line, std::string& errmes) {
  // Only direct access uses j. A text unit gives its next line, so the caller must rewind it and
  // then ask for the lines in order from 1.
  int ios = 0;
  if (direct) {
    std::vector<std::byte> buf(static_cast<size_t>(std::clamp(lldaf, 0, mmline)));
    ios = unit_io::read_direct(drtun, j, buf);
    line.assign(reinterpret_cast<const char*>(buf.data()), buf.size());
  } else {
    ios = unit_io::read_line(drtun, line);
  }
  if (ios != unit_io::iostat_ok) read_failed(drtun, ios, errmes);
  line = fixed_field::fit(line, mmline);
}

void put_line(bool direct, int32_t drtun, int32_t lldaf, int32_t j, std::string_view line, std::string& errmes) {
  if (direct) {
    // A direct-access record is written at the full length lldaf, whereas the text branch drops
    // trailing blanks.
    const std::string rec = fixed_field::fit(line, static_cast<size_t>(std::max(lldaf, 0)));
    write_ok(drtun, unit_io::write_direct(drtun, j, std::as_bytes(std::span<const char>(rec.data(), rec.size()))),
             errmes);
  } else {
    write_ok(drtun, unit_io::write_line(drtun, text_line(line)), errmes);
  }
}

// The record of fill, line count and maximum length after a 4b name record.
void read_counts(int32_t unit, int32_t& totlin, int32_t& maxl, std::string& errmes) {
  std::vector<std::byte> rec;
  int ios = unit_io::read_record(unit, rec);
  // The count lies at byte 4 and the length at byte 8, after four bytes of fill, so 12 bytes are
  // needed. The size is looked at only after a good read, which keeps the status of a real read
  // error.
  if (ios == unit_io::iostat_ok && rec.size() < 12) ios = unit_io::iostat_short_record;
  if (ios != unit_io::iostat_ok) read_failed(unit, ios, errmes);
  totlin = har_stream::get_i32(rec, 4);
  maxl = har_stream::get_i32(rec, 8);
}

void read_4b_line(int32_t unit, int32_t maxl, std::string& line, std::string& errmes) {
  std::vector<std::byte> rec;
  int ios = unit_io::read_record(unit, rec);
  // maxl must not be negative here, since the cast would turn it into a huge size; callers check
  // its range before the first line. With maxl 30 a record needs at least 34 bytes, and the first
  // four are skipped as fill.
  if (ios == unit_io::iostat_ok && rec.size() < 4 + static_cast<size_t>(maxl)) ios = unit_io::iostat_short_record;
  if (ios != unit_io::iostat_ok) read_failed(unit, ios, errmes);
  line = fixed_field::fit(std::string_view(reinterpret_cast<const char*>(rec.data()) + 4, static_cast<size_t>(maxl)), mmline);
}

// Writes the layout that read_counts expects: the name in a record of its own, then 12 bytes of
// four blanks, line count and line length.
void head_records(int32_t unit, std::string_view header, int32_t totlin, int32_t maxl, std::string& errmes) {
  har_stream::record_builder name, counts;
  name.chars(header);
  counts.chars("    ").i32(totlin).i32(maxl);
  put_record(unit, name, errmes);
  put_record(unit, counts, errmes);
}

}  // namespace

void qddt4b(std::string_view action, int32_t drtun, int32_t unfun, int32_t lldaf, std::string_view header,
            bool& headfd, int32_t& totlin, std::string& errmes) {
  qd_callinfo::trace_scope ts(rname);
  static constexpr std::string_view actions[] = {"dto4b", "dtoha", "tto4b", "ttoha", "4btod",
                                                 "4btot", "hatod", "hatot", "4bto4b"};
  // Must come before the tests on the first and last character, which need a non-empty action. It
  // also guarantees that whatever passes the branches below is 4bto4b.
  if (std::find(std::begin(actions), std::end(actions), action) == std::end(actions)) {
    termination::stop(termination::routine{rname}, "E-Unexpected ACTION: " + std::string(action), termination::error_class::program);
  }
  // True for dto4b, dtoha, 4btod and hatod: the d stands first for a source and last for a target.
  const bool direct = action.front() == 'd' || action.back() == 'd';
  // source_line reads no more than 512 bytes of a record, so longer records are refused at the
  // outset.
  if (direct && lldaf > mmline) {
    termination::stop(termination::routine{rname}, "E-MMLINE is too small", termination::error_class::program);
  }
  if (header.size() != 4) {
    termination::stop(termination::routine{rname}, "E-HEADER problem", termination::error_class::program);
  }
  std::string line;

  if (action == "dto4b" || action == "dtoha" || action == "tto4b" || action == "ttoha") {
    const bool to4b = action.substr(3) == "4b";
    // Starting from 1 gives a source of blank lines, or of none, a width of 1 instead of 0.
    int32_t maxl = 1;
    if (!direct) {
      // First pass: counts the lines and finds the longest, here running to the end of the file.
      qdrew(drtun, errmes);
      totlin = 0;
      while (true) {
        const int ios = unit_io::read_line(drtun, line);
        if (ios == unit_io::iostat_end) break;
        if (ios != unit_io::iostat_ok) read_failed(drtun, ios, errmes);
        ++totlin;
        // Measured after the cut, so a line of 600 characters counts for at most 512.
        maxl = std::max(maxl, static_cast<int32_t>(fixed_field::rtrim(fixed_field::fit(line, mmline)).size()));
      }
      // Without this second rewind the copying pass would begin at the end of the file.
      qdrew(drtun, errmes);
    } else {
      // A direct-access source is not searched for its end: the caller's totlin says how many
      // records to read, and 0 or less reads none.
      for (int32_t j = 1; j <= totlin; ++j) {
        source_line(true, drtun, lldaf, j, line, errmes);
        maxl = std::max(maxl, static_cast<int32_t>(fixed_field::rtrim(line).size()));
      }
    }
    std::vector<std::string> work;
    // A 4b target takes its two head records now and then line after line; a header is written in
    // one call, so its lines are gathered in memory first.
    if (to4b) {
      head_records(unfun, header, totlin, maxl, errmes);
    } else {
      work.assign(static_cast<size_t>(std::max(totlin, 0)), std::string(work_len, ' '));
    }
    for (int32_t j = 1; j <= totlin; ++j) {
      source_line(direct, drtun, lldaf, j, line, errmes);
      if (to4b) {
        har_stream::record_builder b;
        // Each line record has the same size, 4 + maxl bytes, which is the least read_4b_line
        // accepts.
        b.chars("    ").chars(line, static_cast<size_t>(maxl));
        put_record(unfun, b, errmes);
      } else {
        work[static_cast<size_t>(j - 1)] = fixed_field::fit(line, static_cast<size_t>(maxl));
      }
    }
    if (!to4b) putcv(unfun, header, work, totlin, 1, totlin, maxl, long_name(header), errmes);
    return;
  }

  if (action == "4btod" || action == "4btot") {
    std::string temp(4, ' ');
    psfils(unfun, header, temp, headfd, errmes);
    // An absent header is no error: headfd reports it, and nothing is written to the target.
    if (!headfd) return;
    int32_t maxl = 0;
    read_counts(unfun, totlin, maxl, errmes);
    // Tested before any line is written: a width of 100 does not fit records of 80, and the run
    // stops instead of cutting lines.
    if (direct && lldaf < maxl) {
      termination::stop(termination::routine{rname}, "E-LLDAF,MAXL problem", termination::error_class::program);
    }
    if (maxl > mmline || maxl < 0) {
      termination::stop(termination::routine{rname}, "E-MMLINE is too small", termination::error_class::program);
    }
    for (int32_t j = 1; j <= totlin; ++j) {
      read_4b_line(unfun, maxl, line, errmes);
      put_line(direct, drtun, lldaf, j, line, errmes);
    }
    return;
  }

  if (action == "hatod" || action == "hatot") {
    if (!har_files::file_has_header(unfun, header)) return;
    hahmd1(unfun, header, totlin, errmes);
    // Holds at least one entry, so a header of 0 lines still hands getcvn an array of size 1.
    std::vector<std::string> work(static_cast<size_t>(std::max(totlin, 1)), std::string(work_len, ' '));
    int32_t nsread = 0, chl = 0;
    std::string lname;
    getcvn(unfun, header, work, static_cast<int32_t>(work.size()), 1, nsread, chl, lname, errmes);
    // The loop below indexes work by totlin, so the number of strings read has to equal the size
    // asked for beforehand.
    if (nsread != totlin) {
      termination::stop(termination::routine{rname}, "E-NSRead problem", termination::error_class::program);
    }
    if (direct && lldaf < chl) {
      termination::stop(termination::routine{rname}, "E-ChLRead is too large", termination::error_class::program);
    }
    for (int32_t j = 1; j <= totlin; ++j) {
      put_line(direct, drtun, lldaf, j, fixed_field::fit(work[static_cast<size_t>(j - 1)], mmline), errmes);
    }
    return;
  }

  // 4bto4b
  qdrew(drtun, errmes);
  std::string temp(4, ' ');
  // In this action drtun is the 4b source and unfun the target, while 4btod and 4btot read from
  // unfun.
  psfils(drtun, header, temp, headfd, errmes);
  if (!headfd) return;
  int32_t maxl = 0;
  read_counts(drtun, totlin, maxl, errmes);
  if (maxl > mmline || maxl < 0) {
    termination::stop(termination::routine{rname}, "E-MMLINE is too small", termination::error_class::program);
  }
  // Count and width are passed on unchanged, so the new block has the same line length as the old
  // one.
  head_records(unfun, header, totlin, maxl, errmes);
  for (int32_t j = 1; j <= totlin; ++j) {
    read_4b_line(drtun, maxl, line, errmes);
    har_stream::record_builder b;
    b.chars("    ").chars(line, static_cast<size_t>(maxl));
    put_record(unfun, b, errmes);
  }
}

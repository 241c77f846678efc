// Set elements read from a character header: the name count at the size step (refused before it
// sizes any table), the names split, checked and stored at the element step.
#include "sets/set_element_reads.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>
#include <vector>

#include "coefficients/set_labels.h"
#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_dupnames.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "header_array/classic_reads.h"
#include "header_array/har_stream.h"
#include "logical_files/file_switching.h"
#include "manref/qdmanref.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/work_arrays.h"

namespace set_element_reads {

namespace {

using fixed_field::rtrim;
using termination::error_class;

constexpr std::string_view rname = "MZST";
constexpr size_t buffer_width = 260;
// Lower case only, so a character has to go through lower before it is looked up here.
constexpr std::string_view allowed = "abcdefghijklmnopqrstuvwxyz0123456789_@";
constexpr std::string_view usual_characters = " Normally characters must be letters, digits, \"_\" or \"@\".";

std::string header_of(int32_t setno) { return std::string(rtrim(wnmzcom1::tables.stelhd(setno))); }

void say_too_many(int32_t setno, int32_t nread) {
  qd_output::qd_to_out('t', 0, "\\\\n  At header '", header_of(setno), "' expected at most ",
                       std::to_string(wnmzcom1::tables.stszub(setno)), " names but found ", std::to_string(nread), ".");
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The strict style's rules for element number e named x; the first broken one stops.
void check_strict(int32_t e, std::string_view x, std::string& errmes) {
  // The name must not be blank, because front() below needs a character. read_names refuses blank
  // names before it calls this.
  const std::string_view name = rtrim(x);
  const std::string head = "\\\\n Element number " + std::to_string(e) + " \"" + std::string(name) + "\"";
  std::string line;
  // The order of the tests decides the message. "2food" fails on its first character, "my food" on
  // the space and "a-b" on the character '-'. A space is not among the allowed characters either,
  // so it must be tested first to get its own text.
  if (!is_letter(name.front())) {
    line = head + " does not begin with a letter.\\\\n  This is normally not allowed.";
  } else if (name.find(' ') != std::string_view::npos) {
    line = head + " has a space in its name.\\\\n " + std::string(usual_characters);
  } else {
    const auto bad = std::find_if(name.begin(), name.end(),
                                  [](char c) { return allowed.find(lower(c)) == std::string_view::npos; });
    // The one way out without a stop: the name has passed all three tests.
    if (bad == name.end()) return;
    line = head + " contains character \"" + std::string(1, lower(*bad)) + "\".\\\\n " + std::string(usual_characters);
  }
  qd_output::qd_to_out('t', 0, line);
  qd_output::qd_to_out('t', 0, "\\\\n If you wish to use this element name, add the statement\\\\n   ",
                       "\"set elements read style = flexible ;\"", " \\\\n to your Command file.");
  qdmanref::manreftt("qdd2.4.6.9", "[See section 4.6.9 of QDD-2.]", errmes);
  stops::stop(stops::routine{rname}, errmes, "E-Illegal element name (MERIX style)", error_class::user);
}

}  // namespace

int32_t header_size(int32_t setno, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  const int32_t fileno = tables.stelfn(setno);
  // A file already open on the read unit is used again; several sets read from one file in a row
  // do not reopen it.
  if (mzrun1.lfnord != fileno) {
    mzcfn(tables.mmnfl, tables.afn, fileno, mzrun1.rdfsno, errmes);
    // The open has said why the file did not open.
    std::string status(70, ' ');
    // The outcome comes back as text: a status that begins with 'E' is a failure and is passed on
    // as the stop message.
    mzcofl(tables.afn(mzrun1.rdfsno, fileno), mzrun1.rdun, mzrun1.lfnord, ' ', 'r', 'h', fileno, mzrun1.rdfsno,
           tables.mmnfl, tables.afs, 0, status);
    if (rtrim(status).starts_with('E')) stops::stop(stops::routine{rname}, errmes, rtrim(status), error_class::user);
  }
  int32_t nread = 0;
  hahmd1(mzrun1.rdun, tables.stelhd(setno), nread, errmes);
  if (nread > 0) {
    // Strings of no characters take no room on the file, so their count is bounded by
    // nothing the file holds; they cannot be names either. Refused before any table is
    // sized by that count.
    char found = ' ';
    int32_t numdim = 0, lenstrings = 0;
    std::array<int64_t, 15> dims{};
    int64_t total = 0;
    qdbas1_procedures::tphabasicinfo basic;
    // Asked only for the type and the string length of the header; the names are read later, by
    // read_names.
    hahmdv3(mzrun1.rdun, tables.stelhd(setno), true, true, false, '?', found, numdim, dims, total, basic, lenstrings,
            errmes);
    if (found == 'c' && lenstrings < 1) {
      qd_output::qd_to_out('t', 0, "\\\\n  Header '", header_of(setno), "' holds ", std::to_string(nread),
                           " strings of no characters: they cannot be element names.");
      stops::stop(stops::routine{rname}, errmes, "E-Element names of length zero", error_class::user);
    }
  }
  // Every name takes at least one byte of the file (blank names are refused), but a sparse
  // header may declare any number of elements: a count beyond the file's size sizes no
  // table.
  if (const int64_t bytes = har_stream::file_size(mzrun1.rdun); nread > bytes) {
    qd_output::qd_to_out('t', 0, "\\\\n  Header '", header_of(setno), "' declares ", std::to_string(nread),
                         " elements, more names than its file of ", std::to_string(bytes), " bytes can hold.");
    stops::stop(stops::routine{rname}, errmes, "E-More names than the file holds", error_class::user);
  }
  // Only a set that takes its size from its elements gets ssz here. For the others ssz stays as it
  // is, and read_names compares the count with it. With runtsz on, the bound stszub does not stop
  // the run.
  if (tables.stszst(setno) == "e") {
    if (nread > tables.stszub(setno) && !kvinc1.runtsz) {
      say_too_many(setno, nread);
      stops::stop(stops::routine{rname}, errmes, "E-Too many names", error_class::user);
    }
    tables.ssz(setno) = nread;
  }
  return nread;
}

void read_names(int32_t setno, int32_t nread, bool sertab, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  // The set's block must have been placed before this call; a position below 1 means that step has
  // not been done.
  const int32_t first = tables.stadd(setno);
  if (first < 1)
    stops::stop(stops::routine{rname}, errmes, "E-Set has no place for its elements", error_class::program);
  // Worked out in 64 bits so that the sum cannot wrap before the test: a block of 3 names from
  // position 10 ends at 12. With no names it ends just before it starts.
  const int64_t last = int64_t{first} + nread - 1;
  if (last > INT32_MAX) {
    qd_output::qd_to_out('t', 0, "\\\\n %% Set '", rtrim(tables.stnam(setno)), "' would end at element position ",
                         std::to_string(last), ", more than this program can hold.");
    stops::stop(stops::routine{rname}, errmes, "E-Too many elements", error_class::user);
  }
  // Must come before the names are stored, since it is given the last position that stel and
  // longstel will be written at.
  mzincp(static_cast<int32_t>(last), tables.mmel, "MMEL", errmes);

  std::vector<std::string> buffer;
  try {
    // At least one string even for an empty header, so that getcvn is not handed an empty buffer.
    // The memory is 260 characters a name, which is why a failed allocation is caught and
    // reported.
    buffer.assign(static_cast<size_t>(std::max(nread, 1)), std::string(buffer_width, ' '));
  } catch (const std::bad_alloc&) {
    termination::stop(termination::routine{rname}, errmes, error_class::allocation, 5014);
  }
  int32_t n1 = 0, chl = 0;
  std::string lname(70, ' ');
  getcvn(mzrun1.rdun, tables.stelhd(setno), buffer, static_cast<int32_t>(buffer.size()), 1, n1, chl, lname, errmes);
  // nread comes from the caller and n1 from this read. They must agree, or the loop below would
  // store blank strings or leave names out.
  if (n1 != nread) stops::stop(stops::routine{rname}, errmes, "nread /= n1", error_class::user);

  // header_size applies this bound just to sets sized by their elements; here it holds for the
  // others as well.
  if (!kvinc1.runtsz && nread > tables.stszub(setno)) {
    say_too_many(setno, nread);
    stops::stop(stops::routine{rname}, errmes, "E-Too many names", error_class::user);
  }
  const int32_t count = tables.stszst(setno) == "e" ? tables.ssz(setno) : nread;
  // A set whose size was fixed beforehand must match exactly: with ssz = 5, a header of 4 names
  // stops just as one of 6 does.
  if (tables.stszst(setno) != "e" && nread != tables.ssz(setno)) {
    qd_output::qd_to_out('t', 0, "\\\\n  At header '", header_of(setno), "' expected ",
                         std::to_string(tables.ssz(setno)), " names but found ", std::to_string(nread), ".");
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected number of names", error_class::user);
  }
  // The set's block holds ssz names: the counts agree before any is stored.
  const int32_t stored = std::min(count, nread);
  for (int32_t i = 1; i <= stored; ++i) {
    // Both strings start blank at their full widths for each name, so nothing is carried over from
    // the name before.
    std::string s(12, ' '), l(40, ' ');
    set_labels::kvhlngelt(buffer[static_cast<size_t>(i - 1)], s, l);
    tables.stel(first + i - 1) = s;
    tables.longstel(first + i - 1) = l;
  }
  // The buffer is given back before the checks, which work on the stored short names and no longer
  // need it.
  buffer.clear();
  buffer.shrink_to_fit();

  for (int32_t e = 1; e <= stored; ++e) {
    const std::string& x = tables.stel(first + e - 1);
    // Tests the short name as stored, not the string from the file. It must come before
    // check_strict, which needs a name that is not empty.
    if (rtrim(x).empty()) {
      qd_output::qd_to_out('t', 0, "\\\\n  Element name number ", std::to_string(e),
                           " is all blanks.\\\\n  This is not allowed.");
      stops::stop(stops::routine{rname}, errmes, "E-One name blank", error_class::user);
    }
    if (sertab) check_strict(e, x, errmes);
  }
  // Left to the end, so a blank or badly formed name is reported ahead of a duplicate.
  refuse_duplicate_names(first, stored, errmes);
}

void refuse_duplicate_names(int64_t first, int32_t count, std::string& errmes) {
  // Returns before the pointer arithmetic below, which needs a real block with first at 1 or more.
  if (count <= 0) return;
  bool isdup = false;
  int32_t p1 = 0, p2 = 0;
  // A view of stel itself, not a copy: position first is names[0]. The numbers p1 and p2 therefore
  // count within the set, so with first = 101 a p1 of 3 means names[2], at stel position 103.
  const std::span<const std::string> names(wnmzcom1::tables.stel.data().data() + first - 1,
                                           static_cast<size_t>(count));
  qdcda("first", count, names, 12, true, isdup, p1, p2, errmes);
  if (isdup) {
    qd_output::qd_to_out('t', 0, "\\\\n  Element numbers ", std::to_string(p1), " and ", std::to_string(p2),
                         " are the same '", rtrim(names[static_cast<size_t>(p1 - 1)]),
                         "' (ignoring case).\\\\n  This is not allowed.");
    stops::stop(stops::routine{rname}, errmes, "E-Duplicate names", error_class::user);
  }
}

}  // namespace set_element_reads

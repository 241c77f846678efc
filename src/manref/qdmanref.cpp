// Manual references: loading and searching the tables, the date text, and turning a
// topic identifier into printed reference lines with the notices about the local copy
// of the manual.
#include "manref/qdmanref.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/fixed_field.h"
#include "core/core_services.h"
#include "core/m_str.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "manref/manref_data.h"

namespace qdmanref {

qdmanref_t qdmanref_vars;

namespace {
const state_registry::registrar reg{state_registry::rank::manref, "qdmanref", [] { qdmanref_vars.reset(); }};

// The slot tables of both tables and their slots' widths.
constexpr std::array<std::pair<std::vector<std::string> qdmanref_t::*, std::size_t>, 6> slot_tables{{
    {&qdmanref_t::manref_id, manref_id_width},
    {&qdmanref_t::manref_sectionno, manref_sectionno_width},
    {&qdmanref_t::manref_text, manref_text_width},
    {&qdmanref_t::htm_manref_id, manref_id_width},
    {&qdmanref_t::htm_manref_sectionno, manref_sectionno_width},
    {&qdmanref_t::htm_manref_text, manref_text_width},
}};
}  // namespace

void qdmanref_t::reset() {
  // The slots are made when a table is first loaded (most runs never load one); a table
  // that has them is emptied in place, so that a reset after a load allocates nothing.
  for (const auto& [table, width] : slot_tables)
    for (std::string& slot : this->*table) slot.assign(width, '\0');
  nmanref = 0;
  manref_creation_date = 0;
  mr_cd_pstring = std::string(manref_date_width, '\0');
  len_mr_cd_pstring = 0;
  htm_nmanref = 0;
  htm_manref_creation_date = 0;
  htm_manref_id_fwidth = htm_manref_sectionno_fwidth = htm_manref_text_fwidth = 0;
  htm_mr_cd_pstring = std::string(manref_date_width, '\0');
  len_htm_mr_cd_pstring = 0;
  havehtmmanrefs = false;
  fullnameqdhtmmanfile.clear();
  lenfullnameqdhtm = 0;
  use_qdmanref = true;
  qdmanref_writetopicid = true;
  qdrefinitialised = false;
}

void qdmanref_t::make_slots() {
  for (const auto& [table, width] : slot_tables)
    if ((this->*table).empty()) (this->*table).assign(mxmanref, std::string(width, '\0'));
}

namespace {

// Lines of the local manual file are read up to this many characters.
constexpr std::size_t max_read_length = 200;
// Width of the notice lines and the reference buffers of manreftt.
constexpr std::size_t notice_width = 80;
constexpr int notice_lines = 10;
constexpr std::size_t tt_line_width = 99;
constexpr int32_t default_max_ll = 79;
constexpr int32_t max_margin = 21;

using fixed_field::ascii_lower;
using fixed_field::assign;
using fixed_field::fit;
using fixed_field::len_trim;
using fixed_field::rtrim;

std::string blanks(int32_t n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }

bool unfilled(const std::string& slot) { return slot.empty() || slot[0] == '\0'; }

// Equal when the shorter text is extended with blanks: trailing blanks do not matter.
bool equal_blank_padded(std::string_view a, std::string_view b) {
  return rtrim(a) == rtrim(b);
}

// Equal ignoring letter case and trailing blanks.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  const int32_t la = std::max(len_trim(a), 1), lb = std::max(len_trim(b), 1);
  if (la != lb) return false;
  for (int32_t i = 0; i < la; ++i) {
    const char ca = i < static_cast<int32_t>(a.size()) ? a[i] : ' ';
    const char cb = i < static_cast<int32_t>(b.size()) ? b[i] : ' ';
    if (ascii_lower(ca) != ascii_lower(cb)) return false;
  }
  return true;
}

void say(std::string_view text) { qd_output::qd_to_out_1('t', 0, m_str::str(text)); }

constexpr std::array<std::string_view, 12> month_names = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The date text of yyyymmdd, or the reason it cannot be made.
struct date_text_result {
  std::string text;
  std::string_view problem;  // empty when fine
};

date_text_result date_text(int32_t dateint) {
  const std::string digits = std::to_string(dateint);
  if (dateint < 0 || digits.size() != 8) return {{}, "E-DateInt must be exactly 8 digits"};
  const int month = (digits[4] - '0') * 10 + (digits[5] - '0');
  if (month < 1 || month > 12) return {{}, "E-Month identifier must be one of 01,...,12"};
  return {digits.substr(6, 2) + " " + std::string(month_names[month - 1]) + " " + digits.substr(0, 4), {}};
}

bool find_builtin(std::string_view id, int32_t& row) {
  for (int32_t i = 1; i <= qdmanref_vars.nmanref; ++i) {
    if (equal_blank_padded(qdmanref_vars.manref_id[i - 1], id)) {
      row = i;
      return true;
    }
  }
  row = 0;
  termination::stop(termination::routine{"QDFindManRefID"}, "E-ManRef identifier not found:" + std::string(id),
                    termination::error_class::program);
}

// --- Formatting -----------------------------------------------------------------------

// Step 6 of the layout: line 2 ends at character M-1 with three dots and the closing.
void cut_line2(std::string& line2, int32_t maxll) {
  const std::string_view tail = "...\".] ";
  for (std::size_t k = 0; k < tail.size(); ++k) line2[maxll - 7 + k] = tail[k];
  for (std::size_t k = maxll; k < line2.size(); ++k) line2[k] = ' ';
}

bool format_reference(std::string_view manrefid, std::string_view secno, std::string_view longtext,
                      bool writetopicid, int32_t reqmaxll, int32_t lhmargin1,
                      std::string& manrefmess1, int32_t& lenmanrefmess1, int32_t lhmargin2,
                      std::string& manrefmess2, int32_t& lenmanrefmess2, bool& writetwolines) {
  const int32_t maxll = reqmaxll == 0 ? default_max_ll : reqmaxll;
  if (maxll < 48 || maxll > 79) {
    say("QDFMTMRTTS: ReqMaxLL=" + std::to_string(reqmaxll));
    termination::stop(termination::routine{"QDFMTMRTTS"}, "E-ReqMaxLL out of allowed range",
                      termination::error_class::program);
  }
  writetwolines = false;
  assign(manrefmess1, "");
  assign(manrefmess2, "");
  lenmanrefmess1 = lenmanrefmess2 = 0;
  if (manrefmess1.size() < static_cast<std::size_t>(maxll) ||
      manrefmess2.size() < static_cast<std::size_t>(maxll))
    termination::stop(termination::routine{"QDFMTMRTTS"}, "E-length of ManRefMess1/2 too small",
                      termination::error_class::program);

  const int32_t m1 = std::clamp(lhmargin1, 0, max_margin);
  const int32_t m2 = std::clamp(lhmargin2, 0, max_margin);
  const int32_t ls = std::max(len_trim(secno), 1);
  const int32_t lt = std::max(len_trim(longtext), 1);
  const std::string section = fit(secno, ls);
  const std::string title = fit(longtext, lt);
  const std::string_view word = section.find('.') != std::string::npos ? "Section" : "Chapter";
  const std::string_view closing = "\".]";

  std::string line1 = blanks(m1) + "[See " + std::string(word) + " " + section +
                      " of the QUORLAN Manual, \"";
  std::string line2;
  const int32_t l1 = static_cast<int32_t>(line1.size());
  bool cut = false;

  // Break position: the last blank among the title's first n characters that fit.
  const int32_t n = std::max(0, std::min(lt, maxll - l1));
  const std::size_t last_blank = title.substr(0, n).rfind(' ');
  const int32_t b = last_blank == std::string::npos ? 0 : static_cast<int32_t>(last_blank) + 1;

  if (writetopicid) {
    const std::string_view id = manrefid.substr(0, std::max(len_trim(manrefid), 1));
    const std::string topic = ("[TopicID:" + std::string(id) + "]").substr(0, 30);
    const int32_t lT = static_cast<int32_t>(topic.size());
    if (l1 + lt + 3 + lT <= maxll) {
      line1 += title + std::string(closing) + topic;
    } else if (l1 + lt + 3 <= maxll) {
      writetwolines = true;
      line1 += title + std::string(closing);
      line2 = blanks(m1) + topic;
    } else if (b == 0) {
      writetwolines = true;
      line1.back() = ' ';
      const std::string x = blanks(m2) + "\"" + title + std::string(closing);
      const int32_t lx = static_cast<int32_t>(x.size());
      if (lx + lT <= maxll) {
        line2 = x + topic;
      } else {
        line2 = x;
        cut = lx > maxll;
      }
    } else {
      writetwolines = true;
      const int32_t r = lt - b;
      const int32_t fill = maxll - l1;  // title characters that fill line 1 exactly
      if (m2 + r + 3 + lT <= maxll) {
        line1 += title.substr(0, b - 1);
        line2 = blanks(m2) + title.substr(b) + std::string(closing) + topic;
      } else if (m2 + (lt - fill) + 3 + lT <= maxll) {
        line1 += title.substr(0, fill);
        line2 = blanks(m2) + title.substr(fill) + std::string(closing) + topic;
      } else {
        line1 += title.substr(0, b - 1);
        line2 = blanks(m2) + title.substr(b) + std::string(closing);
        cut = m2 + r + 3 > maxll;
      }
    }
  } else if (l1 + lt + 3 <= maxll) {
    line1 += title + std::string(closing);
  } else {
    writetwolines = true;
    if (b == 0) {
      line1.resize(line1.size() - 3);
      line2 = blanks(m2) + "\"" + title + std::string(closing);
    } else {
      line1 += title.substr(0, b - 1);
      line2 = blanks(m2) + title.substr(b) + std::string(closing);
    }
    cut = static_cast<int32_t>(line2.size()) > maxll;
  }

  assign(manrefmess1, line1);
  assign(manrefmess2, line2);
  if (cut) cut_line2(manrefmess2, maxll);

  lenmanrefmess1 = std::max(len_trim(manrefmess1), 1);
  lenmanrefmess2 = std::max(len_trim(manrefmess2), 1);
  if (lenmanrefmess1 > maxll || lenmanrefmess2 > maxll) {
    say("lenManRefMess1=" + std::to_string(lenmanrefmess1) + "\\\\n" + "ManRefMess1=" +
        std::string(rtrim(manrefmess1)));
    say("lenManRefMess2=" + std::to_string(lenmanrefmess2) + "\\\\n" + "ManRefMess2=" +
        std::string(rtrim(manrefmess2)));
    termination::stop(termination::routine{"QDFMTMRTTS"}, "E-lenManReffMess1/2 too big, something went wrong",
                      termination::error_class::program);
  }
  return true;
}

// --- Choosing the row and the notices ---------------------------------------------------

void set_notice(std::span<std::string> extramess, std::size_t k, std::string_view text) {
  if (k < extramess.size()) assign(extramess[k], text);
}

std::string_view builtin_date_text() {
  return std::string_view(qdmanref_vars.mr_cd_pstring).substr(0, qdmanref_vars.len_mr_cd_pstring);
}

const std::string_view notice_version =
    "  The reference given above is for the version of QDMANUAL.HTM dated";
const std::string_view notice_download_at = "  the appropriate version at:";

std::string archive_line() { return "    " + std::string(manual_archive_address) + "."; }

bool which_reference(std::string_view manrefid, std::string& secno, std::string& longtext,
                     bool& haveextramess, std::span<std::string> extramess) {
  if (!qdmanref_vars.use_qdmanref)
    termination::stop(termination::routine{"QDWhichManRef"}, "E-USE_QDMANREF is FALSE",
                      termination::error_class::program);
  haveextramess = false;
  for (auto& line : extramess) assign(line, "");

  int32_t row = 0;
  if (!find_builtin(manrefid, row)) return false;
  const std::string& builtin_secno = qdmanref_vars.manref_sectionno[row - 1];
  const std::string& builtin_text = qdmanref_vars.manref_text[row - 1];
  // Rows shipped with the identifier only: the section comes from the local manual.
  const bool complete = len_trim(builtin_secno) > 0;
  auto cite = [&](const std::string& s, const std::string& t) {
    secno = fit(s, manref_sectionno_width);
    longtext = fit(t, manref_text_width);
  };

  if (!qdmanref_vars.havehtmmanrefs) {
    if (!complete)
      termination::stop(termination::routine{"QDWhichManRef"}, "E-ManRef identifier not found:" + std::string(manrefid),
                        termination::error_class::program);
    cite(builtin_secno, builtin_text);
    haveextramess = true;
    set_notice(extramess, 0, notice_version);
    set_notice(extramess, 1, "  " + std::string(builtin_date_text()) +
                                 ". A local copy of QDMANUAL.HTM was not found. Download");
    set_notice(extramess, 2, notice_download_at);
    set_notice(extramess, 3, archive_line());
    return true;
  }

  // The local table is searched by topic identifier: its rows need not match the
  // built-in rows one for one.
  bool found = false;
  int32_t hrow = 0;
  std::string status;
  qdfindhtmmanrefid(manrefid, found, hrow, status);

  if (qdmanref_vars.htm_manref_creation_date == qdmanref_vars.manref_creation_date) {
    if (found) {
      cite(qdmanref_vars.htm_manref_sectionno[hrow - 1], qdmanref_vars.htm_manref_text[hrow - 1]);
    } else if (complete) {
      cite(builtin_secno, builtin_text);
    } else {
      termination::stop(termination::routine{"QDWhichManRef"}, "E-ManRef identifier not found:" + std::string(manrefid),
                        termination::error_class::program);
    }
    return true;
  }

  if (found && !complete) {
    cite(qdmanref_vars.htm_manref_sectionno[hrow - 1], qdmanref_vars.htm_manref_text[hrow - 1]);
    return true;
  }
  if (!complete)
    termination::stop(termination::routine{"QDWhichManRef"}, "E-ManRef identifier not found:" + std::string(manrefid),
                      termination::error_class::program);
  if (found && equal_ignoring_case(qdmanref_vars.htm_manref_text[hrow - 1], builtin_text)) {
    cite(qdmanref_vars.htm_manref_sectionno[hrow - 1], builtin_text);
    return true;
  }
  cite(builtin_secno, builtin_text);
  haveextramess = true;
  const std::string_view local_date =
      std::string_view(qdmanref_vars.htm_mr_cd_pstring).substr(0, qdmanref_vars.len_htm_mr_cd_pstring);
  set_notice(extramess, 0, notice_version);
  set_notice(extramess, 1, "  " + std::string(builtin_date_text()) + ". The local file");
  set_notice(extramess, 2, "    " + qdmanref_vars.fullnameqdhtmmanfile.substr(0, qdmanref_vars.lenfullnameqdhtm));
  set_notice(extramess, 3, "  is dated " + std::string(local_date) +
                               (found ? " and may be significantly different at the"
                                      : " and does not contain the reference given above."));
  set_notice(extramess, 4, found ? "  given reference. Download the appropriate version at:"
                                 : "  Download the appropriate version at:");
  set_notice(extramess, 5, archive_line());
  return true;
}

bool ensure_loaded(std::string& errmes) {
  if (!qdmanref_vars.qdrefinitialised) {
    qdimanrefs(errmes);
    qdmanref_vars.qdrefinitialised = true;
  }
  return qdmanref_vars.nmanref > 0;
}

// --- Reading the local manual file ------------------------------------------------------

// The fields of the header line: columns 1-4, 7-14, 17-18, 21-22 and 25-26. Blanks
// within a field are ignored (a blank field is 0); anything but an integer fails.
bool read_header_field(std::string_view line, std::size_t first, std::size_t width, int32_t& value) {
  std::string digits;
  for (std::size_t k = first; k < first + width && k < line.size(); ++k)
    if (line[k] != ' ') digits += line[k];
  value = 0;
  if (digits.empty()) return true;
  std::size_t p = 0;
  const bool negative = digits[0] == '-';
  if (digits[0] == '-' || digits[0] == '+') p = 1;
  if (p == digits.size()) return false;
  int64_t n = 0;
  for (; p < digits.size(); ++p) {
    if (digits[p] < '0' || digits[p] > '9') return false;
    n = n * 10 + (digits[p] - '0');
  }
  value = static_cast<int32_t>(negative ? -n : n);
  return true;
}

class local_manual_reader {
 public:
  explicit local_manual_reader(int32_t unit) : unit_(unit) {}

  // Reads the block of topic identifiers. False for a file without a complete,
  // well-formed block.
  bool read_block() {
    std::string line;
    do {
      if (!next(line)) return false;
    } while (line.find("BeginHelpIDs") == std::string::npos);

    if (!next(line)) return false;
    int32_t count = 0, date = 0;
    if (!read_header_field(line, 0, 4, count) || !read_header_field(line, 6, 8, date) ||
        !read_header_field(line, 16, 2, qdmanref_vars.htm_manref_id_fwidth) ||
        !read_header_field(line, 20, 2, qdmanref_vars.htm_manref_sectionno_fwidth) ||
        !read_header_field(line, 24, 2, qdmanref_vars.htm_manref_text_fwidth))
      return false;
    qdmanref_vars.htm_nmanref = count;
    qdmanref_vars.htm_manref_creation_date = date;
    if (count > mxmanref) return false;
    if (!date_text(date).problem.empty()) return false;

    for (int32_t i = 1; i <= count; ++i) {
      if (!next(line)) return false;
      if (len_trim(line) <= 32) return false;
      const std::string_view l(line);
      qdmanref_vars.htm_manref_id[i - 1] = fit(l.substr(0, 20), manref_id_width);
      qdmanref_vars.htm_manref_sectionno[i - 1] = fit(l.substr(20, 12), manref_sectionno_width);
      qdmanref_vars.htm_manref_text[i - 1] = fit(l.substr(32), manref_text_width);
    }

    if (!next(line)) return false;
    return line.find("EndHelpIDs") != std::string::npos;
  }

 private:
  // One line, cut to the read length; a Windows line end is dropped. False at the end
  // of the file or on a read error.
  bool next(std::string& line) {
    if (unit_io::read_line(unit_, line) != unit_io::iostat_ok) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > max_read_length) line.resize(max_read_length);
    return true;
  }

  int32_t unit_;
};

void release_unit(int32_t& unit) {
  std::string status;
  if (core_services.qdunit) core_services.qdunit("end", unit, status);
}

void close_local_manual(int32_t unit) {
  unit_io::close(unit, false);
  termination_types::delete_file_handle(unit);
}

void corrupt_file_warning() {
  say("\\\\n %%WARNING. Corrupt QDMANUAL.HTM file. An error occurred reading");
  say("    " + qdmanref_vars.fullnameqdhtmmanfile.substr(0, qdmanref_vars.lenfullnameqdhtm) +
      ".  To fix this please re-install the manual using the qdmanual.exe install\\\\n" +
      "  program. You can download the QUORLAN manual from\\\\n" + "    " + std::string(manual_archive_address) +
      ".\\\\n");
}

// Opens the local manual at the first place that has it: the installation folder when
// it is known, then the default folder.
bool open_local_manual(int32_t unit) {
  std::vector<std::string> places;
  if (qdbas1_variables.envvalueqddirknown)
    places.push_back(
        (std::filesystem::path(std::string(rtrim(qdbas1_variables.envvalueqddirasstring))) / local_manual_name)
            .string());
  places.push_back(
      (std::filesystem::path(std::string(default_install_folder)) / local_manual_name).string());

  for (const std::string& place : places) {
    std::error_code ec;
    const std::filesystem::path p(place);
    if (!std::filesystem::exists(p, ec) || std::filesystem::is_directory(p, ec)) continue;
    unit_io::open_options opts;
    opts.status = "old";
    opts.form = "formatted";
    opts.action = "read";
    std::string iomsg;
    if (unit_io::open(unit, place, opts, iomsg) != unit_io::iostat_ok) {
      qdbas1_variables.iomsgstring = iomsg;
      continue;
    }
    termination_types::add_file_handle(unit, "created", "keep", place);
    qdmanref_vars.fullnameqdhtmmanfile = place;
    return true;
  }
  return false;
}

}  // namespace

// --- Tables ----------------------------------------------------------------------------

void qdimanrefs_with(int32_t nmanref, int32_t creation_date, std::string& errmes) {
  constexpr std::string_view caller = "QDIQDMANREFS";
  qdmanref_vars.make_slots();
  qdmanref_vars.nmanref = nmanref;
  if (nmanref < 1 || nmanref > mxmanref) {
    qdmanref_vars.nmanref = 0;
    termination::stop(termination::routine{caller}, "E-Bad NManRef value: " + std::to_string(nmanref),
                      termination::error_class::program);
  }
  qdmanref_vars.manref_creation_date = creation_date;
  if (creation_date < 20110101 || creation_date > 21110101) {
    termination::stop(termination::routine{caller},
                      "E-Bad ManRef_Creation_Date value: " + std::to_string(creation_date),
                      termination::error_class::program);
  }
  const std::string row = std::to_string(nmanref);
  setmanref_id(qdmanref_vars.manref_id, nmanref);
  if (unfilled(qdmanref_vars.manref_id[nmanref - 1])) {
    termination::stop(termination::routine{caller}, "E-ManRef_ID(" + row + ") is NULL",
                      termination::error_class::program);
  }
  setmanref_sectionno(qdmanref_vars.manref_sectionno, nmanref);
  if (unfilled(qdmanref_vars.manref_sectionno[nmanref - 1])) {
    termination::stop(termination::routine{caller}, "E-ManRef_SectionNo(" + row + ") is NULL",
                      termination::error_class::program);
  }
  setmanref_text(qdmanref_vars.manref_text, nmanref);
  if (unfilled(qdmanref_vars.manref_text[nmanref - 1])) {
    termination::stop(termination::routine{caller}, "E-ManRef_Text(" + row + ") is NULL",
                      termination::error_class::program);
  }
  qdmrcdps(qdmanref_vars.manref_creation_date, qdmanref_vars.mr_cd_pstring, qdmanref_vars.len_mr_cd_pstring, errmes);

  qdmanref_vars.havehtmmanrefs = false;
  bool readok = false;
  qdreadhtmmanrefs(readok, errmes);
  if (readok) {
    qdmanref_vars.havehtmmanrefs = true;
    qdmrcdps(qdmanref_vars.htm_manref_creation_date, qdmanref_vars.htm_mr_cd_pstring,
             qdmanref_vars.len_htm_mr_cd_pstring, errmes);
  }
}

void qdimanrefs(std::string& errmes) {
  int32_t n = 0, date = 0;
  getnhelpid(n);
  gethelpdate(date);
  qdimanrefs_with(n, date, errmes);
}

void qdfindmanrefid(std::string_view id, int32_t& idaddress, std::string& /*errmes*/) {
  find_builtin(id, idaddress);
}

void qdfindhtmmanrefid(std::string_view id, bool& foundid, int32_t& idaddress,
                       std::string& /*errmes*/) {
  foundid = false;
  idaddress = 0;
  const int32_t rows = std::min(qdmanref_vars.htm_nmanref, mxmanref);
  for (int32_t i = 1; i <= rows; ++i) {
    if (equal_blank_padded(qdmanref_vars.htm_manref_id[i - 1], id)) {
      foundid = true;
      idaddress = i;
      return;
    }
  }
}

void qdmrcdps(int32_t dateint, std::string& pstring, int32_t& lenpstring, std::string& /*errmes*/) {
  if (dateint < 0) {
    termination::stop(termination::routine{"QDPITC"},
                      "E-At line __LINE__: Negative integer not allowed in qdpitc ",
                      termination::error_class::program);
  }
  const date_text_result r = date_text(dateint);
  if (!r.problem.empty()) {
    termination::stop(termination::routine{"QDMRCDPS"}, r.problem, termination::error_class::program);
  }
  pstring = fit(r.text, manref_date_width);
  lenpstring = std::max(len_trim(pstring), 1);
}

// --- References --------------------------------------------------------------------------

namespace {

// The section number, text and extra notice lines of one reference, in their fixed widths.
struct found_reference {
  std::string secno = std::string(manref_sectionno_width, ' ');
  std::string longtext = std::string(manref_text_width, ' ');
  std::vector<std::string> extramess =
      std::vector<std::string>(notice_lines, std::string(notice_width, ' '));
  bool haveextramess = false;
};

bool which_reference(std::string_view manrefid, found_reference& ref) {
  return which_reference(manrefid, ref.secno, ref.longtext, ref.haveextramess, ref.extramess);
}

}  // namespace

void manreftt(std::string_view manrefid, std::string_view oldmess, std::string& errmes) {
  if (!qdmanref_vars.use_qdmanref) {
    const std::string_view old = rtrim(oldmess);
    if (static_cast<int32_t>(old.size()) > default_max_ll) {
      termination::stop(termination::routine{"MANREFTT"}, "E-Old manual reference string too long",
                        termination::error_class::program);
    }
    say("  " + std::string(old));
    return;
  }
  if (!ensure_loaded(errmes)) return;

  found_reference ref;
  if (!which_reference(manrefid, ref)) return;

  std::string line1(tt_line_width, ' '), line2(tt_line_width, ' ');
  int32_t len1 = 0, len2 = 0;
  bool twolines = false;
  if (!format_reference(manrefid, ref.secno, ref.longtext, qdmanref_vars.qdmanref_writetopicid, default_max_ll, 2,
                        line1, len1, 3, line2, len2, twolines))
    return;
  say(std::string_view(line1).substr(0, len1));
  if (twolines) say(std::string_view(line2).substr(0, len2));
  if (ref.haveextramess) {
    for (const std::string& line : ref.extramess)
      if (len_trim(line) > 0) say(rtrim(line));
  }
}

void manrefr2l(std::string_view manrefid, std::string_view oldmess, int32_t reqmaxll,
               int32_t lhmargin1, std::string& manrefmess1, int32_t& lenmanrefmess1,
               int32_t lhmargin2, std::string& manrefmess2, int32_t& lenmanrefmess2,
               std::string& errmes) {
  assign(manrefmess1, "");
  assign(manrefmess2, "");
  lenmanrefmess1 = lenmanrefmess2 = 0;
  if (!qdmanref_vars.use_qdmanref) {
    const std::string_view old = rtrim(oldmess);
    const int32_t m1 = std::max(lhmargin1, 0);
    if (m1 + static_cast<int32_t>(old.size()) > default_max_ll) {
      termination::stop(termination::routine{"MANREFR2L"}, "E-Old manual ref string longer than defaultMaxLL",
                        termination::error_class::program);
    }
    assign(manrefmess1, blanks(m1) + std::string(old));
    lenmanrefmess1 = std::max(len_trim(manrefmess1), 1);
    lenmanrefmess2 = 1;
    return;
  }
  if (!ensure_loaded(errmes)) return;

  found_reference ref;
  if (!which_reference(manrefid, ref)) return;
  bool twolines = false;
  format_reference(manrefid, ref.secno, ref.longtext, qdmanref_vars.qdmanref_writetopicid, reqmaxll, lhmargin1,
                   manrefmess1, lenmanrefmess1, lhmargin2, manrefmess2, lenmanrefmess2, twolines);
}

void qdwhichmanref(std::string_view manrefid, std::string& secno, std::string& longtext,
                   bool& haveextramess, std::span<std::string> extramess, std::string& /*errmes*/) {
  which_reference(manrefid, secno, longtext, haveextramess, extramess);
}

void qdfmtmrtts(std::string_view manrefid, std::string_view secno, std::string_view longtext,
                bool writetopicid, int32_t reqmaxll, int32_t lhmargin1, std::string& manrefmess1,
                int32_t& lenmanrefmess1, int32_t lhmargin2, std::string& manrefmess2,
                int32_t& lenmanrefmess2, bool& writetwolines, std::string& /*errmes*/) {
  format_reference(manrefid, secno, longtext, writetopicid, reqmaxll, lhmargin1, manrefmess1,
                   lenmanrefmess1, lhmargin2, manrefmess2, lenmanrefmess2, writetwolines);
}

void qdreadhtmmanrefs(bool& readok, std::string& /*errmes*/) {
  qdmanref_vars.make_slots();
  readok = false;
  qdmanref_vars.fullnameqdhtmmanfile = "???";
  qdmanref_vars.lenfullnameqdhtm = 3;
  if (!core_services.qduni2) return;  // no unit table: the local manual cannot be read
  int32_t unit = 0;
  std::string status;
  core_services.qduni2("new", unit, "MREFUN", status);
  if (unit <= 0 || (!status.empty() && status[0] == 'E')) return;

  if (!open_local_manual(unit)) {
    release_unit(unit);
    return;
  }
  qdmanref_vars.lenfullnameqdhtm = std::max(len_trim(qdmanref_vars.fullnameqdhtmmanfile), 1);

  local_manual_reader reader(unit);
  readok = reader.read_block();
  if (!readok) {
    // Unusable: the run goes on as if there were no local copy.
    qdmanref_vars.htm_nmanref = 0;
    corrupt_file_warning();
  }
  close_local_manual(unit);
  release_unit(unit);
}

}  // namespace qdmanref

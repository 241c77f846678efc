// Program identity report: which MXI and Stored-input files MERIX used for this program,
// and the informative identity text (the shortened identity with those files' short
// names, within 70 characters).
#include <array>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/file_names.h"
#include "header_array/classic_reads.h"
#include "header_array/har_files.h"
#include "header_array/read_write_error_handler.h"
#include "model_program/main_program.h"

#include "command_file/mzbas1.h"

namespace {

using fixed_field::rtrim_copy;

// Takes the routine's name so that the stop is reported under the routine that was called, not
// under this helper.
void check_caller(std::string_view rname, std::string_view caller, std::string& errmes) {
  if (caller != "mz" && caller != "kv")
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected CALLER: " + std::string(caller),
                termination::error_class::program);
}

// name fitted into `width` characters, the ellipsis placed by "d".
std::string fitted(const std::string& name, int32_t width, std::string& errmes) {
  // The buffer's length tells qdptcs2 the width; the blanks left over are trimmed at the end so
  // that a bracket or comma can follow the name directly.
  std::string outcs(static_cast<size_t>(width), ' ');
  qdptcs2("l", name, outcs, "d", errmes);
  // A message counts as an error when it begins with 'E'; other text is let through.
  if (!errmes.empty() && errmes[0] == 'E')
    stops::stop(stops::routine{"MZIPVN"}, errmes, errmes, termination::error_class::user);
  return rtrim_copy(outcs);
}

// Restores the header-array echo mode when the report ends, however it ends.
struct echo_mode_guard {
  std::string eha = std::string(5, ' ');
  std::string& errmes;
  explicit echo_mode_guard(std::string& e) : errmes(e) {
    // The current mode must be read before it is switched off, or there would be nothing to
    // restore.
    qdeha(eha, errmes);
    qdseha("off", errmes);
  }
  ~echo_mode_guard() {
    // Uses its own message string, so that restoring the mode cannot overwrite an error the report
    // is ending with.
    std::string e;
    qdseha(fixed_field::rtrim(eha), e);
  }
};

}  // namespace

// Compares the first three characters without regard to case: "SEPTEMBER" becomes "sep" and gives
// "Sep". With no match, foundmonth stays false and shortmonth holds the first three characters as
// they were given.
void ssmnth(std::string_view longmonth, bool& foundmonth, std::string& shortmonth, std::string& errmes) {
  static constexpr std::string_view rname = "SSMNTH";
  qd_callinfo::trace_scope trace(rname);
  static constexpr std::array<std::string_view, 12> lowers{"jan", "feb", "mar", "apr", "may", "jun",
                                                           "jul", "aug", "sep", "oct", "nov", "dec"};
  static constexpr std::array<std::string_view, 12> shorts{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  foundmonth = false;
  shortmonth = fixed_field::fit(longmonth, 3);
  std::string low = fixed_field::fit(longmonth, 3);
  wntrcs(low, "lower", errmes);
  for (size_t i = 0; i < lowers.size(); ++i) {
    if (low != lowers[i]) continue;
    foundmonth = true;
    shortmonth = shorts[i];
    return;
  }
}

// The length of abbreviatedprognv on entry sets the width of the result, so the caller must size
// it first. The full identity, fitted to that width, is stored at the start, and each early return
// leaves it as the answer.
void abtpnv(std::string_view caller, std::string_view prognv, std::string& abbreviatedprognv,
            std::string& errmes) {
  static constexpr std::string_view rname = "ABTPNV";
  qd_callinfo::trace_scope trace(rname);
  check_caller(rname, caller, errmes);
  const auto width = abbreviatedprognv.size();
  abbreviatedprognv = fixed_field::fit(prognv, width);
  const std::string p = rtrim_copy(prognv);
  if (!errmes.empty() && errmes[0] == 'E')
    stops::stop(stops::routine{rname}, errmes, errmes, termination::error_class::user);
  if (caller == "mz") {
    constexpr std::string_view phrase = "(a MERIX-generated program)";
    // For example "Prog (a MERIX-generated program) 3" becomes "Prog 3"; an identity without the
    // phrase stays whole.
    const size_t k = p.find(phrase);
    if (k == std::string::npos) return;
    // The phrase goes with the character before it.
    const std::string head = k >= 1 ? p.substr(0, k - 1) : std::string();
    abbreviatedprognv = fixed_field::fit(head + p.substr(k + phrase.size()), width);
    return;
  }
  // The interpreter's form "<name Version number Month year>".
  std::vector<std::string> words;
  std::string cur;
  // Angle brackets become words of their own: "<Name Version 5.1 May 2001>" splits into "<",
  // "Name", "Version", "5.1", "May", "2001" and ">". The fixed positions tested below rely on
  // this; a name containing a blank shifts them, and the full identity is kept.
  for (char c : p) {
    if (c == ' ' || c == '<' || c == '>') {
      if (!cur.empty()) words.push_back(cur);
      cur.clear();
      if (c != ' ') words.emplace_back(1, c);
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) words.push_back(cur);
  if (words.size() < 6) return;
  // Tests whether a word reads as a number; the value and message are dropped, and the result uses
  // the word's own text.
  const auto number = [&](const std::string& w, bool& ok) {
    float v = 0.0f;
    std::string e;
    qdchtr(w, ok, v, e);
  };
  if (words[2] != "Version") return;
  bool ok = false;
  number(words[3], ok);
  if (!ok) return;
  bool found = false;
  std::string mon(3, ' ');
  ssmnth(words[4], found, mon, errmes);
  number(words[5], ok);
  if (!ok || words[5].size() != 4) return;
  // The example above ends as "<Name v5.1 May 2001>".
  abbreviatedprognv =
      fixed_field::fit("<" + words[1] + " v" + words[3] + " " + mon + " " + words[5] + ">", width);
}

void mzipnv(std::string_view caller, std::string_view prognv, int32_t axtun, std::string& informativeprognv,
            std::string& errmes) {
  static constexpr std::string_view rname = "MZIPVN";
  qd_callinfo::trace_scope trace(rname);
  // Made before the first check that can stop, so that echo is off while the table file is read.
  echo_mode_guard echo(errmes);
  check_caller(rname, caller, errmes);
  std::string ab(70, ' ');
  abtpnv(caller, prognv, ab, errmes);
  // The compiler always writes it: a table file without it is damaged.
  if (!har_files::file_has_header(axtun, "TSFN")) {
    read_write_error_handler::set_error_info(axtun, "TSFN");
    read_write_error_handler::stop_damaged(rname, "Did not find TSFN on file");
  }
  // The first element is the MXI file's name and the second the STI file's; a blank second one
  // means that no STI file was used.
  std::vector<std::string> tsfn(2, std::string(256, ' '));
  std::string lname(70, ' ');
  getcvc(axtun, "TSFN", tsfn, 2, 1, 2, 256, lname, errmes);
  const std::string mxi = rtrim_copy(tsfn[0]), sti = rtrim_copy(tsfn[1]);
  // Kept at its full length for the rest of the program, apart from the short form made below.
  mzbas1::mzbas1_vars.mxifilename = tsfn[0];
  qd_output::qd_to_out('t', 0, "[MERIX file used here is \\\\b\"", mxi, "\".]");
  if (!sti.empty())
    qd_output::qd_to_out('t', 0, "[MERIX STI file used here is \\\\b\"", sti, "\".]");
  else
    qd_output::qd_to_out_1('t', 0, "[No MERIX STI file used when MERIX was run.]");

  std::string mxishort(512, ' '), stishort(512, ' ');
  qdshfn(mxi, mxishort, errmes);
  if (!sti.empty()) qdshfn(sti, stishort, errmes);
  const std::string abt = rtrim_copy(ab), ms = rtrim_copy(mxishort), ss = sti.empty() ? "" : rtrim_copy(stishort);
  const auto L = static_cast<int32_t>(std::max<size_t>(1, abt.size()));
  const auto T = static_cast<int32_t>(std::max<size_t>(1, ms.size()));
  const auto S = static_cast<int32_t>(ss.size());
  std::string result = abt;
  // A generated program's identity longer than 60 characters gets file names added when they fit
  // in full, but not shortened ones.
  const bool mz_long = caller == "mz" && L > 60;
  if (S == 0) {
    // The blank and two brackets take 3 of the 70 characters, which leaves 67. With L = 50 and T =
    // 30 the name is fitted into 17, and 50 + 3 + 17 = 70.
    if (L + T <= 67) {
      result = abt + " [" + ms + "]";
    } else if (!mz_long && 67 - L > 1) {
      result = abt + " [" + fitted(ms, 67 - L, errmes) + "]";
    }
  } else if (L + T + S <= 66) {
    result = abt + " [" + ms + "," + ss + "]";
  } else if (!mz_long) {
    // The 9 covers the blank, brackets, comma and the 5 characters of "<sti>": this branch needs
    // room for the whole MXI name beside at least that marker.
    if (L + T + 9 <= 70) {
      // The room left for the STI name: L = 30 and T = 20 leave 16, while L = 40 and T = 20 leave
      // 6, too few, and "<sti>" stands in for a total of 69.
      const int32_t m = 66 - L - T;
      if (m > 9) {
        result = abt + " [" + ms + "," + fitted(ss, m, errmes) + "]";
      } else {
        qd_output::qd_to_out_1('t', 0, " MZIPNV: index #4");
        result = abt + " [" + ms + "," + "<sti>]";
      }
    } else if (61 - L > 1) {
      result = abt + " [" + fitted(ms, 61 - L, errmes) + "," + "<sti>]";
    }
  }
  // An empty string passed in asks for 70 characters; otherwise its length on entry sets the
  // width.
  informativeprognv = fixed_field::fit(result, informativeprognv.empty() ? 70 : informativeprognv.size());
}

// Command-file parameters, the new Command file and root names.
#include "command_file/cmf_params.h"

#include <algorithm>

#include "files/terminal_input.h"
#include "command_file/cmf_state.h"
#include "command_file/file_guard.h"
#include "command_file/qdcm.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/units.h"
#include "manref/qdmanref.h"

using qd_callinfo::trace_scope;
using fixed_field::len_trim;
using fixed_field::rtrim;
using qdcm::put_out;
using qdcm::quoted;

namespace {

constexpr int32_t line_len = qdcm::cmf_line_length;
constexpr int32_t max_kept = 500;
// A value that brings back its own token would be put in again and again; a line never
// takes more replacements than this.
constexpr int32_t max_replacements_per_line = 1024;

std::string fit_text(std::string_view s, int32_t width) {
  std::string r(s.substr(0, std::min<size_t>(s.size(), static_cast<size_t>(width))));
  r.resize(static_cast<size_t>(width), ' ');
  return r;
}


// Length of the part of the line before its comment.
int32_t kept_length(std::string_view line, std::string& errmes) {
  std::string copy(line.substr(0, static_cast<size_t>(std::max(1, len_trim(line)))));
  int32_t kept = 0;
  qdisex(copy, kept, errmes);
  return kept;
}

void too_long_message(std::string_view line) {
  qd_output::qd_to_out('t', 0, "\\\\n %% This line of the new Command file is too long.\\\\n  At most ", "500",
                       " characters are allowed in each line.\\\\n The line in question begins with:");
  qd_output::qd_to_out('t', 0, "  ", rtrim(line.substr(0, std::min<size_t>(line.size(), 500))));
}

// A new unit named unit_name opened formatted on path with status; a failure stops the run.
int32_t open_command_file(std::string_view unit_name, std::string_view path, std::string_view status,
                          std::string_view failure, std::string& errmes) {
  int32_t unit = 0;
  qduni2("new", unit, unit_name, errmes);
  bool ok = false;
  opflpn(unit, path, status, "formatted", ok, errmes);
  if (!ok) stops::stop_as_given(stops::routine{"MZRWCMF"}, errmes, failure, termination::error_class::user);
  return unit;
}

}  // namespace

void mzrwcmf(std::string_view thiscmfname, std::string& newcmfname, std::string& errmes) {
  trace_scope trace("MZRWCMF");
  mzbas1::mzbas1_vars.newcmffilewritten = false;
  std::fill(newcmfname.begin(), newcmfname.end(), ' ');
  const std::string name(rtrim(thiscmfname));

  int32_t cmfun = open_command_file("CMFUN ", name, "old", "E-Could not open original Command file", errmes);

  // Count the records, then read them again.
  const auto read_error = [&](int iostat) {
    errmes = "E--READ ERROR";
    termination::stop(termination::routine{"MZRWCMF"}, errmes, termination::error_class::read, iostat, cmfun);
  };
  int32_t nrec = 0;
  std::string rec;
  for (;;) {
    const int st = unit_io::read_line(cmfun, rec);
    if (st == unit_io::iostat_end) break;
    if (st != unit_io::iostat_ok) read_error(st);
    ++nrec;
  }
  qdrew(cmfun, errmes);
  qdcm::qdalcmfl(nrec, errmes);
  auto& qdcm_state = qdcm::state;
  qdcm_state.numcmflines = 0;

  bool token_found = false, token_before_comment = false;
  for (int32_t r = 1; r <= nrec; ++r) {
    const int st = unit_io::read_line(cmfun, rec);
    if (st != unit_io::iostat_ok) read_error(st);
    // A Command file saved by an editor as UTF-8 may begin with the byte-order mark.
    if (r == 1 && std::string_view(rec).starts_with("\xEF\xBB\xBF")) rec.erase(0, 3);
    std::string line = fit_text(rec, line_len);
    // A line is read up to its 512th character; statement text beyond it is lost, which
    // the errors that follow would not tell.
    if (len_trim(rec) > line_len && kept_length(rec, errmes) > line_len)
      qd_output::qd_to_out('t', 0, "\\\\n %%WARNING. Line ", std::to_string(r), " of the Command file ", quoted(name),
                           " has ", std::to_string(len_trim(rec)), " characters: only its first ",
                           std::to_string(line_len), " are read.");
    if (kept_length(line, errmes) > max_kept) {
      too_long_message(line);
      qdmanref::manreftt("qdd3.2.7", "[See Section 2.7 of QDD-3.]", errmes);
      stops::stop_as_given(stops::routine{"MZRWCMF"}, errmes, "E-Line too long", termination::error_class::user);
    }
    int32_t n = std::max(1, len_trim(line));
    bool runaway = false;
    for (int32_t count = 0;; ++count) {
      const size_t at = std::string_view(line).substr(0, static_cast<size_t>(n)).rfind("<p");
      if (at == std::string_view::npos) break;
      const size_t digit_at = at + 2, close_at = at + 3;
      if (digit_at >= line.size() || line[digit_at] < '0' || line[digit_at] > '9') break;
      if (close_at >= line.size() || line[close_at] != '>') break;
      if (count == max_replacements_per_line) {
        runaway = true;
        break;
      }
      token_found = true;
      if (static_cast<int32_t>(at) < kept_length(line, errmes)) token_before_comment = true;
      const int d = line[digit_at] - '0';
      const int32_t p = mzbas1::mzbas1_vars.lencmfparam[static_cast<size_t>(d)];
      if (mzbas1::mzbas1_vars.cmfparamset[static_cast<size_t>(d)] && p >= 1) {
        const std::string value =
            mzbas1::mzbas1_vars.cmfparam[static_cast<size_t>(d)].substr(0, static_cast<size_t>(std::min(p, line_len)));
        line.replace(at, 4, value);
        n = std::min(n + p - 4, line_len);
      } else {
        line.erase(at, 4);
        n = n - 4;
      }
      line = fit_text(line, line_len);
      n = std::max(n, 1);
    }
    if (runaway || kept_length(std::string_view(line).substr(0, static_cast<size_t>(n)), errmes) > max_kept) {
      too_long_message(line);
      qd_output::qd_to_out('t', 0,
                           "\\\\n [This new Command file was produced by inserting command-line parameter values    "
                           "into the original Command file\\\\b ",
                           quoted(name), ".]");
      qd_output::qd_to_out('t', 0, " \\\\n It is your responsibilty to modify the original \\\\n  Command file so "
                           "that this does not happen.\\\\n Remember that each statement (ending with ",
                           quoted(";"), ") can \\\\n  be split over several lines of the file.");
      qdmanref::manreftt("cmfparm", "", errmes);
      stops::stop_as_given(stops::routine{"MZRWCMF"}, errmes,
                           "E-New Line too long after command-line parameter substitution",
                           termination::error_class::user);
    }
    if (++qdcm_state.numcmflines > qdcm_state.dimcmflines)
      stops::stop_as_given(stops::routine{"MZRWCMF"}, errmes, "E-DimCMFLines too small",
                           termination::error_class::program);
    qdcm_state.cmflines[static_cast<size_t>(qdcm_state.numcmflines)] =
        fit_text(line.substr(0, static_cast<size_t>(n)), line_len);
  }

  std::string newname;
  if (mzbas1::mzbas1_vars.newcmfsetcommandline) {
    const std::string given(rtrim(mzbas1::mzbas1_vars.newcmfnamecommandline));
    const size_t m = given.size();
    bool ends_cmf = false;
    if (m >= 4) iccheq(std::string_view(given).substr(m - 4), ".cmf", ends_cmf, errmes);
    if (m <= 1) {
      newname = (m == 1 ? given : std::string(" ")) + ".cmf";
    } else if (m <= 3) {
      newname = given + ".cmf";
    } else if (ends_cmf) {
      newname = given;
    } else if (m <= 508) {
      newname = given + ".cmf";
    } else {
      qd_output::qd_to_out('t', 0, "\\\\n %% Command-line -newcmf=filename too long, cannot add ", quoted(".cmf"),
                           " file extension.");
      qdmanref::manreftt("newcmf", "", errmes);
      stops::stop_as_given(stops::routine{"MZRWCMF"}, errmes, "E-newcmf=filename too long",
                           termination::error_class::user);
    }
    // Writing over the file being read (or another file of the run) would lose it.
    if (same_existing_file(newname, name)) {
      qd_output::qd_to_out('t', 0, "\\\\n %% Command-line -newcmf=", newname, " names the Command file ", quoted(name),
                           "\\\\n  that is being read. Please choose another name for the new Command file.");
      stops::stop_as_given(stops::routine{"MZRWCMF"}, errmes, "E-newcmf= names the Command file being read",
                           termination::error_class::user);
    }
    refuse_run_file("MZRWCMF", "new Command file", newname, errmes);
    int32_t nwun = open_command_file("NWCMF ", newname, "new", "E-Could not open new Command file", errmes);
    for (int32_t i = 1; i <= qdcm_state.numcmflines; ++i) {
      const std::string_view l = rtrim(qdcm_state.cmflines[static_cast<size_t>(i)]);
      const int st = unit_io::write_line(nwun, l.empty() ? std::string_view(" ") : l);
      if (st != unit_io::iostat_ok) {
        errmes = "E--WRITE ERROR";
        termination::stop(termination::routine{"MZRWCMF"}, errmes, termination::error_class::write, st, nwun);
      }
    }
    clseq(cmfun, "keep", errmes);
    clseq(nwun, "keep", errmes);
    qdunit("end", nwun, errmes);
    mzbas1::mzbas1_vars.newcmffilewritten = true;
    put_out(newcmfname, newname);
  } else {
    clseq(cmfun, "keep", errmes);
  }

  if (token_found) {
    qd_output::qd_to_out('t', 0, "\\\\n [Have translated parameters <px> occurring in the original Command file \\\\b",
                         quoted(name), ".]\\\\n");
    if (!token_before_comment)
      qd_output::qd_to_out_1('t', 0, " [No such parameters were found in non-comment parts of the file.]");
  }
  if (mzbas1::mzbas1_vars.newcmffilewritten) {
    qd_output::qd_to_out('t', 0, "New Command file (contains translated parameters passed in) is: \\\\b   ", newname);
    qd_output::qd_to_out_1('t', 0, " [Will now proceed as if this were the original CMF file.]");
    if (!token_found)
      qd_output::qd_to_out('t', 0, " %% INFORMATION. Did not find any parameters <px> in\\\\n  the original Command file \\\\b",
                           quoted(name), ".");
  }
  qdunit("end", cmfun, errmes);
}

void mzcmrt2(std::string_view cmffilenametouse, bool& cmrtok, std::string& cmroot, int32_t& lcmroot,
             std::string& errmes) {
  trace_scope trace("MZCMRT2");
  cmrtok = false;
  std::fill(cmroot.begin(), cmroot.end(), ' ');
  lcmroot = 0;
  const int32_t n = std::max(1, len_trim(cmffilenametouse));
  if (n <= 4 || static_cast<int32_t>(cmffilenametouse.size()) < n) return;
  bool eq = false;
  iccheq(cmffilenametouse.substr(static_cast<size_t>(n - 4), 4), ".cmf", eq, errmes);
  if (!eq) return;
  const std::string_view root = cmffilenametouse.substr(0, static_cast<size_t>(n - 4));
  if (!cmroot.empty() && root.size() > cmroot.size())
    stops::stop_as_given(stops::routine{"MZCMRT2"}, errmes, "E-CMROOT not long enough",
                         termination::error_class::program);
  cmrtok = true;
  put_out(cmroot, root);
  lcmroot = n - 4;
}

void mzcmrt(bool& cmrtok, std::string& cmroot, int32_t& lcmroot, std::string& errmes) {
  trace_scope trace("MZCMRT");
  mzcmrt2(qdbas1_cmdline.cmdfil, cmrtok, cmroot, lcmroot, errmes);
}

void mzecmf(std::string& thisfilename, std::string& errmes) {
  trace_scope trace("MZECMF");
  bool ok = false;
  std::string root(512, ' ');
  int32_t lroot = 0;
  mzcmrt(ok, root, lroot, errmes);
  qdreps("cmf", ok, root, thisfilename, errmes);
}

void qdreps(std::string_view repkey, bool repok, std::string_view repstr, std::string& string,
            std::string& errmes) {
  trace_scope trace("QDREPS");
  qdomq(string, errmes);
  if (string.find('<') == std::string::npos) return;
  const int32_t n = std::max(1, len_trim(string));
  if (n > 1024)
    stops::stop_as_given(stops::routine{"QDREPS"}, errmes, "E-NEWSTR not long enough",
                         termination::error_class::program);
  const std::string_view key = rtrim(repkey);
  const std::string_view rep = len_trim(repstr) > 0 ? rtrim(repstr) : repstr.substr(0, std::min<size_t>(1, repstr.size()));
  const int32_t declared = static_cast<int32_t>(string.size());
  const int32_t lkey = static_cast<int32_t>(key.size());
  std::string out;
  for (int32_t i = 1; i <= n;) {
    const char c = string[static_cast<size_t>(i - 1)];
    bool is_key = false;
    if (c == '<' && i + lkey < declared) {
      bool eq = false;
      iccheq(std::string_view(string).substr(static_cast<size_t>(i), static_cast<size_t>(lkey)), key, eq, errmes);
      is_key = eq && string[static_cast<size_t>(i + lkey)] == '>';
    }
    if (is_key) {
      if (!repok) {
        bool is_cmf = false;
        icceq2(key, "cmf", is_cmf, errmes);
        if (is_cmf) {
          qd_output::qd_to_out('t', 0, "\\\\n %% You are not allowed to use ", quoted("<cmf>"),
                               " as a replacement string in your\\\\n  Command file since its name does not end with ",
                               quoted(".cmf"), "\\\\n");
          stops::stop_as_given(stops::routine{"QDREPS"}, errmes, "E-<cmf> replacement not allowed here",
                               termination::error_class::user);
        }
        stops::stop_as_given(stops::routine{"QDREPS"}, errmes, "E-REPOK is false", termination::error_class::user);
      }
      incpar(static_cast<int32_t>(out.size() + rep.size()), 1024, "SIZE OF NEWSTR IN QDREPS", errmes);
      out.append(rep);
      i += lkey + 2;
    } else {
      incpar(static_cast<int32_t>(out.size() + 1), 1024, "SIZE OF NEWSTR IN QDREPS", errmes);
      out.push_back(c);
      ++i;
    }
  }
  fixed_field::assign(string, out);
}

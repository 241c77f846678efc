// The opening headers of new result files: the history lines (file kind, program, date, method)
// and the copy of the model compilation's texts.
#include "simulation/opening_headers.h"

#include <algorithm>
#include <vector>

#include "command_file/cmf_state.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/closing.h"
#include "files/dates_times.h"
#include "files/file_open.h"
#include "files/units.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/creation_info.h"
#include "header_array/file_form.h"
#include "header_array/har_files.h"
#include "header_array/model_identity.h"
#include "header_array/text_copies.h"
#include "simulation/echo_off.h"

namespace opening_headers {

namespace {

using fixed_field::rtrim;

// Both the limit that add checks and the fixed number of lines handed to wrhist, so the two uses
// must stay equal.
constexpr int32_t mmhist = 20;
constexpr size_t line_width = 60;

// Called only for the step-count line, so a run of Johansen's method never has its method word
// checked here.
std::string method_phrase(std::string_view method, std::string& errmes) {
  const std::string_view m = rtrim(method);
  if (m == "euler") return "Euler's method.";
  if (m == "midpt") return "the midpoint method.";
  if (m == "gragg") return "Gragg's method.";
  stops::stop_as_given(stops::routine{"MZWHS"}, errmes, "E-Unexpected METHOD", termination::error_class::program);
}

}  // namespace

// Builds the lines in file order through add, which keeps the limit and the width; mzwhs then only
// chooses how to write them. An unexpected ftype stops before a line is made.
std::vector<std::string> history_lines(std::string_view ftype, std::string_view prognv, std::span<const int32_t> mstsl,
                                       std::string_view method, std::string_view command_file, std::string& errmes) {
  std::string tmdate(40, ' ');
  qdtdc(tmdate, errmes);
  const std::string_view t = rtrim(ftype);
  std::string kind;
  bool simulation_line = false;
  if (t == "header" || t == "text") {
    kind = "updated data";
    simulation_line = true;
  } else if (t == "eq4") {
    kind = "Equations";
  } else if (t == "slc") {
    kind = "SLC";
  } else if (t == "sl4") {
    kind = "Solution";
    simulation_line = true;
  } else {
    stops::stop_as_given(stops::routine{"MZWHS"}, errmes, "E-Unexpected FTYPE: " + std::string(t),
                         termination::error_class::program);
  }
  std::vector<std::string> lines;
  const auto add = [&](const std::string& line) {
    // The number is checked before the line is added: the 21st line would ask for 21 against a
    // limit of 20.
    incpar(static_cast<int32_t>(lines.size()) + 1, mmhist, "MMHIST in TGWHS ", errmes);
    lines.push_back(fixed_field::fit(line, line_width));
  };
  add("This " + kind + " file was created ");
  add(" " + std::string(rtrim(tmdate)) + " by the program");
  const std::string_view pn = rtrim(prognv);
  // A blank program name keeps one character of its field instead of becoming empty.
  add("  " + std::string(pn.empty() ? prognv.substr(0, 1) : pn) + ".");
  if (simulation_line) {
    // Only a single calculation of one step is Johansen's; step counts 1,2 take the other branch.
    if (mstsl.size() == 1 && mstsl[0] == 1) {
      add("Simulation used Johansen's method.");
    } else {
      std::string steps;
      // Step counts 2, 4 and 6 with "gragg" give "2,4,6-step simulation using Gragg's method."
      for (size_t k = 0; k < mstsl.size(); ++k) steps += (k ? "," : "") + std::to_string(mstsl[k]);
      add("  " + steps + "-step simulation using " + method_phrase(method, errmes));
    }
  }
  bool iscmdf = false;
  qdcmdf(iscmdf, errmes);
  if (iscmdf) {
    std::string name(rtrim(command_file));
    if (name.empty()) name = command_file.substr(0, 1);
    // The words before the name and its two quotes take 19 characters, so 41 is the longest name
    // that fits a line of 60.
    if (name.size() <= 41) {
      add("Command file was \"" + name + "\"");
    } else {
      add("Command file was:");
      // A name of 130 characters takes three lines, of 60, 60 and 10; each counts towards the
      // limit of 20.
      for (size_t at = 0; at < name.size(); at += line_width) add(name.substr(at, line_width));
    }
  }
  return lines;
}

void mzwhs(int32_t lunit, std::string_view ftype, std::string_view prognv, std::span<const int32_t> mstsl,
           std::string_view method, std::string_view command_file, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZWHS");
  std::vector<std::string> lines = history_lines(ftype, prognv, mstsl, method, command_file, errmes);
  // Taken before the padding below, so wrhist receives the number of real lines beside the full
  // block of 20.
  const auto nhist = static_cast<int32_t>(lines.size());
  if (rtrim(ftype) != "text") {
    lines.resize(mmhist, std::string(line_width, ' '));
    wrhist(lunit, mmhist, lines, nhist, errmes);
    return;
  }
  qd_output::qd_to_out_1('f', lunit, " ");
  // Each line gets the comment mark "!", and a blank line stands on either side of the block.
  for (const std::string& l : lines) qd_output::qd_to_out('f', lunit, " ! ", rtrim(l));
  qd_output::qd_to_out_1('f', lunit, " ");
}

void copy_compilation_texts(int32_t target, int32_t axtun, bool iscmdf, std::string_view command_file,
                            std::string& errmes, bool simulation, std::span<const int32_t> others) {
  // A named local, so it lives until the function returns, on the early return too.
  const header_echo_off quiet;
  std::vector<int32_t> all{target};
  all.insert(all.end(), others.begin(), others.end());
  // The texts copied by qdtrhd go on target alone; the headers written in the loops over `all` go
  // on the other files as well.
  if (har_files::file_has_header(axtun, "WNFL")) qdtrhd("WNFL", axtun, target, errmes);
  if (simulation && har_files::file_has_header(axtun, "STFL")) qdtrhd("STFL", axtun, target, errmes);
  bool found = false;
  std::string tmdate(40, ' '), lname(70, ' ');
  rdtmdt(axtun, "unformatted", "DTXT", found, tmdate, lname, errmes);
  // The time stamp is the one text that must be there: the other headers are looked for first and
  // passed over when absent.
  if (!found)
    stops::stop_as_given(stops::routine{"MZONDF"}, errmes, "E-Time/date stamp not found on AXT/KVT file",
                         termination::error_class::program);
  for (int32_t unit : all) wrtmdt(unit, "unformatted", tmdate, "XXTT", "when MERIX created MIN,AXT/KVT files", errmes);
  if (har_files::file_has_header(axtun, "TSFN")) {
    std::vector<std::string> names(2, std::string(256, ' '));
    std::string tlname(70, ' ');
    getcvc(axtun, "TSFN", names, 2, 1, 2, 256, tlname, errmes);
    for (int32_t unit : all) putcv(unit, "TSFN", names, 2, 1, 2, 256, tlname, errmes);
  }
  if (!iscmdf) return;
  // The Command file's text: skipped without a message when it cannot be opened again.
  int32_t xun = 0;
  qduni2("new", xun, "XCMFUN", errmes);
  bool opened = false, echo_openings = true;
  std::string local(70, ' ');
  // The current echo setting is saved here and put back after the opening. The calls report into
  // local, so a Command file that cannot be opened leaves no message in errmes.
  qdefo(echo_openings, local);
  qdsefo(false, local);
  opflpn(xun, rtrim(command_file), "old", "formatted", opened, local);
  qdsefo(echo_openings, local);
  if (opened) {
    bool headfd = false;
    int32_t totlin = 0;
    qddt4b("ttoha", xun, target, 512, "CMDF", headfd, totlin, errmes);
    clseq(xun, "keep", errmes);
  }
  // The unit is given back whether or not the file was opened.
  qdunit("end", xun, errmes);
  // Reached after a failed opening too, so the name is recorded even when the text is not.
  const std::vector<std::string> cmfn{fixed_field::fit(command_file, 256)};
  for (int32_t unit : all) putcv(unit, "CMFN", cmfn, 1, 1, 1, 256, "Name of the Command file", errmes);
}

void write_identity_headers(int32_t unit, std::string_view writetype, std::string_view kind,
                            std::string_view prname, std::string& errmes) {
  // qdflwt and qdflnb are handed variables, not constants, hence the local copies of the write
  // type and of the 4.
  std::string wt(writetype);
  qdflwt("wr", unit, wt, errmes);
  int32_t blanks = 4;
  qdflnb("wr", unit, blanks, errmes);
  const std::string k(kind);
  const std::vector<std::string> name{fixed_field::fit(prname, 6)};
  putcv(unit, "XXPG", name, 1, 1, 1, 6, "Program which created this " + k + " file", errmes, false);
  qdwpri(unit, errmes);
  const std::vector<int32_t> version{1};
  putiv(unit, "XXVN", version, 1, 1, 1, 1, k + " file Version number", errmes);
}

void write_program_headers(int32_t unit, const program_run& program, std::string& errmes) {
  const header_echo_off quiet;
  // An absent path or folder is written as "<not known>", so PGNM and WDIR are on the file in
  // either case.
  const auto known = [](std::optional<std::string_view> text) {
    return text ? fixed_field::fit(*text, 2048) : std::string("<not known>");
  };
  putcsha(known(program.program_path), unit, "PGNM", "Full path name of program which wrote this file", 128, errmes);
  putcsha(known(program.working_folder), unit, "WDIR", "Working directory when this file was written", 128, errmes);
  // The header holds 10 pieces of 128 characters; the rest of a longer command line is left
  // off, and the terminal says so, rather than the header writer refusing the whole file.
  constexpr size_t room = 10 * 128;
  // Trailing blanks are removed before the length is measured, so padding alone cannot cause a
  // cut.
  std::string line(rtrim(program.command_line));
  if (line.size() > room) {
    // Said before the cut, while the full length is still known: a line of 1300 characters is
    // reported as 1300 and then keeps its first 1280.
    qd_output::qd_to_out('t', 0, " %% The command line has ", std::to_string(line.size()),
                         " characters: header CMDL keeps its first ", std::to_string(room), ".");
    termination::qdwrn("in", 1);
    line.resize(room);
  }
  putcsha(line, unit, "CMDL", "Command line when this file was written", 128, errmes);
}

}  // namespace opening_headers

// The main program's own command-line words: Command-file parameters, the new Command
// file, run-option overrides, debug options and the servant start.
#include <algorithm>
#include <array>
#include <vector>

#include "command_file/cmf_state.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/dates_times.h"
#include "model_program/main_program.h"
#include "model_program/main_program_state.h"
#include "model_tables/mslave.h"
#include "servants/servant_files.h"

namespace {

using fixed_field::lower;

constexpr std::string_view rname = "MZPROG";

struct word_fields {
  std::string word;  // as typed
  bool dash = false, hasequals = false;
  std::string key, value;
  bool isint = false;
  int32_t intval = 0;
};

// An integer value or the stop "E-<name> string not a positive integer".
int32_t integer_value(const word_fields& w, std::string_view name, std::string& errmes) {
  if (!w.isint)
    stops::stop(stops::routine{rname}, errmes, "E-" + std::string(name) + " string not a positive integer",
                termination::error_class::user);
  return w.intval;
}

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

// Servant start: this run does calculation k of a master's simulation in `folder`: its
// names in the folder, its Running file, its Command file and LOG file there, no recovery.
void servant_start(char k, std::string_view folder, std::string& errmes) {
  auto& cs = command_line_settings;
  cs.thisslavekmstsl = k - '0';
  mslave::thisslavekmstsl = cs.thisslavekmstsl;
  mslave::isslave = true;
  termination_types::activate_error_handling("IsSlave");
  cs.thisslaveworkdir = fixed_field::fit(folder, 512);
  mslave_methods::servant_own_names(folder, errmes);
  mslave_methods::writeslaverunningfile(errmes);
  std::string tmdate(40, ' ');
  qdtdc(tmdate, errmes);
  out(" [Servant Running file created " + std::string(fixed_field::trim(tmdate)) + ".]");
  mslave_roles.thisslavelogfile = fixed_field::fit(mslave::thisslavelogfile, 512);
  qdbas1_cmdline.cmfcml = true;
  qdbas1_cmdline.cmdfil = fixed_field::fit(mslave::thisslavecmffile, 512);
  qdsrec(false, errmes);
}

void take_word(const word_fields& w, std::string& errmes) {
  auto& cs = command_line_settings;
  auto& mz = mzbas1::mzbas1_vars;
  const std::string key(fixed_field::rtrim(w.key));
  const std::string_view value = w.value;

  // Command-file parameter: "p" and one digit.
  bool isdigit = false;
  if (key.size() == 2 && key[0] == 'p') qdisdg(key[1], isdigit, errmes);
  if (isdigit) {
    if (fixed_field::rtrim(value).empty()) {
      out("%% Expecting \"=\" when using command-line parameters, for example -p1=10.5.");
      stops::stop(stops::routine{rname}, errmes, "E-Expecting \"=\" when using command-line parameters",
                  termination::error_class::user);
    }
    int32_t d = -1;
    qdchti(key.substr(1, 1), d, errmes);
    if (d < 0 || d > 9)
      stops::stop(stops::routine{rname}, errmes, "E-Expect TMPI3 between 0 and 9", termination::error_class::program);
    const auto i = static_cast<size_t>(d);
    mzbas1::mzbas1_vars.cmfparam[i] = fixed_field::fit(value, 512);
    mzbas1::mzbas1_vars.cmfparamset[i] = true;
    mzbas1::mzbas1_vars.lencmfparam[i] = static_cast<int32_t>(w.word.size()) - 4;
    return;
  }

  const auto face = [&](bool& set, int32_t& val, std::string_view label) {
    set = true;
    val = w.isint ? w.intval : -1;
    out(" [Set " + std::string(label) + "=" + std::to_string(val) + " on command line]");
  };

  if (key == "newcmf") {
    mzbas1::mzbas1_vars.newcmfsetcommandline = true;
    mzbas1::mzbas1_vars.newcmfnamecommandline = fixed_field::fit(value, 512);
  } else if (key == "si") {
    cs.numsubintcommandline = integer_value(w, "si", errmes);
    cs.numsubintsetcommandline = true;
  } else if (key == "meth") {
    cs.solutionmethodsetcommandline = true;
    cs.solutionmethodcommandline = fixed_field::fit(value, 6);
  } else if (key == "shm" || key == "aafllast" || key == "likeserv1" || key == "likeserv2") {
    // accepted, no effect
  } else if (key == "nrp") {
    cs.request_no_pivot_reuse = true;
  } else if (key == "aa") {
    cs.automaticaccuracysetcommandline = true;
  } else if (key == "ap") {
    const std::string_view v = fixed_field::rtrim(value);
    bool ok = false;
    float r = 0.0f;
    std::string e;
    qdchtr(std::string(value.substr(0, std::max<size_t>(1, v.size()))), ok, r, e);
    if (!ok)
      stops::stop(stops::routine{rname}, errmes, "E-ap string not a positive integer", termination::error_class::user);
    cs.autaccpercentsetcommandline = true;
    cs.autaccpercentcommandline = r;
  } else if (key == "af") {
    cs.autaccfigurescommandline = integer_value(w, "af", errmes);
    cs.autaccfiguressetcommandline = true;
  } else if (key == "ac") {
    cs.autacccriterionsetcommandline = true;
    cs.autacccriterioncommandline = fixed_field::fit(value, 10);
  } else if (key == "minvf") {
    face(mz.minvfacesetcommandline, mz.minvfaceintcommandline, "MinVFaceInt");
  } else if (key == "mindf") {
    face(mz.mindfacesetcommandline, mz.mindfaceintcommandline, "MinDFaceInt");
  } else if (key == "minoallvf") {
    face(mz.minoallvfacesetcommandline, mz.minoallvfaceintcommandline, "MinOALLVFaceInt");
  } else if (key == "minoalldf") {
    face(mz.minoalldfacesetcommandline, mz.minoalldfaceintcommandline, "MinOALLDFaceInt");
  } else if (key.starts_with("aaflsi")) {
    if (key != "aaflsi" && key != "aaflsia")
      stops::stop(stops::routine{rname}, errmes, "E-Unexpected AAFLSI word:" + key, termination::error_class::user);
    integer_value(w, "aaflsi", errmes);
  } else if (key == "csifludexsi") {
    const int32_t n = integer_value(w, "csifludexsi", errmes);
    out(" [CSIFLUDEXSI set to " + std::to_string(n) + " (command line)]");
  } else if (key == "csiflud") {
    std::array<int32_t, 20> vals{};
    int32_t num = 0;
    bool ok = false;
    std::string e;
    qdpli(fixed_field::rtrim(value), 20, num, vals, ok, e);
    if (!ok || num != 2)
      stops::stop(stops::routine{rname}, errmes, "E-Expect two integers after \"-csiflud=\"",
                  termination::error_class::user);
    out(" [CSIFLUD set to KSINT=" + std::to_string(vals[0]) + ", KMSTSL=" + std::to_string(vals[1]) +
        " (command line)]");
  } else if (key == "tr") {
    cs.request_transpose = true;
  } else if (key == "m28") {
    cs.request_ma28 = true;
  } else if (key == "nosim") {
    cs.request_no_simulation = true;
  } else if (key == "nps") {
    cs.request_no_postsim = true;
  } else if (key == "udc") {
    cs.udcsetcommandline = true;
  } else if (key == "steps") {
    cs.stepssetcommandline = true;
    cs.stepscommandline = fixed_field::fit(value, 40);
  } else if (key == "msc") {
    cs.multistepcalcssetcommandline = true;
    cs.multistepcalcscommandline = fixed_field::fit(value, 6);
  } else if (key == "deb") {
    const int32_t n = integer_value(w, "deb", errmes);
    if (n < 1 || n > mzdebg::number_of_debug_options)
      stops::stop(stops::routine{rname}, errmes, "E-\"-deb=\" value out of range", termination::error_class::user);
    mzdebg::debg[static_cast<size_t>(n)] = true;
    out("[DEBG(" + std::to_string(n) + ") set (from command line)]");
  } else if (key == "serv1" || key == "serv2") {
    main_settings.ismastersetcommandline = true;
    main_settings.numberslavessetcommandline = key == "serv1" ? 1 : 2;
  } else if (key.starts_with("servant")) {
    const char k = key.size() >= 8 ? key[7] : ' ';
    if (k != '1' && k != '2' && k != '3')
      stops::stop(stops::routine{rname}, errmes, "E-Unexpected -servantx on command line",
                  termination::error_class::user);
    if (!w.hasequals)
      stops::stop(stops::routine{rname}, errmes, "E-Expect \"=\" after -servantx on command line",
                  termination::error_class::user);
    servant_start(k, value, errmes);
  } else {
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected option on command line: " + key,
                termination::error_class::user);
  }
}

}  // namespace

void mz_command_line_words(std::string& errmes) {
  auto& cl = qdbas1_cmdline;
  const int32_t n = cl.pgnumotherwordscommandline;
  if (n == 0) return;
  const auto word_at = [&](int32_t i) {
    const auto idx = static_cast<size_t>(i);
    return cl.pgotherwordscommandline[idx].substr(
        0, static_cast<size_t>(std::clamp<int32_t>(cl.lenpgotherwordscmdline[idx], 0, 512)));
  };
  if (!cl.cmfcml && !lower(word_at(0)).starts_with("-servant"))
    stops::stop(stops::routine{rname}, errmes, "E-Options on command line allowed only if also have \"-cmf\"",
                termination::error_class::user);

  std::vector<word_fields> words(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    word_fields& w = words[static_cast<size_t>(i)];
    w.word = word_at(i);
    if (w.word.empty() || w.word[0] != '-') continue;
    w.dash = true;
    w.key = w.word.substr(1);
    const size_t eq = w.word.find('=');
    if (eq == std::string::npos) continue;
    w.hasequals = true;
    w.key = lower(w.word.substr(1, std::min<size_t>(eq - 1, 511)));
    w.value = w.word.substr(eq + 1);
    std::string e;
    qdctip(fixed_field::rtrim(w.value), w.isint, w.intval, e);
  }
  for (const auto& w : words)
    if (w.dash) take_word(w, errmes);

  std::vector<std::string> rest;
  for (const auto& w : words)
    if (!w.dash) rest.push_back(w.word);
  for (size_t i = 0; i < rest.size(); ++i) {
    cl.pgotherwordscommandline[i] = fixed_field::fit(rest[i], 512);
    cl.lenpgotherwordscmdline[i] = static_cast<int32_t>(rest[i].size());
  }
  cl.pgnumotherwordscommandline = static_cast<int32_t>(rest.size());
  const bool servant_ok = mslave::isslave && (rest.empty() || (rest.size() == 2 && rest[0] == "2>"));
  if (!rest.empty() && !servant_ok)
    stops::stop(stops::routine{rname}, errmes, "E-Found unknown options on command line",
                termination::error_class::user);
}

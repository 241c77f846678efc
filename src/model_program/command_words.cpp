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
#include "servants/servant_side.h"

namespace {

using fixed_field::lower;

// Turns the command-line words left over for the main program into settings. mz_command_line_words
// splits every word into key and value, hands those starting with a dash to take_word in the order
// typed, and writes the remaining words back to the shared list. take_word stores each option in
// the settings of the area that uses it, usually with a flag saying that it came from the command
// line. A servant word goes on to servant_start, which sets up the whole run as a servant. Unknown
// options and unexpected leftovers stop the run.
constexpr std::string_view rname = "MZPROG";

// One word taken apart. A word without "=" keeps an empty value and isint false, so options that
// need an integer refuse it.
struct word_fields {
  std::string word;  // as typed
  bool dash = false, hasequals = false;
  std::string key, value;
  bool isint = false;
  int32_t intval = 0;
};

// An integer value or the stop "E-<name> string not a positive integer".
int32_t integer_value(const word_fields& w, std::string_view name, std::string& errmes) {
  // Tests only that the value was read as an integer. Limits on its size are left to the caller,
  // as "deb" does.
  if (!w.isint)
    stops::stop(stops::routine{rname}, errmes, "E-" + std::string(name) + " string not a positive integer",
                termination::error_class::user);
  return w.intval;
}

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

// Servant start: this run does calculation k of a master's simulation in `folder`: its
// names in the folder, its master's token, its Running file, its Command file and LOG file
// there, no recovery.
void servant_start(char k, std::string_view folder, std::string& errmes) {
  // The caller has already limited k to '1', '2' or '3', so this gives 1 to 3. The number is kept
  // both in the settings and in mslave.
  command_line_settings.thisslavekmstsl = k - '0';
  mslave::thisslavekmstsl = command_line_settings.thisslavekmstsl;
  // Also read at the end of mz_command_line_words, where it lets a servant keep two leftover
  // words.
  mslave::isslave = true;
  termination_types::activate_error_handling("IsSlave");
  command_line_settings.thisslaveworkdir = fixed_field::fit(folder, 512);
  // Has to come early, because the LOG and Command file names taken from mslave further down
  // belong to this folder.
  mslave_methods::servant_own_names(folder, errmes);
  // Its master's token, which its files carry back; a servant of a master that has ended
  // stops here.
  take_master_of_job(errmes);
  mslave_methods::writeslaverunningfile(errmes);
  mslave_methods::check_servant_digests(errmes);
  std::string tmdate(40, ' ');
  qdtdc(tmdate, errmes);
  out(" [Servant Running file created " + std::string(fixed_field::trim(tmdate)) + ".]");
  mslave_roles.thisslavelogfile = fixed_field::fit(mslave::thisslavelogfile, 512);
  // Makes the run look as if "-cmf" had been given with the servant's own Command file. That is
  // why a leading servant word is excused from the "-cmf" test.
  qdbas1_cmdline.cmfcml = true;
  qdbas1_cmdline.cmdfil = fixed_field::fit(mslave::thisslavecmffile, 512);
  qdsrec(false, errmes);
}

// Acts on one word that starts with a dash. Command-file parameters are tried first; after that
// the key must match one of the options below or the run stops.
void take_word(const word_fields& w, std::string& errmes) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  const std::string key(fixed_field::rtrim(w.key));
  const std::string_view value = w.value;

  // Command-file parameter: "p" and one digit.
  bool isdigit = false;
  // The length test keeps longer keys that begin with 'p' out of this branch and makes key[1]
  // valid.
  if (key.size() == 2 && key[0] == 'p') qdisdg(key[1], isdigit, errmes);
  if (isdigit) {
    // Catches both a missing "=" and a value of blanks only.
    if (fixed_field::rtrim(value).empty()) {
      out("%% Expecting \"=\" when using command-line parameters, for example -p1=10.5.");
      stops::stop(stops::routine{rname}, errmes, "E-Expecting \"=\" when using command-line parameters",
                  termination::error_class::user);
    }
    // Starts outside the valid range, so a conversion that leaves it untouched is caught by the
    // test below.
    int32_t d = -1;
    qdchti(key.substr(1, 1), d, errmes);
    if (d < 0 || d > 9)
      stops::stop(stops::routine{rname}, errmes, "E-Expect TMPI3 between 0 and 9", termination::error_class::program);
    const auto i = static_cast<size_t>(d);
    // Words are at most 512 characters long and four of them are the prefix, so the value fits its
    // field uncut.
    mzbas1::mzbas1_vars.cmfparam[i] = fixed_field::fit(value, 512);
    mzbas1::mzbas1_vars.cmfparamset[i] = true;
    // The four characters taken off are the dash, the 'p', the digit and the "=": "-p1=10.5" has 8
    // characters, which leaves 4 for "10.5". Trailing blanks in the word are counted.
    mzbas1::mzbas1_vars.lencmfparam[i] = static_cast<int32_t>(w.word.size()) - 4;
    return;
  }

  // Unlike integer_value, this accepts a word without an integer and stores -1 for it: "-minvf=2"
  // gives 2, "-minvf" gives -1. The flag is set either way.
  const auto face = [&](bool& set, int32_t& val, std::string_view label) {
    set = true;
    val = w.isint ? w.intval : -1;
    out(" [Set " + std::string(label) + "=" + std::to_string(val) + " on command line]");
  };

  if (key == "newcmf") {
    mzbas1::mzbas1_vars.newcmfsetcommandline = true;
    mzbas1::mzbas1_vars.newcmfnamecommandline = fixed_field::fit(value, 512);
  } else if (key == "si") {
    // The value is checked before the flag is set, so a refused word does not leave the option
    // marked as given.
    command_line_settings.numsubintcommandline = integer_value(w, "si", errmes);
    command_line_settings.numsubintsetcommandline = true;
  } else if (key == "meth") {
    command_line_settings.solutionmethodsetcommandline = true;
    command_line_settings.solutionmethodcommandline = fixed_field::fit(value, 6);
  } else if (key == "shm" || key == "aafllast" || key == "likeserv1" || key == "likeserv2") {
    // accepted, no effect
  } else if (key == "nrp") {
    command_line_settings.request_no_pivot_reuse = true;
  } else if (key == "aa") {
    command_line_settings.automaticaccuracysetcommandline = true;
  } else if (key == "ap") {
    const std::string_view v = fixed_field::rtrim(value);
    bool ok = false;
    float r = 0.0f;
    std::string e;
    qdchtr(std::string(value.substr(0, std::max<size_t>(1, v.size()))), ok, r, e);
    if (!ok)
      stops::stop(stops::routine{rname}, errmes, "E-ap string not a positive integer", termination::error_class::user);
    command_line_settings.autaccpercentsetcommandline = true;
    command_line_settings.autaccpercentcommandline = r;
  } else if (key == "af") {
    command_line_settings.autaccfigurescommandline = integer_value(w, "af", errmes);
    command_line_settings.autaccfiguressetcommandline = true;
  } else if (key == "ac") {
    command_line_settings.autacccriterionsetcommandline = true;
    command_line_settings.autacccriterioncommandline = fixed_field::fit(value, 10);
  } else if (key == "minvf") {
    face(mzbas1_vars.minvfacesetcommandline, mzbas1_vars.minvfaceintcommandline, "MinVFaceInt");
  } else if (key == "mindf") {
    face(mzbas1_vars.mindfacesetcommandline, mzbas1_vars.mindfaceintcommandline, "MinDFaceInt");
  } else if (key == "minoallvf") {
    face(mzbas1_vars.minoallvfacesetcommandline, mzbas1_vars.minoallvfaceintcommandline, "MinOALLVFaceInt");
  } else if (key == "minoalldf") {
    face(mzbas1_vars.minoalldfacesetcommandline, mzbas1_vars.minoalldfaceintcommandline, "MinOALLDFaceInt");
  } else if (key.starts_with("aaflsi")) {
    // The prefix test lets two spellings through; another ending, such as "aaflsix", is reported
    // here with the key in the message.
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
    // Two counts: a longer list is refused here, never handed to the list parser beyond its room.
    qdpli_bounded(value, 2, 40, num, vals, ok, e);
    // A list that parses but does not hold exactly two integers is refused too, so vals[0] and
    // vals[1] are both filled when printed.
    if (!ok || num != 2)
      stops::stop(stops::routine{rname}, errmes, "E-Expect two integers after \"-csiflud=\"",
                  termination::error_class::user);
    out(" [CSIFLUD set to KSINT=" + std::to_string(vals[0]) + ", KMSTSL=" + std::to_string(vals[1]) +
        " (command line)]");
  } else if (key == "tr") {
    command_line_settings.request_transpose = true;
  } else if (key == "m28") {
    command_line_settings.request_ma28 = true;
  } else if (key == "nosim") {
    command_line_settings.request_no_simulation = true;
  } else if (key == "nps") {
    command_line_settings.request_no_postsim = true;
  } else if (key == "udc") {
    command_line_settings.udcsetcommandline = true;
  } else if (key == "steps") {
    // The flag goes with a text of at least 40 characters: a list of 10 is padded to 40, one of 55
    // stays at 55.
    command_line_settings.stepssetcommandline = true;
    // Whole, so that a list too long for its field is refused, not cut.
    command_line_settings.stepscommandline = fixed_field::fit(value, std::max<size_t>(40, value.size()));
  } else if (key == "msc") {
    command_line_settings.multistepcalcssetcommandline = true;
    command_line_settings.multistepcalcscommandline = fixed_field::fit(value, 6);
  } else if (key == "deb") {
    const int32_t n = integer_value(w, "deb", errmes);
    // debg is indexed by the option number itself, so this range test must come before the
    // assignment.
    if (n < 1 || n > mzdebg::number_of_debug_options)
      stops::stop(stops::routine{rname}, errmes, "E-\"-deb=\" value out of range", termination::error_class::user);
    mzdebg::debg[static_cast<size_t>(n)] = true;
    out("[DEBG(" + std::to_string(n) + ") set (from command line)]");
  } else if (key == "serv1" || key == "serv2") {
    main_settings.ismastersetcommandline = true;
    // The key is exactly "serv1" or "serv2" here, so the choice is between one servant and two.
    main_settings.numberslavessetcommandline = key == "serv1" ? 1 : 2;
  } else if (key.starts_with("servant")) {
    // The digit follows the seven letters of "servant". A key without it gives a blank, which the
    // next test refuses.
    const char k = key.size() >= 8 ? key[7] : ' ';
    if (k != '1' && k != '2' && k != '3')
      stops::stop(stops::routine{rname}, errmes, "E-Unexpected -servantx on command line",
                  termination::error_class::user);
    if (!w.hasequals)
      stops::stop(stops::routine{rname}, errmes, "E-Expect \"=\" after -servantx on command line",
                  termination::error_class::user);
    // The text after "=" is the working folder, passed on in the case it was typed.
    servant_start(k, value, errmes);
  } else {
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected option on command line: " + key,
                termination::error_class::user);
  }
}

}  // namespace

void mz_command_line_words(std::string& errmes) {
  const int32_t n = qdbas1_cmdline.pgnumotherwordscommandline;
  if (n == 0) return;
  // Stored words are fixed-length fields with their lengths in a parallel array. The clamp keeps a
  // length outside 0 to 512 from reaching substr.
  const auto word_at = [&](int32_t i) {
    const auto idx = static_cast<size_t>(i);
    return qdbas1_cmdline.pgotherwordscommandline[idx].substr(
        0, static_cast<size_t>(std::clamp<int32_t>(qdbas1_cmdline.lenpgotherwordscmdline[idx], 0, 512)));
  };
  // Only the first word is looked at for the servant exception, so a servant word further along
  // does not excuse a missing "-cmf".
  if (!qdbas1_cmdline.cmfcml && !lower(word_at(0)).starts_with("-servant"))
    stops::stop(stops::routine{rname}, errmes, "E-Options on command line allowed only if also have \"-cmf\"",
                termination::error_class::user);

  // All words are copied before any is acted on, because the shared list they come from is
  // overwritten below.
  std::vector<word_fields> words(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    word_fields& w = words[static_cast<size_t>(i)];
    w.word = word_at(i);
    // Empty words and words without a dash stay unmarked and are collected as leftovers below.
    if (w.word.empty() || w.word[0] != '-') continue;
    w.dash = true;
    w.key = w.word.substr(1);
    const size_t eq = w.word.find('=');
    if (eq == std::string::npos) continue;
    w.hasequals = true;
    // Only the key is put in lower case; the value keeps its case, which matters for file names.
    // "-P1=Abc" gives key "p1" and value "Abc". A second "=" stays part of the value.
    w.key = lower(w.word.substr(1, std::min<size_t>(eq - 1, 511)));
    w.value = w.word.substr(eq + 1);
    std::string e;
    // The message in e is dropped, since a value that is not an integer is no error in itself; the
    // option that uses it decides.
    qdctip(fixed_field::rtrim(w.value), w.isint, w.intval, e);
  }
  // Words are taken from left to right, so a repeated option ends with its last value: "-si=2
  // -si=4" leaves 4.
  for (const auto& w : words)
    if (w.dash) take_word(w, errmes);

  std::vector<std::string> rest;
  for (const auto& w : words)
    if (!w.dash) rest.push_back(w.word);
  // The leftovers move to the front of the shared list. There are never more of them than original
  // words, and entries past the new count keep old text, so readers must go by the count.
  for (size_t i = 0; i < rest.size(); ++i) {
    qdbas1_cmdline.pgotherwordscommandline[i] = fixed_field::fit(rest[i], 512);
    qdbas1_cmdline.lenpgotherwordscmdline[i] = static_cast<int32_t>(rest[i].size());
  }
  qdbas1_cmdline.pgnumotherwordscommandline = static_cast<int32_t>(rest.size());
  // A servant may be left with exactly two words of which the first is "2>", as in "2> err.txt".
  // For any other run a single leftover is an error.
  const bool servant_ok = mslave::isslave && (rest.empty() || (rest.size() == 2 && rest[0] == "2>"));
  if (!rest.empty() && !servant_ok)
    stops::stop(stops::routine{rname}, errmes, "E-Found unknown options on command line",
                termination::error_class::user);
}

// The option statements of the Command file (mzopcf).
#include "command_file/option_statements.h"

#include <array>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "command_file/cmf_state.h"
#include "command_file/cmf_params.h"
#include "command_file/basic_options.h"
#include "command_file/file_guard.h"
#include "command_file/qdcm.h"
#include "command_file/sim_settings.h"
#include "command_file/temporary_log.h"
#include "core/fixed_field.h"
#include "core/core_services.h"
#include "core/m_str.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/build_identity.h"
#include "files/dates_times.h"
#include "files/file_open.h"
#include "files/units.h"
#include "manref/qdmanref.h"

namespace {

constexpr std::string_view rname = "MZOPCF";

// The doubled backslashes with n in the message texts are ordinary characters, not C++ newlines.
// They go to qd_to_out_1 exactly as written, so new messages need the same notation.
void out(std::string_view text) { qd_output::qd_to_out_1('t', 0, std::string(text)); }

using fixed_field::rtrim;

m_str::str istr(int32_t n) { return m_str::str_from_int(n); }
m_str::str rstr(float r) { return m_str::str_from_re(r); }

// "<keywd> = yes|no ;" for a setting that "yes" sets true.
void yn(std::string_view keywd, bool& setting, std::string_view ymes, std::string_view nmes,
        std::string& errmes) {
  cmpyn(keywd, setting, ymes, nmes, errmes);
}

// The same for a setting that means the opposite of the statement.
void yn_negated(std::string_view keywd, bool& setting, std::string_view ymes,
                std::string_view nmes, std::string& errmes) {
  // cmpyn works on the sense of the statement, so the setting is turned round before the call and
  // back after it. With itref true, value starts false; "NIR = yes ;" makes it true, and itref
  // ends false. If cmpyn leaves value alone, the two negations cancel and the setting keeps what
  // it had.
  bool value = !setting;
  cmpyn(keywd, value, ymes, nmes, errmes);
  setting = !value;
}

// What one "<keywd> <value> ;" statement gave: whether it occurs and its value word number
// wrdno, read as exval asks (cmpsc): 'c' the word, in a field of `width` characters (a
// longer word is refused), 'i' ival, 'r' rval.
struct option_value {
  bool found = false;
  std::string word;
  int32_t ival = 0;
  float rval = 0.0f;
};
// The word number counts every word of the statement, with "=" as a word of its own. In "CPU = yes
// ;" the value is word 3, and in "submatrix nonzeros information file = x ;" it is word 6.
// Changing a keyword phrase therefore means changing its number too.
option_value read_option(std::string_view keywd, char exval, int32_t wrdno, std::string& errmes,
                         std::size_t width = 80) {
  option_value v;
  // The field is blank-filled to its full width before the call, because its length is what tells
  // cmpsc how long a word may be. Callers have to rtrim the word before comparing it. File names
  // ask for 512 characters instead of the default 80.
  v.word.assign(width, ' ');
  cmpsc(keywd, exval, wrdno, v.found, v.word, v.ival, v.rval, errmes);
  return v;
}

// A program that has not installed the isslave hook counts as not being a servant.
bool is_slave() { return core_services.isslave != nullptr && core_services.isslave(); }

// A one-letter choice statement ("<phrase> <word> ;", the word known by its first
// letter) that sets a text setting: the setting takes the text of the letter given and
// its message is printed. Whether there was such a statement.
struct text_choice {
  // The letters within one list must differ, since the letter alone picks the entry.
  char letter;
  std::string_view text;
  std::string_view message;
};
// In spite of its name, nchar is the place of the value word, as in read_option: 4 for "ma48
// compress = yes ;". The setting is left alone when there is no statement, and the false result
// lets ma48_route put in a default of its own.
bool text_choice_statement(std::string_view phrase, int32_t nchar, std::initializer_list<text_choice> choices,
                           std::string& setting, std::string& errmes) {
  // The accepted letters are collected from the same list that is searched below, so the two
  // cannot drift apart. The choices for "ma48 compress =" give "yfn".
  std::string letters;
  for (const auto& c : choices) letters += c.letter;
  bool found = false;
  char letter = ' ';
  cmpsoc(phrase, nchar, letters, found, letter, errmes);
  if (!found) return false;
  for (const auto& c : choices)
    if (c.letter == letter) {
      // The text is stored just as the list has it, trailing blanks included, so "no " keeps its
      // three characters. Code that compares the setting must allow for the padding.
      setting = c.text;
      out(c.message);
    }
  return true;
}

// What mzcmrt finds out about the Command file name. The root is a blank-padded field of 512
// characters, and ok decides whether "log file = yes ;" can make a name from it.
struct cmf_root {
  bool ok = false;
  std::string root = std::string(512, ' ');
  int32_t len = 0;
};

// ---- Part: LOG file ---------------------------------------------------------------------

void log_file_statements(main_settings_t& ms, const cmf_root& root, std::string_view prognv,
                         std::string& errmes) {
  // A LOG file named on the command line opens here, where every file the Command file
  // binds for reading is known.
  open_command_line_log(errmes);
  // Both statements are read before either is acted on, so that having the two together is noticed
  // whatever their order in the Command file.
  const option_value log_file = read_option("log file", 'c', 4, errmes, 512);
  // This keeps the word as the statement gave it, before qdreps and before "yes" is turned into a
  // file name.
  qdbas1_cmdline.logfil = log_file.word;
  const option_value log_only = read_option("log only", 'c', 4, errmes, 512);
  if (log_file.found && log_only.found) {
    out("\\\\n \"LOG FILE =\" and \"LOG ONLY =\" cannot both occur.");
    termination::error_stop(rname, errmes, termination::error_class::input);
    return;  // recovery mode: no LOG file from the statements
  }

  // A servant takes its LOG file name from mslave_roles and pays no heed to the name in the
  // statements. Otherwise the statement that occurs decides the mode: 'b' for file and terminal,
  // 'l' for the file alone. With no servant and no statement the function returns here and
  // ms.tlogop keeps its value.
  const bool slave = is_slave();
  char mode = ' ';
  std::string name(512, ' ');
  if (slave) {
    mode = 'b';
    name = mslave_roles.thisslavelogfile;
    // Brings the servant's name to the same blank-padded 512 characters as a name read from a
    // statement.
    name.resize(512, ' ');
  } else if (log_file.found) {
    mode = 'b';
    name = log_file.word;
  } else if (log_only.found) {
    mode = 'l';
    name = log_only.word;
  } else {
    return;
  }

  char logch = 'n';
  int32_t logun = 0;
  // qdlog reports the present state of the log, where 'n' stands for none open. A log that is
  // already open is accepted only while ms.tlogop is set; that case is taken up by qdplog further
  // down.
  qdlog(logch, logun, errmes);
  if (!ms.tlogop && logch != 'n') {
    out("\\\\n %% LOG file command invalid since a log file is already open..");
    errmes = "E-Log command invalid";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
  }

  int32_t unit = 0;
  qduni2("new", unit, std::string_view("LOGUN "), errmes);
  out(mode == 'b' ? "\\\\n (Writing output to log file, and also to the terminal.)"
                  : "\\\\n (Writing output to log file only.)");

  // The name goes through qdreps before the test for "yes" and before the open, so both of them
  // work on its result.
  qdreps("cmf", root.ok, root.root, name, errmes);
  std::string_view nm = rtrim(name);
  bool isyes = false;
  // Only a word of exactly three characters is compared with "yes". A servant skips the test, so
  // its name is always used as a file name.
  if (nm.size() == 3 && !slave) iccheq(nm, "yes", isyes, errmes);
  if (isyes) {
    // The name can be built only when the Command file has a usable root. A root of "run1" gives
    // "run1.log", padded again to 512 characters because the later steps expect a full field.
    if (root.ok) {
      std::string n = std::string(rtrim(root.root)) + ".log";
      n.resize(512, ' ');
      name = n;
    } else {
      out(mode == 'b'
              ? "\\\\n %% \"log file = yes ;\" statement not allowed\\\\n    because Command file name does not end with \".CMF\"."
              : "\\\\n %% \"log only = yes ;\" statement not allowed\\\\n    because Command file name does not end with \".CMF\".");
      errmes = "E-\"Log=yes\" problem";
      termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
    }
  }

  // This has to come before opflpn, while nothing in this function has yet touched the file on
  // disk.
  refuse_run_file(rname, "LOG file", name, errmes);
  std::error_code ec;
  const std::filesystem::path log_path{std::string(rtrim(name))};
  // Noted before the open, since afterwards it can no longer be told whether the file is older
  // than this attempt. The error_code overloads are used so that a file system error does not
  // throw.
  const bool was_there = std::filesystem::exists(log_path, ec);
  bool openok = false;
  opflpn(unit, rtrim(name), "nwk", "formatted", openok, errmes);
  if (!openok) {
    // The LOG file is where the user looks for what happened: why there is none is said
    // on standard error too, and no empty file is left under its name.
    const std::string reason = unit_io::last_failure();
    // All three conditions are needed: the file was not seen before the open, it is a regular
    // file, and it holds nothing. A file with contents, or one that was already there, is kept.
    if (!was_there && std::filesystem::is_regular_file(log_path, ec) && std::filesystem::file_size(log_path, ec) == 0)
      std::filesystem::remove(log_path, ec);
    // The buffered terminal output is flushed first, so that earlier messages come out ahead of
    // the text on standard error.
    unit_io::terminal_flush();
    // fprintf turns each pair of percent signs into one, so the line starts with two of them, like
    // the other error messages here. The reason recorded by unit_io is preferred; without one, a
    // folder of that name is mentioned, and failing that a general text is used.
    std::fprintf(stderr, " %%%% Unable to open the LOG file %s: %s\n", log_path.string().c_str(),
                 !reason.empty()                              ? reason.c_str()
                 : std::filesystem::is_directory(log_path, ec) ? "it names a folder"
                                                               : "the file could not be created");
    std::fflush(stderr);
    errmes = "E-Unable to open log file";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
  }

  const std::string letter(1, mode);
  // With ms.tlogop set, the new unit is first handed to qdplog and then made the log by qdslog,
  // and no creation header is written. Otherwise qdslog comes first and the header with date,
  // program and release goes to the new unit.
  if (ms.tlogop) {
    qdplog(unit, errmes);
    qdslog(true, unit, letter, errmes);
  } else {
    qdslog(true, unit, letter, errmes);
    std::string tmdate, releas;
    qdtdc(tmdate, errmes);
    relinf(releas, errmes);
    qd_output::qd_to_out('f', unit, "\\\\n This QUORLAN log file was created ", std::string(rtrim(tmdate)),
                         " by the program\\\\n  ", std::string(rtrim(prognv)), "\\\\n ",
                         "which accesses some of the routines in the QUORLAN software release\\\\n  ",
                         std::string(rtrim(releas)), "\\\\n");
  }
  // Reached only once a LOG file from the statements or the servant role is in place. With the
  // flag cleared, a later call that finds a log open takes the error branch above.
  ms.tlogop = false;
}

// ---- Reporting and echo -----------------------------------------------------------------

void cpu_statement(std::string& errmes) {
  option_value cpu = read_option("CPU =", 'c', 3, errmes, 32);
  if (!cpu.found) return;
  std::string& word = cpu.word;
  // The comparisons below are exact, so the word is brought to lower case first. "YES", "Ye" and
  // "y" all come out as yes.
  wntrcs(word, "LOWER", errmes);
  const std::string_view w = rtrim(word);
  if (w == "yes" || w == "ye" || w == "y") {
    mzpf1.rcpu = true;
    out(" [Reporting CPU times]");
  } else if (w == "no" || w == "n") {
    mzpf1.rcpu = false;
    out(" [Not reporting CPU times]");
  } else if (!w.empty() && w[0] == 'e') {
    // Any word starting with "e" asks for times for each action. That makes no sense without CPU
    // reporting itself, so both flags are set.
    mzrun1.rcpueachact = true;
    mzpf1.rcpu = true;
    out(" [Reporting CPU times]");
  } else {
    // A blank word has nothing left after trimming, so one blank is quoted instead and the message
    // still shows something between its quotation marks.
    errmes = "E-Unexpected word \"" + std::string(w.empty() ? std::string_view(word).substr(0, 1) : w) +
             "\" after \"CPU =\" in Command file";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
  }
  // This tests the flag and not the word just read, so the line is also printed when rcpueachact
  // was already true on entry and the statement is there.
  if (mzrun1.rcpueachact) out(" [Reporting CPU times for each action]");
}

void nsc_nse_statements(std::string& errmes) {
  // Only the presence of the statements matters. "NSC = no ;" is refused just as "NSC = yes ;" is,
  // because the value is never looked at.
  const bool foundc = read_option("nsc =", 'c', 3, errmes).found;
  const bool founde = read_option("nse =", 'c', 3, errmes).found;
  if (!foundc && !founde) return;
  out("\\\\n %% The statements \"NSC = yes|no ;\" and \"NSE = yes|no ;\"\\\\n  are no longer available.");
  qdmanref::manreftt("qdd3.14.4", "[See section 14.4 of QDD-3.]", errmes);
  errmes = "E-NSC/NSE statements no longer available";
  termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
}

void eaa_statement(main_settings_t& ms, std::string& errmes) {
  bool found = false;
  // Started from the current setting, but ms.ceaa is written only when the statement occurs.
  char letter = ms.ceaa;
  cmpsoc("EAA", 3, "yn", found, letter, errmes);
  if (!found) return;
  ms.ceaa = letter;
  out(letter == 'y' ? "\\\\n (Echoing all activity.)" : "\\\\n (Not echoing all activity.)");
}

// ---- Displays and terminal writes ------------------------------------------------------

void dws_twc_statements(main_settings_t& ms, std::string& errmes) {
  yn("DWS", ms.wtalls, "Doing displays and writes to terminal at all steps",
     "Not doing displays and writes to terminal at all steps", errmes);
  // One statement governs both writes and displays. The copy is made even without a DWS statement,
  // so dsalls always leaves here equal to wtalls.
  ms.dsalls = ms.wtalls;
  // wtmo is a text while yn needs a bool, so it is translated there and back. Whatever is not
  // "col" after trimming comes back as "row", even when no TWC statement occurs.
  bool col = rtrim(mzrun1.wtmo) == "col";
  yn("TWC", col, "Writes to the terminal will be in column order",
     "Writes to the terminal will be in row order", errmes);
  mzrun1.wtmo = col ? "col" : "row";
}

// "<phrase> <integer> ;" for a display-file size: a value from `low` to `high` sets the
// size and is reported between `set_before` and `set_after`; any other is refused.
struct size_statement {
  std::string_view phrase;
  // Both limits are allowed values: a display width of 70 or 200 is taken, 69 or 201 is refused.
  int32_t low, high;
  // A pointer to member, so that one loop can set a different field of mzdspi for each table row.
  int32_t mzdspi_t::*size;
  std::string_view set_before, set_after, refusal;
};

void display_sizes(std::string& errmes) {
  // INT32_MAX as the upper limit of the length means there is none in practice. The limits are
  // written out again in the refusal texts, so a change to one has to be made in the other.
  static constexpr std::array<size_statement, 3> sizes{{
      {"display width =", 70, 200, &mzdspi_t::dsppw, "\\\\n (Display file width set to ", ".)",
       "\\\\n %% Display width must be between 70 and 200."},
      {"display length =", 20, INT32_MAX, &mzdspi_t::dsppl, "\\\\n (Display file length set to ", ".)",
       "\\\\n %% Display length must be at least 20."},
      {"display decimals =", 0, 10, &mzdspi_t::dspdec, "\\\\n (", " figures after decimal place in display files.)",
       "\\\\n %% Display decimals must be between 0 and 10."},
  }};
  for (const size_statement& s : sizes) {
    const option_value size = read_option(s.phrase, 'i', 4, errmes);
    if (!size.found) continue;
    const int32_t ival = size.ival;
    if (ival >= s.low && ival <= s.high) {
      mzdspi.*s.size = ival;
      qd_output::qd_to_out('t', 0, s.set_before, istr(ival), s.set_after);
    } else {
      // A refused value is never stored, so the size stays as it was before the statement.
      out(s.refusal);
      termination::error_stop(rname, errmes, termination::error_class::input);
    }
  }
}

void display_layout(std::string& errmes) {
  // dspanp and d1drow hold the opposite of their statements: "DPN = yes ;" makes dspanp false. DOI
  // and NEL are stored as stated, so "NEL = yes ;" makes neltx true and leaves the element labels
  // out.
  yn_negated("DPN", mzdspl.dspanp, "New page will be started on display file only when needed",
             "New page will be started on display file for each coefficient", errmes);
  yn_negated("D1C", mzdspl.d1drow, "Will display 1-dimensional arrays as columns",
             "Will display 1-dimensional arrays as rows", errmes);
  yn("DOI", mzdspl.dspoim, "\"Identical\" row messages will be suppressed in displays",
     "\"Identical\" row messages will be shown in displays", errmes);
  yn("NEL", mzrun1.neltx, "No element labels will be written on text files",
     "Element labels will be written on text files", errmes);
}

// ---- Data files ------------------------------------------------------------------------

void check_on_read(std::string& errmes) {
  // chstel holds one letter for each kind of check: position 0 for sets, 1 for elements, 2 for
  // coefficients and 3 for the exact check. The statements below write to these fixed positions.
  std::string& chstel = mzchel.chstel;
  // Makes sure that all four positions exist before they are indexed. Those that were missing
  // start as 'n', and anything beyond the fourth is cut off.
  chstel.resize(4, 'n');
  bool found = false;
  char letter = ' ';
  cmpsoc("check-on-read exact =", 4, "ywn", found, letter, errmes);
  if (found) {
    // "w" is among the letters asked for so that "warn" can be met with a message of its own.
    if (letter == 'w') {
      out("\\\\n %% The statement \"check-on-read exact = warn ;\" is not allowed.");
      errmes = "E-Unexpected check-on-read statement";
      termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
    } else {
      chstel[3] = letter;
    }
  }
  letter = ' ';
  cmpsoc("check-on-read all =", 4, "ywn", found, letter, errmes);
  if (found) {
    // "all" covers sets, elements and coefficients, but not the exact check, which has its own
    // statement and position.
    chstel[0] = chstel[1] = chstel[2] = letter;
    int32_t other = 0;
    // The "exact" and "all" statements have been read by now, so a statement number other than
    // zero is taken to be one of the sets, elements or coefficients statements, which may not be
    // combined with "all".
    cmgnck("check-on-read", other, errmes);
    if (other != 0) {
      out("\\\\n %% Since is a \"check-on-read all\" statement,\\\\n  cannot have any \"check-on-read coeff|sets|elem\" ones.");
      errmes = "E:Check-on-read problem";
      termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
    }
  } else {
    letter = ' ';
    cmpsoc("check-on-read sets =", 4, "ywn", found, letter, errmes);
    if (found) chstel[0] = letter;
    letter = ' ';
    cmpsoc("check-on-read elements =", 4, "ywn", found, letter, errmes);
    if (found) chstel[1] = letter;
    letter = ' ';
    cmpsoc("check-on-read coefficients =", 4, "ywn", found, letter, errmes);
    if (found) chstel[2] = letter;
  }
  // In the first three positions yes is kept as 'f', while the exact check keeps its 'y'. With
  // exact = yes, sets = yes, elements = warn and coefficients left at 'n', chstel ends as "fwny".
  // This runs last so that it covers letters from either branch as well as those already there on
  // entry.
  for (int i = 0; i < 3; ++i)
    if (chstel[static_cast<std::size_t>(i)] == 'y') chstel[static_cast<std::size_t>(i)] = 'f';
}

void duplicate_headers(std::string& errmes) {
  bool found = false;
  char letter = ' ';
  cmpsoc("duplicate headers =", 4, "dkwi", found, letter, errmes);
  if (!found) return;
  // dupocc and dupun only fill up the argument list of qddphs; nothing is read back from them
  // here.
  std::string dupfat(1, letter), dupocc(1, ' ');
  int32_t dupun = 0;
  qddphs("s", dupfat, dupocc, dupun, errmes);
  switch (letter) {
    case 'd':
      out("(Duplicate headers on any file are a fatal error.\\\\n A new file with them will be DELETED.)");
      break;
    case 'k':
      out("(Duplicate headers on any file are a fatal error.\\\\n A new file with them will be KEPT.)");
      break;
    case 'w':
      out("(Duplicate headers on any file are not a fatal error.\\\\n A warning only will be issued.)");
      break;
    // Only 'i' is left at this point, since cmpsoc was asked for the letters "dkwi".
    default:
      out("(Duplicate headers on any file are not a fatal error.\\\\n They will be ignored - not even a warning  will be issued.)");
      break;
  }
}

void randomize_and_style(main_settings_t& ms, std::string& errmes) {
  yn("randomize", ms.randst, "Randomizing at the start", "Not randomizing at the start", errmes);
  bool found = false;
  char letter = ' ';
  cmpsoc("set elements read style =", 6, "mf", found, letter, errmes);
  if (!found) return;
  // The two accepted letters map onto one bool: 'm' gives true and 'f' gives false. Without the
  // statement ms.sertab is not touched.
  ms.sertab = letter == 'm';
  out(ms.sertab ? "(Will check set elements read using MERIX style syntax.)"
                : "(Will check set elements read using flexible style syntax.)");
}

void arithmetic_problems(std::string& errmes) {
  bool found = false;
  char letter = ' ';
  cmpsoc("arithmetic problems", 4, "fw", found, letter, errmes);
  if (!found) return;
  qdbas1_variables.arithmeticproblemfatal = letter == 'f';
  out(letter == 'f' ? "\\\\n (Arithmetic problems will be fatal.)"
                    : "\\\\n (Arithmetic problems will not be fatal.)");
}

void sparse_statements(std::string& errmes) {
  yn("WHS", qdbas1_variables.writesparseha, "Writing Header arrays Sparsely",
     "Not Writing Header arrays Sparsely", errmes);
  yn("ESH", qdbas1_variables.echosparseheaderreadswrites, "Echoing Sparse Header Reads and Writes",
     "Not Echoing Sparse Header Reads and Writes", errmes);
}

// The stored letter is not always the letter of the statement. "n" and "a" are kept as they are,
// but "i", for if needed, is stored as 'y'. Code that tests the setting must look for 'n', 'a' or
// 'y'. The version character is used only in the messages.
void writehav_statement(std::string_view keywd, char version, char& setting, std::string& errmes) {
  bool found = false;
  char letter = ' ';
  cmpsoc(keywd, 3, "nai", found, letter, errmes);
  if (!found) return;
  const std::string v(1, version);
  if (letter == 'n') {
    setting = 'n';
    out("\\\\n (Will never write version " + v + " header arrays.)");
  } else if (letter == 'a') {
    setting = 'a';
    out("\\\\n (Will always write version " + v + " header arrays.)");
  } else {
    setting = 'y';
    out("\\\\n (Will write version " + v + " header arrays only if needed.)");
  }
}

// ---- Simulation, accuracy, Newton ------------------------------------------------------

void simulation_statement(main_settings_t& ms, std::string& errmes) {
  bool found = false;
  char letter = ' ';
  cmpsoc("simulation", 3, "ynap", found, letter, errmes);
  if (!found) return;
  // Only "y" and "n" change ms.tnsm, which has the opposite sense: true means no simulation. The
  // letters "a" and "p" each switch on a closure flag and leave ms.tnsm as it stands.
  switch (letter) {
    case 'y':
      ms.tnsm = false;
      out("\\\\n (Doing a simulation.)");
      break;
    case 'n':
      ms.tnsm = true;
      out("\\\\n (Not doing a simulation.)");
      break;
    case 'a':
      mzclospluszeros.solnisclosurepluszeros = true;
      out("\\\\n (Creating SLC and SL4 files for closure analysis.)");
      break;
    default:
      mzanalpolclosure.analysepolclosure = true;
      out("\\\\n (Creating SLC and SL4 files for analysis of Policy closure.)");
      break;
  }
}

void statements_kinds(main_settings_t& ms, std::string& errmes) {
  yn("NUD", ms.tnud, "Not doing the final updates", "Doing the final updates", errmes);
  yn("NAS", ms.tnas, "Doing no assertions", "Doing assertions", errmes);

  bool found = false;
  char letter = ' ';
  cmpsoc("assertions =", 3, "ywn", found, letter, errmes);
  if (!found) {
    // Without an "assertions =" statement the mode follows from NAS: 'n' when no assertions are to
    // be done, otherwise 'y'. NAS therefore has to be read first.
    mzbas1::mzbas1_vars.doasch = ms.tnas ? 'n' : 'y';
  } else {
    // An "assertions =" statement has the last word over NAS, and ms.tnas is set again to agree
    // with it. "NAS = yes ;" together with "assertions = warn ;" ends with doasch 'w' and tnas
    // false.
    mzbas1::mzbas1_vars.doasch = letter;
    if (letter == 'y') {
      ms.tnas = false;
      out("(Assertion failures will be treated as fatal.)");
    } else if (letter == 'w') {
      ms.tnas = false;
      out("(Will only warn about assertion failures.)");
    } else {
      ms.tnas = true;
      out("(Will ignore any assertion failures.)");
    }
  }

  const option_value rqf = read_option("RQF =", 'i', 3, errmes);
  if (rqf.found) {
    kvinc1.reqf = rqf.ival;
    qd_output::qd_to_out('t', 0, "\\\\n (Requiring ", istr(rqf.ival), " figures accuracy.)");
  }
}

void newton_statements(main_settings_t& ms, std::string& errmes) {
  yn("NWT", newtl.nwtyes, "Using Newtons method", "Not using Newtons method", errmes);
  // This looks at the resulting value, so it also applies when nwtyes was true before and no NWT
  // statement occurs. Newton's method brings with it the report of errors at the start.
  if (newtl.nwtyes) {
    newtrptlog.rnwterrinit = true;
    ms.usenwt = true;
    newtl.nwtask = true;
  }
  yn("SUI", ms.suvfi, "Saving updated formula(initial) data",
     "Not saving updated formula(initial) data", errmes);

  const option_value min_error = read_option("report newton min_error =", 'r', 5, errmes);
  if (min_error.found) {
    newtr.nwtres = min_error.rval;
    // A threshold is of use only if something is reported, so giving one also turns on the report
    // at the start.
    newtrptlog.rnwterrinit = true;
    qd_output::qd_to_out('t', 0, "(Will only report equations where Newton residual exceeds ", rstr(min_error.rval),
                         ".)");
  }
  bool found = false;
  char letter = ' ';
  cmpsoc("report newton errors =", 5, "ifsan", found, letter, errmes);
  if (found) {
    // The choices build on each other: "f" includes the report at the start, "s" includes start
    // and end, and "a" sets all four flags. "n" clears all four, even the start report that NWT or
    // min_error has just turned on, so this statement must stay after those two. The flags are
    // otherwise only added to, never cleared.
    switch (letter) {
      case 'i':
        newtrptlog.rnwterrinit = true;
        out("(Report Newton errors at the start)");
        break;
      case 'f':
        newtrptlog.rnwterrend = newtrptlog.rnwterrinit = true;
        out("(Report Newton errors after the simulation)");
        break;
      case 's':
        newtrptlog.rnwterrsubint = newtrptlog.rnwterrinit = newtrptlog.rnwterrend = true;
        out("(Report Newton errors after each subinterval)");
        break;
      case 'a':
        newtrptlog.rnwterrinit = newtrptlog.rnwterrsubint = newtrptlog.rnwterrend = newtrptlog.rnwterrall = true;
        out("(Report Newton errors at all stages)");
        break;
      default:
        newtrptlog.rnwterrinit = newtrptlog.rnwterrsubint = newtrptlog.rnwterrend = newtrptlog.rnwterrall = false;
        out("(Do not report Newton errors)");
        break;
    }
  }
}

void solution_file_statements(main_settings_t& ms, const cmf_root& root, std::string& errmes) {
  bool found = false;
  char letter = ' ';
  cmpsoc("SSL", 3, "aln", found, letter, errmes);
  if (found) ms.tssl = letter;
  // letter may still hold the answer for SSL here. That does no harm, because it is copied to
  // ms.tsup only if found says that a SUP statement occurred.
  cmpsoc("SUP", 3, "aln", found, letter, errmes);
  if (found) ms.tsup = letter;

  yn("Statements to shock variable with none exogenous are ok", sh0x.sh0xok,
     "\"Shock <x> = select from ..\" ok even if <x> has none exogenous",
     "\"Shock <x> = select from ..\" not ok if <x> has none exogenous", errmes);
  yn("levels results", ms.dolev, "Will put levels results on Solution file",
     "Will not put levels results on Solution file", errmes);

  struct info_file {
    std::string_view keywd;
    int32_t word;
    // flag and name are references into mzrun1, so the loop fills the real settings although the
    // table itself is const.
    bool& flag;
    std::string& name;
  };
  const std::array<info_file, 4> files{{
      {"closure information file =", 5, mzrun1.wrcli, mzrun1.clifil},
      {"SVI file =", 4, mzrun1.wrsvi, mzrun1.svifil},
      {"condensation information file =", 5, mzrun1.wrcdi, mzrun1.cdifil},
      {"submatrix nonzeros information file =", 6, mzrun1.wrsmz, mzrun1.smzfil},
  }};
  for (const info_file& f : files) {
    option_value file = read_option(f.keywd, 'c', f.word, errmes, 512);
    // The flag is assigned whether or not the statement occurs, so a missing statement switches
    // the file off even if it was on before. The name is stored after qdreps has worked on it.
    f.flag = file.found;
    qdreps("cmf", root.ok, root.root, file.word, errmes);
    f.name = file.word;
  }
}

// ---- Complementarities and the rest of step 15 -----------------------------------------

void complementarity_statements(main_settings_t& ms, std::string& errmes) {
  yn("complementarity do_approx_run", ms.cpalsc, "Will do approx run for complementarities",
     "Will not do approx run for complementarities", errmes);
  yn("complementarity report_state_changes", ms.cprpsc,
     "Will report state changes for complementarities",
     "Not reporting state changes for complementarities", errmes);

  const option_value steps = read_option("complementarity steps_approx_run =", 'i', 4, errmes);
  if (steps.found) {
    const int32_t ival = steps.ival;
    // One step is the fewest allowed: 1 is accepted, while 0 and negative numbers end in the
    // error.
    if (ival < 1) {
      errmes = "E-Must be at least 1 Euler step in approx run";
      termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
    }
    ms.cpstar = ival;
    qd_output::qd_to_out('t', 0, "\\\\n (Approximate run will use ", istr(ival), " Euler steps.)");
  }

  yn("complementarity redo_steps", cplog5.cprsar,
     "Will redo steps if state changes during approx run",
     "Will not redo steps if state changes during approx run", errmes);

  const option_value fraction = read_option("complementarity redo_step_min_fraction =", 'r', 4, errmes);
  if (fraction.found) {
    const float rval = fraction.rval;
    ms.cpslmf = rval;
    // Both ends belong to the range, so 0 and 0.9 are accepted and 0.95 is refused.
    if (rval < 0.0f || rval > 0.9f) {
      out("\\\\n %% redo_step_min_fraction value must be between zero and 0.9.");
      errmes = "E-Unexpected redo_step_min_fraction";
      termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
    }
    qd_output::qd_to_out('t', 0, "(Complmentarities: redo_step_min_fraction set at ", rstr(rval), ".)");
  }

  bool found = false;
  char letter = ' ';
  cmpsoc("complementarity state/bound_error =", 4, "fw", found, letter, errmes);
  if (found) {
    cplog6.cpsbef = letter == 'f';
    out(cplog6.cpsbef ? "(State/bound errors for complementarities will be fatal.)"
                      : "(State/bound errors for complementarities will not be fatal.)");
  }

  // cpskac is true when the accurate run is skipped, the opposite of the statement: "do_acc_run =
  // yes ;" makes it false.
  yn_negated("complementarity do_acc_run", cplog7.cpskac, "Will do accurate run for complementarities",
             "Will not do accurate run for complementarities", errmes);

  const option_value subtotals = read_option("complementarity subtotals", 'c', 4, errmes);
  const std::string& word = subtotals.word;
  if (!subtotals.found) {
    // With no statement, the subtotals go with the approximate run if there is to be one.
    // ms.cpalsc must therefore have been settled by the do_approx_run statement above.
    cplog8.cpsubtotonapprox = ms.cpalsc;
  } else {
    // Both words start with "a", so the first letter cannot tell them apart and cmpsoc is of no
    // use here. Two letters in lower case are enough: "Approximate" gives "ap" and "ACCURATE"
    // gives "ac".
    std::string first = word.substr(0, 2);
    wntrcs(first, "LOWER", errmes);
    if (first == "ap") {
      cplog8.cpsubtotonapprox = true;
      out("\\\\n (Subtotals will be calculated on approximate run.)");
    } else if (first == "ac") {
      cplog8.cpsubtotonapprox = false;
      out("\\\\n (Subtotals will be calculated on accurate run.)");
    } else {
      qd_output::qd_to_out('t', 0, "\\\\n %% Invalid statement \"COMPLEMENTARITY SUBTOTALS = ",
                           std::string(rtrim(word)),
                           "\"\\\\n   [Should be \"APPROXIMATE\" or \"ACCURATE\" after \"=\".]");
      termination::error_stop(rname, errmes, termination::error_class::input);
    }
  }

  // The blank stands for no statement, which later code can tell from an explicit 'n'.
  ms.cpapproxassubtotset = ' ';
  letter = ' ';
  cmpsoc("complementarity approx_as_subtot =", 4, "flyn", found, letter, errmes);
  if (found) {
    // "yes" is a second way of asking for first, so only 'f', 'l' or 'n' is ever stored from a
    // statement.
    ms.cpapproxassubtotset = letter == 'y' ? 'f' : letter;
    if (ms.cpapproxassubtotset == 'f')
      out("\\\\n (Approximate solution will be first subtotal.)");
    else if (ms.cpapproxassubtotset == 'l')
      out("\\\\n (Approximate solution will be last subtotal.)");
    else
      out("\\\\n (Approximate solution will not be a subtotal.)");
  }
}

void initialise_coefficients(std::string& errmes) {
  // Both spellings are looked up in full, so that a file using the two together is refused instead
  // of one of them being quietly preferred.
  const option_value s_form = read_option("initialise coefficients", 'c', 4, errmes);
  const option_value z_form = read_option("initialize coefficients", 'c', 4, errmes);
  const bool founds = s_form.found, foundz = z_form.found;
  if (founds && foundz) {
    out("\\\\n \"INITIALISE COEFFICIENTS =\" and\\\\n \"INITIALIZE COEFFICIENTS =\" cannot both occur.");
    termination::error_stop(rname, errmes, termination::error_class::input);
  }
  if (!founds && !foundz) return;
  const std::string value = founds ? s_form.word : z_form.word;
  std::string_view v = rtrim(value);
  // A blank value is kept as a single blank, so that the number reader and the error message get a
  // view that is not empty.
  if (v.empty()) v = std::string_view(value).substr(0, 1);
  bool eq = false;
  // The length is compared first, so iccheq is called only for a word as long as "yes". eq stays
  // false otherwise, and the test for "no" below relies on that.
  if (v.size() == 3) iccheq(v, "yes", eq, errmes);
  if (eq) {
    out("\\\\n (Will initialise all coefficients to zero.)");
    mzincf.incflg = true;
    mzincf.incfrl = 0.0f;
    return;
  }
  if (v.size() == 2) iccheq(v, "no", eq, errmes);
  if (eq) {
    out("\\\\n (Will not initialise coefficients.)");
    mzincf.incflg = false;
    mzincf.incfrl = 0.0f;
    return;
  }
  bool isok = false;
  float r = 0.0f;
  // What is neither yes nor no must be a number. "1.5" sets incfrl to 1.5 and turns initialising
  // on, and "0" has the same effect as "yes".
  qdchtr(v, isok, r, errmes);
  if (isok) {
    qd_output::qd_to_out('t', 0, "\\\\n (Will initialise all coefficients to ", std::string(v), ".)");
    mzincf.incfrl = r;
    mzincf.incflg = true;
  } else {
    qd_output::qd_to_out('t', 0,
                         "\\\\n Problem interpreting \"INITIALISE COEFFICIENTS =\" statement\\\\n  since \"",
                         std::string(v), "\" does not represent a real number.");
    termination::error_stop(rname, errmes, termination::error_class::input);
  }
}

void homogeneity_statements(std::string& errmes) {
  const std::array<std::string_view, 2> keys{"homogeneity check =", "homogeneity simulation ="};
  // The number in brackets tells which of the two statements was wrong, 1 for the check and 2 for
  // the simulation.
  const std::array<std::string_view, 2> stops{"E-Expect r or n [1]", "E-Expect r or n [2]"};
  for (int i = 0; i < 2; ++i) {
    const option_value v = read_option(keys[static_cast<std::size_t>(i)], 'c', 4, errmes);
    if (!v.found) continue;
    // Only the first character of the word counts, and it is also what is stored: in
    // homotypetocheck on the first pass of the loop and in autohomosimtodo on the second.
    const char c = v.word.empty() ? ' ' : v.word[0];
    if (c != 'r' && c != 'n') {
      errmes = std::string(stops[static_cast<std::size_t>(i)]);
      termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
    }
    (i == 0 ? mzbas1::mzbas1_vars.homotypetocheck : mzbas1::mzbas1_vars.autohomosimtodo) = c;
  }
}

// ---- Linear solve, LU, MA48 ------------------------------------------------------------

void solve_yes_no(main_settings_t& ms, std::string& errmes) {
  // NRP, NWE and IZ1 are worded against their settings and KZ2 is not. "IZ1 = yes ;" makes kzc1
  // false, whereas "KZ2 = yes ;" makes kzc2 true.
  yn_negated("NRP", mzpf1.rupiv, "Not reusing pivots", "Reusing pivots", errmes);
  yn_negated("NWE", mzpf1.wrnens, "Not warning how well equations are solved",
             "Warning how well equations are solved", errmes);
  yn_negated("IZ1", ms.kzc1, "Ignoring zero coefficients on step 1",
             "Not ignoring zero coefficients on step 1", errmes);
  yn("KZ2", ms.kzc2, "Keeping zero coefficients on steps 2,3 etc",
     "Not keeping zero coefficients on steps 2,3 etc", errmes);
}

// Collects the words of all share_memory statements first and decides afterwards, so the result
// does not depend on their order. ma48_route calls this before its own statements because it needs
// mzmemwf.nzshm.
void share_memory(std::string_view caller, main_settings_t& ms, std::string& errmes) {
  // Words of the "share_memory" statements: the second word, or the third after "=".
  std::vector<std::string> words;  // every statement counts: a late "no" is never lost
  for (;;) {
    int32_t num = 0;
    // Each turn asks for another statement, and the number zero ends the loop.
    cmgnck("share_memory", num, errmes);
    if (num == 0) break;
    std::string word(20, ' ');
    int32_t nextp = 0;
    cmgnwc(word, num, 1, nextp, 1, errmes);
    // The "=" is optional. When the word after the keyword is "=", reading goes on from nextp to
    // the next one, so "share_memory yes ;" and "share_memory = yes ;" both give "yes".
    if (rtrim(word) == "=") cmgnwc(word, num, nextp, nextp, 0, errmes);
    words.push_back(word.substr(0, 20));
  }
  bool yes_seen = false, no_seen = false, no_coeff_seen = false;
  for (const std::string& w : words) {
    std::string_view t = rtrim(w);
    if (t.empty()) t = std::string_view(w).substr(0, 1);
    // Words of a different length are never equal, so "no" does not match the start of "no_coeff".
    auto is = [&](std::string_view what) {
      bool eq = false;
      if (t.size() == what.size()) iccheq(t, what, eq, errmes);
      return eq;
    };
    if (is("yes"))
      yes_seen = true;
    else if (is("no"))
      no_seen = true;
    else if (is("coeff"))
      ;
    else if (is("no_coeff"))
      no_coeff_seen = true;
  }
  if (yes_seen && no_seen) {
    out("%% Statements \"share_memory yes ;\" and \"share_memory no ;\" not both allowed.");
    errmes = "E-Problem with share_memory statements";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
  }
  // This is tested on every call made for "kv", whether or not the Command file has a share_memory
  // statement.
  if (caller == "kv" && !ms.offer_csshm) {
    errmes = "E-OFFER_CSSHM problem in VANTRE";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  if (yes_seen) {
    // The coefficients are shared only if the program offers it and no "no_coeff" was seen. In the
    // other case csshm is left as it was, and the message is chosen from its present value.
    if (ms.offer_csshm && !no_coeff_seen) {
      mzmemwf.csshm = true;
      out(" [Sharing memory.]");
    } else {
      out(mzmemwf.csshm ? " [Sharing memory.]" : " [Sharing memory, but coefficients do not.]");
    }
    // Set for every "yes", with or without the coefficients. ma48_route takes it as the sign to
    // use its defaults for shared memory.
    mzmemwf.nzshm = true;
  }
}

void ma48_route(std::string_view caller, main_settings_t& ms, std::string& errmes) {
  // Has to come first: the two defaults further down depend on the nzshm that is settled here.
  share_memory(caller, ms, errmes);
  yn_negated("M28", ms.use48, "Using MA28 routines (rather than MA48)",
             "Using MA48 routines (rather than MA28)", errmes);
  yn("Markowitz pivots in MA48", mzmkow.markowitzpivots, "Will select Markowitz pivots in MA48",
     "Will not select Markowitz pivots in MA48", errmes);
  yn("ma48 use_original", mz48or.use48orig, "Will use original version of MA48 routines",
     "Will not use original version of MA48 routines", errmes);

  // The statement is tried first, and && lets the default below apply only when it is absent and
  // memory is shared. With "share_memory = yes ;" alone, compressma48a becomes "yes"; adding "ma48
  // compress = no ;" leaves it at "no ".
  if (!text_choice_statement("ma48 compress =", 4,
                             {{'y', "yes", "(Will do compressions in MA48A.)"},
                              {'f', "few", "(Will do only a FEW compressions in MA48A.)"},
                              {'n', "no ", "(Will NOT do compressions in MA48A.)"}},
                             qdbas1_variables.compressma48a, errmes) &&
      mzmemwf.nzshm) {
    qdbas1_variables.compressma48a = "yes";
    out("(Will do compressions in MA48A since are sharing memory.)");
  }

  // Works like the compress statement, with "medium" as the default for shared memory. All these
  // texts are padded to eight characters, the length of "veryfast", and the default below keeps to
  // that.
  if (!text_choice_statement("ma48 increase_mmnz =", 4,
                             {{'s', "slow    ", "(Will increase MMNZ slowly in MA48.)"},
                              {'m', "medium  ", "(Will increase MMNZ at a medium rate in MA48.)"},
                              {'f', "fast    ", "(Will increase MMNZ fast in MA48.)"},
                              {'v', "veryfast", "(Will increase MMNZ very fast in MA48.)"}},
                             qdbas1_variables.increasemmnzratema48, errmes) &&
      mzmemwf.nzshm) {
    qdbas1_variables.increasemmnzratema48 = "medium  ";
    out("(Will increase MMNZ at a medium rate in MA48 since are sharing memory.)");
  }
}

void quorlan_lu_route(std::string& errmes) {
  // Each parameter is overwritten only when its statement occurs, so the values printed below are
  // either those from the Command file or the ones already in m_ma50flo.
  if (const auto v = read_option("QDLUSearchDepth =", 'i', 3, errmes); v.found) m_ma50flo.lu_max_search = v.ival;
  if (const auto v = read_option("QDLUEpsColFilter =", 'r', 3, errmes); v.found) m_ma50flo.lu_eps_col = v.rval;
  if (const auto v = read_option("QDLUMaxColDense =", 'i', 3, errmes); v.found) m_ma50flo.lu_max_col_dense = v.ival;
  if (const auto v = read_option("QDLUHarwellReuseU =", 'r', 3, errmes); v.found) m_ma50flo.lu_reuse_u = v.rval;
  yn("QDLUOptimize", m_ma50flo.qdluoptimize, "Performing no simulations but optimize the LU parameters",
     "", errmes);
  // The summary is left out when the run is only to optimize the LU parameters.
  if (!m_ma50flo.qdluoptimize) {
    out("  ");
    out(" Using Quorlan optimized version of LU decompositions ");
    out(" With this option active several old options are obsolete.");
    out(" These options concern: Markowitz pivots, and those starting with pivots, MA48 and MA28. ");
    out("  ");
    qd_output::qd_to_out('t', 0, " Search depth for LU is set to ", istr(m_ma50flo.lu_max_search));
    qd_output::qd_to_out('t', 0, " Column Filter threshold is set to ", rstr(m_ma50flo.lu_eps_col));
    qd_output::qd_to_out('t', 0, " Harwell paramter for reuse is set to ", rstr(m_ma50flo.lu_reuse_u));
    out("  ");
  }
  // Memory sharing is turned off on this route. share_memory is called only from ma48_route, so
  // the share_memory statements are not read here at all.
  mzmemwf.nzshm = false;
}

void lu_statements(std::string_view caller, main_settings_t& ms, std::string& errmes) {
  // Set on every call before the statement is read, so the Quorlan LU is used unless the Command
  // file says "QuorlanLU = no ;", whatever the setting was before.
  mzsim_qd.useqdlu = true;
  yn("QuorlanLU", mzsim_qd.useqdlu,
     "Using Quorlans version of LU decomposition (improved version of HSL LU)",
     "Using Pre Release 12 version (HSL LU + reuse of pivots)", errmes);
  // stsgse comes from the "structurally singular" statement, which mzopcf must have read before
  // this. The option is dropped with a warning and the run goes on; with the older LU it stays in
  // force.
  if (orsng.stsgse && mzsim_qd.useqdlu) {
    orsng.stsgse = false;
    out("%%W-solving modified equations not implemented for new LU algorithm.");
    out("    The option will be ignored.");
    termination::qdwrn("in", 1, "input");
  }
  yn("LU decompose transpose", ms.ludecomposetranspose, "Will LU decompose transpose of LHS Matrix",
     "Will LU decompose the usual LHS Matrix (not its transpose)", errmes);
  // Exactly one of the two routes runs. Statements that belong to the other one, such as "ma48
  // compress =" under the Quorlan LU, are not looked up.
  if (!mzsim_qd.useqdlu)
    ma48_route(caller, ms, errmes);
  else
    quorlan_lu_route(errmes);
}

// ---- Servants, pivots, threads ---------------------------------------------------------

void servants_and_pivots(main_settings_t& ms, std::string& errmes) {
  // A servant never becomes a master, so it skips all of this. For the others the command line
  // comes first: when it has set the number of servants, the "servants" statement is not read.
  if (!is_slave()) {
    if (ms.ismastersetcommandline) {
      mslave_roles.ismaster = true;
      mslave_roles.numberslaves = ms.numberslavessetcommandline;
      mslave_roles.maxnumberslaves = ms.numberslavessetcommandline;
      qd_output::qd_to_out('t', 0, "[Will be master with ", istr(ms.numberslavessetcommandline),
                           " servants (from command line)]");
    } else {
      bool found = false;
      char letter = ' ';
      cmpsoc("servants", 3, "n12", found, letter, errmes);
      if (found) {
        if (letter == 'n') {
          mslave_roles.ismaster = false;
          out("\\\\n (Will not be a master program.)");
        } else {
          // Only '1' and '2' can get here, and subtracting '0' turns the digit into its number:
          // '2' gives 2 servants.
          const int32_t n = letter - '0';
          mslave_roles.ismaster = true;
          mslave_roles.numberslaves = mslave_roles.maxnumberslaves = n;
          qd_output::qd_to_out('t', 0, "\\\\n (Will be a master program with ", istr(n), " servants.)");
        }
      }
    }
  }

  // The result is not used, since these two statements have no default: without one the setting
  // keeps its text. The texts within each list are padded to one length.
  text_choice_statement(
      "pivots modify MA48", 5,
      {{'n', "no   ", "\\\\n (Will not modify pivots for MA48.)"},
       {'a', "above", "\\\\n (Will modify pivots for MA48\\\\n   only if all new entries are above diagonal in permuted LHS.)"},
       {'y', "yes  ", "\\\\n (Will modify pivots for MA48\\\\n   if all new entries are above or in diagonal in permuted LHS.)"}},
      ms.modifypivotinfocmffile, errmes);
  text_choice_statement("pivots keep adding MA48", 6,
                        {{'n', "no ", "\\\\n (Will NOT keep adding to pivot set for MA48.)"},
                         {'y', "yes", "\\\\n (Will keep adding to pivot set for MA48.)"}},
                        ms.keepaddingrupivcmffile, errmes);
}

void threads_statement(std::string& errmes) {
  // All four counts go back to 1 on every call, so a number from an earlier Command file does not
  // carry over.
  mzrun1.numthreadsforfm = mzrun1.numthreadsforsm = mzrun1.numthreadsforud = mzrun1.numthreadsforbs = 1;
  const option_value threads = read_option("threads =", 'i', 3, errmes);
  if (!threads.found) return;
  const int32_t ival = threads.ival;
  if (ival < 1) {
    // No thread would do the work.
    out("\\\\n %% \"threads = 0 ;\" is not allowed: at least one thread is needed.");
    errmes = "E-Number of threads must be at least 1";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
  }
  // Only two of the four counts follow the statement. "threads = 4 ;" sets numthreadsforsm and
  // numthreadsforud to 4, while numthreadsforfm and numthreadsforbs stay at 1.
  mzrun1.numthreadsforsm = mzrun1.numthreadsforud = ival;
}

}  // namespace

// Goes through the option statements in a fixed order, each step looking up its own keywords and
// writing to ms or to the shared settings. The order in the Command file does not matter, but the
// order of the calls does: several steps build on values left by earlier ones. caller must be "mz"
// or "kv", and beyond this check it matters only to share_memory.
void mzopcf(std::string_view caller, main_settings_t& ms, std::string_view prognv,
            std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  if (caller != "mz" && caller != "kv") {
    errmes = "E-Unexpected CALLER";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }

  cmf_root root;
  // The root is needed by both steps that deal with file names, the LOG file and the solution
  // files, so it is fetched once ahead of them.
  mzcmrt(root.ok, root.root, root.len, errmes);

  // Comes first so that the LOG file is in place before the other steps report their settings.
  log_file_statements(ms, root, prognv, errmes);                       // 1
  simulation_statement(ms, errmes);                                    // 2
  yn_negated("NIR", mzpf1.itref, "Not doing iterative refinement of solutions",
             "Doing iterative refinement of solutions", errmes);       // 3
  cpu_statement(errmes);                                               // 4
  nsc_nse_statements(errmes);                                          // 5
  eaa_statement(ms, errmes);                                           // 6
  solve_yes_no(ms, errmes);                                            // 7
  dws_twc_statements(ms, errmes);                                      // 8
  yn("NEQ", ms.tneq, "Doing no equations", "Doing equations", errmes);  // 9
  yn("NDS", ms.tnds, "Doing no displays", "Doing displays", errmes);    // 10
  yn("NWR", ms.tnwr, "Doing no writes", "Doing writes", errmes);
  statements_kinds(ms, errmes);                                        // 11
  display_sizes(errmes);                                               // 12
  display_layout(errmes);
  newton_statements(ms, errmes);                                       // 13
  solution_file_statements(ms, root, errmes);
  check_on_read(errmes);                                               // 14
  duplicate_headers(errmes);
  randomize_and_style(ms, errmes);
  complementarity_statements(ms, errmes);                              // 15
  yn("auto_shocks", ms.autshk, "Will apply any automatic shocks",
     "Will not apply any automatic shocks", errmes);
  // Must stay ahead of lu_statements, which turns stsgse off again when the Quorlan LU is used.
  yn("structurally singular solve modified equations", orsng.stsgse,
     "Will solve modified equations if structurally singular",
     "Will not solve modified equations if structurally singular", errmes);
  initialise_coefficients(errmes);
  lu_statements(caller, ms, errmes);                                   // 16
  arithmetic_problems(errmes);                                         // 17
  yn_negated("postsim", ms.nopostsimprocessing, "Will do postsim processing",
             "Will NOT do postsim processing", errmes);                // 18
  sparse_statements(errmes);                                           // 19
  servants_and_pivots(ms, errmes);                                     // 20
  writehav_statement("writehav2", '2', qdbas1_variables.writehav2char, errmes);  // 21
  writehav_statement("writehav3", '3', qdbas1_variables.writehav3char, errmes);
  homogeneity_statements(errmes);                                      // 22
  threads_statement(errmes);                                           // 23
}

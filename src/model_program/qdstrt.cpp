// Start-up routine and the program-name routines.
#include <array>

#include "command_file/basic_options.h"
#include "command_file/cmf_state.h"
#include "command_file/command_line_keys.h"
#include "command_file/temporary_log.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_random.h"
#include "core/qd_text.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "files/build_identity.h"
#include "files/dates_times.h"
#include "files/elapsed_time.h"
#include "files/system_services.h"
#include "files/terminal_input.h"
#include "files/units.h"
#include "model_program/main_program.h"

// Brings a program to its starting state: qdstrt clears the run-control record, seeds the random
// numbers, puts options and flags at their defaults, takes in the command line and then echoes the
// program's identity, compiler and system. The order matters, because the start date and the
// program name are stored in the record that the reset clears. The name sits in characters 31 to
// 38 of QDRCON, upper-cased when stored here and read back by qdprn. The month-name routine stands
// apart and shares no state with the others.
void qdsprn(std::string_view prname, std::string& errmes) {
  std::string name = fixed_field::fit(prname, 8);
  wntrcs(name, "upper", errmes);
  for (int i = 0; i < 8; ++i) qdrun.QDRCON[static_cast<size_t>(31 + i)] = name[static_cast<size_t>(i)];
}

// Works within the length the caller gave the string: it is blanked first, then up to 8 characters
// are copied. A string of length 5 gets the first 5 characters of the name, and one of length 12
// ends in 4 blanks.
void qdprn(std::string& prname) {
  std::fill(prname.begin(), prname.end(), ' ');
  const size_t n = std::min<size_t>(prname.size(), 8);
  for (size_t i = 0; i < n; ++i) prname[i] = qdrun.QDRCON[31 + i];
}

void inttomonthstr(std::string& monthstr, int32_t month) {
  static constexpr std::array<std::string_view, 12> names{"January", "February", "March",     "April",
                                                          "May",     "June",     "July",      "August",
                                                          "September", "October", "November", "December"};
  // The table counts from 0, so month 9 takes entry 8, "September". The range test comes before
  // the subscript, so a month such as 0 or 13 never indexes the table.
  monthstr = fixed_field::fit(month >= 1 && month <= 12 ? names[static_cast<size_t>(month - 1)] : "", 12);
}

namespace {

// Day of the year and year of today's date into run-control integers 49 and 50; both
// stay -1 when the date text cannot be read.
void store_start_date(std::string& errmes) {
  std::string curdat(11, ' ');
  qddate(curdat, errmes);
  std::string e;  // an unreadable date is not an error
  bool okd = false, oky = false, okm = false;
  // The date text is read by position: day in characters 0 to 1, month name in 3 to 5, year in 7
  // to 10, with the separators at 2 and 6 skipped.
  int32_t day = 0, year = 0, month = 0;
  qdctip(std::string_view(curdat).substr(0, 2), okd, day, e);
  qdctip(std::string_view(curdat).substr(7, 4), oky, year, e);
  qdcmn(std::string_view(curdat).substr(3, 3), month, okm, e);
  // Both integers are stored or neither is, since the day number needs the month, day and year
  // together.
  if (okd && oky && okm) {
    qdrun.QDRCNI[49] = qddno(month, day, year);
    qdrun.QDRCNI[50] = year;
  }
}

}  // namespace

void qdstrt(std::string_view prognv, std::string_view years, bool showyears, bool alwaysbasic,
            std::string_view progkind, int32_t prveri, std::string& errmes) {
  errmes.assign(70, ' ');
  // Must come before the start date and the program name are stored below, or it would wipe them.
  qdrun.reset();
  nd_random_number::seed_random();
  qdspvi(prveri);
  qdsapn(" ");
  std::string errch(1, ' ');
  int32_t errlno = 0, errcno = 0, curlno = 0;
  qdstil("b", 'n', errch, errlno, errcno, curlno, errmes);
  store_start_date(errmes);
  record_run_start(errmes);
  qdsprn(progkind, errmes);

  qdsstp(false);
  termination::qdwrn("st", 0);
  int32_t unit = 0;
  qdunit("begin", unit, errmes);
  qdslog(false, 0, "n", errmes);
  qdsrec(true, errmes);
  qdsscc(false, errmes);
  qdsfpr(true, errmes);
  qdscmf(false, errmes);
  qdssti("n", 0, errmes);
  qdssif(false, 0, errmes);
  qdseha("on", errmes);
  qdsefo(true, errmes);
  qdseci(true, errmes);
  qdsrpt(false, 0, errmes);
  qdswer(false, errmes);
  qdstlf(true, errmes);
  qdsclf(true, true, errmes);
  bool dfro = false;
  int32_t dfroun = -100;
  std::string drofil(512, ' ');
  qddfro("so", dfro, dfroun, drofil, errmes);
  // Set again so that the second call starts from the same unit number, whatever the first did
  // with the variable.
  dfroun = -100;
  qddfro("se", dfro, dfroun, drofil, errmes);
  qdscmp(errmes);
  std::string dupfat = "d", dupocc = "n";
  int32_t dupun = 0;
  qddphs("s", dupfat, dupocc, dupun, errmes);

  qdtlog(prognv, errmes);
  qdpcml(progkind, errmes);

  if (alwaysbasic) {
    // One count above zero is enough: no input files, no output files and one other word still
    // give true. The counts are read after qdpcml has had the command line.
    const bool cml = qdbas1_cmdline.pgnuminfiles > 0 || qdbas1_cmdline.pgnumoutfiles > 0 ||
                     qdbas1_cmdline.pgnumotherwordscommandline > 0;
    qdcbop(prognv, cml, cml, errmes);
  } else if (qdbas1_cmdline.sticml || qdbas1_cmdline.logcml || qdbas1_cmdline.loncml) {
    qdcbop(prognv, true, true, errmes);
  }

  echprv(prognv, errmes);
  if (showyears)
    qd_output::qd_to_out('t', 0, "\\\\n    Copyright ", std::string(fixed_field::rtrim(years)),
                         " by the authors of QUORLAN.");
  qdpncd(errmes);
  std::string cmpile(6, ' '), version(50, ' ');
  qdccmp(cmpile, errmes);
  qdccver(version, errmes);
  const std::string compiler = std::string(fixed_field::rtrim(cmpile)) + std::string(fixed_field::rtrim(version));
  qd_output::qd_to_out('t', 0, " Compiler: ", compiler);
  qd_echo_omp_info(errmes);
  qd_echo_svn_rev();
  qdeopsys(errmes);
  qdbas1_variables.arithmeticproblemfatal = true;
  // Counting starts from zero here, at the end of start-up, so any count left by the steps above
  // is dropped.
  qdbas1_variables.numberarithmeticproblemsfound = 0;
}

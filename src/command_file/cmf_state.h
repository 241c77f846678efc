// Run-wide settings of the command line and the Command file that the start-up, the
// basic options, the Command-file reader and the option statements share: the file names
// and key flags of the command line with its other words (part of the run-wide state
// qdbas1_variables), the command-line parameters <p0>..<p9> and "-newcmf=" that the main
// program records (part of mzbas1), and the header-array writing choices of the basic
// options. One instance each; reset() restores the start values for tests.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "command_file/mzbas1.h"

// Command line and file names (qdbas1_variables fields).
struct qdbas1_cmdline_t {
  std::string qdcommandline;  // 2048: the joined command line
  std::string cmdfil;         // 512: the Command file in use
  std::string stifil;         // 512: the Stored-input file
  std::string logfil;         // 512: the LOG file
  bool cmfcml = false, sticml = false, logcml = false, loncml = false;
  std::array<std::string, 20> pgotherwordscommandline;  // 512 each
  std::array<int32_t, 20> lenpgotherwordscmdline{};
  int32_t pgnumotherwordscommandline = 0;
  int32_t pgmaxotherwordscommandline = 0;
  std::array<std::string, 4> pginfiles;  // 512 each
  int32_t pgnuminfiles = 0, pgmaxallowedinfiles = 0;
  std::array<std::string, 3> pgoutfiles;  // 512 each
  int32_t pgnumoutfiles = 0, pgmaxallowedoutfiles = 0;
  bool dontprocesscommandline = false;  // store the line without parsing it


  qdbas1_cmdline_t() { reset(); }
  void reset() {
    *this = qdbas1_cmdline_t(0);
  }

 private:
  explicit qdbas1_cmdline_t(int)
      : qdcommandline(2048, ' '), cmdfil(512, ' '), stifil(512, ' '), logfil(512, ' ') {
    pgotherwordscommandline.fill(std::string(512, ' '));
    pginfiles.fill(std::string(512, ' '));
    pgoutfiles.fill(std::string(512, ' '));
  }
};
extern qdbas1_cmdline_t qdbas1_cmdline;


// Run-wide state shared by the file layer and the core runtime (module qdbas1_variables).
// One instance; reset() restores the start values for tests.
#pragma once
#include <array>
#include <cstdint>
#include <string>

constexpr int max_units_tracked = 1024;

struct qdbas1_variables_t {
  int qdinternalerroroccurred = 0;   // 1 once an internal-error banner was printed
  std::string iomsgstring;           // run time's message of the last failed open; qdtios
                                     // shows it once and clears it
  bool arithmeticproblemfatal = true;
  int32_t numberarithmeticproblemsfound = 0;
  bool programfullpathnameknown = false;
  std::string programfullpathname;
  bool currentdirectoryknown = false;
  std::string currentdirectory;
  int runstartyear = 0, runstartdayno = 0, runstartsecondsno = 0;
  std::array<int, max_units_tracked> qdunitnumber{};      // unit numbers of the unit table
  std::array<char, max_units_tracked> istempcopyopen{};   // 'y' for an open temporary copy
  // Header-array writing choices (basic options and option statements).
  bool writesparseha = true;          // sparse storage of header data is allowed
  float sparsehamaxfraction = 0.4f;   // data sparser than this are stored sparse
  char writehav2char = 'n';
  char writehav3char = 'y';           // 'y' version 3 where needed, 'n' never, 'a' always
  bool echosparseheaderreadswrites = false;
  bool envvalueqddirknown = false;
  std::string envvalueqddirasstring;
  // TEMP, read once per run by the long temporary names (512 characters).
  bool envvaluetempknown = false;
  std::string envvaluetempasstring;
  // Processor times are known: true after the first reading of the processor clock; the
  // main program prints its processor-time summaries only then.
  bool pgknowscputimes = false;
  // MA48 choices set by the option statements and the workspace growth.
  std::string compressma48a = "no ";              // "yes", "few" or "no "
  std::string increasemmnzratema48 = "veryfast";  // "slow", "medium", "fast", "veryfast", padded to 8
  // Processor seconds of all growths of the workspace during factorisations in the run,
  // and of all compressions of the analyses' storage (the analyses report theirs).
  float totalcpuforreallocatesma48 = 0.0f;
  float totalcpuforcompressionsma48a = 0.0f;
  // Where the left-hand-side workspace is parked while it grows (512 characters); the
  // growth makes a unique file name from it for each parking.
  std::string mzmnzworkfile = "qdxxx.w5k";
  // The form of the Solution file and its companions: "ha" (header array), or "4b" (the
  // older sequential binary form) under debug option 184.
  std::string programslfilewritetype = "ha";
  // The forms in which a new Equations file and a new LU file are written, those of the
  // Solution file.
  std::string programeqfilewritetype = "ha", programenvfilewritetype = "ha";

  qdbas1_variables_t() { reset(); }
  void reset() {
    *this = qdbas1_variables_t(0);
  }

 private:
  explicit qdbas1_variables_t(int) { qdunitnumber.fill(0); istempcopyopen.fill(' '); }
};

extern qdbas1_variables_t qdbas1_variables;

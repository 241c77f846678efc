// Module mzbas1, the members the model tables and the coefficient routines read: the
// precision of real coefficients, updated values and variables (settled by the main
// program from the table file's coefficient precision before the tables are used), and
// the run's scratch folder of low-memory data jobs.
#pragma once
#include <string>

struct mzbas1_tables_t {
  bool usedoublec = false;  // real coefficients carry their values in double precision
  bool usedoubleu = false;  // updated values likewise
  bool usedoublev = false;  // variables likewise
  std::string progscratchdir = std::string(512, ' ');
  void reset() { *this = mzbas1_tables_t{}; }
};
extern mzbas1_tables_t mzbas1_tables;

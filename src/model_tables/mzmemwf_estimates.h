// Module mzmemwf, its memory-estimate members and the work-file choices of the
// simulation (the sharing flags NZSHM and CSSHM are with the run options, mzmemwf in
// command_file/sim_settings.h). Estimates are bytes held as 32-bit reals.
#pragma once

struct mzmemwf_estimates_t {
  float tmem1 = 0, tmem2 = 0;
  float coeffmem = 0, updatedcoeffmem = 0, variablesmem = 0;
  float formulasmem = 0, updatemem = 0, backsolvemem = 0, extrapmem = 0;
  float lusolvememexcmmnz = 0, unshareablemzmem1 = 0, submatricesmem = 0;
  float dimmvmem = 0, vnfgamem = 0, sol1mem = 0, mstsolmem = 0;
  float coeffmemalloc = 0, updatedcoeffmemalloc = 0;  // set by csucmemalloc
  bool usesol1wk = false, usemstsolwk = false, usemvwk = false, usefgawk = false;
  void reset() { *this = mzmemwf_estimates_t{}; }
};
extern mzmemwf_estimates_t mzmemwf_estimates;

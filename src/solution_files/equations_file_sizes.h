// The sizes recorded on an existing Equations file, which a run that reuses the file
// compares with the model's own, and the levels flags of the kept variables.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "solution_files/set_headers.h"

namespace equations_file_sizes {

struct equations_sizes : set_headers::equations_set_sizes {
  int32_t numeq = -1;   // EQNM entries, -1 when absent
  int32_t neqstn = 0;   // EQAR entries
  int32_t nequat = 0;   // NROW
  int32_t eqnz = 0;     // NONZ entries
  int32_t numcol = 0;   // CPTR entries
  bool eqalav = false;  // EQNM, EQAR and EQLB all there
};
// The Equations file open on eqsun, of form readtype when known, else of its XXWT.
equations_sizes rdneq(int32_t eqsun, bool knowreadtype, std::string_view readtype, std::string& errmes);

// For each kept variable (status 'c' or 'b') in order, 'y' when it has levels values (vclev
// not 0), else 'n'; tlval the components of those with levels. Anything but numbvc kept
// variables stops (routine MZLVEC).
void mzlevc(int32_t numbvc, std::vector<char>& vclvc1, int32_t& tlval, std::string& errmes);

}  // namespace equations_file_sizes

#include "linear_solve/pass_system.h"

#include <algorithm>

#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/mzdebg.h"
#include "sparse_lu/mzmnz.h"

namespace linear_solve {

pass_system pass_system_of_run() {
  auto& w = mzmnz::mzmnz_vars;
  pass_system s;
  s.totrow = kvinc1.totrow;
  s.totcol = kvinc1.totcol;
  s.eqcoef = w.eqcoef.data();
  s.eqrow = w.eqrow.data();
  s.eqcol = w.eqcol.data();
  s.mmnz = w.mmnz;
  s.mmnz1 = w.mmnz1;
  s.mmnz2 = w.mmnz2;
  s.mmnz48 = w.mmnz48;
  s.lhsnz = w.eqnz;
  s.lhnzor = w.eqnz;
  s.keep = kvinc5.ikeep1.data();
  sparse_lu::ma48i(s.controls);
  s.rscal = kvinc5.rscal.data();
  s.cscal = kvinc5.cscal.data();
  s.rhs = kvinc5.rhs.data();
  s.itrefr = kvinc5.itrefr.data();
  s.itrefy = kvinc5.itrefy.data();
  s.itrfar = kvinc5.itrfar.data();
  s.itrefaccwarnvalues = kvinc5.itrefaccwarnvalues.data();
  s.simrw = kvinc5.simrw.data();
  s.itrfdr = kvinc5.itrfdr.data();
  s.iww = kvinc5.iww.data();
  s.itref = mzpf1.itref;
  s.wrnens = mzpf1.wrnens;
  s.rcpu = mzpf1.rcpu;
  s.debg = mzdebg::debg;
  return s;
}

}  // namespace linear_solve

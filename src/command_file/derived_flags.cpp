// Derived run flags.
#include "command_file/derived_flags.h"

#include "command_file/sim_settings.h"
#include "core/qd_output.h"
#include "core/termination.h"

void mzpop(bool& pgdoeq, bool& pgdods, bool& pgdowr, bool& pgdsim, bool& pgdoud, bool& pgdoas,
           int32_t pgdocp, bool tneq, bool tnds, bool tnwr, bool tnsm, bool tnud, bool tnas,
           char ceaa, bool& doud, bool& echall, bool& svef, int32_t numds, int32_t numwr,
           int32_t numtr, int32_t numdso, int32_t numwro, int32_t numas, int32_t numaso,
           int32_t& ndspg, int32_t& nwrpg, int32_t& naspg, std::string& errmes) {
  // Extra DISPLAY and WRITE statements of the Command file raise the counts beyond
  // those of the auxiliary statement file.
  if (tnds) {
    ndspg = 0;
    pgdods = false;
  } else {
    ndspg = ndspg + numds - numdso;
    pgdods = ndspg > 0;
  }
  if (tnwr) {
    nwrpg = 0;
    pgdowr = false;
  } else {
    nwrpg = nwrpg + numwr - numwro;
    // A TRANSFER statement makes writes happen.
    pgdowr = nwrpg > 0 || numtr > 0;
  }
  if (tnas) {
    naspg = 0;
    pgdoas = false;
  } else {
    naspg = naspg + numas - numaso;
    pgdoas = naspg > 0;
  }

  if (!pgdoeq || tneq) {
    pgdoeq = false;
    pgdsim = false;
    pgdoud = false;
    doud = false;
    kvinc1.pgdsim = false;
    echall = ceaa != 'n';
    return;
  }
  pgdsim = pgdsim && !tnsm;
  kvinc1.pgdsim = pgdsim;
  if (pgdoud && !tnsm) {
    doud = !tnud;
  } else {
    pgdoud = false;
    doud = false;
  }
  if (pgdsim) {
    // Echoing all activity is off by default for simulations.
    echall = ceaa == 'y';
    if (pgdocp == 1 && !doud) {
      qd_output::qd_to_out_1(
          't', 0,
          "\\\\n %% You must do final updates for models containing Complementarity statements.\\\\n"
          "   [Remove \"nud = yes ;\" from your Command file if it is there.]");
      errmes = "E-Must do final updates when are complementarities";
      termination::stop(termination::routine{"MZPOP "}, errmes, termination::error_class::user);
    }
  } else {
    echall = ceaa != 'n';
    svef = true;
  }
}

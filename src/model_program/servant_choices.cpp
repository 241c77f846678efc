// A run asked to be a master becomes one or says why not; a servant reads its job's
// post-simulation flag. Set-up, once the run files are open: it makes the run's roles and
// the servants' plan from the Command file and the job file.
#include "model_program/servant_loops.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "command_file/kvinc1.h"
#include "command_file/qdcm.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "model_tables/model_counts.h"
#include "model_tables/mslave.h"
#include "model_tables/psimmod1.h"
#include "servants/launcher.h"
#include "servants/servant_files.h"
#include "servants/servant_side.h"
#include "simulation/run_file_set.h"
#include "simulation/run_files.h"

namespace servant_loops {

namespace {

using stops::error_class;
constexpr std::string_view rname = "MZPROG";

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

}  // namespace

void check_servant_folders_first(std::string& errmes) {
  if (mslave::isslave || !main_settings.iscmdf) return;
  // The statements are looked at, not taken: their handlers read them later.
  const std::vector<int32_t> taken = qdcm::state.cmst;
  bool asked = main_settings.ismastersetcommandline;
  if (!asked) {
    // A word that is no choice is refused where the statement is read.
    bool found = false;
    std::string word;
    int32_t ival = 0;
    float rval = 0.0f;
    cmpsc("servants", 'c', 3, found, word, ival, rval, errmes);
    asked = found && !word.empty() && (word[0] == '1' || word[0] == '2');
  }
  const std::optional<std::string> solution =
      asked ? run_file_set::solution_file_name(errmes) : std::optional<std::string>();
  qdcm::state.cmst = taken;
  if (!solution) return;
  const bool earlier = mzdebg::debg[mzdebg::servant_takes_earlier_calculation] != 0;
  for (const int32_t k : earlier ? std::array{1, 2} : std::array{2, 3})
    mslave_methods::check_servant_folder(mslave_methods::servant_folder_name(*solution, k), errmes);
}

void servant_choices(std::string& errmes) {
  if (mslave::isslave) {
    mslave_roles.ismaster = false;
    if (!kvinc1.pgdsim) return;
    servant_job job;
    mzrjsl("psp1", job, errmes);
    psimmod1.dopostsimpass1 = job.masterdopostsimpass1;
    return;
  }
  if (!mslave_roles.ismaster) return;
  if (mzrun1.usoebc)
    stops::stop(stops::routine{rname}, errmes, "E-Cannot be a master since are using existing EQ/BCV files",
                error_class::user);
  // A model with complementarities shares the calculations of its accurate run, which
  // starts from the closure its approximate run ends in; the subtotals are then those of
  // the approximate run.
  if (model_counts.numcp > 0) {
    if (!main_settings.cpalsc)
      stops::stop(stops::routine{rname}, errmes, "E-Not be master. Are complementarities but not doing approx run",
                  error_class::user);
    if (cplog7.cpskac)
      stops::stop(stops::routine{rname}, errmes, "E-Not a master. Complementarities but not doing accurate run",
                  error_class::user);
    if (kvinc5.nsubto > 0 && !cplog8.cpsubtotonapprox) {
      out("\\\\n %% Cannot be a master. There are complementarities and subtotals\\\\n   but you are not doing "
          "subtotals on the approximate run.\\\\n");
      stops::stop(stops::routine{rname}, errmes, "E-When a master, complement subtots must be done on approx run",
                  error_class::user);
    }
  }
  master_plan_servants({kvinc5.nmstsl, mslave_roles.numberslaves,
                        mzdebg::debg[mzdebg::servant_takes_earlier_calculation] != 0,
                        std::string(fixed_field::rtrim(run_files::record.slnfil))},
                       errmes);
}

}  // namespace servant_loops

/*
 * Times the analysis and factorisation of one left-hand side under seven pivot-search depths, then
 * under five column filters at the depth chosen, and prints the fastest settings that worked. The
 * constructor of settings_test copies the entries first, because the factors go into the same
 * workspace arrays; run() puts the copy back, analyses, factorises and returns a value_run, which
 * best_value compares by total time. The depth sweep must come first, since the filter sweep uses
 * its result. All of it works on the caller's pass_system, whose views are replaced after each
 * factorisation. The function finishes by ending the run, so the caller gets no factors from it.
 */
#include "linear_solve/lu_settings_test.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "command_file/sim_settings.h"
#include "core/fortran_format.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "logical_files/logical_files.h"
#include "sparse_lu/analysis.h"
#include "sparse_lu/factorisation.h"

namespace linear_solve {

namespace {

constexpr std::string_view rname = "MZSIM_QD";
using qd_output::qd_to_out;
using clock_type = std::chrono::steady_clock;

std::string i2s(int64_t v) { return std::to_string(v); }
// Multiplies by the clock's period in double and narrows last: with a period of 1/1000000000,
// 250000000 ticks give 0.25.
float seconds(int64_t ticks) {
  return static_cast<float>(static_cast<double>(ticks) * clock_type::period::num / clock_type::period::den);
}
std::string secs(int64_t ticks) { return fortran_format::write_real(seconds(ticks), "G0", 4); }
int64_t now() { return clock_type::now().time_since_epoch().count(); }

// The left-hand side as it stood when the test began, restored into the workspace's
// arrays as they are now before every value.
struct saved_lhs {
  std::vector<int32_t> row, col;
  std::vector<float> value;
  // Pass the views as they are now, not a copy taken before a factorisation, which may have
  // replaced the arrays. std::copy checks no sizes, so each array must have room for the saved
  // entries.
  void restore(const sparse_lu::workspace_views& workspace) const {
    std::copy(row.begin(), row.end(), workspace.eqrow.begin());
    std::copy(col.begin(), col.end(), workspace.eqcol.begin());
    std::copy(value.begin(), value.end(), workspace.eqcoef.begin());
  }
};

// One value's run: the timings and the statuses of its analysis and factorisation.
struct value_run {
  // Both times are ticks of the steady clock, that is elapsed time and not processor time, so
  // other load on the machine shows in them.
  int64_t analysis = 0, factorisation = 0;
  int32_t analysis_status = 0, factorisation_status = 0;
  int32_t minimum_size = 0;  // info(4) of the factorisation
  // The analysis goes on to the factorisation only with status 0 or 4 (as in a pass);
  // the factorisation must succeed.
  bool succeeded() const { return (analysis_status == 0 || analysis_status == 4) && factorisation_status == 0; }
};

class settings_test {
 public:
  settings_test(pass_system& sys, std::string& errmes) : sys_(sys), errmes_(errmes) {
    const auto n = static_cast<size_t>(sys.lhsnz);
    const sparse_lu::workspace_views& workspace = sys.views;
    try {
      // Keeps only the first lhsnz entries of each array, not its whole capacity. The count is
      // taken once here, while analyse() and factorise() use sys.lhsnz, so that must not change
      // during the test.
      const auto keep = [n](auto& saved, auto all) { saved.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)); };
      keep(saved_.row, workspace.eqrow);
      keep(saved_.col, workspace.eqcol);
      keep(saved_.value, workspace.eqcoef);
    } catch (const std::bad_alloc&) {
      stops::stop(stops::routine{rname}, errmes, "Allocation would exceed memory limit",
                  stops::error_class::allocation);
    }
  }

  // Runs one value: restores the LHS, analyses and factorises it (again, once, when the
  // factorisation grew the workspace) and prints its lines.
  value_run run() {
    value_run r;
    saved_.restore(sys_.views);
    // Cleared before the analysis, and again before a repeated one, so that no value starts with
    // the flag as an earlier value left it.
    sys_.search->attempt_reuse = false;
    const int64_t a0 = now();
    analyse();
    r.analysis = now() - a0;
    r.analysis_status = sys_.info(1);
    qd_to_out('t', 0, "    Analysis time      =  ", secs(r.analysis));
    // On this early return the factorisation fields are still zero; it is analysis_status that
    // makes succeeded() false and keeps the value out of the recommendation.
    if (!(r.analysis_status == 0 || r.analysis_status == 4)) {
      qd_to_out('t', 0, "    Analysis failed with status ", i2s(r.analysis_status), ": this value is not recommended.");
      return r;
    }
    // A copy, not a reference: factorise() replaces sys_.views, and the old capacities are needed
    // afterwards to see whether the workspace grew.
    const sparse_lu::workspace_views before = sys_.views;
    int64_t f0 = now();
    factorise();
    int64_t f1 = now();
    // A changed capacity means the time just taken includes the reallocation, which would count
    // against this value only. The entries have been overwritten, so they are restored and
    // analysed again before the factorisation is timed anew; the analysis time stays that of the
    // first attempt.
    if (sys_.views.mmnz != before.mmnz || sys_.views.mmnz1 != before.mmnz1) {
      qd_to_out('t', 0, " Redoing this value with new mmnz as reallocations were performed");
      saved_.restore(sys_.views);
      sys_.search->attempt_reuse = false;
      analyse();
      f0 = now();
      factorise();
      f1 = now();
    }
    r.factorisation = f1 - f0;
    r.factorisation_status = sys_.info(1);
    r.minimum_size = sys_.info(4);
    qd_to_out('t', 0, "    Factorisation time =  ", secs(r.factorisation));
    qd_to_out('t', 0, "    Total Time         =  ", secs(r.analysis + r.factorisation));
    if (r.factorisation_status != 0)
      qd_to_out('t', 0, "    Factorisation failed with status ", i2s(r.factorisation_status),
                ": this value is not recommended.");
    return r;
  }

 private:
  void analyse() {
    const sparse_lu::workspace_views& views = sys_.views;
    std::vector<int32_t> lindepj;
    // The capacity passed is mmnz, where the pass driver passes mmnz48; lu_settings_test makes the
    // two agree before the first run. The dependent columns returned in lindepj are dropped, as
    // only status and time matter here.
    ma48mod::ma48a_clean(sys_.totrow, sys_.totrow, sys_.lhsnz, 1, views.mmnz, views.eqcoef, views.eqrow,
                         views.eqcol.first(static_cast<size_t>(sys_.lhsnz)), sys_.keep, sys_.controls, sys_.info, lindepj,
                         analysis_, sys_.reuse());
  }
  // The factorisation; the system's views become the workspace's as it left them.
  void factorise() {
    int32_t job = 1;
    // The returned views must be stored at once, since the old spans may refer to arrays that were
    // replaced during growth.
    sys_.views = sparse_lu::ma48bg(sys_.workspace, sys_.totrow, sys_.totrow, sys_.lhsnz, job,
                                   sys_.views.eqcol.first(static_cast<size_t>(sys_.lhsnz)), sys_.keep, sys_.controls,
                                   sys_.simrw, sys_.iww, sys_.info, sys_.debg, errmes_);
    record_factorisation(sys_.info, sys_.workspace);
  }

  pass_system& sys_;
  std::string& errmes_;
  saved_lhs saved_;
  sparse_lu::lu_analysis analysis_;
};

// The fastest value of a sweep that succeeded; the earlier one on equal totals.
struct best_value {
  int64_t total = std::numeric_limits<int64_t>::max();
  int index = -1;
  int32_t minimum_size = 0;
  void offer(const value_run& r, int k) {
    // With >= a later value must be strictly faster to win: totals of 900, 700 and 700 leave index
    // 1.
    if (!r.succeeded() || r.analysis + r.factorisation >= total) return;
    total = r.analysis + r.factorisation;
    index = k;
    minimum_size = r.minimum_size;
  }
};

constexpr std::array<int32_t, 7> depths{32, 64, 128, 256, 512, 1024, 2048};
constexpr std::array<float, 5> filters{0.005f, 0.01f, 0.02f, 0.05f, 0.1f};
// The texts printed for the filters, so that the advice shows 0.005 and not a rounded float. Entry
// k must match entry k of filters, since one index serves both.
constexpr std::array<std::string_view, 5> filter_texts{"0.005", "0.01", "0.02", "0.05", "0.1"};

}  // namespace

void lu_settings_test(pass_system& sys, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  settings_test test(sys, errmes);
  qd_to_out('t', 0, "\\\\n================ Starting QDLUSearchDepth test ================\\\\n");
  qd_to_out('t', 0, "    Note it is recommended to run this test with iz1=yes;");
  // Must come before the first run, as analyse() takes views.mmnz for the capacity.
  sys.views = sys.workspace.rows_to_factor_length();

  best_value depth;
  for (size_t k = 0; k < depths.size(); ++k) {
    sys.search->lu_max_search = depths[k];
    qd_to_out('t', 0, "\\\\n Testing QDLUSearchDepth value of ", i2s(depths[k]));
    depth.offer(test.run(), static_cast<int>(k));
  }
  // The filter sweep runs at this depth. If no depth succeeded, the index is still -1 and the last
  // one tried, 2048, stays in force.
  if (depth.index >= 0) sys.search->lu_max_search = depths[static_cast<size_t>(depth.index)];
  qd_to_out('t', 0, "\\\\n\\\\n================ Starting QDLUEpsColFilter test ================\\\\n");

  // Starts afresh, so filters compete only with each other and not with the totals of the depth
  // sweep.
  best_value filter;
  for (size_t k = 0; k < filters.size(); ++k) {
    sys.search->lu_eps_col = filters[k];
    qd_to_out('t', 0, "\\\\n Testing QDLUEpsColFilter value of ", filter_texts[k]);
    filter.offer(test.run(), static_cast<int>(k));
  }

  qd_to_out('t', 0, "\\\\n Finished all values for testing\\\\n");
  qd_to_out('t', 0, "\\\\n Recommended input settings are:\\\\n");
  if (depth.index >= 0)
    qd_to_out('t', 0, " QDLUSearchDepth  = ", i2s(sys.search->lu_max_search), ";");
  else
    qd_to_out('t', 0, " (No QDLUSearchDepth value gave an LU decomposition.)");
  if (filter.index >= 0) {
    qd_to_out('t', 0, " QDLUEpsColFilter = ", filter_texts[static_cast<size_t>(filter.index)], ";");
    // The size is the one reported by the winning filter's own factorisation, so it belongs to the
    // two settings printed above it.
    qd_to_out('t', 0, " start with mmnz  = ", i2s(filter.minimum_size), "; ! or larger");
  } else {
    qd_to_out('t', 0, " (No QDLUEpsColFilter value gave an LU decomposition.)");
  }
  // No solution is computed and no file is written: the outputs the run made for one go
  // with its work files; its LOG file, Display file and terminal report stay.
  discard_data_outputs(errmes);
  termination_types::discard_unfinished_files();
  termination::qdstop("");
}

}  // namespace linear_solve

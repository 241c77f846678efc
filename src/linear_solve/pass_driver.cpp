/*
 * Carries out one pass of the solution: it prepares the right-hand sides, obtains the left-hand
 * side and its LU factors, solves, and compares the result with the previous pass. mzsim_opt
 * builds a pass_system from the run, choose_sources decides whether factors are read from a file
 * or computed, and mzs3c solves with them. The steps share the workspace through sys.views, whose
 * spans are replaced when it grows, so no span may be kept across a growth. Equations matrix,
 * left-hand side and factors occupy the same arrays in turn, which fixes the order of the steps.
 * What the next pass needs, such as the last sum of absolute values, the scaling choice and the
 * analysis, travels in pass_carry.
 */
#include "linear_solve/pass_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "coefficients/range_checks.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/mzdebg.h"
#include "core/qd_arith.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/elapsed_time.h"
#include "files/unit_names.h"
#include "header_array/seq_binary.h"
#include "linear_solve/cumulative_solutions.h"
#include "linear_solve/driver_records.h"
#include "linear_solve/empty_rows.h"
#include "linear_solve/equations_file.h"
#include "linear_solve/failure_messages.h"
#include "linear_solve/lhs_assembly.h"
#include "linear_solve/lu_files.h"
#include "linear_solve/lu_settings_test.h"
#include "linear_solve/name_tables.h"
#include "linear_solve/pass_system.h"
#include "linear_solve/right_hand_sides.h"
#include "linear_solve/singularity_report.h"
#include "manref/qdmanref.h"
#include "model_tables/memory_reports.h"
#include "model_tables/mznzbg.h"
#include "simulation/run_files.h"
#include "simulation/step_shocks.h"
#include "sparse_lu/analysis.h"
#include "sparse_lu/column_sort.h"
#include "sparse_lu/factorisation.h"
#include "sparse_lu/scaling.h"

namespace linear_solve {

namespace {

constexpr std::string_view rname = "MZSIM_QD";
const stops::routine here{rname};
using qd_output::qd_to_out;

std::string i2s(int64_t v) { return std::to_string(v); }
std::string g0(float v) { return fortran_format::write_real(v, "G0", 4); }
// An elapsed-time stamp (qdielaps) and its report.
struct elapsed_stamp {
  int32_t year = 0, day = 0, seconds = 0;
  void take() {
    std::string status;
    qdielaps(year, day, seconds, status);
  }
  void report(std::string_view caption) const {
    std::string status;
    qdrelaps(caption, "", "", "", year, day, seconds, status);
  }
};

// Sorts the first lhsnz entries of the workspace into column order over totrow columns,
// closes the column pointers and rewrites eqcol from them (every entry of column j gets j).
void sort_lhs_by_columns(pass_system& sys, std::string& errmes) {
  const std::span<int32_t> colptr = sys.run.colptr;
  sparse_lu::mc20a(sys.totrow, sys.lhsnz, sys.views.eqcoef, sys.views.eqrow, colptr, sys.views.eqcol, 0, errmes);
  // The closing pointer lets column j be read as entries colptr(j) to colptr(j + 1) - 1, the last
  // column included. With 3 columns, 5 entries and pointers 1, 3, 4, the value stored here is 6,
  // and the loop below sets eqcol to 1, 1, 2, 3, 3.
  colptr[static_cast<size_t>(sys.totrow)] = sys.lhsnz + 1;
  for (int32_t j = 1; j <= sys.totrow; ++j)
    std::fill(sys.views.eqcol.begin() + colptr[static_cast<size_t>(j - 1)] - 1,
              sys.views.eqcol.begin() + colptr[static_cast<size_t>(j)] - 1, j);
}

// Step 12: the stored right-hand-side entries of the equations work file, one record of
// (value, row, column) per entry, into the workspace in column order over all columns.
// Every one of the three arrays must hold them.
void reload_stored_entries(int32_t strhnz, pass_system& sys, std::string& errmes) {
  const int32_t ewkun = sys.records.files->ewkun;
  unit_io::rewind(ewkun);
  // Checked before the loop, because the copies below index the three arrays without a check of
  // their own.
  if (strhnz > std::min({sys.views.mmnz, sys.views.mmnz1, sys.views.mmnz2}))
    stops::stop(here, errmes, "E-STRHNZ exceeds MMNZ", stops::error_class::program);
  std::vector<std::byte> rec;
  for (int32_t i = 0; i < strhnz; ++i) {
    const int ios = unit_io::read_record(ewkun, rec);
    if (ios == unit_io::iostat_end) termination::stop(here, errmes, stops::error_class::end_of_file, ios, ewkun);
    // A record that was read without error but has fewer than 12 bytes has status 0, so the
    // short-record status is put in its place for the message.
    if (ios != unit_io::iostat_ok || rec.size() < 12)
      termination::stop(here, errmes, stops::error_class::read, ios != 0 ? ios : unit_io::iostat_short_record, ewkun);
    const auto k = static_cast<size_t>(i);
    // Bytes 0 to 3 hold the value, 4 to 7 the row and 8 to 11 the column. They are copied with
    // memcpy because the buffer is raw bytes.
    std::memcpy(&sys.views.eqcoef[k], rec.data(), 4);
    std::memcpy(&sys.views.eqrow[k], rec.data() + 4, 4);
    std::memcpy(&sys.views.eqcol[k], rec.data() + 8, 4);
  }
  const std::span<int32_t> colptr = sys.run.colptr;
  // Sorted over totcol, not totrow, since these entries belong to the matrix of all columns.
  // Unlike sort_lhs_by_columns, eqcol is not refilled afterwards; the later steps find a column
  // through colptr.
  sparse_lu::mc20a(sys.totcol, strhnz, sys.views.eqcoef, sys.views.eqrow, colptr, sys.views.eqcol, 0, errmes);
  colptr[static_cast<size_t>(sys.totcol)] = strhnz + 1;
}

// Step 10: the Equations file, read again on the first pass of the first subinterval. On
// the first calculation its sizes become the system's: true when they did (the entries it
// holds in lhsnz), and the caller passes them on to the run.
bool read_equations_file(pass_system& sys, std::string& errmes) {
  const pass_run& run = sys.run;
  qdrew(sys.records.files->eqsun, errmes);
  const rdeq4_capacities cap{{run.numcvc, "NUMCVC"},
                             {run.mmnrow, "MMNROW"},
                             {sys.views.mmnz1, "MMNZ1"},
                             {sys.views.mmnz, "MMNZ"},
                             {run.mmncol, "MMNCOL"}};
  const auto r = rdeq4(sys.records.files->eqsun, cap, 1, 1, sys.views.eqcoef, sys.views.eqrow, run.colptr, errmes);
  // Only the first calculation may set the sizes. Later calculations read the same matrix for
  // systems already sized, so a difference there is a program error and stops the run.
  const bool sized = run.kmstsl == 1;
  if (sized) {
    sys.totrow = r.nequat;
    sys.totcol = r.totnum;
    sys.lhsnz = r.totnz;
  } else {
    if (r.nequat != sys.totrow)
      stops::stop(here, errmes, "TOTROW is not equal TROW1", stops::error_class::program);
    if (r.totnum != sys.totcol)
      stops::stop(here, errmes, "TOTCOL is not equal TCOL1", stops::error_class::program);
  }
  if (r.nvar != run.numcvc) stops::stop(here, errmes, "NUMCVC is not equal NCVC1", stops::error_class::program);
  return sized;
}

// Step 11.
void pass_message(const pass_request& rq, const pass_run& run) {
  if (run.nsint == 1) {
    if (rq.kstepa == 1 && rq.npassa == 1)
      qd_to_out('t', 0, "\\\\n (Beginning a simulation.)");
    else
      qd_to_out('t', 0, "\\\\n (Beginning simulation for pass number ", i2s(rq.kstepa), " of a ", i2s(rq.npassa),
                "-pass simulation.)");
  } else {
    qd_to_out('t', 0, "\\\\n (Beginning simulation for pass number ", i2s(rq.kstepa), " of a ", i2s(rq.npassa),
              "-pass simulation,\\\\n   subinterval ", i2s(run.ksint), ".)");
  }
}

// Where the LHS and the decomposition come from (step 14).
enum class lhs_source { none, caller, assembled };
enum class lu_source { lu_file, pivot_file, computed };
struct sources {
  lhs_source lhs = lhs_source::assembled;
  lu_source lu = lu_source::computed;
};

// The order of the tests is the priority: the LU file comes before the pivot file, and computing
// is the fallback. The LU file serves only the first calculation of the first subinterval, and
// even then the left-hand side is built when itref or wrnens asks for it. For example, kstepa =
// kmstsl = ksint = 1 with luop set and both flags off gives no left-hand side and the LU file.
sources choose_sources(const pass_request& rq, bool firstcalcinsint, const pass_system& sys) {
  const bool from_lu_file = firstcalcinsint && sys.run.ksint == 1 && sys.records.files->flags.luop;
  const lhs_source built = rq.lhrhdn ? lhs_source::caller : lhs_source::assembled;
  if (from_lu_file) return {sys.itref || sys.wrnens ? built : lhs_source::none, lu_source::lu_file};
  // The pivot file stands for the factors of the first step of a subinterval, so no left-hand side
  // is built; its entry count comes from the file as well.
  if (rq.rustp1 && firstcalcinsint) return {lhs_source::none, lu_source::pivot_file};
  return {built, lu_source::computed};
}

// Step 14 (a): the caller's entries, sorted and checked for empty rows and columns.
void take_callers_entries(bool first_of_run, pass_system& sys, std::string& errmes) {
  if (first_of_run)
    qd_to_out('t', 0, "\\\\n  (Total number of endogenous variables is ", i2s(sys.totrow), ".)");
  qd_to_out('t', 0, "  (Total number of nonzero entries \\\\n   in the left hand side matrix is ", i2s(sys.lhsnz), ".)");
  // Must precede the check for empty lines and the later steps, which expect entries in column
  // order. The caller's matrix is square, so both dimensions passed below are totrow.
  sort_lhs_by_columns(sys, errmes);
  const auto n = static_cast<size_t>(sys.lhsnz);
  const empty_lines e =
      eqrcz2(sys.totrow, sys.totrow, "lhs", sys.lhsnz, sys.views.eqcoef.first(n), sys.views.eqrow.first(n),
             sys.views.eqcol.first(n), sys.run.tables(), sys.run.mmnrow + 1, sys.run.mmncol + 1, errmes);
  if (!(e.rowne || e.rowaez || e.colne || e.colaez)) return;
  qd_to_out('t', 0, "\\\\n  The LHS Matrix must be singular because\\\\n   at least one row or column contains no entries.");
  qdmanref::manreftt("qdd1.2.13.2", "[See section 2.13.2 of QDD-1.]", errmes);
  qdmanref::manreftt("qdd3.15.1", "[See section 15.1 of QDD-3.]", errmes);
  qdmanref::manreftt("qdd3.15.2", "[See section 15.2 of QDD-3.]", errmes);
  qd_to_out('t', 0, "  See above for detailed information about the row(s)");
  qd_to_out('t', 0, "  and/or column(s) which show these problems.");
  // Recorded before the stop, which does not come back here.
  sys.records.singular->lhsing = true;
  stops::stop(here, errmes, "E-One row or column of LHS Matrix has no entries", stops::error_class::user);
}

// Step 14 (b): the LHS assembled from the equations matrix of all columns.
void assemble(pass_system& sys, std::string& errmes) {
  const pass_run& run = sys.run;
  const component_lists endogenous{run.endcmp, run.endlst, run.tndlst};
  // The result is written over the equations matrix in the same arrays, and lhsnz becomes the
  // number of entries that went into the left-hand side. Whatever needs the full matrix must
  // therefore run earlier.
  sys.lhsnz = ylflhm("mz", run.cvcncp, sys.totrow, endogenous, sys.views.eqcoef, sys.views.eqrow, sys.views.eqcol,
                     run.colptr, run.mmnrow + 1, run.tables(), 0, 0, 0, sys.records.singular->lhsing, errmes);
}

// The LHS entries the closure's endogenous columns hold in the equations matrix of all
// columns (colptr), without assembling them: what a decomposition read from an LU
// file is checked against when no LHS is built.
int32_t endogenous_entry_count(const pass_run& run) {
  // Takes a column number counted from 1. The pointers must still describe the matrix of all
  // columns, so this count is valid only while no left-hand side has been sorted or assembled.
  const auto colptr = [&](int32_t j) { return run.colptr[static_cast<size_t>(j - 1)]; };
  std::vector<int32_t> positions;
  // offset is the number of columns before variable v. With variables of 2 and 3 components and
  // pointers 1, 3, 4, 4, 6, 9, a fully endogenous first variable adds 4 - 1 = 3. If only component
  // 2 of the second is endogenous, it adds colptr(5) - colptr(4) = 2, and the count is 5.
  int32_t count = 0, offset = 0, cursor = 0;
  for (int32_t v = 1; v <= run.numcvc; ++v) {
    const int32_t len = run.cvcncp[static_cast<size_t>(v - 1)], endo = run.endcmp[static_cast<size_t>(v - 1)];
    if (endo == len) {
      count += colptr(offset + len + 1) - colptr(offset + 1);
    } else if (endo > 0) {
      // Marks left by the previous variable are cleared first. The cursor is declared outside the
      // loop because endlst is one list shared by the partly endogenous variables, each taking up
      // where the last one ended.
      positions.assign(static_cast<size_t>(len), 0);
      cntpos(len, endo, run.endlst, cursor, positions);
      for (int32_t i = 1; i <= len; ++i)
        if (positions[static_cast<size_t>(i - 1)] != 0) count += colptr(offset + i + 1) - colptr(offset + i);
    }
    // Advances for exogenous variables too, as their columns are also in the matrix.
    offset += len;
  }
  return count;
}

// Step 16: the transpose of the LHS, sorted again.
void transpose(pass_system& sys, std::string& errmes) {
  // Swapping the two index arrays turns an entry at row 2, column 5 into one at row 5, column 2;
  // the values stay in place. The entries are then out of column order, so they must be sorted
  // again. From here on a column number of the system means an equation, which is why
  // list_dependent_set looks at the transpose flag.
  std::swap_ranges(sys.views.eqrow.begin(), sys.views.eqrow.begin() + sys.lhsnz, sys.views.eqcol.begin());
  sort_lhs_by_columns(sys, errmes);
  qd_to_out('t', 0, " [Have formed transpose of LHS matrix.]");
}

// The least workspace sizes known to allow the decomposition, raised to n (MMNZ, MMNZ1).
void raise_least_sizes(ylnz2_t& least, int32_t n) {
  // The sizes are only ever raised here, so a pass that needs less does not lower what an earlier
  // one recorded.
  least.minnz = std::max(least.minnz, n);
  least.minnz1 = std::max(least.minnz1, n);
}

// The memory report after the workspace grew.
void report_memory(const pass_request& rq, const pass_carry& carry, const pass_system& sys) {
  const pass_run& run = sys.run;
  mznzbg_t& largest = *sys.records.largest;
  model_tables::mztmem_counts c;
  c.autacc = rq.autacc;
  c.nsint = run.nsint;
  c.pgdsim = run.pgdsim;
  c.svef = false;
  c.mmnz = sys.views.mmnz;
  c.mmnz1 = sys.views.mmnz1;
  c.mmnz2 = sys.views.mmnz2;
  // The largest sizes so far are loaded into the counts before the report and stored again after
  // it, so both calls must stay around mztmem.
  model_tables::take_largest_sizes(c, largest);
  c.use48 = carry.use48;
  std::string status;
  model_tables::mztmem(c, status);
  model_tables::put_largest_sizes(c, largest);
}

// Step 19: a workspace of at least lunzf entries for the next attempt.
void grow_for_lu_file(int32_t lunzf, const pass_request& rq, const pass_carry& carry, pass_system& sys,
                      std::string& errmes) {
  raise_least_sizes(*sys.records.least_sizes, lunzf);
  nwnz_t& grown = *sys.records.new_sizes;
  grown.nwmnz = lunzf;
  grown.nwmnz1 = lunzf;
  // The old spans must not be used after this line. The caller starts the pass over instead of
  // continuing, because the system has to be built up again in the new workspace.
  sys.views = sys.workspace.enlarge(grown.nwmnz, grown.nwmnz1, errmes);
  ++grown.nmnzal;
  report_memory(rq, carry, sys);
  qd_to_out('t', 0, "\\\\n (Redoing simulation with MMNZ allocation number ", i2s(sys.workspace.enlargements()),
            ".)\\\\n");
}

// Step 20.5: the columns (variables) or, for a transposed matrix, the rows (equations)
// found linearly dependent by the analysis.
void list_dependent_set(const pass_system& sys, const std::vector<int32_t>& lindepj, std::string& errmes) {
  // Element 0 is not part of the set, so the numbers start at element 1 and a vector of one
  // element means there is nothing to list.
  if (lindepj.size() <= 1) return;
  qd_to_out('t', 0, "\\\\n A singluarity has been detected during analysis stage \\\\n");
  const bool equations = sys.ludecomposetranspose;
  if (!equations) {
    qd_to_out('t', 0, "\\\\n To help with debugging, one set of linear dependent variables has been identified");
    qd_to_out('t', 0, " If you are interested in linear dependent Equations solve with 'LU decompose transpose=yes;'\\\\n");
    qd_to_out('t', 0, " The set of linear dependent variables is:\\\\n");
  } else {
    qd_to_out('t', 0, "\\\\n To help with debugging, one set of linear dependent equations has been identified");
    qd_to_out('t', 0, " If you are interested in linear dependent variables solve with 'LU decompose transpose=no;'\\\\n");
    qd_to_out('t', 0, " The set of linear dependent equations is:\\\\n");
  }
  std::string name(equations ? 160 : 128, ' ');
  for (size_t k = 1; k < lindepj.size(); ++k) {
    int32_t lchar = 1;
    // The buffer is reused for each name and has a fixed length, so it is blanked to keep the tail
    // of a longer name from showing after a shorter one.
    std::fill(name.begin(), name.end(), ' ');
    if (equations)
      qdeqn0(lindepj[k], name_tables{}, name, lchar, errmes);
    else
      eqdvlh(lindepj[k], sys.run.names, name_tables{}, name, lchar, errmes);
    qd_to_out('t', 0, "   ", fixed_field::rtrim(name.substr(0, static_cast<size_t>(std::max(lchar, 1)))));
  }
}

// yliflg for the caller kinds that get a failure report.
bool reports_failures(std::string_view caller) { return caller == "mz" || caller == "kv"; }
// Call only when reports_failures(caller) holds: a caller other than "mz" would otherwise be given
// the text meant for "kv". The outcome comes back in errmes, which the factorisation step
// inspects.
void failure_report(std::string_view caller, std::string_view stage, const pass_system& sys, std::string& errmes) {
  const std::string_view namec =
      caller == "mz" ? "MMNZ1 declared in the main program" : "MMNZ1 declared in VANTRE Include file KVINC";
  yliflg(caller, stage, 0, sys.info, "m", sys.views.mmnz1, namec, sys.views.mmnz, "MMNZ", 0, 0,
         sys.records.singular->lhsing, errmes);
}

// What the decomposition step tells the driver to do next.
enum class after_lu { solve, leave };

// Step 20: the decomposition computed from the LHS in the workspace.
after_lu compute_decomposition(const pass_request& rq, pass_carry& carry, bool firstcalcinsint, pass_system& sys,
                               std::string& errmes) {
  qd_to_out('t', 0, " [KSTEPA=", i2s(rq.kstepa), ", NPASSA=", i2s(rq.npassa), "]");
  if (const int32_t enlargements = sys.workspace.enlargements(); enlargements > 0) {
    qd_to_out('t', 0, " [Have been ", i2s(enlargements), " extra reallocations of MMNZ,MMNZ1. This may be\\\\n",
              "   slowing down this sim considerably. A suitable\\\\n ", "  \"start with MMNZ = <value> ;\"",
              " statement\\\\n    may speed things up.]");
    qdmanref::manreftt("qdd3.13.3", "[See section 13.3 of QDD-3.]", errmes);
  }
  // sidone and silen are fractions of the whole simulation, so 0.25 is shown as 25 percent.
  if (sys.run.autac0)
    qd_to_out('t', 0, " [Completed ", g0(static_cast<float>(100.0 * rq.sidone)), " percent of the whole sim. Subint ",
              i2s(sys.run.ksint), " will do ", g0(static_cast<float>(100.0 * rq.silen)), ".]");
  // Does not return when the test is chosen, so nothing below needs to allow for the workspace it
  // leaves behind.
  if (sys.search->qdluoptimize) lu_settings_test(sys, errmes);

  sys.controls.c(2) = sys.uma28;
  int32_t job = 1;
  const float t0 = cpu_seconds();
  elapsed_stamp e0;
  e0.take();
  qd_to_out('t', 0, "\\\\n (Calculating the LU decomposition.)");
  qd_output::show_so_far();
  qdaprw("before call to QDLU analysis", "", errmes);
  std::vector<int32_t> lindepj;
  const auto ne = static_cast<size_t>(sys.lhsnz);
  {
    // The braces end the scope right after the call, so that its destructor adds the analysis time
    // alone and none of the messages or reports.
    const lu_seconds_scope timing(sys.lu_seconds.decomposition);
    ma48mod::ma48a_clean(sys.totrow, sys.totrow, sys.lhsnz, job, sys.views.mmnz48, sys.views.eqcoef, sys.views.eqrow,
                         sys.views.eqcol.first(ne), sys.keep, sys.controls, sys.info, lindepj, carry.analysis,
                         sys.reuse());
  }
  qdaprw("during call to QDLU analysis", "", errmes);
  mznzbg_t& largest = *sys.records.largest;
  largest.luworkbig = std::max(largest.luworkbig, sys.info.work_bytes);
  const float t1 = cpu_seconds();
  if (sys.rcpu) {
    qd_to_out('t', 0, "  [CPU time for QDLU analysis is ", fortran_format::f12_2(t1 - t0), " seconds.]");
    e0.report("  Elapsed time for  QDLU analysis is:");
  }
  // A nonzero status is not always final. Status -4 prints the singularity report and leaves,
  // status 2 leaves as well, and another one, such as 4, goes on to the factorisation if the
  // failure report returns.
  if (sys.info(1) != 0) {
    list_dependent_set(sys, lindepj, errmes);
    if (reports_failures(rq.caller)) failure_report(rq.caller, "ma48a", sys, errmes);
    if (sys.info(1) == -4) {
      print_singularity_report(sys.info(10), sys.totrow, sys.keep, sys.run.names);
      return after_lu::leave;
    }
    if (sys.info(1) == 2) return after_lu::leave;
  }

  const float t2 = cpu_seconds();
  elapsed_stamp e2;
  e2.take();
  // Remembered because the factorisation may enlarge the workspace and replace sys.views; the
  // comparison afterwards decides whether a memory report is due.
  const int32_t mmnz_before = sys.views.mmnz, mmnz1_before = sys.views.mmnz1;
  largest.lhsnzbig = std::max(largest.lhsnzbig, sys.lhsnz);
  qdaprw("before call to MA48B", "", errmes);
  qd_to_out('t', 0, " [Calling MA48BG.]");
  {
    const lu_seconds_scope timing(sys.lu_seconds.decomposition);
    // The entries of the left-hand side are replaced by the factors here, in arrays that may be
    // new. Anything that needs the original values must have run before this call.
    sys.views = sparse_lu::ma48bg(sys.workspace, sys.totrow, sys.totrow, sys.lhsnz, job, sys.views.eqcol.first(ne),
                                  sys.keep, sys.controls, sys.simrw, sys.iww, sys.info, sys.debg, errmes);
  }
  record_factorisation(sys.info, sys.workspace);
  qdaprw("during call to MA48B", "", errmes);
  ylnz2_t& least = *sys.records.least_sizes;
  // info(4) is the factor length. Recording it lets the run know the workspace size that would
  // have sufficed.
  raise_least_sizes(least, sys.info(4));
  least.minnz2 = least.minnz1;
  if (sys.views.mmnz != mmnz_before || sys.views.mmnz1 != mmnz1_before) report_memory(rq, carry, sys);
  if (sys.info(1) != 0 && reports_failures(rq.caller)) {
    failure_report(rq.caller, "ma48b", sys, errmes);
    // Only a message that starts with E ends the pass without a solution; after a warning the
    // solve still takes place.
    if (!errmes.empty() && errmes[0] == 'E') return after_lu::leave;
  }
  const float t3 = cpu_seconds();
  if (sys.rcpu) {
    qd_to_out('t', 0, "  [CPU time for MA48B is ", fortran_format::f12_2(t3 - t2), " seconds.]");
    e2.report("  Elapsed time for MA48B is:");
  }
  qd_to_out('t', 0, " (Minimum size of MMNZ and MMNZ1 to allow LU decomposition by MA48 is ", i2s(sys.info(4)), ".)");
  const float t4 = cpu_seconds();
  if (sys.rcpu) {
    qd_to_out('t', 0, " [CPU time for LU decomposition is ", fortran_format::f12_2(t4 - t0), " seconds.]");
    e0.report(" Elapsed time for LU decomposition is:");
  }

  // The size of debg is tested before the element is read, so a shorter option list counts as the
  // option being off.
  if (rq.autacc && firstcalcinsint &&
      !(sys.debg.size() > mzdebg::no_pivot_work_file && sys.debg[mzdebg::no_pivot_work_file])) {
    // Two lengths are in play: rows and values run to the factor length, while eqcol is saved only
    // for the lhsnz entries. With 100 entries and factors of 250, the file gets 250 rows, 250
    // values and 100 columns.
    const auto nfac = static_cast<size_t>(sys.info(4));
    const pivot_file_contents c{sys.totrow, sys.info(4), sys.lhsnz, rq.rustp1, sys.scaleq,
                                sys.views.eqrow.first(nfac), sys.views.eqcol.first(ne), sys.keep,
                                sys.views.eqcoef.first(nfac), sys.rscal, sys.cscal, sys.mmi, sys.mmr};
    write_pivot_file(sys.records.files->pwkun, c, errmes);
    // The pivot file has just been rewritten from its start, so pivots noted earlier for a second
    // left-hand side no longer match it.
    sys.records.second_lhs->piv2lh2valid = false;
  }
  if (sys.run.ksint == 1 && firstcalcinsint && sys.records.files->flags.savelu) {
    const int32_t saveun = sys.records.files->saveun;
    lu_file_factors f;
    f.use48 = carry.use48;
    f.u = sys.uma28;
    f.nendog = sys.totrow;
    // Only the second element carries information for these factors: it is the number of entries
    // ylwlu stores.
    f.idisp = {0, sys.info(4)};
    // The spans are given at full capacity, because ylwlu takes their sizes as the capacities and
    // the number of entries from idisp.
    f.a = sys.views.eqcoef.first(static_cast<size_t>(sys.views.mmnz1));
    f.icn = sys.views.eqcol.first(static_cast<size_t>(sys.views.mmnz2));
    f.irn = sys.views.eqrow.first(static_cast<size_t>(sys.views.mmnz48));
    f.ikeep1 = sys.keep;
    f.scaleq = sys.scaleq;
    f.rscal = sys.rscal.first(static_cast<size_t>(sys.run.dscal));
    f.cscal = sys.cscal.first(static_cast<size_t>(sys.run.dscal));
    f.form = sys.file_form;
    ylwlu(saveun, f, errmes);
    qdiefn(0, saveun, " New LU file is", errmes);
    clseq(saveun, "keep", errmes);
    // Cleared so that the file, now closed, is written once and not again by a later pass.
    sys.records.files->flags.savelu = false;
  }
  return after_lu::solve;
}

// Step 7: the stored first-pass solution of calculation kmstsl, all its columns.
void copy_stored_solution(const pass_system& sys) {
  const pass_run& run = sys.run;
  const auto rows = static_cast<size_t>(std::max(sys.totrow, 0));
  const auto mbncol = static_cast<size_t>(run.mbncol), mmnrow = static_cast<size_t>(run.mmnrow);
  const std::span<const float> mstsol = run.mstsol;
  const std::span<float> cumcol = run.cumcol;
  for (size_t j = 0; j <= static_cast<size_t>(run.nsubto); ++j) {
    // Source and target have different column lengths, mbncol and mmnrow, so each column is copied
    // by itself. Each calculation owns mmsbt + 1 columns: with kmstsl = 2, mmsbt = 3, mbncol = 100
    // and j = 1 the source starts at ((2 - 1) * 4 + 1) * 100 = 500.
    const size_t from = ((static_cast<size_t>(run.kmstsl) - 1) * (static_cast<size_t>(run.mmsbt) + 1) + j) * mbncol;
    std::copy_n(mstsol.begin() + static_cast<std::ptrdiff_t>(from), rows,
                cumcol.begin() + static_cast<std::ptrdiff_t>(j * mmnrow));
  }
}

// Step 22: the size of the first solution column against the previous pass.
void compare_with_previous_pass(const pass_request& rq, const pass_system& sys, pass_carry& carry,
                                std::string& errmes) {
  const pass_run& run = sys.run;
  float s = 0.0f;
  double squares = 0.0;
  const std::span<const float> cumcol = run.cumcol;
  for (int32_t i = 0; i < sys.totrow; ++i) {
    const float x = cumcol[static_cast<size_t>(i)];
    s += std::abs(x);
    // Squared and summed in double, since the square of a large single-precision value could
    // overflow a float.
    squares += static_cast<double>(x) * static_cast<double>(x);
  }
  const auto norm = static_cast<float>(std::sqrt(squares));
  if (rq.kstepa > 1 && rq.newtan == 'n') {
    qd_to_out('t', 0, "\\\\n [After Newton correction number ", i2s(carry.newtcn), " after ", i2s(run.kstep),
              " Euler steps.]");
    qd_to_out('t', 0, " Sum of absolute values of endogenous variables for Newton correction is ", g0(s),
              ".\\\\n The norm of this Newton correction vector is ", g0(norm), ".\\\\n");
  } else if (rq.kstepa > 1) {
    // Two step lengths count as equal when they differ by no more than about one part in ten
    // thousand. For cpslen = 0.5, a previous length of 0.50004 is within the limits and 0.5001 is
    // not.
    const double lo = 0.9998999834060669 * run.cpslen, hi = 1.000100016593933 * run.cpslen;
    const bool step_kept = run.cpslenpreviousstep >= lo && run.cpslenpreviousstep <= hi;
    // The sum has varied when it is less than half or more than twice the previous one: after 10,
    // the values 4 and 21 qualify, 5 and 20 do not. When cpdoap is set, the warning also requires
    // an unchanged step length and no change of state, as either could explain the jump.
    const bool varied = s < 0.5f * carry.prevas || s > 2.0f * carry.prevas;
    if (varied && (!run.cpdoap || (step_kept && !sys.state_changed))) {
      qd_to_out('t', 0,
                "\\\\n %%WARNING. Variation in endogenous values between this\\\\n   and the previous pass may indicate "
                "nonconvergence of the solutions.");
      qd_to_out('t', 0, " Sum of absolute values of the endogenous variables on pass ", i2s(rq.kstepa), " is ", g0(s),
                "\\\\n  while this sum was ", g0(carry.prevas), " on the previous pass.");
      qdmanref::manreftt("qdd3.12.6.2", "[See section 12.6.2 of QDD-3 for more information.]", errmes);
      errmes = "W-Variation in solutions between passes";
      termination::qdwrn("in", 1, "convergence");
    }
  }
  // Stored on each call, the first pass and the stored solutions included, so that the next pass
  // has a sum to compare with.
  carry.prevas = s;
}

// Step 23: on pass 1, the shocks again for the Newton modes.
void reread_shocks(const pass_request& rq, const pass_system& sys, std::string_view shock_header, std::string& errmes) {
  const pass_run& run = sys.run;
  const int32_t swkun = sys.records.files->swkun;
  // Done before the test of the mode, so that the shock file is left at its start for the other
  // modes too.
  unit_io::rewind(swkun);
  if (rq.newtan != 'u' && rq.newtan != 'c') return;
  const int32_t tshock = step_shocks::read_shock_record_of_run(swkun, shock_header, errmes);
  step_shocks::step_position step;
  step.kstep = run.kstep;
  step.kstepa = rq.kstepa;
  step.nstep = run.nstep;
  step.ksint = run.ksint;
  step.nsint = run.nsint;
  step.kmstsl = run.kmstsl;
  step.mstsl = run.mstsl;
  step.autacc = rq.autacc;
  step.sidone = rq.sidone;
  step.silen = rq.silen;
  const step_shocks::shocked_variables vars{run.cvcnam, run.cvctp, run.shcomp};
  step_shocks::mzpshk(step, run.split, vars, tshock, run.shock, errmes);
  // Mode 'c' needs both calls in this order: mzpshk first sets the step's shocks, then mznwsh
  // works on that same array.
  if (rq.newtan == 'c') step_shocks::mznwsh("add", vars, tshock, run.shock, errmes);
}

}  // namespace

void mzsim_opt(const pass_request& rq, const pass_run& of_run, pass_carry& carry, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  // True for the first calculation of any subinterval, whereas veryfirststep also requires ksinta
  // to be 1. Reading or saving factors depends on the former.
  const bool firstcalcinsint = rq.kstepa == 1 && of_run.kmstsl == 1;
  const bool veryfirststep = firstcalcinsint && rq.ksinta == 1;
  start_pass();
  carry.use48 = true;
  // Cleared here so that a pass which returns early with a stored solution reports no LU time.
  carry.lu_seconds = {};

  // The system's rows and columns: the run's, until an Equations file read again gives the
  // system its own, which the tries after keep.
  int32_t totrow = of_run.totrow, totcol = of_run.totcol;
  // A second round happens only when the factors in the LU file did not fit the workspace; the
  // other paths return or stop. Each round builds sys afresh from the run, so sizes that must
  // survive are kept outside the loop.
  for (;;) {
    pass_system sys = pass_system_of_run(of_run);
    sys.totrow = totrow;
    sys.totcol = totcol;
    const std::string_view shock_header = sys.run.shock_label;
    auto& files = *sys.records.files;
    sys.records.new_sizes->nwalnz = false;

    // The LU file to be used: made by MA48, and its scaling followed.
    if (firstcalcinsint && of_run.ksint == 1 && files.flags.luop) {
      require_ma48_lu_file(files.envun, errmes);
      const bool scaled = lu_file_is_scaled(files.envun, errmes);
      if (scaled && !carry.scaleq)
        qd_to_out('t', 0, "\\\\n Scaling the equations since this was done when producing the LU file.)\\\\n");
      if (!scaled && carry.scaleq)
        qd_to_out('t', 0, "\\\\n Not scaling the equations since this happened when producing the LU file.\\\\n");
      // The file's scaling overrides the caller's choice, because its factors only fit a system
      // scaled in the same way. This has to happen before scaleq is copied into sys below.
      carry.scaleq = scaled;
    }

    sys.lhscst = sys.lhsrst = 1;
    sys.scaleq = carry.scaleq;
    sys.use48 = carry.use48;
    sys.ludecomposetranspose = rq.ludecomposetranspose;
    // With autacc the file stays open after it has been read in the first subinterval; it is
    // closed here once a later subinterval begins.
    if (rq.autacc && of_run.ksint > 1 && files.flags.luop) {
      clseq(files.envun, "keep", errmes);
      files.flags.luop = false;
    }
    ++carry.newtcn;
    if (rq.newtan != 'n') carry.newtcn = 0;
    if (rq.autacc && veryfirststep) sys.records.second_lhs->piv2lh2valid = false;

    const pass_run& run = sys.run;
    // The solution of this calculation already exists, so there is nothing to factorise or solve.
    // The comparison and the shocks are still handled as after a computed pass, since the next
    // pass relies on both.
    if (rq.kstepa == 1 && (run.kmstsl > 1 || rq.stored_first_step)) {
      copy_stored_solution(sys);
      compare_with_previous_pass(rq, sys, carry, errmes);
      reread_shocks(rq, sys, shock_header, errmes);
      return;
    }
    if (firstcalcinsint && run.ksint == 1) incpar(sys.totrow, run.mbncol, "MBNCOL", errmes);
    list_condensed_arguments(run.names, errmes);

    if (rq.kstepa > 1) {
      qd_to_out('t', 0, " (There are now ", i2s(sys.lhsnz), " nonzeros in those parts of");
      qd_to_out('t', 0, "     the equations calculated for this step.)\\\\n");
    } else if (run.ksint == 1 && (run.usoebc || (run.kmstsl == 1 && rq.rustp1 && !rq.rhonew))) {
      if (read_equations_file(sys, errmes)) {
        // The sizes go both to the run and to the loop's variables; without the latter, a second
        // round would start again from the values in of_run.
        put_back_sizes(sys);
        totrow = sys.totrow;
        totcol = sys.totcol;
      }
    }
    pass_message(rq, run);
    // Overwrites the workspace with the saved entries, so it must follow a reading of the
    // Equations file and precede mzsim1.
    if (rq.rhonew && firstcalcinsint && rq.rustp1) reload_stored_entries(rq.strhnz, sys, errmes);

    rhs_pass rp;
    rp.lhrhdn = rq.lhrhdn;
    rp.rustp1 = rq.rustp1;
    rp.kstep = run.kstep;
    rp.kstepa = rq.kstepa;
    rp.kmstsl = run.kmstsl;
    rp.nstep = run.nstep;
    rp.ksint = run.ksint;
    rp.nsint = run.nsint;
    rp.newtan = rq.newtan;
    rp.autacc = rq.autacc;
    rp.sidone = rq.sidone;
    rp.silen = rq.silen;
    rp.swkun = files.swkun;
    rp.pause = sys.debg[mzdebg::pause_before_mzsim1];
    // Comes before the left-hand side is taken or assembled, because those steps reuse the arrays
    // that hold the equations matrix.
    mzsim1(rp, sys, errmes);

    const sources src = choose_sources(rq, firstcalcinsint, sys);
    if (src.lhs == lhs_source::caller) take_callers_entries(firstcalcinsint && run.ksint == 1, sys, errmes);
    if (src.lhs == lhs_source::assembled) assemble(sys, errmes);
    // With no left-hand side built, colptr still describes the matrix of all columns, and the
    // count gives ylrlu something to check the file against.
    if (src.lhs == lhs_source::none && src.lu == lu_source::lu_file) sys.lhsnz = endogenous_entry_count(run);
    sys.lhnzor = sys.lhsnz;

    if (src.lu == lu_source::pivot_file) {
      const pivot_file_target t{sys.views.eqrow.first(static_cast<size_t>(sys.views.mmnz48)),
                                sys.views.eqcol.first(static_cast<size_t>(sys.views.mmnz2)), sys.keep,
                                sys.views.eqcoef.first(static_cast<size_t>(sys.views.mmnz48)), sys.rscal, sys.cscal};
      // No left-hand side exists on this path, so its entry count is taken from the file, and
      // lhnzor is set again to agree with it.
      sys.lhsnz = read_pivot_file(files.pwkun, sys.totrow, sys.scaleq, t, errmes).lhsnz;
      sys.lhnzor = sys.lhsnz;
      qd_to_out('t', 0, " (Read LU decomposition from PWK file.)");
    } else {
      if (src.lhs != lhs_source::none) {
        // Transposing comes before scaling, so the scale factors belong to the rows and columns of
        // the matrix that is actually factorised.
        if (rq.ludecomposetranspose) transpose(sys, errmes);
        if (sys.scaleq)
          sparse_lu::mzsim2(sys.debg, run.mmnrow, sys.totrow, sys.lhsnz, run.dsimrw, sys.views.mmnz, sys.views.mmnz1,
                            sys.views.mmnz2, rq.kstepa, run.kmstsl, rq.ksinta, run.dscal, sys.rscal, sys.cscal,
                            sys.views.eqcoef, sys.views.eqrow, sys.views.eqcol, sys.simrw, errmes);
        // Each of the three arrays must hold twice the entries: 600 entries need 1200 places. The
        // product is formed in 64 bits, since 1500000000 entries doubled would not fit in 32.
        const int64_t twice = 2 * int64_t{sys.lhsnz};
        if (twice > sys.views.mmnz || twice > sys.views.mmnz1 || twice > sys.views.mmnz2)
          stops::stop(here, errmes, "E-MMNZ,1,2/LHSNZ problem", stops::error_class::program);
      }
      if (src.lu == lu_source::lu_file) {
        if (run.ksint != 1 || run.kmstsl != 1)
          stops::stop(here, errmes, "E-USELU should not be true", stops::error_class::program);
        if (!run.usoebc) stops::stop(here, errmes, "E-Expect USOEBC true for YLRNLU", stops::error_class::program);
        bool made48 = false;
        int32_t lunzf = 0;
        // Asks for the kind and the number of entries first, so that a workspace that is too small
        // is found before any factor is read into it.
        ylrnlu(files.envun, made48, lunzf, errmes);
        if (!made48)
          stops::stop(here, errmes, "E-LU must be done with ma48 to use new quorlan routines", stops::error_class::user);
        if (lunzf > sys.views.mmnz || lunzf > sys.views.mmnz1) {
          grow_for_lu_file(lunzf, rq, carry, sys, errmes);
          // Starts the pass over in the larger workspace. The check of usoebc just above
          // guarantees that the Equations file is then read again, so the matrix does not have to
          // survive the growth.
          continue;
        }
        raise_least_sizes(*sys.records.least_sizes, lunzf);
        lu_read_target t;
        t.llicn = sys.views.mmnz1;
        t.name1 = "MMNZ1";
        t.a = sys.views.eqcoef.first(static_cast<size_t>(sys.views.mmnz1));
        t.icn = sys.views.eqcol;
        t.ikeep1 = sys.keep;
        t.mmnz48 = sys.views.mmnz48;
        t.irn = sys.views.eqrow.first(static_cast<size_t>(sys.views.mmnz48));
        t.mmtend = run.dscal;
        t.name2 = "DSCAL";
        t.rscal = sys.rscal;
        t.cscal = sys.cscal;
        t.lhscst = sys.lhscst;
        const lu_read_result lu = ylrlu(files.envun, "all", sys.totrow, t, sys.lhsnz, errmes);
        // The result replaces the count made before reading, so that the later steps use the
        // number the factors were made for.
        sys.lhsnz = lu.lhsnz;
        if (lu.scaleq != sys.scaleq) stops::stop(here, errmes, "E-Expect LSCLEQ=SCALEQ", stops::error_class::program);
        // Without autacc no later subinterval will look for the file, so it is closed right away
        // and luop is cleared to keep later calls from using it.
        if (!rq.autacc) {
          clseq(files.envun, "keep", errmes);
          files.flags.luop = false;
        }
      } else if (compute_decomposition(rq, carry, firstcalcinsint, sys, errmes) == after_lu::leave) {
        // No factors to solve with: the times are handed back, but no solution is produced and
        // prevas keeps its old value.
        carry.lu_seconds = sys.lu_seconds;
        return;
      }
    }

    mzs3c(sys, rq.kstepa, run.kmstsl, run.nmstsl, run.nsubto, run.mmsbt, run.cumcol, run.mmnrow, run.mstsol,
          run.mbncol, errmes);
    put_back(sys);
    carry.lu_seconds = sys.lu_seconds;
    compare_with_previous_pass(rq, sys, carry, errmes);
    // Only needed after the first pass, and done last because the solve has to be finished with
    // this pass's data before the shocks are set again.
    if (rq.kstepa == 1) reread_shocks(rq, sys, shock_header, errmes);
    return;
  }
}

}  // namespace linear_solve

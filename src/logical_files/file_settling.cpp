// Closing the logical data files after each phase of a pass (mzcdf) and settling them at
// the end of the run (mzcdfe).
#include <filesystem>
#include <system_error>

#include "coefficients/range_checks.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/core_services.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/unit_names.h"
#include "files/units.h"
#include "header_array/har_files.h"
#include "logical_files/file_switching.h"
#include "logical_files/logical_files.h"
#include "model_tables/model_counts.h"
#include "model_tables/psimmod1.h"
#include "model_tables/wnmzcom1.h"

namespace {

using fixed_field::rtrim;
using termination::error_class;

void out(std::string_view text) { qd_output::qd_to_out('t', 0, text); }

bool is_type(int32_t i, std::string_view type) { return rtrim(wnmzcom1::tables.fltyp(i)) == type; }
bool updated(int32_t i) { return wnmzcom1::tables.fludst(i)[0] == 'y' || is_type(i, "wuv"); }

std::string name_of(int32_t i, int v) { return std::string(rtrim(wnmzcom1::tables.afn(v, i))); }

// Opens version v of file i for writing without cutting it; false (after the open's own
// report) when it does not open.
bool open_existing(int32_t unit, int32_t i, int v, std::string& errmes) {
  int32_t acrecl = 0;
  bool ok = false;
  opseq(unit, name_of(i, v), "wro", "unformatted", 0, acrecl, ok, errmes);
  return ok;
}

// Deletes version v of file i (mzcdf): a version that does not open is reported and left.
void delete_version(int32_t i, int v, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  mzcfn(tables.mmnfl, tables.afn, i, v, errmes);
  std::string local(70, ' ');
  if (!open_existing(mzrun1.wrun, i, v, local)) {
    out(" [\"Unable to open\" message above comes from MZCDF.]");
    return;
  }
  clseq(mzrun1.wrun, "delete", errmes);
  tables.afs(v, i).assign(1, 'n');
  bool efo = false;
  qdefo(efo, local);
  if (efo) out("      ... and has now been deleted.");
}

// The updated version of file i after an inaccurate last subinterval: a header-array file
// is cut back to what lies before its header "XXCR" and kept; another is deleted.
void cut_back_version_2(int32_t i, bool header_array, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  if (!header_array) {
    delete_version(i, 2, errmes);
    return;
  }
  mzcfn(tables.mmnfl, tables.afn, i, 2, errmes);
  bool ok = false;
  std::string local(70, ' ');
  opflpn(mzrun1.wrun, name_of(i, 2), "wro", "header", ok, local);
  if (!ok) {
    out(" [\"Unable to open\" message above comes from MZCDF.]");
    return;
  }
  int64_t pos = 0;
  const bool has = har_files::file_has_header(mzrun1.wrun, "XXCR", {}, &pos);
  clseq(mzrun1.wrun, "keep", errmes);
  if (has) {
    std::error_code ec;
    std::filesystem::resize_file(name_of(i, 2), static_cast<uintmax_t>(pos), ec);
    if (ec) stops::stop(stops::routine{"MZCDF"}, errmes, "E-Could not cut back updated file", error_class::user);
  }
}

}  // namespace

void mzcdf(char phase, bool accok, int32_t ksint, std::string& errmes) {
  constexpr std::string_view rname = "MZCDF";
  qd_callinfo::trace_scope trace(rname);
  auto& tables = wnmzcom1::tables;
  if (mzrun1.lfnord != 0) {
    clseq(mzrun1.rdun, "keep", errmes);
    if (psimmod1.postsimpass1) {
      if (mzrun1.rdfsno != 3)
        stops::stop(stops::routine{rname}, errmes, "E-Expect RDFSNO=3 during PostsimPass1", error_class::program);
      std::string& s = tables.afs(3, mzrun1.lfnord);
      if (s[0] == 'r') s.assign(1, 'k');
      else if (s[0] != 'k')
        stops::stop(stops::routine{rname}, errmes, "E-Unexpected AFS(,3) value", error_class::program);
    } else {
      tables.afs(mzrun1.rdfsno, mzrun1.lfnord).assign(1, closed_state('r', mzrun1.rdfsno));
    }
    mzrun1.lfnord = 0;
  }
  if (mzrun1.lfnowr != 0) {
    if (mzrun1.lffowr == 'h')
      clnwhf(mzrun1.wrun, "keep", errmes);
    else
      clseq(mzrun1.wrun, "keep", errmes);
    tables.afs(mzrun1.wrfsno, mzrun1.lfnowr).assign(1, closed_state('w', mzrun1.wrfsno));
    mzrun1.lfnowr = 0;
    mzrun1.lffowr = ' ';
  }
  if (phase == 'e' && !mzrcw1.autacc) return;
  if (phase != 'u' && phase != 'c' && phase != 'e')
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected PHASE", error_class::program);
  int32_t ntodo = tables.numfl;
  bool extra = model_counts.extif;
  for (int32_t i = 1; i <= tables.numfl && !extra; ++i)
    extra = tables.flsm(i) && (is_type(i, "old") || is_type(i, "wuv")) && tables.flfm(i)[0] == 't';
  if (extra && ((phase == 'u' && (mzrun1.rdfsno == 3 || mzrun1.rdfsno == 4) && model_counts.ucshm) ||
                (phase == 'c' && (mzrun1.rdfsno == 8 || mzrun1.rdfsno == 9)) || phase == 'e')) {
    if (tables.numfl >= tables.mmnfl) stops::stop(stops::routine{rname}, errmes, "MMNFL < NUMFL+1", error_class::user);
    ntodo = tables.numfl + 1;
  }
  if (tables.numfl < 1 && !model_counts.extif) return;
  for (int32_t i = 1; i <= ntodo; ++i) {
    const bool is_extra = i > tables.numfl;
    if (!is_extra && !(tables.flsm(i) && (is_type(i, "old") || is_type(i, "wuv")) && tables.flfm(i)[0] == 'h'))
      continue;
    if (phase == 'u' && model_counts.ucshm) {
      if ((mzrun1.rdfsno == 3 || mzrun1.rdfsno == 4) && (is_extra || updated(i)))
        delete_version(i, mzrun1.rdfsno, errmes);
    } else if (phase == 'e') {
      // The end of a subinterval of a complementarity simulation's approximate run
      // changes no file.
      if (mzdebg::debg[mzdebg::skip_end_file_settling] != 0 || cplog1.cpdoap) continue;
      if (!is_extra && !updated(i)) continue;
      if (is_extra && rtrim(tables.afn(2, i)).empty()) continue;
      if (ksint == mzrun1.nsint && !accok) cut_back_version_2(i, !is_extra || tables.flfm(i)[0] == 'h', errmes);
    }
  }
}

void mzcdfe(bool isextp, std::string& errmes) {
  constexpr std::string_view rname = "MZCDFE";
  qd_callinfo::trace_scope trace(rname);
  auto& tables = wnmzcom1::tables;
  mzrun1.data_files_settled = true;
  const std::string entry = errmes;
  const bool fatal = !entry.empty() && entry[0] == 'E';
  errmes.assign(70, ' ');
  // Temporary copies of original files.
  int32_t un = 0;
  std::string local(70, ' ');
  qdunit("new", un, local);
  if (local[0] != 'E') {
    for (int32_t i = 1; i <= std::min<int64_t>(tables.mmnfl, tables.fltempcopy.size()); ++i) {
      if (tables.fltempcopy(i)[0] != 'y') continue;
      if (mzrun1.rdfsno == 1 && mzrun1.lfnord == i) {
        clseq(mzrun1.rdun, "keep", errmes);
        mzrun1.lfnord = 0;
      }
      int32_t acrecl = 0;
      bool ok = false;
      opsfpn(un, name_of(i, 1), "old", "unformatted", 0, acrecl, ok, errmes);
      if (ok) {
        clseq(un, "delete", errmes);
        tables.fltempcopy.set(i, "n");
        if (mzdebg::debg[mzdebg::report_temp_copy_deletion] != 0) {
          out("Deleted following file - it is a temporary copy of an original file:");
          out(" " + name_of(i, 1));
        }
      }
      if (!fatal && errmes[0] == 'E') {
        peret(rname);
        return;
      }
      if (fatal) errmes.assign(70, ' ');
    }
    qdunit("end", un, local);
  }
  errmes = entry;
  // A clean end leaves every other file as it is.
  if (!fatal) return;
  qdsefo(false, local);
  // The rows the table holds (a stop may come before the files are opened).
  const int32_t n1 = std::min<int64_t>({tables.numfl + 1, tables.mmnfl, tables.afs.rows()});
  // Closes with the run's error status, so that a close that fails (data that no longer
  // fit on the disk) is not a second stop.
  const auto close = [&](int32_t unit, std::string_view how) {
    std::string st = entry;
    clseq(unit, how, st);
  };
  // A new or updated file is kept whatever the run wrote to it, and said to be possibly
  // incomplete (once: the close does not say it again).
  const auto retain = [&](int32_t unit) {
    std::string st(70, ' ');
    qdiefn(0, unit, "%%Information. Retained (possibly incomplete) file", st);
    termination_types::delete_file_handle(unit);
    close(unit, "keep");
  };
  const auto sweep_form = [&](int32_t i, int v, bool extrapolation) {
    if (i > tables.numfl) return v == 2 && (extrapolation || model_counts.extif) ? "formatted" : "unformatted";
    return tables.flfm(i)[0] == 't' && (!extrapolation || v == 2) ? "formatted" : "unformatted";
  };
  // A closed version that may go: versions 1 and 2 are kept, the intermediate ones deleted.
  const auto sweep = [&](int32_t i, int v, bool extrapolation) {
    if (i > tables.numfl && !model_counts.extif && !extrapolation) out("[EXTIF problem]");
    int32_t acrecl = 0;
    bool ok = false;
    std::string st(70, ' ');
    opseq(mzrun1.rdun, name_of(i, v), "wro", sweep_form(i, v, extrapolation), 0, acrecl, ok, st);
    if (!ok) return;
    if (v <= 2)
      retain(mzrun1.rdun);
    else
      close(mzrun1.rdun, "delete");
  };
  if (!isextp) {
    if (mzrun1.lfnord > 0) {
      const int v = mzrun1.rdfsno;
      if (tables.afs(v, mzrun1.lfnord)[0] != 'r') {
        out("[Inconsistent LFNORD]");
      } else if (v == 1) {
        close(mzrun1.rdun, "keep");
      } else if (v == 3) {
        if (!psimmod1.postsimpass1) out(" ?? [Expected PostsimPass1 true when RDFSNO=3]");
        close(mzrun1.rdun, "keep");
      } else if (v == 8 || v == 9) {
        close(mzrun1.rdun, updated(mzrun1.lfnord) ? "delete" : "keep");
      } else {
        close(mzrun1.rdun, "delete");
      }
    }
    if (mzrun1.lfnowr > 0) {
      const int v = mzrun1.wrfsno;
      if (tables.afs(v, mzrun1.lfnowr)[0] != 'w')
        out("[Inconsistent LFNOWR]");
      else if (v <= 2)
        retain(mzrun1.wrun);
      else
        close(mzrun1.wrun, "delete");
    }
    for (int32_t i = 1; i <= n1; ++i)
      for (int v = 1; v <= afn_versions; ++v)
        if (tables.afs(v, i)[0] == 'd') sweep(i, v, false);
  } else {
    for (int32_t i = 1; i <= n1; ++i) {
      for (int v : {2, 5, 6, 7, 8, 9}) {
        const char s = tables.afs(v, i)[0];
        if (s == 'r' || s == 'w') {
          const int32_t unit = unit_io::unit_of(name_of(i, v));
          if (unit == 0) continue;
          const std::string full = unit_io::name_of(unit);
          close(unit, "delete");
          // The updated file, half written, is the user's: said gone.
          std::error_code ec;
          if (v == 2 && s == 'w' && !std::filesystem::exists(full, ec) && !ec)
            out(" (Incomplete file '" + full + "' deleted.)");
        } else if (s == 'd') {
          sweep(i, v, true);
        }
      }
    }
  }
  errmes = entry;
}

void discard_data_outputs(std::string& errmes) {
  qd_callinfo::trace_scope trace("DISCARD_DATA_OUTPUTS");
  auto& tables = wnmzcom1::tables;
  if (mzrun1.lfnord != 0) clseq(mzrun1.rdun, "keep", errmes);
  if (mzrun1.lfnowr != 0) clseq(mzrun1.wrun, "keep", errmes);
  mzrun1.lfnord = mzrun1.lfnowr = 0;
  mzrun1.lffowr = ' ';
  const int32_t rows = std::min<int64_t>(tables.numfl, tables.afn.rows());
  for (int32_t i = 1; i <= rows; ++i) {
    for (int v = 1; v <= 2; ++v) {
      if ((v == 1 && !is_type(i, "new")) || name_of(i, v).empty()) continue;
      std::error_code ec;
      std::filesystem::remove(name_of(i, v), ec);
      tables.afs(v, i).assign(1, 'n');
    }
  }
  mzrun1.data_files_settled = true;
}

// Closing with retries, temporary copies deleted, registered entries removed and header-array
// hooks called; closing of sequential and new header-array files, and rewinding.
#include "files/closing.h"

#include <filesystem>

#include "core/error_handlers.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/file_open.h"
#include "files/stop_rules.h"
#include "files/system_services.h"
#include "files/unit_names.h"
#include "files/units.h"
#include "files/file_services.h"

namespace {

constexpr int close_tries = 4;

void clear_tempcopy_mark(int32_t unit) {
  const int i = files_units::slot_of(unit);
  if (i >= 0) qdbas1_variables.istempcopyopen[static_cast<std::size_t>(i)] = 'n';
}

}  // namespace

void clfile(int32_t unit, std::string_view status, std::string& errmes) {
  bool isstop = false;
  qdistp(isstop);
  const bool fatal = fixed_field::starts_with_e(errmes);

  bool attached = false;
  qdflatun(unit, true, "internal", attached, errmes);

  const std::string_view word = fixed_field::rtrim(status);
  bool remove = false;
  if (word == "delete") {
    remove = true;
  } else {
    if (word != "keep") {
      if (fatal) {
        qd_output::qd_to_out('t', 0, " (In subroutine CLFILE,");
        qd_output::qd_to_out('t', 0, "  status set to 'keep' for file in fatal error situation.)");
      } else {
        qd_output::qd_to_out('t', 0, " Status must be lowercase 'keep' or 'delete'");
        errmes = "E-Unexpected status";
        peret("CLFILE");
        if (isstop) {
          termination_types::delete_file_handle(unit);
          return;
        }
        termination::stop(termination::routine{"CLFILE"}, errmes, termination::error_class::program);
      }
    }
    // Keep, unless the unit holds a temporary copy. The mark is read without the
    // table's own stop, so that settling files never starts a second stop.
    std::string markmes;
    const char mark = files_units::tempcopy_mark(unit, markmes);
    if (fixed_field::starts_with_e(markmes)) {
      if (!fatal && !isstop) {
        errmes = markmes;
        peret("CLFILE");
        return;
      }
    } else {
      remove = mark == 'y';
    }
  }

  // A file kept while the run stops on an error may have been left half-written: say so,
  // unless the stop rules call such a file complete. The standard files (LOG, run report,
  // stored inputs) are off the registered list by then: the normal stop finishes and
  // closes them itself.
  const auto registered = [unit] {
    for (const auto& f : termination_types::registered_files())
      if (f.unit_nr == unit) return true;
    return false;
  };
  // An output the stop deletes as incomplete is not said to be kept half-written.
  const auto deleted_later = [unit] {
    std::error_code ec;
    for (const std::string& f : termination_types::incomplete_outputs())
      if (std::filesystem::equivalent(f, unit_io::name_of(unit), ec)) return true;
    return false;
  };
  if (!remove && (fatal || isstop) && files_writing.units.count(unit) != 0 && unit_io::is_open(unit) &&
      registered() && stop_rules::said_incomplete(unit) && !deleted_later()) {
    qd_output::qd_to_out('t', 0, " %% File '", unit_io::name_of(unit),
                         "'\\\\n    was being written when the run stopped; it may be incomplete.");
  }
  // A failed close is final: the unit is gone and data not yet written are lost, so
  // only a unit still connected is tried again.
  int iostat = unit_io::iostat_ok;
  // A result the stop deletes half-written is said deleted once it is gone.
  const std::string said_name =
      remove && (fatal || isstop) && unit_io::is_open(unit) && stop_rules::said_deleted(unit) ? unit_io::name_of(unit)
                                                                                            : std::string();
  int tries = 0;
  for (int t = 1; t <= close_tries; ++t) {
    tries = t;
    iostat = unit_io::close(unit, remove);
    if (iostat == unit_io::iostat_ok || !unit_io::is_open(unit)) break;
    if (t < close_tries) qdjobs::qdsleep(15);
  }
  std::error_code gone;
  if (!said_name.empty() && !std::filesystem::exists(said_name, gone) && !gone)
    qd_output::qd_to_out('t', 0, " (Incomplete file '", said_name, "' deleted.)");
  if (iostat != unit_io::iostat_ok) {
    clear_tempcopy_mark(unit);
    files_writing.units.erase(unit);
    termination_types::delete_file_handle(unit);
    if (fatal) return;
    qd_output::qd_to_out('t', 0, " ");
    qd_output::qd_to_out('t', 0, "   ** ERROR closing file attached to unit number ", fixed_field::int_field(unit, 6),
                         ".");
    qd_output::qd_to_out('t', 0, "      (IOSTAT value is ", fixed_field::int_field(iostat, 6), ".)");
    qdtios(iostat);
    qd_output::qd_to_out('t', 0, "   %% ", unit_io::last_failure());
    // Data that could not be written is a failed write; a file that could not be deleted
    // is the user's to remove.
    const bool lost_data = iostat == unit_io::iostat_write_failed;
    errmes = lost_data ? "E--WRITE ERROR" : "E-Error closing unit";
    termination::stop(termination::routine{"CLFILE"}, errmes,
                      lost_data ? termination::error_class::write : termination::error_class::user, iostat, unit);
  }
  clear_tempcopy_mark(unit);
  files_writing.units.erase(unit);
  if (tries > 1) {
    qd_output::qd_to_out('t', 0, " [CLFILE. Success with ThisTry=", std::to_string(tries),
                         ". UNIT=", std::to_string(unit), ".]");
  }
  termination_types::delete_file_handle(unit);
}

void clseq(int32_t unit, std::string_view status, std::string& errmes) {
  qd_callinfo::trace_scope trace("CLSEQ");
  const bool pending = fixed_field::starts_with_e(errmes);
  // Each step; without an error on entry a step that fails ends clseq, unless a stop is
  // in progress, when the remaining steps still run.
  auto failed = [&]() {
    if (pending || !fixed_field::starts_with_e(errmes)) return false;
    bool isstop = false;
    qdistp(isstop);
    if (isstop) return false;
    peret("CLSEQ");
    return true;
  };
  bool attached = false;
  qdflatun(unit, true, "internal", attached, errmes);
  if (failed()) return;
  qdrew(unit, errmes);
  if (failed()) return;
  if (file_services.remove_har_file_index) file_services.remove_har_file_index(unit);
  clfile(unit, status, errmes);
  if (failed()) return;
  qdbas1_procedures::setqdishafile(unit, false);
}

void qdrew(int32_t un, std::string& errmes) {
  // Rewinding a unit without a file has no effect.
  if (!unit_io::is_open(un)) return;
  const int iostat = unit_io::rewind(un);
  if (iostat == unit_io::iostat_ok || fixed_field::starts_with_e(errmes)) return;
  // What was written could not reach the file (a full disk): a failed write.
  if (iostat == unit_io::iostat_write_failed) termination::write_failed(termination::routine{"QDREW"}, un, iostat);
  qd_output::qd_to_out('t', 0, " ");
  qd_output::qd_to_out('t', 0, "   ** ERROR rewinding file attached to unit number ", fixed_field::int_field(un, 6), ".");
  qdtun(un);
  qd_output::qd_to_out('t', 0, "      (IOSTAT value is ", fixed_field::int_field(iostat, 6), ".)");
  qdtios(iostat);
  errmes = "E-ERROR REWINDING FILE";
  peret("QDREW ");
}

void clnwhf(int32_t unit, std::string_view status, std::string& errmes) {
  qd_callinfo::trace_scope trace("CLNWHF");
  if (!qdbas1_procedures::getqdishafile(unit)) {
    errmes = "E-Expect IsHAFile to be true";
    termination::stop(termination::routine{"CLNWHF"}, errmes, termination::error_class::program);
  }
  if (file_services.clnw4bh4) {
    file_services.clnw4bh4(unit, status, true, errmes);
  } else {
    clseq(unit, status, errmes);
  }
  if (!fixed_field::starts_with_e(errmes)) qdbas1_procedures::setqdishafile(unit, false);
}

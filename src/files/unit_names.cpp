// File names of units in echo lines, run-report lines and unit descriptions, with the lines that
// explain a failed inquiry.
#include "files/unit_names.h"

#include "core/error_handlers.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/units.h"

namespace {

// The three lines after a failed inquiry of the name on a unit.
void inquire_error(int32_t unit, int iostat) {
  qd_output::qd_to_out('t', 0, " ");
  qd_output::qd_to_out('t', 0, "   ** INQUIRE ERROR on unit number ", fixed_field::int_field(unit, 6), ".");
  qd_output::qd_to_out('t', 0, "      (IOSTAT value is ", fixed_field::int_field(iostat, 6), ".)");
  qdtios(iostat);
}

}  // namespace

void qdiefn(int32_t outun, int32_t filun, std::string_view mes, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDIEFN");
  const bool pending = fixed_field::starts_with_e(errmes);
  const std::string full = unit_io::name_of(filun);
  const std::string_view name = fixed_field::rtrim(full);
  if (name.empty()) {
    if (pending) return;
    // An inquiry of an unconnected unit succeeds and gives no name: status 0.
    inquire_error(filun, 0);
    errmes = "E-INQUIRE ERROR";
    peretm("QDIEFN", errmes);
    return;
  }
  const std::size_t m = mes.size(), k = name.size();
  const std::string lead = outun == 0 ? "(" : "! (";
  const std::string cont = outun == 0 ? " '" : "! '";
  const std::size_t room = outun == 0 ? m + k : m + k + 2;
  if (room <= 71) {
    qd_output::qd_to_out('u', outun, lead, mes, " '", name, "'.)");
  } else {
    qd_output::qd_to_out('u', outun, lead, mes);
    qd_output::qd_to_out('u', outun, pending ? "" : " ", cont, name, "'.)");
  }
}

void qdfnrp(std::string_view fldesc, int32_t flunit, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDFNRP");
  bool pending = fixed_field::starts_with_e(errmes);
  bool isstop = false;
  qdistp(isstop);
  bool isrpt = false;
  int32_t rptun = 0;
  qdrpt(isrpt, rptun, errmes);
  if (!pending && fixed_field::starts_with_e(errmes)) {
    if (!isstop) {
      peret("QDFNRP");
      return;
    }
    pending = true;
  }
  if (!isrpt) return;
  const std::string full = unit_io::name_of(flunit);
  const std::string_view name = fixed_field::rtrim(full);
  if (name.empty()) {
    if (pending) return;
    inquire_error(flunit, 0);
    errmes = "E-INQUIRE ERROR";
    peretm("QDFNRP", errmes);
    return;
  }
  std::string line = std::string(fldesc) + " = " + std::string(name);
  if (line.size() > 612) line.resize(612);
  qd_output::qd_to_out('f', rptun, line);
}

void qdtun(int32_t lunit) {
  qd_callinfo::trace_scope trace("QDTUN");
  // Only units of the table have a description; asking never stops the run.
  if (files_units::slot_of(lunit) >= 0) {
    const std::string desc = files_units::description(lunit);
    if (!fixed_field::is_blank(desc)) qd_output::qd_to_out('t', 0, "  [Unit is ", desc, "]");
  }
  if (unit_io::is_open(lunit)) {
    qd_output::qd_to_out('t', 0, "  File is: ", unit_io::name_of(lunit));
    qd_output::qd_to_out('t', 0, " ");
  }
}

void qdflatun(int32_t thisunit, bool erroriffail, std::string_view typeerroriffail, bool& isfileattached,
              std::string& errmes) {
  qd_callinfo::trace_scope trace("QDFLATUN");
  const bool pending = fixed_field::starts_with_e(errmes);
  bool isstop = false;
  qdistp(isstop);
  isfileattached = false;
  if (unit_io::is_open(thisunit)) {
    isfileattached = true;
    return;
  }
  if (!erroriffail) return;
  const std::string unit = std::to_string(thisunit);
  if (pending || isstop) {
    qd_output::qd_to_out('t', 0, "[QDFLATUN. %% There is no file connected to unit ", unit, "]");
    qdtun(thisunit);
    return;
  }
  qd_output::qd_to_out('t', 0, "[ %% There is no file connected to unit ", unit, "]");
  qdtun(thisunit);
  errmes = "E-No file connected to unit";
  termination::stop(termination::routine{"QDFLATUN"}, errmes,
                    fixed_field::rtrim(typeerroriffail) == "fatal" ? termination::error_class::user
                                                                        : termination::error_class::program);
}

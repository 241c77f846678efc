// The unit table: handing out and taking back unit numbers with their descriptions and record
// widths, the temporary-copy marks and the header-array flag of each unit.
#include "files/units.h"

#include <charconv>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/termination.h"

qdbas1_units_t qdbas1_units;

namespace {
const state_registry::registrar reg{state_registry::rank::files, "qdbas1_units",
                                    [] { qdbas1_units.reset(); }};
}  // namespace

namespace files_units {

int slot_of(int32_t unit) {
  if (unit < first_table_unit || unit >= first_table_unit + unit_table_slots) return -1;
  return unit - first_table_unit;
}

char tempcopy_mark(int32_t unit, std::string& errmes) {
  const int i = slot_of(unit);
  if (i < 0) {
    errmes = "E - LUNIT does not exist";
    return ' ';
  }
  const char mark = qdbas1_variables.istempcopyopen[static_cast<std::size_t>(i)];
  if (mark != 'y' && mark != 'n') {
    errmes = std::string("E-Unexpected value \"") + mark + "\" in IsTempCopyOpen array";
  }
  return mark;
}

std::string description(int32_t unit) {
  const int i = slot_of(unit);
  return i < 0 ? std::string(6, ' ') : qdbas1_units.undsc[static_cast<std::size_t>(i)];
}

}  // namespace files_units

namespace {

std::string six(std::string_view s) {
  std::string d(s.substr(0, 6));
  d.resize(6, ' ');
  return d;
}

}  // namespace

void qduni2(std::string_view action, int32_t& lunit, std::string& undesc, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDUNI2");
  for (int i = 0; i < unit_table_slots; ++i)
    qdbas1_variables.qdunitnumber[static_cast<std::size_t>(i)] = first_table_unit + i;
  const std::string_view act = fixed_field::rtrim(action);

  if (act == "w?") {
    qd_output::qd_to_out('t', 0, " QDUNI2 called with invalid action = (w?)");
    errmes = "E - bad QDUNIT action (w?)";
    termination::stop(termination::routine{"QDUNI2"}, errmes, termination::error_class::program);
  }
  if (act == "begin") {
    qdbas1_units.unitalloc.fill(false);
    qdbas1_variables.istempcopyopen.fill('?');
    return;
  }
  if (act == "new") {
    for (std::size_t i = 0; i < static_cast<std::size_t>(unit_table_slots); ++i) {
      if (qdbas1_units.unitalloc[i]) continue;
      qdbas1_units.unitalloc[i] = true;
      qdbas1_units.unitwidth[i] = 132;
      qdbas1_units.undsc[i] = six(undesc);
      qdbas1_variables.istempcopyopen[i] = 'n';
      qdbas1_units.qdishafile[i] = false;
      lunit = first_table_unit + static_cast<int32_t>(i);
      return;
    }
    errmes = "E - No unit numbers left";
    termination::stop(termination::routine{"QDUNI2"}, errmes, termination::error_class::user);
  }
  const bool known = act == "end" || act == "desc" || act == "tempcopy" || act == "nottempc" ||
                     act == "tempc?" || act == "width" || (!act.empty() && act[0] == 'w');
  if (!known) {
    errmes = "E - Unexpected Action - " + std::string(action);
    termination::stop(termination::routine{"QDUNI2"}, errmes, termination::error_class::user);
  }
  const int slot = files_units::slot_of(lunit);
  if (slot < 0) {
    errmes = "E - LUNIT does not exist";
    termination::stop(termination::routine{"QDUNI2"}, errmes, termination::error_class::user);
  }
  const auto i = static_cast<std::size_t>(slot);
  if (act == "end") {
    qdbas1_units.unitalloc[i] = false;
    qdbas1_variables.istempcopyopen[i] = '?';
    qdbas1_units.qdishafile[i] = false;
  } else if (act == "width") {
    lunit = qdbas1_units.unitwidth[i];
  } else if (act == "desc") {
    if (!undesc.empty()) fixed_field::put_result(undesc, qdbas1_units.undsc[i]);
  } else if (act == "tempcopy") {
    qdbas1_variables.istempcopyopen[i] = 'y';
  } else if (act == "nottempc") {
    qdbas1_variables.istempcopyopen[i] = 'n';
  } else if (act == "tempc?") {
    const char mark = qdbas1_variables.istempcopyopen[i];
    if (mark != 'y' && mark != 'n') {
      qd_output::qd_to_out('t', 0, " ");
      qd_output::qd_to_out('t', 0, "QDUNI2. ACTION=tempc?. UNIT=", fixed_field::int_field(lunit, 6),
                           ". UNDESC=", qdbas1_units.undsc[i]);
      errmes = std::string("E-Unexpected value \"") + mark + "\" in IsTempCopyOpen array";
      termination::stop(termination::routine{"QDUNI2"}, errmes, termination::error_class::program);
    }
    if (!undesc.empty()) fixed_field::put_result(undesc, std::string(1, mark));
  } else {
    // w<n>: the width, at most 999. Anything but decimal digits after the 'w' is refused.
    const std::string_view digits = act.substr(1);
    int64_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || n < 0) {
      errmes = "E - bad QDUNIT action (" + std::string(act) + ")";
      termination::stop(termination::routine{"QDUNI2"}, errmes, termination::error_class::program);
    }
    qdbas1_units.unitwidth[i] = static_cast<int32_t>(n < 999 ? n : 999);
  }
}

void qduni2(std::string_view action, int32_t& lunit, std::string_view undesc, std::string& errmes) {
  // Results of "desc" and "tempc?" are not wanted here: a zero-length field takes none.
  std::string field(undesc);
  const std::string_view act = fixed_field::rtrim(action);
  if (act == "desc" || act == "tempc?") field.clear();
  qduni2(action, lunit, field, errmes);
}

void qdunit(std::string_view action, int32_t& lunit, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDUNIT");
  const std::string_view act = fixed_field::rtrim(action);
  if (act == "desc" || act == "tempcopy" || act == "nottempc" || act == "tempc?") {
    errmes = "E-Unexpected ACTION:" + std::string(action);
    termination::stop(termination::routine{"QDUNIT"}, errmes, termination::error_class::program);
  }
  std::string blanks(6, ' ');
  qduni2(action, lunit, blanks, errmes);
}

namespace qdbas1_procedures {

namespace {

// The slot in use of the unit; a unit without one stops the run.
int allocated_slot(int32_t unit, std::string_view routine) {
  const int i = files_units::slot_of(unit);
  if (i >= 0 && qdbas1_units.unitalloc[static_cast<std::size_t>(i)]) return i;
  std::string errmes = "E-Unit not allocated";
  termination::stop(termination::routine{routine}, errmes, termination::error_class::program);
}

}  // namespace

void setqdishafile(int32_t unit, bool ishafile) {
  const int i = allocated_slot(unit, "SETQDISHAFILE");
  if (i >= 0) qdbas1_units.qdishafile[static_cast<std::size_t>(i)] = ishafile;
}

bool getqdishafile(int32_t unit) {
  const int i = allocated_slot(unit, "GETQDISHAFILE");
  return i >= 0 && qdbas1_units.qdishafile[static_cast<std::size_t>(i)];
}

}  // namespace qdbas1_procedures

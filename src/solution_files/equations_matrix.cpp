// The Equations file's matrix and the whole file the linear-system driver reads, in both
// forms.
#include "solution_files/equations_matrix.h"

#include <vector>

#include "command_file/kvinc1.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/stops.h"
#include "core/unit_io.h"
#include "files/constants.h"
#include "header_array/classic_writes.h"
#include "header_array/model_identity.h"
#include "header_array/seq_binary.h"
#include "model_tables/wnmzcom1.h"
#include "solution_files/record_groups.h"
#include "solution_files/variable_headers.h"

namespace equations_matrix {

namespace {

constexpr std::string_view routine_name = "WREQM";
constexpr std::string_view blanks4 = "    ";

// The model's equations: names (EQNM, 12 characters), their argument sets (EQAR, joined
// in equation order) and labels (EQLB), which a reader of the file checks for.
void write_equation_names(int32_t unit, std::string_view form, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  std::vector<std::string> names, labels;
  // The table accessors count from 1, so the loop runs to numeq inclusive. Each name and label is
  // brought to the same width, 12 or 80, that is given to put_strings_in below.
  for (int32_t e = 1; e <= tables.numeq; ++e) {
    names.push_back(fixed_field::fit(tables.eqnam(e), 12));
    labels.push_back(fixed_field::fit(tables.eqlb(e), 80));
  }
  // The sets of all the equations go out as one run, so EQAR has neqstn entries and not one per
  // equation.
  std::vector<int32_t> sets;
  for (int32_t k = 1; k <= tables.neqstn; ++k) sets.push_back(tables.eqstn(k));
  record_groups::put_strings_in(routine_name, form, unit, "EQNM", names, 12, "Names of the equations", errmes);
  record_groups::put_ints_in(routine_name, form, unit, "EQAR", sets, "Argument sets of the equations", errmes);
  // rdneq sets eqalav only when EQLB is found beside EQNM and EQAR.
  record_groups::put_strings_in(routine_name, form, unit, "EQLB", labels, 80, "Labels of the equations", errmes);
}

}  // namespace

void write_matrix(int32_t unit, std::string_view writetype, const matrix& m, std::string& errmes) {
  const qd_callinfo::trace_scope trace(routine_name);
  // Past this call any form other than "ha" takes the sequential binary branch.
  const std::string form = record_groups::form_of(routine_name, writetype, "E-Unexpected WriteType:", errmes);
  const std::vector<int32_t> nrow{m.nequat};
  if (form == "ha") {
    putim(unit, "NROW", nrow, 1, 1, 1, 1, "Number of equations (rows of the matrix)", errmes);
  } else {
    record_groups::write_name(routine_name, unit, "NROW", errmes);
    // The record is 8 bytes, four blanks and then the number's own 4 bytes. rdneq refuses a
    // shorter record and copies the number from offset 4, so the two layouts must change together.
    std::string rec(blanks4);
    rec.append(reinterpret_cast<const char*>(&m.nequat), sizeof m.nequat);
    const int ios = unit_io::write_record(unit, std::as_bytes(std::span<const char>(rec.data(), rec.size())));
    if (ios != unit_io::iostat_ok) {
      errmes = fixed_field::fit("E-Write error on the Equations file", 70);
      termination::stop(termination::routine{routine_name}, errmes, termination::error_class::write, ios, unit);
    }
  }
  record_groups::put_reals_in(routine_name, form, unit, "NONZ", m.values, "Nonzero entries of the matrix", true,
                              errmes);
  record_groups::put_ints_in(routine_name, form, unit, "RPOS", m.rows, "Row of each nonzero entry", errmes);
  // Positions count from 1: two columns with 2 and 3 nonzeros give 1 and 3. rdneq takes the number
  // of entries here as the number of columns, so a closing entry after the last column would count
  // as a column.
  record_groups::put_ints_in(routine_name, form, unit, "CPTR", m.colptr, "Position of the first entry of each column",
                             errmes);
}

void write_equations_file(int32_t unit, std::string_view writetype, const matrix& m, std::string& errmes) {
  const qd_callinfo::trace_scope trace(routine_name);
  const std::string form = record_groups::form_of(routine_name, writetype, "E-Unexpected WriteType:", errmes);
  // The identity and the condensed variables come from kvinc1 and the equation names from
  // wnmzcom1, so both must be filled before the call.
  wmodel(unit, form, kvinc1.model, kvinc1.vers, kvinc1.modid, errmes);
  std::vector<std::string> names;
  std::vector<int32_t> counts;
  // Names and component counts are collected in one pass, so entry k of each belongs to the same
  // variable.
  for (int32_t v = 1; v <= kvinc1.numcvc; ++v) {
    names.push_back(kvinc1.cvcnam(v));
    counts.push_back(kvinc1.cvcncp(v));
  }
  variable_headers::wrvars(unit, form, 'c', names, counts, errmes);
  write_equation_names(unit, form, errmes);
  write_matrix(unit, form, m, errmes);
}

}  // namespace equations_matrix

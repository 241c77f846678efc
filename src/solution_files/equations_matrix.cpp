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
#include "solution_files/record_groups.h"
#include "solution_files/variable_headers.h"

namespace equations_matrix {

namespace {

constexpr std::string_view routine_name = "WREQM";
constexpr std::string_view blanks4 = "    ";

// An integer array in either form: a header, or the name record and its record sequence.
void put_ints_in(std::string_view form, int32_t unit, std::string_view header, std::span<const int32_t> v,
                 std::string_view lname, std::string& errmes) {
  if (form == "ha") return record_groups::put_ints(unit, header, v, lname, errmes);
  record_groups::write_name(routine_name, unit, header, errmes);
  record_groups::write_ints(unit, v, errmes);
}

}  // namespace

void write_matrix(int32_t unit, std::string_view writetype, const matrix& m, std::string& errmes) {
  const qd_callinfo::trace_scope trace(routine_name);
  const std::string form = record_groups::form_of(routine_name, writetype, "E-Unexpected WriteType:", errmes);
  const std::vector<int32_t> nrow{m.nequat};
  const auto nz = static_cast<int32_t>(m.values.size());
  static const float none[1] = {0.0f};
  const std::span<const float> values = m.values.empty() ? std::span<const float>(none) : m.values;
  if (form == "ha") {
    putim(unit, "NROW", nrow, 1, 1, 1, 1, "Number of equations (rows of the matrix)", errmes);
    putrv(unit, "NONZ", values, static_cast<int32_t>(values.size()), 1, nz, 1, "Nonzero entries of the matrix",
          errmes);
  } else {
    record_groups::write_name(routine_name, unit, "NROW", errmes);
    std::string rec(blanks4);
    rec.append(reinterpret_cast<const char*>(&m.nequat), sizeof m.nequat);
    const int ios = unit_io::write_record(unit, std::as_bytes(std::span<const char>(rec.data(), rec.size())));
    if (ios != unit_io::iostat_ok) {
      errmes = fixed_field::fit("E-Write error on the Equations file", 70);
      termination::stop(termination::routine{routine_name}, errmes, termination::error_class::write, ios, unit);
    }
    record_groups::write_name(routine_name, unit, "NONZ", errmes);
    int32_t mmr = 0;
    qdbnf1("mmrlr", mmr, errmes);
    wr1r1b(unit, static_cast<int32_t>(values.size()), values, 1, nz, mmr, blanks4, errmes);
  }
  put_ints_in(form, unit, "RPOS", m.rows, "Row of each nonzero entry", errmes);
  put_ints_in(form, unit, "CPTR", m.colptr, "Position of the first entry of each column", errmes);
}

void write_equations_file(int32_t unit, std::string_view writetype, const matrix& m, std::string& errmes) {
  const qd_callinfo::trace_scope trace(routine_name);
  const std::string form = record_groups::form_of(routine_name, writetype, "E-Unexpected WriteType:", errmes);
  const auto& k1 = kvinc1;
  wmodel(unit, form, k1.model, k1.vers, k1.modid, errmes);
  std::vector<std::string> names;
  std::vector<int32_t> counts;
  for (int32_t v = 1; v <= k1.numcvc; ++v) {
    names.push_back(k1.cvcnam(v));
    counts.push_back(k1.cvcncp(v));
  }
  variable_headers::wrvars(unit, form, 'c', names, counts, errmes);
  write_matrix(unit, form, m, errmes);
}

}  // namespace equations_matrix

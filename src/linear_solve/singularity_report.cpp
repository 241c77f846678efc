// The structural singularity report: the unmatched columns and rows of the analysis,
// named by variable component and by equation.
#include "linear_solve/singularity_report.h"

#include <algorithm>
#include <string>

#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "linear_solve/empty_rows.h"
#include "linear_solve/equations_file.h"
#include "manref/qdmanref.h"

namespace linear_solve {
namespace {

using qd_output::qd_to_out;

// The first lchar characters of a name without trailing blanks.
std::string shown(const std::string& chr, int32_t lchar) {
  // Clamping makes a negative length give an empty name and a length beyond the string give the
  // whole of it.
  const auto n = static_cast<size_t>(std::clamp<int32_t>(lchar, 0, static_cast<int32_t>(chr.size())));
  return fixed_field::rtrim_copy(std::string_view(chr).substr(0, n));
}

}  // namespace

// With totrow 10 and strank 8, m is 2: the unused equations are keep(1) and keep(2), the unsolved
// variables keep(11) and keep(12). The report pairs neither list with the other; it only prints
// both.
void print_singularity_report(int32_t strank, int32_t totrow, std::span<const int32_t> keep,
                              const condensed_names& names) {
  std::string errmes(70, ' ');
  const auto kept = [&](int32_t k) { return keep[static_cast<size_t>(k - 1)]; };
  const int32_t m = totrow - strank;
  const std::string rank = std::to_string(strank), deficiency = std::to_string(m);
  qd_to_out('t', 0, "\\\\n Structural rank is ", rank, ". Hence rank deficiency is ", deficiency, ".");
  qdmanref::manreftt("qdd3.15.1", "[See section 15.1 of QDD-3.]", errmes);
  qdmanref::manreftt("qdd3.15.2", "[See section 15.2 of QDD-3.]", errmes);
  // At full rank the rank lines and references are still printed, but keep is not read and no name
  // tables are set up.
  if (m < 1) return;

  const name_tables tables;
  std::string chr(128, ' ');
  int32_t lchar = 0;
  // Both name functions write into the same chr and lchar, so each result is copied out by shown
  // before the next call overwrites it.
  const auto column_name = [&](int32_t i) {
    eqdvlh(kept(totrow + i), names, tables, chr, lchar, errmes);
    return shown(chr, lchar);
  };
  const auto equation_name = [&](int32_t i) {
    qdeqn0(kept(i), tables, chr, lchar, errmes);
    return shown(chr, lchar);
  };

  // Shared by both branches, which differ in form only: two or more unmatched pairs are listed
  // line by line, a single one is named within the sentence.
  const std::string others = " If the equations were used to solve for the other\\\\n  " + rank +
                             " endogenous variables, then it would not be possible\\\\n";
  if (m >= 2) {
    qd_to_out('t', 0, others, "   to solve for the following ", deficiency, " variables.");
    qdmanref::manreftt("qdd3.15.2", "[See section 15.2 of QDD-3.]", errmes);
    for (int32_t i = 1; i <= m; ++i) qd_to_out('t', 0, "   ", column_name(i));
    qd_to_out('t', 0, "\\\\n The following ", deficiency, " equations would not be used.");
    for (int32_t i = 1; i <= m; ++i) qd_to_out('t', 0, "  ", equation_name(i));
    qd_to_out('t', 0, " ");
  } else {
    qd_to_out('t', 0, "\\\\n", others, "  to solve for variable \"", column_name(1), "\".\\\\n \\\\n");
    qdmanref::manreftt("qdd3.15.2", "[See section 15.2 of QDD-3.]", errmes);
    qd_to_out('t', 0, " Equation \"", equation_name(1), "\" would not be used.\\\\n");
  }
}

}  // namespace linear_solve

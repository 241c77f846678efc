/*
 * Reduces the compressed-column matrix of all condensed components to its endogenous columns,
 * within the caller's own arrays. For each variable that has endogenous components, cntpos turns
 * its part of the joined list into a table of ranks, and ylflhm moves the columns whose rank is
 * not 0. Variables must be visited in order, because the list cursor and the column offset build
 * up from one to the next. Column numbers, the search for empty rows and columns and the shape
 * test follow, all on the compacted matrix.
 */
#include "linear_solve/lhs_assembly.h"

#include <algorithm>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "linear_solve/driver_records.h"
#include "linear_solve/empty_rows.h"
#include "text_data/text_data.h"

namespace linear_solve {

namespace {
using qd_output::qd_to_out;
using stops::error_class;
}  // namespace

void cntpos(int32_t lenvar, int32_t numcom, std::span<const int32_t> list, int32_t& nlistu, std::span<int32_t> positi) {
  if (numcom == lenvar) {
    for (int32_t i = 1; i <= lenvar; ++i) positi[static_cast<size_t>(i - 1)] = i;
  } else if (numcom < lenvar) {
    // The caller reuses one buffer for all variables, so old ranks must be cleared first. For
    // lenvar 5 and list entries 2 and 4, positi becomes 0, 1, 0, 2, 0 and nlistu grows by 2.
    std::fill_n(positi.begin(), lenvar, 0);
    for (int32_t i = 1; i <= numcom; ++i)
      positi[static_cast<size_t>(list[static_cast<size_t>(nlistu + i - 1)] - 1)] = i;
    nlistu += numcom;
  }
}

int32_t ylflhm(std::string_view caller, std::span<const int32_t> vectle, int32_t nequat,
               const component_lists& endogenous, std::span<float> a, std::span<int32_t> irn, std::span<int32_t> icn,
               std::span<int32_t> colptr, int32_t drowp, const name_tables& tables, int32_t isup17, int32_t mmnzpr,
               int32_t isup26, bool& lhsing, std::string& errmes) {
  qd_callinfo::trace_scope trace("YLFLHM");
  if (caller != "yl" && caller != "mz")
    stops::stop(stops::routine{"YLFLHM"}, errmes, "E-Unexpected CALLER", error_class::program);

  // Compaction: the kept columns move forwards in the same arrays. A kept column's new
  // start never passes its old one, so nothing still to be read is overwritten.
  const int32_t longest = vectle.empty() ? 0 : *std::max_element(vectle.begin(), vectle.end());
  std::vector<int32_t> nendco(static_cast<size_t>(std::max(longest, 0)));
  int32_t nendog = 0, nz = 0, cursor = 0, offset = 0;
  for (size_t k = 0; k < vectle.size(); ++k) {
    const int32_t len = vectle[k], count = endogenous.count[k];
    if (count != 0) {
      cntpos(len, count, endogenous.list, cursor, nendco);
      for (int32_t i = 1; i <= len; ++i) {
        if (nendco[static_cast<size_t>(i - 1)] == 0) continue;
        const int32_t j = offset + i;
        // Both bounds are read before the new start is stored, which can land on the same element.
        // With pointers 1, 3, 6, 7 and columns 1 and 3 kept, the entry at 6 moves to position 3
        // and the pointers become 1, 3, 4.
        const int32_t s = colptr[static_cast<size_t>(j - 1)], e = colptr[static_cast<size_t>(j)];
        ++nendog;
        colptr[static_cast<size_t>(nendog - 1)] = nz + 1;
        // A column already in place is left alone, as std::copy does not allow the destination to
        // begin inside its source range.
        if (s != nz + 1) {
          std::copy(a.begin() + (s - 1), a.begin() + (e - 1), a.begin() + nz);
          std::copy(irn.begin() + (s - 1), irn.begin() + (e - 1), irn.begin() + nz);
        }
        nz += e - s;
      }
    }
    // Advances for skipped variables too, since their columns still count in colptr.
    offset += len;
  }
  colptr[static_cast<size_t>(nendog)] = nz + 1;
  tstlei(nendog, drowp - 1, "E 3 250", errmes);

  for (int32_t c = 1; c <= nendog; ++c)
    std::fill(icn.begin() + (colptr[static_cast<size_t>(c - 1)] - 1),
              icn.begin() + (colptr[static_cast<size_t>(c)] - 1), c);

  const empty_lines empty =
      eqrcz2(nequat, nendog, "lhs", nz, a, irn, icn, tables, drowp, static_cast<int32_t>(colptr.size()), errmes);

  qd_to_out('t', 0, "\\\\n  (Total number of endogenous variables is ", std::to_string(nendog), ".)");
  qd_to_out('t', 0, "  (Total number of nonzero entries \\\\n   in the left hand side matrix is ", std::to_string(nz),
            ".)");
  if (nz < mmnzpr && isup17 != 0) {
    qd_to_out('t', 0, "\\\\n  Array A");
    text_data::qdtoar('t', 0, a, 1, nz, 1, errmes);
    qd_to_out('t', 0, "\\\\n  Array IRN");
    text_data::qdtoai('t', 0, irn, 1, nz, 1, errmes);
    qd_to_out('t', 0, "\\\\n  Array ICN");
    text_data::qdtoai('t', 0, icn, 1, nz, 1, errmes);
    qd_to_out('t', 0, "\\\\n  Array COLPTR");
    text_data::qdtoai('t', 0, colptr, 1, nendog + 1, 1, errmes);
  }

  // Tested before the shape, so a matrix with an empty row or column is reported as singular even
  // when it is also not square.
  if (empty.rowne || empty.colne) {
    qd_to_out('t', 0, "\\\\n  LHS matrix must be structurally singular, because ");
    qd_to_out('t', 0, "   at least one row or column contains no entries.");
    qd_to_out('t', 0, "  See above for detailed information about which row(s) and/or column(s).");
    lhsing = true;
    stops::stop(stops::routine{"YLFLHM"}, errmes, "E-One row or column of LHS matrix has no entries",
                error_class::user);
  }
  if (nequat != nendog && isup26 == 0) {
    qd_to_out('t', 0, " **STOP since NENDOG is not equal to the number of equations.");
    qd_to_out('t', 0, " DO NOT do LU decomposition.");
    stops::stop(stops::routine{"YLFLHM"}, errmes, "E-NENDOG does not equal NEQUAT", error_class::user);
  }
  return nz;
}

}  // namespace linear_solve

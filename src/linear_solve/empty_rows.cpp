// Empty and all-zero rows and columns of a matrix, and the names of its rows.
#include "linear_solve/empty_rows.h"

#include <algorithm>
#include <new>
#include <vector>

#include "coefficients/set_labels.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/qd_ranges.h"
#include "core/stops.h"
#include "linear_solve/equations_file.h"
#include "manref/qdmanref.h"
#include "model_tables/wnmzcom1.h"

namespace linear_solve {
namespace {

using qd_output::qd_to_out;
using stops::error_class;

constexpr std::string_view eqrcz2_name = "EQRCZ2";
constexpr std::string_view qdeqn0_name = "QDEQN0";

// The texts that differ between a left-hand side ("lhs") and a whole equations matrix ("eqs").
struct type_texts {
  // type is the key that eqrcz2 looks up. The two flags steer the code as well as the wording:
  // columns_named chooses between names and numbers for columns and also which closing texts they
  // get, while rows_map_note adds the remark on row numbers in the map.
  std::string_view type;
  std::string_view empty_rows, using_this, zero_rows, column_first, empty_columns, zero_columns;
  bool rows_map_note, columns_named;
};
// Empty columns are a serious problem for a left-hand side but only information for a whole
// equations matrix, where they merely restrict which variables can be endogenous. Empty rows are
// serious for both.
constexpr type_texts types[] = {
    {"lhs", "  The endogenous part of each of the following equations has \\\\n   no coefficients shown:",
     "   using this closure since the LHS Matrix is",
     "  In the endogenous part of each of the following equations, the\\\\n   only coefficients shown are zero.",
     "\\\\n %% SERIOUS PROBLEM.",
     "  Each of the following columns in the LHS Matrix has no \\\\n   coefficients shown.",
     "  In each of the following columns on the LHS,\\\\n   the only coefficients shown are zero.", true, true},
    {"eqs", "  Each of the following equations has no coefficients shown:",
     "   using this Equations file since any LHS Matrix will be",
     "  In each of the following equations, the\\\\n   only coefficients shown are zero.", "\\\\n FOR INFORMATION ONLY",
     "  Each of the following columns has no coefficients shown.",
     "  In each of the following columns,\\\\n   the only coefficients shown are zero.", false, false},
};

void cite_singularity(std::string& errmes) {
  qdmanref::manreftt("qdd3.15.1", "[See section 15.1 of QDD-3.]", errmes);
  qdmanref::manreftt("qdd3.15.2", "[See section 15.2 of QDD-3.]", errmes);
}

// One list of rows or columns under its heading: by name one per line, or by number as
// compact ranges (begun afresh at each heading, finished before the closing texts).
class line_list {
 public:
  using namer = void (*)(int32_t number, const name_tables& tables, std::string& chr, int32_t& lchar,
                         std::string& errmes);
  // A null name selects the compact listing by number. tables and errmes are held by reference and
  // must outlive the list.
  line_list(namer name, const name_tables& tables, std::string& errmes)
      : name_(name), tables_(tables), errmes_(errmes) {}

  // Lists line `number`; the heading texts are printed before the first one.
  void add(int32_t number, std::string_view first, std::string_view heading) {
    // Printing the heading only here means that a list to which nothing is added leaves no heading
    // in the output.
    if (!started_) {
      started_ = true;
      qd_to_out('t', 0, first);
      qd_to_out('t', 0, heading);
    }
    if (name_) {
      name_(number, tables_, chr_, lchar_, errmes_);
      // The length reported by the naming routine is forced into 0 to the size of chr_: a negative
      // value would turn into a huge size_t, and a larger one would claim characters that are not
      // there.
      const auto n = static_cast<size_t>(std::clamp<int32_t>(lchar_, 0, static_cast<int32_t>(chr_.size())));
      qd_to_out('t', 0, "   ", fixed_field::rtrim(std::string_view(chr_).substr(0, n)));
    } else {
      // The members passed here carry the unfinished line and the open range from one call to the
      // next, so numbers must be added in one run per list, without sharing these members between
      // lists.
      qdlstc(0, line_width, line_, true, number, islast_, last_, rngst_, curend_, errmes_);
    }
  }
  // Whether anything was listed; an open compact list is printed.
  bool finish() {
    // In the listing by number the last range may still be pending, so finish has to follow the
    // last add. The flag false and number 0 mark the closing call, which is made even when nothing
    // was added.
    if (!name_) qdlstc(0, line_width, line_, false, 0, islast_, last_, rngst_, curend_, errmes_);
    return started_;
  }

 private:
  static constexpr int32_t line_width = 78;
  namer name_;
  const name_tables& tables_;
  std::string& errmes_;
  bool started_ = false;
  std::string chr_ = std::string(128, ' ');
  int32_t lchar_ = 0;
  std::string line_ = std::string(line_width, ' ');
  bool islast_ = false;
  int32_t last_ = 0, rngst_ = 0, curend_ = 0;
};

// The closing texts of a list of rows; `structurally` for rows without entries.
void close_rows(const type_texts& t, bool numbered, bool structurally, std::string& errmes) {
  qd_to_out('t', 0, "  This makes it IMPOSSIBLE TO CARRY OUT A SIMULATION");
  qd_to_out('t', 0, t.using_this);
  qd_to_out('t', 0,
            structurally ? "   structurally singular." : "   numerically singular and may be structurally singular.");
  cite_singularity(errmes);
  // The advice about the map helps only a reader who was given bare numbers; rows listed by name
  // need no lookup.
  if (!numbered) return;
  qd_to_out('t', 0,
            "\\\\n  Look at a map of the equations (use the program BRINX\\\\n   to produce such a map) to see which "
            "equations in\\\\n   your MERIX Input file these numbers correspond to.");
  if (t.rows_map_note)
    qd_to_out('t', 0,
              "   (Equation numbers in that map are the same as\\\\n    equation or row numbers in the LHS Matrix.)");
}

// The closing texts of a list of columns; `structurally` for columns without entries.
void close_columns(const type_texts& t, bool structurally, std::string& errmes) {
  // The left-hand-side case ends here with the singularity message. For a whole equations matrix
  // the text is the same for empty and all-zero columns, so structurally plays no part below.
  if (t.columns_named) {
    qd_to_out('t', 0,
              structurally ? "  This means the LHS Matrix is structurally singular."
                           : "  This means the LHS Matrix is numerically singular, and may be structurally singular.");
    cite_singularity(errmes);
    return;
  }
  qd_to_out('t', 0,
            "  In a simulation, the corresponding components of the\\\\n   relevant variables must be made EXOGENOUS.");
  qd_to_out('t', 0,
            "\\\\n  Look at a map of the variables (use the program BRINX\\\\n   to produce such a map) to see which "
            "components of\\\\n   which variables these numbers correspond to.");
}

// The name of column number of the left-hand side, from the condensed variables `tables` gives.
void name_column(int32_t number, const name_tables& tables, std::string& chr, int32_t& lchar, std::string& errmes) {
  // The condensed variables are needed only once a column is to be listed, so a left-hand side
  // without empty or all-zero columns passes through eqrcz2 without them.
  if (tables.names == nullptr)
    stops::stop(stops::routine{eqrcz2_name}, errmes, "E-Condensed variables not given", error_class::program);
  eqdvlh(number, *tables.names, tables, chr, lchar, errmes);
}

}  // namespace

void qdeqn0(int32_t eqnum, const name_tables& tables, std::string& chr, int32_t& lchar, std::string& errmes) {
  qd_callinfo::trace_scope trace(qdeqn0_name);
  if (!(tables.stav && tables.stelav && tables.eqav)) {
    std::string digits(12, ' ');
    int32_t n = 0;
    qdpitc(eqnum, digits, n, errmes);
    fixed_field::put_result(chr, "number " + digits.substr(0, static_cast<size_t>(std::max(n, 0))));
    // 7 is the length of "number " with its blank: row 42 gives "number 42" and lchar 9.
    lchar = 7 + n;
    return;
  }
  // Counted in 64 bits, because the product of several set sizes can exceed the 32-bit range.
  int64_t m = 0;  // rows before equation b
  int32_t first_set = 1;
  for (int32_t b = 1; b <= wnmzcom1::tables.numeq; ++b) {
    const int32_t narg = wnmzcom1::tables.eqnind(b);
    int64_t count = 1;
    // An equation has one row for each combination of elements of its sets: sets of 3 and 4
    // elements give 12 rows, no set gives 1, and an empty set gives 0, so that equation is passed
    // over.
    for (int32_t k = 0; k < narg; ++k) count *= wnmzcom1::tables.ssz(wnmzcom1::tables.eqstn(first_set + k));
    // eqstn holds the set numbers of the equations one after another, skipped equations included.
    // The position must therefore move on before the status test, or later equations would read
    // the wrong sets.
    first_set += narg;
    if (tables.useqst && wnmzcom1::tables.eqstat(b) != "c") continue;
    // With equations of 4 and 6 rows, row 7 is not reached by the first (4 < 7), so m becomes 4;
    // the second ends at 10, and the row is its component 7 - 4 = 3.
    if (m + count >= eqnum) {
      set_labels::qdcta2(b, static_cast<int32_t>(eqnum - m), wnmzcom1::tables.numeq, wnmzcom1::tables.eqnam,
                         wnmzcom1::tables.eqnind, wnmzcom1::tables.eqstn, wnmzcom1::tables.ssz, wnmzcom1::tables.stelst,
                         wnmzcom1::tables.stadd, wnmzcom1::tables.stel, ",", true, chr, lchar, errmes);
      return;
    }
    m += count;
  }
  // Reached when eqnum is larger than the number of rows counted over all the equations.
  stops::stop(stops::routine{qdeqn0_name}, errmes, "E-EQBLNO problem no 1", error_class::program);
}

empty_lines eqrcz2(int32_t totrow, int32_t totcol, std::string_view type, int32_t eqnz, std::span<const float> eqcoef,
                   std::span<const int32_t> eqrow, std::span<const int32_t> eqcol, const name_tables& tables,
                   int32_t dmrwpt, int32_t dmclpt, std::string& errmes) {
  qd_callinfo::trace_scope trace(eqrcz2_name);
  const stops::routine who{eqrcz2_name};
  // The type must match a table entry exactly, in lower case and without padding; otherwise the
  // routine stops.
  const auto* texts =
      std::find_if(std::begin(types), std::end(types), [&](const type_texts& t) { return t.type == type; });
  if (texts == std::end(types)) stops::stop(who, errmes, "E-Unexpected type", error_class::program);
  const type_texts& t = *texts;
  if (tables.vcarav && !tables.arguments_sized)
    stops::stop(who, errmes, "E-MMNVR2 problem", error_class::program);
  // Compared in 64 bits so that adding 1 to the largest 32-bit total cannot overflow. For totrow =
  // 10 the smallest capacity accepted is 12.
  if (static_cast<int64_t>(dmrwpt) <= static_cast<int64_t>(totrow) + 1)
    stops::stop(who, errmes, "DMRWPT too small", error_class::user);
  if (static_cast<int64_t>(dmclpt) <= static_cast<int64_t>(totcol) + 1)
    stops::stop(who, errmes, "DMCLPT too small", error_class::user);

  // Entries of every row and column: all of them, and those that are not zero.
  std::vector<int32_t> nnz_row, true_nnz_row, nnz_col, true_nnz_col;
  try {
    // The lower bound of 1 keeps a zero or negative total from becoming an empty array or a huge
    // size.
    nnz_row.assign(static_cast<size_t>(std::max(totrow, 1)), 0);
    true_nnz_row.assign(nnz_row.size(), 0);
    nnz_col.assign(static_cast<size_t>(std::max(totcol, 1)), 0);
    true_nnz_col.assign(nnz_col.size(), 0);
  } catch (const std::bad_alloc&) {
    stops::stop(who, errmes, "E-Problem allocating the row and column counts in EQRCZ2", error_class::allocation);
  }
  const auto entries = static_cast<size_t>(std::max(eqnz, 0));
  for (size_t p = 0; p < entries; ++p) {
    // Row and column numbers index the counts directly, so each must lie within 1 to totrow or 1
    // to totcol.
    const auto r = static_cast<size_t>(eqrow[p] - 1), c = static_cast<size_t>(eqcol[p] - 1);
    const int32_t nonzero = eqcoef[p] != 0.0f ? 1 : 0;  // NaN is not zero
    ++nnz_row[r];
    true_nnz_row[r] += nonzero;
    ++nnz_col[c];
    true_nnz_col[c] += nonzero;
  }

  empty_lines found;
  // These are the three tables that qdeqn0 itself asks for. Without them the null namer gives
  // compact ranges instead of one "number ..." line for each row.
  const bool eqcmav = tables.eqav && tables.stav && tables.stelav;
  const line_list::namer row_namer = eqcmav ? &qdeqn0 : nullptr;
  const line_list::namer column_namer = t.columns_named ? &name_column : nullptr;
  constexpr std::string_view serious = "\\\\n %% SERIOUS PROBLEM.";

  // Each of the four lists is filled, finished and closed before the next begins, which keeps
  // every heading together with its own lines and closing texts.
  line_list empty_rows(row_namer, tables, errmes);
  for (int32_t r = 1; r <= totrow; ++r)
    if (nnz_row[static_cast<size_t>(r - 1)] == 0) empty_rows.add(r, serious, t.empty_rows);
  found.rowne = empty_rows.finish();
  if (found.rowne) close_rows(t, !eqcmav, true, errmes);

  // A row without entries also has no nonzero ones, so it appears in this list too and rowne
  // implies rowaez. A row holding two entries of 0.0 has counts 2 and 0 and appears only here.
  line_list zero_rows(row_namer, tables, errmes);
  for (int32_t r = 1; r <= totrow; ++r)
    if (true_nnz_row[static_cast<size_t>(r - 1)] == 0) zero_rows.add(r, serious, t.zero_rows);
  found.rowaez = zero_rows.finish();
  if (found.rowaez) close_rows(t, !eqcmav, false, errmes);

  line_list empty_columns(column_namer, tables, errmes);
  for (int32_t c = 1; c <= totcol; ++c)
    if (nnz_col[static_cast<size_t>(c - 1)] == 0) empty_columns.add(c, t.column_first, t.empty_columns);
  found.colne = empty_columns.finish();
  if (found.colne) close_columns(t, true, errmes);

  // As with rows, columns without entries are repeated here. Findings do not stop the routine:
  // they go back in found, and the caller decides what follows.
  line_list zero_columns(column_namer, tables, errmes);
  for (int32_t c = 1; c <= totcol; ++c)
    if (true_nnz_col[static_cast<size_t>(c - 1)] == 0) zero_columns.add(c, t.column_first, t.zero_columns);
  found.colaez = zero_columns.finish();
  if (found.colaez) close_columns(t, false, errmes);
  return found;
}

}  // namespace linear_solve

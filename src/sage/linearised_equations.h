// The coefficients of sage's linearised equations at the current data: the entries of the
// matrix whose rows are the individual equations and whose columns are the components of
// all variables, as (row, column, value) triplets written straight into the caller's three
// arrays (the left-hand-side workspace: int32 rows and columns, real32 values).
//
// Rows: the equations E_x .. E_cpi in their numbering, within one equation its components
// in column-major order of its arguments (first argument fastest); 1-based.
// Columns: the components of the variables x .. cpi in their numbering, within one variable
// in column-major order; 1-based.
// Each equation is written as its left side minus its right side = 0. A variable that occurs
// more than once in a row gets one entry, the sum of its coefficients; a zero sum gives no
// entry. Coefficients are computed from the data in double precision and stored as real32.
//
// Nothing here stops the run: a storage that is too small, or data arrays whose lengths
// differ from the set sizes, is reported in the result.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace sage_linear {

// The current data in the store's layout (column-major, first argument fastest): the set
// sizes and the arrays VINT(COM,COM), VFAC(FAC,COM), VFIN(COM,FIN) and POWTAX(COM).
struct equation_data {
  int32_t ncom = 0, nfac = 0, nfin = 0;
  std::span<const float> vint, vfac, vfin, powtax;
};

// The caller's storage: three parallel arrays filled from their front. Its capacity is the
// shortest of the three. `count` is set to the number of entries of the equations, also when
// that exceeds the capacity (then only the first `capacity` entries were written).
struct entry_storage {
  std::span<int32_t> row, column;
  std::span<float> value;
  int64_t count = 0;

  int64_t capacity() const;
};

enum class fill_status {
  complete,       // every entry written; count entries
  too_small,      // count exceeds the capacity: grow the arrays to count and call again
  sizes_differ,   // a data array's length is not its set sizes' product; nothing written
};

// The variables by number (models/sage/README.md).
namespace variables {
inline constexpr int32_t x = 1, z = 2, p = 3, p_pp = 4, y = 5, w = 6, d = 7, e = 8, etot = 9, walras = 10, a = 11,
                         t = 12, xbar = 13, cpi = 14, del_newton = 15;
inline constexpr int32_t count = 14;  // of the condensed system, without the Newton variable
// The model tables hold the 14 and the backsolved gdp and, written for Newton's method,
// "$del_Newton"; in the condensed system's columns "$del_Newton" follows the 14
// (del_newton above).
inline constexpr int32_t in_tables = 15;  // without the Newton variable
}  // namespace variables

// Number of rows (individual equations): N^2 + N (F + U + 3) + F + U + 2.
int64_t row_count(const equation_data& d);
// Number of columns (components of all variables; with_newton: and of "$del_Newton").
int64_t column_count(const equation_data& d, bool with_newton = false);
// Column of the first component of variable `v` (1 .. variables::count, or del_newton
// when the model has it).
int64_t first_column(const equation_data& d, int32_t v);

// Writes the entries of every equation, equation after equation. Written for Newton's
// method the model has the column of "$del_Newton" after all others: `newton` holds the
// Newton error of every row (its levels equation's residual at the current data), the
// entries of that column (a zero error gives no entry); not one per row: sizes_differ.
fill_status write_linearised_equations(const equation_data& d, entry_storage& out,
                                       std::optional<std::span<const float>> newton = std::nullopt);

}  // namespace sage_linear

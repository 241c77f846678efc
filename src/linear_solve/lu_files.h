// The LU file (the factors of the left-hand side saved by one run and read back by a later
// one, instead of factorising again) and the pivot work file (the first step's factors kept
// for a redone subinterval). An LU file is a header-array file ("ha": headers UVAL, MA48,
// IR48, IK48 or MA28, AE28, IC28, IK28, then RSCL and CSCL when scaled) or a labelled
// sequential file ("4b": label records "UVAL", "MA48" / "MA28", "SCAL", each followed by a
// value record or record sequences); the pivot work file is always of the second kind.
//
// Everything read is checked before it is used: counts against the capacities and against
// each other, the keep array's permutations, pointers and block table, the row and column
// indices. A damaged or foreign file is the user's error (class 15500) naming the file.
// Arrays are 1-based: element k - 1 of a span is entry k.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace linear_solve {

// What ylwlu writes: N = nendog; LUNZ = idisp(2) entries of a and of irn (MA48 factors) or
// icn (MA28 factors); the keep array (6N + 3NB + 2 entries for MA48, NB = ikeep1(6N + 5),
// else 5N); rscal and cscal (N entries) when scaleq. The spans' sizes are the capacities
// (dima, dimirn, dimicn, dscal).
struct lu_file_factors {
  bool use48 = true;
  float u = 0.0f;
  int32_t nendog = 0;
  std::array<int32_t, 2> idisp{};
  std::span<const float> a;
  std::span<const int32_t> icn, irn;
  std::span<const int32_t> ikeep1;
  bool scaleq = false;
  std::span<const float> rscal, cscal;
  std::string_view form;  // the form the run writes its files in, "ha" or "4b"
};
// Writes one LU file on the open unit luunit in the form f.form (its file-form header
// already written).
void ylwlu(int32_t luunit, const lu_file_factors& f, std::string& errmes);

// On the open LU file oldnvu: use48, whether it holds MA48 factors, and lunz, the number of
// stored factor entries.
void ylrnlu(int32_t oldnvu, bool& use48, int32_t& lunz, std::string& errmes);

// Where ylrlu puts what it reads and how much room there is. a, irn and icn hold at least
// mmnz48 entries for MA48 factors and lhscst - 1 for MA28 factors; ikeep1 is the keep array
// (its size is dkeep1); rscal and cscal hold mmtend entries. The names are those under which
// a capacity that is too small is reported; llicn is the value reported for name1.
struct lu_read_target {
  int32_t llicn = 0;
  std::string_view name1 = "LLICN";
  std::span<float> a;
  std::span<int32_t> icn;
  std::span<int32_t> ikeep1;
  std::string_view dnamkp = "DKEEP1";
  int32_t mmnz48 = 0;
  std::string_view dnam48 = "MMNZ48";
  std::span<int32_t> irn;
  int32_t mmtend = 0;
  std::string_view name2 = "MMTEND";
  std::span<float> rscal, cscal;
  int32_t lhscst = 1;
};
// What ylrlu learnt from the file: the kind of factors, idisp (idisp(2) = LUNZ for MA48
// factors), whether the file is scaled (action "all" only) and the number of left-hand-side
// entries the factors were made for (MA48 factors: ikeep1(6N + 2) - 1, equal to the current
// count; MA28 factors: the current count).
struct lu_read_result {
  bool use48 = true;
  std::array<int32_t, 2> idisp{};
  bool scaleq = false;
  int32_t lhsnz = 0;
};
// Reads the LU file oldnvu back for N = nendog rows; action "all" (factors, keep array and
// scaling) or "pivot" (the pivots of MA28 factors only). lhsnz is the number of entries of
// the current left-hand side.
lu_read_result ylrlu(int32_t oldnvu, std::string_view action, int32_t nendog, const lu_read_target& t, int32_t lhsnz,
                     std::string& errmes);

// The driver's checks before it reads an LU file. Stops with "E-LU not from MA48" unless the
// file holds MA48 factors.
void require_ma48_lu_file(int32_t oldnvu, std::string& errmes);
// Whether the LU file holds scaling vectors.
bool lu_file_is_scaled(int32_t oldnvu, std::string& errmes);

// The pivot work file: the factors of the first step. n = N; nfac = the factor length
// (INFO(4) of the factorisation); lhsnz = the left-hand-side entries; eqrow (nfac entries),
// eqcol (lhsnz), ikeep1 (6N + 3NB + 2), eqcoef (nfac) and, when scaleq, rscal and cscal
// (N each). rustp1: the values and scaling are left out. mmi and mmr: the most integers
// and reals in one record.
struct pivot_file_contents {
  int32_t n = 0, nfac = 0, lhsnz = 0;
  bool rustp1 = false, scaleq = false;
  std::span<const int32_t> eqrow, eqcol, ikeep1;
  std::span<const float> eqcoef, rscal, cscal;
  int32_t mmi = 0, mmr = 0;
};
// Rewinds pwkun and writes the file, ending with "LH2 "; the caller then marks the pivots
// for a second left-hand side as no longer valid (mzpiv2lh2).
void write_pivot_file(int32_t pwkun, const pivot_file_contents& c, std::string& errmes);

// Where read_pivot_file puts the file's arrays; the spans' sizes are the capacities.
struct pivot_file_target {
  std::span<int32_t> eqrow, eqcol, ikeep1;
  std::span<float> eqcoef, rscal, cscal;
};
struct pivot_file_counts {
  int32_t nfac = 0, lhsnz = 0;
};
// Reads the pivot work file written by write_pivot_file (with its values) for N = n rows,
// with the scaling vectors when scaleq; returns the factor length and the left-hand-side
// entries (the new lhsnz).
pivot_file_counts read_pivot_file(int32_t pwkun, int32_t n, bool scaleq, const pivot_file_target& t,
                                  std::string& errmes);

}  // namespace linear_solve

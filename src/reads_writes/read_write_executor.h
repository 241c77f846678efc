// READ, WRITE and DISPLAY statements: one statement group at a time, as the statement
// sequence of the model (and the extra actions) hand them over.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "reads_writes/set_and_table_writes.h"
#include "reads_writes/value_mover.h"

// Carries out READ, WRITE or DISPLAY statement group ignopassedin when its flags and the
// pass call for it (switching the logical file, reading or writing coefficients, sets,
// mappings or tables, displaying) and, for a statement of the model, releases afterwards
// what later statements of the pass do not need (mzchmemaftig). Fails through the central
// error stop.
//
// ignopassedin 1 .. numig is the statement at its own place; numig + k runs statement k
// ahead of its place (brought forward: no release afterwards); -k writes the updated
// values of the coefficient of WRITE statement group k. A negative number of a write of
// sets or of a mapping returns at once with "E-Should just write coeff if
// WriteUpdatedValues is true" in errmes, which the caller must test.
// Returns its status in errmes.
void mzdorwd(int32_t ignopassedin, std::string& errmes);

// Copies every value of coefficient ("cs") or variable ("vc") csvcno, its updated values
// with writeupdatedvalues, into outarray from position outarraystartpos (1-based) on and,
// when asked, into the double and integer arrays; writeto "arr-gaps" or "arr-nogaps";
// writereal: an integer coefficient's values as reals. Fails through the central error
// stop ("MZCCUVV").
void mzccuvv(std::string_view csvctp, int32_t csvcno, bool writeupdatedvalues, std::string_view writeto,
             bool writereal, std::span<float> outarray, int64_t outarraystartpos, bool copytooutarraydbl,
             std::span<double> outarraydbl, int64_t outarraydblstartpos, bool copytooutintarray,
             std::span<int32_t> outintarray, int64_t outintarraystartpos, std::string& errmes);

namespace read_write_executor {

// The routines the executor hands a statement to, as one record so that tests can watch
// which one receives the statement and with what; reset() puts the program's own back.
struct callees_t {
  std::function<void(int32_t, char, std::string_view, std::string_view, int32_t, const std::array<int32_t, 7>&,
                     const std::array<int32_t, 7>&, bool, std::string_view, bool, std::string&, std::string&)>
      mzrdpcu;
  std::function<void(const value_mover::move_request&, std::string&)> mzwcvva;
  std::function<void(char, int32_t, int32_t, std::string_view, std::string_view, std::string&)> mzwse;
  std::function<void(char, int32_t, bool, bool, std::string&)> mzwase;
  std::function<void(const mapping_write&, std::string&)> mzwmap;
  std::function<void(int32_t, int32_t, int32_t, std::string&)> mzwrtbl;
  std::function<void(int32_t, std::string_view, char, int32_t, const std::array<int32_t, 15>&, std::string_view,
                     std::string_view, const std::array<int32_t, 15>&, const std::array<int32_t, 15>&, std::string&)>
      mzhwct2;
  std::function<void(int32_t, bool, std::span<const int32_t>, std::span<const int32_t>, bool, int32_t, std::string&)>
      mzutca;
  std::function<void(int32_t, std::string&)> mzchmemaftig;
  callees_t() { reset(); }
  void reset();
};
extern callees_t callees;

}  // namespace read_write_executor

// sage's left-hand side under the closure in kvinc1.endcmp (whole variables endogenous or
// exogenous): the columns of the endogenous variables, in variable order, taken from the
// equations in the workspace (kvinc5 colptr, all columns); and the fixture of sage's
// system of 3 commodities, 2 factors and 3 users with the names of its rows and columns.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "../support/sage_system.h"
#include "command_file/kvinc1.h"
#include "command_file/sim_settings.h"
#include "linear_solve/pass_system.h"
#include "linear_solve/empty_rows.h"
#include "linear_solve/equations_file.h"
#include "sparse_lu/mzmnz.h"
#include "model_program/run_context.h"

namespace lhs_of_closure {

// A matrix in coordinate form, 1-based row and column numbers.
struct coo {
  int32_t rows = 0, cols = 0;
  std::vector<int32_t> row, col;
  std::vector<float> value;
  void add(int32_t r, int32_t c, float v) {
    row.push_back(r);
    col.push_back(c);
    value.push_back(v);
  }
};

inline coo lhs() {
  coo m;
  m.rows = kvinc1.totrow;
  const auto& mzmnz_vars = mzmnz::mzmnz_vars;
  int32_t full = 0;
  for (int32_t v = 1; v <= kvinc1.numcvc; ++v) {
    const bool endogenous = kvinc1.endcmp(v) > 0;
    for (int32_t k = 1; k <= kvinc1.cvcncp(v); ++k) {
      ++full;
      if (!endogenous) continue;
      ++m.cols;
      for (int32_t p = kvinc5.colptr(full); p < kvinc5.colptr(full + 1); ++p)
        m.add(mzmnz_vars.eqrow.data()[static_cast<size_t>(p - 1)], m.cols,
              mzmnz_vars.eqcoef.data()[static_cast<size_t>(p - 1)]);
    }
  }
  return m;
}

class SageLhsTest : public kopa_test::SageSystemTest {
 protected:
  void SetUp() override {
    SageSystemTest::SetUp();
    load({3, 2, 3, 1});
    run = run_context_of_run().pass_run();
    linear_solve::list_condensed_arguments(run.names, errmes);
  }
  // The run's records as the driver hands them on, and the name tables with its columns' names.
  linear_solve::pass_run run;
  linear_solve::name_tables named() const { return run.tables(); }
  // The names of row r and of LHS column c, as the reports print them.
  std::string row_name(int32_t r) {
    std::string chr(128, ' ');
    int32_t lchar = 0;
    linear_solve::qdeqn0(r, linear_solve::name_tables{}, chr, lchar, errmes);
    return chr.substr(0, static_cast<size_t>(lchar));
  }
  std::string column_name(int32_t c) {
    std::string chr(128, ' ');
    int32_t lchar = 0;
    linear_solve::eqdvlh(c, run.names, linear_solve::name_tables{}, chr, lchar, errmes);
    return chr.substr(0, static_cast<size_t>(lchar));
  }
};

}  // namespace lhs_of_closure

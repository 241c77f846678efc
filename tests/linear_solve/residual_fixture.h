// Fixture of the residual-check tests on hand-made systems: a fresh run with the file layer
// and the terminal set up, and a system of equations given as coordinate entries with its
// right-hand side and the solution under test.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "command_file/mzbas1.h"
#include "core/mzdebg.h"
#include "core/qdrcon.h"
#include "files/files_hooks.h"
#include "files/units.h"
#include "linear_solve/driver_records.h"
#include "linear_solve/residual_check.h"

namespace kopa_test {

// The run's figures of the accuracy checks, as the pass driver hands them over.
inline linear_solve::accuracy_figures run_accuracy() {
  auto& b = mzbas1::mzbas1_vars;
  return {{&b.maxresidrat1wholesim, &b.maxresidrat2wholesim, &b.maxresidrat3wholesim}, &ylwens.nwens};
}

class ResidualTest : public run_state_in_dir {
 protected:
  ResidualTest() : run_state_in_dir("linear_solve") {}
  std::string errmes = std::string(60, ' ');

  void SetUp() override {
    run_state_in_dir::SetUp();
    files_register_hooks();
    std::string e;
    qdsefo(false, e);
    int32_t u = 0;
    qduni2("begin", u, std::string_view(), e);
  }

  // A system in coordinate form with its right-hand side, solution and the work of the check.
  struct system {
    int32_t n = 0;
    std::vector<float> value;
    std::vector<int32_t> row, col;
    std::vector<float> rhs, soln, resid;
    std::vector<double> lhsval;
    std::vector<float> lhsabv, mxsleq;

    void add(int32_t r, int32_t c, float v) {
      row.push_back(r);
      col.push_back(c);
      value.push_back(v);
    }
    void size(int32_t rows) {
      n = rows;
      rhs.assign(static_cast<size_t>(n), 0.0f);
      soln.assign(static_cast<size_t>(n), 0.0f);
      resid.assign(static_cast<size_t>(n), -7.0f);
      lhsval.assign(static_cast<size_t>(n), 0.0);
      lhsabv.assign(static_cast<size_t>(n), 0.0f);
      mxsleq.assign(static_cast<size_t>(n), 0.0f);
    }
    linear_solve::lhs_entries entries() {
      linear_solve::lhs_entries l;
      l.lhsnz = static_cast<int32_t>(value.size());
      l.coefor = value;
      l.color = col;
      l.rowor = row;
      return l;
    }
    linear_solve::residual_work work() { return {lhsval, lhsabv, mxsleq}; }
  };

  // One equation per row: coefficient a on the row's own unknown, whose value is x, and
  // right-hand side b; so S = |b| + |a x| and the residual is b - a x.
  struct diagonal_row {
    float a, x, b;
  };
  static system diagonal(const std::vector<diagonal_row>& rows) {
    system s;
    s.size(static_cast<int32_t>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto k = static_cast<int32_t>(i + 1);
      s.add(k, k, rows[i].a);
      s.soln[i] = rows[i].x;
      s.rhs[i] = rows[i].b;
    }
    return s;
  }

  linear_solve::residual_ratios check(system& s, bool warn, std::string_view cldesc = "Cumulative solution",
                                      int32_t prints_refinement = 0) {
    return linear_solve::ylrsid(s.n, s.entries(), warn, cldesc, s.rhs, s.soln, s.resid, s.work(), run_accuracy(),
                                prints_refinement, mzdebg::debg, errmes);
  }
};

// The number of output lines that contain `text`.
inline int lines_with(const outcome& r, std::string_view text) {
  return static_cast<int>(std::count_if(r.lines.begin(), r.lines.end(),
                                        [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

}  // namespace kopa_test

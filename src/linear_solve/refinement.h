// Solving the factorised left-hand-side system for one right-hand side, with iterative
// refinement judged by residual ratios (the residual check), and the warning about
// columns whose values changed by orders of magnitude during the refinement.
//
// Arrays are 1-based: entry k is element k - 1 of its span.
// Every routine here stops on failure.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "linear_solve/pass_system.h"
#include "linear_solve/residual_check.h"

namespace linear_solve {

// The left-hand side as the residual check reads it in a pass: the entries the factors
// store with use48, else the copy at lhscst (values, columns) and lhsrst (rows).
lhs_entries lhs_of_pass(const pass_system& sys);
// The residual check's work in a pass: itrfdr, itrfar and simrw.
residual_work residual_work_of_pass(const pass_system& sys);

// x (N) solves LHS x = rhs (N) with the factors of sys (MA48 factors with use48, else
// the older ones) and, with sys.itref, is refined; sys.info holds the status of the last
// MA48C call. caller "yl" switches the accuracy warnings off. Work: sys.itrefr (residual
// and correction), itrefy (iterate), itrfdr and itrfar (residual check and the solves'
// right-hand side), simrw, iww; sys.itrefaccwarnvalues the largest magnitudes per
// column. sys.refinement holds the iteration limit (set to ICNTL(9) by every solve with
// MA48 factors, followed by a solve with the older ones), the steps accepted and the last
// correction's largest magnitude. Under
// debug option 228 (the test of the refinement methods) it sets sys.refinement_tested:
// options 77, 229 and 231 are off for the rest of the run (put_back turns them off).
void m4828i(std::string_view caller, pass_system& sys, std::span<const float> rhs, std::span<float> x,
            std::string_view cldesc, std::string& errmes);

}  // namespace linear_solve

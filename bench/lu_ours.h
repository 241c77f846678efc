// Our sparse LU behind the benchmark's solver interface: a fresh run with the file layer
// and the unit table begun, the left-hand-side workspace allocated at a few times the
// entries (its work files in the given folder); the analysis, fresh and with the saved
// permutations and pivots reused, the factorisation, the refactorisation with the pivot
// sequence of the factorisation, and the solve.
#pragma once
#include <filesystem>
#include <memory>

#include "../tests/support/sparse_matrices.h"
#include "lu_solvers.h"

namespace lu_bench {

std::unique_ptr<lu_solver> make_ours(const sparse_matrices::coo_matrix& a, const std::filesystem::path& work_dir);
// The same in the run as it stands, whose workspace already holds three times the entries
// of `a` (the run is left as it is).
std::unique_ptr<lu_solver> make_ours_in_run(const sparse_matrices::coo_matrix& a);

}  // namespace lu_bench

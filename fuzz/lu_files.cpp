// Reads an arbitrary byte string as an LU file (header-array or sequential form, all of it
// or the pivots only) or as the pivot work file, as the linear-system driver does, and
// solves once with whatever the reader accepted: a reader that lets a damaged file through
// shows as a fault in the solve. A stop of the run is a valid outcome for a damaged file;
// a crash or a sanitizer report is not.
//
// Input: byte 0 chooses the reader (0 LU file "ha" all, 1 "ha" pivots, 2 "4b" all, 3 "4b"
// pivots, 4 pivot work file, 5 the same scaled); bytes 1-2 the order N (little-endian);
// bytes 3-6 the current left-hand side's entry count; the rest is the file.
#include "linear_solve/lu_files.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/mzdebg.h"
#include "core/run_stop.h"
#include "core/state_registry.h"
#include "core/unit_io.h"
#include "files/build_identity.h"
#include "files/file_open.h"
#include "files/units.h"
#include "header_array/header_array_hooks.h"
#include "fuzz_support.h"
#include "halt_on_report.h"
#include "reach_count.h"
#include "sparse_lu/factor_storage.h"
#include "sparse_lu/older_factors.h"
#include "sparse_lu/solve.h"

namespace {

int32_t unit = 0;
std::filesystem::path work;

// A batch run as the start-up leaves it, with header-array files and a unit for the file.
void fresh_run() {
  fuzz_support::batch_run_state();
  header_array_register_hooks();
  std::string errmes(70, ' ');
  qdscmp(errmes);
  unit = 0;
  qdunit("new", unit, errmes);
}

// Sizes above which the input is not tried: the arrays are made at these sizes.
constexpr int32_t most_rows = 2000, most_entries = 1 << 18;

// One solve of A x = b with MA48 factors that a reader accepted.
void solve48(int32_t n, int32_t la, std::span<const float> a, std::span<const int32_t> irn,
             std::span<const int32_t> keep) {
  sparse_lu::ma48_controls controls;
  sparse_lu::ma48i(controls, mzdebg::debg);
  const auto un = static_cast<size_t>(n);
  std::vector<float> b(un, 1.0f), x(un), w(4 * un);
  std::vector<int32_t> iw(un);
  std::array<float, 3> error{};
  sparse_lu::ma48_info info;
  for (const bool trans : {false, true})
    sparse_lu::ma48c(n, n, trans, 1, la, a.first(static_cast<size_t>(la)), irn.first(static_cast<size_t>(la)), keep,
                     controls, b, x, error, w, iw, info, mzdebg::debg);
}

void read_lu(int32_t n, int32_t lhsnz, bool all, bool ha, const std::string& path) {
  bool opened = false;
  std::string errmes(70, ' ');
  opflpn(unit, path, "old", ha ? "header" : "unformatted", opened, errmes);
  if (!opened) return;
  fuzz_reach::reached();
  bool use48 = false;
  int32_t lunz = 0;
  linear_solve::ylrnlu(unit, use48, lunz, errmes);
  const int32_t cap = std::clamp(lunz, 1, most_entries);
  std::vector<float> a(static_cast<size_t>(cap)), rscal(static_cast<size_t>(n)), cscal(static_cast<size_t>(n));
  std::vector<int32_t> irn(static_cast<size_t>(cap)), icn(static_cast<size_t>(cap)),
      keep(static_cast<size_t>(sparse_lu::keep_layout::allocated(n)));
  linear_solve::lu_read_target t;
  t.llicn = cap;
  t.a = a;
  t.icn = icn;
  t.ikeep1 = keep;
  t.mmnz48 = cap;
  t.irn = irn;
  t.mmtend = n;
  t.rscal = rscal;
  t.cscal = cscal;
  t.lhscst = cap + 1;
  const linear_solve::lu_read_result r = linear_solve::ylrlu(unit, all ? "all" : "pivot", n, t, lhsnz, errmes);
  if (r.use48) {
    solve48(n, r.idisp[1], a, irn, keep);
  } else if (all) {
    ma28g::ma28g_vars.idisp = r.idisp;
    std::vector<float> b(static_cast<size_t>(n), 1.0f), w(static_cast<size_t>(n));
    sparse_lu::ma28c(n, a, cap, icn, keep, b, w, 1);
  }
}

void read_pivots(int32_t n, bool scaled, const std::string& path) {
  bool opened = false;
  std::string errmes(70, ' ');
  opflpn(unit, path, "old", "unformatted", opened, errmes);
  if (!opened) return;
  fuzz_reach::reached();
  std::vector<float> a(most_entries), rscal(static_cast<size_t>(n)), cscal(static_cast<size_t>(n));
  std::vector<int32_t> irn(most_entries), jcn(most_entries),
      keep(static_cast<size_t>(sparse_lu::keep_layout::allocated(n)));
  const linear_solve::pivot_file_counts c =
      linear_solve::read_pivot_file(unit, n, scaled, {irn, jcn, keep, a, rscal, cscal}, errmes);
  solve48(n, c.nfac, a, irn, keep);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  work = fuzz_support::initialize("kopa_fuzz_lu_files_");
  fuzz_reach::report_at_exit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t head = 7;
  if (size < head) return 0;
  const int reader = data[0] % 6;
  const int32_t n = data[1] | (data[2] << 8);
  int32_t lhsnz = 0;
  std::memcpy(&lhsnz, data + 3, 4);
  if (n < 1 || n > most_rows) return 0;
  const std::string name = fuzz_support::write_input(work / "input.lu", data + head, size - head);
  fresh_run();
  try {
    if (reader < 4)
      read_lu(n, lhsnz, reader % 2 == 0, reader < 2, name);
    else
      read_pivots(n, reader == 5, name);
  } catch (const run_stop&) {
    // A damaged file stops the run: a valid outcome.
  }
  fuzz_support::end_input(name);
  return 0;
}


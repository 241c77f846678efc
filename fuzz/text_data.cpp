// Fuzz target: arbitrary bytes as a text data file, read array after array as a READ
// statement does: the "how much data" statement parsed and checked, the body read into an
// array of the kind the first byte chooses (the second chooses recovery mode). A stop of
// the run is a valid outcome for a bad file; a crash or a sanitizer report is not.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/run_stop.h"
#include "fuzz_support.h"
#include "halt_on_report.h"
#include "reach_count.h"
#include "text_data/text_data.h"

namespace {

std::filesystem::path work_dir;
constexpr int32_t unit = 90;
constexpr int arrays_per_file = 6;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  work_dir = fuzz_support::initialize("kopa_fuzz_text_");
  fuzz_reach::report_at_exit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  fuzz_support::batch_run_state();
  std::string errmes(70, ' ');
  qdsrec((data[1] & 1) != 0, errmes);
  const int kind = data[0] % 4;
  const std::string name = fuzz_support::write_input(work_dir / "fuzz.txt", data + 2, size - 2);
  // The array: at most 20x20x3x2x2 elements; a file asking for more is refused by size.
  const std::vector<int64_t> dims = {20, 20, 3, 2, 2};
  int64_t n = 1;
  for (const int64_t d : dims) n *= d;
  std::vector<float> r4(kind == 0 ? n : 0);
  std::vector<double> r8(kind == 1 ? n : 0);
  std::vector<int32_t> i4(kind == 2 ? n : 0);
  std::vector<std::string> ch(kind == 3 ? n : 0, std::string(12, ' '));
  text_data::text_array a;
  const std::array<compact_transfer::array_in_use, 4> arrays{std::span<float>(r4), std::span<double>(r8),
                                                             std::span<int32_t>(i4), std::span<std::string>(ch)};
  a.array = arrays[static_cast<size_t>(kind)];
  a.lenstringsinmemory = a.lenstringstoreadorwrite = 12;
  try {
    unit_io::open_options o;
    o.status = "old";
    o.action = "read";
    std::string iomsg;
    if (unit_io::open(unit, name, o, iomsg) == 0) {
      fuzz_reach::reached();
      for (int k = 0; k < arrays_per_file; ++k) {
        text_data::text_request q;
        q.acttp = "r";
        q.actun = unit;
        q.knosz = false;
        q.csdim = static_cast<int32_t>(dims.size());
        for (size_t i = 0; i < dims.size(); ++i) q.dimarray[i] = dims[i];
        bool doneok = false;
        text_data::rwrictx(q, a, doneok, errmes);
        if (!doneok) break;
      }
    }
  } catch (const run_stop&) {
    // A stop is one of the outcomes a bad text file may have.
  }
  unit_io::terminal_flush();
  unit_io::close_all();
  return 0;
}

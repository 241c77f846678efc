// Reads an arbitrary byte string as an Equations file with the linear-system driver's
// reader (rdeq4), into arrays of fixed capacities. The first byte chooses how the rest is
// opened: even, as a header-array file ("ha"); odd, as a sequential binary file ("4b");
// its bits 1-2 choose where the values go (ENTST 1 to 4).
// A stop of the run is a valid outcome for a damaged file; a crash, a read past an array
// or a sanitizer report is not.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "halt_on_report.h"
#include "reach_count.h"
#include "core/run_stop.h"
#include "files/build_identity.h"
#include "files/file_open.h"
#include "header_array/header_array_hooks.h"
#include "linear_solve/equations_file.h"

namespace {

std::filesystem::path work;

// The reader's room: small enough that every input is read at once, large enough for the
// corpus's files. The arrays live for the whole run, as the driver's workspace does.
constexpr int32_t room = 4096;
std::vector<float> a(room);
std::vector<int32_t> irn(room), colptr(room + 1);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  work = fuzz_support::initialize("kopa_fuzz_equations_file_");
  fuzz_reach::report_at_exit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool ha = data[0] % 2 == 0;
  const std::string name = fuzz_support::write_input(work / "input.eq4", data + 1, size - 1);
  fuzz_support::batch_run_state();
  header_array_register_hooks();
  std::string errmes(70, ' ');
  qdscmp(errmes);  // the compiler identity, which closing a header-array file reads
  try {
    int32_t unit = 0;
    qdunit("new", unit, errmes);
    bool openok = false;
    opflpn(unit, name, "old", ha ? "header" : "unformatted", openok, errmes);
    if (openok) {
      fuzz_reach::reached();
      const linear_solve::rdeq4_capacities cap{
          {room, "MMVNME"}, {room, "MMTOTE"}, {room, "MMNZ1"}, {room, "MMNZ"}, {room, "MMNCOL"}};
      linear_solve::rdeq4(unit, cap, 1 + data[0] / 2 % 4, 1, a, irn, colptr, errmes);
    }
  } catch (const run_stop&) {
    // A damaged file stops the run: a valid outcome.
  }
  fuzz_support::end_input(name);
  return 0;
}


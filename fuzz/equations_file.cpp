// Reads an arbitrary byte string as an Equations file with the linear-system driver's
// reader (rdeq4), into arrays of fixed capacities. The first byte chooses how the rest is
// opened: even, as a header-array file ("ha"); odd, as a sequential binary file ("4b");
// its bits 1-2 choose where the values go (ENTST 1 to 4).
// A stop of the run is a valid outcome for a damaged file; a crash, a read past an array
// or a sanitizer report is not.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reach_count.h"
#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/state_registry.h"
#include "files/build_identity.h"
#include "files/file_open.h"
#include "files/files_hooks.h"
#include "files/units.h"
#include "header_array/header_array_hooks.h"
#include "linear_solve/equations_file.h"

namespace {

// The reader's room: small enough that every input is read at once, large enough for the
// corpus's files. The arrays live for the whole run, as the driver's workspace does.
constexpr int32_t room = 4096;
std::vector<float> a(room);
std::vector<int32_t> irn(room), colptr(room + 1);

int32_t unit = 0;

// Every record as a new run has it, with the start-up store.
void fresh_run() {
  state_registry::reset_all();
  files_register_hooks();
  header_array_register_hooks();
  qd_callinfo::init_callinfo(0.05f, false, 55);
  qdrcon_startup_defaults(41000);
  std::string errmes(70, ' ');
  qdssil(true, errmes);
  int32_t u = 0;
  std::string undesc = "      ";
  qduni2("begin", u, undesc, errmes);
  qdscmp(errmes);
  unit = 0;
  qdunit("new", unit, errmes);
}

const std::filesystem::path& input_path() {
  static const std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("kopa_fuzz_eq_" + std::to_string(::getpid()) + ".eq4");
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_reach::report_at_exit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool ha = data[0] % 2 == 0;
  const std::filesystem::path& p = input_path();
  {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  fresh_run();
  try {
    bool openok = false;
    std::string errmes(70, ' ');
    opflpn(unit, p.string(), "old", ha ? "header" : "unformatted", openok, errmes);
    if (openok) {
      fuzz_reach::reached();
      const linear_solve::rdeq4_capacities cap{
          {room, "MMVNME"}, {room, "MMTOTE"}, {room, "MMNZ1"}, {room, "MMNZ"}, {room, "MMNCOL"}};
      linear_solve::rdeq4(unit, cap, 1 + data[0] / 2 % 4, 1, a, irn, colptr, errmes);
    }
  } catch (const run_stop&) {
    // A damaged file stops the run: a valid outcome.
  }
  state_registry::reset_all();  // closes the units before their files go
  std::error_code ec;
  std::filesystem::remove(p, ec);
  return 0;
}

// An undefined-behaviour report is a failure of the run, as a crash is.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

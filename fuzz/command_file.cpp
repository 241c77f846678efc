// Fuzz target: arbitrary bytes as a Command file, read with parameter substitution,
// counted, matched against the statement prototypes and stored, as the main program does,
// then the debug-options statement and the extra-statement counts read from the store.
// A stop (run_stop) is a valid outcome; a crash or a sanitizer report is not.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/run_stop.h"
#include "fuzz_support.h"
#include "halt_on_report.h"
#include "reach_count.h"

namespace {

std::filesystem::path work_dir;

void set_param(int d, const std::string& v) {
  const auto i = static_cast<size_t>(d);
  mzbas1::mzbas1_vars.cmfparamset[i] = true;
  mzbas1::mzbas1_vars.cmfparam[i] = v;
  mzbas1::mzbas1_vars.cmfparam[i].resize(512, ' ');
  mzbas1::mzbas1_vars.lencmfparam[i] = static_cast<int32_t>(v.size());
}

// The batch run state, with parameters whose values bring in further tokens, so that
// substitution is exercised.
void fresh_run_state() {
  fuzz_support::batch_run_state();
  set_param(1, "<p2>x");
  set_param(2, "file");
  set_param(3, "<p3>");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  work_dir = fuzz_support::initialize("kopa_fuzz_cmf_");
  fuzz_reach::report_at_exit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fresh_run_state();
  const std::string name = fuzz_support::write_input(work_dir / "fuzz.cmf", data, size);
  std::string errmes(70, ' ');
  try {
    fuzz_support::store_command_file(name, errmes);
    fuzz_reach::reached();
    std::array<bool, mzdebg::number_of_debug_options + 1> debg{};
    cmdbop(mzdebg::number_of_debug_options, debg, errmes);
    int32_t nexfl = 0, nexst = 0, nexss = 0, nexwr = 0, nexds = 0, nexig = 0, nextr = 0;
    mzcexs(true, nexfl, nexst, nexss, nexwr, nexds, nexig, nextr, debg, errmes);
  } catch (const run_stop&) {
    // A stop is one of the outcomes a Command file may have.
  }
  unit_io::terminal_flush();
  unit_io::close_all();
  std::filesystem::remove(name);
  return 0;
}

// Fuzz target: arbitrary bytes as a Command file, read with parameter substitution,
// counted, matched against the statement prototypes and stored, as the main program does,
// then the debug-options statement and the extra-statement counts read from the store.
// A stop (run_stop) is a valid outcome; a crash or a sanitizer report is not.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "command_file/cmf_params.h"
#include "command_file/cmf_reader.h"
#include "command_file/cmf_state.h"
#include "command_file/qdcm.h"
#include "reach_count.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/files_hooks.h"
#include "files/system_services.h"
#include "files/terminal_input.h"
#include "files/units.h"
#include "manref/qdmanref.h"

namespace {

std::filesystem::path work_dir;

void set_param(int d, const std::string& v) {
  const auto i = static_cast<size_t>(d);
  mzbas1::mzbas1_vars.cmfparamset[i] = true;
  mzbas1::mzbas1_vars.cmfparam[i] = v;
  mzbas1::mzbas1_vars.cmfparam[i].resize(512, ' ');
  mzbas1::mzbas1_vars.lencmfparam[i] = static_cast<int32_t>(v.size());
}

// The run state as the start-up leaves it, with a batch run: no prompt, no recovery.
void fresh_run_state() {
  std::string e(70, ' ');
  unit_io::close_all();
  manref_register_hooks();
  files_register_hooks();
  qd_callinfo::reset_for_tests();
  termination::reset_for_tests();
  termination_types::destroy_file_termination_type();
  qdbas1_variables.reset();
  qdbas1_units.reset();
  qdrun.reset();
  qdrcon_startup_defaults(41000);
  qdssil(false, e);
  qdsefo(false, e);
  qdsrec(false, e);
  int32_t u = 0;
  qduni2("begin", u, std::string_view("      "), e);
  qdcm::reset_for_tests();
  mzdebg::reset_for_tests();
  qdbas1_cmdline.reset();
  mzbas1::mzbas1_vars.reset();
  terminal_input::reset_for_tests();
  qdjobs::sleeper = [](int32_t) {};
  // Parameters whose values bring in further tokens, so that substitution is exercised.
  set_param(1, "<p2>x");
  set_param(2, "file");
  set_param(3, "<p3>");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Nothing may wait for the terminal: standard input is empty.
  const int null_fd = ::open("/dev/null", O_RDONLY);
  if (null_fd >= 0) {
    ::dup2(null_fd, 0);
    ::close(null_fd);
  }
  work_dir = std::filesystem::temp_directory_path() / ("kopa_fuzz_cmf_" + std::to_string(::getpid()));
  std::filesystem::create_directories(work_dir);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(work_dir, ec);
  });
  // The current folder stays: libFuzzer reads and writes its corpus there.
  fuzz_reach::report_at_exit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fresh_run_state();
  const std::string name = (work_dir / "fuzz.cmf").string();
  {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string errmes(70, ' ');
  try {
    std::string newname(512, ' ');
    mzrwcmf(name, newname, errmes);
    fuzz_reach::reached();
    qdcm::qdalcm('p', 1, 1, errmes);
    mzrcmf(true, errmes);
    qdcm::qdalcm('d', qdcm::state.ncm, qdcm::state.cmst[1], errmes);
    mzrcmf(false, errmes);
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

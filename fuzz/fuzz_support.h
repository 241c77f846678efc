// What the fuzz targets share: the run state of a batch run as the start-up leaves it, a
// work folder of the process's own, and the Command file read and stored as the main
// program does.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "command_file/cmf_params.h"
#include "command_file/cmf_reader.h"
#include "command_file/cmf_state.h"
#include "command_file/mzbas1.h"
#include "command_file/qdcm.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/files_hooks.h"
#include "files/system_services.h"
#include "files/terminal_input.h"
#include "files/units.h"
#include "manref/qdmanref.h"
#include "manref/manref_hooks.h"

namespace fuzz_support {

// Standard input made empty, so that nothing waits for the terminal, and a new work
// folder (removed at exit); the current folder stays, as libFuzzer keeps its corpus there.
inline std::filesystem::path initialize(const std::string& prefix) {
  const int null_fd = ::open("/dev/null", O_RDONLY);
  if (null_fd >= 0) {
    ::dup2(null_fd, 0);
    ::close(null_fd);
  }
  static std::filesystem::path dir;
  dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  return dir;
}

// The input written as the file `path`; returns its name.
inline std::string write_input(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path.string();
}

// The end of one input: the units closed (the run state reset) before the input's file goes.
inline void end_input(const std::filesystem::path& file) {
  state_registry::reset_all();
  std::error_code ec;
  std::filesystem::remove(file, ec);
}

// The run state as the start-up leaves it, with a batch run: no prompt, no recovery.
inline void batch_run_state() {
  std::string e(70, ' ');
  state_registry::reset_all();
  manref_register_hooks();
  files_register_hooks();
  qdrcon_startup_defaults(41000);
  qdssil(false, e);
  qdsefo(false, e);
  qdsrec(false, e);
  int32_t u = 0;
  qduni2("begin", u, std::string_view("      "), e);
  qdjobs::sleeper = [](int32_t) {};
}

// The Command file `name` read with parameter substitution, counted, matched against the
// statement prototypes and stored.
inline void store_command_file(const std::string& name, std::string& errmes) {
  std::string newname(512, ' ');
  mzrwcmf(name, newname, errmes);
  qdcm::qdalcm('p', 1, 1, errmes);
  mzrcmf(true, errmes);
  qdcm::qdalcm('d', qdcm::state.ncm, qdcm::state.cmst[1], errmes);
  mzrcmf(false, errmes);
}

}  // namespace fuzz_support

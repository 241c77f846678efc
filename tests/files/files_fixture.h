// Shared fixture of the file-layer tests: a fresh run with the file services
// registered and the unit table begun, a fresh temporary folder, and capture of the
// terminal.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../support/capture.h"
#include "../support/run_state.h"
#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "core/fixed_field.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/elapsed_time.h"
#include "files/file_open.h"
#include "files/build_identity.h"
#include "files/files_hooks.h"
#include "files/system_services.h"
#include "files/temp_names.h"
#include "files/units.h"

// The pauses of the file layer, recorded instead of slept.
inline std::vector<int32_t>& recorded_sleeps() {
  static std::vector<int32_t> s;
  return s;
}
inline void record_sleep(int32_t milliseconds) { recorded_sleeps().push_back(milliseconds); }

class FilesTest : public kopa_test::run_state_in_dir {
 protected:
  FilesTest() : run_state_in_dir("files") {}
  const std::filesystem::path& dir = dir_;
  std::string errmes;

  void SetUp() override {
    run_state_in_dir::SetUp();
    recorded_sleeps().clear();
    qdjobs::sleeper = &record_sleep;
    files_register_hooks();
    qdscmp(errmes);
    qdsrpt(false, 0, errmes);
    qdsefo(false, errmes);
    int32_t u = 0;
    qduni2("begin", u, std::string_view(), errmes);
    errmes.clear();
  }
  // Each test starts with the services that start-up registers (the state registry has
  // cleared every hook): the record-format conversion on, the header-array layer absent.
  std::string path(const std::string& name) const { return (dir / name).string(); }
  static void put(const std::string& p, const std::string& bytes) { kopa_test::write_file(p, bytes); }
  static std::string get(const std::string& p) { return kopa_test::read_file(p); }
  // Standard output written while fn runs.
  static std::string capture(const std::function<void()>& fn) { return kopa_test::stdout_of(fn); }
  // Runs fn, which must stop the run; returns what it printed.
  static std::string expect_stop(const std::function<void()>& fn) {
    const kopa_test::outcome r = kopa_test::expect_captured_stop(fn);
    qdsstp(false);  // the next call of the test runs outside a stop again
    return r.out;
  }
  // Total milliseconds paused since the test began.
  static int32_t paused() {
    int32_t n = 0;
    for (int32_t s : recorded_sleeps()) n += s;
    return n;
  }
  int32_t new_unit(std::string_view desc = "      ") {
    int32_t u = 0;
    qduni2("new", u, desc, errmes);
    return u;
  }
  // The registered files as "unit description action" lines.
  static std::string registered() {
    std::string r;
    for (const auto& f : termination_types::registered_files()) {
      r += std::to_string(f.unit_nr) + " " + fixed_field::rtrim_copy(f.file_description) + " " +
           fixed_field::rtrim_copy(f.faction);
      r += "\n";
    }
    return r;
  }
};

// Opens an arbitrary byte string as a header-array file, the way the program opens one
// (the file layer recognises it and builds the header index), and reads the data of every
// subheader of every header into memory. A stop of the run is a valid outcome for a
// damaged file; a crash or a sanitizer report is not.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "halt_on_report.h"
#include "reach_count.h"
#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/build_identity.h"
#include "files/file_open.h"
#include "files/files_hooks.h"
#include "files/units.h"
#include "header_array/create_header_methods.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/header_array_hooks.h"
#include "header_array/header_index_types.h"
#include "header_array/read_write_error_handler.h"

namespace {

// The unit the file is opened on, allocated from the unit table as the program does.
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

// Element count above which a subheader's data are not read: a sparse header may
// validly declare a huge array in a few bytes, and reading it fills memory of that size.
constexpr int64_t most_elements = 1 << 20;

bool small_enough(const header_index_types::header_index& hindex, const m_str::str& sub) {
  const header_info_types::header_info* hi = hindex.hinfo_dict.get(sub.view());
  int64_t n = 1;
  if (hi != nullptr && hi->onfile_dim) {
    for (int32_t d : *hi->onfile_dim) n = std::min<int64_t>(n * std::max(d, 1), most_elements + 1);
  }
  return n <= most_elements;
}

// Reads the data of every subheader of every header on the unit.
void read_everything() {
  std::vector<m_str::str> headers;
  har_files::get_headers_on_file(unit, headers);
  for (const m_str::str& h : headers) {
    header_index_types::header_index& hindex = har_files::get_header_index(unit, h.view(), false);
    for (const m_str::str& sub : hindex.hinfo_dict.keys()) {
      if (small_enough(hindex, sub)) create_header_methods::store_data_from_file(unit, &hindex, sub.view());
    }
  }
}

const std::filesystem::path& input_path() {
  static const std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("kopa_fuzz_har_" + std::to_string(::getpid()) + ".har");
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_reach::report_at_exit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& p = input_path();
  {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fresh_run();
  try {
    bool openok = false;
    std::string errmes(70, ' ');
    opflpn(unit, p.string(), "old", "header", openok, errmes);
    if (openok) read_everything();
  } catch (const run_stop&) {
    // A damaged file stops the run: a valid outcome.
  }
  // The walk over the file names it for its messages as it starts.
  if (!read_write_error_handler::current_filename().empty()) fuzz_reach::reached();
  state_registry::reset_all();  // closes the units before their files go
  std::error_code ec;
  std::filesystem::remove(p, ec);
  return 0;
}


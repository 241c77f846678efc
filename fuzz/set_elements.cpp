// The element names of sets read from a data file: an arbitrary byte string is the file
// bound to a logical file, and for each of its headers (the first ten) a SET statement
// reads its set's elements from that header, as the preliminary pass does. A stop of the
// run is a valid outcome for a damaged or hostile file; a crash or a sanitizer report is
// not.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "halt_on_report.h"
#include "reach_count.h"
#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/run_stop.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "header_array/har_files.h"
#include "header_array/header_array_hooks.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/work_arrays.h"
#include "sets/set_statements.h"

namespace {

std::filesystem::path work;

// The headers of the file, or none when it does not open as a header-array file.
std::vector<std::string> headers_of(const std::string& name, std::string& errmes) {
  std::vector<std::string> found;
  int32_t unit = 0;
  qdunit("new", unit, errmes);
  bool openok = false;
  opflpn(unit, name, "old", "header", openok, errmes);
  if (!openok) return found;
  std::vector<m_str::str> hs;
  har_files::get_headers_on_file(unit, hs);
  for (const auto& h : hs) found.push_back(std::string(h.view()));
  clseq(unit, "keep", errmes);
  return found;
}

// One set read from `header` of logical file 1 (the input), one SET statement for it.
void fill_tables(const std::string& name, const std::string& header, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  tables.reset();
  wnmzcom1::allst("p", 1, errmes);
  tables.numst = 1;
  tables.stnam.set(1, "S");
  tables.sttp.set(1, "n");
  tables.stszst.set(1, "e");
  tables.stelst.set(1, "k");
  tables.stelstorig.set(1, "r");
  tables.stelfn(1) = 1;
  tables.stelhd.set(1, header);
  tables.stszub(1) = 100;
  wnmzcom1::wnalig("p", 1, 1, errmes);
  tables.numig = 1;
  tables.igtp.set(1, "st");
  tables.igtbn(1) = 1;
  tables.igpostsim.set(1, "n");
  wnmzcom1::allfl(1, errmes);
  tables.afn(1, 1) = fixed_field::fit(name, 512);
  kvinc3::allel("p", 1, errmes);
  kvinc1.tpstel = 0;
  kvinc1.prelim = true;
  qdunit("new", mzrun1.rdun, errmes);
  mzrun1.lfnord = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  work = fuzz_support::initialize("kopa_fuzz_set_elements_");
  fuzz_reach::report_at_exit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name = fuzz_support::write_input(work / "elements.har", data, size);
  fuzz_support::batch_run_state();
  header_array_register_hooks();
  std::string errmes(70, ' ');
  try {
    const auto headers = headers_of(name, errmes);
    for (size_t h = 0; h < headers.size() && h < 10; ++h) {
      fill_tables(name, headers[h], errmes);
      fuzz_reach::reached();
      try {
        mzst("mz", 1, true, errmes);
      } catch (const run_stop&) {
        // A damaged or hostile header stops the run: a valid outcome.
      }
      state_registry::reset_all();
      fuzz_support::batch_run_state();
      header_array_register_hooks();
    }
  } catch (const run_stop&) {
    // A file that does not index stops the run: a valid outcome.
  }
  fuzz_support::end_input(name);
  return 0;
}


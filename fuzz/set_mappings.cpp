// Reads the values of a set mapping from an arbitrary byte string opened as a header-array
// file: the mapping MAP from DOM (3 elements) to COD (abc, xyz) at header "MAPH", as a
// READ statement of the model does. A stop of the run is a valid outcome for a damaged or
// unfitting file; a crash or a sanitizer report is not.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "halt_on_report.h"
#include "reach_count.h"
#include "coefficients/coefficient_access.h"
#include "coefficients/coefficient_views.h"
#include "core/run_stop.h"
#include "files/build_identity.h"
#include "files/file_open.h"
#include "header_array/header_array_hooks.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/work_arrays.h"
#include "sets/set_mappings.h"
#include "coefficients/coefficient_services.h"

namespace {

std::vector<int32_t> map_values;

// The tables of one READ of the mapping: statement 1 is READ 1 of coefficient 1.
void one_mapping_read() {
  auto& tables = wnmzcom1::tables;
  std::string e(70, ' ');
  tables.igtbn.try_allocate(1);
  tables.igtbn(1) = 1;
  tables.rdcsn.try_allocate(1);
  tables.rdcsn(1) = 1;
  tables.rdfln.try_allocate(1);
  tables.rdfln(1) = 1;
  tables.rdhd.try_allocate(1);
  tables.rdhd.set(1, "MAPH");
  tables.csnam.try_allocate(1);
  tables.csnam.set(1, "MAP");
  tables.cstp.try_allocate(1);
  tables.cstp(1) = 'i';
  tables.csmpdm.try_allocate(1);
  tables.csmpdm(1) = 1;
  tables.csmpcd.try_allocate(1);
  tables.csmpcd(1) = 2;
  tables.numst = 2;
  tables.stnam.try_allocate(2);
  tables.stnam.set(1, "DOM");
  tables.stnam.set(2, "COD");
  tables.sttp.try_allocate(2);
  tables.sttp.set(1, "n");
  tables.sttp.set(2, "n");
  tables.ssz.try_allocate(2);
  tables.ssz(1) = 3;
  tables.ssz(2) = 2;
  tables.stadd.try_allocate(2);
  tables.stadd(1) = 1;
  tables.stadd(2) = 4;
  kvinc3::allel("p", 5, e);
  const char* names[] = {"d1", "d2", "d3", "abc", "xyz"};
  for (int32_t k = 1; k <= 5; ++k) tables.stel.set(k, names[k - 1]);
  map_values.assign(3, 0);
  coefficient_services.mzal1c = [](int32_t, std::string&) {};
  coefficient_services.mzctp = [](int32_t, coefficient_views& v, std::string&) { v.cvip = std::span<int32_t>(map_values); };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_reach::report_at_exit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path dir = fuzz_support::initialize("kopa_fuzz_map_");
  const std::string name = fuzz_support::write_input(dir / "map.har", data, size);
  fuzz_support::batch_run_state();
  header_array_register_hooks();
  try {
    std::string e(70, ' ');
    qdscmp(e);
    one_mapping_read();
    std::string errmes(70, ' ');
    int32_t unit = 0;
    qdunit("new", unit, errmes);
    bool openok = false;
    opflpn(unit, name, "old", "header", openok, errmes);
    if (openok) {
      fuzz_reach::reached();
      std::string dftopt(3, ' ');
      const std::vector<int32_t> one{1}, none{0};
      set_mappings::mzrmpe(1, unit, one, one, none, 0, false, dftopt, errmes);
    }
  } catch (const run_stop&) {
    // A damaged or unfitting file stops the run: a valid outcome.
  }
  state_registry::reset_all();
  return 0;
}


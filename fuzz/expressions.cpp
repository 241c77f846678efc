// Fuzz target: arbitrary bytes as the token records of a formula (4 bytes a record, the
// first byte choosing the kind of failing operation and its number), given to the
// arithmetic-error report's entries: the search for the failing operation and the
// printing of the statement. A damaged statement must end in a status: no stop, no
// crash, no read outside a stack or table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/termination.h"
#include "statements/failing_operation.h"
#include "../tests/statements/small_names.h"
#include "reach_count.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_reach::report_at_exit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const kopa_test::small_names names;
  static bool started = false;
  if (!started) {
    qdrcon_startup_defaults(41000);
    started = true;
  }
  if (size < 1) return 0;
  static const char* const kinds[] = {"divz", "power", "log10", "loge", "sqrt", "logn", "clogn"};
  const char* kind = kinds[data[0] % 7];
  const int32_t number = 1 + (data[0] >> 3);
  std::vector<std::string> records;
  for (size_t i = 1; i < size; i += 4) {
    std::string r(reinterpret_cast<const char*>(data + i), std::min<size_t>(4, size - i));
    r.resize(4, ' ');
    records.push_back(r);
  }
  qd_callinfo::reset_for_tests();
  fuzz_reach::reached();
  try {
    find_failing_operation(records, "fm", kind, number, names.tables());
    print_statement(records, 1, static_cast<int32_t>(records.size()), names.tables());
  } catch (const run_stop&) {
    std::abort();  // a damaged statement must not stop the report
  }
  termination::reset_for_tests();
  return 0;
}

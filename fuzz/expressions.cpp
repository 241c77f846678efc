// Fuzz target: arbitrary bytes as the token records of a formula (4 bytes a record, the
// first byte choosing the kind of failing operation and its number), given to the
// arithmetic-error report's entries: the search for the failing operation and the
// printing of the statement. A damaged statement must end in a status: no stop, no
// crash, no read outside a stack or table. The same records then go through the
// compiler's check of argument sets on a small model's tables, where a stop is the
// ordinary end of a bad statement (but a crash or a read outside is not).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/state_registry.h"
#include "expressions/expression_processor.h"
#include "model_tables/wnmzcom1.h"
#include "statements/failing_operation.h"
#include "../tests/support/small_names.h"
#include "halt_on_report.h"
#include "reach_count.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_reach::report_at_exit();
  return 0;
}

namespace {

// The model tables the argument checks read, for the small model's names: S (3 elements),
// COM (2) and F (1); coefficient M maps S to COM; COM is declared a subset of S.
void compiler_tables() {
  auto& tables = wnmzcom1::tables;
  std::string errmes;
  tables.numcs = 5;
  const int32_t first[] = {1, 2, 4, 5, 5};
  const int32_t sets[] = {1, 1, 2, 1, 1, 2, 3};
  (void)tables.csstnp.try_allocate(5);
  (void)tables.csmpdm.try_allocate(5);
  (void)tables.csmpcd.try_allocate(5);
  (void)tables.csstn.try_allocate(7);
  for (int32_t i = 1; i <= 5; ++i) tables.csstnp(i) = first[i - 1];
  for (int32_t i = 1; i <= 7; ++i) tables.csstn(i) = sets[i - 1];
  tables.csmpdm(3) = 1;
  tables.csmpcd(3) = 2;
  tables.numst = 3;
  (void)tables.sttp.try_allocate(3);
  (void)tables.stelst.try_allocate(3);
  (void)tables.stistm.try_allocate(3);
  for (int32_t i = 1; i <= 3; ++i) {
    tables.sttp(i) = "i";
    tables.stelst(i) = i < 3 ? "i" : "f";
  }
  tables.numss = 1;
  for (auto* c : {&tables.ssltsn, &tables.ssbgsn}) (void)c->try_allocate(1);
  (void)tables.sspostsim.try_allocate(1);
  tables.ssltsn(1) = 2;
  tables.ssbgsn(1) = 1;
  tables.sspostsim(1) = "n";
  wnmzcom1::mzallmf("p", 1, errmes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const kopa_test::small_names names;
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
  state_registry::reset_all();
  qdrcon_startup_defaults(41000);
  fuzz_reach::reached();
  try {
    find_failing_operation(records, "fm", kind, number, names.tables());
    print_statement(records, 1, static_cast<int32_t>(records.size()), names.tables());
  } catch (const run_stop&) {
    std::abort();  // a damaged statement must not stop the report
  }
  state_registry::reset_all();
  qdrcon_startup_defaults(41000);
  compiler_tables();
  processor_request q;
  q.caller = "merix";
  q.checkargsareasexpected = true;
  q.source.records = records;
  q.rdend = static_cast<int32_t>(records.size());
  q.inskip = 1;
  q.names = names.tables();
  q.dzfat = true;
  processor_result res;
  std::string errmes;
  try {
    wnrwov2(q, res, errmes);
  } catch (const run_stop&) {
  }
  state_registry::reset_all();
  return 0;
}

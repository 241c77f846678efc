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

namespace {

struct names_store {
  std::vector<std::string> csnam{"A", "B", "M", "LONGNAMECOEF1", "C3"};
  std::vector<int32_t> csnind{1, 2, 1, 0, 3};
  std::vector<std::string> vcnam{"x", "y"};
  std::vector<int32_t> vcnind{1, 0, 0};
  std::vector<std::string> stnam{"S", "COM", "F"};
  std::vector<std::string> stelst{"k", "k", "f"};
  std::vector<int32_t> stszub{3, 2, 1};
  std::vector<int32_t> stadd{1, 4, 6};
  std::vector<std::string> stel{"e1", "e2", "e3", "grain", "meat", "only"};
  std::vector<std::string> innam{"i", "j", "k"};
  token_records::object_tables tables() const {
    token_records::object_tables o;
    o.mmncs = o.numcs = 5;
    o.csnam = csnam;
    o.csnind = csnind;
    o.mmnvc = o.numvc = 2;
    o.vcnam = vcnam;
    o.vcnind = vcnind;
    o.mmnst = o.numst = 3;
    o.stnam = stnam;
    o.stelst = stelst;
    o.stszub = stszub;
    o.stadd = stadd;
    o.mmel = 6;
    o.stel = stel;
    o.mmnin = o.numin = 3;
    o.innam = innam;
    return o;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const names_store names;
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
  try {
    find_failing_operation(records, "fm", kind, number, names.tables());
    print_statement(records, 1, static_cast<int32_t>(records.size()), names.tables());
  } catch (const run_stop&) {
    std::abort();  // a damaged statement must not stop the report
  }
  termination::reset_for_tests();
  return 0;
}

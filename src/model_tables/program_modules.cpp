// Module kvcomp and the allocators of kvcomp and kvinc5.
#include <algorithm>

#include "core/state_registry.h"
#include "model_tables/kvcomp.h"
#include "model_tables/kvinc5_alloc.h"

// Defines the kvcomp record, registers its reset with the state registry and allocates two groups
// of tables, where a requested size of zero or less becomes a capacity of 1.
kvcomp_tables_t kvcomp_tables;

namespace {
const state_registry::registrar reg{state_registry::rank::model_tables, "kvcomp",
                                    [] { kvcomp_tables.reset(); }};
}  // namespace

namespace kvcomp {
void mzalcp(std::string_view action, int32_t n1, std::string& errmes) {
  const int32_t n = std::max(1, n1);
  model_tables::program_side("MZALCP", action, n, errmes, kvcomp_tables.cpint, kvcomp_tables.cpreal,
                             kvcomp_tables.cpchar, kvcomp_tables.cpeactol, kvcomp_tables.cpbactol);
  // Recorded once program_side has returned, whereas allin sets mmnin first and passes it on as
  // the size.
  kvcomp_tables.mmncp = n;
}
}  // namespace kvcomp

namespace kvinc5_alloc {
void allin(int32_t n1, std::string& errmes) {
  kvinc5.mmnin = std::max(1, n1);
  model_tables::alloc_once("ALLIN", errmes, kvinc5.mmnin, kvinc5.innam);
}
}  // namespace kvinc5_alloc

// The model tables' registration of the saved random seed in the core hooks.
#include "model_tables/model_tables_hooks.h"

#include "core/core_services.h"
#include "model_tables/wnmzcom1.h"

namespace {
std::optional<std::vector<int32_t>>& saved_seed() { return wnmzcom1::tables.origseedvalues; }
}  // namespace

void model_tables_register_hooks() { core_services.origseedvalues = saved_seed; }

// The one instance each of the model's counts and the run flags, reset by the state registry.
#include "model_tables/model_counts.h"

#include "core/state_registry.h"

model_counts_t model_counts;
model_run_flags_t model_run_flags;

namespace {
const state_registry::registrar reg{state_registry::rank::model_tables, "model_counts", [] {
  model_counts.reset();
  model_run_flags.reset();
}};
}  // namespace

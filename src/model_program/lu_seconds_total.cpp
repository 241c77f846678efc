/*
 * Defines the run's single LU time total and registers its reset with the state registry.
 */
#include "model_program/lu_seconds_total.h"

#include "core/state_registry.h"

lu_seconds_total_t lu_seconds;

namespace {
const state_registry::registrar reg{state_registry::rank::model_program, "lu_seconds", [] { lu_seconds.reset(); }};
}  // namespace

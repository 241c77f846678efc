// One registry of the resets of the shared state records. Each record registers its
// reset next to its definition with a static registrar; reset_all() restores every
// registered record, in ascending rank and then name, as a new process has it. Tests and
// the main program's own re-initialisation call reset_all(); nobody keeps a list by hand.
//
//   namespace { const state_registry::registrar reg{state_registry::rank::files, "oseq",
//                                                 [] { oseq.reset(); }}; }
//
// The rank is the area's place in the layering, so lower areas are reset first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace state_registry {

using reset_fn = void (*)();

// Areas in their layering order (docs/DESIGN.md).
enum class rank : int32_t {
  core = 0,
  manref = 10,
  files = 20,
  header_array = 30,
  command_file = 40,
  sparse_lu = 45,
  model_tables = 50,
  coefficients = 60,
  logical_files = 70,
  sets = 80,
  expressions = 90,
  displays = 100,
  reads_writes = 110,
  statements = 120,
  text_data = 130,
  parser = 140,
  variables = 150,
  simulation = 180,
  solution_files = 190,
  linear_solve = 195,
  servants = 200,
  model_program = 210,
  model_routines = 215,
  kopa = 220,
  sage = 230,
};

struct registrar {
  registrar(rank r, const char* name, reset_fn fn);
};

// Resets every registered record.
void reset_all();

// Names of the registered records in reset order (diagnostics and tests).
std::vector<std::string> registered_names();

}  // namespace state_registry

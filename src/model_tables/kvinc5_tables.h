// Module kvinc5, model-table part: the index-name table (12-character index names by
// index number, count numin from the statement file, capacity mmnin). (The multi-step
// settings of kvinc5 live with the Command-file settings, command_file/sim_settings.h.)
#pragma once
#include <cstdint>
#include <string>

#include "core/table_columns.h"

struct kvinc5_tables_t {
  int32_t numin = 0, mmnin = 0;
  model_tables::text_column innam{12};
  void reset() { *this = kvinc5_tables_t{}; }
};
extern kvinc5_tables_t kvinc5_tables;

namespace kvinc5_alloc {
// Sets mmnin to max(1, n1) and allocates the index names once.
void allin(int32_t n1, std::string& errmes);
}  // namespace kvinc5_alloc

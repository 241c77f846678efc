// Module kvinc1, model-table part: the counts of condensed and backsolved variables read
// from the statement file, their one-letter type arrays, and the capacity of the joined
// argument-set list of the coefficients. (The run-option part of kvinc1 lives with the
// Command-file settings, command_file/sim_settings.h.)
#pragma once
#include <cstdint>

#include "core/table_columns.h"

struct kvinc1_tables_t {
  int32_t dcsstn = 0;  // capacity of csstn (coefficient argument sets)
  int32_t numcvc = 0;  // condensed variables (statement file)
  int32_t numbvc = 0;  // backsolved (kept) variables (statement file)
  model_tables::text_column cvctp{1};       // per condensed variable ("CVTP")
  model_tables::text_column bvctp{1};       // per backsolved variable ("BVTP")
  model_tables::text_column cvcvpqtype{1};  // vcvpqtype of the k-th condensed variable
  void reset() { *this = kvinc1_tables_t{}; }
};
extern kvinc1_tables_t kvinc1_tables;

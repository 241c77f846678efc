// Model-table columns of mappings and their values.
#pragma once
#include <cstdint>

#include "model_tables/table_columns.h"

struct mapping_tables {};

// Model-table columns of memory estimates and model totals.
#pragma once
#include <cstdint>

#include "model_tables/table_columns.h"

struct memory_tables {};

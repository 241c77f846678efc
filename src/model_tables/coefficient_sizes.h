// Model-table columns of coefficient and variable sizes.
#pragma once
#include <cstdint>

#include "model_tables/table_columns.h"

struct coefficient_sizes {};

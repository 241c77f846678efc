// Model-table columns of work arrays and evaluation stacks.
#pragma once
#include <cstdint>

#include "model_tables/table_columns.h"

struct work_arrays {};

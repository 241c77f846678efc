// Model-table columns of coefficient scratch files.
#pragma once
#include <cstdint>

#include "model_tables/table_columns.h"

struct scratch_files {};

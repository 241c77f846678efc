// Model-table columns of sets, subsets and set elements.
#pragma once
#include <cstdint>

#include "model_tables/table_columns.h"

struct set_tables {};

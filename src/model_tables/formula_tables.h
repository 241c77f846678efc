// Model-table columns of formulas and assertions.
#pragma once
#include <cstdint>

#include "model_tables/table_columns.h"

struct formula_tables {};

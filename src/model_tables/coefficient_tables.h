// Model-table columns of coefficients and their storage.
#pragma once
#include <cstdint>

#include "model_tables/table_columns.h"

struct coefficient_tables {};

// Model-table columns of variables, equations, updates and submatrices.
#pragma once
#include <cstdint>

#include "model_tables/table_columns.h"

struct simulation_tables {};

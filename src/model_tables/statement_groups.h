// Model-table columns of statement groups and loops.
#pragma once
#include <cstdint>

#include "model_tables/table_columns.h"

struct statement_group_tables {};

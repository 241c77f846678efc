// Model-table columns of reads, writes, displays, transfers and logical files.
#pragma once
#include <cstdint>

#include "model_tables/table_columns.h"

struct data_statement_tables {};

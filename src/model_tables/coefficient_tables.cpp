#include "model_tables/coefficient_tables.h"

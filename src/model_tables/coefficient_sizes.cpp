#include "model_tables/coefficient_sizes.h"

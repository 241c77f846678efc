#include "model_tables/scratch_files.h"

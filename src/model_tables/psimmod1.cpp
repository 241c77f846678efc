#include "model_tables/psimmod1.h"

psimmod1_t psimmod1;

#include "core/qdbas1.h"

qdbas1_variables_t qdbas1_variables;

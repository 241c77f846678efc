/*
 * Defines the one shared mzbas1_tables record, starting from its member defaults.
 */
#include "model_tables/mzbas1_tables.h"

mzbas1_tables_t mzbas1_tables;

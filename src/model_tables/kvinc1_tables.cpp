/*
 * Defines the single shared kvinc1_tables record, its counts starting at zero.
 */
#include "model_tables/kvinc1_tables.h"

kvinc1_tables_t kvinc1_tables;

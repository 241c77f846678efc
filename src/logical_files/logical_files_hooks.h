// Registers the settling of the logical data files that a stop runs
// (core_services.settle_data_files).
#pragma once

void logical_files_register_hooks();

// Registers the coefficient writer and reader of the reads/writes area in the model
// tables' upward calls (value_writer_services).
#pragma once

// The coefficient scratch files' writer and reader (a whole coefficient as a labelled
// header, and read back into its current storage) and the CVL copy of a coefficient that
// the statement memory frees.
void reads_writes_register_hooks();

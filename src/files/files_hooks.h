// Registers the file layer's routines in the core's upward calls (core_services) and the
// record-format conversion in the file layer's own (file_services).
#pragma once

void files_register_hooks();
// Lets the sequential and central openings test and convert existing unformatted files
// (file_services.qdlahtbf and qdcvbf); part of files_register_hooks.
void record_conversion_register_hooks();

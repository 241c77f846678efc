// Registers the text-data routines in text_data_services: rwrictxss, wrmptx, txwcar,
// txtbgf and txhmdf_strings.
#pragma once

namespace text_data {

void text_data_register_hooks();

}  // namespace text_data

// Registers the text-data routines in text_data_services (rwrictxss, wrmptx, txwcar,
// txtbgf and txhmdf_strings) and in sparse_lu_services (qdtoar).
#pragma once

namespace text_data {

void text_data_register_hooks();

}  // namespace text_data

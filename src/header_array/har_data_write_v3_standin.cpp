// Stand-ins for the version-3 typed data-record writers until they are built: each stops
// the run as an internal error naming the pair of types, so that no header is left with
// missing data records unnoticed.
#include <string>

#include "core/termination.h"
#include "header_array/har_data_write_v3.h"

namespace {
void not_available(const char* pair) {
  termination::error_stop("write_subheader_data_v3",
                          std::string("Version-3 data writer '") + pair + "' not available in this build",
                          termination::prog_err_id);
}
}  // namespace

#define KOPA_V3_STANDIN(FROM, TO, MEMTYPE)                                                       \
  void har_data_write_##FROM##_##TO::write_header_##FROM##_##TO(                                 \
      int32_t, std::span<const MEMTYPE>, indexing_types::indexer* index, int64_t, bool) {        \
    not_available(#FROM "_" #TO);                                                                \
    indexing_types::indexer_restart(index);                                                      \
  }
KOPA_V3_STANDIN(i, i, int32_t)
KOPA_V3_STANDIN(i, r, int32_t)
KOPA_V3_STANDIN(i, d, int32_t)
KOPA_V3_STANDIN(r, r, float)
KOPA_V3_STANDIN(r, d, float)
KOPA_V3_STANDIN(d, r, double)
KOPA_V3_STANDIN(d, d, double)
#undef KOPA_V3_STANDIN

void har_data_write_c_c::write_header_c_c(int32_t, std::span<const char>, indexing_types::indexer* index, int64_t,
                                          bool) {
  not_available("c_c");
  indexing_types::indexer_restart(index);
}

void har_data_write_s_c::write_header_s_c(int32_t, std::span<const m_str::str>, indexing_types::indexer* index,
                                          int64_t, bool, int32_t) {
  not_available("s_c");
  indexing_types::indexer_restart(index);
}

// The file layer's registration of its routines in the core's hooks and the record-conversion
// hooks.
#include "files/files_hooks.h"

#include "core/hooks.h"
#include "files/build_identity.h"
#include "files/closing.h"
#include "files/dates_times.h"
#include "files/elapsed_time.h"
#include "files/file_open.h"
#include "files/record_conversion.h"
#include "files/unit_names.h"
#include "files/units.h"

void files_register_hooks() {
  core_hooks::clfile = &clfile;
  core_hooks::clseq = &clseq;
  core_hooks::qdiefn = &qdiefn;
  core_hooks::qdtdc = &qdtdc;
  core_hooks::qdrelaps = &qdrelaps;
  core_hooks::qduni2 = static_cast<void (*)(std::string_view, int32_t&, std::string_view, std::string&)>(&qduni2);
  core_hooks::qdunit = &qdunit;
  core_hooks::opflpn = &opflpn;
  core_hooks::qdtun = &qdtun;
  core_hooks::qdccmp = &qdccmp;
  // The record-format check and conversion of existing unformatted files.
  record_conversion_register_hooks();
}

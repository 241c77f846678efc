// The file layer's registration of its routines in the core's hooks and the record-conversion
// hooks.
#include "files/files_hooks.h"

#include "core/core_services.h"
#include "files/build_identity.h"
#include "files/closing.h"
#include "files/dates_times.h"
#include "files/elapsed_time.h"
#include "files/file_open.h"
#include "files/file_services.h"
#include "files/record_conversion.h"
#include "files/unit_names.h"
#include "files/units.h"

void files_register_hooks() {
  core_services.clfile = &clfile;
  core_services.clseq = &clseq;
  core_services.qdiefn = &qdiefn;
  core_services.qdtdc = &qdtdc;
  core_services.qdrelaps = &qdrelaps;
  core_services.qduni2 = static_cast<void (*)(std::string_view, int32_t&, std::string_view, std::string&)>(&qduni2);
  core_services.qdunit = &qdunit;
  core_services.opflpn = &opflpn;
  core_services.qdtun = &qdtun;
  core_services.qdccmp = &qdccmp;
  // The record-format check and conversion of existing unformatted files.
  record_conversion_register_hooks();
}

void record_conversion_register_hooks() {
  file_services.qdlahtbf = qdlahtbf;
  file_services.qdcvbf = qdcvbf;
}

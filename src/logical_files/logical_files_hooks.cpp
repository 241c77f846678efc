#include "logical_files/logical_files_hooks.h"

#include <string>

#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "core/core_services.h"
#include "logical_files/logical_files.h"

void logical_files_register_hooks() {
  // A stop before the end of the run settles the files as a fatal end does; after the
  // end has settled them it leaves them.
  core_services.settle_data_files = [](const std::string& message) {
    if (mzrun1.data_files_settled) return;
    std::string status = message;
    mzcdfe(kvinc1.isextp, status);
  };
}

// A Command file "run.cmf" of the given lines in a test folder (the current folder), read
// and stored as the main program stores it, so that the Command-file handlers find its
// statements.
#pragma once
#include <filesystem>
#include <string>

#include "command_file/cmf_params.h"
#include "command_file/cmf_state.h"
#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/qdrcon.h"
#include "command_file_store.h"
#include "temp_dir.h"

namespace kopa_test {

inline void store_command_file(const std::filesystem::path& dir, const std::string& lines) {
  write_file(dir / "run.cmf", lines);
  qdbas1_cmdline.cmdfil = fixed_field::fit("run.cmf", 512);
  main_settings.iscmdf = true;
  std::string e;
  qdscmf(true, e);
  std::string newname(512, ' ');
  mzrwcmf("run.cmf", newname, e);
  read_command_store(e);
}

}  // namespace kopa_test

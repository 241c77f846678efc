// Temporary names reserved by exclusive creation: numbered names in the current folder, random
// names in the temporary folder, tried again after a collision. A servant's are in its own
// folder, not in its master's.
#include "files/temp_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/command_line.h"
#include "core/fixed_field.h"
#include "core/unit_io.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_random.h"
#include "core/qdbas1.h"
#include "core/termination.h"
#include "files/system_services.h"


namespace {

// Collisions of random names are tried again this often before giving up.
constexpr int long_name_attempts = 100;
constexpr std::size_t name_limit = 512;

bool same_name(std::string_view a, std::string_view b) {
  return fixed_field::lower(fixed_field::rtrim(a)) == fixed_field::lower(fixed_field::rtrim(b));
}

}  // namespace

bool reserve_new_file(const std::string& name, int& errno_out) {
  errno_out = 0;
  if (unit_io::faults.create_errno != 0) {  // a folder that takes no new file, for tests
    errno_out = unit_io::faults.create_errno;
    return false;
  }
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    errno_out = errno;
    return false;
  }
  ::close(fd);
  return true;
}

void qdtmn2(std::string_view suffix, std::string_view nothis, std::string& fname, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDTMN2");
  const std::size_t field = fname.size();
  // The name as the caller's field holds it.
  auto in_field = [&](const std::string& stem) {
    std::string f = stem + std::string(suffix);
    if (field > 0) f.resize(field, ' ');
    return f;
  };
  // A servant's numbered names are in its own folder, not in its master's.
  const std::string folder = servant_folder_of_command_line();
  const auto placed = [&](const std::string& stem) {
    return folder.empty() ? stem : (std::filesystem::path(folder) / stem).string();
  };
  for (int k = 1; k <= 99; ++k) {
    std::string stem = "qdxxx";
    const std::string digits = std::to_string(k);
    stem.replace(5 - digits.size(), digits.size(), digits);
    const std::string candidate = in_field(placed(stem));
    if (same_name(candidate, nothis)) continue;
    int err = 0;
    if (reserve_new_file(std::string(fixed_field::rtrim(candidate)), err)) {
      fname = candidate;
      return;
    }
    if (err != EEXIST) break;  // the folder takes no new file: no use trying further
  }
  const std::string fallback = in_field(placed("qdxxx"));
  bool know = false, exists = false;
  qdjobs::qdfileexists(fallback, know, exists, errmes);
  int err = 0;
  if (!exists && !reserve_new_file(std::string(fixed_field::rtrim(fallback)), err) && err == EEXIST) exists = true;
  if (exists) {
    // Every name is taken: offering an existing file would have it replaced.
    qd_output::qd_to_out('t', 0, "\\\\n %% Unable to find a temporary file name: the files qdxx1",
                         fixed_field::rtrim(suffix), " to qdx99", fixed_field::rtrim(suffix));
    qd_output::qd_to_out('t', 0, "    and qdxxx", fixed_field::rtrim(suffix),
                         " already exist in the current directory.");
    errmes = "E-Cannot find new temporary file name";
    termination::stop(termination::routine{"QDTMN2"}, errmes, termination::error_class::user);
  }
  fname = fallback;
}

void qdtmpn(std::string_view suffix, std::string& fname, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDTMPN");
  qdtmn2(suffix, " ", fname, errmes);
}

std::string temp_env_folder(std::string& errmes) {
  if (!qdbas1_variables.envvaluetempknown) {
    std::string value(512, ' ');
    int32_t lenv = 0;
    qdgetenv("TEMP", value, lenv, errmes);
    qdbas1_variables.envvaluetempasstring = value;
    qdbas1_variables.envvaluetempknown = true;
  }
  return std::string(fixed_field::rtrim(qdbas1_variables.envvaluetempasstring));
}

void qdlahtmn(std::string_view suffix, std::string& tmpnam, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDLAHTMN");
  std::string folder = temp_env_folder(errmes);
  const bool temp_blank = folder.empty();
  // Without TEMP: the current folder, a servant's own folder.
  if (temp_blank) folder = servant_folder_of_command_line();
  if (folder.empty()) folder.assign(1, '.');
  if (nd_random_number::s[0] == 0 && nd_random_number::s[1] == 0) nd_random_number::seed_random();

  for (int attempt = 1; attempt <= long_name_attempts; ++attempt) {
    const std::string name = folder + "/qd" + nd_random_number::random_str_ch19() + std::string(suffix);
    if (name.size() > name_limit) break;
    int err = 0;
    if (reserve_new_file(std::string(fixed_field::rtrim(name)), err)) {
      fixed_field::put_result(tmpnam, name);
      return;
    }
    if (err != EEXIST) break;  // a folder that is missing or not writable stays so
  }
  const auto t = [](auto... pieces) { qd_output::qd_to_out('t', 0, pieces...); };
  t(" \\\\n %% Unable to find a suitable name to use when\\\\n    converting binary file - see section 15.2.1 of QDD-4.");
  t(" Please set Environment variable TEMP to point to a\\\\n   simple place such as /tmp and try again.");
  if (!temp_blank) {
    t(" [At present, it seems that TEMP points to\\\\n   ", folder, "]\\\\n");
  } else {
    t(" [At present, it seems that TEMP is not set.]\\\\n");
  }
  errmes = "E-Cannot find new temporary file name";
  termination::stop(termination::routine{"QDLAHTMN"}, errmes, termination::error_class::user);
}

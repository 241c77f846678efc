// The record of the run's input files by role, and the refusal to create or replace any of them.
#include "core/run_inputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/termination.h"

namespace run_inputs {

record_t record;

namespace {
const state_registry::registrar reg{state_registry::rank::core, "run_inputs", [] { record.reset(); }};
}  // namespace

using fixed_field::trim;

void add(std::string_view role, std::string_view name) {
  const std::string_view n = trim(name);
  if (n.empty()) return;
  const auto same = [&](const input_file& f) { return f.role == role && f.name == n; };
  if (std::none_of(record.files.begin(), record.files.end(), same))
    record.files.push_back({std::string(role), std::string(n)});
}

void remove_role(std::string_view role) {
  std::erase_if(record.files, [&](const input_file& f) { return f.role == role; });
}

namespace {
// The device and inode of an existing file (as std::filesystem::equivalent compares them).
std::optional<std::pair<dev_t, ino_t>> identity(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return std::nullopt;
  return std::pair{st.st_dev, st.st_ino};
}
}  // namespace

const input_file* read_file_named(std::string_view name) {
  const std::string_view n = trim(name);
  if (n.empty()) return nullptr;
  // The new file is looked at once: one that does not exist yet is none of them. Each file
  // read is looked at anew, since it may have been replaced since it was added.
  const auto wanted = identity(std::string(n));
  if (!wanted) return nullptr;
  for (const input_file& f : record.files)
    if (identity(f.name) == wanted) return &f;
  return nullptr;
}

void refuse_replacing(std::string_view name, std::string_view what, std::string_view caller) {
  const input_file* f = read_file_named(name);
  if (!f) return;
  const std::string kind(what);
  qd_output::qd_to_out('t', 0, "\\\\n %% The ", kind, " \"", trim(name), "\"\\\\n   is the ", f->role, " \"",
                       f->name, "\", which this run reads.\\\\n   Creating the ", kind,
                       " would destroy that file. Please choose another name.");
  const std::string errmes = "E-" + kind + " would replace the " + f->role;
  termination::stop(termination::routine{caller}, errmes, termination::error_class::user);
}

}  // namespace run_inputs

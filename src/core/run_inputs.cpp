// The record of the run's input files by role, and the refusal to create or replace any of them.
#include "core/run_inputs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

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

const input_file* read_file_named(std::string_view name) {
  const std::string_view n = trim(name);
  if (n.empty()) return nullptr;
  namespace fs = std::filesystem;
  for (const input_file& f : record.files) {
    std::error_code ec;
    if (fs::equivalent(fs::path(n), fs::path(f.name), ec) && !ec) return &f;
  }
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

// The files this run reads or will read, and the rule that no file the run creates or
// replaces is one of them: the Command file, the Stored-input file, the auxiliary files,
// the program itself and the files the Command file binds to logical files for reading.
// Each is added under its role when the run learns of it; unit_io::open compares every
// file it is about to create or replace (device and inode, so links and other spellings
// count) with all of them and stops the run, naming both roles, before anything is
// written.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace run_inputs {

struct input_file {
  std::string role;  // "Command file", "auxiliary table file", ...
  std::string name;  // as given
};

struct record_t {
  std::vector<input_file> files;
  void reset() { *this = record_t{}; }
};
extern record_t record;

// Adds a file the run reads (a blank name is ignored; a role and name pair once).
void add(std::string_view role, std::string_view name);
// Drops every file added under this role (a logical file found to be written, not read).
void remove_role(std::string_view role);
// The first file read that `name` is, or nullptr (also when `name` does not exist).
const input_file* read_file_named(std::string_view name);
// Stops the run (user error) when `name`, about to be created or replaced, is a file the
// run reads; `what` names the new file ("LOG file"); `caller` is the routine named in the
// stop.
void refuse_replacing(std::string_view name, std::string_view what = "new file", std::string_view caller = "OPEN");

}  // namespace run_inputs

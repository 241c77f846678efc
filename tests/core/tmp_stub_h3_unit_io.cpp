// Temporary stand-in for the record I/O layer until its branch is merged.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>

#include "core/unit_io.h"

namespace unit_io {
namespace {
struct unit_rec {
  std::string name;
  std::fstream f;
};
// Owns the open streams by unit number. Being in this map is what counts as open, so open adds an
// entry only on success and close erases it.
std::map<int32_t, std::unique_ptr<unit_rec>> units;
}  // namespace

// A failed open returns 2 with iomsg set and leaves an earlier record of the same unit in place. A
// successful one replaces that record, whose stream closes as it is destroyed.
int open(int32_t unit, std::string_view name, const open_options& opts, std::string& iomsg) {
  auto r = std::make_unique<unit_rec>();
  r->name = std::string(name);
  auto mode = std::ios::out;
  // Reading and writing together need an existing file and keep its contents, while plain output
  // creates the file or empties it.
  if (opts.status == "old") mode = std::ios::in | std::ios::out;
  r->f.open(r->name, mode);
  if (!r->f) {
    iomsg = "cannot open";
    return 2;
  }
  units[unit] = std::move(r);
  return 0;
}
// An unknown unit counts as success. The file is removed before the erase because its name lives
// in the record.
int close(int32_t unit, bool delete_file) {
  auto it = units.find(unit);
  if (it == units.end()) return 0;
  it->second->f.close();
  if (delete_file) std::filesystem::remove(it->second->name);
  units.erase(it);
  return 0;
}
bool is_open(int32_t unit) { return units.count(unit) != 0; }
std::string name_of(int32_t unit) {
  auto it = units.find(unit);
  return it == units.end() ? std::string() : it->second->name;
}
// Returns 5 both for a unit that is not open and for a stream in a failed state.
int write_line(int32_t unit, std::string_view line) {
  auto it = units.find(unit);
  if (it == units.end()) return 5;
  it->second->f << line << '\n';
  return it->second->f ? 0 : 5;
}
int flush(int32_t unit) {
  auto it = units.find(unit);
  if (it != units.end()) it->second->f.flush();
  return 0;
}
void close_all() {
  for (auto& [u, r] : units) r->f.close();
  units.clear();
}
void terminal_write_line(std::string_view line) { std::cout << line << '\n'; }
void terminal_flush() { std::cout.flush(); }
}  // namespace unit_io

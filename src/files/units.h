// The unit table: hands out the unit numbers 51 to 1074 and keeps, per unit, a
// six-character description, a record width, the temporary-copy mark and the
// header-array flag. Unit numbers and marks live in qdbas1_variables; the other
// columns of the table live in qdbas1_units below.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/qdbas1.h"

constexpr int32_t first_table_unit = 51;
constexpr int32_t unit_table_slots = max_units_tracked;  // 1024 slots: units 51 .. 1074

// The table's columns beside qdbas1_variables::qdunitnumber and ::istempcopyopen.
struct qdbas1_units_t {
  std::array<bool, unit_table_slots> unitalloc{};     // the slot's unit is handed out
  std::array<int32_t, unit_table_slots> unitwidth{};  // record width, 132 when handed out
  std::array<std::string, unit_table_slots> undsc{};  // six-character description
  std::array<bool, unit_table_slots> qdishafile{};    // the unit holds a header-array file

  qdbas1_units_t() { reset(); }
  void reset() {
    unitalloc.fill(false);
    unitwidth.fill(132);
    undsc.fill(std::string(6, ' '));
    qdishafile.fill(false);
  }
};
extern qdbas1_units_t qdbas1_units;

// One action on the unit table: "begin", "new", "end", "width", "w<n>", "desc",
// "tempcopy", "nottempc", "tempc?". `undesc` is the description for "new" and receives
// the description ("desc") or the mark ("tempc?"): a non-empty string is a fixed field
// (blank-padded or cut to its length), an empty one receives nothing.
void qduni2(std::string_view action, int32_t& lunit, std::string& undesc, std::string& errmes);
// The same with a description that is only read.
void qduni2(std::string_view action, int32_t& lunit, std::string_view undesc, std::string& errmes);
// An action without description ("new", "end", widths); the mark actions are refused.
void qdunit(std::string_view action, int32_t& lunit, std::string& errmes);

namespace qdbas1_procedures {
// Header-array flag of a unit in use in the table; any other unit stops the run
// ("E-Unit not allocated", an internal error).
void setqdishafile(int32_t unit, bool ishafile);
bool getqdishafile(int32_t unit);
}  // namespace qdbas1_procedures

namespace files_units {
// Slot index (0-based) of a table unit, or -1 for a number outside 51 .. 1074.
int slot_of(int32_t unit);
// The temporary-copy mark of a unit without stopping: 'y' or 'n' for a unit in use; for
// a free slot or a number outside the table, errmes is set to an E- text and '?' or ' '
// is returned. The closing and reporting routines use it so that they never start a
// second stop while settling files.
// Returns its status in errmes.
char tempcopy_mark(int32_t unit, std::string& errmes);
// The description of a table unit (six characters), or blanks for another number.
std::string description(int32_t unit);
}  // namespace files_units

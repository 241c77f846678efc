// The stop rule of each kind of unit, looked up by the unit's description, and the marking of
// files that are written.
#include "files/stop_rules.h"

#include <algorithm>
#include <string>

#include "core/termination.h"
#include "files/units.h"

namespace stop_rules {

namespace {

const rule* rule_of(int32_t unit) {
  const std::string desc = files_units::description(unit);
  const auto it = std::find_if(std::begin(table), std::end(table), [&](const rule& r) { return r.unit == desc; });
  return it == std::end(table) ? nullptr : it;
}

}  // namespace

std::string_view at_stop(int32_t unit, bool created) {
  if (!created) return "keep";
  const rule* r = rule_of(unit);
  return r ? r->faction : created_faction;
}

bool said_incomplete(int32_t unit) {
  const rule* r = rule_of(unit);
  return r == nullptr || r->said_incomplete;
}

bool said_deleted(int32_t unit) {
  const std::string desc = files_units::description(unit);
  return std::find(std::begin(said_deleted_units), std::end(said_deleted_units), desc) != std::end(said_deleted_units);
}

void written(int32_t unit) {
  const rule* r = rule_of(unit);
  if (r != nullptr && r->kept_once_written) termination_types::keep_at_stop(unit);
}

}  // namespace stop_rules

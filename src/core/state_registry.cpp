// The registry's one list of resets (constructed on first use, so registrars of any file find it),
// sorted by rank and name before reset_all runs them.
#include "core/state_registry.h"

#include <algorithm>
#include <tuple>

namespace state_registry {
namespace {

struct entry {
  rank r;
  std::string name;
  reset_fn fn;
};

// Function-local so that registrars of any translation unit find it constructed.
std::vector<entry>& entries() {
  static std::vector<entry> e;
  return e;
}

void sort_entries() {
  std::stable_sort(entries().begin(), entries().end(), [](const entry& a, const entry& b) {
    return std::tie(a.r, a.name) < std::tie(b.r, b.name);
  });
}

}  // namespace

registrar::registrar(rank r, const char* name, reset_fn fn) {
  entries().push_back({r, name, fn});
}

void reset_all() {
  sort_entries();
  for (const entry& e : entries()) e.fn();
}

std::vector<std::string> registered_names() {
  sort_entries();
  std::vector<std::string> names;
  for (const entry& e : entries()) names.push_back(e.name);
  return names;
}

}  // namespace state_registry

// The core's upward-call pointers, all empty at start and emptied again by the state registry.
#include "core/hooks.h"

#include "core/state_registry.h"

namespace core_hooks {

// Defines the function pointers through which the core reaches services that register themselves
// at run time. They are plain globals that start as null before any constructor runs, so a caller
// must test a pointer before calling through it. The registrar at the end hands the state registry
// a function that puts them back to null, after which the services have to be registered again.
void (*clfile)(int32_t, std::string_view, std::string&) = nullptr;
void (*clseq)(int32_t, std::string_view, std::string&) = nullptr;
void (*qdiefn)(int32_t, int32_t, std::string_view, std::string&) = nullptr;
void (*qdtdc)(std::string&, std::string&) = nullptr;
void (*qdrelaps)(std::string_view, std::string_view, std::string_view, std::string_view, int, int,
                 int, std::string&) = nullptr;
void (*qduni2)(std::string_view, int32_t&, std::string_view, std::string&) = nullptr;
void (*qdunit)(std::string_view, int32_t&, std::string&) = nullptr;
void (*opflpn)(int32_t, std::string_view, std::string_view, std::string_view, bool&,
               std::string&) = nullptr;
void (*qdtun)(int32_t) = nullptr;
void (*qdccmp)(std::string&, std::string&) = nullptr;

void (*mzcmsf)(std::string_view, std::string&) = nullptr;
bool (*isslave)() = nullptr;
std::string (*thisslavefinishedfile)() = nullptr;

void (*wncnsi)(std::string&) = nullptr;
int32_t (*infun)() = nullptr;

std::optional<std::vector<int32_t>>& (*origseedvalues)() = nullptr;

// No upward call registered, as before the start-up registers the areas' services.
namespace {
// The lambda captures nothing and works on the namespace's pointers directly. A pointer added
// above needs its own line here too; otherwise a target set before a reset would still be called
// after it.
const state_registry::registrar reg{state_registry::rank::core, "core_hooks", [] {
  clfile = nullptr;
  clseq = nullptr;
  qdiefn = nullptr;
  qdtdc = nullptr;
  qdrelaps = nullptr;
  qduni2 = nullptr;
  qdunit = nullptr;
  opflpn = nullptr;
  qdtun = nullptr;
  qdccmp = nullptr;
  mzcmsf = nullptr;
  isslave = nullptr;
  thisslavefinishedfile = nullptr;
  wncnsi = nullptr;
  infun = nullptr;
  origseedvalues = nullptr;
}};
}  // namespace

}  // namespace core_hooks
